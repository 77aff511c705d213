/*
 * Compares names by their upper-cased form but returns the caller's spelling; suffixed results
 * count as taken too.
 */
#include "export/unique_names.h"

#include "common/ascii_case.h"

namespace exports {

std::string UniqueNames::claim(const std::string& wanted) {
    std::string name = wanted;
    for (unsigned n = 2; taken_.count(vel::asciiUpperCase(name)); ++n) name = wanted + "-" + std::to_string(n);
    taken_.insert(vel::asciiUpperCase(name));
    return name;
}

}  // namespace exports
