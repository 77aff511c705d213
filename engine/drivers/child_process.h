// Runs a piece of work in a forked child process and collects what it writes
// to a pipe. The drivers use it around libraries that trust their input: a
// crash, an abort or an endless loop on a damaged file then ends only the
// child, and the parent turns that into an engine error.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The child's end of the pipe. Buffers and writes in large pieces.
class ChildOutput {
public:
    explicit ChildOutput(int fd) : fd_(fd) {}
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    void append(std::string_view bytes);
    void flush();

private:
    int fd_;
    std::string buffer_;
};

struct ChildResult {
    enum class Outcome {
        Finished,  // the child ended normally after writing everything
        Failed,    // it died (signal, abort) or ended with a failure status
        Stalled,   // it wrote nothing for longer than the stall limit and was killed
    };
    Outcome outcome = Outcome::Failed;
    std::string output;
};

// Forks; the child runs `work` with its standard streams on /dev/null (so a
// chatty library stays quiet) and leaves with _exit, never returning here.
// An exception that leaves `work` is a failure. Throws EDBEngineError naming
// `path` when no child can be started.
ChildResult runInChildProcess(const std::function<void(ChildOutput&)>& work,
                              std::chrono::milliseconds stallLimit, std::string_view path);

}  // namespace engine
