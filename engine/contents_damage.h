// A memo or BLOB value whose contents were asked for but whose companion
// file (memo file, BLOB file) is missing or does not hold it. The record
// itself is intact, so the walk goes on either way; salvage publishes the
// value as null and says which record and field lost it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_error.h"
#include "engine/salvage.h"

namespace engine {

struct ContentsPlace {
    std::string_view tablePath;
    std::uint64_t record = 0;  // from 1
    std::string_view field;    // UTF-8, as the table names it
    SalvageLog* salvage = nullptr;  // the walking cursor's, when salvaging
};

// The companion file at `companionPath` (`role`: "memo file", "BLOB file")
// is not there or cannot be read.
void contentsFileMissing(std::string_view role, std::string_view companionPath, const ContentsPlace& place);

// The companion file does not hold the value: `problem` says why.
void contentsFileDamaged(std::string_view role, std::string_view companionPath, std::string_view problem,
                         const ContentsPlace& place);

}  // namespace engine
