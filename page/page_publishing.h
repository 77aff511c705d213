// Publishing a page: the one way the window and the tool write the page of
// a table, so that their rules are one. The page goes through the output
// door (common/output_file.h) under the rules every output of a table
// obeys (engine/table_output_rules.h), then the run's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/cache_file.h"
#include "common/output_file.h"
#include "common/output_rules.h"
#include "engine/ttable.h"
#include "page/page_lines.h"

namespace page {

// Where a page goes: a file by its name, or the process's standard output.
struct PageTarget {
    std::string fileName;
    bool standardOutput = false;
    const vel::OutputRules* runRules = nullptr;  // the run's own rules, asked after the table's
    vel::FileOps* fileOps = nullptr;             // null: the system's
};

// A page built before it is known where it goes (the window walks the
// table before its save dialog): in a cache file, or, where none can be had
// or it cannot take the whole page, in memory.
struct BuiltPage {
    std::unique_ptr<vel::CacheFile> file;
    PageLines lines;
};

// What publishing wrote: the page's size, and the door's notice of how it
// was written (empty for a plain replacement).
struct PublishedPage {
    std::uint64_t bytes = 0;
    std::string notice;
};

// The page's bytes: built already, or made here by `make`, which appends
// the page (of whatever style) to the lines it is given as it walks.
struct PageSource {
    const BuiltPage* built = nullptr;
    std::function<void(PageLines& lines)> make;
};

// Publishes the page of the open `table` to `target`. A page made here is
// streamed into its file as it grows: it never has to be held whole, and
// the writing overlaps the walk. Either way the page replaces an existing
// file only once it is complete, and never a table or a file of `table`.
// Failures: those of the door and its rules (EFCreateError, EWriteError)
// and of the walk.
PublishedPage publishPage(const engine::TTable& table, const PageTarget& target, const PageSource& source);

}  // namespace page
