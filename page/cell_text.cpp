#include "page/cell_text.h"

#include <charconv>
#include <cstdio>

#include "engine/code_page.h"

namespace page {

using engine::Value;

namespace {

void appendInteger(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void appendPadded(std::string& out, std::int64_t v, int width) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    out.append(buf, static_cast<std::size_t>(n));
}

void appendMarker(std::string& out, engine::TFieldType kind, bool hasContent) {
    std::string marker = "(";
    marker += engine::fieldTypeName(kind);
    marker += ')';
    if (hasContent)
        for (char& c : marker)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += marker;
}

void appendDate(std::string& out, const engine::CivilDate& d) {
    appendInteger(out, d.month);
    out += '/';
    appendInteger(out, d.day);
    out += '/';
    appendPadded(out, d.year, 4);
}

void appendTime(std::string& out, std::int32_t ms) {
    const int s = ms / 1000;
    appendInteger(out, s / 3600);
    out += ':';
    appendPadded(out, (s / 60) % 60, 2);
    out += ':';
    appendPadded(out, s % 60, 2);
}

}  // namespace

// Simple renderings; the exact regional forms replace these.
void appendDisplayText(std::string& out, engine::TFieldType kind, const Value& v,
                       const RegionalSettings&) {
    using namespace engine;
    if (kind == ftBytes || kind == ftVarBytes || isBlobKind(kind)) {
        appendMarker(out, kind, !v.isNull());
        return;
    }
    if (v.state == Value::State::BcdOverflow) {
        out += "BCD overflow";
        return;
    }
    if (v.isNull()) return;
    switch (kind) {
    case ftString: case ftFixedChar: case ftWideString: out += v.text; break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        appendInteger(out, v.integer);
        break;
    case ftBoolean: out += v.integer != 0 ? "True" : "False"; break;
    case ftBCD: {
        char buf[40];
        const int n = std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v.integer) / 10000.0);
        out.append(buf, static_cast<std::size_t>(n));
        break;
    }
    case ftFloat: case ftCurrency: {
        char buf[40];
        const int n = std::snprintf(buf, sizeof buf, "%.15g", v.number);
        out.append(buf, static_cast<std::size_t>(n));
        break;
    }
    case ftDate: appendDate(out, v.date); break;
    case ftTime: appendTime(out, v.msOfDay); break;
    case ftDateTime: case ftTimeStamp:
        appendDate(out, v.date);
        if (v.msOfDay >= 1000) {
            out += ' ';
            appendTime(out, v.msOfDay);
        }
        break;
    default: break;
    }
}

}  // namespace page
