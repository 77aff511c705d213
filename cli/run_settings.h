// What the command line sets for every table of a run: the code page the
// tables' text is read in (--encoding), salvage (--salvage), the password of
// encrypted tables (--password, --password-file) and the regional settings
// the pages are written with (--locale, else the environment's).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/folder_listing.h"
#include "engine/open_options.h"
#include "page/regional_settings.h"

namespace cli {

class RunSettings {
public:
    // Null after telling the user which of them cannot be followed. Asks
    // for the password here, once for the run, when told to.
    // Holds for the run until it is destroyed.
    static std::unique_ptr<RunSettings> fromOptions(const Options& options);

    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;

    const page::RegionalSettings& regional() const { return regional_; }
    // What every table of the run is opened with: the code page its text is
    // read in, salvage or not, its deleted records or not, and one listing of each folder for all of them.
    const engine::OpenOptions& openOptions() const { return open_; }

private:
    RunSettings(page::RegionalSettings regional, engine::TextCodePageRequest text, bool salvage,
                engine::DeletedRecords deleted)
        : regional_(std::move(regional)),
          open_{text, salvage, std::make_shared<engine::FolderListings>()} {
        open_.deleted = deleted;
    }

    page::RegionalSettings regional_;
    engine::OpenOptions open_;
};

}  // namespace cli
