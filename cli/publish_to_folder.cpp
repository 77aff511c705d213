#include "cli/publish_to_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cli/diagnostics.h"
#include "cli/folder_walk.h"
#include "cli/progress_line.h"
#include "cli/table_path.h"
#include "common/exception.h"
#include "engine/engine_error.h"
#include "engine/table_file.h"

namespace cli {

namespace {

// The file name of `path` without folder and extension.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// A table name as part of a file name: no folder separators, no control characters.
std::string fileNamePart(const std::string& tableName) {
    std::string part = tableName;
    for (char& c : part)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return part;
}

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
    planned_.push_back({tablePath, innerTable, folder_ + "/" + page.fileName, salvage_, false, std::move(database)});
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
    const std::string base = subfolder + baseName(tablePath);
    // One table: a name given for a plain table file is refused by the table itself.
    if (tables.empty() && innerTable.empty()) return addTable(tablePath, innerTable, base, database);
    if (!innerTable.empty()) return addTable(tablePath, innerTable, base + "_" + fileNamePart(innerTable), database);
    for (const std::string& name : tables) addTable(tablePath, name, base + "_" + fileNamePart(name), database);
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
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex progressLock;
    ProgressLine progress(std::nullopt);
    const auto work = [&] {
        for (std::size_t i; (i = next++) < planned_.size();) {
            const PublishRequest& request = planned_[i];
            std::error_code error;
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
