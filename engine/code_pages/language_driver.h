// Language drivers of the database engine, named by their short names (the
// base names of the engine's .LD files, e.g. "ascii", "ANSIINTL", "ancyrr",
// which text table schemas give) or by the names dBASE 7 tables carry
// ("DBWINUS0", "DB866RU0"), and the code page of the text each one stands
// for.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The code page of the language driver `name` (compared without regard to
// ASCII case), or nothing when the name tells none.
std::optional<int> codePageOfLanguageDriver(std::string_view name);

}  // namespace engine
