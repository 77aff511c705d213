#include "export/sqlite_database.h"

#include <sqlite3.h>

#include <cmath>

#include "common/file_errors.h"
#include "export/unique_names.h"
#include "export/value_text.h"

namespace exports {

namespace {

// Decimal text fields with more digits than this may hold numbers a double
// (SQLite's REAL) cannot.
constexpr int kDoubleDigits = 15;

std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

// Fixed-point kinds and decimal text too long for a double keep their
// digits as text.
bool keepsDecimalText(const engine::FieldDef& field) {
    if (field.type == engine::ftBCD || field.type == engine::ftFMTBcd) return true;
    if (field.type != engine::ftFloat || (field.typeCode != "N" && field.typeCode != "F")) return false;
    const int digits = field.width - (field.decimals > 0 ? 1 : 0);
    return digits > kDoubleDigits;
}

const char* columnType(const engine::FieldDef& field) {
    using namespace engine;
    if (keepsDecimalText(field)) return "NUMERIC TEXT";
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

SqliteDatabase::SqliteDatabase(const std::string& fileName) : fileName_(fileName), file_(fileName) {
    const std::string path = file_.temporaryPath();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
        fail();
    // The file is the program's own until commit() puts it in place: a
    // failure discards it whole, so no journal is needed, and the output
    // file's commit brings it to the disk.
    execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
            "PRAGMA temp_store = MEMORY;"
            "CREATE TABLE veltrano_fields (table_name TEXT, position INTEGER, field_name TEXT, column_name TEXT,"
            " kind TEXT, type_code TEXT, width INTEGER, decimals INTEGER, code_page TEXT)");
    describe_ = prepare("INSERT INTO veltrano_fields VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    tableNames_.claim("veltrano_fields");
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
    UniqueNames columns;
    kinds_.clear();
    decimalText_.clear();
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const engine::FieldDef& field = table.fields[i];
        const std::string column = columns.claim(field.name);
        create += (i > 0 ? ", " : "") + quotedName(column) + " " + columnType(field);
        insert += i > 0 ? ", ?" : "?";
        kinds_.push_back(field.type);
        decimalText_.push_back(keepsDecimalText(field));

        sqlite3_reset(describe_);
        bindText(describe_, 1, name);
        sqlite3_bind_int64(describe_, 2, static_cast<sqlite3_int64>(i + 1));
        bindText(describe_, 3, field.name);
        bindText(describe_, 4, column);
        bindText(describe_, 5, std::string(engine::fieldTypeName(field.type)));
        if (field.typeCode.empty()) sqlite3_bind_null(describe_, 6); else bindText(describe_, 6, field.typeCode);
        if (field.width < 0) sqlite3_bind_null(describe_, 7); else sqlite3_bind_int(describe_, 7, field.width);
        if (field.decimals < 0) sqlite3_bind_null(describe_, 8); else sqlite3_bind_int(describe_, 8, field.decimals);
        if (codePage_.empty()) sqlite3_bind_null(describe_, 9); else bindText(describe_, 9, codePage_);
        if (sqlite3_step(describe_) != SQLITE_DONE) fail();
    }
    execute((create + ")").c_str());
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    insert_ = prepare(insert + ")");
}

void SqliteDatabase::writeRecord(ExportRecord& record) {
    using namespace engine;
    sqlite3_stmt* s = insert_;
    sqlite3_reset(s);
    std::string text;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        const int column = static_cast<int>(i + 1);
        const TFieldType kind = kinds_[i];
        if (isTextContentsKind(kind) || isBinaryContentsKind(kind)) {
            if (!record.contents(i, text)) {
                sqlite3_bind_null(s, column);
            } else if (isTextContentsKind(kind)) {
                bindText(s, column, text);
            } else {
                sqlite3_bind_blob64(s, column, text.data(), text.size(), SQLITE_TRANSIENT);
            }
            continue;
        }
        const Value& value = record.value(i);
        if (value.state == Value::State::BcdOverflow) {
            record.lost(i, "the decimal number does not fit the form the table component reads (BCD overflow)");
            sqlite3_bind_null(s, column);
            continue;
        }
        if (value.isNull()) {
            sqlite3_bind_null(s, column);
            continue;
        }
        text.clear();
        switch (kind) {
        case ftString: case ftFixedChar: case ftWideString: case ftGuid: text = textOf(value); break;
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftBoolean:
            sqlite3_bind_int64(s, column, value.integer);
            continue;
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            if (!decimalText_[i] && std::isfinite(value.number)) {
                sqlite3_bind_double(s, column, value.number);
                continue;
            }
            text = numberText(kind, value).text;
            break;
        case ftDate: appendIsoDate(text, value.date); break;
        case ftTime: appendIsoTime(text, value.msOfDay); break;
        case ftDateTime: case ftTimeStamp:
            appendIsoDate(text, value.date);
            text += 'T';
            appendIsoTime(text, value.msOfDay);
            break;
        default:
            record.lost(i, "no export writes values of this kind");
            sqlite3_bind_null(s, column);
            continue;
        }
        bindText(s, column, text);
    }
    if (sqlite3_step(s) != SQLITE_DONE) fail();
}

void SqliteDatabase::endTable() {
    execute("COMMIT");
    inTable_ = false;
}

void SqliteDatabase::abandonTable() {
    if (!inTable_) return;
    inTable_ = false;
    execute("ROLLBACK");
}

void SqliteDatabase::commit() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(describe_);
    insert_ = describe_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK) fail();
    db_ = nullptr;
    file_.commit();
}

}  // namespace exports
