// Field types of dBASE-family tables.
//
// | Type | Dialect           | Width    | Kind          | Stored form                         |
// |------|-------------------|----------|---------------|-------------------------------------|
// | C    | all               | 1-65535  | ftString      | text padded with blanks             |
// | V    | Visual FoxPro 9   | 1-254    | ftString      | text; length byte when flagged      |
// | N, F | all (F: IV+, Fox) | 1-255    | by width, see numericKind() | ASCII number          |
// | L    | all               | 1        | ftBoolean     | T t Y y / F f N n; ? or blank null  |
// | D    | all but II        | 8        | ftDate        | ASCII YYYYMMDD                      |
// | D    | Harbour           | 3, 4     | ftDate        | binary Julian Day Number            |
// | T    | Visual FoxPro     | 8        | ftDateTime    | Julian Day Number + ms of day       |
// | T    | Harbour           | 4        | ftTime        | ms of day                           |
// | @    | dBASE 7           | 8        | ftDateTime    | double BE, ms on the ordinal scale  |
// | @    | Harbour           | 8        | ftDateTime    | Julian Day Number + ms of day       |
// | I    | Visual FoxPro     | 4        | ftInteger     | i32 LE                              |
// | I    | dBASE 7           | 4        | ftInteger     | i32 BE, top bit toggled             |
// | +    | dBASE 7           | 4        | ftAutoInc     | as dBASE 7 I                        |
// | O    | dBASE 7 (and VFP) | 8        | ftFloat       | double BE, sort-friendly flip       |
// | B    | Visual FoxPro     | 8        | ftFloat       | double LE                           |
// | Y    | Visual FoxPro     | 8        | ftCurrency    | i64 LE x 10 000                     |
// | M    | all but II        | 10 / 4   | ftMemo        | memo block: ASCII digits / u32 LE   |
// | B    | dBASE IV/5/7      | 10       | ftBlob        | memo block                          |
// | G    | dBASE 5/7, Fox    | 10 / 4   | ftDBaseOle    | memo block                          |
// | P    | FoxPro            | 10 / 4   | ftGraphic     | memo block (picture)                |
// | W    | Visual FoxPro 9   | 4        | ftBlob        | memo block                          |
// | Q    | Visual FoxPro 9   | 1-254    | ftVarBytes    | raw bytes                           |
// | 0    | VFP, dBASE 7      | any      | (hidden)      | _NullFlags / _DBASELOCK             |
//
// Visual FoxPro fields flagged as system columns are hidden as well. Harbour
// writes further types (0x1A Unicode text and others): they are left out.
// The O field of a Visual FoxPro table was seen in the dBASE 7 form, so O is
// read that way in every dialect.
#include "engine/drivers/dbase/dbase_field_types.h"

#include "common/message_quote.h"
#include "engine/engine_error.h"

namespace engine::dbase {
namespace {

constexpr std::uint8_t kFoxSystemColumn = 0x01;

// N and F fields without decimals report the smallest integer kind that every
// value of their width fits: 4 characters hold -999..9999 (16 bits), 9 hold
// up to 999 999 999 (32 bits). Wider 0-decimal fields may exceed 32 bits and,
// like all fields with decimals, report ftFloat.
TFieldType numericKind(const FieldLayout& field) {
    if (field.decimals == 0 && field.length < 5) return ftSmallint;
    if (field.decimals == 0 && field.length < 10) return ftInteger;
    return ftFloat;
}

[[noreturn]] void badWidth(const FieldLayout& field, const std::string& path) {
    throwEngineError(EngineStatus::DamagedHeader,
                     "The table header is damaged: field " + vel::quoteForMessage(field.rawName) + " of type " +
                         field.type +
                         " cannot be " + std::to_string(field.length) + " bytes wide.",
                     path);
}

FieldType requireWidth(const FieldLayout& field, std::uint32_t width, FieldType type, const std::string& path) {
    if (field.length != width) badWidth(field, path);
    return type;
}

FieldType memoField(const FieldLayout& field, TFieldType kind, const std::string& path) {
    if (field.length != 4 && field.length != 10) badWidth(field, path);
    return {kind, Decoding::MemoPointer};
}

}  // namespace

std::optional<FieldType> fieldTypeOf(const FieldLayout& field, Dialect dialect, const std::string& path) {
    if (field.foxFlags & kFoxSystemColumn) return std::nullopt;
    const bool level7 = dialect == Dialect::DBase7;
    const bool vfp = dialect == Dialect::VisualFoxPro;
    switch (field.type) {
    case 'C': return FieldType{ftString, Decoding::Character};
    case 'V': return FieldType{ftString, Decoding::Varchar};
    case 'N': case 'F': return FieldType{numericKind(field), Decoding::Numeric};
    case 'L': return FieldType{ftBoolean, Decoding::Logical};
    case 'D':
        if (field.length == 3 || field.length == 4) return FieldType{ftDate, Decoding::JulianDate};
        return requireWidth(field, 8, {ftDate, Decoding::DateText}, path);
    case 'T':
        if (field.length == 4) return FieldType{ftTime, Decoding::TimeOfDay};
        return requireWidth(field, 8, {ftDateTime, Decoding::FoxDateTime}, path);
    case '@':
        return requireWidth(field, 8, {ftDateTime, level7 ? Decoding::DBase7Timestamp : Decoding::JulianDateTime},
                            path);
    case 'I':
        return requireWidth(field, 4, {ftInteger, level7 ? Decoding::FlippedInteger : Decoding::LeInteger}, path);
    case '+': return requireWidth(field, 4, {ftAutoInc, Decoding::FlippedInteger}, path);
    case 'O': return requireWidth(field, 8, {ftFloat, Decoding::FlippedDouble}, path);
    case 'Y': return requireWidth(field, 8, {ftCurrency, Decoding::FoxCurrency}, path);
    case 'B':
        if (vfp) return requireWidth(field, 8, {ftFloat, Decoding::LeDouble}, path);
        return memoField(field, ftBlob, path);
    case 'M': return memoField(field, ftMemo, path);
    case 'G': return memoField(field, ftDBaseOle, path);
    case 'P': return memoField(field, ftGraphic, path);
    case 'W': return memoField(field, ftBlob, path);
    case 'Q': return FieldType{ftVarBytes, Decoding::VarBinary};
    default: return std::nullopt;  // '0' (_NullFlags, _DBASELOCK) and unknown letters
    }
}

}  // namespace engine::dbase
