// The stream libmdb reads an encrypted Access 2007+ database through: it
// reads the file's pages and decrypts each one as it is read, so that the
// decrypted database exists only a page at a time, in this process's
// memory, however large the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/drivers/access/office_encryption.h"

namespace engine::mdb_reader {

// A read-only stream of the database at `path`, of pages of `pageSize`
// bytes, each but the first decrypted with `key`; null when the file cannot
// be opened.
std::FILE* openDecryptingStream(const std::string& path, std::size_t pageSize,
                                std::shared_ptr<const access::PageKey> key);

}  // namespace engine::mdb_reader
