// What a run asks of the tables it opens, handed to the door that opens them
// (TableFile::open, TTable::SetOpenOptions) and passed down from there to the
// format and its driver. No thread and no process-wide state holds it: the
// tables a run opens on any of its threads follow it alike, and two runs in
// one process (the tests', the window's) never see each other's.
#pragma once

#include <memory>

#include "engine/code_pages/text_code_page.h"
#include "engine/record_selection.h"

namespace engine {

class FolderListings;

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
};

}  // namespace engine
