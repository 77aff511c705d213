// The page generator: walks a table and collects the page, then lets the user
// choose where it goes and writes it there.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/ttable.h"
#include "page/file_dialog.h"
#include "page/page_lines.h"
#include "page/page_writer.h"
#include "page/regional_settings.h"

namespace page {

// Called now and then during the walk with the records done so far.
using ProgressFn = std::function<void(std::uint64_t recordsDone)>;

// Builds the whole page of an open table: head lines, heading with the
// table's name, header row, one row per record from the first, closing lines.
PageLines buildPage(engine::TTable& table, const RegionalSettings& settings,
                    const ProgressFn& progress = {});

// One generation run as the generate button performs it: close the table,
// ask for a table file, open it (the earlier one when the dialog is
// cancelled), build the page, ask where to save it and write it. Failures
// leave as exceptions; the table stays open after a walk.
void runGeneration(engine::TTable& table, TFileDialog& openDialog, TFileDialog& saveDialog,
                   const RegionalSettings& settings, FileOps& fileOps = systemFileOps());

}  // namespace page
