#include "engine/record_selection.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "common/message_quote.h"
#include "engine/wrapping_driver.h"

namespace engine {

namespace {

[[noreturn]] void refuse(const std::string& problem, const std::vector<FieldDef>& fields, const std::string& path) {
    std::string names;
    for (const FieldDef& field : fields) names += (names.empty() ? "" : ", ") + vel::messageText(field.name);
    throw EFieldNotInTable(problem + "; the table's fields are " + (names.empty() ? "none" : names) +
                           "\nTable: " + path);
}

// The index in `fields` of the field `name` asks for.
std::size_t fieldNamed(const std::string& name, const std::vector<FieldDef>& fields, const std::string& path) {
    const auto exact = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return f.name == name; });
    if (exact != fields.end()) return static_cast<std::size_t>(exact - fields.begin());
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!vel::equalsIgnoreAsciiCase(fields[i].name, name)) continue;
        if (found) refuse("Several fields are called " + vel::quoteForMessage(name) + " but for case", fields, path);
        found = i;
    }
    if (!found) refuse("No field is called " + vel::quoteForMessage(name), fields, path);
    return *found;
}

// The fields of the table a selection shows, as indices of the driver's.
struct Chosen {
    std::vector<std::size_t> indices;  // empty: every field, in order
    std::vector<FieldDef> fields;
    std::vector<StoredField> stored;
    std::optional<std::uint64_t> limit;
};

// The table's driver, or one of its cursors, showing only the chosen part:
// field i is the driver's field indices[i]; the walk ends after `limit`
// records. A limited walk goes in order from the first record, so that
// "the first N" means the same however the table could be divided.
class SelectedPart final : public WrappingDriver {
public:
    SelectedPart(std::unique_ptr<TableDriver> inner, std::shared_ptr<const Chosen> chosen)
        : WrappingDriver(std::move(inner)), chosen_(std::move(chosen)) {}

    const std::vector<FieldDef>& fields() const override {
        return chosen_->indices.empty() ? inner_->fields() : chosen_->fields;
    }

    bool first() override {
        taken_ = 0;
        return within() && inner_->first();
    }
    bool next() override {
        ++taken_;
        return within() && inner_->next();
    }
    void read(std::size_t index, Value& out) override { inner_->read(field(index), out); }
    bool readContents(std::size_t index, std::string& out) override {
        return inner_->readContents(field(index), out);
    }
    bool readTextOrBytes(std::size_t index, std::string& out, bool& asBytes) override {
        return inner_->readTextOrBytes(field(index), out, asBytes);
    }

    std::optional<std::uint64_t> recordCountHint() const override { return limited(inner_->recordCountHint()); }
    std::optional<std::uint64_t> recordCountEstimate() const override {
        return limited(inner_->recordCountEstimate());
    }

    std::uint64_t partUnits() const override { return chosen_->limit ? 0 : inner_->partUnits(); }
    std::unique_ptr<TableDriver> partCursor(std::uint64_t begin, std::uint64_t end) const override {
        if (chosen_->limit) begin = 0, end = inner_->partUnits();
        return std::make_unique<SelectedPart>(inner_->partCursor(begin, end), chosen_);
    }

    std::vector<StoredField> storedFields() const override {
        return chosen_->indices.empty() ? inner_->storedFields() : chosen_->stored;
    }

private:
    std::size_t field(std::size_t index) const {
        return chosen_->indices.empty() ? index : chosen_->indices.at(index);
    }
    bool within() const { return !chosen_->limit || taken_ < *chosen_->limit; }
    std::optional<std::uint64_t> limited(std::optional<std::uint64_t> count) const {
        if (!chosen_->limit) return count;
        return count ? std::min(*count, *chosen_->limit) : chosen_->limit;
    }

    std::shared_ptr<const Chosen> chosen_;
    std::uint64_t taken_ = 0;
};

}  // namespace

std::unique_ptr<TableDriver> selectedPart(std::unique_ptr<TableDriver> driver, const RecordSelection& selection,
                                          const std::string& tablePath) {
    if (selection.selectsAll()) return driver;
    auto chosen = std::make_shared<Chosen>();
    chosen->limit = selection.limit;
    const std::vector<FieldDef>& fields = driver->fields();
    const std::vector<StoredField> stored = driver->storedFields();
    for (const std::string& name : selection.fields) {
        const std::size_t index = fieldNamed(name, fields, tablePath);
        if (std::find(chosen->indices.begin(), chosen->indices.end(), index) != chosen->indices.end())
            refuse("The field " + vel::quoteForMessage(fields[index].name) + " is asked for twice", fields, tablePath);
        chosen->indices.push_back(index);
        chosen->fields.push_back(fields[index]);
        if (!stored.empty()) chosen->stored.push_back(stored[index]);
    }
    return std::make_unique<SelectedPart>(std::move(driver), std::move(chosen));
}

}  // namespace engine
