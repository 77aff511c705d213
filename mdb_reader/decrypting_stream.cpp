/*
 * Presents an encrypted database file as an ordinary read-only FILE* whose bytes are already
 * decrypted. fopencookie routes the stream's reads, seeks and close to the callbacks here, which
 * share one DecryptingFile as their cookie. A read finds the page under the current position, has
 * loadPage fetch and decrypt it unless it is the one held, and copies out the part asked for.
 */
#include "mdb_reader/decrypting_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/secret.h"

namespace engine::mdb_reader {

namespace {

// Belongs to a unique_ptr until the stream exists, then to the stream. Decrypted contents are
// wiped before the buffer's memory is given back.
struct DecryptingFile {
    int fd = -1;
    off64_t size = 0;
    off64_t position = 0;
    std::size_t pageSize = 0;
    std::shared_ptr<const access::PageKey> key;
    std::vector<std::uint8_t> page;  // the page last read, decrypted
    std::int64_t pageNumber = -1;    // which; -1: none
    ~DecryptingFile() {
        vel::wipe(page.data(), page.size());
        if (fd >= 0) ::close(fd);
    }
};

// Page `number` into the file's buffer; false when it cannot be read. A
// last page cut short is read as far as it goes, the rest zeros, and left
// as stored: only whole pages are encrypted.
bool loadPage(DecryptingFile& f, std::int64_t number) {
    if (f.pageNumber == number) return true;
    // Marked as holding nothing until the load succeeds, so that a failed read cannot leave a
    // half-filled buffer to pass for the earlier page.
    f.pageNumber = -1;
    std::fill(f.page.begin(), f.page.end(), 0);
    const off64_t start = static_cast<off64_t>(number) * static_cast<off64_t>(f.pageSize);
    std::size_t done = 0;
    while (done < f.pageSize) {
        const ssize_t n = ::pread64(f.fd, f.page.data() + done, f.pageSize - done, start + static_cast<off64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Page 0 is handed on as stored, since decryption starts with page 1.
    if (number > 0 && done == f.pageSize) f.key->decrypt(static_cast<std::uint32_t>(number), f.page.data(), f.pageSize);
    f.pageNumber = number;
    return true;
}

ssize_t readDecrypted(void* cookie, char* buffer, std::size_t size) {
    auto& f = *static_cast<DecryptingFile*>(cookie);
    std::size_t done = 0;
    while (done < size && f.position < f.size) {
        const auto pageSize = static_cast<off64_t>(f.pageSize);
        if (!loadPage(f, f.position / pageSize)) return done > 0 ? static_cast<ssize_t>(done) : -1;
        const auto within = static_cast<std::size_t>(f.position % pageSize);
        // The smallest of what the caller still wants, what the page has left and what the file
        // has left. With 4096-byte pages, 200 bytes at position 4000 come as 96 from page 0, then
        // 104 from page 1.
        const std::size_t n = std::min({size - done, f.pageSize - within, static_cast<std::size_t>(f.size - f.position)});
        std::memcpy(buffer + done, f.page.data() + within, n);
        done += n;
        f.position += static_cast<off64_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int seekDecrypted(void* cookie, off64_t* offset, int whence) {
    auto& f = *static_cast<DecryptingFile*>(cookie);
    off64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = f.position; break;
    case SEEK_END: base = f.size; break;
    default: errno = EINVAL; return -1;
    }
    // Refuses a position before the start without adding first: from 100, an offset of -101 fails
    // and -100 gives 0. A position past the end is accepted, and reads there return 0 bytes.
    if (*offset < -base) {
        errno = EINVAL;
        return -1;
    }
    f.position = base + *offset;
    *offset = f.position;
    return 0;
}

int closeDecrypted(void* cookie) {
    delete static_cast<DecryptingFile*>(cookie);
    return 0;
}

}  // namespace

std::FILE* openDecryptingStream(const std::string& path, std::size_t pageSize,
                                std::shared_ptr<const access::PageKey> key) {
    auto f = std::make_unique<DecryptingFile>();
    f->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat64 status{};
    if (f->fd < 0 || ::fstat64(f->fd, &status) != 0) return nullptr;
    f->size = status.st_size;
    f->pageSize = pageSize;
    f->key = std::move(key);
    f->page.resize(pageSize);
    const cookie_io_functions_t functions{readDecrypted, nullptr, seekDecrypted, closeDecrypted};
    std::FILE* stream = ::fopencookie(f.get(), "r", functions);
    if (!stream) return nullptr;
    // From here closeDecrypted deletes the object when the stream is closed; on the earlier
    // returns the unique_ptr does, closing the descriptor too.
    f.release();
    // libmdb reads whole pages: stdio's own buffer would only copy them again.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace engine::mdb_reader
