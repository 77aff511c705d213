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

// `bound` moved down (`below`) or up to `value`, where that is further.
void widen(std::atomic<std::size_t>& bound, std::size_t value, bool below) {
    std::size_t now = bound.load(std::memory_order_relaxed);
    while (below ? value < now : value > now)
        if (bound.compare_exchange_weak(now, value, std::memory_order_relaxed)) return;
}

}  // namespace

void MappedFile::release(std::size_t begin, std::size_t end) const {
    const std::size_t page = pageSize();
    begin = (begin + page - 1) / page * page;
    end = std::min(end, size_) / page * page;
    if (begin >= end) return;
    // MADV_DONTNEED on a private, never written file mapping only drops this
    // process's mapping of the pages; the next read maps the file's bytes in
    // again.
    ::madvise(const_cast<std::uint8_t*>(data_) + begin, end - begin, MADV_DONTNEED);
}

void PassedPages::ended(std::size_t end) {
    if (end <= released_) return;
    file_->release(released_, end);
    released_ = end;
}

PassedPages::PassedPages(const MappedFile& file, std::size_t from) : file_(&file), released_(from) {}

void PassedPages::passed(std::size_t offset) {
    constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
    if (offset < released_ || offset - released_ < kReleaseStep) return;
    file_->release(released_, offset);
    // The page holding `offset` stays: the walk is still reading it.
    released_ = offset / pageSize() * pageSize();
}

void ScatteredReads::read(std::size_t offset, std::size_t bytes) const {
    constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
    const std::size_t page = pageSize();
    widen(lowest_, offset, true);
    widen(highest_, offset + bytes, false);
    const std::size_t counted = bytes + page;
    if (sinceRelease_.fetch_add(counted, std::memory_order_relaxed) + counted < kReleaseStep) return;
    // The pages brought in lie in the stretch, and number at most the
    // reads' count: a walk front to back holds only the stretch, and lets
    // go of it once it is a step long, as seldom as it may.
    const std::size_t lowest = lowest_.load(std::memory_order_relaxed);
    const std::size_t highest = highest_.load(std::memory_order_relaxed);
    if (lowest < highest && highest - lowest < kReleaseStep) return;
    sinceRelease_.store(0, std::memory_order_relaxed);
    const std::size_t from = lowest_.exchange(SIZE_MAX, std::memory_order_relaxed);
    const std::size_t to = highest_.exchange(0, std::memory_order_relaxed);
    // release() keeps the pages only partly inside the stretch, which the
    // next reads may be reading.
    if (from < to) file_->release(from, to);
}

MappedFile::~MappedFile() {
    guard_.reset();
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace engine
