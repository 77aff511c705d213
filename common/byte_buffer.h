// Bytes as they are written (a page's rows, an export's records): a buffer
// that grows without clearing what it adds. A row or record is written
// through a pointer into room asked for once (room(), then commit() at the
// end written); std::string would zero every byte of that room before it
// is written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace vel {

class ByteBuffer {
public:
    ByteBuffer() = default;

    // At least `n` writable bytes after the last committed one; their
    // content is undefined until written. The pointer holds until the next
    // call that changes the buffer.
    char* room(std::size_t n) {
        // Doubling keeps the copies of a growing buffer linear in its size.
        if (capacity_ - size_ < n) grow(std::max(size_ + n, 2 * capacity_));
        return data_.get() + size_;
    }
    // The bytes written from room() up to `end` belong to the buffer.
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    void append(std::string_view bytes);
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n);
    }
    void clear() { size_ = 0; }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    const char* data() const { return data_.get(); }
    // Where `p`, a pointer into the room last given, lies from the first
    // byte: unlike the pointer, it stays true when the buffer moves.
    std::size_t offsetOf(const char* p) const { return static_cast<std::size_t>(p - data_.get()); }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    // Room for `n` bytes in all, the committed ones kept.
    void grow(std::size_t n);

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    // realloc can move a large buffer by remapping its pages, not copying.
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Writes `bytes` at `p` and gives the end written.
inline char* putBytes(char* p, std::string_view bytes) {
    std::memcpy(p, bytes.data(), bytes.size());
    return p + bytes.size();
}

}  // namespace vel
