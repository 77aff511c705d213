#include "common/unique_names.h"

#include "common/ascii_case.h"

namespace vel {

bool UniqueNames::taken(const std::string& name) const { return owners_.count(asciiUpperCase(name)) != 0; }

UniqueNames::Claim UniqueNames::claim(const std::string& wanted, const std::string& owner,
                                      const std::string& extension) {
    Claim result;
    result.wanted = wanted + extension;
    std::string base = wanted;
    result.reserved = !reservedPrefix_.empty() && startsWithIgnoreAsciiCase(wanted, reservedPrefix_);
    if (result.reserved) base.insert(0, "_");
    if (taken(result.wanted)) result.earlierOwner = owners_.at(asciiUpperCase(result.wanted));
    result.name = base + extension;
    for (unsigned n = 2; taken(result.name); ++n) result.name = base + "-" + std::to_string(n) + extension;
    owners_.emplace(asciiUpperCase(result.name), owner);
    return result;
}

}  // namespace vel
