// Veltrano: publishes a database table as a web page. The command line may
// name the table to publish first; the program reads no settings.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_required.h"
#include "app/startup.h"
#include "common/temporary_cleanup.h"
#include "page/locale_settings.h"
#include "ui/veltrano_application.h"

int main(int argc, char** argv) {
    vel::removeTemporariesOnSignals();
    const app::CommandLine line = app::readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case app::CommandLine::Action::PrintHelp: std::fputs(app::helpText().c_str(), stdout); return 0;
        case app::CommandLine::Action::PrintVersion: std::fputs(app::versionText().c_str(), stdout); return 0;
        case app::CommandLine::Action::Refuse:
            std::fprintf(stderr, "veltrano: %s\nTry 'veltrano --help'.\n", line.problem.c_str());
            return app::kExitUsage;
        case app::CommandLine::Action::ShowWindow: break;
    }
    for (const std::string& name : page::uninstalledLocalesOfEnvironment())
        std::fprintf(stderr, "veltrano: %s\n", page::uninstalledLocaleNote(name).c_str());
    // Qt sees the program's name only: the user's arguments are not its options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::optional<ui::VeltranoApplication> application;
    {
        const app::DisplayRequired displayRequired;
        application.emplace(qtArgc, qtArgv);
    }
    return app::run(*application, line.table);
}
