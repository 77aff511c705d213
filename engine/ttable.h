// The table component: what the page generator uses of a table. It owns the
// driver of the open table and lists its fields.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/table_driver.h"
#include "engine/table_kind.h"

namespace engine {

class TTable;

class TField {
public:
    TField(TTable& table, std::size_t index, FieldDef def)
        : table_(&table), index_(index), def_(std::move(def)) {}

    const std::string& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.type; }
    int Index() const { return static_cast<int>(index_); }

    // The value in the current record. Text stays valid until the table is
    // next read or moved.
    const Value& GetValue() const;

private:
    TTable* table_;
    std::size_t index_;
    FieldDef def_;
    mutable Value value_;
};

class TTable {
public:
    explicit TTable(std::string name = "Table1") : name_(std::move(name)) {}
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const std::string& Name() const { return name_; }

    const std::string& TableName() const { return tableName_; }
    // Only while the table is closed; setting the same name changes nothing.
    void SetTableName(const std::string& name);

    // The table to open inside a database file that holds several (an
    // Access database); empty opens its only table. Only while closed.
    const std::string& InnerTableName() const { return innerTableName_; }
    void SetInnerTableName(const std::string& name);
    // While open: the table of the database file that is open, as the
    // database spells it; empty for a file that is one table.
    const std::string& OpenInnerTable() const { return openInnerTable_; }

    bool Active() const { return driver_ != nullptr; }
    TableKind Kind() const { return kind_; }

    // Starts the engine on first use, then opens TableName by its kind.
    // On failure an exception leaves and the table stays closed.
    void Open();
    void Close();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index);

    // The fields of the open table that the field list leaves out, as the
    // engine reads no value of their kind, each with the reason. Empty while
    // closed.
    std::vector<LeftOutField> LeftOutFields() const;

    void First();
    void Next();
    bool Eof() const { return eof_; }

    // The files of the open table: the file opened and every file beside it
    // that belongs to it (memo, BLOB, index, schema...), as they are found
    // now. Empty while closed.
    std::vector<std::string> Files() const;

    // Records the walk will visit, when the driver knows (progress reports).
    std::optional<std::uint64_t> RecordCountHint() const;

    // Walking the open table in parts on several threads: the units of its
    // walk (0 when it can only be walked whole) and a cursor over a range of
    // them, as TableDriver describes. The table stays open while they live.
    std::uint64_t PartUnits() const;
    std::unique_ptr<TableDriver> PartCursor(std::uint64_t begin, std::uint64_t end) const;

    // What opens a table file; the driver registry unless replaced (tests
    // replace it to walk tables that live in memory).
    using DriverOpener = std::function<std::unique_ptr<TableDriver>(const std::string& path, TableKind kind)>;
    void SetDriverOpener(DriverOpener opener) { opener_ = std::move(opener); }

private:
    friend class TField;
    // Misuse by the caller, caught here so that no driver ever sees it.
    void checkActive(const char* operation) const;
    void checkCurrentRecord() const;

    std::string name_;
    std::string tableName_;
    std::string innerTableName_;
    std::string openInnerTable_;
    TableKind kind_ = TableKind::Paradox;
    DriverOpener opener_;
    std::unique_ptr<TableDriver> driver_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool eof_ = true;
};

}  // namespace engine
