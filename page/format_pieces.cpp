#include "page/format_pieces.h"

#include <algorithm>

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

bool isDateField(const FormatPiece& piece) { return piece.letter == 'd' || piece.letter == 'M' || piece.letter == 'y'; }

// A field of the date in the pattern language.
std::string dateField(const FormatPiece& piece) {
    const int count = piece.letter == 'y' && piece.count != 2 ? 4 : piece.count;
    return std::string(static_cast<std::size_t>(count), piece.letter);
}

// Punctuation and blanks, which may stand between fields; letters and
// digits may not.
bool canSeparate(char32_t c) {
    if (c < 0x80) return !((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'));
    return (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x3003);
}

std::u32string withoutBlanks(std::u32string text) {
    std::erase_if(text, [](char32_t c) { return c == U' ' || c == U'\u00A0'; });
    return text;
}

// The one character that is each of `gaps`, or failing that each of them
// without its blanks; nothing when there is no such character.
std::optional<char32_t> commonSeparator(const std::vector<std::u32string>& gaps) {
    for (const bool trimmed : {false, true}) {
        std::optional<std::u32string> common;
        bool same = !gaps.empty();
        for (const std::u32string& gap : gaps) {
            const std::u32string text = trimmed ? withoutBlanks(gap) : gap;
            if (common && *common != text) same = false;
            common = text;
        }
        if (same && common->size() == 1 && canSeparate(common->front())) return common->front();
    }
    return std::nullopt;
}

// The literal text between pieces `from` and `to` (exclusive); nothing when
// a field stands between them.
std::optional<std::u32string> textBetween(const FormatPieces& pieces, std::size_t from, std::size_t to) {
    std::u32string text;
    for (std::size_t k = from + 1; k < to; ++k) {
        if (pieces[k].letter != 0) return std::nullopt;
        text += pieces[k].literal;
    }
    return text;
}

std::optional<std::size_t> findField(const FormatPieces& pieces, std::size_t from, std::string_view letters) {
    for (std::size_t k = from; k < pieces.size(); ++k)
        if (pieces[k].letter != 0 && letters.find(pieces[k].letter) != std::string_view::npos) return k;
    return std::nullopt;
}

bool leadsUpToAField(char32_t c) { return c == U',' || c == U';' || c == U'-' || c == U'\u060C'; }
bool isBlank(char32_t c) { return c == U' ' || c == U'\u00A0'; }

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

std::optional<SeparatedPattern> shortDatePattern(const FormatPieces& pieces) {
    std::vector<std::string> fields;
    std::vector<std::u32string> gaps;
    std::u32string gap;
    for (const FormatPiece& piece : pieces) {
        if (piece.letter == 0) {
            gap += piece.literal;
        } else if (isDateField(piece) && !(piece.letter == 'd' && piece.count >= 3)) {
            if (!fields.empty()) gaps.push_back(gap);
            fields.push_back(dateField(piece));
            gap.clear();
        } else {
            // Text around a field left out stands between no two fields.
            gap.clear();
        }
    }
    if (fields.empty()) return std::nullopt;
    SeparatedPattern out{fields.front(), commonSeparator(gaps).value_or(U'/')};
    for (std::size_t k = 1; k < fields.size(); ++k) out.pattern += "/" + fields[k];
    return out;
}

std::optional<SeparatedPattern> longTimePattern(const FormatPieces& pieces) {
    const std::optional<std::size_t> hour = findField(pieces, 0, "Hh");
    if (!hour) return std::nullopt;
    std::vector<std::u32string> gaps;
    bool spaced = false;
    if (const std::optional<std::size_t> minute = findField(pieces, *hour + 1, "m")) {
        const std::optional<std::u32string> hourToMinute = textBetween(pieces, *hour, *minute);
        spaced = hourToMinute.has_value();
        if (hourToMinute) gaps.push_back(*hourToMinute);
        if (const std::optional<std::size_t> second = findField(pieces, *minute + 1, "s")) {
            const std::optional<std::u32string> minuteToSecond = textBetween(pieces, *minute, *second);
            spaced = spaced && minuteToSecond.has_value();
            if (minuteToSecond) gaps.push_back(*minuteToSecond);
        }
    }
    const std::optional<char32_t> separator = spaced ? commonSeparator(gaps) : std::nullopt;
    SeparatedPattern out{std::string(pieces[*hour].count >= 2 ? "hh" : "h") + ":mm:ss", separator.value_or(U':')};
    if (pieces[*hour].letter == 'h') {
        const bool markerFirst =
            std::any_of(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(*hour),
                        [](const FormatPiece& piece) { return piece.letter == 'a'; });
        out.pattern = markerFirst ? "AMPM " + out.pattern : out.pattern + " AMPM";
    }
    return out;
}

std::string longDatePattern(const FormatPieces& dateAndTime, char32_t dateSeparator) {
    // The stretch between time fields that holds the most date fields.
    std::size_t bestFrom = 0, bestTo = 0, bestCount = 0;
    for (std::size_t from = 0; from < dateAndTime.size();) {
        std::size_t to = from, count = 0;
        while (to < dateAndTime.size() && !isTimeField(dateAndTime[to])) count += isDateField(dateAndTime[to++]);
        if (count > bestCount) {
            bestFrom = from;
            bestTo = to;
            bestCount = count;
        }
        from = to + 1;
    }
    if (bestCount == 0) return {};
    const auto first = static_cast<std::size_t>(
        std::find_if(dateAndTime.begin() + static_cast<std::ptrdiff_t>(bestFrom), dateAndTime.end(), isDateField) -
        dateAndTime.begin());
    std::size_t last = bestTo - 1;
    while (!isDateField(dateAndTime[last])) --last;

    std::string out;
    LiteralWriter literal(out);
    const auto addText = [&](std::u32string_view text) {
        for (const char32_t c : text) {
            if (c == U'/' && dateSeparator == U'/')
                literal.addPiece("/");
            else
                literal.add(c);
        }
    };
    if (first > bestFrom && dateAndTime[first - 1].letter == 0) {
        std::u32string_view head = dateAndTime[first - 1].literal;
        const std::size_t blank = head.find_last_of(U" \u00A0");
        if (blank != std::u32string_view::npos) head.remove_prefix(blank + 1);
        addText(head);
    }
    char lastField = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const FormatPiece& piece = dateAndTime[k];
        if (piece.letter == 0) {
            addText(piece.literal);
            lastField = 0;
        } else if (isDateField(piece)) {
            // Two fields of one letter side by side would read as one longer run.
            if (piece.letter == lastField) literal.addPiece("\"\"");
            literal.addPiece(dateField(piece));
            lastField = piece.letter;
        }
    }
    if (last + 1 < bestTo && dateAndTime[last + 1].letter == 0) {
        std::u32string tail = dateAndTime[last + 1].literal;
        tail = tail.substr(0, std::find_if(tail.begin(), tail.end(), isBlank) - tail.begin());
        while (!tail.empty() && leadsUpToAField(tail.back())) tail.pop_back();
        addText(tail);
    }
    literal.closeQuote();
    return out;
}

}  // namespace page
