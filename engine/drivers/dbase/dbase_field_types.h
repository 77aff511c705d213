// The field types of the dBASE family: for each type letter (and dialect and
// width, where the same letter means different things) the kind the field
// reports and the way its bytes are decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/drivers/dbase/dbase_layout.h"
#include "engine/field_type.h"

namespace engine::dbase {

enum class Decoding : std::uint8_t {
    Character,        // C: text, padded with blanks
    Varchar,          // V (Visual FoxPro 9): text, length in the last byte when flagged
    Numeric,          // N, F: ASCII decimal number
    Logical,          // L: one letter
    DateText,         // D: ASCII YYYYMMDD
    JulianDate,       // D of width 3 or 4 (Harbour): u24/u32 LE Julian Day Number
    FoxDateTime,      // T (Visual FoxPro): u32 LE Julian Day Number, u32 LE ms of day
    JulianDateTime,   // @ outside dBASE 7 (Harbour): same form as FoxDateTime
    TimeOfDay,        // T of width 4 (Harbour): u32 LE ms of day
    LeInteger,        // I (Visual FoxPro, Harbour): i32 LE
    LeDouble,         // B (Visual FoxPro): IEEE double LE
    FoxCurrency,      // Y: i64 LE, value x 10 000
    FlippedInteger,   // I, + (dBASE 7): i32 BE with the top bit toggled
    FlippedDouble,    // O: IEEE double BE, sort-friendly flip
    DBase7Timestamp,  // @ (dBASE 7): IEEE double BE, ms since day 0 of year 1
    MemoPointer,      // M, G, P, W, B (dBASE): block number of a memo
    VarBinary,        // Q: raw bytes
};

struct FieldType {
    TFieldType kind;
    Decoding decoding;
};

// The kind and decoding of a field; nullopt for type letters this engine
// does not know (such fields are left out of the field list, as the table
// component leaves out fields it has no field class for) and for hidden
// system fields (_NullFlags, _DBASELOCK). Throws a header error naming the
// field when its width cannot hold its type.
std::optional<FieldType> fieldTypeOf(const FieldLayout& field, Dialect dialect, const std::string& path);

}  // namespace engine::dbase
