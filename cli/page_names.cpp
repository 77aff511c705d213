#include "cli/page_names.h"

#include "common/ascii_case.h"

namespace cli {

bool PageNames::taken(const std::string& fileName) const { return owners_.count(vel::asciiUpperCase(fileName)) != 0; }

PageNames::Claim PageNames::claim(const std::string& stem, const std::string& owner) {
    Claim result;
    result.wantedName = stem + extension_;
    result.fileName = result.wantedName;
    if (taken(result.wantedName)) {
        result.earlierOwner = owners_.at(vel::asciiUpperCase(result.wantedName));
        for (unsigned n = 2; taken(result.fileName); ++n)
            result.fileName = stem + "-" + std::to_string(n) + extension_;
    }
    owners_.emplace(vel::asciiUpperCase(result.fileName), owner);
    return result;
}

}  // namespace cli
