#include "page/qt_format_translation.h"

#include <QList>
#include <algorithm>
#include <vector>

#include "engine/code_pages/code_page.h"

namespace page {

namespace {

// One piece of a Qt format: a field (a letter repeated `count` times) or
// literal text.
struct QtPiece {
    char16_t letter = 0;  // 0 for literal text; 'a' for any day-half marker
    int count = 0;
    QString literal;
};

bool isQtFieldLetter(char16_t c) {
    switch (c) {
    case 'd': case 'M': case 'y': case 'h': case 'H': case 'm': case 's': case 'z': case 't':
        return true;
    default:
        return false;
    }
}

// How many letters of a run Qt takes as one field.
int qtFieldLength(char16_t letter, int run) {
    switch (letter) {
    case 'd': case 'M': return std::min(run, 4);
    case 'y': return run >= 4 ? 4 : run >= 2 ? 2 : 1;
    case 'z': return run >= 3 ? 3 : 1;
    case 't': return 1;
    default: return std::min(run, 2);
    }
}

std::vector<QtPiece> readQtFormat(QStringView format) {
    std::vector<QtPiece> pieces;
    const auto addLiteral = [&pieces](QChar c) {
        if (pieces.empty() || pieces.back().letter != 0) pieces.push_back({});
        pieces.back().literal += c;
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const char16_t c = format[i].unicode();
        if (c == '\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                addLiteral(u'\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside stands for a quote.
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        addLiteral(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                addLiteral(format[i++]);
            }
        } else if (c == 'a' || c == 'A') {
            const bool pair = i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            pieces.push_back({u'a', 1, {}});
            i += pair ? 2 : 1;
        } else if (isQtFieldLetter(c)) {
            int run = 1;
            while (i + run < format.size() && format[i + run] == format[i]) ++run;
            const int length = qtFieldLength(c, run);
            pieces.push_back({c, length, {}});
            i += length;
        } else {
            addLiteral(format[i++]);
        }
    }
    return pieces;
}

// Writes literal text so that the pattern language reads it back as text.
class LiteralWriter {
public:
    explicit LiteralWriter(std::string& out) : out_(out) {}

    void add(char32_t c, char32_t dateSeparator) {
        if (c == U'/' && dateSeparator == U'/') {
            closeQuote();
            out_ += '/';
        } else if (c == U'"') {
            closeQuote();
            out_ += "'\"'";
        } else if (readsAsPiece(c)) {
            if (!quoted_) out_ += '"';
            quoted_ = true;
            out_ += static_cast<char>(c);
        } else {
            closeQuote();
            engine::appendUtf8CodePoint(out_, c);
        }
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

std::optional<QString> separatorAfter(const std::vector<QtPiece>& pieces, std::size_t field) {
    for (std::size_t k = field + 1; k < pieces.size(); ++k)
        if (pieces[k].letter != 0) return k == field + 1 ? QString() : pieces[field + 1].literal;
    return std::nullopt;
}

}  // namespace

std::string datePatternFromQt(QStringView qtFormat, char32_t dateSeparator) {
    std::string out;
    LiteralWriter literal(out);
    char lastField = 0;
    for (const QtPiece& piece : readQtFormat(qtFormat)) {
        char field = 0;
        int count = piece.count;
        switch (piece.letter) {
        case 0:
            for (const uint c : piece.literal.toUcs4()) literal.add(static_cast<char32_t>(c), dateSeparator);
            lastField = 0;
            continue;
        case 'd': field = 'd'; break;
        case 'M': field = 'M'; break;
        case 'y':
            field = 'y';
            count = count == 2 ? 2 : 4;
            break;
        default:
            // A time field has no place in a date pattern.
            continue;
        }
        literal.closeQuote();
        // Two fields of one letter side by side would read as one longer run.
        if (field == lastField) out += "\"\"";
        out.append(static_cast<std::size_t>(count), field);
        lastField = field;
    }
    literal.closeQuote();
    return out;
}

std::optional<QString> firstFieldSeparator(QStringView qtFormat) {
    const std::vector<QtPiece> pieces = readQtFormat(qtFormat);
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].letter != 0) return separatorAfter(pieces, k);
    return std::nullopt;
}

std::optional<ClockFacts> clockFactsFromQt(QStringView qtFormat) {
    std::optional<std::size_t> hour, marker;
    const std::vector<QtPiece> pieces = readQtFormat(qtFormat);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const char16_t letter = pieces[k].letter;
        if ((letter == 'h' || letter == 'H') && !hour) hour = k;
        if (letter == 'a' && !marker) marker = k;
    }
    if (!hour) return std::nullopt;
    ClockFacts clock;
    clock.leadingZero = pieces[*hour].count >= 2;
    clock.twelveHour = marker.has_value() && pieces[*hour].letter == 'h';
    clock.markerFirst = clock.twelveHour && *marker < *hour;
    clock.separatorAfterHour = separatorAfter(pieces, *hour);
    return clock;
}

std::string longTimePattern(const ClockFacts& clock) {
    std::string pattern = clock.leadingZero ? "hh:mm:ss" : "h:mm:ss";
    if (clock.twelveHour) pattern = clock.markerFirst ? "AMPM " + pattern : pattern + " AMPM";
    return pattern;
}

}  // namespace page
