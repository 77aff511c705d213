// How the rows of one table are written: compiled once when the page
// starts, a writer for each field. Fields stored in a form the page reads
// itself (text of a single-byte code page, ASCII numbers, dates and
// logicals) are written from the record's bytes straight into the page,
// without a value or a UTF-8 copy between; every other field, and every
// cell a fast writer cannot vouch for, goes through the driver's read() and
// the general cell text. Both give the same bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/field_type.h"
#include "engine/stored_field.h"
#include "engine/table_driver.h"
#include "engine/value.h"
#include "page/date_writer.h"
#include "page/page_lines.h"
#include "page/regional_settings.h"
#include "page/single_byte_page_text.h"

namespace page {

// What a row writer reuses from row to row; one per thread.
struct RowScratch {
    engine::Value value;
    std::string text;
};

class RowPlan {
public:
    // `stored` as the driver describes its fields (empty: every cell is
    // read()); `settings` must outlive the plan.
    RowPlan(const std::vector<engine::TFieldType>& kinds, const std::vector<engine::StoredField>& stored,
            const RegionalSettings& settings);

    // Appends the row of the cursor's current record.
    void appendRow(PageLines& lines, engine::TableDriver& cursor, RowScratch& scratch) const;

private:
    enum class Writer : std::uint8_t { Read, Text, Number, Date, Logical };
    struct Field {
        Writer writer = Writer::Read;
        engine::TFieldType kind = engine::ftUnknown;
        engine::StoredForm form = engine::StoredForm::ReadOnly;
        std::uint32_t offset = 0;
        std::uint32_t width = 0;
        const SingleBytePageText* text = nullptr;
    };

    // Each writes the cell's content in page bytes (nothing for an empty
    // text); appendNumber is false when the cell must go through read().
    bool appendNumber(std::string& out, const Field& field, const std::uint8_t* record, RowScratch& scratch) const;
    void appendStoredDate(std::string& out, const Field& field, const std::uint8_t* record,
                          RowScratch& scratch) const;
    void appendReadCell(std::string& out, const Field& field, std::size_t index, engine::TableDriver& cursor,
                        RowScratch& scratch) const;
    // The general display text of scratch.value, in page bytes.
    void appendValueText(std::string& out, engine::TFieldType kind, RowScratch& scratch) const;

    std::vector<Field> fields_;
    const RegionalSettings& settings_;
    std::optional<DateWriter> date_;
    // The decimal separator is page bytes as it stands (an ASCII character
    // that is no markup), so number texts need no conversion.
    bool plainNumbers_ = false;
};

}  // namespace page
