// The description of an encrypted Access 2007+ database's encryption (the
// bytes at 0x29B of its first page), checked against a password as the
// driver checks it before any reader starts: every answer is a page key or
// an engine error.
#include "engine/drivers/access/office_encryption.h"
#include "engine/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto key = engine::access::unlockPages(engine::Bytes(data, size), 0x5A3C9E17, "password", "t.accdb");
        std::uint8_t page[4096] = {};
        key->decrypt(1, page, sizeof page);
    } catch (const engine::EDBEngineError&) {
    }
    return 0;
}
