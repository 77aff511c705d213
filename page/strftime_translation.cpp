#include "page/strftime_translation.h"

#include "common/utf8.h"

namespace page {

namespace {

// A compound conversion stands for a format of its own; %x, %X and %r are
// the locale's. A compound inside a compound is read only one level down.
std::string_view compound(char32_t conversion, const LocaleFormats& locale) {
    const auto either = [](std::string_view own, std::string_view fallback) { return own.empty() ? fallback : own; };
    switch (conversion) {
    case U'D': return "%m/%d/%y";
    case U'F': return "%Y-%m-%d";
    case U'T': return "%H:%M:%S";
    case U'R': return "%H:%M";
    case U'x': return either(locale.date, "%m/%d/%y");
    case U'X': return either(locale.time, "%H:%M:%S");
    case U'r': return either(locale.twelveHourTime, "%I:%M:%S %p");
    default: return {};
    }
}

// The field of a simple conversion: letter and count; letter 0 when the
// conversion has none in the pattern language.
FormatPiece fieldOf(char32_t conversion, bool unpadded) {
    const int digits = unpadded ? 1 : 2;
    switch (conversion) {
    case U'd': return {'d', digits, {}};
    case U'e': return {'d', 1, {}};
    case U'a': return {'d', 3, {}};
    case U'A': return {'d', 4, {}};
    case U'm': return {'M', digits, {}};
    case U'b': case U'h': return {'M', 3, {}};
    case U'B': return {'M', 4, {}};
    case U'y': return {'y', 2, {}};
    case U'Y': case U'G': return {'y', 4, {}};
    case U'H': return {'H', digits, {}};
    case U'k': return {'H', 1, {}};
    case U'I': return {'h', digits, {}};
    case U'l': return {'h', 1, {}};
    case U'M': return {'m', 2, {}};
    case U'S': return {'s', 2, {}};
    case U'p': case U'P': return {'a', 1, {}};
    case U'Z': case U'z': return {'t', 1, {}};
    default: return {};
    }
}

void read(FormatPieces& pieces, std::u32string_view format, const LocaleFormats& locale, int depth) {
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != U'%' || i + 1 == format.size()) {
            addLiteral(pieces, format[i++]);
            continue;
        }
        ++i;
        bool unpadded = false;
        while (i < format.size() && (std::u32string_view(U"-_0^#").find(format[i]) != std::u32string_view::npos ||
                                     (format[i] >= U'0' && format[i] <= U'9'))) {
            if (format[i] == U'-' || format[i] == U'_') unpadded = true;
            ++i;
        }
        if (i < format.size() && (format[i] == U'E' || format[i] == U'O')) ++i;
        if (i == format.size()) break;
        const char32_t conversion = format[i++];
        switch (conversion) {
        case U'%': addLiteral(pieces, U'%'); continue;
        case U'n': addLiteral(pieces, U'\n'); continue;
        case U't': addLiteral(pieces, U'\t'); continue;
        default: break;
        }
        if (const std::string_view inner = compound(conversion, locale); !inner.empty()) {
            if (depth == 0) read(pieces, vel::utf32FromUtf8(inner), {}, depth + 1);
            continue;
        }
        if (const FormatPiece field = fieldOf(conversion, unpadded); field.letter != 0) pieces.push_back(field);
    }
}

}  // namespace

FormatPieces piecesOfStrftime(std::string_view format, const LocaleFormats& locale) {
    FormatPieces pieces;
    read(pieces, vel::utf32FromUtf8(format), locale, 0);
    return pieces;
}

}  // namespace page
