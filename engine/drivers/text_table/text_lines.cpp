#include "engine/drivers/text_table/text_lines.h"

#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"

namespace engine {

namespace {

// No code page takes more than four bytes for a character, so converting
// this much of a long text gives more characters than a quote shows, and
// the quote still says that the text goes on.
constexpr std::size_t kConvertedBytes = 4 * (vel::kQuotedCharacters + 1);

}  // namespace

std::string quoteFileText(std::string_view bytes, const CodePage& codePage) {
    return vel::quoteForMessage(codePage.toUtf8(bytes.substr(0, kConvertedBytes)));
}

}  // namespace engine
