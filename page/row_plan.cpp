#include "page/row_plan.h"

#include <algorithm>
#include <cstring>

#include "page/cell_text.h"
#include "page/number_text.h"
#include "page/page_encoding.h"

namespace page {

using StoredKind = engine::StoredCell::Kind;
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

// The marker a memo or binary field shows, in page bytes.
std::string markerText(engine::TFieldType kind, bool hasContent, const RegionalSettings& settings) {
    engine::Value value;
    value.setHasContent(hasContent);
    std::string text, marker;
    appendDisplayText(text, kind, value, settings);
    appendPageText(marker, text, true);
    return marker;
}

// A cell's end as written in place from `start`, its placeholder added
// when it is empty.
char* orEmptyCell(char* start, char* end) { return end == start ? emptyCell(end) : end; }

}  // namespace

RowPlan::RowPlan(const std::vector<engine::TFieldType>& kinds, const std::vector<engine::StoredField>& stored,
                 const RegionalSettings& settings)
    : settings_(settings), date_(DateWriter::compile(settings.shortDateFormat, settings)) {
    std::string separator;
    appendSeparator(separator, settings.decimalSeparator);
    appendPageText(pageSeparator_, separator, true);
    plainSeparator_ = pageSeparator_ == separator;

    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Field field;
        field.kind = kinds[i];
        if (i < stored.size()) field.stored = stored[i];
        // Text of a multi-byte code page goes through read().
        if (engine::cellKindOf(field.stored.form) == StoredKind::Text) {
            field.text = field.stored.codePage ? engine::singleByteTable<SingleBytePageText>(*field.stored.codePage)
                                               : nullptr;
            if (!field.text) field.stored = {};
        }
        if (engine::cellKindOf(field.stored.form) == StoredKind::Content)
            for (const bool has : {false, true}) field.markers[has] = markerText(field.kind, has, settings);
        field.mostBytes = kCellStart.size() + std::max(mostContentBytes(field), sizeof kEmptyCell) + kCellEnd.size();
        fields_.push_back(field);
    }
    std::size_t after = kRowEnd.size();
    for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) {
        field->mostBytesAfter = after + kCellEnd.size();
        after += field->mostBytes;
    }
    mostRowBytes_ = kRowStart.size() + after;
}

// Cells read() gives have no bound: their room is asked for when their
// text is known; so are the other made cells.
std::size_t RowPlan::mostContentBytes(const Field& field) const {
    switch (engine::cellKindOf(field.stored.form)) {
    case StoredKind::Text: return field.text->mostBytes(field.stored.width);
    case StoredKind::Decimal: case StoredKind::RealDecimal: return kMostStoredDecimalBytes + pageSeparator_.size();
    case StoredKind::DateDigits: case StoredKind::Date: return date_ ? date_->mostStoredBytes() : 1;
    case StoredKind::Boolean: return kMostLogicalBytes;
    case StoredKind::Content: return std::max(field.markers[0].size(), field.markers[1].size());
    case StoredKind::Integer: return kMostIntegerBytes;
    case StoredKind::Real: return field.kind == engine::ftFloat ? kMostStoredDecimalBytes + pageSeparator_.size() : 1;
    case StoredKind::Time: case StoredKind::DateTime: case StoredKind::Unread: case StoredKind::Null:
    case StoredKind::NoDate:
        break;
    }
    return 1;
}

// The field's bytes past its text, which starts at the field's first
// byte, may be read: its text is written in blocks. The writer finds
// where a NUL ends the text.
inline char* RowPlan::writeText(char* p, const Field& field, const engine::StoredCell& cell) const {
    if (cell.padded) return field.text->writeBlankPadded(p, cell.text, field.stored.width);
    return field.text->write(p, cell.text, field.stored.width);
}

// Most floats are whole numbers of hundredths, and most dates of years 1
// to 9999: they are written here, within the row's loop; the others by the
// writers after it.
inline char* RowPlan::writeDouble(PageLines& lines, char* p, const Field& field, double value,
                                  RowScratch& scratch) const {
    if (field.kind == engine::ftFloat)
        if (char* end = writeHundredths(p, value, pageSeparator_)) return end;
    return writeOtherDouble(lines, p, field, value, scratch);
}

inline char* RowPlan::writeDate(PageLines& lines, char* p, const Field& field, engine::CivilDate date,
                                RowScratch& scratch) const {
    constexpr int kFirstStoredYear = 1, kLastStoredYear = 9999;
    if (date_ && date.year >= kFirstStoredYear && date.year <= kLastStoredYear)
        return orEmptyCell(p, date_->write(p, date));
    return writeOtherDate(lines, p, field, date, scratch);
}

void RowPlan::appendRow(PageLines& lines, engine::TableDriver& cursor, RowScratch& scratch) const {
    const std::uint8_t* record = cursor.recordBytes();
    char* p = putBytes(lines.room(mostRowBytes_), kRowStart);
    std::size_t i = 0;
    for (const Field& field : fields_) {
        p = putBytes(p, kCellStart);
        // Cells written in place are checked for an empty text here; a made
        // cell, which may move the row's room, writes its own placeholder.
        p = engine::takeStoredCell(field.stored, record, [&](const engine::StoredCell& cell) __attribute__((always_inline)) {
            switch (cell.kind) {
            case StoredKind::Unread: return writeReadCell(lines, p, field, i, cursor, scratch);
            case StoredKind::Null: case StoredKind::NoDate: return emptyCell(p);
            case StoredKind::Text: return orEmptyCell(p, writeText(p, field, cell));
            case StoredKind::Decimal: case StoredKind::RealDecimal:
                return orEmptyCell(p, writeStoredNumber(p, cell.decimal, pageSeparator_));
            case StoredKind::DateDigits:
                if (date_) return orEmptyCell(p, writeStoredDate(p, cell.text));
                scratch.value.setDate(cell.dateOfDigits());
                return writeValueCell(lines, p, field, scratch);
            case StoredKind::Boolean: return putBytes(p, cell.integer ? "True" : "False");
            case StoredKind::Content: return putBytes(p, field.markers[cell.integer != 0]);
            case StoredKind::Integer: return writeInteger(p, cell.integer);
            case StoredKind::Real: return writeDouble(lines, p, field, cell.real, scratch);
            case StoredKind::Date: return writeDate(lines, p, field, cell.when.date, scratch);
            case StoredKind::Time: scratch.value.setTime(cell.when.msOfDay); break;
            case StoredKind::DateTime: scratch.value.setDateTime(cell.when.date, cell.when.msOfDay); break;
            }
            return writeValueCell(lines, p, field, scratch);
        });
        p = putBytes(p, kCellEnd);
        ++i;
    }
    lines.commit(putBytes(p, kRowEnd));
    lines.linesWritten(fields_.size() + 2);
}

char* RowPlan::writeStoredDate(char* p, std::string_view digits) const { return date_->writeStored(p, digits.data()); }

// A float's general text is ASCII but for the separator: in place where
// it is short and the separator needs no escape. Money (symbol, grouping)
// and the rest are made cells.
char* RowPlan::writeOtherDouble(PageLines& lines, char* p, const Field& field, double value,
                                RowScratch& scratch) const {
    if (field.kind == engine::ftFloat && plainSeparator_) {
        scratch.text.clear();
        appendGeneralNumber(scratch.text, value, settings_);
        if (scratch.text.size() <= kMostStoredDecimalBytes + pageSeparator_.size()) return putBytes(p, scratch.text);
    }
    scratch.value.setNumber(value);
    return writeValueCell(lines, p, field, scratch);
}

char* RowPlan::writeOtherDate(PageLines& lines, char* p, const Field& field, engine::CivilDate date,
                              RowScratch& scratch) const {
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
