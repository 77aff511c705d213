/*
 * Lists what the operands hold without publishing anything. listTables turns each file, or each
 * table found below a folder, into entries; these are then printed as aligned text, written as a
 * report, or both. An exception while reading one table becomes a failed entry, so the rest are
 * still listed, and the exit status is worked out from the entries at the end.
 */
#include "cli/table_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/folder_walk.h"
#include "cli/publish.h"
#include "cli/run_listing.h"
#include "cli/run_report.h"
#include "cli/run_summary.h"
#include "cli/table_path.h"
#include "cli/tool_output.h"
#include "common/exception.h"
#include "engine/table_file.h"
#include "engine/ttable.h"

namespace cli {

namespace {

// Prints the message and also keeps it in the entry, so the terminal and the report both tell it.
ListedTable failed(const std::string& path, const std::string& innerTable, const std::string& message) {
    printMessage(message);
    ListedTable listed;
    listed.table.path = path;
    listed.table.innerTable = innerTable;
    listed.table.status = TableResult::Status::Failed;
    listed.table.messages.push_back(message);
    return listed;
}

// The records a walk visits: the driver's count where it knows one, else
// counted by walking.
std::uint64_t recordCount(const engine::TTable& table) {
    // The optional is tested and not the number, so a hint of 0 is an answer too and saves the
    // walk.
    if (const std::optional<std::uint64_t> hint = table.RecordCountHint()) return *hint;
    std::uint64_t records = 0;
    const std::unique_ptr<engine::TableDriver> cursor = table.Cursor();
    for (bool more = cursor->first(); more; more = cursor->next()) ++records;
    return records;
}

ListedTable listedTable(const std::string& path, const std::shared_ptr<const engine::TableFile>& file,
                        const std::string& innerTable) {
    try {
        engine::TTable table;
        table.SetTableFile(file);
        table.SetInnerTableName(innerTable);
        table.Open();
        ListedTable listed;
        TableResult& result = listed.table;
        result.status = TableResult::Status::Published;
        result.path = path;
        result.innerTable = table.OpenInnerTable();
        result.facts = table.Facts();
        result.tableFiles = table.Files();
        for (int i = 0; i < table.FieldCount(); ++i) listed.fields.push_back(table.Fields(i).Definition());
        result.fields = listed.fields.size();
        // Counting may read the whole table and is still inside the try: an error halfway gives a
        // failed entry, and the fields gathered so far are dropped.
        result.records = recordCount(table);
        return listed;
    } catch (const vel::Exception& e) {
        return failed(path, innerTable, failureText(e));
    }
}

// Appends the entries of one file. A null `file` means it has still to be opened, as for an
// operand named directly; a folder walk passes the one it already has. All inner tables then share
// that one file object.
void listFile(const std::string& path, std::shared_ptr<const engine::TableFile> file, const Options& options,
              const RunSettings& run, std::vector<ListedTable>& tables) {
    std::vector<std::string> inner;
    try {
        if (!file) file = engine::TableFile::open(absoluteTablePath(path), engine::tableFormats(), run.openOptions());
        inner = file->innerTables();
    } catch (const vel::Exception& e) {
        return tables.push_back(failed(path, options.innerTable, failureText(e)));
    }
    // One entry is enough when the file has no inner tables or the user named one. Otherwise the
    // database gets an entry of its own, followed by its tables: a file with two tables gives
    // three entries.
    if (inner.empty() || !options.innerTable.empty())
        return tables.push_back(listedTable(path, file, options.innerTable));
    ListedTable database;
    database.table.status = TableResult::Status::Published;
    database.table.path = path;
    database.database = true;
    database.innerTables = inner;
    tables.push_back(std::move(database));
    for (const std::string& name : inner) tables.push_back(listedTable(path, file, name));
}

// Columns of text, each as wide as its widest cell, two blanks apart.
std::string alignedRows(const std::vector<std::vector<std::string>>& rows, const std::string& indent) {
    // A cell's width on screen: its characters, not its UTF-8 bytes.
    const auto width = [](const std::string& text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so "é", two bytes
        // long, counts as one character.
        return static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Rows may differ in length; the list of widths grows to the longest.
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], width(row[i]));
        }
    std::string text;
    for (const auto& row : rows) {
        std::string line = indent;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell of a row is not padded. In a column five wide, "ab" is followed by
            // three blanks to fill it and two as the gap.
            if (i + 1 < row.size()) line += std::string(widths[i] - width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + '\n';
    }
    return text;
}

std::string codePageText(const engine::TableFacts& facts) {
    if (facts.codePage.empty()) return "unknown";
    const std::string source = engine::codePageSourceName(facts.codePageSource);
    return source.empty() ? facts.codePage : facts.codePage + " (" + source + ")";
}

// A negative number means the field has none, and its cell stays blank; 0 is printed.
std::string numberOrBlank(int number) { return number < 0 ? std::string() : std::to_string(number); }

std::string tableText(const ListedTable& listed) {
    const TableResult& table = listed.table;
    std::string text = table.innerTable.empty() ? table.path : table.path + ", table " + table.innerTable;
    // A database entry shows only the names of its tables, as their formats and records follow in
    // entries of their own.
    if (listed.database) {
        text += ": a database of " + counted(listed.innerTables.size(), "table") + "\n";
        std::vector<std::vector<std::string>> rows;
        for (const std::string& name : listed.innerTables) rows.push_back({name});
        return text + alignedRows(rows, "  ");
    }
    text += '\n';
    text += alignedRows({{"format", table.facts.format.empty() ? "unknown" : table.facts.format},
                         {"code page", codePageText(table.facts)},
                         {"records", std::to_string(table.records)},
                         {"fields", std::to_string(listed.fields.size())}},
                        "  ");
    if (listed.fields.empty()) return text;
    std::vector<std::vector<std::string>> rows{{"name", "kind", "type", "width", "decimals"}};
    for (const engine::FieldDef& field : listed.fields)
        rows.push_back({field.name, std::string(engine::fieldTypeName(field.type)), field.typeCode,
                        numberOrBlank(field.width), numberOrBlank(field.decimals)});
    return text + alignedRows(rows, "    ");
}

}  // namespace

std::vector<ListedTable> listTables(const Options& options, const RunSettings& run) {
    std::vector<ListedTable> tables;
    for (const std::string& operand : options.operands) {
        std::error_code error;
        // With an error code the test does not throw. A path that cannot be examined counts as no
        // folder and goes to listFile, which tells the user what is wrong with it.
        if (!std::filesystem::is_directory(operand, error)) {
            listFile(operand, nullptr, options, run, tables);
            continue;
        }
        try {
            for (FolderEntry& entry : walkFolder(operand, run.openOptions())) {
                if (entry.kind == FolderEntry::Kind::Table)
                    listFile(entry.path, std::move(entry.table), options, run, tables);
                else if (entry.kind == FolderEntry::Kind::Unreadable)
                    tables.push_back(failed(entry.path, {}, entry.problem));
            }
        } catch (const vel::Exception& e) {
            // A folder that cannot be walked becomes one failed entry, and the operands after it
            // are still listed.
            tables.push_back(failed(operand, {}, failureText(e)));
        }
    }
    return tables;
}

std::string listingText(const std::vector<ListedTable>& tables) {
    std::string text;
    // What cannot be read was told on stderr.
    for (const ListedTable& table : tables)
        if (table.table.status != TableResult::Status::Failed) text += (text.empty() ? "" : "\n") + tableText(table);
    return text;
}

int listOperands(const Options& options, const RunSettings& run) {
    const std::vector<ListedTable> tables = listTables(options, run);
    const bool anyFailed = std::any_of(tables.begin(), tables.end(), [](const ListedTable& listed) {
        return listed.table.status == TableResult::Status::Failed;
    });
    bool written = true;
    // With the report itself going to standard output the text is left out, so the JSON is not
    // mixed with it. Without --report the optional is empty, which compares unequal, and the text
    // is printed.
    if (options.report != kStandardOutput) {
        const std::string text = listingText(tables);
        // Output is buffered, so a full disk may show only at the flush; without it the run could
        // report success for a cut-off listing.
        written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
        if (!written) printMessage("standard output: " + systemErrorText(errno));
    }
    if (options.report) {
        std::vector<TableResult> results;
        for (const ListedTable& listed : tables) results.push_back(listed.table);
        // writeListing stands left of &&, so the report is written even after standard output has
        // failed.
        written = writeListing(*options.report, listingReport(tables), results) && written;
    }
    // One unreadable table is enough for the failure status, even though the others were listed.
    return written && !anyFailed ? 0 : kExitFailure;
}

}  // namespace cli
