// The names of the pages one run writes into its folder. Tables of the same
// name from different folders, or an Access table "ab/cde" beside a table
// file "ab_cde", would otherwise get the same page, and the later one would
// replace the earlier one's.
#pragma once

#include <map>
#include <string>

namespace cli {

class PageNames {
public:
    // Names end in `extension` (".html", ".csv", ...).
    explicit PageNames(std::string extension = ".html") : extension_(std::move(extension)) {}
    const std::string& extension() const { return extension_; }

    struct Claim {
        std::string fileName;      // the page's file name, "NAME.html" or "NAME-2.html", ...
        std::string wantedName;    // "NAME.html"
        std::string earlierOwner;  // the table whose page took NAME.html; empty when not taken
    };

    // The page for table `owner` that would be `stem`.html: that name when
    // no earlier page of this run has it, else the first of `stem`-2.html,
    // `stem`-3.html, ... that is free. Names are compared without regard to
    // ASCII case, as folders on FAT media compare them.
    Claim claim(const std::string& stem, const std::string& owner);

private:
    bool taken(const std::string& fileName) const;

    std::string extension_;
    // Upper-cased file name -> the table whose page it is.
    std::map<std::string, std::string> owners_;
};

}  // namespace cli
