// Language drivers of the database engine, named by their short names (the
// base names of the engine's .LD files, e.g. "ascii", "ANSIINTL", "ancyrr"),
// and the code page of the text each one stands for.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The code page of the language driver `name` (compared without regard to
// ASCII case), or nothing when the name is not known.
std::optional<int> codePageOfLanguageDriver(std::string_view name);

}  // namespace engine
