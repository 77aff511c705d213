// veltrano-publish: publishes tables as pages without any window, writing
// exactly the bytes the window would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "cli/diagnostics.h"
#include "cli/exit_status.h"
#include "cli/folder_run.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/run_settings.h"
#include "cli/single_table_run.h"
#include "common/temporary_cleanup.h"
#include "engine/folder_listing.h"

namespace {

int publish(const cli::Options& options) {
    // Tables look for their companions whatever the case of their names:
    // each folder is listed once for all its tables, on every job.
    const engine::FolderListingScope folderListings;
    const std::unique_ptr<cli::RunSettings> settings = cli::RunSettings::fromOptions(options);
    if (!settings) return cli::kExitUsage;
    return options.outputFolder ? cli::publishToFolder(options, settings->regional())
                                : cli::publishSingleTable(options, settings->regional());
}

int run(int argc, char** argv) {
    cli::CommandLine line;
    try {
        line = cli::parseCommandLine(argc, argv);
    } catch (const cli::UsageError& e) {
        cli::printUsageError(e.what());
        return cli::kExitUsage;
    }
    switch (line.request) {
    case cli::Request::Help:
    case cli::Request::Version:
        if ((line.request == cli::Request::Help ? cli::printHelp : cli::printVersion)(stdout)) return 0;
        cli::printMessage(std::string("standard output: ") + std::strerror(errno));
        return cli::kExitFailure;
    case cli::Request::Publish: break;
    }
    return publish(line.options);
}

}  // namespace

int main(int argc, char** argv) {
    vel::removeTemporariesOnSignals();
    // Nothing may end the tool with an abort: whatever escapes a table's
    // own handling is still reported as a message.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        cli::printMessage("There is not enough memory.");
    } catch (const std::exception& e) {
        cli::printMessage(cli::oneLine(e.what()));
    }
    return cli::kExitFailure;
}
