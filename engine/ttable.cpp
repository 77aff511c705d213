#include "engine/ttable.h"

#include <string>

#include "common/exception.h"
#include "common/message_quote.h"
#include "engine/companion_file.h"
#include "engine/driver_registry.h"
#include "engine/engine_error.h"
#include "engine/engine_session.h"

namespace engine {

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += vel::messageText(name);
    }
    return joined;
}

// The table of `path` to open, as the database spells it: `wanted` matched
// exactly or else without regard to ASCII case (Access names ignore case),
// or the only table when nothing is wanted. Empty for a file that is one table.
std::string resolveInnerTable(const std::string& path, TableKind kind, const std::string& wanted) {
    const std::vector<std::string> names = innerTableNames(path, kind);
    if (names.empty()) {
        if (wanted.empty()) return {};
        throwEngineError(EngineStatus::NotATable,
                         "The file is a single table and holds no table named " + vel::quoteForMessage(wanted) + ".",
                         path);
    }
    if (wanted.empty()) {
        if (names.size() == 1) return names.front();
        throwEngineError(EngineStatus::NotATable,
                         "The database holds several tables (" + joinNames(names) +
                             "); the table to publish must be named.",
                         path);
    }
    for (const std::string& name : names)
        if (name == wanted) return name;
    for (const std::string& name : names)
        if (equalsIgnoreAsciiCase(name, wanted)) return name;
    throwEngineError(EngineStatus::NotATable,
                     "The database has no table named " + vel::quoteForMessage(wanted) + "; its tables are " +
                         joinNames(names) + ".",
                     path);
}

}  // namespace

const Value& TField::GetValue() const {
    table_->checkCurrentRecord();
    table_->driver_->read(index_, value_);
    return value_;
}

void TTable::SetTableName(const std::string& name) {
    if (name == tableName_) return;
    if (Active()) throw vel::EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
    tableName_ = name;
}

void TTable::SetInnerTableName(const std::string& name) {
    if (name == innerTableName_) return;
    if (Active()) throw vel::EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
    innerTableName_ = name;
}

void TTable::Open() {
    if (Active()) return;
    ensureEngineStarted();
    if (tableName_.empty()) throw vel::EDatabaseError(name_ + ": Missing TableName property");
    const TableKind kind = chooseTableKind(tableName_);
    std::string innerTable;
    std::unique_ptr<TableDriver> driver;
    std::vector<std::unique_ptr<TField>> fields;
    // Drivers that read a whole table when it opens (XML, Access) hold it in
    // memory; one larger than the memory there is must fail like any other
    // table that cannot be read.
    reportingMemoryShortage(tableName_, [&] {
        if (!opener_) innerTable = resolveInnerTable(tableName_, kind, innerTableName_);
        driver = opener_ ? opener_(tableName_, kind) : openTableDriver(tableName_, kind, innerTable);
        const auto& defs = driver->fields();
        fields.reserve(defs.size());
        for (std::size_t i = 0; i < defs.size(); ++i)
            fields.push_back(std::make_unique<TField>(*this, i, defs[i]));
    });
    kind_ = kind;
    openInnerTable_ = std::move(innerTable);
    driver_ = std::move(driver);
    fields_ = std::move(fields);
    eof_ = !driver_->first();
}

void TTable::Close() {
    openInnerTable_.clear();
    fields_.clear();
    driver_.reset();
    eof_ = true;
}

TField& TTable::Fields(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size())
        throw vel::EDatabaseError(name_ + ": Field index out of range (" + std::to_string(index) + ")");
    return *fields_[static_cast<std::size_t>(index)];
}

void TTable::First() {
    checkActive("move to the first record");
    eof_ = !driver_->first();
}

void TTable::Next() {
    checkActive("move to the next record");
    if (!eof_) eof_ = !driver_->next();
}

std::vector<LeftOutField> TTable::LeftOutFields() const {
    return driver_ ? driver_->leftOutFields() : std::vector<LeftOutField>();
}

std::vector<std::string> TTable::Files() const { return driver_ ? driver_->files() : std::vector<std::string>(); }

std::optional<std::uint64_t> TTable::RecordCountHint() const {
    return driver_ ? driver_->recordCountHint() : std::nullopt;
}

std::uint64_t TTable::PartUnits() const { return driver_ ? driver_->partUnits() : 0; }

std::unique_ptr<TableDriver> TTable::PartCursor(std::uint64_t begin, std::uint64_t end) const {
    checkActive("walk part");
    return driver_->partCursor(begin, end);
}

void TTable::checkActive(const char* operation) const {
    if (!driver_) throw vel::EDatabaseError(name_ + ": Cannot " + operation + " of a closed dataset");
}

void TTable::checkCurrentRecord() const {
    checkActive("read a field");
    if (eof_) throw vel::EDatabaseError(name_ + ": Cannot read a field past the last record");
}

}  // namespace engine
