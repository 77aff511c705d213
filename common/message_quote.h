// Text from a table (a value, a field or table name) as a message shows it.
// Such text is anyone's: cut to a readable length, it cannot swamp a message
// box (laying out megabytes of one value froze the window for half a
// minute), and with its control characters shown as escapes it can neither
// drive the terminal the tool writes to nor break the message's lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// Characters of the text a message shows; "..." says there were more.
inline constexpr std::size_t kQuotedCharacters = 60;

// `text` (UTF-8) fit for a message: its first kQuotedCharacters characters,
// then "..." when it goes on. C0 controls, DEL, C1 controls, the Unicode
// line and paragraph separators and the bidirectional controls become
// escapes (\n, \r, \t, \x1B, \u0085, \u202E), and so does each byte that is
// not part of a UTF-8 character (\xFF).
std::string messageText(std::string_view text);

// The whole of `text` with the escapes messageText makes: for listings
// that show names of any length (the tool's site index).
std::string escapedText(std::string_view text);

// The same as messageText in double quotes, as messages quote a value or a name.
std::string quoteForMessage(std::string_view text);

}  // namespace vel
