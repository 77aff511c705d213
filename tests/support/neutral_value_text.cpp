#include "support/neutral_value_text.h"

#include <cstdio>

namespace testing_support {

namespace {

std::string format(const char* pattern, auto... args) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, pattern, args...);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string dateText(const engine::CivilDate& d) { return format("%04d-%02d-%02d", d.year, d.month, d.day); }

std::string timeText(std::int32_t ms) {
    return format("%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

}  // namespace

std::string neutralText(engine::TFieldType kind, const engine::Value& v) {
    using namespace engine;
    if (kind == ftBytes || kind == ftVarBytes || isBlobKind(kind)) return v.isNull() ? "null" : "content";
    if (v.isNull()) return "null";
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: return std::string(v.text);
    case ftBoolean: return v.integer != 0 ? "true" : "false";
    case ftFloat: case ftCurrency: return format("%.15g", v.number);
    case ftDate: return dateText(v.date);
    case ftTime: return timeText(v.msOfDay);
    case ftDateTime: case ftTimeStamp: return dateText(v.date) + " " + timeText(v.msOfDay);
    default: return std::to_string(v.integer);
    }
}

std::vector<std::vector<std::string>> neutralCells(engine::TTable& table) {
    std::vector<std::vector<std::string>> rows(1);
    for (int i = 0; i < table.FieldCount(); ++i) rows[0].push_back(table.Fields(i).FieldName());
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < table.FieldCount(); ++i)
            row.push_back(neutralText(table.Fields(i).DataType(), table.Fields(i).GetValue()));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace testing_support
