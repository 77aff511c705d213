// What a run asks of the tables it opens, handed to the door that opens them
// (TableFile::open, TTable::SetOpenOptions) and passed down from there to the
// format and its driver. No thread and no process-wide state holds it: the
// tables a run opens on any of its threads follow it alike, and two runs in
// one process (the tests', the window's) never see each other's.
#pragma once

#include <cstdint>
#include <memory>

#include "common/secret.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/record_selection.h"

namespace engine {

class FolderListings;

// The records a table still holds as deleted (--deleted): left out, as
// every table is read by default; listed among the live ones, each record
// then telling which it is in a last field named kDeletedField (true or
// false); or listed alone, with that field too. Formats that keep no deleted
// records list none of them.
enum class DeletedRecords : std::uint8_t { Left, Marked, Only };

// The name of the field that tells a deleted record from a live one.
inline constexpr const char* kDeletedField = "_deleted";

struct OpenOptions {
    // What the tables' text is read in (--encoding).
    TextCodePageRequest textCodePage{};
    // Publish what is intact of a damaged table (--salvage, salvage.h).
    bool salvage = false;
    // The run's listings of the folders its tables lie in, made once for all
    // of them (folder_listing.h); null: every look-up reads the folder as it
    // is now, as the window does.
    std::shared_ptr<FolderListings> folders{};
    // The fields and records the run publishes of each table; all of them
    // by default.
    RecordSelection selection{};
    // The records the table holds as deleted (--deleted).
    DeletedRecords deleted = DeletedRecords::Left;
    // The password that opens the run's encrypted tables (--password,
    // --password-file, the window's dialog); null when none was given. Shared
    // by every copy of the options, so its bytes exist once.
    std::shared_ptr<const vel::Secret> password{};
};

}  // namespace engine
