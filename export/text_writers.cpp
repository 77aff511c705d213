#include "export/text_writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>

#include "common/binary_text.h"
#include "common/unique_names.h"
#include "export/value_text.h"

namespace exports {

using vel::putBytes;

namespace {

constexpr std::size_t kQuotes = 2;
constexpr std::size_t kMostIntegerBytes = 20;  // "-9223372036854775808"
constexpr std::size_t kMostLogicalBytes = 5;   // "false", "null"
// Before a record's first cell, between two cells, and after the last: '{',
// ',', and "\"\"\r\n" (a CSV record of one empty cell) or "}\n".
constexpr std::size_t kRecordStartBytes = 1;
constexpr std::size_t kSeparatorBytes = 1;
constexpr std::size_t kRecordEndBytes = 4;

// The forms of a Text or Bytes cell's text in `syntax`.
const ByteForms& formsOf(const Cell& cell, TextSyntax syntax) {
    return (cell.forms ? *cell.forms : utf8Forms()).in(syntax);
}

// An integer cell's text: the stored digits where the reader gave them,
// else written from the number.
char* writeInteger(char* p, const Cell& cell) {
    if (!cell.text.empty()) return putBytes(p, cell.text);
    return std::to_chars(p, p + kMostIntegerBytes, cell.integer).ptr;
}

// `text` as a CSV cell: quoted where it holds the separator, a quote or a
// line end, its quotes doubled by their forms. Quotes are rare: the text is
// written first and moved on by one byte only when it needs them. The forms
// know the comma; another separator looks at the written text.
char* writeCsvText(char* p, const ByteForms& forms, std::string_view text, char separator) {
    bool quoted = false;
    char* end = forms.write(p, text, quoted);
    if (separator != ',')
        quoted = std::any_of(p, end, [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; });
    if (!quoted) return end;
    std::memmove(p + 1, p, static_cast<std::size_t>(end - p));
    *p = '"';
    end[1] = '"';
    return end + 2;
}

// `text` as a JSON string, quotes included.
char* writeJsonString(char* p, const ByteForms& forms, std::string_view text) {
    bool quoted = false;
    *p++ = '"';
    p = forms.write(p, text, quoted);
    *p++ = '"';
    return p;
}

// ASCII that no syntax escapes (a number JSON cannot hold) in quotes.
template <typename Write>
char* inQuotes(char* p, Write&& write) {
    *p++ = '"';
    p = write(p);
    *p++ = '"';
    return p;
}

}  // namespace

void TextWriter::beginTable(const ExportTable& table) {
    cells_.emplace(table);
    const std::string head = header(table);
    if (!head.empty()) sink_(head);
    const std::size_t count = cells_->size();
    labels_.assign(count, 0);
    planned_.assign(count, 0);
    after_.assign(count, 0);
    std::size_t after = kRecordEndBytes;
    for (std::size_t i = count; i-- > 0;) {
        labels_[i] = labelBytes(i);
        after_[i] = after;
        planned_[i] = labels_[i] + cells_->mostBytes(i, syntax_);
        after += kSeparatorBytes + planned_[i];
    }
    mostRecordBytes_ = kRecordStartBytes + after;
}

inline std::size_t TextWriter::mostCellBytes(const Cell& cell) const {
    switch (cell.type) {
    case Cell::Type::Null: return std::max(kMostLogicalBytes, nullBytes_);
    case Cell::Type::Boolean: return kMostLogicalBytes;
    case Cell::Type::Integer: return std::max(cell.text.size(), kMostIntegerBytes) + kQuotes;
    case Cell::Type::Real: return kMostRealBytes + kQuotes;
    case Cell::Type::Decimal: return cell.text.size() + kQuotes;
    case Cell::Type::Text: case Cell::Type::Bytes:
        return (cell.plain ? cell.text.size() : formsOf(cell, syntax_).mostBytes(cell.text.size())) + kQuotes;
    }
    return 0;
}

// Inline, with the writer's choice by the cell's type folded into the cell
// reader's choice of the stored cell's kind.
template <typename Write>
[[gnu::always_inline]] inline char* TextWriter::writeCell(ExportRecord& record, std::size_t field, vel::ByteBuffer& out,
                                                         char* p, Write&& write) const {
    return cells_->take(record, field, [&](const Cell& read) __attribute__((always_inline)) {
        Cell cell = read;
        if (cell.type == Cell::Type::Bytes) {
            std::string& text = record.binaryText();
            text.clear();
            if (blobs_)
                text = blobs_->write(field, record.number(), cell.text);
            else
                vel::appendBase64(text, cell.text);
            cell.text = text;
        }
        const std::size_t most = labels_[field] + mostCellBytes(cell);
        if (most > planned_[field]) {
            out.commit(p);
            p = out.room(most + after_[field]);
        }
        return write(p, cell);
    });
}

std::string csvSeparatorRefusal(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\r' || c == '\n') return "a quote or a line end cannot separate cells";
    // Digits, signs, points, exponents, ISO dates and times, true, false,
    // NaN and Infinity stand without quotes.
    if (byte >= 0x80 || std::isalnum(byte) || std::strchr("+-.:", c) || (byte < 0x20 && c != '\t') || byte == 0x7F)
        return "the cells that are never quoted (numbers, dates, true and false) may hold it";
    return {};
}

std::string TextWriter::quotedName(std::string_view name) const {
    const ByteForms& forms = utf8Forms().in(syntax_);
    std::string quoted(forms.mostBytes(name.size()) + kQuotes, '\0');
    char* p = quoted.data();
    const char* end =
        syntax_ == TextSyntax::Json ? writeJsonString(p, forms, name) : writeCsvText(p, forms, name, separator());
    quoted.resize(static_cast<std::size_t>(end - p));
    return quoted;
}

std::string CsvWriter::header(const ExportTable& table) {
    if (!shape_.header) return {};
    std::string head;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (i > 0) head += shape_.separator;
        head += quotedName(table.fields[i].name);
    }
    return head + "\r\n";
}

void CsvWriter::convertRecord(ExportRecord& record, vel::ByteBuffer& out) const {
    char* p = recordRoom(out);
    const std::size_t start = out.offsetOf(p);
    for (std::size_t i = 0; i < fieldCount(); ++i) {
        if (i > 0) *p++ = shape_.separator;
        p = writeCell(record, i, out, p, [this](char* at, const Cell& cell) __attribute__((always_inline)) {
            switch (cell.type) {
            case Cell::Type::Null: return putBytes(at, shape_.null);
            case Cell::Type::Integer: return writeInteger(at, cell);
            case Cell::Type::Boolean: return putBytes(at, cell.integer ? "true" : "false");
            case Cell::Type::Real: return writeReal(at, cell.real);
            case Cell::Type::Decimal: return putBytes(at, cell.text);
            case Cell::Type::Text: case Cell::Type::Bytes:
                return cell.plain ? putBytes(at, cell.text)
                                  : writeCsvText(at, formsOf(cell, syntax_), cell.text, shape_.separator);
            }
            return at;
        });
    }
    // One empty cell would make an empty line, which readers skip as no
    // record at all.
    if (out.offsetOf(p) == start) p = putBytes(p, "\"\"");
    out.commit(putBytes(p, "\r\n"));
}

std::string JsonLinesWriter::header(const ExportTable& table) {
    keys_.clear();
    // A JSON reader keeps one value of a key given twice.
    vel::UniqueNames keys;
    for (const engine::FieldDef& field : table.fields) keys_.push_back(quotedName(keys.claim(field.name)) + ':');
    return {};
}

void JsonLinesWriter::convertRecord(ExportRecord& record, vel::ByteBuffer& out) const {
    char* p = recordRoom(out);
    *p++ = '{';
    for (std::size_t i = 0; i < fieldCount(); ++i) {
        if (i > 0) *p++ = ',';
        p = writeCell(record, i, out, p, [this, i](char* at, const Cell& cell) __attribute__((always_inline)) {
            at = putBytes(at, keys_[i]);
            switch (cell.type) {
            case Cell::Type::Null: return putBytes(at, "null");
            case Cell::Type::Integer:
                if (integerExactAsDouble(cell.integer)) return writeInteger(at, cell);
                return inQuotes(at, [&cell](char* q) { return writeInteger(q, cell); });
            case Cell::Type::Boolean: return putBytes(at, cell.integer ? "true" : "false");
            case Cell::Type::Real:
                if (std::isfinite(cell.real)) return writeReal(at, cell.real);
                return inQuotes(at, [&cell](char* q) { return writeReal(q, cell.real); });
            case Cell::Type::Decimal:
                if (cell.exactAsDouble) return putBytes(at, cell.text);
                return inQuotes(at, [&cell](char* q) { return putBytes(q, cell.text); });
            case Cell::Type::Text: case Cell::Type::Bytes:
                return cell.plain ? inQuotes(at, [&cell](char* q) { return putBytes(q, cell.text); })
                                  : writeJsonString(at, formsOf(cell, syntax_), cell.text);
            }
            return at;
        });
    }
    out.commit(putBytes(p, "}\n"));
}

}  // namespace exports
