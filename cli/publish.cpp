#include "cli/publish.h"

#include <new>
#include <memory>
#include <optional>

#include "cli/diagnostics.h"
#include "cli/progress_line.h"
#include "cli/table_path.h"
#include "cli/tool_output.h"
#include "common/exception.h"
#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "export/blob_files.h"
#include "export/postgres_script.h"
#include "export/postgres_server.h"
#include "export/sqlite_database.h"
#include "export/text_writers.h"
#include "export/xlsx_workbook.h"
#include "common/file_errors.h"
#include "page/interactive/table_grid.h"
#include "page/page_generator.h"
#include "page/page_publishing.h"
#include "engine/table_file.h"
#include "engine/table_output_rules.h"
#include "common/output_file.h"
#include "common/output_folder.h"

namespace cli {

namespace {

// The folder paths in cells of --blobs are relative to: the output file's.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a table's export goes to, under `rules`, or standard output.
std::unique_ptr<vel::OutputFile> openOutput(const PublishRequest& request, const vel::OutputRules& rules) {
    const std::string& path = request.pagePath;
    if (path == kStandardOutput) return std::make_unique<vel::OutputFile>(vel::OutputFile::StandardOutput{});
    // A missing folder holds no file the rules could refuse.
    if (request.makeFolder) vel::makeOutputFolder(folderOf(path));
    return std::make_unique<vel::OutputFile>(path, vel::systemFileOps(), &rules);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the user is told of how the file was written, if anything.
void noteHowWritten(const vel::OutputFile& file, const std::string& path, std::vector<std::string>& notes) {
    if (const std::string notice = file.notice(); !notice.empty()) notes.push_back(path + ": " + notice);
}

// Writes the page and counts its records and bytes into `result`; the
// notes the page has for the user about the table.
std::vector<std::string> writePage(engine::TTable& table, const PublishRequest& request,
                                   const vel::OutputRules& rules, const page::RegionalSettings& settings,
                                   TableResult& result, std::vector<std::string>& fileNotes) {
    const std::string& path = request.pagePath;
    if (request.makeFolder) vel::makeOutputFolder(folderOf(path));
    std::optional<ProgressLine> progress;
    if (request.recordProgress) progress.emplace(table.RecordCountHint());
    const page::ProgressFn counted = [&](std::uint64_t done) {
        result.records = done;
        if (progress) progress->update(done);
    };
    std::vector<std::string> notes;
    // With --blobs an interactive page links to its binary values as files
    // (and shows the pictures), written as the exports write them.
    std::optional<exports::BlobFiles> blobs;
    if (!request.blobFolder.empty())
        blobs.emplace(request.blobFolder, path == kStandardOutput ? "." : folderOf(path), table, rules);
    const auto make = [&](page::PageLines& lines) {
        if (request.style == PageStyle::Interactive) {
            page::interactive::TablePageContext context;
            context.heading = request.heading.empty() ? tableHeading(baseNameOf(request.tablePath), request.innerTable)
                                                      : request.heading;
            context.indexLink = request.indexLink;
            if (blobs)
                context.blobFiles = [&](std::size_t field, std::uint64_t record, std::string_view bytes) {
                    return blobs->write(field, record, bytes);
                };
            notes = page::interactive::appendTablePage(lines, table, settings, context, counted);
        } else {
            page::appendPage(lines, table, settings, counted);
        }
    };
    const page::PageTarget target{path, path == kStandardOutput, request.runRules, nullptr};
    const page::PublishedPage published = page::publishPage(table, target, {nullptr, make});
    result.pageBytes = published.bytes;
    if (!published.notice.empty()) fileNotes.push_back(path + ": " + published.notice);
    return notes;
}

// Passes an export on to its writer and counts the records written, for the
// listings (the export's own progress reports come only now and then).
class RecordCounter final : public exports::ExportWriter {
public:
    RecordCounter(exports::ExportWriter& writer, std::uint64_t& records) : writer_(writer), records_(records) {}
    void beginTable(const exports::ExportTable& table) override { writer_.beginTable(table); }
    void convertRecord(exports::ExportRecord& record, vel::ByteBuffer& out) const override {
        writer_.convertRecord(record, out);
    }
    void takeRecords(std::string_view converted, std::uint64_t count) override {
        writer_.takeRecords(converted, count);
        records_ += count;
    }
    void endTable() override { writer_.endTable(); }
    bool convertsInParts() const override { return writer_.convertsInParts(); }

private:
    exports::ExportWriter& writer_;
    std::uint64_t& records_;
};

std::string baseName(const std::string& path) {
    std::string name = baseNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// A database table and a sheet cannot stand without a column.
void requireFields(const engine::TTable& table, const char* what) {
    if (table.FieldCount() == 0)
        throw vel::Exception(table.TableName() + ": The table shows no field, and " + what + " needs one.");
}

// The table's own database or script, for a run of one table.
std::unique_ptr<exports::TableStore> ownStore(const PublishRequest& request, const vel::OutputRules& rules) {
    if (request.format == OutputFormat::Sqlite) return std::make_unique<exports::SqliteDatabase>(request.pagePath, rules);
    return std::make_unique<exports::PostgresScript>(openOutput(request, rules));
}

// Into a database, a script or a server, which takes the table whole or
// not at all.
std::vector<std::string> writeToStore(engine::TTable& table, const PublishRequest& request,
                                      const vel::OutputRules& rules, TableResult& result,
                                      std::vector<std::string>& fileNotes) {
    std::unique_ptr<exports::TableStore> own;
    exports::TableStore* store = request.store;
    if (!store) store = (own = ownStore(request, rules)).get();
    requireFields(table, "a database table");
    std::vector<std::string> notes;
    try {
        RecordCounter counter(*store, result.records);
        notes = exports::exportTable(table, request.exportName, counter);
    } catch (const exports::PostgresError& e) {
        store->abandonTable();
        throw vel::Exception(table.TableName() + ": " + e.what());
    } catch (...) {
        store->abandonTable();
        throw;
    }
    if (!own) return notes;
    own->commit();
    if (const auto* script = dynamic_cast<const exports::PostgresScript*>(own.get())) {
        result.pageBytes = script->bytes();
        if (const std::string notice = script->notice(); !notice.empty())
            fileNotes.push_back(request.pagePath + ": " + notice);
    }
    return notes;
}

// A workbook, written row by row.
std::vector<std::string> writeXlsx(engine::TTable& table, const PublishRequest& request, const vel::OutputRules& rules,
                                   TableResult& result) {
    requireFields(table, "a sheet");
    // A missing folder holds no file the rules could refuse.
    if (request.makeFolder) vel::makeOutputFolder(folderOf(request.pagePath));
    exports::XlsxWorkbook workbook(request.pagePath, rules);
    std::optional<ProgressLine> progress;
    if (request.recordProgress) progress.emplace(table.RecordCountHint());
    RecordCounter counter(workbook, result.records);
    std::vector<std::string> notes = exports::exportTable(table, request.exportName, counter, [&](std::uint64_t done) {
        if (progress) progress->update(done);
    });
    workbook.commit(notes);
    return notes;
}

// CSV or JSON Lines, written as it is built, like the page.
std::vector<std::string> writeTextExport(engine::TTable& table, const PublishRequest& request,
                                         const vel::OutputRules& rules, TableResult& result,
                                         std::vector<std::string>& fileNotes) {
    const std::string& path = request.pagePath;
    const std::unique_ptr<vel::OutputFile> file = openOutput(request, rules);
    std::optional<exports::BlobFiles> blobs;
    if (!request.blobFolder.empty())
        blobs.emplace(request.blobFolder, path == kStandardOutput ? "." : folderOf(path), table, rules);
    const exports::ByteSink sink = [&](std::string_view piece) {
        file->write(piece);
        result.pageBytes += piece.size();
    };
    std::unique_ptr<exports::ExportWriter> writer;
    if (request.format == OutputFormat::Csv)
        writer = std::make_unique<exports::CsvWriter>(sink, blobs ? &*blobs : nullptr, request.csv);
    else
        writer = std::make_unique<exports::JsonLinesWriter>(sink, blobs ? &*blobs : nullptr);
    std::optional<ProgressLine> progress;
    if (request.recordProgress) progress.emplace(table.RecordCountHint());
    RecordCounter counter(*writer, result.records);
    std::vector<std::string> notes = exports::exportTable(table, request.exportName, counter, [&](std::uint64_t done) {
        if (progress) progress->update(done);
    });
    file->commit();
    noteHowWritten(*file, path, fileNotes);
    return notes;
}

// Points `table` at the requested table: the file as planning recognised
// it, or the path to recognise now.
void nameTable(engine::TTable& table, const PublishRequest& request) {
    if (request.file) {
        table.SetTableFile(request.file);
    } else {
        table.SetOpenOptions(request.open);
        table.SetTableName(absoluteTablePath(request.tablePath));
    }
    table.SetInnerTableName(request.innerTable);
}

// Writes the table's output in the requested format; the notes its writer
// has for the user about the table, and in `fileNotes` those about its file.
std::vector<std::string> writeOutput(engine::TTable& table, const PublishRequest& request,
                                     const page::RegionalSettings& settings, TableResult& result,
                                     std::vector<std::string>& fileNotes) {
    // Every file written for the table, under one set of rules.
    const engine::TableOutputRules rules(table.Files(), request.runRules);
    switch (request.format) {
    case OutputFormat::Html: return writePage(table, request, rules, settings, result, fileNotes);
    case OutputFormat::Csv:
    case OutputFormat::Jsonl: return writeTextExport(table, request, rules, result, fileNotes);
    case OutputFormat::Sqlite:
    case OutputFormat::Postgres: return writeToStore(table, request, rules, result, fileNotes);
    case OutputFormat::Xlsx: return writeXlsx(table, request, rules, result);
    }
    return {};
}

// Opens the table and writes its output, recording in `result` what the
// listings show of it; the notes its writer has for the user.
std::vector<std::string> openAndWrite(engine::TTable& table, const PublishRequest& request,
                                      const page::RegionalSettings& settings, TableResult& result,
                                      std::vector<std::string>& fileNotes) {
    table.Open();
    result.facts = table.Facts();
    result.fields = static_cast<std::uint64_t>(table.FieldCount());
    for (int i = 0; i < table.FieldCount(); ++i) result.fieldNames.push_back(table.Fields(i).FieldName());
    result.tableFiles = table.Files();
    std::vector<std::string> writerNotes = writeOutput(table, request, settings, result, fileNotes);
    result.page = request.pagePath;
    return writerNotes;
}

// What the user is told of a published table, each line naming it: the
// fields it left out and those it named, then the notes of its walk, of its
// writer, of its text's code page and of salvage.
std::vector<std::string> tableNotes(const engine::TTable& table, const std::vector<std::string>& writerNotes,
                                    const std::vector<std::string>& salvageNotes) {
    std::vector<std::string> lines;
    for (const engine::LeftOutField& field : table.LeftOutFields())
        lines.push_back(table.TableName() + ": field " + vel::messageText(field.name) + " left out: " + field.reason);
    for (const std::string& name : table.UnnamedFields())
        lines.push_back(table.TableName() + ": a field has no name; the output names it " + name);
    const std::vector<std::string> walkNotes = table.WalkNotes();
    const std::vector<std::string> textNotes = table.TextNotes();
    for (const std::vector<std::string>* notes : {&walkNotes, &writerNotes, &textNotes, &salvageNotes})
        for (const std::string& note : *notes) lines.push_back(table.TableName() + ": " + note);
    return lines;
}

}  // namespace

std::string tableStem(const std::string& tablePath, const std::string& innerTable) {
    std::string stem = baseName(tablePath);
    if (innerTable.empty()) return stem;
    // A table name as part of a file name: no folder separators, no control characters.
    std::string part = innerTable;
    for (char& c : part)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return stem + "_" + part;
}

std::string tableHeading(const std::string& shownPath, const std::string& innerTable) {
    return innerTable.empty() ? shownPath : shownPath + ", table " + innerTable;
}

TableResult publishTable(const PublishRequest& request, const page::RegionalSettings& settings) {
    TableResult result;
    result.path = request.tablePath;
    result.innerTable = request.innerTable;
    const auto say = [&result](const std::string& message) {
        printMessage(message);
        result.messages.push_back(message);
    };
    // How a file was written is no news under -q; the report still has it.
    const auto sayNote = [&result](const std::string& message) {
        printNote(message);
        result.messages.push_back(message);
    };
    std::vector<std::string> skipped;  // what salvage stepped around
    try {
        engine::TTable table("Table1");
        nameTable(table, request);
        // Past the engine's reading, publishing takes memory too (the page's
        // buffers); running short there is told as the engine tells it.
        engine::reportingMemoryShortage(table.TableName(), [&] {
            std::vector<std::string> fileNotes;
            const std::vector<std::string> writerNotes = openAndWrite(table, request, settings, result, fileNotes);
            result.salvage = table.SalvageFacts();
            skipped = result.salvage.lines();
            for (const std::string& note : tableNotes(table, writerNotes, skipped)) say(note);
            for (const std::string& fileNote : fileNotes) sayNote(fileNote);
        });
        result.status = skipped.empty() ? TableResult::Status::Published : TableResult::Status::Salvaged;
        return result;
    } catch (const engine::EFieldNotInTable& e) {
        say(failureText(e));
        result.fieldNotInTable = true;
    } catch (const std::bad_alloc&) {
        say(request.tablePath + ": There is not enough memory to publish the table.");
    } catch (const vel::Exception& e) {
        say(failureText(e));
    } catch (const std::exception& e) {
        say(request.tablePath + ": " + failureText(e));
    }
    // A failed table has no page: what was counted of it is not listed.
    result.status = TableResult::Status::Failed;
    result.records = 0;
    result.pageBytes = 0;
    return result;
}

}  // namespace cli
