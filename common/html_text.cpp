#include "common/html_text.h"

#include "common/message_quote.h"

namespace vel {

std::string htmlText(std::string_view text) {
    std::string out;
    for (const char c : escapedText(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace vel
