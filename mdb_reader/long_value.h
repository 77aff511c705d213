// The contents of a memo, OLE or other long value, which a row holds only
// as a 12-byte field pointing to where they lie (long_value.cpp draws it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// glib first: mdbtools.h includes it inside extern "C", where its C++ parts fail.
#include <glib.h>
#include <mdbtools.h>

namespace engine::mdb_reader {

inline constexpr std::size_t kLongValueFieldSize = 12;

// The bytes of the long value whose field is `field`, `fieldSize` bytes of
// the current row (libmdb's page buffer), appended to `out`; false when it
// is empty. The contents are read from pages of `mdb` other than the
// current one, which stays in libmdb's page buffer. A database of
// `fileSize` bytes holds no longer value. Throws a Refusal when the field or
// the pages it leads to are damaged.
bool readLongValue(MdbHandle& mdb, const std::uint8_t* field, std::size_t fieldSize, std::uint64_t fileSize,
                   std::string& out);

}  // namespace engine::mdb_reader
