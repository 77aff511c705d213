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

// The dialects a row of the type table holds for, one bit each.
constexpr std::uint8_t dialectBit(Dialect dialect) { return std::uint8_t(1u << static_cast<unsigned>(dialect)); }
constexpr std::uint8_t kAllDialects = dialectBit(Dialect::DBaseII) | dialectBit(Dialect::DBase) |
                                      dialectBit(Dialect::DBase7) | dialectBit(Dialect::VisualFoxPro);
constexpr std::uint8_t kLevel7 = dialectBit(Dialect::DBase7);
constexpr std::uint8_t kBelowLevel7 = kAllDialects & ~kLevel7;
constexpr std::uint8_t kVisualFoxPro = dialectBit(Dialect::VisualFoxPro);
constexpr std::uint8_t kNotVisualFoxPro = kAllDialects & ~kVisualFoxPro;

// The widths a field of a row may have: any, or one or two fixed ones.
struct Widths {
    std::uint8_t one = 0;  // 0: any width
    std::uint8_t other = 0;
    constexpr bool allow(std::uint32_t width) const { return one == 0 || width == one || width == other; }
};
constexpr Widths kAnyWidth{};
// Memo pointers: ten ASCII digits, or a u32 in Visual FoxPro and Harbour.
constexpr Widths kMemoPointer{10, 4};

// N and F report a kind that depends on their width (numericKind).
constexpr TFieldType kKindByWidth = ftUnknown;

struct TypeRow {
    char letter;
    std::uint8_t dialects;
    Widths widths;
    TFieldType kind;
    DecodeFunction decode;
    // The form in which the outputs take the field from the record's bytes
    // (engine/stored_cell.h); ReadOnly: only decode gives its value.
    StoredForm form;
};

using Form = StoredForm;

// A letter's first row whose dialect and width fit the field is its type.
constexpr TypeRow kTypes[] = {
    {'C', kAllDialects, kAnyWidth, ftString, decodeCharacter, Form::BlankPaddedText},
    {'V', kAllDialects, kAnyWidth, ftString, decodeVarchar, Form::ReadOnly},
    {'N', kAllDialects, kAnyWidth, kKindByWidth, decodeNumeric, Form::AsciiNumber},
    {'F', kAllDialects, kAnyWidth, kKindByWidth, decodeNumeric, Form::AsciiNumber},
    {'L', kAllDialects, kAnyWidth, ftBoolean, decodeLogical, Form::AsciiLogical},
    {'D', kAllDialects, {3, 4}, ftDate, decodeJulianDate, Form::ReadOnly},
    {'D', kAllDialects, {8}, ftDate, decodeDateText, Form::AsciiDate},
    {'T', kAllDialects, {4}, ftTime, decodeTimeOfDay, Form::ReadOnly},
    {'T', kAllDialects, {8}, ftDateTime, decodeFoxDateTime, Form::FoxDateTime},
    {'@', kLevel7, {8}, ftDateTime, decodeDBase7Timestamp, Form::ReadOnly},
    {'@', kBelowLevel7, {8}, ftDateTime, decodeJulianDateTime, Form::ReadOnly},
    {'I', kLevel7, {4}, ftInteger, decodeFlippedInteger, Form::FlippedLong},
    {'I', kBelowLevel7, {4}, ftInteger, decodeLeInteger, Form::LeLong},
    {'+', kAllDialects, {4}, ftAutoInc, decodeFlippedInteger, Form::FlippedLong},
    {'O', kAllDialects, {8}, ftFloat, decodeFlippedDouble, Form::FlippedDouble},
    {'Y', kAllDialects, {8}, ftCurrency, decodeFoxCurrency, Form::LeCurrency},
    {'B', kVisualFoxPro, {8}, ftFloat, decodeLeDouble, Form::LeDouble},
    {'B', kNotVisualFoxPro, kMemoPointer, ftBlob, decodeMemoPointer, Form::MemoBlock},
    {'M', kAllDialects, kMemoPointer, ftMemo, decodeMemoPointer, Form::MemoBlock},
    {'G', kAllDialects, kMemoPointer, ftDBaseOle, decodeMemoPointer, Form::MemoBlock},
    {'P', kAllDialects, kMemoPointer, ftGraphic, decodeMemoPointer, Form::MemoBlock},
    {'W', kAllDialects, kMemoPointer, ftBlob, decodeMemoPointer, Form::MemoBlock},
    {'Q', kAllDialects, kAnyWidth, ftVarBytes, decodeVarBinary, Form::ReadOnly},
};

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
    headerDamaged("field " + vel::quoteForMessage(field.rawName) + " of type " + field.type + " cannot be " +
                      std::to_string(field.length) + " bytes wide",
                  path);
}

}  // namespace

bool isHiddenSystemField(const FieldLayout& field) {
    return (field.foxFlags & kFoxSystemColumn) != 0 || field.type == kNullFlagsType;
}

std::optional<FieldType> fieldTypeOf(const FieldLayout& field, Dialect dialect, const std::string& path) {
    if (isHiddenSystemField(field)) return std::nullopt;
    bool letterKnown = false;
    for (const TypeRow& row : kTypes) {
        if (row.letter != field.type || !(row.dialects & dialectBit(dialect))) continue;
        letterKnown = true;
        if (!row.widths.allow(field.length)) continue;
        return FieldType{row.kind == kKindByWidth ? numericKind(field) : row.kind, row.decode, row.form};
    }
    if (letterKnown) badWidth(field, path);
    return std::nullopt;  // letters unknown in this dialect
}

}  // namespace engine::dbase
