// The code page a dBASE-family table names by its language driver id
// (header byte 29); a dBASE 7 table's language driver name is read as
// language_driver.h reads it. Tables that name none, or one their bytes
// cannot be in, have it guessed (code_page_guess.h).
#pragma once

#include <cstdint>

namespace engine::dbase {

// The code page a language driver id stands for; 0 when it names none.
int codePageOfLanguageId(std::uint8_t id);

}  // namespace engine::dbase
