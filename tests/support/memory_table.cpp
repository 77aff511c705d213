#include "support/memory_table.h"

namespace testing_support {

engine::Value MemoryTable::text(const std::string& s) {
    texts.push_back(std::make_unique<std::string>(s));
    engine::Value v;
    v.setText(*texts.back());
    return v;
}

namespace {

class MemoryDriver final : public engine::TableDriver {
public:
    explicit MemoryDriver(std::shared_ptr<MemoryTable> data) : data_(std::move(data)) {}
    const std::vector<engine::FieldDef>& fields() const override { return data_->fields; }
    // A table in memory has no file a page could replace.
    std::vector<std::string> files() const override { return {}; }
    bool first() override {
        row_ = 0;
        return current();
    }
    bool next() override {
        ++row_;
        return current();
    }
    void read(std::size_t index, engine::Value& out) override { out = data_->records[row_][index]; }
    std::optional<std::uint64_t> recordCountHint() const override { return data_->recordCountHint; }
    std::unique_ptr<engine::TableDriver> partCursor(std::uint64_t, std::uint64_t) const override {
        return std::make_unique<MemoryDriver>(data_);
    }

private:
    bool current() const {
        if (row_ >= data_->records.size()) return false;
        if (data_->onRecord) data_->onRecord(row_);
        return true;
    }

    std::shared_ptr<MemoryTable> data_;
    std::size_t row_ = 0;
};

}  // namespace

engine::TableFormat memoryTableFormat(std::shared_ptr<MemoryTable> data) {
    engine::TableFormat memory;
    memory.bid = [](const engine::TableFile&) { return true; };
    memory.open = [data](const engine::TableFile&, const std::string&) { return std::make_unique<MemoryDriver>(data); };
    return memory;
}

void useMemoryTable(engine::TTable& table, std::shared_ptr<MemoryTable> data) {
    table.SetFormats({memoryTableFormat(std::move(data))});
}

}  // namespace testing_support
