#include "engine/drivers/access/value_stream.h"

#include "engine/byte_reader.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

void tag(ValueStreamWriter& w, ValueTag t) { w.u8(static_cast<std::uint8_t>(t)); }

}  // namespace

void ValueStreamWriter::value(TFieldType kind, const Value& v) {
    if (v.state == Value::State::Null) return tag(*this, ValueTag::Null);
    if (v.state == Value::State::BcdOverflow) return tag(*this, ValueTag::BcdOverflow);
    if (hasContents(kind)) {
        tag(*this, ValueTag::Contents);
        return str(v.text);
    }
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
        tag(*this, ValueTag::Text);
        return str(v.text);
    case ftFloat: case ftCurrency:
        tag(*this, ValueTag::Number);
        return f64(v.number);
    case ftBCD:
        if (v.digits.empty()) break;
        tag(*this, ValueTag::Decimal);
        i64(v.integer);
        return str(v.digits);
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        tag(*this, ValueTag::DateTime);
        i32(v.date.year);
        u8(v.date.month);
        u8(v.date.day);
        return i32(v.msOfDay);
    default: break;
    }
    tag(*this, ValueTag::Integer);
    i64(v.integer);
}

std::string_view ValueStreamReader::take(std::size_t n) {
    if (!fitsIn(pos_, n, bytes_.size())) tableDamaged("database reader output", path_);
    const std::string_view s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
}

void ValueStreamReader::value(Value& v) {
    switch (static_cast<ValueTag>(u8())) {
    case ValueTag::Null: return v.setNull();
    case ValueTag::Text: return v.setText(str());
    case ValueTag::Integer: return v.setInteger(i64());
    case ValueTag::Number: return v.setNumber(f64());
    case ValueTag::DateTime: {
        CivilDate d;
        d.year = i32();
        d.month = u8();
        d.day = u8();
        return v.setDateTime(d, i32());
    }
    case ValueTag::Contents: return v.setText(str());
    case ValueTag::BcdOverflow: return v.setBcdOverflow();
    case ValueTag::Decimal: {
        const std::int64_t scaled = i64();
        return v.setBcd(scaled, str());
    }
    }
    tableDamaged("database reader output", path_);
}

}  // namespace engine
