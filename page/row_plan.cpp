/*
 * Turns a table's records into page rows, with the work split between a plan made once and a row
 * writer run per record. The constructor picks a writer for each field and adds up the most bytes
 * each cell can take; appendRow() then asks the page for that much room and writes through a bare
 * pointer with no further bounds checks. Cells of unforeseen size are composed in the caller's
 * RowScratch and pass through writeMadeCell(), which commits what is written and asks for new
 * room. The plan stays unchanged while rows are written, so what varies from row to row lives in
 * the scratch, the cursor and the page.
 */
#include "page/row_plan.h"

#include <algorithm>
#include <cstring>

#include "page/cell_text.h"
#include "page/number_text.h"
#include "engine/stored_binary.h"
#include "page/page_encoding.h"

namespace page {

using engine::StoredForm;
using vel::putBytes;

namespace {

// A row is one line for its start, one per cell and one for its end, which is the count
// appendRow() reports to linesWritten(). The line ends belong to the sizes the constructor sums,
// so a changed text here changes the reserved room with it.
constexpr std::string_view kRowStart = "<tr>\r\n";
constexpr std::string_view kRowEnd = "</tr>\r\n";
constexpr std::string_view kCellStart = "<td>";
constexpr std::string_view kCellEnd = "</td>\r\n";
// What stands in a cell whose display text is empty.
constexpr char kEmptyCell = '_';
constexpr std::size_t kMostLogicalBytes = 5;  // "False"

// The placeholder of a cell whose text is empty, written at `p`.
char* emptyCell(char* p) {
    *p++ = kEmptyCell;
    return p;
}

// A cell's end as written in place from `start`, its placeholder added
// when it is empty.
char* orEmptyCell(char* start, char* end) { return end == start ? emptyCell(end) : end; }

}  // namespace

RowPlan::RowPlan(const std::vector<engine::TFieldType>& kinds, const std::vector<engine::StoredField>& stored,
                 const RegionalSettings& settings)
    : settings_(settings), date_(DateWriter::compile(settings.shortDateFormat, settings)) {
    // A separator of U+0000 leaves this text empty. Where the page form differs from the UTF-8
    // form, plainSeparator_ is false and floats are made cells, encoded by appendPageText().
    std::string separator;
    appendSeparator(separator, settings.decimalSeparator);
    appendPageText(pageSeparator_, separator, true);
    plainSeparator_ = pageSeparator_ == separator;

    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Field field;
        field.kind = kinds[i];
        // A field the driver does not describe keeps the defaults, Writer::Read and
        // StoredForm::ReadOnly, and so goes through read().
        if (i < stored.size()) {
            const engine::StoredField& s = stored[i];
            field.form = engine::directForm(s.form, field.kind);
            field.offset = s.offset;
            field.width = s.width;
            switch (field.form) {
            case StoredForm::BlankPaddedText: case StoredForm::NulEndedText:
                // Text with no code page, or one without a table, stays with read(). Writer::Text
                // therefore implies a non-null field.text, which mostContentBytes() and
                // writeText() use unchecked.
                field.text = s.codePage ? engine::singleByteTable<SingleBytePageText>(*s.codePage) : nullptr;
                if (field.text) field.writer = Writer::Text;
                break;
            case StoredForm::AsciiNumber: field.writer = Writer::Number; break;
            case StoredForm::AsciiDate: field.writer = Writer::Date; break;
            case StoredForm::AsciiLogical: field.writer = Writer::Logical; break;
            // These share one writer and are told apart by their form in writeBinaryCell(). A form
            // added here needs a case there, and one in mostBinaryBytes() if it writes in place.
            case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::FlippedDouble:
            case StoredForm::FlippedDay: case StoredForm::FlippedTime: case StoredForm::FlippedTimestamp:
            case StoredForm::FlagByte: case StoredForm::LeLong: case StoredForm::LeDouble:
            case StoredForm::LeCurrency: case StoredForm::FoxDateTime:
                field.writer = Writer::Binary;
                break;
            case StoredForm::ReadOnly: break;
            }
        }
        // An empty text still takes the one byte of its placeholder, hence the maximum. A logical
        // cell comes to 4 + 5 + 7 = 16 bytes.
        field.mostBytes = kCellStart.size() + std::max(mostContentBytes(field), sizeof kEmptyCell) + kCellEnd.size();
        fields_.push_back(field);
    }
    // Summed from the last field back, so that each field learns what may follow it. With two
    // logical fields, the last has 7 + 7 = 14 bytes after its content, the first 23 + 7 = 30, and
    // the whole row takes at most 6 + 39 = 45.
    std::size_t after = kRowEnd.size();
    for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) {
        field->mostBytesAfter = after + kCellEnd.size();
        after += field->mostBytes;
    }
    mostRowBytes_ = kRowStart.size() + after;
}

// Cells read() gives have no bound: their room is asked for when their
// text is known.
std::size_t RowPlan::mostContentBytes(const Field& field) const {
    // These are limits the in-place writers must keep to, since they write without checking. A
    // writer that can produce more needs a larger figure here, or must hand its text to
    // writeMadeCell().
    switch (field.writer) {
    case Writer::Text: return field.text->mostBytes(field.width);
    case Writer::Number: return kMostStoredDecimalBytes + pageSeparator_.size();
    case Writer::Date: return date_ ? date_->mostStoredBytes() : 1;
    case Writer::Logical: return kMostLogicalBytes;
    case Writer::Binary: return mostBinaryBytes(field);
    case Writer::Read: break;
    }
    return 1;
}

// What a binary cell writes in place; the rest are made cells.
std::size_t RowPlan::mostBinaryBytes(const Field& field) const {
    switch (field.form) {
    case StoredForm::FlippedShort: case StoredForm::FlippedLong: case StoredForm::LeLong: return kMostIntegerBytes;
    case StoredForm::FlagByte: return kMostLogicalBytes;
    case StoredForm::FlippedDay: return date_ ? date_->mostStoredBytes() : 1;
    case StoredForm::FlippedDouble: case StoredForm::LeDouble:
        return field.kind == engine::ftFloat && plainSeparator_ ? kMostStoredDecimalBytes + pageSeparator_.size() : 1;
    default: return 1;
    }
}

// The field's bytes past its text may be read: its text is written in
// blocks.
inline char* RowPlan::writeText(char* p, const Field& field, const std::uint8_t* record) const {
    const engine::Bytes stored = engine::bytesAt(record, field.offset, field.width);
    // The text loses its trailing blanks but the full width is still passed as readable, which
    // lets a short text be copied as a whole block: "AB" in a 20-byte field may be copied as 16
    // bytes while the end moves by 2. The surplus is overwritten by what follows or left
    // uncommitted.
    if (field.form == StoredForm::BlankPaddedText)
        return field.text->writeBlankPadded(p, engine::withoutTrailingBlanks(stored), field.width);
    return field.text->write(p, {reinterpret_cast<const char*>(stored.data()), stored.size()}, field.width);
}

void RowPlan::appendRow(PageLines& lines, engine::TableDriver& cursor, RowScratch& scratch) const {
    // Fetched once and used for the whole row, so read() calls for earlier fields must leave these
    // bytes in place. Cells of Writer::Read don't touch it.
    const std::uint8_t* record = cursor.recordBytes();
    char* p = putBytes(lines.room(mostRowBytes_), kRowStart);
    std::size_t i = 0;
    for (const Field& field : fields_) {
        p = putBytes(p, kCellStart);
        // Cells written in place are checked for an empty text here; a made
        // cell, which may move the row's room, writes its own placeholder.
        switch (field.writer) {
        case Writer::Text: p = orEmptyCell(p, writeText(p, field, record)); break;
        case Writer::Number:
            // The result is kept apart from `p`: on nullptr the cell starts again at `p`, over
            // anything already put there.
            if (char* end = writeNumber(p, field, record))
                p = orEmptyCell(p, end);
            else
                p = writeReadCell(lines, p, field, i, cursor, scratch);
            break;
        case Writer::Date:
            // Without a compiled date pattern the date becomes a value and takes the general
            // display text; bytes that give no date leave the placeholder.
            if (date_) {
                p = orEmptyCell(p, writeStoredDate(p, field, record));
            } else if (const std::optional<engine::CivilDate> date =
                           engine::storedDateText(engine::bytesAt(record, field.offset, field.width))) {
                scratch.value.setDate(*date);
                p = writeValueCell(lines, p, field, scratch);
            } else {
                p = emptyCell(p);
            }
            break;
        case Writer::Binary:
            // A nullptr comes back before the room has been moved, so `p` is still good for the
            // second attempt through read().
            if (char* end = writeBinaryCell(lines, p, field, record, scratch))
                p = end;
            else
                p = writeReadCell(lines, p, field, i, cursor, scratch);
            break;
        case Writer::Logical:
            // One byte decides: 'y' gives "True", 'n' gives "False", and a blank or any other byte
            // the placeholder.
            switch (record[field.offset]) {
            case 'T': case 't': case 'Y': case 'y': p = putBytes(p, "True"); break;
            case 'F': case 'f': case 'N': case 'n': p = putBytes(p, "False"); break;
            default: p = emptyCell(p); break;
            }
            break;
        case Writer::Read: p = writeReadCell(lines, p, field, i, cursor, scratch); break;
        }
        p = putBytes(p, kCellEnd);
        // Counts in step with fields_, as read() is asked for a field by its position.
        ++i;
    }
    lines.commit(putBytes(p, kRowEnd));
    lines.linesWritten(fields_.size() + 2);
}

char* RowPlan::writeNumber(char* p, const Field& field, const std::uint8_t* record) const {
    return writeStoredNumber(p, engine::bytesAt(record, field.offset, field.width), field.kind, pageSeparator_);
}

char* RowPlan::writeStoredDate(char* p, const Field& field, const std::uint8_t* record) const {
    const engine::Bytes stored = engine::bytesAt(record, field.offset, field.width);
    if (!engine::isStoredDate(stored)) return p;  // blank or impossible: null
    // Only a pointer is passed, without a length, so the isStoredDate() check has to come first.
    return date_->writeStored(p, reinterpret_cast<const char*>(stored.data()));
}

char* RowPlan::writeBinaryCell(PageLines& lines, char* p, const Field& field, const std::uint8_t* record,
                               RowScratch& scratch) const {
    const std::uint8_t* at = record + field.offset;
    // There are three outcomes: a written value, the placeholder for a null, or nullptr to send
    // the cell to read(). The LeLong, LeDouble and LeCurrency forms have no null here, so a stored
    // zero is written as a number.
    switch (field.form) {
    case StoredForm::FlippedShort:
        if (const std::optional<std::int16_t> v = engine::storedFlippedShort(at)) return writeInteger(p, *v);
        return emptyCell(p);
    case StoredForm::FlippedLong:
        if (const std::optional<std::int32_t> v = engine::storedFlippedLong(at)) return writeInteger(p, *v);
        return emptyCell(p);
    case StoredForm::LeLong: return writeInteger(p, engine::storedLeLong(at));
    case StoredForm::FlagByte:
        if (const std::optional<bool> v = engine::storedFlagByte(at)) return putBytes(p, *v ? "True" : "False");
        return emptyCell(p);
    case StoredForm::FlippedDouble:
        if (const std::optional<double> v = engine::storedFlippedDouble(at)) return writeDouble(lines, p, field, *v, scratch);
        return emptyCell(p);
    case StoredForm::LeDouble: return writeDouble(lines, p, field, engine::storedLeDouble(at), scratch);
    case StoredForm::LeCurrency: return writeDouble(lines, p, field, engine::storedLeCurrency(at), scratch);
    case StoredForm::FlippedDay:
        if (const std::optional<engine::CivilDate> date = engine::storedFlippedDay(at))
            return writeDate(lines, p, field, *date, scratch);
        return emptyCell(p);
    case StoredForm::FlippedTime: {
        std::int32_t ms = 0;
        const engine::StoredState state = engine::storedFlippedTime(at, ms);
        // Left before scratch.value is set or anything is written; read() then deals with the
        // damaged bytes.
        if (state == engine::StoredState::Damaged) return nullptr;
        if (state == engine::StoredState::Null) return emptyCell(p);
        scratch.value.setTime(ms);
        return writeValueCell(lines, p, field, scratch);
    }
    case StoredForm::FlippedTimestamp: {
        engine::StoredDateTime when;
        const engine::StoredState state = engine::storedFlippedTimestamp(at, when);
        if (state == engine::StoredState::Damaged) return nullptr;
        if (state == engine::StoredState::Null) return emptyCell(p);
        scratch.value.setDateTime(when.date, when.msOfDay);
        return writeValueCell(lines, p, field, scratch);
    }
    case StoredForm::FoxDateTime:
        if (const std::optional<engine::StoredDateTime> when = engine::storedFoxDateTime(at)) {
            scratch.value.setDateTime(when->date, when->msOfDay);
            return writeValueCell(lines, p, field, scratch);
        }
        return emptyCell(p);
    default: return nullptr;
    }
}

// A float's general text is ASCII but for the separator, and at most
// mostBinaryBytes() long: in place where the separator needs no escape.
// Money (symbol, grouping) and the rest are made cells.
char* RowPlan::writeDouble(PageLines& lines, char* p, const Field& field, double value, RowScratch& scratch) const {
    if (field.kind == engine::ftFloat && plainSeparator_) {
        scratch.text.clear();
        appendGeneralNumber(scratch.text, value, settings_);
        // The limit is the same sum mostBinaryBytes() reserves for a float, and the two must
        // change together. A longer text falls through and becomes a made cell with room of its
        // own.
        if (scratch.text.size() <= kMostStoredDecimalBytes + pageSeparator_.size()) return putBytes(p, scratch.text);
    }
    scratch.value.setNumber(value);
    return writeValueCell(lines, p, field, scratch);
}

char* RowPlan::writeDate(PageLines& lines, char* p, const Field& field, const engine::CivilDate& date,
                         RowScratch& scratch) const {
    constexpr int kFirstStoredYear = 1, kLastStoredYear = 9999;
    // The reserved room is meant for years 1 to 9999. A date outside them is composed in
    // scratch.cell first and given room by its actual length.
    if (date_ && date.year >= kFirstStoredYear && date.year <= kLastStoredYear)
        return orEmptyCell(p, date_->write(p, date));
    scratch.cell.clear();
    if (date_) {
        date_->append(scratch.cell, date);
        return writeMadeCell(lines, p, field, scratch.cell);
    }
    scratch.value.setDate(date);
    return writeValueCell(lines, p, field, scratch);
}

// The caller must have set scratch.value for this cell, as it still holds the previous one's value
// otherwise.
char* RowPlan::writeValueCell(PageLines& lines, char* p, const Field& field, RowScratch& scratch) const {
    scratch.cell.clear();
    appendValueText(scratch.cell, field.kind, scratch);
    return writeMadeCell(lines, p, field, scratch.cell);
}

char* RowPlan::writeReadCell(PageLines& lines, char* p, const Field& field, std::size_t index,
                             engine::TableDriver& cursor, RowScratch& scratch) const {
    cursor.read(index, scratch.value);
    const engine::Value& value = scratch.value;
    scratch.cell.clear();
    // A date that is present uses the same compiled pattern as the in-place writers, so both ways
    // agree. Null dates, and dates without a pattern, take the general text.
    if (field.kind == engine::ftDate && date_ && value.state == engine::Value::State::Present)
        date_->append(scratch.cell, value.date);
    else
        appendValueText(scratch.cell, field.kind, scratch);
    return writeMadeCell(lines, p, field, scratch.cell);
}

// The row's room may move: the placeholder of an empty cell is written here,
// where it is known to be empty.
char* RowPlan::writeMadeCell(PageLines& lines, char* p, const Field& field, const std::string& cell) const {
    // Committing first keeps the row so far, including this cell's "<td>", when the room moves.
    // The old pointer is dead after room(), so callers must go on from the returned one.
    lines.commit(p);
    // The rest of the row is asked for again because later cells write unchecked. A 20-byte cell
    // followed by one logical field needs 20 + 7 + 16 + 7 = 50 bytes.
    p = lines.room(std::max(cell.size(), sizeof kEmptyCell) + field.mostBytesAfter);
    if (cell.empty()) *p++ = kEmptyCell;
    return putBytes(p, cell);
}

void RowPlan::appendValueText(std::string& out, engine::TFieldType kind, RowScratch& scratch) const {
    // Text shown as it is needs only the page encoding; other kinds are formatted in scratch.text
    // first. That buffer is cleared here, so `out` must be a different string.
    if (showsTextAsIs(kind)) return appendPageText(out, textAsShown(scratch.value), true);
    scratch.text.clear();
    appendDisplayText(scratch.text, kind, scratch.value, settings_);
    appendPageText(out, scratch.text, true);
}

}  // namespace page
