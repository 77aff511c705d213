#include "page/qt_format_translation.h"

#include <algorithm>

namespace page {

namespace {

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

// Qt's hour "h" is 24-hour unless a marker is shown; the pieces say which
// clock it is by the letter.
void nameTheClock(FormatPieces& pieces) {
    const bool marker = std::any_of(pieces.begin(), pieces.end(), [](const FormatPiece& p) { return p.letter == 'a'; });
    for (FormatPiece& piece : pieces)
        if (piece.letter == 'h' && !marker) piece.letter = 'H';
}

}  // namespace

FormatPieces piecesOfQtFormat(QStringView format) {
    FormatPieces pieces;
    const auto literal = [&pieces](QChar c) { addLiteral(pieces, c.unicode()); };
    qsizetype i = 0;
    while (i < format.size()) {
        const char16_t c = format[i].unicode();
        if (c == '\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                literal(u'\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside stands for a quote.
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        literal(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(format[i++]);
            }
        } else if (c == 'a' || c == 'A') {
            const bool pair = i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            pieces.push_back({'a', 1, {}});
            i += pair ? 2 : 1;
        } else if (isQtFieldLetter(c)) {
            int run = 1;
            while (i + run < format.size() && format[i + run] == format[i]) ++run;
            const int length = qtFieldLength(c, run);
            pieces.push_back({static_cast<char>(c), length, {}});
            i += length;
        } else {
            literal(format[i++]);
        }
    }
    nameTheClock(pieces);
    return pieces;
}

std::optional<ClockFacts> clockFacts(const FormatPieces& pieces) {
    const auto isHour = [](const FormatPiece& p) { return p.letter == 'h' || p.letter == 'H'; };
    const auto hour = std::find_if(pieces.begin(), pieces.end(), isHour);
    if (hour == pieces.end()) return std::nullopt;
    const auto marker = std::find_if(pieces.begin(), pieces.end(), [](const FormatPiece& p) { return p.letter == 'a'; });
    ClockFacts clock;
    clock.leadingZero = hour->count >= 2;
    clock.twelveHour = hour->letter == 'h';
    clock.markerFirst = clock.twelveHour && marker < hour;
    return clock;
}

std::string longTimePattern(const ClockFacts& clock) {
    std::string pattern = clock.leadingZero ? "hh:mm:ss" : "h:mm:ss";
    if (clock.twelveHour) pattern = clock.markerFirst ? "AMPM " + pattern : pattern + " AMPM";
    return pattern;
}

}  // namespace page
