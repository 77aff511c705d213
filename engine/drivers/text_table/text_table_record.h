// A text table's line laid out as a record of fixed slots, for the outputs
// that print cells from a record's bytes (engine/stored_field.h) rather
// than through read(): each field whose value a stored form can carry gets
// a slot, filled from the field's text as read() would read it.
//
//   schema type            form          slot
//   CHAR                   NulEndedText  its width: the text up to a NUL,
//                                        without its trailing blanks, then a
//                                        NUL where it is shorter
//   NUMBER, LONGINT        AsciiNumber   20: the number's text, then blanks;
//                                        blanks for none
//   FLOAT                  AsciiReal     20: as AsciiNumber
//   DATE                   AsciiDate     8: YYYYMMDD; blanks for none
//   BOOL                   AsciiLogical  1: T or F; a blank for none
//   the others             ReadOnly
//
// A number's text goes into its slot as it stands, but for a '+' before it
// or a NUL at either end, which the decoder would drop: the decoder leaves
// a number that is not a plain decimal, or too much for its kind, to
// read(), cell by cell. A line with a value no slot carries as read() reads
// it (a VARYING text longer than its width, such a number, a date or
// logical that does not read, which read() then names) is not laid out:
// every cell of that record is read().
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/drivers/text_table/text_table_schema.h"
#include "engine/stored_field.h"

namespace engine {

class TextTableRecord {
public:
    TextTableRecord(const TextTableSchema& schema, const CodePage& codePage);

    // One per field of the schema.
    const std::vector<StoredField>& fields() const { return fields_; }
    std::size_t size() const { return size_; }

    // Lays out the values of one line (each field's text as the line gives
    // it, padding included) in `record`, of size() bytes; false when one of
    // them does not fit its slot.
    bool layOut(const std::vector<std::string_view>& values, std::uint8_t* record) const;

private:
    std::vector<StoredField> fields_;
    std::size_t size_ = 0;
};

}  // namespace engine
