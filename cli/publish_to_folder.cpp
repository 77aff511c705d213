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
#include "cli/table_path.h"
#include "common/exception.h"
#include "engine/engine_error.h"
#include "engine/table_file.h"
#include "export/sqlite_database.h"

namespace cli {

namespace {

std::string describeTable(const std::string& tablePath, const std::string& innerTable) {
    return innerTable.empty() ? tablePath : tablePath + " (table \"" + innerTable + "\")";
}

// The file at `path` when it is a database, recognised once for all its
// tables; null for a file that is one table (opened when it is published, so
// that a plan holds no file open for it) or one that cannot be read
// (publishing it says what is wrong, in its turn).
std::shared_ptr<const engine::TableFile> recogniseDatabase(const std::string& path) {
    try {
        std::shared_ptr<const engine::TableFile> file = engine::TableFile::open(path);
        if (file->format().listTables) return file;
    } catch (const engine::EDBEngineError&) {
    }
    return nullptr;
}

}  // namespace

void FolderPublisher::addTable(const std::string& tablePath, const std::string& innerTable, const std::string& stem,
                               std::shared_ptr<const engine::TableFile> database) {
    const std::string table = describeTable(tablePath, innerTable);
    const PageNames::Claim page = names_.claim(stem, table);
    if (!page.earlierOwner.empty())
        printMessage(table + ": " + page.wantedName + " is the page of " + page.earlierOwner +
                     "; this table's page is " + page.fileName + ".");
    PublishRequest request;
    request.tablePath = tablePath;
    request.innerTable = innerTable;
    request.pagePath = folder_ + "/" + page.fileName;
    request.salvage = salvage_;
    request.recordProgress = false;
    request.database = std::move(database);
    request.format = format_;
    request.exportName = page.fileName.substr(0, page.fileName.size() - names_.extension().size());
    if (!blobFolder_.empty()) request.blobFolder = blobFolder_;
    planned_.push_back(std::move(request));
}

void FolderPublisher::addTableFile(const std::string& tablePath, const std::string& innerTable,
                                   const std::string& subfolder) {
    std::shared_ptr<const engine::TableFile> database;
    std::vector<std::string> tables;
    try {
        database = recogniseDatabase(absoluteTablePath(tablePath));
        if (database) tables = database->innerTables();
    } catch (const vel::Exception& e) {
        printMessage(failureText(e));
        ++failedToPlan_;
        return;
    }
    // One table: a name given for a plain table file is refused by the table itself.
    if (tables.empty() && innerTable.empty())
        return addTable(tablePath, innerTable, subfolder + tableStem(tablePath, {}), database);
    if (!innerTable.empty())
        return addTable(tablePath, innerTable, subfolder + tableStem(tablePath, innerTable), database);
    for (const std::string& name : tables) addTable(tablePath, name, subfolder + tableStem(tablePath, name), database);
}

void FolderPublisher::add(const std::string& operand, const std::string& innerTable) {
    std::error_code error;
    if (!std::filesystem::is_directory(operand, error)) return addTableFile(operand, innerTable, {});
    try {
        for (const FolderEntry& entry : walkFolder(operand)) {
            switch (entry.kind) {
            case FolderEntry::Kind::Table: {
                const std::string subfolder = std::filesystem::path(entry.relative).parent_path().string();
                addTableFile(entry.path, innerTable, subfolder.empty() ? subfolder : subfolder + "/");
                break;
            }
            case FolderEntry::Kind::Companion: ++companions_; break;
            case FolderEntry::Kind::Other:
                ++others_;
                printMessage(entry.path + ": Skipped: the file is no table.");
                break;
            }
        }
    } catch (const vel::Exception& e) {
        printMessage(failureText(e));
        ++failedToPlan_;
    }
}

Outcome FolderPublisher::run(const page::RegionalSettings& settings, unsigned jobs) {
    std::vector<Outcome> outcomes(planned_.size(), Outcome::Failed);
    // With sqlite every table goes into one database, through one connection:
    // one table at a time.
    std::optional<exports::SqliteDatabase> sqlite;
    if (format_ == OutputFormat::Sqlite) {
        try {
            sqlite.emplace(folder_ + "/" + kDatabaseName);
        } catch (const vel::Exception& e) {
            printMessage(failureText(e));
            return Outcome::Failed;
        }
        for (PublishRequest& request : planned_) request.sqlite = &*sqlite;
        jobs = 1;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex progressLock;
    ProgressLine progress(std::nullopt);
    const auto work = [&] {
        for (std::size_t i; (i = next++) < planned_.size();) {
            const PublishRequest& request = planned_[i];
            std::error_code error;
            if (!request.sqlite)
                std::filesystem::create_directories(std::filesystem::path(request.pagePath).parent_path(), error);
            outcomes[i] = publishTable(request, settings);
            const std::lock_guard<std::mutex> hold(progressLock);
            progress.say(std::to_string(++done) + " of " + std::to_string(planned_.size()) + ": " + request.tablePath);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 1; j < std::min<std::size_t>(jobs, planned_.size()); ++j) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    progress.clear();
    if (sqlite) {
        try {
            sqlite->commit();
        } catch (const vel::Exception& e) {
            printMessage(failureText(e));
            std::fill(outcomes.begin(), outcomes.end(), Outcome::Failed);
        }
    }

    const auto count = [&](Outcome outcome) { return std::count(outcomes.begin(), outcomes.end(), outcome); };
    const auto failed = count(Outcome::Failed) + failedToPlan_;
    std::string summary = std::to_string(planned_.size() + failedToPlan_) + " tables: " +
                          std::to_string(count(Outcome::Published)) + " published, " +
                          std::to_string(count(Outcome::Salvaged)) + " salvaged, " + std::to_string(failed) +
                          " failed, " + std::to_string(companions_) + " companion files skipped";
    if (others_ > 0) summary += ", " + std::to_string(others_) + " other files skipped";
    std::fputs((summary + "\n").c_str(), stderr);
    if (failed > 0) return Outcome::Failed;
    return count(Outcome::Salvaged) > 0 ? Outcome::Salvaged : Outcome::Published;
}

}  // namespace cli
