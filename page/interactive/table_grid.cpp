#include "page/interactive/table_grid.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "common/message_quote.h"
#include "engine/calendar.h"
#include "engine/engine_error.h"
#include "page/cell_text.h"
#include "page/interactive/grid_page.h"
#include "page/interactive/text_order.h"

namespace page::interactive {

namespace {

using engine::TFieldType;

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
    // The record being added, counted from 1 (a walk in order fills one part).
    std::uint64_t record = 0;
    // The order of the part's thread, copied from the page's at its first record.
    std::optional<TextOrder> order;
    engine::Value value;
    std::string text;
    std::string key;
    std::string contents;
};

class GridBuilder {
public:
    GridBuilder(const std::vector<TFieldType>& kinds, const RegionalSettings& settings, const TextOrder& order,
                const TablePageContext& context)
        : kinds_(kinds), settings_(settings), order_(order), context_(context) {}

    // Appends the cursor's record; the bytes of cells the part now holds.
    std::size_t appendRecord(engine::TableDriver& cursor, GridPart& part) const {
        if (!part.order) part.order.emplace(order_);
        ++part.record;
        part.cells.resize(kinds_.size());
        part.keys.resize(kinds_.size());
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            appendCell(cursor, i, part);
            bytes += part.cells[i].block().size();
        }
        return bytes;
    }

private:
    void appendCell(engine::TableDriver& cursor, std::size_t i, GridPart& part) const {
        const TFieldType kind = kinds_[i];
        ColumnCells& cells = part.cells[i];
        SortKeys& keys = part.keys[i];
        cursor.read(i, part.value);
        const engine::Value& value = part.value;
        if (value.isNull()) {
            cells.appendNull();
            keys.addNull();
            return;
        }
        if (engine::hasContents(kind)) return appendContents(cursor, i, part);
        if (showsTextAsIs(kind)) {
            const std::string_view text = textAsShown(value);
            cells.appendText(text);
            part.order->key(part.key, text);
            keys.addBytes(part.key);
            return;
        }
        part.text.clear();
        appendDisplayText(part.text, kind, value, settings_);
        cells.appendText(part.text);
        addKey(keys, kind, value);
    }

    // A memo's text is shown itself; other contents (and a memo that holds
    // bytes) by the field's marker and their size.
    void appendContents(engine::TableDriver& cursor, std::size_t i, GridPart& part) const {
        const TFieldType kind = kinds_[i];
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

    const std::vector<TFieldType>& kinds_;
    const RegionalSettings& settings_;
    const TextOrder& order_;
    const TablePageContext& context_;
};

// The part's cells join the columns as they are, and the part, given back
// to build another, starts from empty ones with room for as many (a buffer
// left to double would keep up to twice the room it needs).
void joinPart(std::vector<GridColumn>& columns, GridPart& part, UnreadableByField& unreadable) {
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

// Every record's cells joined into `columns`, in the order of the walk; the
// number of records.
std::uint64_t walkRecords(const engine::TTable& table, const GridBuilder& builder, std::vector<GridColumn>& columns,
                          UnreadableByField& unreadable, const ProgressFn& progress, const engine::PartsPlan& plan) {
    std::uint64_t rows = 0;
    const std::unique_ptr<engine::TableDriver> whole = table.Cursor();
    engine::walkTable<GridPart>(
        table, *whole, plan,
        [&builder](engine::TableDriver& cursor, GridPart& part) { return builder.appendRecord(cursor, part); },
        [&](GridPart& part, std::uint64_t records) {
            joinPart(columns, part, unreadable);
            rows += records;
        },
        progress);
    return rows;
}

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
                                         const engine::PartsPlan& plan) {
    GridPage page;
    page.heading = context.heading;
    page.indexLink = context.indexLink;
    page.language = tableLanguage(table);
    std::vector<TFieldType> kinds;
    for (int i = 0; i < table.FieldCount(); ++i) {
        const engine::FieldDef& field = table.Fields(i).Definition();
        kinds.push_back(field.type);
        GridColumn column;
        column.name = field.name;
        column.hint = fieldHint(field);
        column.kind = cellKindOf(field.type);
        page.columns.push_back(std::move(column));
    }
    const TextOrder order(page.language);
    const GridBuilder builder(kinds, settings, order, context);
    page.picturesBeside = context.blobFiles &&
                          std::any_of(page.columns.begin(), page.columns.end(),
                                      [](const GridColumn& column) { return column.kind == CellKind::Picture; });
    UnreadableByField unreadable;
    engine::PartsPlan walk = plan;
    if (context.blobFiles) walk.threads = 1;
    page.rows = walkRecords(table, builder, page.columns, unreadable, progress, walk);
    appendGridPage(lines, page);
    std::vector<std::string> notes;
    for (const auto& [field, seen] : unreadable)
        notes.push_back("field " + vel::quoteForMessage(page.columns[field].name) + ": " + std::to_string(seen.count) +
                        (seen.count == 1 ? " value" : " values") +
                        " shown by its marker, as the contents cannot be read: " + seen.firstReason);
    return notes;
}

}  // namespace page::interactive
