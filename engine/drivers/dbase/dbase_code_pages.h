// The code page a dBASE-family table names: from its language driver id
// (header byte 29) or dBASE 7 language driver name. Tables that name none,
// or one their bytes cannot be in, have it guessed (code_page_guess.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::dbase {

// The code page a language driver id stands for; 0 when it names none.
int codePageOfLanguageId(std::uint8_t id);

// The code page of a dBASE 7 language driver name such as "DBWINUS0" or
// "DB866RU0"; 0 when the name tells none.
int codePageOfLanguageName(std::string_view name);

}  // namespace engine::dbase
