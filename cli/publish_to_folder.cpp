#include "cli/publish_to_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/diagnostics.h"
#include "cli/folder_walk.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "cli/table_path.h"
#include "cli/tool_output.h"
#include "common/exception.h"
#include "engine/engine_error.h"
#include "engine/table_file.h"
#include "engine/table_output_rules.h"
#include "common/output_file.h"
#include "export/postgres_script.h"
#include "export/postgres_server.h"
#include "export/sqlite_database.h"

namespace cli {

namespace {

std::string describeTable(const std::string& tablePath, const std::string& innerTable) {
    return innerTable.empty() ? tablePath : tablePath + " (table \"" + innerTable + "\")";
}

// The file a table operand names, recognised for publishing; null for one
// that cannot be read (publishing it says what is wrong, in its turn).
std::shared_ptr<const engine::TableFile> recogniseOperand(const std::string& path, const engine::OpenOptions& open) {
    try {
        return engine::TableFile::open(path, engine::tableFormats(), open);
    } catch (const engine::EDBEngineError&) {
    }
    return nullptr;
}

// A link from the page `pageName` to the page `target`, both named below
// the run's folder.
std::string linkFromPage(const std::string& pageName, const std::string& target) {
    std::string link;
    for (const char c : pageName)
        if (c == '/') link += "../";
    return link + target;
}

}  // namespace

void FolderPublisher::addTable(const std::string& tablePath, const std::string& shownPath,
                               const std::string& innerTable, const std::string& stem,
                               std::shared_ptr<const engine::TableFile> file) {
    const std::string table = describeTable(tablePath, innerTable);
    const RunNames::TableNames names = names_.claim(stem, table);
    TableResult listed;
    listed.path = tablePath;
    listed.shownPath = shownPath;
    listed.innerTable = innerTable;
    for (const std::string& note : names.notes) {
        listed.messages.push_back(table + ": " + note);
        printNote(listed.messages.back());
    }
    PublishRequest request;
    request.tablePath = tablePath;
    request.innerTable = innerTable;
    request.open = open_;
    request.pagePath = folder_ + "/" + names.file;
    request.recordProgress = false;
    request.makeFolder = true;
    request.file = std::move(file);
    request.format = format_;
    request.csv = csv_;
    request.style = style_;
    if (style_ == PageStyle::Interactive) {
        request.heading = tableHeading(shownPath, innerTable);
        if (!indexPage_.empty()) request.indexLink = linkFromPage(names.file, indexPage_);
    }
    request.exportName = names.exportName;
    if (!blobFolder_.empty()) request.blobFolder = blobFolder_ + "/" + names.blobFolder;
    planned_.push_back({results_.size(), std::move(request)});
    results_.push_back(std::move(listed));
}

void FolderPublisher::addFailure(const std::string& tablePath, const std::string& shownPath,
                                 const std::string& message) {
    printMessage(message);
    TableResult failed;
    failed.path = tablePath;
    failed.shownPath = shownPath;
    failed.messages.push_back(message);
    results_.push_back(std::move(failed));
}

void FolderPublisher::addTableFile(const std::string& tablePath, const std::string& shownPath,
                                   const std::string& innerTable, const std::string& subfolder,
                                   std::shared_ptr<const engine::TableFile> file) {
    std::vector<std::string> tables;
    try {
        if (!file) file = recogniseOperand(absoluteTablePath(tablePath), open_);
        if (file) {
            tables = file->innerTables();
            // Listing may have mapped it; the plan holds no file open.
            file->releaseMapping();
        }
    } catch (const vel::Exception& e) {
        return addFailure(tablePath, shownPath, failureText(e));
    }
    // One table: a name given for a plain table file is refused by the table itself.
    if (tables.empty() && innerTable.empty())
        return addTable(tablePath, shownPath, innerTable, subfolder + tableStem(tablePath, {}), file);
    if (!innerTable.empty())
        return addTable(tablePath, shownPath, innerTable, subfolder + tableStem(tablePath, innerTable), file);
    for (const std::string& name : tables)
        addTable(tablePath, shownPath, name, subfolder + tableStem(tablePath, name), file);
}

void FolderPublisher::add(const std::vector<std::string>& operands, const std::string& innerTable) {
    // With several operands a path below one folder could be taken for the
    // same path below another: each is then shown through its operand.
    const bool showOperand = operands.size() > 1;
    for (const std::string& operand : operands) {
        std::error_code error;
        if (!std::filesystem::is_directory(operand, error)) {
            addTableFile(operand, operand, innerTable, {});
            continue;
        }
        try {
            for (FolderEntry& entry : walkFolder(operand, open_)) addFolderEntry(entry, innerTable, showOperand);
        } catch (const vel::Exception& e) {
            addFailure(operand, operand, failureText(e));
        }
    }
}

void FolderPublisher::addFolderEntry(FolderEntry& entry, const std::string& innerTable, bool showOperand) {
    const std::string& shownPath = showOperand ? entry.path : entry.relative;
    switch (entry.kind) {
    case FolderEntry::Kind::Table: {
        const std::string subfolder = std::filesystem::path(entry.relative).parent_path().string();
        addTableFile(entry.path, shownPath, innerTable, subfolder.empty() ? subfolder : subfolder + "/",
                     std::move(entry.table));
        break;
    }
    case FolderEntry::Kind::Companion: ++companions_; break;
    case FolderEntry::Kind::Unreadable: addFailure(entry.path, shownPath, entry.problem); break;
    case FolderEntry::Kind::Other: {
        TableResult skipped;
        skipped.status = TableResult::Status::Skipped;
        skipped.path = entry.path;
        skipped.shownPath = shownPath;
        skipped.messages.push_back(entry.path + ": Skipped: the file is no table.");
        // Counted in the run's summary; named one by one only under -v.
        printDetail(skipped.messages.back());
        results_.push_back(std::move(skipped));
        break;
    }
    }
}

std::optional<std::string> FolderPublisher::storePath() const {
    if (server_) return *server_;
    if (format_ == OutputFormat::Sqlite) return folder_ + "/" + kDatabaseName;
    if (format_ == OutputFormat::Postgres) return folder_ + "/" + kScriptName;
    return std::nullopt;
}

bool FolderPublisher::writes(const std::string& path) const {
    if (server_) return false;
    if (const std::optional<std::string> store = storePath()) return !planned_.empty() && sameOutputFile(path, *store);
    return std::any_of(planned_.begin(), planned_.end(),
                       [&](const Planned& planned) { return sameOutputFile(path, planned.request.pagePath); });
}

bool FolderPublisher::openStore(const std::string& path, std::unique_ptr<exports::TableStore>& store) {
    try {
        // Its tables are not open yet: the store replaces no table.
        const engine::TableOutputRules rules({});
        if (server_)
            store = std::make_unique<exports::PostgresServer>(path, replace_);
        else if (format_ == OutputFormat::Sqlite)
            store = std::make_unique<exports::SqliteDatabase>(path, rules);
        else
            store = std::make_unique<exports::PostgresScript>(std::make_unique<vel::OutputFile>(path, vel::systemFileOps(), &rules));
    } catch (const vel::Exception& e) {
        printMessage(failureText(e));
        return false;
    }
    for (Planned& planned : planned_) {
        planned.request.store = store.get();
        planned.request.pagePath = path;
    }
    return true;
}

void FolderPublisher::commitStore(exports::TableStore& store) {
    try {
        store.commit();
    } catch (const vel::Exception& e) {
        // Nothing of the run reached the database.
        const std::string message = failureText(e);
        printMessage(message);
        for (const Planned& planned : planned_) {
            TableResult& lost = results_[planned.result];
            lost.status = TableResult::Status::Failed;
            lost.page.clear();
            lost.messages.push_back(message);
        }
    }
}

void FolderPublisher::publishPlannedTable(Planned& planned, const page::RegionalSettings& settings) {
    PublishRequest& request = planned.request;
    TableResult result = publishTable(request, settings);
    // Its file goes once the last of its tables is done: a run of
    // thousands of tables holds about one open per job.
    request.file.reset();
    TableResult& listed = results_[planned.result];
    result.shownPath = std::move(listed.shownPath);
    result.messages.insert(result.messages.begin(), listed.messages.begin(), listed.messages.end());
    listed = std::move(result);
}

void FolderPublisher::publishPlanned(const page::RegionalSettings& settings, unsigned jobs) {
    // The tables of one database go to one job, one after another, so that
    // the one reader its listing started serves them all.
    std::vector<std::size_t> runStarts;
    for (std::size_t i = 0; i < planned_.size(); ++i) {
        const std::shared_ptr<const engine::TableFile>& file = planned_[i].request.file;
        if (i == 0 || !file || file != planned_[i - 1].request.file) runStarts.push_back(i);
    }
    runStarts.push_back(planned_.size());
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex progressLock;
    ProgressLine progress(std::nullopt);
    const auto work = [&] {
        for (std::size_t run; (run = next++) + 1 < runStarts.size();) {
            for (std::size_t i = runStarts[run]; i < runStarts[run + 1]; ++i) {
                publishPlannedTable(planned_[i], settings);
                const std::lock_guard<std::mutex> hold(progressLock);
                progress.say(std::to_string(++done) + " of " + std::to_string(planned_.size()) + ": " +
                             planned_[i].request.tablePath);
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 1; j < std::min<std::size_t>(jobs, runStarts.size() - 1); ++j) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    progress.clear();
}

Outcome FolderPublisher::run(const page::RegionalSettings& settings, unsigned jobs) {
    // With one database, script or server every table goes in through one
    // connection or file: one table at a time.
    std::unique_ptr<exports::TableStore> store;
    if (const std::optional<std::string> path = storePath()) {
        if (!openStore(*path, store)) return Outcome::Failed;
        jobs = 1;
    }
    publishPlanned(settings, jobs);
    if (store) commitStore(*store);
    const RunSummary summary = summariseRun(results_, companions_);
    if (verbosity() != Verbosity::Quiet) std::fputs((summary.text + "\n").c_str(), stderr);
    summary_ = summary.text;
    return summary.outcome;
}

}  // namespace cli
