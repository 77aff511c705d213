#include "engine/drivers/text_lines.h"

#include "engine/code_page.h"

namespace engine {

namespace {

// Enough to recognise the line; a message stays one readable line.
constexpr std::size_t kQuotedBytes = 60;

}  // namespace

std::string quoteForMessage(std::string_view bytes, const CodePage& codePage) {
    const bool cut = bytes.size() > kQuotedBytes;
    std::string text = codePage.toUtf8(bytes.substr(0, kQuotedBytes));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (cut) text += "...";
    return "\"" + text + "\"";
}

}  // namespace engine
