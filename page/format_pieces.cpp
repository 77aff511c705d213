#include "page/format_pieces.h"

#include "common/utf8.h"

namespace page {

namespace {

// Writes literal text so that the pattern language reads it back as text.
class LiteralWriter {
public:
    explicit LiteralWriter(std::string& out) : out_(out) {}

    void add(char32_t c) {
        if (c == U'"') {
            closeQuote();
            out_ += "'\"'";
        } else if (readsAsPiece(c)) {
            if (!quoted_) out_ += '"';
            quoted_ = true;
            out_ += static_cast<char>(c);
        } else {
            closeQuote();
            vel::appendUtf8Character(out_, c);
        }
    }

    // A piece of the pattern language itself, outside any quotes.
    void addPiece(std::string_view piece) {
        closeQuote();
        out_ += piece;
    }

    void closeQuote() {
        if (quoted_) out_ += '"';
        quoted_ = false;
    }

private:
    static bool readsAsPiece(char32_t c) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'/' || c == U':' || c == U'\'';
    }

    std::string& out_;
    bool quoted_ = false;
};

// The text after field `field` up to the next field: empty when two fields
// touch, nothing when no field follows.
std::optional<std::u32string> separatorAfter(const FormatPieces& pieces, std::size_t field) {
    for (std::size_t k = field + 1; k < pieces.size(); ++k)
        if (pieces[k].letter != 0) return k == field + 1 ? std::u32string() : pieces[field + 1].literal;
    return std::nullopt;
}

}  // namespace

void addLiteral(FormatPieces& pieces, char32_t c) {
    if (pieces.empty() || pieces.back().letter != 0) pieces.push_back({});
    pieces.back().literal += c;
}

bool isTimeField(const FormatPiece& piece) {
    switch (piece.letter) {
    case 'H': case 'h': case 'm': case 's': case 'z': case 'a': case 't': return true;
    default: return false;
    }
}

std::string datePattern(const FormatPieces& pieces, char32_t dateSeparator) {
    std::string out;
    LiteralWriter literal(out);
    char lastField = 0;
    for (const FormatPiece& piece : pieces) {
        if (piece.letter == 0) {
            for (const char32_t c : piece.literal) {
                if (c == U'/' && dateSeparator == U'/')
                    literal.addPiece("/");
                else
                    literal.add(c);
            }
            lastField = 0;
            continue;
        }
        if (isTimeField(piece)) continue;
        const int count = piece.letter == 'y' && piece.count != 2 ? 4 : piece.count;
        // Two fields of one letter side by side would read as one longer run.
        if (piece.letter == lastField) literal.addPiece("\"\"");
        literal.addPiece(std::string(static_cast<std::size_t>(count), piece.letter));
        lastField = piece.letter;
    }
    literal.closeQuote();
    return out;
}

std::string timePattern(const FormatPieces& pieces, char32_t timeSeparator) {
    std::string out;
    LiteralWriter literal(out);
    bool afterHour = false;
    for (const FormatPiece& piece : pieces) {
        const std::size_t digits = piece.count >= 2 ? 2 : 1;
        switch (piece.letter) {
        case 0:
            for (const char32_t c : piece.literal) {
                if (c == timeSeparator)
                    literal.addPiece(":");
                else
                    literal.add(c);
            }
            continue;
        case 'H': case 'h':
            literal.addPiece(std::string(digits, 'h'));
            afterHour = true;
            continue;
        // Minutes read as "m" only right after an hour; "n" reads as minutes anywhere.
        case 'm': literal.addPiece(std::string(digits, afterHour ? 'm' : 'n')); break;
        case 's': literal.addPiece(std::string(digits, 's')); break;
        case 'z': literal.addPiece(piece.count >= 3 ? "zzz" : "z"); break;
        case 'a': literal.addPiece("AMPM"); break;
        default: break;
        }
        afterHour = false;
    }
    literal.closeQuote();
    return out;
}

std::optional<std::u32string> firstFieldSeparator(const FormatPieces& pieces) {
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].letter != 0) return separatorAfter(pieces, k);
    return std::nullopt;
}

std::optional<std::u32string> separatorAfterHour(const FormatPieces& pieces) {
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].letter == 'H' || pieces[k].letter == 'h') return separatorAfter(pieces, k);
    return std::nullopt;
}

}  // namespace page
