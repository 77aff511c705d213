// The names come from the tables of Paradox sort orders and dBASE language
// drivers that other readers keep (Paradox names with their code pages, and
// the dBASE names DBWINUS0, DBWINWE0, DBWINES0 and db866ru0).
//
// dBASE drivers follow one naming scheme, "DB" + DOS code page + country +
// digit (db866ru0, DB437US0, DB850DE0) or "DBWIN" + country + digit for the
// Windows ANSI page; names of that form are read by their scheme, so the
// table below lists only the exceptions and the Paradox names.
#include "engine/code_pages/language_driver.h"

#include <array>
#include <charconv>

#include "engine/companion_file.h"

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

// DOS code pages that dBASE driver names carry after "DB".
constexpr std::array kDosCodePages{437, 737, 850, 852, 857, 860, 861, 862, 863, 865, 866};

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::optional<int> codePageOfDbaseDriver(std::string_view name) {
    if (startsWithIgnoreCase(name, "DBWIN")) return 1252;
    if (!startsWithIgnoreCase(name, "DB") || name.size() < 5) return std::nullopt;
    int codePage = 0;
    const char* digits = name.data() + 2;
    const auto [end, ec] = std::from_chars(digits, digits + 3, codePage);
    if (ec != std::errc() || end != digits + 3) return std::nullopt;
    for (int known : kDosCodePages)
        if (known == codePage) return codePage;
    return std::nullopt;
}

}  // namespace

std::optional<int> codePageOfLanguageDriver(std::string_view name) {
    for (const NamedDriver& driver : kNamedDrivers)
        if (equalsIgnoreAsciiCase(driver.name, name)) return driver.codePage;
    return codePageOfDbaseDriver(name);
}

}  // namespace engine
