// A password the user typed, read from a file, or gave the window: held in
// memory of its own that is wiped when the last holder lets go, so the
// bytes are not left behind in freed memory. It is shared, never copied,
// and has no way to be printed: it goes to the code that checks it and
// nowhere else (never a message, a log, a child's arguments or a file).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace vel {

class Secret {
public:
    // A copy of `bytes`; the caller wipes its own (wipe()).
    explicit Secret(std::string_view bytes);
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // The bytes, for the code that checks them; never to be kept.
    std::string_view reveal() const { return {bytes_.get(), size_}; }
    bool empty() const { return size_ == 0; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// Overwrites `size` bytes at `data` with zeros in a way the compiler cannot
// leave out.
void wipe(void* data, std::size_t size);

}  // namespace vel
