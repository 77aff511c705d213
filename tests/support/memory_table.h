// A table that lives in memory, for walking the generator over exact values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/table_driver.h"
#include "engine/ttable.h"

namespace testing_support {

struct MemoryTable {
    std::vector<engine::FieldDef> fields;
    std::vector<std::vector<engine::Value>> records;  // Value::text points into `texts`
    std::vector<std::unique_ptr<std::string>> texts;
    // What the driver claims up front; a damaged table's claim may be wrong.
    std::optional<std::uint64_t> recordCountHint;
    // Called as each record becomes current, on the walk's thread: a test
    // holds or slows the walk here.
    std::function<void(std::size_t record)> onRecord;

    engine::Value text(const std::string& s);
};

// A format that takes every file by its name alone, never reads it, and
// opens `data` in its place.
engine::TableFormat memoryTableFormat(std::shared_ptr<MemoryTable> data);

// Makes `table` open `data` whatever its TableName names: that format is the
// only one its file is offered to.
void useMemoryTable(engine::TTable& table, std::shared_ptr<MemoryTable> data);

}  // namespace testing_support
