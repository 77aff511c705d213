// The layout of a dBASE-family table (.DBF) as the driver understands it
// once the header has been read and checked: where the records are, how
// long each is, and where every field sits inside a record.
//
// FORMAT. All integers little-endian.
//
//   Main header, dBASE III/IV/5/7, FoxBASE, FoxPro, Visual FoxPro:
//   | Off | Size | Meaning                                                    |
//   |-----|------|------------------------------------------------------------|
//   |   0 |    1 | version byte: dialect and memo style (table below)         |
//   |   1 |    3 | date of last update (ignored)                              |
//   |   4 |    4 | record count                                               |
//   |   8 |    2 | header length = file offset of the first record            |
//   |  10 |    2 | record length, deletion flag included                      |
//   |  15 |    1 | dBASE IV: encryption flag (non-zero: needs a password)     |
//   |  29 |    1 | language driver id / code page mark                        |
//   |  32 |   32 | dBASE 7 only: language driver name, ASCIIZ                 |
//   |  32 |      | field descriptors (32 bytes; 48 bytes from 68 in dBASE 7), |
//   |     |      | ended by 0x0D; Visual FoxPro then has a 263-byte backlink  |
//
//   Field descriptor, 32 bytes:            dBASE 7, 48 bytes:
//   | Off | Size | Meaning               | | Off | Size | Meaning           |
//   |   0 |   11 | name, ASCIIZ          | |   0 |   32 | name, ASCIIZ      |
//   |  11 |    1 | type letter           | |  32 |    1 | type letter       |
//   |  16 |    1 | length                | |  33 |    1 | length            |
//   |  17 |    1 | decimals (C: high     | |  34 |    1 | decimals          |
//   |     |      | byte of the length)   | |
//   |  18 |    1 | VFP flags: 0x01       | |
//   |     |      | hidden, 0x02 nullable,| |
//   |     |      | 0x04 binary           | |
//
//   dBASE II (version 0x02 with the old layout): record count u16 at 1,
//   record length u16 at 6, up to 32 descriptors of 16 bytes from offset 8
//   (name 11, type, length, u16 address, decimals) ended by 0x0D, records
//   from offset 521.
//
//   Version bytes: 0x02 FoxBASE / dBASE II; 0x03 dBASE III/IV/5, FoxBASE+,
//   FoxPro without memo; 0x04 dBASE 7; 0x30 0x31 0x32 Visual FoxPro; 0x43
//   0x63 dBASE IV SQL; 0x83 dBASE III with .DBT; 0x8B 0xCB dBASE IV with
//   .DBT; 0x8C dBASE 7 with .DBT; 0xE5 HiPer-Six; 0xF5 0xFB FoxPro with .FPT.
//
//   Record (record length bytes, from header length on, no separators):
//   +------+---------+---------+-----+---------+
//   | flag | field 1 | field 2 | ... | field n |    flag ' ' live, '*' deleted
//   +------+---------+---------+-----+---------+
//   An optional 0x1A follows the last record.
//
// Fields sit one after another from byte 1 of the record; the stored
// offsets of FoxPro descriptors agree with that and dBASE ones are memory
// addresses, so the driver always computes the positions itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/salvage.h"

namespace engine::dbase {

enum class Dialect : std::uint8_t {
    DBaseII,       // 16-byte descriptors, 521-byte header
    DBase,         // dBASE III/IV/5, FoxBASE(+), FoxPro 2.x, Clipper/Harbour
    DBase7,        // level 7: 48-byte descriptors, language name
    VisualFoxPro,  // 0x30..0x32: binary memo pointers, _NullFlags
};

enum class MemoStyle : std::uint8_t { None, DbtIII, DbtIV, Fpt };

// The deletion flag that starts each record, and the mark after the last.
constexpr std::uint8_t kLiveRecord = ' ';
constexpr std::uint8_t kDeletedRecord = '*';
constexpr std::uint8_t kEndOfData = 0x1A;

// Type letter of Visual FoxPro's hidden _NullFlags field, which holds the
// null and varlength bits of the other fields.
constexpr char kNullFlagsType = '0';

struct FieldLayout {
    std::string rawName;       // bytes of the name in the table's code page
    char type = 0;             // type letter as stored
    std::uint32_t offset = 0;  // inside the record; the deletion flag is at 0
    std::uint32_t length = 0;
    std::uint8_t decimals = 0;
    std::uint8_t foxFlags = 0; // Visual FoxPro field flags (0 elsewhere)
};

struct TableLayout {
    std::uint8_t version = 0;
    Dialect dialect = Dialect::DBase;
    MemoStyle memoStyle = MemoStyle::None;
    std::uint8_t languageId = 0;
    std::string languageName;     // dBASE 7 only
    std::uint64_t dataStart = 0;  // offset of the first record
    std::uint32_t recordLength = 0;
    std::uint64_t recordCount = 0;  // records the walk visits (deleted ones included)
    std::vector<FieldLayout> fields;
};

// Reads and checks the header of the table in `file`. Throws an engine error
// naming `path` when the file is not a dBASE-family table, is damaged,
// truncated or encrypted. The result never points outside `file`.
// Damage salvage can step around is noted in `salvage` (salvage.h), or
// without one fails like the rest.
TableLayout readTableLayout(Bytes file, const std::string& path, SalvageLog* salvage);

// The product and memo style the version byte stands for, e.g. "dBASE III +
// DBT memo", "Visual FoxPro"; `foxPro` is the kind the companion files chose.
std::string formatName(const TableLayout& layout, bool foxPro);

}  // namespace engine::dbase
