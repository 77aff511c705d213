#include "cli/publish.h"

#include <unistd.h>

#include <cerrno>
#include <new>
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

void writePage(engine::TTable& table, const PublishRequest& request, const page::RegionalSettings& settings) {
    const std::string& pagePath = request.pagePath;
    // The page goes to its file while it is built: written as it grows,
    // it never has to be held whole, and the writing overlaps the walk.
    // The file still replaces the old one only once it is complete.
    std::optional<vel::OutputFile> file;
    if (pagePath != kStandardOutput) {
        engine::refuseOutputOverTable(table, pagePath);
        refuseTableAsPage(pagePath);
        file.emplace(pagePath);
    }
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

}  // namespace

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
            writePage(table, request, settings);
            for (const engine::LeftOutField& field : table.LeftOutFields())
                printMessage(table.TableName() + ": field " + vel::messageText(field.name) + " left out: " +
                             field.reason);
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
