// Names compared without regard to ASCII case, as SQLite compares table and
// column names and FAT media compare file names.
#pragma once

#include <string>

namespace vel {

inline std::string asciiUpperCase(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace vel
