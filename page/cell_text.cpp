#include "page/cell_text.h"

#include "common/exception.h"
#include "engine/calendar.h"
#include "page/date_time_text.h"
#include "page/number_text.h"

namespace page {

using engine::Value;

namespace {

// A date-time is written as the single piece "c": the short date, and the
// long time unless the time is midnight to the second.
constexpr std::string_view kDateTimePattern = "c";

// The date a time field stands on: day 0 of the traditional date-time scale.
constexpr engine::CivilDate kTimeFieldDate{1899, 12, 30};

// The years the date encoder accepts.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// "(Memo)" for a field without content, "(MEMO)" for one with content.
void appendMarker(std::string& out, engine::TFieldType kind, bool hasContent) {
    out += '(';
    for (const char c : engine::fieldTypeName(kind))
        out += hasContent && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    out += ')';
}

DateTimeParts dateTimeParts(const engine::CivilDate& date, std::int32_t msOfDay) {
    DateTimeParts parts = timeOfDayParts(msOfDay);
    parts.date = date;
    return parts;
}

DateTimeParts dateParts(const engine::CivilDate& date) {
    DateTimeParts parts;
    parts.date = date;
    return parts;
}

// Time stamps pass through the date and time encoders, which refuse what
// is not a real calendar date or time of day.
void checkTimeStamp(const Value& v) {
    const engine::CivilDate& d = v.date;
    if (d.year < kFirstYear || d.year > kLastYear || !engine::isValidDate(d.year, d.month, d.day))
        throw vel::Exception("Invalid argument to date encode");
    if (v.msOfDay < 0 || v.msOfDay >= engine::kMsPerDay) throw vel::Exception("Invalid argument to time encode");
}

}  // namespace

void appendDisplayText(std::string& out, engine::TFieldType kind, const Value& v, const RegionalSettings& s) {
    using namespace engine;
    if (kind == ftBytes || kind == ftVarBytes || isBlobKind(kind)) {
        appendMarker(out, kind, !v.isNull());
        return;
    }
    if (v.state == Value::State::BcdOverflow) {
        out += "BCD overflow";
        return;
    }
    if (v.isNull()) return;
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: out += textAsShown(v); break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: appendInteger(out, v.integer); break;
    case ftBoolean: out += v.integer != 0 ? "True" : "False"; break;
    case ftFloat: appendGeneralNumber(out, v.number, s); break;
    case ftCurrency: appendCurrency(out, v.number, s); break;
    case ftBCD: case ftFMTBcd: appendBcd(out, v.integer, s); break;
    case ftDate: appendDateTime(out, s.shortDateFormat, dateParts(v.date), s); break;
    case ftTime: appendDateTime(out, s.longTimeFormat, dateTimeParts(kTimeFieldDate, v.msOfDay), s); break;
    case ftTimeStamp:
        checkTimeStamp(v);
        appendDateTime(out, kDateTimePattern, dateTimeParts(v.date, v.msOfDay), s);
        break;
    case ftDateTime: appendDateTime(out, kDateTimePattern, dateTimeParts(v.date, v.msOfDay), s); break;
    default: break;
    }
}

}  // namespace page
