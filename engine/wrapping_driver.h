#pragma once

#include <memory>

#include "engine/table_driver.h"

namespace engine {

// A driver in front of another that shows its table changed in one way
// (some fields or records only, a field more). What it leaves alone it
// passes on, so whatever a driver tells of its table reaches through every
// wrapper without each of them saying it again; a wrapper overrides only
// what it changes, and makes its own part cursors.
class WrappingDriver : public TableDriver {
public:
    explicit WrappingDriver(std::unique_ptr<TableDriver> inner) : inner_(std::move(inner)) {}

    const std::vector<FieldDef>& fields() const override { return inner_->fields(); }
    std::vector<LeftOutField> leftOutFields() const override { return inner_->leftOutFields(); }
    std::vector<std::string> unnamedFields() const override { return inner_->unnamedFields(); }
    std::vector<std::string> walkNotes() const override { return inner_->walkNotes(); }
    std::vector<std::string> textNotes() const override { return inner_->textNotes(); }
    SalvageLog salvageNotes() const override { return inner_->salvageNotes(); }
    SalvageLog openingNotes() const override { return inner_->openingNotes(); }
    std::vector<std::string> files() const override { return inner_->files(); }

    bool first() override { return inner_->first(); }
    bool next() override { return inner_->next(); }
    void read(std::size_t index, Value& out) override { inner_->read(index, out); }
    bool readContents(std::size_t index, std::string& out) override { return inner_->readContents(index, out); }
    bool readTextOrBytes(std::size_t index, std::string& out, bool& asBytes) override {
        return inner_->readTextOrBytes(index, out, asBytes);
    }
    bool atDeletedRecord() const override { return inner_->atDeletedRecord(); }

    std::optional<std::uint64_t> recordCountHint() const override { return inner_->recordCountHint(); }
    std::optional<std::uint64_t> recordCountEstimate() const override { return inner_->recordCountEstimate(); }
    TableFacts facts() const override { return inner_->facts(); }
    std::uint64_t partUnits() const override { return inner_->partUnits(); }
    bool endMarkMet() const override { return inner_->endMarkMet(); }
    std::vector<StoredField> storedFields() const override { return inner_->storedFields(); }
    const std::uint8_t* recordBytes() const override { return inner_->recordBytes(); }

protected:
    std::unique_ptr<TableDriver> inner_;
};

}  // namespace engine
