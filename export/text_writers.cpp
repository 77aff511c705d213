#include "export/text_writers.h"

#include <algorithm>
#include <charconv>

#include "common/binary_text.h"
#include "export/unique_names.h"
#include "export/value_text.h"

namespace exports {

namespace {

// An integer cell's text: the stored digits where the reader gave them,
// else written from the number.
void appendInteger(std::string& out, const Cell& cell) {
    if (!cell.digits.empty()) {
        out += cell.digits;
        return;
    }
    const std::int64_t value = cell.integer;
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A cell's text appended at `at` and what follows, cut out to be written
// again in another form.
std::string takeFrom(std::string& out, std::size_t at) {
    std::string text = out.substr(at);
    out.resize(at);
    return text;
}

// The text from `at` on as a CSV cell: quoted where it holds a separator, a
// quote or a line end, with its quotes doubled. The cell is widened in place
// and its bytes moved back from the end, each once.
void quoteCsvCell(std::string& out, std::size_t at) {
    const auto needsQuotes = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
    const auto cell = out.begin() + static_cast<std::ptrdiff_t>(at);
    if (std::none_of(cell, out.end(), needsQuotes)) return;
    const auto quotes = static_cast<std::size_t>(std::count(cell, out.end(), '"'));
    std::size_t from = out.size();
    out.resize(from + quotes + 2);
    std::size_t to = out.size();
    out[--to] = '"';
    while (from > at) {
        const char c = out[--from];
        out[--to] = c;
        if (c == '"') out[--to] = '"';
    }
    out[at] = '"';
}

bool needsJsonEscape(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F;
}

// The text from `at` on as a JSON string.
void quoteJsonString(std::string& out, std::size_t at) {
    for (std::size_t i = at; i < out.size(); ++i) {
        if (needsJsonEscape(out[i])) {
            const std::string text = takeFrom(out, at);
            appendJsonString(out, text);
            return;
        }
    }
    out.insert(at, 1, '"');
    out += '"';
}

}  // namespace

void TextWriter::beginTable(const ExportTable& table) {
    cells_.emplace(table);
    const std::string head = header(table);
    if (!head.empty()) sink_(head);
}

void TextWriter::binaryAsText(ExportRecord& record, std::size_t field, std::string& out, std::size_t at) const {
    const std::string bytes = takeFrom(out, at);
    if (blobs_)
        out += blobs_->write(field, record.number(), bytes);
    else
        vel::appendBase64(out, bytes);
}

std::string CsvWriter::header(const ExportTable& table) {
    std::string head;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (i > 0) head += ',';
        const std::size_t at = head.size();
        head += table.fields[i].name;
        quoteCsvCell(head, at);
    }
    return head + "\r\n";
}

void CsvWriter::convertRecord(ExportRecord& record, std::string& out) const {
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < cells_->size(); ++i) {
        if (i > 0) out += ',';
        const std::size_t at = out.size();
        const Cell cell = cells_->read(record, i, out);
        switch (cell.type) {
        case Cell::Type::Null: case Cell::Type::Decimal: break;
        case Cell::Type::Integer: appendInteger(out, cell); break;
        case Cell::Type::Boolean: out += cell.integer ? "true" : "false"; break;
        case Cell::Type::Real: appendReal(out, cell.real); break;
        case Cell::Type::Text:
            if (!cell.plain) quoteCsvCell(out, at);
            break;
        case Cell::Type::Bytes:
            binaryAsText(record, i, out, at);
            quoteCsvCell(out, at);
            break;
        }
    }
    // One empty cell would make an empty line, which readers skip as no
    // record at all.
    if (out.size() == start) out += "\"\"";
    out += "\r\n";
}

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // The bytes between two escapes go in as one run.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!needsJsonEscape(c)) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string JsonLinesWriter::header(const ExportTable& table) {
    keys_.clear();
    // A JSON reader keeps one value of a key given twice.
    UniqueNames keys;
    for (const engine::FieldDef& field : table.fields) {
        std::string key;
        appendJsonString(key, keys.claim(field.name));
        keys_.push_back(key + ':');
    }
    return {};
}

void JsonLinesWriter::convertRecord(ExportRecord& record, std::string& out) const {
    out += '{';
    for (std::size_t i = 0; i < cells_->size(); ++i) {
        if (i > 0) out += ',';
        out += keys_[i];
        const std::size_t at = out.size();
        const Cell cell = cells_->read(record, i, out);
        switch (cell.type) {
        case Cell::Type::Null: out += "null"; break;
        case Cell::Type::Integer:
            appendInteger(out, cell);
            if (!integerExactAsDouble(cell.integer)) quoteJsonString(out, at);
            break;
        case Cell::Type::Boolean: out += cell.integer ? "true" : "false"; break;
        case Cell::Type::Real:
            if (!appendReal(out, cell.real)) quoteJsonString(out, at);
            break;
        case Cell::Type::Decimal:
            if (!cell.exactAsDouble) quoteJsonString(out, at);
            break;
        case Cell::Type::Text:
            if (cell.plain) {
                out.insert(at, 1, '"');
                out += '"';
            } else {
                quoteJsonString(out, at);
            }
            break;
        case Cell::Type::Bytes:
            binaryAsText(record, i, out, at);
            quoteJsonString(out, at);
            break;
        }
    }
    out += "}\n";
}

}  // namespace exports
