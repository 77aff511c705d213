#include "cli/tool.h"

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
#include "cli/run_settings.h"
#include "cli/single_table_run.h"
#include "cli/table_listing.h"

namespace cli {

namespace {

int publish(const Options& options, Request request) {
    const std::unique_ptr<RunSettings> settings = RunSettings::fromOptions(options);
    if (!settings) return kExitUsage;
    if (request == Request::List) return listOperands(options, *settings);
    if (options.server) return loadIntoServer(options, *settings);
    return options.outputFolder ? publishToFolder(options, *settings) : publishSingleTable(options, *settings);
}

int follow(const CommandLine& line) {
    switch (line.request) {
    case Request::Help:
    case Request::Version:
        if ((line.request == Request::Help ? printHelp : printVersion)(stdout)) return 0;
        printMessage(std::string("standard output: ") + std::strerror(errno));
        return kExitFailure;
    case Request::Publish:
    case Request::List: break;
    }
    return publish(line.options, line.request);
}

// Nothing may end the tool with an abort.
template <typename Work>
int guarded(Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        printMessage("There is not enough memory.");
    } catch (const std::exception& e) {
        printMessage(oneLine(e.what()));
    }
    return kExitFailure;
}

}  // namespace

std::optional<int> readCommandLine(int argc, char** argv, CommandLine& line) {
    const int status = guarded([&] {
        try {
            line = parseCommandLine(argc, argv);
            return 0;
        } catch (const UsageError& e) {
            printUsageError(e.what());
            return kExitUsage;
        }
    });
    return status == 0 ? std::nullopt : std::optional<int>(status);
}

int runTool(const CommandLine& line) {
    setVerbosity(line.options.verbosity);
    return guarded([&] { return follow(line); });
}

}  // namespace cli
