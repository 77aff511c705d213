// Reads an Access / Jet database through libmdb and sends the list of its
// user tables or one table's fields and rows as value streams
// (mdb_reader_protocol.h). It runs in veltrano-mdb-reader, never in the
// program: libmdb trusts the file (access_driver.cpp checks the header).
//
// A database holds many tables; only user tables are published (not the
// MSys* system tables, not linked tables). libmdb finds the tables, their
// columns and the rows; each value is then taken from the raw bytes of the
// current row (libmdb's own text forms lose digits and get old dates wrong):
//
//   type  Access name     stored form (little-endian)          kind
//   0x01  Yes/No          the row's null bit; clear = Yes      ftBoolean
//   0x02  Byte            u8                                   ftSmallint
//   0x03  Integer         i16                                  ftSmallint
//   0x04  Long Integer    i32 (AutoNumber when flagged so)     ftInteger / ftAutoInc
//   0x05  Currency        i64, value x 10 000                  ftCurrency
//   0x06  Single          IEEE float                           ftFloat
//   0x07  Double          IEEE double                          ftFloat
//   0x08  Date/Time       IEEE double, see below               ftDateTime
//   0x09  Binary          bytes                                ftVarBytes
//   0x0A  Text            see below                            ftString
//   0x0B  OLE Object      12-byte long-value header            ftBlob
//   0x0C  Memo            12-byte long-value header            ftMemo
//   0x0F  Replication ID  16-byte GUID                         ftGuid
//   0x10  Decimal         17 bytes, see below                  ftBCD
//   0x12  Attachment etc. (complex columns: no field class, left out)
//   0x13  Large Number    i64                                  ftLargeint
//   0x14  Date/Time Ext.  42 ASCII bytes, see below            ftDateTime
//
//   Date/Time: days since 30 Dec 1899. The whole part (toward zero) is the
//     day and the fraction's absolute value the time of day, so -1.25 is
//     29 Dec 1899 06:00. Real files hold years 632 and 9999 this way.
//   Date/Time Extended: "DDDDDDDDDDDDDDDDDDD:TTTTTTTTTTTTTTTTTTT:7" and a
//     00 byte: nineteen digits of days since 1 Jan 0001, nineteen of the
//     time of day in 100 ns units, and how many digits of a second the
//     column keeps (extDateTestV2019.accdb: 0000000000000737592 is 17 Jun
//     2020, 0000000819123456789 is 22:45:12.3456789). The time is read to
//     the millisecond, the rest dropped.
//   Text: Jet 3 stores the database's code page; the bytes go to the driver,
//     which reads them in it or in the one the user asks for. Jet 4 and ACE store UCS-2,
//     "compressed" when the value starts FF FE: then each byte is a code
//     point below 256 until a 00 byte switches to UCS-2 pairs, and the next
//     00 back.
//   Memo / OLE: a long value (long_value.cpp); a length of 0 is null. Memo
//     text is stored as Text is; OLE and Binary values go as their bytes.
//   Decimal: byte 0 sign (bit 7 = negative), then the magnitude as four
//     u32 words, most significant word first (a real file: 1 is stored
//     00 | 00000000 00000000 00000000 01000000); the scale is the column's.
//   Null: the column has no bytes. An empty text has none either, so it
//     reads as null too; both show as an empty cell.
//
// Calculated columns (Access 2010 on; bits 0xC0 of the byte after the
// column's flags in the table definition) store each value wrapped, in the
// type their ResultType property names, which may differ from the
// column's own type (a Double column whose values are Currency):
//
//   Off  Size  Meaning
//   0    16    00 bytes
//   16   4     u32 length of the value; 0: null
//   20   len   the value in the result type's form, then padding
//
//   Yes/No is then one byte (00 No, else Yes); Memo is the long-value
//   header as usual, its contents wrapped as above; Decimal is 16 bytes:
//   byte 2 the scale, byte 3 the sign (bit 7), then the magnitude as a u32
//   high word and a u64 low word (calcFieldTestV2010.accdb: 50.325 is scale
//   6, 00000000 | 0000000002FFE608). libmdb reads the wrapper as the value.
//
// Unverified: Binary and
// Replication ID values (the real tables with such columns are empty); text
// in a Jet 3 database whose code page is not 1252 (libmdb reports the code
// page; no such file at hand). Column names come from libmdb, which reads
// a Jet 3 database's in the code page the database names.
#include "mdb_reader/mdb_table_stream.h"

// glib first: mdbtools.h includes it inside extern "C", where its C++ parts fail.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "common/hex_byte.h"
#include "common/message_quote.h"
#include "common/utf8.h"
#include "engine/byte_reader.h"
#include "engine/calendar.h"
#include "engine/code_pages/code_page.h"
#include "engine/drivers/access/mdb_reader_protocol.h"
#include "engine/drivers/access/value_stream.h"
#include "engine/engine_error.h"
#include "mdb_reader/decrypting_stream.h"
#include "mdb_reader/long_value.h"
#include "mdb_reader/refusal.h"

namespace engine::mdb_reader {

namespace {

constexpr std::size_t kDecimalSize = 17;
constexpr std::size_t kGuidSize = 16;
constexpr std::int64_t kOrdinalOf30Dec1899 = 693594;

CivilDate civilFromDays(std::int64_t daysSince1899) {
    return civilFromOrdinal(kOrdinalOf30Dec1899 + daysSince1899);
}

// Far outside Access's years 100..9999 a stored double is no date at all;
// it reads as null rather than as a year the calendar cannot hold.
constexpr double kFarthestDay = 1e8;

void decodeDateTime(double stored, Value& out) {
    if (!std::isfinite(stored) || std::fabs(stored) > kFarthestDay) return out.setNull();
    const double day = std::trunc(stored);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(stored - day) * kMsPerDay));
    auto days = static_cast<std::int64_t>(day);
    if (ms >= kMsPerDay) {  // rounded up to midnight: the next calendar day
        ms -= kMsPerDay;
        ++days;
    }
    out.setDateTime(civilFromDays(days), static_cast<std::int32_t>(ms));
}

void appendUcs2(std::string& out, const std::uint8_t* p, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char32_t unit = readLe16(p + i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            const char32_t low = readLe16(p + i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                vel::appendUtf8Character(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
        vel::appendUtf8Character(out, unit);
    }
}

// Jet 4 text: plain UCS-2, or compressed when it starts FF FE. A writer
// only compresses text whose UCS-2 units have no zero byte outside the
// compressed runs, so every 00 byte is a switch.
void appendJet4Text(std::string& out, const std::uint8_t* p, std::size_t size) {
    if (size < 2 || p[0] != 0xFF || p[1] != 0xFE) return appendUcs2(out, p, size);
    bool compressed = true;
    std::size_t runStart = 2;
    for (std::size_t i = 2; i <= size; ++i) {
        if (i < size && p[i] != 0x00) continue;
        if (compressed) {
            for (std::size_t k = runStart; k < i; ++k) vel::appendUtf8Character(out, p[k]);
        } else {
            appendUcs2(out, p + runStart, i - runStart);
        }
        compressed = !compressed;
        runStart = i + 1;
    }
}

// An Access GUID as Windows prints it: the first three groups little-endian.
std::string guidText(const std::uint8_t* p) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(readLe32(p)), static_cast<unsigned>(readLe16(p + 4)),
                  static_cast<unsigned>(readLe16(p + 6)), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return text;
}

// A Decimal: the fixed-point form (value x 10 000) and, in `exact`, the
// plain decimal text of every digit stored. Too large a value overflows the
// fixed-point form the way a BCD field does.
using U128 = unsigned __int128;

void decodeDecimal(U128 magnitude, bool negative, int scale, Value& out, std::string& exact) {
    constexpr int kFixedScale = 4;
    constexpr int kMostScale = 38;
    if (scale < 0 || scale > kMostScale) return out.setBcdOverflow();
    exact.clear();
    for (U128 rest = magnitude; rest != 0 || static_cast<int>(exact.size()) <= scale; rest /= 10)
        exact.push_back(static_cast<char>('0' + static_cast<int>(rest % 10)));
    if (scale > 0) exact.insert(exact.begin() + scale, '.');
    if (negative && magnitude != 0) exact.push_back('-');
    std::reverse(exact.begin(), exact.end());

    U128 fixed = magnitude;
    const U128 limit = static_cast<U128>(INT64_MAX);
    for (int s = scale; s < kFixedScale; ++s) {
        if (fixed > limit) break;
        fixed *= 10;
    }
    if (scale > kFixedScale) {
        U128 divisor = 1;
        for (int s = kFixedScale; s < scale; ++s) divisor *= 10;
        fixed = magnitude / divisor + ((magnitude % divisor) * 2 >= divisor ? 1 : 0);
    }
    if (fixed > limit) return out.setBcdOverflow();
    const auto value = static_cast<std::int64_t>(fixed);
    out.setBcd(negative ? -value : value, exact);
}

// A column's 17-byte Decimal: the sign byte, then four u32 words, most
// significant first.
void decodeStoredDecimal(const std::uint8_t* p, int scale, Value& out, std::string& exact) {
    U128 magnitude = 0;
    for (int word = 0; word < 4; ++word) magnitude = (magnitude << 32) | readLe32(p + 1 + 4 * word);
    decodeDecimal(magnitude, (p[0] & 0x80) != 0, scale, out, exact);
}

// A calculated column's 16-byte Decimal (drawn at the top).
constexpr std::size_t kCalculatedDecimalSize = 16;
void decodeCalculatedDecimal(const std::uint8_t* p, Value& out, std::string& exact) {
    const U128 magnitude = (static_cast<U128>(readLe32(p + 4)) << 64) | readLe64(p + 8);
    decodeDecimal(magnitude, (p[3] & 0x80) != 0, p[2], out, exact);
}

constexpr std::size_t kExtendedDateSize = 42;
constexpr std::size_t kExtendedDigits = 19;
constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kDaysTo31Dec9999 = 3652058;

// The nineteen digits at `p`; nullopt when they are not all digits.
std::optional<std::int64_t> nineteenDigits(const std::uint8_t* p) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < kExtendedDigits; ++i) {
        if (p[i] < '0' || p[i] > '9') return std::nullopt;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

void decodeExtendedDate(const std::uint8_t* p, Value& out) {
    const std::optional<std::int64_t> days = nineteenDigits(p);
    const std::optional<std::int64_t> ticks = nineteenDigits(p + kExtendedDigits + 1);
    if (!days || !ticks || p[kExtendedDigits] != ':' || p[2 * kExtendedDigits + 1] != ':' ||
        *days > kDaysTo31Dec9999 || *ticks >= kMsPerDay * kTicksPerMs)
        refuseDamaged("record (a Date/Time Extended value is not a date and time)");
    // Ordinal 1 is 1 Jan 0001.
    out.setDateTime(civilFromOrdinal(*days + 1), static_cast<std::int32_t>(*ticks / kTicksPerMs));
}

bool isJet3(const MdbHandle& mdb) { return mdb.f->jet_version == MDB_VER_JET3; }

constexpr int kLargeNumber = 0x13;
constexpr int kExtendedDateTime = 0x14;

// The field kind of values stored as `type`.
TFieldType kindOfType(int type, bool autoNumber) {
    switch (type) {
    case MDB_BOOL: return ftBoolean;
    case MDB_BYTE: case MDB_INT: return ftSmallint;
    case MDB_LONGINT: return autoNumber ? ftAutoInc : ftInteger;
    case MDB_MONEY: return ftCurrency;
    case MDB_FLOAT: case MDB_DOUBLE: return ftFloat;
    case MDB_DATETIME: case kExtendedDateTime: return ftDateTime;
    case MDB_BINARY: return ftVarBytes;
    case MDB_TEXT: return ftString;
    case MDB_OLE: return ftBlob;
    case MDB_MEMO: return ftMemo;
    case MDB_REPID: return ftGuid;
    case MDB_NUMERIC: return ftBCD;
    case kLargeNumber: return ftLargeint;
    default: return ftUnknown;  // complex columns: no field class
    }
}

// Why a column of no field kind is left out.
std::string leftOutReason(int type) {
    if (type == MDB_COMPLEX)
        return "it is an attachment, multi-valued or version-history column, whose values this program does not "
               "read";
    return "its column type " + vel::hexByte(static_cast<std::uint8_t>(type)) + " is not one this program reads";
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableDefFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// An encrypted database is opened as any other, its first page read as it
// is stored; then libmdb reads its pages through a stream that decrypts
// them, and has no encoding key of its own to undo.
std::unique_ptr<MdbHandle, MdbCloser> openWithLibmdb(const std::string& path,
                                                     const std::shared_ptr<const access::PageKey>& pageKey) {
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) refuseDamaged("database header");
    if (pageKey) {
        std::FILE* decrypted = openDecryptingStream(path, mdb->fmt->pg_size, pageKey);
        if (!decrypted) throw Refusal{EngineStatus::CannotOpenFile, "The database file cannot be read."};
        std::fclose(mdb->f->stream);
        mdb->f->stream = decrypted;
        mdb->f->db_key = 0;
    }
    // Every object, of any type: their number is checked against the count
    // of the catalog's own table definition.
    if (!mdb_read_catalog(mdb.get(), MDB_ANY)) refuseDamaged("table catalog");
    return mdb;
}

// The catalog is the table MSysObjects, whose definition is always page 2.
// libmdb stops quietly at a data page it cannot read (one past the end of a
// cut file): the count in the definition tells what it missed, the tables
// of a listing cut short among them.
constexpr std::uint32_t kCatalogDefinitionPage = 2;

std::uint64_t catalogCount(MdbHandle& mdb) {
    MdbCatalogEntry catalog{};
    catalog.mdb = &mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = kCatalogDefinitionPage;
    std::snprintf(catalog.object_name, sizeof catalog.object_name, "MSysObjects");
    std::unique_ptr<MdbTableDef, TableDefFreer> table(mdb_read_table(&catalog));
    if (!table) refuseDamaged("table catalog");
    return table->num_rows;
}

std::vector<MdbCatalogEntry*> userTables(MdbHandle& mdb) {
    std::vector<MdbCatalogEntry*> tables;
    for (unsigned i = 0; i < mdb.num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) tables.push_back(entry);
    }
    return tables;
}

MdbCatalogEntry& findUserTable(MdbHandle& mdb, const std::string& name) {
    const std::vector<MdbCatalogEntry*> tables = userTables(mdb);
    if (name.empty()) {
        if (tables.size() == 1) return *tables.front();
        throw Refusal{EngineStatus::NotATable, tables.empty() ? "The Access database holds no tables."
                                                              : "The Access database holds several tables; "
                                                                "the table to publish must be named."};
    }
    for (MdbCatalogEntry* entry : tables)
        if (name == entry->object_name) return *entry;
    throw Refusal{EngineStatus::NotATable,
                  "The Access database has no table named " + vel::quoteForMessage(name) + "."};
}

// libmdb 1.0.0 holds a Decimal column's precision in col_scale and its
// scale in col_prec (a real Numeric(18,0) column reads scale 18, precision
// 0). The scale never exceeds the precision, so the smaller one is the
// scale whichever way round a libmdb version has them.
int decimalScale(const MdbColumn& column) { return std::min(column.col_scale, column.col_prec); }

// A column as it is read: the type its values are stored in (a calculated
// column's result type) and their kind.
struct ReadColumn {
    const MdbColumn* column = nullptr;
    int type = 0;
    bool calculated = false;
    TFieldType kind = ftUnknown;
};

constexpr std::size_t kCalculatedHeadSize = 20;
constexpr std::size_t kCalculatedLengthOffset = 16;
constexpr std::uint8_t kCalculatedFlags = 0xC0;

class ColumnDecoder {
public:
    ColumnDecoder(MdbHandle& mdb, std::uint64_t fileSize) : mdb_(mdb), jet3_(isJet3(mdb)), fileSize_(fileSize) {}

    // The value of `read` in the row libmdb has just fetched.
    void decode(const ReadColumn& read, Value& out) {
        const MdbColumn& column = *read.column;
        const int size = column.cur_value_len;
        if (read.type == MDB_BOOL && !read.calculated) return out.setInteger(size == 0 ? 1 : 0);
        if (size <= 0) return out.setNull();
        const auto start = static_cast<std::size_t>(column.cur_value_start);
        auto length = static_cast<std::size_t>(size);
        if (column.cur_value_start < 0 || !fitsIn(start, length, static_cast<std::size_t>(mdb_.fmt->pg_size)))
            refuseDamaged("record (a value lies outside its page)");
        const std::uint8_t* p = mdb_.pg_buf + start;
        if (read.calculated && read.type != MDB_MEMO) {
            if (!unwrapCalculated(p, length)) return out.setNull();
            if (read.type == MDB_BOOL) return out.setInteger(p[0] != 0 ? 1 : 0);
            if (read.type == MDB_NUMERIC)
                return decodeCalculatedDecimal(need(p, length, kCalculatedDecimalSize), out, text_);
        }
        switch (read.type) {
        case MDB_BYTE: return out.setInteger(p[0]);
        case MDB_INT: return out.setInteger(static_cast<std::int16_t>(readLe16(need(p, length, 2))));
        case MDB_LONGINT: return out.setInteger(static_cast<std::int32_t>(readLe32(need(p, length, 4))));
        case kLargeNumber: return out.setInteger(static_cast<std::int64_t>(readLe64(need(p, length, 8))));
        case MDB_MONEY:
            return out.setNumber(static_cast<double>(static_cast<std::int64_t>(readLe64(need(p, length, 8)))) /
                                 10000.0);
        case MDB_FLOAT: {
            float f;
            const std::uint32_t bits = readLe32(need(p, length, 4));
            std::memcpy(&f, &bits, sizeof f);
            return out.setNumber(f);
        }
        case MDB_DOUBLE: return out.setNumber(doubleFromBits(readLe64(need(p, length, 8))));
        case MDB_DATETIME: return decodeDateTime(doubleFromBits(readLe64(need(p, length, 8))), out);
        case kExtendedDateTime: return decodeExtendedDate(need(p, length, kExtendedDateSize), out);
        case MDB_TEXT: return decodeText(p, length, out);
        case MDB_MEMO: {
            longValue_.clear();
            if (!readLongValue(mdb_, p, length, fileSize_, longValue_)) return out.setNull();
            const auto* contents = reinterpret_cast<const std::uint8_t*>(longValue_.data());
            std::size_t contentsLength = longValue_.size();
            if (read.calculated && !unwrapCalculated(contents, contentsLength)) return out.setNull();
            return decodeText(contents, contentsLength, out);
        }
        case MDB_OLE:
            longValue_.clear();
            if (!readLongValue(mdb_, p, length, fileSize_, longValue_)) return out.setNull();
            return out.setText(longValue_);
        case MDB_REPID:
            text_ = guidText(need(p, length, kGuidSize));
            return out.setText(text_);
        case MDB_NUMERIC: return decodeStoredDecimal(need(p, length, kDecimalSize), decimalScale(column), out, text_);
        default: return out.setText(std::string_view(reinterpret_cast<const char*>(p), length));  // Binary
        }
    }

private:
    // Moves `p` and `length` from a calculated value's wrapper to the value
    // in it; false when it holds none.
    static bool unwrapCalculated(const std::uint8_t*& p, std::size_t& length) {
        const std::uint32_t valueLength = readLe32(need(p, length, kCalculatedHeadSize) + kCalculatedLengthOffset);
        if (valueLength > length - kCalculatedHeadSize)
            refuseDamaged("record (a calculated value is longer than its field)");
        p += kCalculatedHeadSize;
        length = valueLength;
        return length > 0;
    }

    // Jet 3 text goes as stored, for the driver to read in its code page.
    void decodeText(const std::uint8_t* p, std::size_t length, Value& out) {
        if (jet3_) return out.setText(std::string_view(reinterpret_cast<const char*>(p), length));
        text_.clear();
        appendJet4Text(text_, p, length);
        out.setText(text_);
    }

    static const std::uint8_t* need(const std::uint8_t* p, std::size_t length, std::size_t wanted) {
        if (length < wanted) refuseDamaged("record (a value is shorter than its type)");
        return p;
    }

    MdbHandle& mdb_;
    bool jet3_;
    std::uint64_t fileSize_;
    std::string text_;
    std::string longValue_;
};

// The table definition's bytes, its pages joined: the first whole, each
// continuation page (u32 at 4 names the next, 0 after the last) from byte 8
// on, as libmdb reads them. Uses libmdb's page buffer.
constexpr std::size_t kDefinitionPageLink = 4;
constexpr std::size_t kDefinitionPageHead = 8;

std::string tableDefinitionBytes(MdbHandle& mdb, const MdbCatalogEntry& entry) {
    const auto pageSize = static_cast<std::size_t>(mdb.fmt->pg_size);
    std::string bytes;
    std::unordered_set<std::uint32_t> visited;
    for (auto page = static_cast<std::uint32_t>(entry.table_pg); page != 0;) {
        if (!visited.insert(page).second) refuseDamaged("table definition (its pages run in a circle)");
        if (mdb_read_pg(&mdb, page) != static_cast<ssize_t>(pageSize)) refuseDamaged("table definition");
        const char* at = reinterpret_cast<const char*>(mdb.pg_buf);
        const std::size_t from = bytes.empty() ? 0 : kDefinitionPageHead;
        bytes.append(at + from, pageSize - from);
        page = readLe32(mdb.pg_buf + kDefinitionPageLink);
    }
    return bytes;
}

// The numbers of the table's calculated columns, from the flags of its
// column entries (after the table's header and its real indexes' entries).
std::unordered_set<int> calculatedColumns(MdbHandle& mdb, const MdbTableDef& table) {
    std::unordered_set<int> calculated;
    if (mdb.f->jet_version < MDB_VER_ACCDB_2010) return calculated;
    const MdbFormatConstants& format = *mdb.fmt;
    const std::string definition = tableDefinitionBytes(mdb, *table.entry);
    const std::size_t first = format.tab_cols_start_offset + table.num_real_idxs * std::size_t{format.tab_ridx_entry_size};
    for (std::size_t i = 0; i < table.num_cols; ++i) {
        const std::size_t entry = first + i * format.tab_col_entry_size;
        if (!fitsIn(entry, format.tab_col_entry_size, definition.size()))
            refuseDamaged("table definition (its columns run past its pages)");
        const auto* at = reinterpret_cast<const std::uint8_t*>(definition.data()) + entry;
        if ((at[format.col_flags_offset + 1] & kCalculatedFlags) != 0) calculated.insert(readLe16(at + format.col_num_offset));
    }
    return calculated;
}

// The type a calculated column's values are stored in: its ResultType
// property, or the column's own type where that names none.
int resultType(const MdbColumn& column) {
    const char* property = mdb_col_get_prop(&column, "ResultType");
    const int type = property ? std::atoi(property) : 0;
    return type > 0 ? type : column.col_type;
}

// A table's columns: those whose values are sent, and those of no field
// kind, left out.
struct TableColumns {
    std::vector<ReadColumn> sent;
    std::vector<ReadColumn> leftOut;
};

TableColumns columnsOf(MdbHandle& mdb, const MdbTableDef& table) {
    const std::unordered_set<int> calculated = calculatedColumns(mdb, table);
    TableColumns columns;
    for (unsigned i = 0; i < table.num_cols; ++i) {
        ReadColumn read;
        read.column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        read.calculated = calculated.count(read.column->col_num) != 0;
        read.type = read.calculated ? resultType(*read.column) : read.column->col_type;
        read.kind = kindOfType(read.type, read.column->is_long_auto != 0);
        (read.kind == ftUnknown ? columns.leftOut : columns.sent).push_back(read);
    }
    return columns;
}

// The 'F' message: the fields, how their text is stored, the columns left
// out and the record count.
void sendFields(const MdbHandle& mdb, const MdbTableDef& table, const TableColumns& columns, StreamOutput& out) {
    ValueStreamWriter w;
    w.u32(static_cast<std::uint32_t>(columns.sent.size()));
    for (const ReadColumn& read : columns.sent) {
        const MdbColumn& column = *read.column;
        w.str(column.name);
        w.u8(read.kind);
        w.u8(static_cast<std::uint8_t>(read.type));
        w.u16(static_cast<std::uint16_t>(column.col_size));
        w.u8(static_cast<std::uint8_t>(read.type == MDB_NUMERIC && !read.calculated ? decimalScale(column) : 0));
    }
    w.u8(isJet3(mdb) ? 1 : 0);
    w.u16(isJet3(mdb) ? mdb.f->code_page : 0);
    w.u32(static_cast<std::uint32_t>(columns.leftOut.size()));
    for (const ReadColumn& read : columns.leftOut) {
        w.str(read.column->name);
        w.str(leftOutReason(read.type));
    }
    w.u64(table.num_rows);
    out.send(Reply::Fields, w);
}

// The 'D' or 'V' message of damage the reader stepped around.
void sendDamage(Reply kind, const Refusal& damage, StreamOutput& out,
                const std::function<void(ValueStreamWriter&)>& more) {
    ValueStreamWriter w;
    w.u16(static_cast<std::uint16_t>(damage.status));
    w.str(damage.problem);
    more(w);
    out.send(kind, w);
}

// Runs `write`; a refusal it throws goes into the answer in place of the
// rest of it.
template <typename Write>
void answer(StreamOutput& out, Write write) {
    try {
        write();
    } catch (const Refusal& refusal) {
        ValueStreamWriter w;
        w.u16(static_cast<std::uint16_t>(refusal.status));
        w.str(refusal.problem);
        out.send(Reply::Refusal, w);
    }
    out.flush();
}

}  // namespace

struct DatabaseReader::Open {
    std::unique_ptr<MdbHandle, MdbCloser> mdb;
    std::uint64_t fileSize = 0;
};

DatabaseReader::DatabaseReader(std::string path) : path_(std::move(path)) {}

DatabaseReader::~DatabaseReader() = default;

DatabaseReader::Open& DatabaseReader::open() {
    if (open_) return *open_;
    auto opened = std::make_unique<Open>();
    opened->mdb = openWithLibmdb(path_, pageKey_);
    std::error_code error;
    opened->fileSize = std::filesystem::file_size(path_, error);
    if (error) throw Refusal{EngineStatus::CannotOpenFile, "The size of the database file cannot be read."};
    open_ = std::move(opened);
    return *open_;
}

void DatabaseReader::sendTableList(StreamOutput& out) {
    answer(out, [&] {
        MdbHandle& mdb = *open().mdb;
        ValueStreamWriter w;
        const std::vector<MdbCatalogEntry*> tables = userTables(mdb);
        w.u32(static_cast<std::uint32_t>(tables.size()));
        for (const MdbCatalogEntry* entry : tables) w.str(entry->object_name);
        w.u64(catalogCount(mdb));
        w.u64(mdb.num_catalog);
        out.send(Reply::TableList, w);
    });
}

void DatabaseReader::sendTable(const std::string& tableName, StreamOutput& out) {
    answer(out, [&] {
        Open& database = open();
        MdbHandle& mdb = *database.mdb;
        MdbCatalogEntry& entry = findUserTable(mdb, tableName);
        std::unique_ptr<MdbTableDef, TableDefFreer> table(mdb_read_table(&entry));
        if (!table || !mdb_read_columns(table.get())) refuseDamaged("table definition");

        const TableColumns columns = columnsOf(mdb, *table);
        sendFields(mdb, *table, columns, out);

        ValueStreamWriter w;
        ColumnDecoder decoder(mdb, database.fileSize);
        Value value;
        std::uint64_t rowCount = 0;
        // libmdb walks the data pages upwards and each page's rows in
        // order; a walk that goes back goes round in circles and is cut
        // off here, not by memory.
        std::optional<std::pair<std::uint32_t, unsigned>> lastRow;
        std::optional<std::string> walkEnd;  // what stopped the walk early
        // libmdb reads the page a file cut inside as if it were whole, its
        // rows (which lie at the page's end) from whatever its buffer held.
        const std::uint64_t wholePages = database.fileSize / static_cast<std::uint64_t>(mdb.fmt->pg_size);
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            const std::pair<std::uint32_t, unsigned> row{table->cur_phys_pg, table->cur_row};
            if (row.first >= wholePages) {
                walkEnd = "data pages (the file ends inside one)";
                break;
            }
            if (lastRow && row <= *lastRow) {
                walkEnd = "data pages (the walk through them goes back)";
                break;
            }
            lastRow = row;
            for (std::uint32_t i = 0; i < columns.sent.size(); ++i) {
                // A value that cannot be read goes as null, told before its row.
                try {
                    decoder.decode(columns.sent[i], value);
                } catch (const Refusal& damage) {
                    value.setNull();
                    sendDamage(Reply::LostValue, damage, out, [&](ValueStreamWriter& more) { more.u32(i); });
                }
                w.value(columns.sent[i].kind, value);
            }
            out.send(Reply::Row, w);
            ++rowCount;
        }
        // libmdb stops quietly at a page it cannot read; the count in the
        // table definition tells a cut-off walk from a complete one. More
        // rows than it counts are the table's: Access lets the count go
        // stale, and the driver says so.
        if (!walkEnd && rowCount < table->num_rows) walkEnd = "record count (the data pages hold fewer records)";
        if (walkEnd) {
            const std::uint64_t lost = rowCount < table->num_rows ? table->num_rows - rowCount : 0;
            sendDamage(Reply::LostRecords, Refusal{EngineStatus::DamagedData, damageText(*walkEnd)}, out,
                       [&](ValueStreamWriter& more) { more.u64(lost); });
        }
        out.send(Reply::End, w);
    });
}

}  // namespace engine::mdb_reader
