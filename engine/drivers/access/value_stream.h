// Field values as a byte stream, for a driver whose table is read by a
// helper program (mdb_reader_protocol.h) that hands the values over a socket.
//
//   str    u32 size, then the bytes
//   value  u8 tag (ValueTag), then
//            Text        str (UTF-8)
//            Integer     i64
//            Decimal     i64 (the value x 10 000), str (every digit stored)
//            Number      f64
//            DateTime    i32 year, u8 month, u8 day, i32 ms of day
//            Contents    str: the bytes of a memo, BLOB or byte value (a
//                        text memo's as its text values are sent)
//            Null, BcdOverflow: nothing
//
// Integers are in host order: both ends are built from this tree for the
// same machine.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/field_type.h"
#include "engine/value.h"

namespace engine {

enum class ValueTag : std::uint8_t { Null, Text, Integer, Number, DateTime, Contents, BcdOverflow, Decimal };

class ValueStreamWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { raw(&v, sizeof v); }
    void u32(std::uint32_t v) { raw(&v, sizeof v); }
    void i32(std::int32_t v) { raw(&v, sizeof v); }
    void i64(std::int64_t v) { raw(&v, sizeof v); }
    void u64(std::uint64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s);
    }
    // The value of a field of `kind`, tagged; a memo, BLOB or byte value
    // holds its contents as its text.
    void value(TFieldType kind, const Value& v);

    // What was written since the last clear().
    std::string_view bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    void raw(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
    std::string bytes_;
};

// Reads one message the writer made. Running past its end means the message
// is not one a reader writes: a damaged-table error naming `path`.
class ValueStreamReader {
public:
    ValueStreamReader(std::string_view bytes, std::string_view path) : bytes_(bytes), path_(path) {}
    bool atEnd() const { return pos_ == bytes_.size(); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
    std::uint16_t u16() { return rawAs<std::uint16_t>(); }
    std::uint32_t u32() { return rawAs<std::uint32_t>(); }
    std::int32_t i32() { return rawAs<std::int32_t>(); }
    std::int64_t i64() { return rawAs<std::int64_t>(); }
    std::uint64_t u64() { return rawAs<std::uint64_t>(); }
    double f64() { return rawAs<double>(); }
    // Points into the stream's bytes.
    std::string_view str() { return take(u32()); }
    // A tagged value; text, and the contents of a memo, BLOB or byte value,
    // point into the stream's bytes.
    void value(Value& v);

private:
    template <typename T>
    T rawAs() {
        T v;
        std::memcpy(&v, take(sizeof v).data(), sizeof v);
        return v;
    }
    std::string_view take(std::size_t n);

    std::string_view bytes_;
    std::string_view path_;
    std::size_t pos_ = 0;
};

}  // namespace engine
