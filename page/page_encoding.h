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

// Appends a file path as page text, markup escaped. A name between slashes
// whose bytes are not UTF-8 was given under a legacy code page, mostly
// windows-1251 (the page's own): its bytes go into the page as they are, so
// the page shows the name the file manager of such a system shows, where
// replacement characters would show nothing.
void appendPagePath(std::string& out, std::string_view path);

}  // namespace page
