// What became of one table of a run, as the site index and the report list
// it: the table, its page, the outcome and what was said about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/salvage.h"
#include "engine/table_facts.h"

namespace cli {

// Ordered from best to worst, so the worst of several is their maximum.
enum class Outcome { Published, Salvaged, Failed };

struct TableResult {
    enum class Status { Published, Salvaged, Failed, Skipped };
    Status status = Status::Failed;
    std::string path;        // as given, or as reachable through the folder given
    std::string shownPath;   // below the walked folder, or as given
    std::string innerTable;  // the table inside a database file; empty for a file that is one table
    std::string page;        // the page as written; empty when none was
    engine::TableFacts facts;
    std::uint64_t records = 0;
    std::uint64_t fields = 0;
    std::vector<std::string> fieldNames;
    std::uint64_t pageBytes = 0;
    std::vector<std::string> messages;  // the lines stderr got about this table, without the program name
    std::vector<std::string> tableFiles;  // the files the table was read from (never written over)
    bool fieldNotInTable = false;  // failed as --fields named a field the table does not have
    // With salvage: what was stepped around, and the values and lines lost.
    engine::SalvageLog salvage;
};

// "published", "salvaged", "failed", "skipped".
const char* statusName(TableResult::Status status);

// A skipped file counts as published: it spoils no run.
Outcome outcomeOf(TableResult::Status status);

}  // namespace cli
