// The Paradox names come from the tables of Paradox sort orders that other
// readers keep, with their code pages.
//
// dBASE and FoxPro drivers follow naming schemes instead, which are read by
// their rules: "DBWIN" + country + digit (DBWINUS0) is the Windows ANSI
// page, DBHEBREW windows-1255, "DB" + a code page of three or four digits +
// country + digit (db866ru0, DB437US0) that code page; FoxPro's "FOX...WIN"
// is windows-1252, and "FOX" with a code page from its fifth character on
// that code page.
#include "engine/code_pages/language_driver.h"

#include <array>

#include "common/ascii_case.h"

namespace engine {

namespace {

struct NamedDriver {
    std::string_view name;
    int codePage;
};

constexpr std::array kNamedDrivers{
    // Paradox DOS drivers.
    NamedDriver{"ascii", 850},   NamedDriver{"intl", 437},     NamedDriver{"intl850", 850},
    NamedDriver{"nordan", 865},  NamedDriver{"nordan40", 865}, NamedDriver{"swedfin", 437},
    NamedDriver{"czech", 852},   NamedDriver{"polish", 852},   NamedDriver{"turk", 857},
    NamedDriver{"grcp437", 737}, NamedDriver{"hebrew", 862},   NamedDriver{"iceland", 861},
    NamedDriver{"cyrr", 866},
    // Paradox Windows (ANSI) drivers.
    NamedDriver{"ancyrr", 1251},   NamedDriver{"ANSIINTL", 1252}, NamedDriver{"ANSII850", 1252},
    NamedDriver{"ANSISPAN", 1252}, NamedDriver{"ANSISWFN", 1252}, NamedDriver{"anczech", 1250},
    NamedDriver{"anpolish", 1250}, NamedDriver{"ANTURK", 1254},   NamedDriver{"angreek1", 1253},
    NamedDriver{"ANHEBREW", 1255},
};

// The code page written as three or four digits at `from`.
std::optional<int> codePageDigitsAt(std::string_view name, std::size_t from) {
    int codePage = 0;
    std::size_t i = from;
    for (; i < name.size() && i < from + 4 && name[i] >= '0' && name[i] <= '9'; ++i)
        codePage = codePage * 10 + (name[i] - '0');
    if (i - from < 3) return std::nullopt;
    return codePage;
}

std::optional<int> codePageOfSchemeName(std::string_view name) {
    using vel::startsWithIgnoreAsciiCase;
    if (startsWithIgnoreAsciiCase(name, "DBWIN")) return 1252;
    if (startsWithIgnoreAsciiCase(name, "DBHEBREW")) return 1255;
    if (startsWithIgnoreAsciiCase(name, "DB")) return codePageDigitsAt(name, 2);
    if (startsWithIgnoreAsciiCase(name, "FOX")) {
        if (vel::endsWithIgnoreAsciiCase(name, "WIN")) return 1252;
        return codePageDigitsAt(name, 4);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> codePageOfLanguageDriver(std::string_view name) {
    for (const NamedDriver& driver : kNamedDrivers)
        if (vel::equalsIgnoreAsciiCase(driver.name, name)) return driver.codePage;
    return codePageOfSchemeName(name);
}

}  // namespace engine
