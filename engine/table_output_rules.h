// Whatever the program writes (a page, an export, a BLOB file, a listing)
// never replaces the data it is made from, nor any other table. A name
// chosen by a slip of the hand (the table's own name, its memo or schema
// file, the next table of "*.dbf") would otherwise destroy the very data
// it holds. These rules are the output door's, for the window and the tool
// alike.
#pragma once

#include <string>
#include <vector>

#include "common/output_rules.h"

namespace engine {

class TableOutputRules final : public vel::OutputRules {
public:
    // `tableFiles`: the files the run's tables are read from (companions
    // with them); `run`, where given, the run's own rules (its registry of
    // names), asked after these.
    explicit TableOutputRules(std::vector<std::string> tableFiles, const vel::OutputRules* run = nullptr);

    // Throws EFCreateError naming `fileName` when it is one of the table
    // files (compared by identity, so a hard link, a symbolic link or
    // another spelling is caught as well), when it is a table (as
    // isTableFile() judges), or when its name is one that only files
    // belonging to tables have (the memo of a table that is not the one
    // published, or of one that failed and so lists no files). The window's
    // message stays "Cannot create file <fileName>"; the reason goes with
    // it for the tool.
    void check(const std::string& fileName) const override;

private:
    std::vector<std::string> tableFiles_;
    const vel::OutputRules* run_;
};

}  // namespace engine
