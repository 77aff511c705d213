#include "support/value_description.h"

#include <charconv>
#include <cstdio>

namespace testing_support {

namespace {

std::string dateText(const engine::CivilDate& d) {
    char s[32];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", static_cast<int>(d.year), d.month, d.day);
    return s;
}

std::string timeText(std::int32_t ms) {
    char s[32];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    std::string t = s;
    if (ms % 1000 != 0) {
        std::snprintf(s, sizeof s, ".%03d", ms % 1000);
        t += s;
    }
    return t;
}

}  // namespace

std::string describeValue(engine::TFieldType kind, const engine::Value& value) {
    using namespace engine;
    if (value.state == Value::State::Null) return "null";
    if (value.state == Value::State::BcdOverflow) return "overflow";
    if (value.state == Value::State::NoDate) return "no date";
    if (isBlobKind(kind) || kind == ftBytes || kind == ftVarBytes) return "content";
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: return std::string(value.text);
    case ftBoolean: return value.integer != 0 ? "true" : "false";
    case ftFloat: case ftCurrency: {
        char s[64];
        const auto r = std::to_chars(s, s + sizeof s, value.number);
        return std::string(s, r.ptr);
    }
    case ftDate: return dateText(value.date);
    case ftTime: return timeText(value.msOfDay);
    case ftDateTime: case ftTimeStamp: return dateText(value.date) + " " + timeText(value.msOfDay);
    default: return std::to_string(value.integer);
    }
}

std::vector<std::string> describeFields(engine::TTable& table) {
    std::vector<std::string> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        fields.push_back(table.Fields(i).FieldName() + ":" +
                         std::string(engine::fieldTypeName(table.Fields(i).DataType())));
    return fields;
}

std::vector<std::vector<std::string>> describeRecords(engine::TTable& table) {
    std::vector<std::vector<std::string>> records;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> record;
        for (int i = 0; i < table.FieldCount(); ++i)
            record.push_back(describeValue(table.Fields(i).DataType(), table.Fields(i).GetValue()));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace testing_support
