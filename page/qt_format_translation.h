// Qt's date and time format strings (as QLocale gives them for a locale)
// read into the facts and patterns of the regional settings.
//
// Qt writes d/dd/ddd/dddd, M/MM/MMM/MMMM, yy/yyyy, h/hh (hour, 12-hour with
// a marker), H/HH (24-hour), m/mm, s/ss, z/zzz, AP/ap/A/a (marker), t (time
// zone), and literal text in single quotes with '' for a quote; other
// characters stand for themselves.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>

namespace page {

// A Qt date format in the pattern language of the regional settings.
// Literal text stays as it is; a literal "/" becomes the separator piece
// when the date separator is "/" anyway, and literals that would read as
// pieces are quoted.
std::string datePatternFromQt(QStringView qtFormat, char32_t dateSeparator);

// The text between the first two fields of a format ("." in dd.MM.yyyy,
// empty in yyyyMMdd); nothing when the format has fewer than two fields.
std::optional<QString> firstFieldSeparator(QStringView qtFormat);

// What a Qt time format tells about the clock.
struct ClockFacts {
    bool leadingZero = false;  // hh or HH
    bool twelveHour = false;   // a day-half marker is shown
    bool markerFirst = false;  // the marker stands before the hour
    // The text between the hour and the next field, when one follows.
    std::optional<QString> separatorAfterHour;
};
std::optional<ClockFacts> clockFactsFromQt(QStringView qtFormat);

// The long time pattern: h or hh, then ":mm:ss", and for a 12-hour clock
// " AMPM" after it or "AMPM " before it.
std::string longTimePattern(const ClockFacts& clock);

}  // namespace page
