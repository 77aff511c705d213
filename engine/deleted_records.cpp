#include "engine/deleted_records.h"

#include "common/ascii_case.h"
#include "engine/engine_error.h"
#include "engine/wrapping_driver.h"

namespace engine {

namespace {

// What every cursor over one wrapped table shares.
struct DeletedField {
    std::vector<FieldDef> fields;  // the driver's, then kDeletedField
    std::vector<StoredField> stored;
    DeletedRecords deleted;
};

// A cursor of the driver with the added field last; with Only, the live
// records stepped over.
class DeletedRecordsCursor final : public WrappingDriver {
public:
    DeletedRecordsCursor(std::unique_ptr<TableDriver> inner, std::shared_ptr<const DeletedField> field)
        : WrappingDriver(std::move(inner)), field_(std::move(field)), own_(field_->fields.size() - 1) {}

    const std::vector<FieldDef>& fields() const override { return field_->fields; }

    bool first() override { return settle(inner_->first()); }
    bool next() override { return settle(inner_->next()); }
    void read(std::size_t index, Value& out) override {
        if (index != own_) return inner_->read(index, out);
        out.setInteger(inner_->atDeletedRecord() ? 1 : 0);
    }

    // Only the driver knows how many of its records are deleted.
    std::optional<std::uint64_t> recordCountHint() const override {
        return field_->deleted == DeletedRecords::Only ? std::nullopt : inner_->recordCountHint();
    }

    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        return std::make_unique<DeletedRecordsCursor>(inner_->partCursor(begin, end), field_);
    }
    std::vector<StoredField> storedFields() const override { return field_->stored; }

private:
    bool settle(bool more) {
        if (field_->deleted != DeletedRecords::Only) return more;
        while (more && !inner_->atDeletedRecord()) more = inner_->next();
        return more;
    }

    std::shared_ptr<const DeletedField> field_;
    std::size_t own_;
};

}  // namespace

std::unique_ptr<TableDriver> withDeletedRecords(std::unique_ptr<TableDriver> driver, DeletedRecords deleted,
                                                const std::string& path) {
    if (deleted == DeletedRecords::Left) return driver;
    auto field = std::make_shared<DeletedField>();
    field->fields = driver->fields();
    for (const FieldDef& def : field->fields)
        if (vel::equalsIgnoreAsciiCase(def.name, kDeletedField))
            throwEngineError(EngineStatus::Unsupported,
                             std::string("The table has a field named ") + def.name +
                                 " already, so its deleted records cannot be told from its live ones by a field of "
                                 "that name.",
                             path);
    field->fields.emplace_back(kDeletedField, ftBoolean);
    field->stored = driver->storedFields();
    // Read() gives the field; an empty list means every field is.
    if (!field->stored.empty()) field->stored.push_back(storedFieldOf(StoredForm::ReadOnly, ftBoolean, 0, 0));
    field->deleted = deleted;
    return std::make_unique<DeletedRecordsCursor>(std::move(driver), std::move(field));
}

}  // namespace engine
