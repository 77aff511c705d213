// The neutral value a driver delivers for one field of the current record.
// Drivers fill it; the cell text turns it into display text without knowing
// which driver produced it.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// A calendar date in the proleptic Gregorian calendar.
struct CivilDate {
    std::int32_t year = 0;
    std::uint8_t month = 0;  // 1..12
    std::uint8_t day = 0;    // 1..31
};

struct Value {
    enum class State : std::uint8_t {
        Null,         // no value
        Present,      // a value of the form the field's kind gives
        BcdOverflow,  // ftBCD only: the decimal number does not fit the fixed-point form
        // ftDate only: stored bytes that are neither blank nor a date of the
        // calendar ("2020XX01"); null to every reader, counted by the exports.
        NoDate,
    };

    State state = State::Null;

    // Which member holds the value depends on the field's kind:
    //  ftString, ftFixedChar, ftWideString  text (UTF-8), valid until the
    //                                       driver is next called
    //  integer kinds, ftBoolean (0 or 1)    integer
    //  ftBCD                                integer, the value times 10 000
    //  ftFloat, ftCurrency                  number
    //  ftDate                               date
    //  ftTime                               msOfDay
    //  ftDateTime, ftTimeStamp              date and msOfDay
    //  byte and BLOB kinds                  nothing: Present means "has content"
    std::string_view text;
    // ftFloat, when the driver reads the number from decimal text: that text
    // as stored, blanks and a leading '+' trimmed ("-0012.50"): an optional
    // '-', digits and perhaps a '.' among them. ftBCD, when the driver knows
    // every digit stored: the number in that form. A stored number may hold
    // more digits than a double or the fixed-point form keeps; exports write
    // every one. Empty when the driver has no such text. Valid as long as
    // `text`.
    std::string_view digits;
    std::int64_t integer = 0;
    double number = 0;
    CivilDate date;
    std::int32_t msOfDay = 0;

    bool isNull() const { return state == State::Null || state == State::NoDate; }

    void setNull() { state = State::Null; digits = {}; }
    void setText(std::string_view t) { state = State::Present; text = t; }
    void setInteger(std::int64_t v) { state = State::Present; integer = v; }
    void setNumber(double v) { state = State::Present; number = v; digits = {}; }
    void setDecimal(double v, std::string_view stored) { state = State::Present; number = v; digits = stored; }
    void setDate(CivilDate d) { state = State::Present; date = d; msOfDay = 0; }
    void setTime(std::int32_t ms) { state = State::Present; msOfDay = ms; }
    void setDateTime(CivilDate d, std::int32_t ms) { state = State::Present; date = d; msOfDay = ms; }
    void setHasContent(bool has) { state = has ? State::Present : State::Null; }
    void setBcd(std::int64_t scaled, std::string_view exact) { state = State::Present; integer = scaled; digits = exact; }
    void setBcdOverflow() { state = State::BcdOverflow; }
    void setNoDate() { state = State::NoDate; digits = {}; }
};

}  // namespace engine
