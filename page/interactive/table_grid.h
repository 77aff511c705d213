// The interactive page of a table: every record walked once, each cell's
// text the plain page's, typed by its field's kind, with a sort key beside
// it; large tables are walked in parts on every processor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ttable.h"
#include "engine/table_walk.h"
#include "page/page_lines.h"
#include "page/record_rows.h"
#include "page/regional_settings.h"

namespace page::interactive {

struct TablePageContext {
    // What the heading names: the table as the user knows it (its file's
    // name, or its path below the folder a site was made of).
    std::string heading;
    // The site index, relative to the page; empty outside a site.
    std::string indexLink;
    // With --blobs: writes a binary value (of field `field`, record `record`
    // counted from 1) to a file of its own and gives its path relative to
    // the page, which links to it (and shows it, for a picture). The table
    // is then walked in order on one thread, as the files are named by
    // their record.
    std::function<std::string(std::size_t field, std::uint64_t record, std::string_view bytes)> blobFiles;
};

// Appends the page, walked as `plan` says. Returns what the user is told
// of cells it could not show as they are, one line per field: a memo or
// BLOB whose contents cannot be read (a missing or damaged memo file,
// which the plain page, showing only markers, never reads) is shown by its
// marker, as the plain page shows it, and counted.
std::vector<std::string> appendTablePage(PageLines& lines, engine::TTable& table, const RegionalSettings& settings,
                                         const TablePageContext& context, const ProgressFn& progress = {},
                                         const PartPlan& plan = PartPlan::forThisMachine());

// The hint a field's header shows: its kind, as stored, its width and decimals.
std::string fieldHint(const engine::FieldDef& field);

}  // namespace page::interactive
