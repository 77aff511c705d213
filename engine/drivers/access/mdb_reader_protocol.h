// How the Access driver talks to veltrano-mdb-reader, the program that reads
// a database through libmdb in a process of its own (access_driver.cpp says
// why). Both ends are built from this tree for the same machine.
//
//   veltrano-mdb-reader DATABASE
//
// The database is named on the command line; nothing secret ever is (nor
// in the environment): the key of an encrypted database's pages is sent
// over the socket. One reader serves one database for as long as the driver keeps it: it
// reads requests on standard input and answers each in turn on standard
// output, both one socket; it ends when the driver closes its end.
//
// Every message, either way, is framed: u8 kind, u32 size, then that many
// bytes, whose values are as in value_stream.h.
//
//   requests
//   'k' the page key (office_encryption.h)     decrypt the pages with it; no answer.
//                                              Only first, for an encrypted database
//   'l' (nothing)                              list the user tables
//   't' the table's name                       send one table (empty: the only one)
//
//   answers
//   'L' u32 count, count x str, u64 counted, u64 found
//                                              the user tables (the listing),
//                                              and the objects of every kind
//                                              the catalog counts and those
//                                              its pages hold (fewer: the
//                                              tables of some are lost)
//   'F' u32 count, count x (str name, u8 kind, u8 type, u16 size, u8 scale),
//       u8 raw, u16 code page,
//       u32 left out, left out x (str name, str reason), u64 records
//                                              a table's fields; then
//   'V' u16 status, str message, u32 field     a value of the next row that
//                                              cannot be read, sent as null
//   'R' one value per field                    each row, then
//   'D' u16 status, str message, u64 records   the rows the walk could not
//                                              reach, of those the table
//                                              definition counts, and why
//                                              (at most once, before 'E')
//   'E' (nothing)                              the table's end
//   'X' u16 status, str message                a refusal (engine status and the
//                                              problem, without the file), in place
//                                              of an answer or of the rest of one
//
// type, size and scale are the column's definition as the database stores
// it: the Jet type code (mdb_table_stream.cpp lists them), the length in
// the row (a text column's in bytes, two a character from Jet 4 on) and a
// Decimal column's scale (0 for other types).
//
// raw 1 (Jet 3): text values and memo text are the bytes stored, in the
// code page the database names (the u16; 0 when it names none), for the
// driver to read as the user asks; raw 0 (Jet 4, ACE): they are UTF-8, the
// code page 0. The columns left out are those of kinds the engine does not
// read, with the reason the user is told. The records are those the table
// definition counts; as many rows follow, or more when that count is stale.
//
// 'V' and 'D' say what the reader stepped around; the driver refuses the
// table at the first of them unless it salvages. A reader that ends, or
// stops writing, in the middle of an answer has failed.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::mdb_reader {

inline constexpr std::string_view kProgramName = "veltrano-mdb-reader";

enum class Request : std::uint8_t {
    PageKey = 'k',
    ListTables = 'l',
    ReadTable = 't',
};

enum class Reply : std::uint8_t {
    TableList = 'L',
    Fields = 'F',
    LostValue = 'V',
    Row = 'R',
    LostRecords = 'D',
    End = 'E',
    Refusal = 'X',
};

// u8 kind, u32 size
inline constexpr std::size_t kFrameHeadSize = 5;

}  // namespace engine::mdb_reader
