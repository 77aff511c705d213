// A helper program of the engine that answers requests over a socket: the
// Access driver reads databases through one. A crash, an abort or an
// endless loop on a damaged file then ends only the helper, and the driver
// turns that into an engine error. A separate program rather than a fork of
// this one, because this one has threads: a forked copy could only call
// async-signal-safe functions.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The helper program `name`: beside the running program, or in
// ../libexec/veltrano from its folder (the installed layout). Throws
// EDBEngineError naming `tablePath` when it is in neither place.
std::string locateHelper(std::string_view name, std::string_view tablePath);

class HelperProcess {
public:
    // Starts `program` with `arguments`, its standard input and output one
    // socket to this process, its standard error on /dev/null. Throws
    // EDBEngineError naming `tablePath` when it cannot be started.
    HelperProcess(const std::string& program, const std::vector<std::string>& arguments, std::string_view tablePath);
    // The helper never outlives its HelperProcess: it is killed and reaped.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends all of `bytes`; false when the helper is gone.
    bool send(std::string_view bytes);

    enum class Received {
        Data,     // bytes were appended
        Ended,    // the helper closed its end: it has ended or is ending
        Stalled,  // it wrote nothing for longer than the stall limit
        Failed,   // reading failed
    };
    // Appends what the helper wrote next to `out`, waiting at most
    // `stallLimit` for it.
    Received receive(std::string& out, std::chrono::milliseconds stallLimit);

private:
    int socket_ = -1;
    pid_t pid_ = -1;
};

}  // namespace engine
