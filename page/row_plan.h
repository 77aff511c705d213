// How the rows of one table are written: compiled once when the page
// starts. The engine's cells of the record's bytes (engine/stored_cell.h:
// text of a single-byte code page, stored decimals and dates, numbers,
// dates, times and logicals) are written straight into the page, without a
// value or a UTF-8 copy between; every other field, and every cell the
// engine leaves to read(), goes through the driver's read() and the
// general cell text. Both give the same bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/field_type.h"
#include "engine/stored_cell.h"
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
    // A cell's page bytes, for the cells that are not written in place.
    std::string cell;
};

class RowPlan {
public:
    // `stored` as the driver describes its fields (empty: every cell is
    // read()); `settings` must outlive the plan.
    RowPlan(const std::vector<engine::TFieldType>& kinds, const std::vector<engine::StoredField>& stored,
            const RegionalSettings& settings);

    // Appends the row of the cursor's current record. The row is written
    // in room asked for once, large enough for every cell written in place;
    // a cell read() gives asks for more once its text is known.
    void appendRow(PageLines& lines, engine::TableDriver& cursor, RowScratch& scratch) const;

private:
    struct Field {
        engine::TFieldType kind = engine::ftUnknown;
        // Where the engine decodes the cell from the record's bytes; a
        // ReadOnly form: read().
        engine::StoredField stored;
        const SingleBytePageText* text = nullptr;
        // Content cells: the field's markers in page bytes, of a memo
        // without content and of one with content.
        std::string markers[2];
        // The most page bytes of the cell's line written in place.
        std::size_t mostBytes = 0;
        // The most page bytes of the rest of the row after this cell's
        // content: its line end, the cells after it, the row's last line.
        std::size_t mostBytesAfter = 0;
    };

    // Each writes the cell's content in page bytes at `p` (nothing for an
    // empty text) and gives the end written.
    char* writeText(char* p, const Field& field, const engine::StoredCell& cell) const;
    char* writeStoredDate(char* p, std::string_view digits) const;
    // The functions from here on write whole cells, the placeholder of an
    // empty one included, and may move the row's room.
    char* writeDouble(PageLines& lines, char* p, const Field& field, double value, RowScratch& scratch) const;
    char* writeDate(PageLines& lines, char* p, const Field& field, engine::CivilDate date,
                    RowScratch& scratch) const;
    char* writeOtherDouble(PageLines& lines, char* p, const Field& field, double value, RowScratch& scratch) const;
    char* writeOtherDate(PageLines& lines, char* p, const Field& field, engine::CivilDate date,
                         RowScratch& scratch) const;
    // The general display text of scratch.value, written as a made cell.
    char* writeValueCell(PageLines& lines, char* p, const Field& field, RowScratch& scratch) const;
    // The cell's content made in scratch.cell, then written at `p`, where
    // the row's room is made large enough for it and the rest of the row.
    char* writeReadCell(PageLines& lines, char* p, const Field& field, std::size_t index,
                        engine::TableDriver& cursor, RowScratch& scratch) const;
    char* writeMadeCell(PageLines& lines, char* p, const Field& field, const std::string& cell) const;
    // The general display text of scratch.value, in page bytes.
    void appendValueText(std::string& out, engine::TFieldType kind, RowScratch& scratch) const;
    // The most page bytes a cell the engine decodes writes in place; 1 for
    // those that are made cells.
    std::size_t mostContentBytes(const Field& field) const;

    std::vector<Field> fields_;
    const RegionalSettings& settings_;
    std::optional<DateWriter> date_;
    // The decimal separator's page form: the rest of a number's text is
    // ASCII the page keeps as it is.
    std::string pageSeparator_;
    // The separator is the same in page bytes, so a general number's text
    // (ASCII but for it) is page bytes as it stands.
    bool plainSeparator_ = false;
    std::size_t mostRowBytes_ = 0;
};

}  // namespace page
