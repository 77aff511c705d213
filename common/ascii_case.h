// Names compared without regard to ASCII case, as SQLite compares table and
// column names, FAT media compare file names and the table formats compare
// their keywords; letters beyond ASCII are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace vel {

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiUpperCase(std::string name) {
    for (char& c : name) c = asciiUpper(c);
    return name;
}

inline std::string asciiLowerCase(std::string name) {
    for (char& c : name) c = asciiLower(c);
    return name;
}

constexpr bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

constexpr bool startsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace vel
