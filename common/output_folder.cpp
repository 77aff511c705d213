#include "common/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/file_errors.h"
#include "common/output_target.h"

namespace vel {

namespace {

// A folder held by a descriptor for the next step: no part is looked up by
// a path again once it has been checked.
class Step {
public:
    explicit Step(int fd) : fd_(fd) {}
    ~Step() {
        if (fd_ >= 0) ::close(fd_);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    int fd() const { return fd_; }
    void moveTo(int fd) {
        ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

int openPart(int folder, const std::string& part) {
    return ::openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

void makeOutputFolder(const std::string& path) {
    if (path.empty()) throw EFCreateError(path, "Cannot create the folder.", ENOENT);
    // Refuses a link anywhere on the way before anything is made; what it
    // gives holds no link among the parts that are there.
    const std::string resolved = resolveOutputTarget(path);
    Step at(::open(resolved.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.fd() < 0) throw EFCreateError(path, "Cannot create the folder.", errno);
    for (std::size_t start = 0; start < resolved.size();) {
        const std::size_t slash = std::min(resolved.find('/', start), resolved.size());
        const std::string part = resolved.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        int next = openPart(at.fd(), part);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(at.fd(), part.c_str(), 0777) != 0 && errno != EEXIST)
                throw EFCreateError(path, "Cannot create the folder.", errno);
            next = openPart(at.fd(), part);
        }
        if (next < 0) throw EFCreateError(path, "Cannot create the folder.", errno == ELOOP ? ENOTDIR : errno);
        at.moveTo(next);
    }
}

}  // namespace vel
