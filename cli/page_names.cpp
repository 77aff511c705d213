#include "cli/page_names.h"

namespace cli {

namespace {

constexpr const char* kPageExtension = ".html";

std::string foldedCase(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace

bool PageNames::taken(const std::string& fileName) const { return owners_.count(foldedCase(fileName)) != 0; }

PageNames::Claim PageNames::claim(const std::string& stem, const std::string& owner) {
    Claim result;
    result.wantedName = stem + kPageExtension;
    result.fileName = result.wantedName;
    if (taken(result.wantedName)) {
        result.earlierOwner = owners_.at(foldedCase(result.wantedName));
        for (unsigned n = 2; taken(result.fileName); ++n)
            result.fileName = stem + "-" + std::to_string(n) + kPageExtension;
    }
    owners_.emplace(foldedCase(result.fileName), owner);
    return result;
}

}  // namespace cli
