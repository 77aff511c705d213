#include "export/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/file_errors.h"
#include "common/unique_names.h"
#include "export/value_text.h"

namespace exports {

namespace {

// Decimal text fields with more digits than this may hold numbers a double
// (SQLite's REAL) cannot.
constexpr int kDoubleDigits = 15;

bool isNumberKind(engine::TFieldType kind) {
    using namespace engine;
    switch (kind) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat: case ftCurrency:
    case ftBCD: case ftFMTBcd:
        return true;
    default: return false;
    }
}

std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

// Fixed-point kinds and decimal text too long for a double may hold numbers
// that only text keeps whole.
bool mayHoldTextNumbers(const engine::FieldDef& field) {
    if (field.type == engine::ftBCD || field.type == engine::ftFMTBcd) return true;
    if (!isDecimalTextField(field)) return false;
    const int digits = field.width - (field.decimals > 0 ? 1 : 0);
    return digits > kDoubleDigits;
}

const char* columnType(const engine::FieldDef& field) {
    using namespace engine;
    if (mayHoldTextNumbers(field)) return "";
    if (isDecimalTextField(field) && field.decimals <= 0) return "INTEGER";
    if (isTextContentsKind(field.type)) return "TEXT";
    if (isBinaryContentsKind(field.type)) return "BLOB";
    switch (field.type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftBoolean: return "INTEGER";
    case ftFloat: case ftCurrency: return "REAL";
    default: return "TEXT";
    }
}

void bindText(sqlite3_stmt* statement, int column, const std::string& text) {
    sqlite3_bind_text64(statement, column, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& fileName, const vel::OutputRules& rules)
    : fileName_(fileName), file_(fileName, vel::systemFileOps(), &rules) {
    const std::string path = file_.temporaryPath();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
        fail();
    // The file is a temporary of the program's own until commit() renames
    // it into place: a crash discards it whole, so no waiting for the disk
    // is needed, and the output file's commit brings it to the disk once,
    // at the end. A table that fails half-way must still be taken back
    // whole, its pages and its description, also once its pages have gone
    // to the file: the journal that makes ROLLBACK work is kept in memory,
    // and it holds only the few pages there were before the table began
    // (a table's new pages need none), so it stays small. A larger page
    // cache keeps the pages being filled in memory.
    execute("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
            "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536;"
            "CREATE TABLE veltrano_fields (table_name TEXT, position INTEGER, field_name TEXT, column_name TEXT,"
            " kind TEXT, type_code TEXT, width INTEGER, decimals INTEGER, code_page TEXT, text_numbers INTEGER)");
    describe_ = prepare("INSERT INTO veltrano_fields VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
}

vel::UniqueNames SqliteDatabase::tableNames() {
    vel::UniqueNames names("sqlite_");
    names.claim("veltrano_fields", "the description of the fields");
    return names;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(describe_);
    sqlite3_close(db_);
}

void SqliteDatabase::fail() {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    throw vel::EFCreateError(fileName_, "SQLite: " + reason);
}

void SqliteDatabase::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

sqlite3_stmt* SqliteDatabase::prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) fail();
    return statement;
}

void SqliteDatabase::beginTable(const ExportTable& table) {
    execute("BEGIN");
    inTable_ = true;
    const std::string name = tableNames_.claim(table.name);
    std::string create = "CREATE TABLE " + quotedName(name) + " (";
    std::string insert = "INSERT INTO " + quotedName(name) + " VALUES (";
    vel::UniqueNames columns;
    cells_.emplace(table);
    tableName_ = name;
    numbers_.clear();
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const engine::FieldDef& field = table.fields[i];
        const std::string column = columns.claim(field.name);
        const std::string type = columnType(field);
        create += (i > 0 ? ", " : "") + quotedName(column) + (type.empty() ? "" : " " + type);
        insert += i > 0 ? ", ?" : "?";
        numbers_.push_back(isNumberKind(field.type));

        sqlite3_reset(describe_);
        bindText(describe_, 1, name);
        sqlite3_bind_int64(describe_, 2, static_cast<sqlite3_int64>(i + 1));
        bindText(describe_, 3, field.name);
        bindText(describe_, 4, column);
        bindText(describe_, 5, std::string(engine::fieldTypeName(field.type)));
        if (field.typeCode.empty()) sqlite3_bind_null(describe_, 6); else bindText(describe_, 6, field.typeCode);
        if (field.width < 0) sqlite3_bind_null(describe_, 7); else sqlite3_bind_int(describe_, 7, field.width);
        if (field.decimals < 0) sqlite3_bind_null(describe_, 8); else sqlite3_bind_int(describe_, 8, field.decimals);
        if (table.codePage.empty()) sqlite3_bind_null(describe_, 9); else bindText(describe_, 9, table.codePage);
        if (sqlite3_step(describe_) != SQLITE_DONE) fail();
    }
    textNumbers_.assign(table.fields.size(), 0);
    execute((create + ")").c_str());
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    insert_ = prepare(insert + ")");
}

namespace {

// The whole number `text` is (an optional '-' and digits), when it fits 64
// bits.
bool wholeNumber(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    return read.ec == std::errc() && read.ptr == end && !text.empty() && text.front() != '+';
}

// A converted cell: its form, then eight bytes holding the integer, the
// double, or the length of the text or bytes that follow.
enum class Bound : char { Null, Integer, Real, Text, Blob };
constexpr std::size_t kSlotBytes = 8;

template <typename T>
void putSlot(char* at, T value) {
    static_assert(sizeof(T) == kSlotBytes);
    std::memcpy(at, &value, kSlotBytes);
}

template <typename T>
T slot(const char* at) {
    T value;
    std::memcpy(&value, at, kSlotBytes);
    return value;
}

}  // namespace

// Each cell asks for its room once its text is known.
void SqliteDatabase::convertRecord(ExportRecord& record, vel::ByteBuffer& out) const {
    for (std::size_t i = 0; i < cells_->size(); ++i) {
        const Cell cell = cells_->read(record, i);
        const ByteForms& forms = (cell.forms ? *cell.forms : utf8Forms()).plain;
        const std::size_t most = cell.forms ? forms.mostBytes(cell.text.size()) : cell.text.size();
        char* const tag = out.room(1 + kSlotBytes + std::max(most, kMostRealBytes));
        char* const slotAt = tag + 1;
        char* const at = slotAt + kSlotBytes;
        char* end = at;
        Bound bound = Bound::Text;
        switch (cell.type) {
        case Cell::Type::Null: bound = Bound::Null; break;
        case Cell::Type::Integer: case Cell::Type::Boolean:
            bound = Bound::Integer;
            putSlot(slotAt, cell.integer);
            break;
        case Cell::Type::Real:
            if (std::isfinite(cell.real)) {
                bound = Bound::Real;
                putSlot(slotAt, cell.real);
            } else {
                end = writeReal(at, cell.real);
            }
            break;
        case Cell::Type::Decimal: {
            std::int64_t whole = 0;
            double real = 0;
            if (wholeNumber(cell.text, whole)) {
                bound = Bound::Integer;
                putSlot(slotAt, whole);
            } else if (cell.exactAsDouble && std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), real).ec == std::errc()) {
                bound = Bound::Real;
                putSlot(slotAt, real);
            } else {
                end = vel::putBytes(at, cell.text);
            }
            break;
        }
        case Cell::Type::Text: {
            bool quoted = false;
            end = cell.forms ? forms.write(at, cell.text, quoted) : vel::putBytes(at, cell.text);
            break;
        }
        case Cell::Type::Bytes:
            bound = Bound::Blob;
            end = vel::putBytes(at, cell.text);
            break;
        }
        if (bound == Bound::Text || bound == Bound::Blob) putSlot(slotAt, std::uint64_t{static_cast<std::size_t>(end - at)});
        *tag = static_cast<char>(bound);
        out.commit(end);
    }
}

void SqliteDatabase::takeRecords(std::string_view converted, std::uint64_t count) {
    sqlite3_stmt* s = insert_;
    const char* at = converted.data();
    const int columns = static_cast<int>(cells_->size());
    for (std::uint64_t record = 0; record < count; ++record) {
        sqlite3_reset(s);
        for (int column = 1; column <= columns; ++column) {
            const auto bound = static_cast<Bound>(at[0]);
            const char* value = at + 1;
            at = value + kSlotBytes;
            switch (bound) {
            case Bound::Null: sqlite3_bind_null(s, column); break;
            case Bound::Integer: sqlite3_bind_int64(s, column, slot<std::int64_t>(value)); break;
            case Bound::Real: sqlite3_bind_double(s, column, slot<double>(value)); break;
            case Bound::Text: case Bound::Blob: {
                const auto length = slot<std::uint64_t>(value);
                if (bound == Bound::Text && numbers_[static_cast<std::size_t>(column - 1)])
                    ++textNumbers_[static_cast<std::size_t>(column - 1)];
                // The converted records outlive the step that reads them.
                if (bound == Bound::Text)
                    sqlite3_bind_text64(s, column, at, length, SQLITE_STATIC, SQLITE_UTF8);
                else
                    sqlite3_bind_blob64(s, column, at, length, SQLITE_STATIC);
                at += length;
                break;
            }
            }
        }
        if (sqlite3_step(s) != SQLITE_DONE) fail();
    }
    // Nothing may point into the records once they are gone.
    sqlite3_clear_bindings(s);
}

void SqliteDatabase::endTable() {
    sqlite3_stmt* count = prepare("UPDATE veltrano_fields SET text_numbers = ? WHERE table_name = ? AND position = ?");
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        if (!numbers_[i]) continue;
        sqlite3_reset(count);
        sqlite3_bind_int64(count, 1, static_cast<sqlite3_int64>(textNumbers_[i]));
        bindText(count, 2, tableName_);
        sqlite3_bind_int64(count, 3, static_cast<sqlite3_int64>(i + 1));
        if (sqlite3_step(count) != SQLITE_DONE) {
            sqlite3_finalize(count);
            fail();
        }
    }
    sqlite3_finalize(count);
    execute("COMMIT");
    inTable_ = false;
}

void SqliteDatabase::abandonTable() {
    if (!inTable_) return;
    inTable_ = false;
    // A failed statement may have ended the transaction already (SQLite
    // rolls back by itself after some errors, a full disk among them).
    if (sqlite3_get_autocommit(db_) != 0) return;
    if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) rollbackFailed_ = sqlite3_errmsg(db_);
}

void SqliteDatabase::commit() {
    // A database that could not take a failed table back is never put in place.
    if (!rollbackFailed_.empty())
        throw vel::EFCreateError(fileName_, "SQLite could not take a failed table back: " + rollbackFailed_);
    sqlite3_finalize(insert_);
    sqlite3_finalize(describe_);
    insert_ = describe_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK) fail();
    db_ = nullptr;
    file_.commit();
}

}  // namespace exports
