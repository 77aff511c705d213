#include "common/secret.h"

#include <sodium.h>

#include <cstring>

namespace vel {

Secret::Secret(std::string_view bytes) : bytes_(new char[bytes.size() + 1]), size_(bytes.size()) {
    std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    bytes_[size_] = '\0';
}

Secret::~Secret() { wipe(bytes_.get(), size_ + 1); }

// sodium_memzero needs no sodium_init().
void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace vel
