#include "engine/ttable.h"

#include <cassert>

#include "common/exception.h"
#include "engine/driver_registry.h"
#include "engine/engine_session.h"

namespace engine {

const Value& TField::GetValue() const {
    table_->checkActive("read a field");
    table_->driver_->read(index_, value_);
    return value_;
}

void TTable::SetTableName(const std::string& name) {
    if (name == tableName_) return;
    if (Active()) throw vel::EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
    tableName_ = name;
}

void TTable::Open() {
    if (Active()) return;
    ensureEngineStarted();
    if (tableName_.empty()) throw vel::EDatabaseError(name_ + ": Missing TableName property");
    const TableKind kind = chooseTableKind(tableName_);
    std::unique_ptr<TableDriver> driver =
        opener_ ? opener_(tableName_, kind) : openTableDriver(tableName_, kind);
    std::vector<std::unique_ptr<TField>> fields;
    const auto& defs = driver->fields();
    fields.reserve(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i)
        fields.push_back(std::make_unique<TField>(*this, i, defs[i]));
    kind_ = kind;
    driver_ = std::move(driver);
    fields_ = std::move(fields);
    eof_ = !driver_->first();
}

void TTable::Close() {
    fields_.clear();
    driver_.reset();
    eof_ = true;
}

void TTable::First() {
    checkActive("move to the first record");
    eof_ = !driver_->first();
}

void TTable::Next() {
    checkActive("move to the next record");
    if (!eof_) eof_ = !driver_->next();
}

std::optional<std::uint64_t> TTable::RecordCountHint() const {
    return driver_ ? driver_->recordCountHint() : std::nullopt;
}

void TTable::checkActive(const char* operation) const {
    // Reaching a closed table is a bug in the caller, never bad input.
    assert(driver_ && "table used while closed");
    if (!driver_) throw vel::EDatabaseError(name_ + ": Cannot " + operation + " of a closed dataset");
}

}  // namespace engine
