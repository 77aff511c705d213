// How the Access driver talks to veltrano-mdb-reader, the program that reads
// a database through libmdb in a process of its own (access_driver.cpp says
// why). Both ends are built from this tree for the same machine.
//
//   veltrano-mdb-reader PARENT_PID DATABASE          lists the user tables
//   veltrano-mdb-reader PARENT_PID DATABASE TABLE    sends one table (TABLE
//                                                    empty: the only one)
//
// PARENT_PID is the process that started the reader; the reader ends as soon
// as that process does. The answer goes to standard output, values as in
// value_stream.h:
//
//   'L' u32 count, count x str               the user tables (listing)
//   'F' u32 count, count x (str name, u8 kind), u8 raw, u16 code page,
//       u32 left out, left out x (str name, str reason),
//       then per row 'R' and one value per field, then 'E'     a table
//
// raw 1 (Jet 3): text values are the bytes stored, in the code page the
// database names (the u16; 0 when it names none), for the driver to read
// as the user asks; raw 0 (Jet 4, ACE): they are UTF-8, the code page 0.
// The columns left out are those of kinds the engine does not read, with
// the reason the user is told.
//   'X' u16 status, str message              a refusal (engine status and
//                                            the problem, without the file)
//
// Exit status 0 after a whole answer or a refusal; anything else (another
// status, a signal, a cut stream) means the reader failed.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::mdb_reader {

inline constexpr std::string_view kProgramName = "veltrano-mdb-reader";

enum class Reply : std::uint8_t {
    TableList = 'L',
    Fields = 'F',
    Row = 'R',
    End = 'E',
    Refusal = 'X',
};

}  // namespace engine::mdb_reader
