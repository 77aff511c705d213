#include "engine/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/engine_error.h"

namespace engine {

MappedFile::MappedFile(const std::string& path, std::string_view role) : path_(path), role_(role), input_(path, role) {
    size_ = static_cast<std::size_t>(input_.size());
    if (size_ == 0) return;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, input_.descriptor(), 0);
    if (p == MAP_FAILED) {
        if (errno == ENOMEM) tableOutOfMemory(path);
        throwEngineError(EngineStatus::CannotOpenFile, "The " + std::string(role) + " cannot be read.", path);
    }
    ::madvise(p, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(p);
    guard_.emplace(data_, size_);
}

void MappedFile::throwIfCut() const {
    if ((guard_ && guard_->cut()) || input_.currentSize() < size_)
        throwEngineError(EngineStatus::FileCut,
                         "The " + role_ + " was cut short by another program while it was being read.", path_);
}

namespace {

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// How much of a file its readers hold in memory before they let go of it.
constexpr std::size_t kReleaseStep = std::size_t{8} << 20;

}  // namespace

void MappedFile::release(std::size_t begin, std::size_t end) const {
    // A file smaller than one step is held whole until it is closed: letting
    // its pages go would save little and cost much, since the next walk over
    // the file (a Paradox table's block chain, then its records) maps them
    // in again, and each release stops every processor running one of this
    // process's threads to drop the pages from its view (a folder of a
    // thousand tables of 1 MB on fifteen processors: a tenth of the run's
    // processor time).
    if (size_ < kReleaseStep) return;
    const std::size_t page = pageSize();
    begin = (begin + page - 1) / page * page;
    end = std::min(end, size_) / page * page;
    if (begin >= end) return;
    // MADV_DONTNEED on a private, never written file mapping only drops this
    // process's mapping of the pages; the next read maps the file's bytes in
    // again.
    ::madvise(const_cast<std::uint8_t*>(data_) + begin, end - begin, MADV_DONTNEED);
}

void MappedFile::copyOut(std::size_t offset, std::uint8_t* to, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(input_.descriptor(), to + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    std::fill(to + done, to + size, std::uint8_t{0});
}

void PassedPages::ended(std::size_t end) {
    if (end <= released_) return;
    file_->release(released_, end);
    released_ = end;
}

PassedPages::PassedPages(const MappedFile& file, std::size_t from) : file_(&file), released_(from) {}

void PassedPages::passed(std::size_t offset) {
    if (offset < released_ || offset - released_ < kReleaseStep) return;
    file_->release(released_, offset);
    // The page holding `offset` stays: the walk is still reading it.
    released_ = offset / pageSize() * pageSize();
}

void ScatteredReads::read(std::size_t offset, std::size_t bytes) const {
    // This thread's reads since its last release, of the one file it read
    // last; a read of another file starts the trail again.
    thread_local struct {
        const MappedFile* file = nullptr;
        std::size_t counted = 0;
        std::size_t lowest = SIZE_MAX;
        std::size_t highest = 0;
    } trail;
    if (trail.file != file_) trail = {file_, 0, SIZE_MAX, 0};
    trail.lowest = std::min(trail.lowest, offset);
    trail.highest = std::max(trail.highest, offset + bytes);
    trail.counted += bytes + pageSize();
    // The pages brought in lie in the stretch, and number at most the
    // reads' count: a walk front to back holds only the stretch, and lets
    // go of it once it is a step long, as seldom as it may.
    if (trail.counted < kReleaseStep || trail.highest - trail.lowest < kReleaseStep) return;
    // release() keeps the pages only partly inside the stretch, which the
    // next reads may be reading.
    file_->release(trail.lowest, trail.highest);
    trail = {file_, 0, SIZE_MAX, 0};
}

MappedFile::~MappedFile() {
    guard_.reset();
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace engine
