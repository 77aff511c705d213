// Runs a helper program of the engine and collects what it writes to its
// standard output. The Access driver reads databases through one: a crash,
// an abort or an endless loop on a damaged file then ends only the helper,
// and the driver turns that into an engine error. A separate program rather
// than a fork of this one, because this one has threads: a forked copy
// could only call async-signal-safe functions.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HelperResult {
    enum class Outcome {
        Finished,  // the helper ended normally after writing everything
        Failed,    // it died (signal, abort) or ended with a failure status
        Stalled,   // it wrote nothing for longer than the stall limit and was killed
    };
    Outcome outcome = Outcome::Failed;
    std::string output;
};

// The helper program `name`: beside the running program, or in
// ../libexec/veltrano from its folder (the installed layout). Throws
// EDBEngineError naming `tablePath` when it is in neither place.
std::string locateHelper(std::string_view name, std::string_view tablePath);

// Starts `program` with `arguments`, its standard input and error on
// /dev/null, and collects its standard output until it ends. The helper
// never outlives the call, whichever way the call ends. Throws
// EDBEngineError naming `tablePath` when it cannot be started.
HelperResult runHelper(const std::string& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds stallLimit, std::string_view tablePath);

}  // namespace engine
