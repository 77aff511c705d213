#include "page/interactive/table_grid.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/message_quote.h"
#include "engine/calendar.h"
#include "engine/engine_error.h"
#include "engine/stored_cell.h"
#include "page/cell_text.h"
#include "page/date_writer.h"
#include "page/interactive/grid_page.h"
#include "page/interactive/grid_text_forms.h"
#include "page/interactive/text_order.h"
#include "page/number_text.h"

namespace page::interactive {

namespace {

using engine::TFieldType;
using StoredKind = engine::StoredCell::Kind;

CellKind cellKindOf(TFieldType kind) {
    using namespace engine;
    switch (kind) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat: case ftCurrency:
    case ftBCD: case ftFMTBcd:
        return CellKind::Number;
    default: break;
    }
    if (isTextMemoKind(kind)) return CellKind::Memo;
    if (kind == ftGraphic) return CellKind::Picture;
    if (hasContents(kind)) return CellKind::Blob;
    return CellKind::Text;
}

// Dates and times as one number that orders as they do.
std::int64_t dayNumber(const engine::CivilDate& date) {
    return (std::int64_t{date.year} * 16 + date.month) * 32 + date.day;
}
std::int64_t momentNumber(const engine::Value& value) {
    return dayNumber(value.date) * engine::kMsPerDay + value.msOfDay;
}

// "12,345 bytes".
std::string byteCount(std::size_t bytes) {
    std::string digits = std::to_string(bytes);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + (bytes == 1 ? " byte" : " bytes");
}

// Contents of a field that could not be read: how many, and why the first.
struct Unreadable {
    std::uint64_t count = 0;
    std::string firstReason;
};
using UnreadableByField = std::map<std::size_t, Unreadable>;

// The cells of some records, column by column, and what making them reuses.
struct GridPart {
    std::vector<ColumnCells> cells;
    std::vector<SortKeys> keys;
    UnreadableByField unreadable;
    // With deleted records among them: the runs of those, from the part's
    // first row.
    RowRuns deleted;
    std::uint64_t rows = 0;
    // The record being added, counted from 1 (a walk in order fills one part).
    std::uint64_t record = 0;
    // The order of the part's thread, copied from the page's at its first record.
    std::optional<TextOrder> order;
    engine::Value value;
    std::string text;
    std::string key;
    std::string contents;
};

// How the cells of one field are made: compiled once for the table.
struct FieldPlan {
    TFieldType kind = engine::ftUnknown;
    // Memo and binary values are read whole, through the driver.
    bool contents = false;
    // Where the engine decodes the cell from the record's bytes; a
    // ReadOnly form: read().
    engine::StoredField stored;
    // Text of a single-byte code page.
    const GridTextForms* text = nullptr;
};

// Each record's cells, made by the engine's cells of the record's bytes
// (engine/stored_cell.h): text of a single-byte code page through its
// forms, stored decimals and dates by the writers the plain page uses;
// every other field, and every cell the engine leaves to read(), through
// the driver's read() and the page's cell text. Both give the same cells.
class GridBuilder {
public:
    // `flagged`: the field after the columns tells a deleted record.
    GridBuilder(const std::vector<TFieldType>& kinds, bool flagged, const std::vector<engine::StoredField>& stored,
                const RegionalSettings& settings, const TextOrder& order, const TablePageContext& context)
        : flagged_(flagged), settings_(settings), order_(order), context_(context),
          date_(DateWriter::compile(settings.shortDateFormat, settings, DateWriter::TextBytes::Utf8)) {
        appendSeparator(separator_, settings.decimalSeparator);
        // A writer's text that would need an escape goes the general way.
        const auto plain = [](std::string_view text) {
            return std::none_of(text.begin(), text.end(), [](char c) { return cellEscape(c) != nullptr; });
        };
        if (!plain(separator_)) separator_.clear();
        if (date_) {
            std::string sample(date_->mostStoredBytes(), '\0');
            const char* end = date_->writeStored(sample.data(), "20001231");
            if (!plain({sample.data(), static_cast<std::size_t>(end - sample.data())})) date_.reset();
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            FieldPlan field;
            field.kind = kinds[i];
            field.contents = engine::hasContents(field.kind);
            if (i < stored.size() && !field.contents) field.stored = stored[i];
            // Text of a multi-byte code page goes through read().
            if (engine::cellKindOf(field.stored.form) == StoredKind::Text) {
                field.text = field.stored.codePage ? engine::singleByteTable<GridTextForms>(*field.stored.codePage)
                                                   : nullptr;
                if (!field.text) field.stored = {};
            }
            fields_.push_back(field);
        }
    }

    // Appends the cursor's record; the bytes of cells the part now holds.
    std::size_t appendRecord(engine::TableDriver& cursor, GridPart& part) const {
        if (!part.order) part.order.emplace(order_);
        ++part.record;
        part.cells.resize(fields_.size());
        part.keys.resize(fields_.size());
        const std::uint8_t* record = cursor.recordBytes();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            appendCell(cursor, record, i, part);
            bytes += part.cells[i].block().size();
        }
        if (flagged_) {
            cursor.read(fields_.size(), part.value);
            if (part.value.integer != 0) part.deleted.add(part.rows);
        }
        ++part.rows;
        return bytes;
    }

private:
    void appendCell(engine::TableDriver& cursor, const std::uint8_t* record, std::size_t i, GridPart& part) const {
        const FieldPlan& field = fields_[i];
        if (field.contents) {
            cursor.read(i, part.value);
            if (part.value.isNull()) return appendNull(i, part);
            return appendContents(cursor, i, part);
        }
        engine::Value& value = part.value;
        engine::takeStoredCell(field.stored, record, [&](const engine::StoredCell& cell) {
            switch (cell.kind) {
            case StoredKind::Null: case StoredKind::NoDate: return appendNull(i, part);
            case StoredKind::Text: return appendStoredText(field, cell.shownText(), i, part);
            case StoredKind::Decimal: case StoredKind::RealDecimal:
                if (separator_.empty()) break;
                return appendDecimal(field, cell.decimal, i, part);
            case StoredKind::DateDigits:
                if (!date_) {
                    value.setDate(cell.dateOfDigits());
                    return appendValue(field.kind, i, part);
                }
                return appendStoredDate(cell, i, part);
            case StoredKind::Integer: case StoredKind::Boolean:
                value.setInteger(cell.integer);
                return appendValue(field.kind, i, part);
            case StoredKind::Real: value.setNumber(cell.real); return appendValue(field.kind, i, part);
            case StoredKind::Date: value.setDate(cell.when.date); return appendValue(field.kind, i, part);
            case StoredKind::Time: value.setTime(cell.when.msOfDay); return appendValue(field.kind, i, part);
            case StoredKind::DateTime:
                value.setDateTime(cell.when.date, cell.when.msOfDay);
                return appendValue(field.kind, i, part);
            case StoredKind::Unread: case StoredKind::Content: break;
            }
            cursor.read(i, value);
            if (value.isNull()) return appendNull(i, part);
            appendValue(field.kind, i, part);
        });
    }

    static void appendNull(std::size_t i, GridPart& part) {
        part.cells[i].appendNull();
        part.keys[i].addNull();
    }

    // The text's key is a quick key of its bytes, or else made from its
    // UTF-8 as written, where no escape stands in it.
    void appendStoredText(const FieldPlan& field, std::string_view bytes, std::size_t i, GridPart& part) const {
        ColumnCells& cells = part.cells[i];
        char* const start = cells.room(field.text->mostBytes(bytes.size()));
        bool escaped = false;
        char* const end = field.text->write(start, bytes, escaped);
        if (!part.order->quickKeyOfBytes(part.key, bytes, field.text->characters())) {
            std::string_view utf8(start, static_cast<std::size_t>(end - start));
            if (escaped) {
                part.text.clear();
                appendUnescaped(part.text, utf8);
                utf8 = part.text;
            }
            part.order->key(part.key, utf8);
        }
        cells.endCell(end, bytes.size());
        part.keys[i].addBytes(part.key);
    }

    void appendDecimal(const FieldPlan& field, const engine::StoredDecimalText& stored, std::size_t i,
                       GridPart& part) const {
        ColumnCells& cells = part.cells[i];
        char* const start = cells.room(kMostStoredDecimalBytes + separator_.size());
        cells.endUtf8Cell(start, writeStoredNumber(start, stored, separator_));
        // Decimals of the whole-number kinds are whole numbers that fit
        // them, of at most fifteen digits, which their double holds exactly.
        const double number = stored.value();
        if (field.kind == engine::ftFloat)
            part.keys[i].addNumber(number);
        else
            part.keys[i].addInteger(static_cast<std::int64_t>(number));
    }

    void appendStoredDate(const engine::StoredCell& cell, std::size_t i, GridPart& part) const {
        ColumnCells& cells = part.cells[i];
        char* const start = cells.room(date_->mostStoredBytes());
        cells.endUtf8Cell(start, date_->writeStored(start, cell.text.data()));
        part.keys[i].addInteger(dayNumber(cell.dateOfDigits()));
    }

    // A present value of a field that is not a memo or binary one, as read()
    // gives it.
    void appendValue(TFieldType kind, std::size_t i, GridPart& part) const {
        const engine::Value& value = part.value;
        if (showsTextAsIs(kind)) {
            const std::string_view text = textAsShown(value);
            part.cells[i].appendText(text);
            part.order->key(part.key, text);
            part.keys[i].addBytes(part.key);
            return;
        }
        part.text.clear();
        appendDisplayText(part.text, kind, value, settings_);
        part.cells[i].appendText(part.text);
        addKey(part.keys[i], kind, value);
    }

    // A memo's text is shown itself; other contents (and a memo that holds
    // bytes) by the field's marker and their size.
    void appendContents(engine::TableDriver& cursor, std::size_t i, GridPart& part) const {
        const TFieldType kind = fields_[i].kind;
        bool asBytes = false;
        part.contents.clear();
        bool present = false;
        try {
            present = cursor.readTextOrBytes(i, part.contents, asBytes);
        } catch (const engine::EDBEngineError& e) {
            Unreadable& unreadable = part.unreadable[i];
            if (unreadable.count++ == 0) unreadable.firstReason = e.what();
            part.cells[i].appendText(markerOf(kind));
            part.keys[i].addNull();
            return;
        }
        if (!present) {
            part.cells[i].appendNull();
            part.keys[i].addNull();
            return;
        }
        if (engine::isTextMemoKind(kind) && !asBytes) {
            part.cells[i].appendText(part.contents);
            part.order->key(part.key, part.contents);
            part.keys[i].addBytes(part.key);
            return;
        }
        // Files are written for the values that are there, in place of none.
        const std::string text = markerOf(kind) + ", " + byteCount(part.contents.size());
        if (context_.blobFiles)
            part.cells[i].appendLink(context_.blobFiles(i, part.record, part.contents), text);
        else
            part.cells[i].appendText(text);
        part.keys[i].addInteger(static_cast<std::int64_t>(part.contents.size()));
    }

    // The field's marker for contents that are there, as the plain page
    // shows it.
    std::string markerOf(TFieldType kind) const {
        engine::Value present;
        present.setHasContent(true);
        return displayText(kind, present, settings_);
    }

    static void addKey(SortKeys& keys, TFieldType kind, const engine::Value& value) {
        using namespace engine;
        if (value.state == Value::State::BcdOverflow) return keys.addBytes("\xFF");
        switch (kind) {
        case ftFloat: case ftCurrency: keys.addNumber(value.number); break;
        case ftDate: keys.addInteger(dayNumber(value.date)); break;
        case ftTime: keys.addInteger(value.msOfDay); break;
        case ftDateTime: case ftTimeStamp: keys.addInteger(momentNumber(value)); break;
        default: keys.addInteger(value.integer); break;
        }
    }

    std::vector<FieldPlan> fields_;
    bool flagged_;
    const RegionalSettings& settings_;
    const TextOrder& order_;
    const TablePageContext& context_;
    std::optional<DateWriter> date_;
    // The decimal separator in UTF-8; empty where it would need an escape.
    std::string separator_;
};

// The part's cells join the columns as they are, and the part, given back
// to build another, starts from empty ones with room for as many (a buffer
// left to double would keep up to twice the room it needs).
void joinPart(GridPage& page, GridPart& part, UnreadableByField& unreadable) {
    std::vector<GridColumn>& columns = page.columns;
    page.deleted.append(part.deleted, page.rows);
    part.deleted = {};
    page.rows += part.rows;
    part.rows = 0;
    for (const auto& [field, seen] : part.unreadable) {
        Unreadable& all = unreadable[field];
        if (all.count == 0) all.firstReason = seen.firstReason;
        all.count += seen.count;
    }
    part.unreadable.clear();
    if (part.cells.empty()) return;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].cells.push_back(std::exchange(part.cells[i], {}));
        columns[i].keys.push_back(std::exchange(part.keys[i], {}));
        part.cells[i].reserveLike(columns[i].cells.back());
        part.keys[i].reserveLike(columns[i].keys.back());
    }
}

// Every record's cells joined into the page's columns, in the order of the
// walk, and the rows counted.
void walkRecords(const engine::TTable& table, engine::TableDriver& whole, const GridBuilder& builder, GridPage& page,
                 UnreadableByField& unreadable, const ProgressFn& progress, const engine::PartsPlan& plan) {
    engine::walkTable<GridPart>(
        table, whole, plan,
        [&builder](engine::TableDriver& cursor, GridPart& part) { return builder.appendRecord(cursor, part); },
        [&](GridPart& part, std::uint64_t) { joinPart(page, part, unreadable); }, progress);
}

constexpr std::uint64_t kLeastTextsAwaitingLetters = 10000;

std::string tableLanguage(const engine::TTable& table) {
    return languageOfCodePage(table.Facts().codePageNumber);
}

}  // namespace

std::string fieldHint(const engine::FieldDef& field) {
    std::string hint(engine::fieldTypeName(field.type));
    if (!field.typeCode.empty()) hint += " (" + field.typeCode + ")";
    if (field.width >= 0) hint += ", width " + std::to_string(field.width);
    if (field.decimals > 0) hint += ", " + std::to_string(field.decimals) + " decimals";
    return hint;
}

std::vector<std::string> appendTablePage(PageLines& lines, engine::TTable& table, const RegionalSettings& settings,
                                         const TablePageContext& context, const ProgressFn& progress,
                                         const PartPlan& plan) {
    GridPage page;
    page.heading = context.heading;
    page.indexLink = context.indexLink;
    page.language = tableLanguage(table);
    std::vector<TFieldType> kinds;
    // The field the run's deleted records add (always last) is no column: the
    // page marks the rows it flags.
    const engine::DeletedRecords deleted = table.GetOpenOptions().deleted;
    const int columns = table.FieldCount() - (deleted == engine::DeletedRecords::Left ? 0 : 1);
    page.onlyDeleted = deleted == engine::DeletedRecords::Only;
    for (int i = 0; i < columns; ++i) {
        const engine::FieldDef& field = table.Fields(i).Definition();
        kinds.push_back(field.type);
        GridColumn column;
        column.name = field.name;
        column.hint = fieldHint(field);
        column.kind = cellKindOf(field.type);
        page.columns.push_back(std::move(column));
    }
    TextOrder order(page.language);
    // Learning the language's letters costs as much as the collator's keys
    // of a few thousand texts.
    const auto textFields = static_cast<std::uint64_t>(
        std::count_if(kinds.begin(), kinds.end(), [](TFieldType kind) { return showsTextAsIs(kind) || isTextMemoKind(kind); }));
    if (textFields * table.RecordCountEstimate().value_or(0) >= kLeastTextsAwaitingLetters) order.awaitLetters();
    const std::unique_ptr<engine::TableDriver> whole = table.Cursor();
    const GridBuilder builder(kinds, deleted != engine::DeletedRecords::Left, plan.fromStoredBytes ? whole->storedFields() : std::vector<engine::StoredField>(),
                              settings, order, context);
    page.picturesBeside = context.blobFiles &&
                          std::any_of(page.columns.begin(), page.columns.end(),
                                      [](const GridColumn& column) { return column.kind == CellKind::Picture; });
    UnreadableByField unreadable;
    engine::PartsPlan walk = plan.parts;
    if (context.blobFiles) walk.threads = 1;
    walkRecords(table, *whole, builder, page, unreadable, progress, walk);
    appendGridPage(lines, page);
    std::vector<std::string> notes;
    for (const auto& [field, seen] : unreadable)
        notes.push_back("field " + vel::quoteForMessage(page.columns[field].name) + ": " + std::to_string(seen.count) +
                        (seen.count == 1 ? " value" : " values") +
                        " shown by its marker, as the contents cannot be read: " + seen.firstReason);
    return notes;
}

}  // namespace page::interactive
