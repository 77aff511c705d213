// Decoding the bytes of one dBASE-family field into the engine's neutral
// value. Each decoder reads exactly the field's bytes and never fails:
// bytes that make no value of the field's type give null. The type table
// (dbase_field_types.cpp) says which decoder reads which field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/byte_reader.h"
#include "engine/code_pages/code_page.h"
#include "engine/field_type.h"
#include "engine/value.h"

namespace engine::dbase {

class MemoFile;

// One stored value and what its decoder may need besides the bytes.
struct StoredValue {
    Bytes bytes;
    TFieldType kind = ftUnknown;         // N, F: the integer kind or ftFloat
    const CodePage* codePage = nullptr;  // C, V: the field's code page
    std::string* scratch = nullptr;      // C, V: where the UTF-8 text is built
    bool lengthInLastByte = false;       // V, Q: the varlength bit of _NullFlags
    const MemoFile* memo = nullptr;      // memo pointers: the memo file, if any
};

using DecodeFunction = void (*)(const StoredValue& stored, Value& out);

void decodeCharacter(const StoredValue& stored, Value& out);
void decodeVarchar(const StoredValue& stored, Value& out);
void decodeNumeric(const StoredValue& stored, Value& out);
void decodeLogical(const StoredValue& stored, Value& out);
void decodeDateText(const StoredValue& stored, Value& out);
void decodeJulianDate(const StoredValue& stored, Value& out);
void decodeFoxDateTime(const StoredValue& stored, Value& out);
void decodeJulianDateTime(const StoredValue& stored, Value& out);
void decodeTimeOfDay(const StoredValue& stored, Value& out);
void decodeLeInteger(const StoredValue& stored, Value& out);
void decodeLeDouble(const StoredValue& stored, Value& out);
void decodeFoxCurrency(const StoredValue& stored, Value& out);
void decodeFlippedInteger(const StoredValue& stored, Value& out);
void decodeFlippedDouble(const StoredValue& stored, Value& out);
void decodeDBase7Timestamp(const StoredValue& stored, Value& out);
void decodeMemoPointer(const StoredValue& stored, Value& out);
void decodeVarBinary(const StoredValue& stored, Value& out);

// The stored text of a C field: up to its first NUL, trailing blanks removed.
std::string_view characterBytes(Bytes field);
// The stored text of a V field: `lengthInLastByte` when its varlength flag
// is set, otherwise the whole width; cut at its first NUL.
std::string_view varcharBytes(Bytes field, bool lengthInLastByte);

}  // namespace engine::dbase
