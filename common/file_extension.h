// The extension of a file's name, by which tables and the files that belong
// to them are told apart whatever the case they were written in.
#pragma once

#include <initializer_list>
#include <string_view>

#include "common/ascii_case.h"

namespace vel {

// The extension of a path including its dot ("" when none), as written. A
// name that starts with its only dot (".profile") has none.
constexpr std::string_view fileExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

// Whether `extension` is one of `extensions`, without regard to ASCII case.
constexpr bool extensionIsOneOf(std::string_view extension, std::initializer_list<std::string_view> extensions) {
    for (std::string_view e : extensions)
        if (equalsIgnoreAsciiCase(extension, e)) return true;
    return false;
}

}  // namespace vel
