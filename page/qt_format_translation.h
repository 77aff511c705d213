// Qt's date and time format strings (as QLocale gives them for a locale)
// read into format pieces.
//
// Qt writes d/dd/ddd/dddd, M/MM/MMM/MMMM, yy/yyyy, h/hh (hour, 12-hour with
// a marker), H/HH (24-hour), m/mm, s/ss, z/zzz, AP/ap/A/a (marker), t (time
// zone), and literal text in single quotes with '' for a quote; other
// characters stand for themselves.
#pragma once

#include <QStringView>
#include <string>

#include "page/format_pieces.h"

namespace page {

FormatPieces piecesOfQtFormat(QStringView qtFormat);

// What a Qt time format tells about the clock.
struct ClockFacts {
    bool leadingZero = false;  // hh or HH
    bool twelveHour = false;   // a day-half marker is shown
    bool markerFirst = false;  // the marker stands before the hour
};
std::optional<ClockFacts> clockFacts(const FormatPieces& pieces);

// The long time pattern: h or hh, then ":mm:ss", and for a 12-hour clock
// " AMPM" after it or "AMPM " before it.
std::string longTimePattern(const ClockFacts& clock);

}  // namespace page
