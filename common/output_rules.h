// What one run's outputs must respect, asked by the output door (OutputFile,
// makeOutputFolder) before it makes anything: the files the run must never
// replace (its tables and their companions, however they are spelled), and
// the run's registry of the names it has given out, so that no two outputs
// of one run ever land in the same file.
#pragma once

#include <string>

namespace vel {

class OutputRules {
public:
    virtual ~OutputRules() = default;
    // Throws an exception naming `fileName` (EFCreateError, or another
    // vel::Exception with the text the user sees) when the run may not
    // write it. Called from any of the run's threads.
    virtual void check(const std::string& fileName) const = 0;
};

}  // namespace vel
