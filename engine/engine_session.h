// The engine is started on the first table opening, once per process, and
// stays started until the program ends.
#pragma once

namespace engine {

void ensureEngineStarted();
bool engineStarted();

}  // namespace engine
