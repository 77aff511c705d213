#include "export/text_writers.h"

#include "export/unique_names.h"

namespace exports {

namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

bool csvNeedsQuotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

void SinkBuffer::handOnIfLarge() {
    if (text_.size() >= kPieceBytes) handOn();
}

void SinkBuffer::handOn() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
}

void CsvWriter::appendCell(std::string_view text) {
    std::string& out = out_.text();
    if (!csvNeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
        out += text.substr(0, quote + 1);
        out += '"';
    }
    out += text;
    out += '"';
}

void CsvWriter::beginTable(const ExportTable& table) {
    kinds_.clear();
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (i > 0) out_.text() += ',';
        appendCell(table.fields[i].name);
        kinds_.push_back(table.fields[i].type);
    }
    out_.text() += "\r\n";
}

void CsvWriter::writeRecord(ExportRecord& record) {
    const std::size_t start = out_.text().size();
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (i > 0) out_.text() += ',';
        readTextCell(record, i, kinds_[i], blobs_, cell_);
        appendCell(cell_.text);
    }
    // One empty cell would make an empty line, which readers skip as no
    // record at all.
    if (out_.text().size() == start) out_.text() += "\"\"";
    out_.text() += "\r\n";
    out_.handOnIfLarge();
}

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
        } else {
            out += c;
        }
    }
    out += '"';
}

void JsonLinesWriter::beginTable(const ExportTable& table) {
    kinds_.clear();
    keys_.clear();
    // A JSON reader keeps one value of a key given twice.
    UniqueNames keys;
    for (const engine::FieldDef& field : table.fields) {
        kinds_.push_back(field.type);
        std::string key;
        appendJsonString(key, keys.claim(field.name));
        keys_.push_back(key + ':');
    }
}

void JsonLinesWriter::writeRecord(ExportRecord& record) {
    std::string& out = out_.text();
    out += '{';
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (i > 0) out += ',';
        out += keys_[i];
        readTextCell(record, i, kinds_[i], blobs_, cell_);
        switch (cell_.type) {
        case TextCell::Type::Null: out += "null"; break;
        case TextCell::Type::String: appendJsonString(out, cell_.text); break;
        case TextCell::Type::Number: case TextCell::Type::Boolean: out += cell_.text; break;
        }
    }
    out += "}\n";
    out_.handOnIfLarge();
}

}  // namespace exports
