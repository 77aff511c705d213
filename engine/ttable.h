// The table component: what the page generator uses of a table. It owns the
// driver of the open table and lists its fields.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/table_driver.h"
#include "engine/table_file.h"

namespace engine {

class TTable;

class TField {
public:
    TField(TTable& table, std::size_t index, FieldDef def)
        : table_(&table), index_(index), def_(std::move(def)) {}

    const std::string& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.type; }
    int Index() const { return static_cast<int>(index_); }
    // The field as the driver describes it.
    const FieldDef& Definition() const { return def_; }

    // The value in the current record. Text stays valid until the table is
    // next read or moved.
    const Value& GetValue() const;

    // The contents of a memo, BLOB or byte field (hasContents()) in the
    // current record: text memos as UTF-8 text, other kinds as their bytes.
    // False when the value is null (`out` is then empty). Asking a field of
    // another kind is misuse. The page never asks: it shows markers.
    bool GetContents(std::string& out) const;
    // As GetContents, but a text memo that holds bytes rather than text
    // (engine/memo_bytes.h) comes as those bytes, with `asBytes` true.
    bool GetTextOrBytes(std::string& out, bool& asBytes) const;

private:
    using TextOrBytesReader = bool (TableDriver::*)(std::size_t, std::string&, bool&);
    // Both contents readers: the checks, then `textOrBytes` or plain
    // readContents when it is null.
    bool readContents(std::string& out, TextOrBytesReader textOrBytes, bool& asBytes) const;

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

    // A file the engine has recognised already (engine/table_file.h), so that
    // several tables of one database share one listing of its tables; its
    // path becomes TableName, and its options are the table's. Only while
    // closed.
    void SetTableFile(std::shared_ptr<const TableFile> file);

    // What the run asks of the table (engine/open_options.h), for a table
    // opened by its name; none by default. Only while closed.
    void SetOpenOptions(OpenOptions options);
    const OpenOptions& GetOpenOptions() const { return options_; }

    // The table to open inside a database file that holds several (an
    // Access database); empty opens its only table. Only while closed.
    const std::string& InnerTableName() const { return innerTableName_; }
    void SetInnerTableName(const std::string& name);
    // While open: the table of the database file that is open, as the
    // database spells it; empty for a file that is one table.
    const std::string& OpenInnerTable() const { return openInnerTable_; }

    // The tables inside the file TableName names, when it is a database
    // file; empty for a file that is one table. Recognises the file when it
    // has not been yet, and Open then reads what was recognised. Throws
    // EDBEngineError naming the file.
    const std::vector<std::string>& InnerTableNames();

    bool Active() const { return driver_ != nullptr; }
    // The format that took the file, once it has been recognised (open, or
    // its inner tables asked for).
    std::optional<TableKind> Kind() const;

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
    // The names the field list gives the fields of the open table that have
    // none in the table. Empty while closed.
    std::vector<std::string> UnnamedFields() const;
    // What the last walk to the end found that the user should know though
    // every record was read. Empty while closed.
    std::vector<std::string> WalkNotes() const;
    // What the user is told of the code page the open table's text was read
    // in. Empty while closed.
    std::vector<std::string> TextNotes() const;
    // With salvage: the damage stepped around while the open table was
    // opened and walked, in the order met (salvage.h). Empty while closed.
    std::vector<std::string> SalvageNotes() const;
    // The same, with what was lost counted (salvage.h).
    SalvageLog SalvageFacts() const;
    // What the walk of the table through its part cursors met, handed on in
    // the walk's order by the one who walks them (engine/table_walk.h).
    void NoteWalkDamage(const SalvageLog& notes) const;

    void First();
    void Next();
    bool Eof() const { return eof_; }

    // The files of the open table: the file opened and every file beside it
    // that belongs to it (memo, BLOB, index, schema...), as they are found
    // now. Empty while closed.
    std::vector<std::string> Files() const;

    // Records the walk will visit, when the driver knows (progress reports).
    std::optional<std::uint64_t> RecordCountHint() const;
    // About as many, for sizing a walk in parts, when the driver can tell.
    std::optional<std::uint64_t> RecordCountEstimate() const;

    // The open table's format, version and code page (listings of tables).
    TableFacts Facts() const;

    // Walking the open table in parts on several threads: the units of its
    // walk (0 when it can only be walked whole) and a cursor over a range of
    // them, as TableDriver describes. The table stays open while they live.
    std::uint64_t PartUnits() const;
    std::unique_ptr<TableDriver> PartCursor(std::uint64_t begin, std::uint64_t end) const;
    // A cursor over the whole table, not yet moved: every walk of the page
    // and the exports goes through one (engine/table_walk.h).
    std::unique_ptr<TableDriver> Cursor() const { return PartCursor(0, PartUnits()); }

    // The formats the file is offered to; the engine's unless replaced
    // (tests put a format of tables that live in memory here). Only while
    // closed.
    void SetFormats(TableFormats formats);

private:
    friend class TField;
    // Misuse by the caller, caught here so that no driver ever sees it.
    void checkActive(const char* operation) const;
    void checkCurrentRecord() const;
    void checkClosed() const;
    const TableFile& recognise();

    std::string name_;
    std::string tableName_;
    std::string innerTableName_;
    std::string openInnerTable_;
    std::shared_ptr<const TableFormats> formats_;
    OpenOptions options_;
    // The walks' damage since the table was opened; only the walking thread
    // hands it on.
    mutable SalvageLog walkDamage_;
    mutable bool walked_ = false;  // a walk has handed its damage on
    // The file TableName names, once recognised; dropped when the table
    // closes, so that the next open sees the file as it is then.
    std::shared_ptr<const TableFile> file_;
    std::unique_ptr<TableDriver> driver_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool eof_ = true;
};

}  // namespace engine
