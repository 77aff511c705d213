// Tables of 256 entries, one per byte of a single-byte code page, that
// writers of text use in place of the code page's converter: each is made
// from the characters of the 256 bytes, each byte converted on its own
// (which is exact for a single-byte code page), and kept for the process
// once made.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/code_pages/code_page.h"

namespace engine {

// The UTF-8 of each byte of a single-byte code page.
using ByteCharacters = std::array<std::string, 256>;
ByteCharacters byteCharacters(const CodePage& codePage);

// The `Table` of `codePage`, made from its byteCharacters() on first use;
// nullptr when the code page is not single-byte.
template <typename Table>
const Table* singleByteTable(const CodePage& codePage) {
    if (!codePage.isSingleByte()) return nullptr;
    static std::mutex mutex;
    static std::map<const CodePage*, std::unique_ptr<Table>> tables;
    std::lock_guard lock(mutex);
    std::unique_ptr<Table>& table = tables[&codePage];
    if (!table) table = std::make_unique<Table>(byteCharacters(codePage));
    return table.get();
}

}  // namespace engine
