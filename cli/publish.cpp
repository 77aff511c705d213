#include "cli/publish.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <memory>
#include <optional>

#include "cli/diagnostics.h"
#include "cli/progress_line.h"
#include "cli/table_path.h"
#include "common/exception.h"
#include "common/message_quote.h"
#include "engine/engine_error.h"
#include "engine/salvage.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/ttable.h"
#include "export/blob_files.h"
#include "export/sqlite_database.h"
#include "export/text_writers.h"
#include "common/file_errors.h"
#include "page/page_generator.h"
#include "engine/table_file.h"
#include "engine/table_file_identity.h"
#include "common/output_file.h"

namespace cli {

namespace {

constexpr int kExitFailure = 1;
// Published, but only the intact part of a damaged table (--salvage).
constexpr int kExitSalvaged = 2;
// The page is written in pieces of about this size as it is built.
constexpr std::size_t kPageWriteBytes = std::size_t{4} << 20;

// A page name that names another table is a slip far more often than a
// wish: "veltrano-publish *.dbf" with two tables would replace the second.
void refuseTableAsPage(const std::string& pagePath) {
    if (engine::isTableFile(pagePath))
        throw vel::Exception(pagePath +
                             ": The file is a table; a page never replaces one. Several tables are published "
                             "with -d DIR.");
}

// "-" as the page: standard output, written as the page is built.
constexpr std::string_view kStandardOutput = "-";

void writeToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw vel::EWriteError(n < 0 ? errno : 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The file a table's output goes to, never one of its own files nor another
// table; none for standard output.
void refuseOutputOver(const engine::TTable& table, const std::string& path) {
    engine::refuseOutputOverTable(table, path);
    refuseTableAsPage(path);
}

void openOutput(const engine::TTable& table, const std::string& path, std::optional<vel::OutputFile>& file) {
    if (path == kStandardOutput) return;
    refuseOutputOver(table, path);
    file.emplace(path);
}

void writePage(engine::TTable& table, const PublishRequest& request, const page::RegionalSettings& settings) {
    // The page goes to its file while it is built: written as it grows,
    // it never has to be held whole, and the writing overlaps the walk.
    // The file still replaces the old one only once it is complete.
    std::optional<vel::OutputFile> file;
    openOutput(table, request.pagePath, file);
    std::optional<ProgressLine> progress;
    if (request.recordProgress) progress.emplace(table.RecordCountHint());
    page::PageLines lines;
    lines.streamTo([&file](std::string_view piece) { file ? file->write(piece) : writeToStandardOutput(piece); },
                   kPageWriteBytes);
    page::appendPage(lines, table, settings, [&](std::uint64_t done) {
        if (progress) progress->update(done);
    });
    lines.handOn();
    if (file) file->commit();
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The folder paths in cells of --blobs are relative to: the output file's.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> writeSqlite(engine::TTable& table, const PublishRequest& request) {
    std::optional<exports::SqliteDatabase> own;
    exports::SqliteDatabase* database = request.sqlite;
    if (!database) {
        refuseOutputOver(table, request.pagePath);
        database = &own.emplace(request.pagePath);
    }
    if (table.FieldCount() == 0)
        throw vel::Exception(table.TableName() + ": The table shows no field, and a database table needs one.");
    std::vector<std::string> notes;
    try {
        notes = exports::exportTable(table, request.exportName, *database);
    } catch (...) {
        database->abandonTable();
        throw;
    }
    if (own) own->commit();
    return notes;
}

// CSV or JSON Lines, written as it is built, like the page.
std::vector<std::string> writeTextExport(engine::TTable& table, const PublishRequest& request) {
    const std::string& path = request.pagePath;
    std::optional<vel::OutputFile> file;
    openOutput(table, path, file);
    std::optional<exports::BlobFiles> blobs;
    if (!request.blobFolder.empty())
        blobs.emplace(request.blobFolder, request.exportName, path == kStandardOutput ? "." : folderOf(path), table);
    const exports::ByteSink sink = [&file](std::string_view piece) {
        file ? file->write(piece) : writeToStandardOutput(piece);
    };
    std::unique_ptr<exports::ExportWriter> writer;
    if (request.format == OutputFormat::Csv)
        writer = std::make_unique<exports::CsvWriter>(sink, blobs ? &*blobs : nullptr);
    else
        writer = std::make_unique<exports::JsonLinesWriter>(sink, blobs ? &*blobs : nullptr);
    std::optional<ProgressLine> progress;
    if (request.recordProgress) progress.emplace(table.RecordCountHint());
    std::vector<std::string> notes = exports::exportTable(table, request.exportName, *writer, [&](std::uint64_t done) {
        if (progress) progress->update(done);
    });
    if (file) file->commit();
    return notes;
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

int exitStatus(Outcome outcome) {
    switch (outcome) {
    case Outcome::Published: return 0;
    case Outcome::Salvaged: return kExitSalvaged;
    case Outcome::Failed: return kExitFailure;
    }
    return kExitFailure;
}

Outcome publishTable(const PublishRequest& request, const page::RegionalSettings& settings) {
    engine::SalvageLog skipped;
    std::optional<engine::SalvageScope> salvaging;
    if (request.salvage) salvaging.emplace(skipped);
    std::vector<std::string> textNotes;
    const engine::TextCodePageScope textCodePage(textNotes);
    try {
        engine::TTable table("Table1");
        if (request.database)
            table.SetTableFile(request.database);
        else
            table.SetTableName(absoluteTablePath(request.tablePath));
        table.SetInnerTableName(request.innerTable);
        // Past the engine's reading, publishing takes memory too (the page's
        // buffers); running short there is told as the engine tells it.
        return engine::reportingMemoryShortage(table.TableName(), [&] {
            table.Open();
            std::vector<std::string> notes;
            switch (request.format) {
            case OutputFormat::Html: writePage(table, request, settings); break;
            case OutputFormat::Csv: case OutputFormat::Jsonl: notes = writeTextExport(table, request); break;
            case OutputFormat::Sqlite: notes = writeSqlite(table, request); break;
            }
            for (const engine::LeftOutField& field : table.LeftOutFields())
                printMessage(table.TableName() + ": field " + vel::messageText(field.name) + " left out: " +
                             field.reason);
            for (const std::string& note : notes) printMessage(table.TableName() + ": " + note);
            for (const std::string& note : textNotes) printMessage(table.TableName() + ": " + note);
            for (const std::string& note : skipped.notes()) printMessage(table.TableName() + ": " + note);
            return skipped.empty() ? Outcome::Published : Outcome::Salvaged;
        });
    } catch (const std::bad_alloc&) {
        printMessage(request.tablePath + ": There is not enough memory to publish the table.");
    } catch (const vel::Exception& e) {
        printMessage(failureText(e));
    } catch (const std::exception& e) {
        printMessage(request.tablePath + ": " + failureText(e));
    }
    return Outcome::Failed;
}

}  // namespace cli
