// The page is windows-1251 text. Everything in the core is UTF-8; this is
// the one place it becomes page bytes. A character windows-1251 cannot hold
// becomes a numeric character reference, and bytes that are not UTF-8 become
// U+FFFD, so nothing is lost silently or turned into "?".
#pragma once

#include <string>
#include <string_view>

namespace page {

// Appends `utf8` as windows-1251 page text. With `escapeMarkup`, "&", "<",
// ">" and '"' become character entities, so table content is always shown
// as text and never acts as markup.
void appendPageText(std::string& out, std::string_view utf8, bool escapeMarkup);

}  // namespace page
