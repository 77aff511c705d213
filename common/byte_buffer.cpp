#include "common/byte_buffer.h"

#include <cstring>
#include <new>

namespace vel {

namespace {

constexpr std::size_t kLeastCapacity = 256;

}  // namespace

void ByteBuffer::append(std::string_view bytes) {
    char* p = room(bytes.size());
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void ByteBuffer::grow(std::size_t n) {
    const std::size_t wanted = std::max(n, kLeastCapacity);
    void* moved = std::realloc(data_.get(), wanted);
    if (!moved) throw std::bad_alloc();
    (void)data_.release();
    data_.reset(static_cast<char*>(moved));
    capacity_ = wanted;
}

}  // namespace vel
