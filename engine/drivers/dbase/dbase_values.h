// Decoding the bytes of one dBASE-family field into the engine's neutral
// value. Each function reads exactly the field's bytes and never fails:
// bytes that make no value of the field's type give null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/byte_reader.h"
#include "engine/code_pages/code_page.h"
#include "engine/field_type.h"
#include "engine/value.h"

namespace engine::dbase {

// The stored text of a C field: up to its first NUL, trailing blanks removed.
std::string_view characterBytes(Bytes field);
// The stored text of a V field: `lengthInLastByte` when its varlength flag
// is set, otherwise the whole width; cut at its first NUL.
std::string_view varcharBytes(Bytes field, bool lengthInLastByte);

void decodeText(std::string_view stored, const CodePage& codePage, std::string& scratch, Value& out);
void decodeNumeric(Bytes field, TFieldType kind, Value& out);
void decodeLogical(Bytes field, Value& out);
void decodeDateText(Bytes field, Value& out);
void decodeJulianDate(Bytes field, Value& out);
void decodeJulianDateTime(Bytes field, bool roundToSecond, Value& out);
void decodeTimeOfDay(Bytes field, Value& out);
void decodeLeInteger(Bytes field, Value& out);
void decodeLeDouble(Bytes field, Value& out);
void decodeFoxCurrency(Bytes field, Value& out);
void decodeFlippedInteger(Bytes field, Value& out);
void decodeFlippedDouble(Bytes field, Value& out);
void decodeDBase7Timestamp(Bytes field, Value& out);

// The memo block a memo field points at; 0 when blank, zero or unreadable.
std::uint64_t memoBlock(Bytes field);

}  // namespace engine::dbase
