// Text the user typed (UTF-8) as a table of another code page keeps it: a
// password a table checks against the bytes of its own code page. The one
// door for table text (code_page.h) reads the other way; this turns round
// the single-byte code pages it reads, and asks iconv for the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/code_pages/code_page.h"

namespace engine {

// The bytes `codePage` reads as `utf8`; nullopt when it has no byte for one
// of its characters. Text that is not UTF-8 comes back as it is: it was
// typed in another character set, which may be the table's. The caller
// wipes what it is given when it holds a secret.
std::optional<std::string> typedTextIn(const CodePage& codePage, std::string_view utf8);

}  // namespace engine
