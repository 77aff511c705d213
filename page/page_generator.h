// The page generator: walks a table and collects the page, then lets the user
// choose where it goes and writes it there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "common/secret.h"
#include "engine/ttable.h"
#include "page/file_dialog.h"
#include "page/page_lines.h"
#include "page/record_rows.h"
#include "page/regional_settings.h"

namespace page {

// Builds the whole page of an open table: head lines, heading with the
// table's name, header row, one row per record from the first, closing lines.
// Large tables are walked in parts on every processor of the machine, or as
// `plan` says.
PageLines buildPage(engine::TTable& table, const RegionalSettings& settings, const ProgressFn& progress = {},
                    const PartPlan& plan = PartPlan::forThisMachine());
// The same page, appended to `lines` (which may stream it on).
void appendPage(PageLines& lines, engine::TTable& table, const RegionalSettings& settings,
                const ProgressFn& progress = {}, const PartPlan& plan = PartPlan::forThisMachine());

// Asked after a confirmed open dialog when the chosen file holds several
// tables (an Access database): the table to publish, or nothing when the
// user cancels, which ends the run without a message.
using TableChooser = std::function<std::optional<std::string>(const std::vector<std::string>& tableNames)>;

// Asked when the table turns out to be encrypted and the password given (at
// first none) does not open it (`wrongBefore`: one was given): the password
// to try, or null when the user cancels, which ends the run with the
// engine's refusal.
using PasswordAsker =
    std::function<std::shared_ptr<const vel::Secret>(const std::string& tablePath, bool wrongBefore)>;

// How far a run's reading of its table has come: the records walked so far
// and, when the table tells, how many it holds. A failure it throws
// (vel::EAbort when the user cancels) ends the reading there.
using ReadingProgressFn =
    std::function<void(std::uint64_t recordsDone, std::optional<std::uint64_t> recordsExpected)>;
// The reading of a run: opening the table and walking it into the page.
using TableReading = std::function<void(const ReadingProgressFn& progress)>;
// Runs a run's reading to its end with a progress of its own and rethrows
// what ended it. It may run the reading on another thread, one at a time:
// nothing else uses the table meanwhile.
using ReadingRunner = std::function<void(const TableReading& reading)>;

// One generation run as the generate button performs it: close the table,
// ask for a table file (and, for a database of several tables, which one),
// open it (the earlier one when the dialog is cancelled), build the page,
// ask where to save it and write it. Failures leave as exceptions; a
// cancelled table choice leaves as vel::EAbort. The table stays open after
// a walk. Without a chooser a database of several tables fails to open.
// The page waits for the save dialog in a file in `cacheFolder` (see
// common/cache_file.h), or in memory when that folder is empty or cannot
// take it; nothing of it stays there after the run. Without a runner the
// table is read right here, reporting nothing. An encrypted table is opened
// again with each password `askPassword` gives; without it, or cancelled, it
// fails as the engine refuses it. A password is kept for the run alone.
void runGeneration(engine::TTable& table, TFileDialog& openDialog, TFileDialog& saveDialog,
                   const RegionalSettings& settings, vel::FileOps& fileOps = vel::systemFileOps(),
                   const TableChooser& chooseTable = {}, const std::string& cacheFolder = {},
                   const ReadingRunner& runReading = {}, const PasswordAsker& askPassword = {});

}  // namespace page
