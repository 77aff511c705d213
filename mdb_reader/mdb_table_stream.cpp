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
//
//   Date/Time: days since 30 Dec 1899. The whole part (toward zero) is the
//     day and the fraction's absolute value the time of day, so -1.25 is
//     29 Dec 1899 06:00. Real files hold years 632 and 9999 this way.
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
// Unverified: Decimal with a scale above 4 (no real file); Binary and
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
#include <memory>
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

// Decimal into the fixed-point form (value x 10 000); too large a value
// overflows the way a BCD field does.
void decodeDecimal(const std::uint8_t* p, int scale, Value& out) {
    using U128 = unsigned __int128;
    U128 magnitude = 0;
    for (int word = 0; word < 4; ++word) magnitude = (magnitude << 32) | readLe32(p + 1 + 4 * word);
    constexpr int kFixedScale = 4;
    if (scale < 0 || scale > 38) return out.setBcdOverflow();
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
    out.setInteger((p[0] & 0x80) != 0 ? -value : value);
}

bool isJet3(const MdbHandle& mdb) { return mdb.f->jet_version == MDB_VER_JET3; }

TFieldType kindOfColumn(const MdbColumn& column) {
    switch (column.col_type) {
    case MDB_BOOL: return ftBoolean;
    case MDB_BYTE: case MDB_INT: return ftSmallint;
    case MDB_LONGINT: return column.is_long_auto ? ftAutoInc : ftInteger;
    case MDB_MONEY: return ftCurrency;
    case MDB_FLOAT: case MDB_DOUBLE: return ftFloat;
    case MDB_DATETIME: return ftDateTime;
    case MDB_BINARY: return ftVarBytes;
    case MDB_TEXT: return ftString;
    case MDB_OLE: return ftBlob;
    case MDB_MEMO: return ftMemo;
    case MDB_REPID: return ftGuid;
    case MDB_NUMERIC: return ftBCD;
    default: return ftUnknown;  // complex columns: no field class
    }
}

// Why a column of no field kind is left out.
std::string leftOutReason(const MdbColumn& column) {
    if (column.col_type == MDB_COMPLEX)
        return "it is an attachment or multi-valued column, whose values this program does not read";
    return "its column type " + vel::hexByte(static_cast<std::uint8_t>(column.col_type)) +
           " is not one this program reads";
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableDefFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

std::unique_ptr<MdbHandle, MdbCloser> openWithLibmdb(const std::string& path) {
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) refuseDamaged("database header");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) refuseDamaged("table catalog");
    return mdb;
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

class ColumnDecoder {
public:
    ColumnDecoder(MdbHandle& mdb, std::uint64_t fileSize) : mdb_(mdb), jet3_(isJet3(mdb)), fileSize_(fileSize) {}

    // The value of `column` in the row libmdb has just fetched.
    void decode(const MdbColumn& column, Value& out) {
        const int size = column.cur_value_len;
        if (column.col_type == MDB_BOOL) return out.setInteger(size == 0 ? 1 : 0);
        if (size <= 0) return out.setNull();
        const auto start = static_cast<std::size_t>(column.cur_value_start);
        const auto length = static_cast<std::size_t>(size);
        if (column.cur_value_start < 0 || !fitsIn(start, length, static_cast<std::size_t>(mdb_.fmt->pg_size)))
            refuseDamaged("record (a value lies outside its page)");
        const std::uint8_t* p = mdb_.pg_buf + start;
        switch (column.col_type) {
        case MDB_BYTE: return out.setInteger(p[0]);
        case MDB_INT: return out.setInteger(static_cast<std::int16_t>(readLe16(need(p, length, 2))));
        case MDB_LONGINT: return out.setInteger(static_cast<std::int32_t>(readLe32(need(p, length, 4))));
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
        case MDB_TEXT: return decodeText(p, length, out);
        case MDB_MEMO:
            longValue_.clear();
            if (!readLongValue(mdb_, p, length, fileSize_, longValue_)) return out.setNull();
            return decodeText(reinterpret_cast<const std::uint8_t*>(longValue_.data()), longValue_.size(), out);
        case MDB_OLE:
            longValue_.clear();
            if (!readLongValue(mdb_, p, length, fileSize_, longValue_)) return out.setNull();
            return out.setText(longValue_);
        case MDB_REPID:
            text_ = guidText(need(p, length, kGuidSize));
            return out.setText(text_);
        case MDB_NUMERIC: return decodeDecimal(need(p, length, kDecimalSize), decimalScale(column), out);
        default: return out.setText(std::string_view(reinterpret_cast<const char*>(p), length));  // Binary
        }
    }

private:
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

// A table's columns: those whose values are sent, with their kinds, and
// those of no field kind, left out.
struct TableColumns {
    std::vector<const MdbColumn*> sent;
    std::vector<TFieldType> kinds;
    std::vector<const MdbColumn*> leftOut;
};

TableColumns columnsOf(const MdbTableDef& table) {
    TableColumns columns;
    for (unsigned i = 0; i < table.num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        const TFieldType kind = kindOfColumn(*column);
        if (kind == ftUnknown) {
            columns.leftOut.push_back(column);
            continue;
        }
        columns.sent.push_back(column);
        columns.kinds.push_back(kind);
    }
    return columns;
}

// The 'F' message: the fields, how their text is stored, the columns left
// out and the record count.
void sendFields(const MdbHandle& mdb, const MdbTableDef& table, const TableColumns& columns, StreamOutput& out) {
    ValueStreamWriter w;
    w.u32(static_cast<std::uint32_t>(columns.sent.size()));
    for (std::size_t i = 0; i < columns.sent.size(); ++i) {
        const MdbColumn& column = *columns.sent[i];
        w.str(column.name);
        w.u8(columns.kinds[i]);
        w.u8(static_cast<std::uint8_t>(column.col_type));
        w.u16(static_cast<std::uint16_t>(column.col_size));
        w.u8(static_cast<std::uint8_t>(column.col_type == MDB_NUMERIC ? decimalScale(column) : 0));
    }
    w.u8(isJet3(mdb) ? 1 : 0);
    w.u16(isJet3(mdb) ? mdb.f->code_page : 0);
    w.u32(static_cast<std::uint32_t>(columns.leftOut.size()));
    for (const MdbColumn* column : columns.leftOut) {
        w.str(column->name);
        w.str(leftOutReason(*column));
    }
    w.u64(table.num_rows);
    out.send(Reply::Fields, w);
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
    opened->mdb = openWithLibmdb(path_);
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

        const TableColumns columns = columnsOf(*table);
        sendFields(mdb, *table, columns, out);

        ValueStreamWriter w;
        ColumnDecoder decoder(mdb, database.fileSize);
        Value value;
        std::uint64_t rowCount = 0;
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            // A walk that goes round in circles is cut off here, not by memory.
            if (rowCount == table->num_rows) refuseDamaged("record count (the data pages hold more records)");
            for (std::size_t i = 0; i < columns.sent.size(); ++i) {
                decoder.decode(*columns.sent[i], value);
                w.value(columns.kinds[i], value);
            }
            out.send(Reply::Row, w);
            ++rowCount;
        }
        // libmdb stops quietly at a page it cannot read; the count in the
        // table definition tells a cut-off walk from a complete one.
        if (rowCount < table->num_rows) refuseDamaged("record count (the data pages hold fewer records)");
        out.send(Reply::End, w);
    });
}

}  // namespace engine::mdb_reader
