// Field types of a Paradox table: the type code table (kind and size rule)
// and the decoding of one value from its bytes in a record.
//
// FORMAT. Values inside records are big-endian and "flipped" so that bytes
// compare like the values and an all-zero record is an all-blank record.
//
//   code letter  bytes  kind          stored form                    blank
//   0x01  A      1..255 ftString      text in the table's code page,  first byte 0
//                                     ends at the first 0x00
//   0x02  D      4      ftDate        flipped i32: ordinal day        all 0
//                                     (1 = 1 Jan 0001)
//   0x03  S      2      ftSmallint    flipped i16                     all 0
//   0x04  I      4      ftInteger     flipped i32                     all 0
//   0x05  $      8      ftCurrency    flipped double                  all 0
//   0x06  N      8      ftFloat       flipped double                  all 0
//   0x09  L      1      ftBoolean     0x80 false, 0x81 true           0x00
//   0x0C  M      10+    ftMemo        BLOB (below)                    length 0
//   0x0D  B      10+    ftBlob        BLOB                            length 0
//   0x0E  F      10+    ftFmtMemo     BLOB                            length 0
//   0x0F  O      10+    ftParadoxOle  BLOB                            length 0
//   0x10  G      10+    ftGraphic     BLOB                            length 0
//   0x14  T      4      ftTime        flipped i32: ms since midnight  all 0
//   0x15  @      8      ftDateTime    flipped double: ordinal day x   all 0
//                                     86 400 000 + ms of the day
//   0x16  +      4      ftAutoInc     flipped i32                     all 0
//   0x17  #      17     ftBCD         packed BCD (below); the size    see below
//                                     byte holds the decimals, 0..32
//   0x18  Y      1..255 ftBytes       raw bytes                       all 0
//
// Flipped numbers are drawn in engine/flipped_number.h; a flipped 0.0 is
// 80 00 .. 00, not blank.
//
// BCD, 17 bytes:
//   byte 0      bit 7 sign (1 = positive), bit 6 set by the writers,
//               bits 0..5 the scale
//   bytes 1-16  32 decimal digits, one per nibble, high nibble first; the
//               last `decimals` digits are the fraction. A negative value
//               stores every nibble complemented (15 - digit).
//   Blank: byte 0 = 0x00, or (learnt from a real 7.x table) byte 0 holding
//   only the scale with 16 zero bytes after it: as a negative value those
//   would be nibbles of 15, which are no digits.
//   The value becomes a fixed-point number with 4 decimals, rounded half
//   away from zero; beyond 2^63 - 1 ten-thousandths it overflows.
//
// BLOB field of size S (the record keeps a leader and a pointer):
//   0       S - 10  leader: the first bytes of the value
//   S - 10  4       u32 LE: .MB block offset | index
//   S - 6   4       u32 LE: length of the value; 0 = no content
//   S - 2   2       u16 LE: modification number
//   Whether the field holds content is known from the length alone, so the
//   .MB file is never needed.
//
// Unverified: whether the engine treats a Bytes value with a zero first byte
// but other bytes set as blank (here it is not); whether its BCD scale comes
// from the descriptor or byte 0 (here the descriptor; they agree in every
// real table seen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/code_pages/code_page.h"
#include "engine/field_type.h"
#include "engine/stored_field.h"
#include "engine/value.h"

namespace engine::paradox {

constexpr std::uint8_t kTypeAlpha = 0x01;
constexpr std::uint8_t kTypeDate = 0x02;
constexpr std::uint8_t kTypeShort = 0x03;
constexpr std::uint8_t kTypeLong = 0x04;
constexpr std::uint8_t kTypeMoney = 0x05;
constexpr std::uint8_t kTypeNumber = 0x06;
constexpr std::uint8_t kTypeLogical = 0x09;
constexpr std::uint8_t kTypeMemo = 0x0C;
constexpr std::uint8_t kTypeBinary = 0x0D;
constexpr std::uint8_t kTypeFmtMemo = 0x0E;
constexpr std::uint8_t kTypeOle = 0x0F;
constexpr std::uint8_t kTypeGraphic = 0x10;
constexpr std::uint8_t kTypeTime = 0x14;
constexpr std::uint8_t kTypeTimestamp = 0x15;
constexpr std::uint8_t kTypeAutoInc = 0x16;
constexpr std::uint8_t kTypeBcd = 0x17;
constexpr std::uint8_t kTypeBytes = 0x18;

constexpr std::uint16_t kBcdFieldSize = 17;
constexpr std::uint8_t kBcdMaxDecimals = 32;
constexpr std::uint16_t kBlobPointerSize = 10;

struct FieldType;

// Where one field lies in a record and how to decode it.
struct FieldLayout {
    const FieldType* type = nullptr;
    std::uint16_t offset = 0;   // from the record's start
    std::uint16_t size = 0;     // bytes in the record
    std::uint8_t decimals = 0;  // BCD only
};

// Where decoded text goes: converted from the table's code page into a
// scratch buffer the driver owns and reuses, which the value points into.
struct TextTarget {
    const CodePage& codePage;
    std::string& scratch;
};

// Decodes one field's bytes into `out`. Returns nullptr, or what is wrong
// with a value no writer produces (the caller names the field and record).
using DecodeFunction = const char* (*)(const std::uint8_t* bytes, const FieldLayout& layout,
                                       TextTarget& text, Value& out);

struct FieldType {
    std::uint8_t code;
    TFieldType kind;
    std::string_view name;    // the type's name in messages
    std::uint8_t minSize;     // range of the descriptor's size byte
    std::uint8_t maxSize;
    DecodeFunction decode;
    // The form in which the outputs take the field from the record's bytes
    // (engine/stored_cell.h), decoded as `decode` decodes it; BLOBs, bytes
    // and BCD go through read().
    StoredForm form;
};

// The type of a field type code; nullptr for a code no Paradox level uses.
const FieldType* findFieldType(std::uint8_t code);

// Bytes a field takes in a record, from its descriptor.
constexpr std::uint16_t recordBytes(std::uint8_t code, std::uint8_t sizeByte) {
    return code == kTypeBcd ? kBcdFieldSize : sizeByte;
}

}  // namespace engine::paradox
