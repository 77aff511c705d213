// The schema of a text table: the .SCH file beside the data file (same base
// name, extension .SCH in any case) that says how the lines of the data file
// split into fields.
//
// FORMAT: an INI-like text file, keys and values compared without regard to
// case, CR LF or LF line ends, blank lines and lines starting with ';' skipped.
//
//   [GOODS]                          first line: the table's name in brackets
//   FILETYPE=VARYING                 FIXED (columns) or VARYING (separated)
//   DELIMITER="                      one character around text (VARYING)
//   SEPARATOR=,                      one character between values (VARYING)
//   CHARSET=ascii                    language driver name: the code page
//   Field1=NAME,CHAR,20,00,00        name,type,width,decimals,offset
//   Field2=QTY,NUMBER,06,00,20
//
// | Key        | Value                              | Missing                  |
// |------------|------------------------------------|--------------------------|
// | FILETYPE   | FIXED or VARYING                   | error                    |
// | DELIMITER  | one character, "#9" (code) or "^I" | error for VARYING        |
// |            | (control letter) for unprintables  |                          |
// | SEPARATOR  | as DELIMITER                       | error for VARYING        |
// | CHARSET    | language driver name (see          | guessed from the text,   |
// |            | language_driver.h)                 | "ascii" (850) if in doubt|
// | FieldN     | name,type,width,decimals,offset    | at least Field1          |
//
// Field lines: numbered from 1 without gaps. The name may hold blanks and
// even commas (the four items after it are found from the right); the three
// numbers are decimal, zero-padded to two digits by the engine. `width` is
// the characters a value occupies (FIXED) or may occupy (VARYING), `offset`
// the 0-based column of its first character in a FIXED line (ignored for
// VARYING, where hand-written offsets are often wrong).
//
// | Type      | Kind       |   | Type      | Kind        |
// |-----------|------------|---|-----------|-------------|
// | CHAR      | ftString   |   | DATE      | ftDate      |
// | FLOAT     | ftFloat    |   | TIME      | ftTime      |
// | NUMBER    | ftSmallint |   | TIMESTAMP | ftDateTime  |
// | LONGINT   | ftInteger  |   | MONEY     | ftCurrency  |
// | BOOL      | ftBoolean  |   |           |             |
//
// Choices where nothing is documented: the name in brackets is not compared
// with the data file's name (tables get renamed); a second [section] ends the
// table's description; keys other than the ones above are ignored; a key
// given twice, a gap in the field numbers and FIXED fields that overlap are
// errors rather than guesses. MONEY is the name of the engine's ASCII money
// type; no engine-written schema with it has been seen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_type.h"

namespace engine {

enum class TextRecordLayout { Fixed, Varying };

struct TextTableField {
    std::string rawName;  // as the schema writes it, in the table's code page
    std::string name;     // UTF-8, read in the CHARSET's code page (for messages)
    TFieldType type = ftUnknown;
    std::string typeName;  // as the schema writes it ("CHAR", "NUMBER")
    std::size_t width = 0;
    std::size_t decimals = 0;
    std::size_t offset = 0;  // FIXED only
};

struct TextTableSchema {
    TextRecordLayout layout = TextRecordLayout::Fixed;
    char delimiter = '"';  // VARYING only
    char separator = ',';  // VARYING only
    int codePage = 0;  // the CHARSET's code page; 0 when the schema names none
    std::vector<TextTableField> fields;
};

// The code page of a table whose schema names none and whose text tells
// nothing: the one of the engine's "ascii" language driver.
inline constexpr int kTextTableDefaultCodePage = 850;

// Reads the schema `text` of the file named `schemaName` (used in messages).
// Throws EDBEngineError (SchemaError) saying which line is wrong, with
// `tablePath` as the table it concerns.
TextTableSchema parseTextTableSchema(std::string_view text, std::string_view schemaName,
                                     std::string_view tablePath);

}  // namespace engine
