// The text formats: CSV (RFC 4180: a header row of field names, CR LF,
// quotes only where a cell needs them, null as an empty cell) and JSON Lines
// (one object per record, field names as keys, a name given twice made
// unique as in SQLite, "NAME-2"; typed values, null as null).
// Both are UTF-8 and go to a sink in pieces as they are built.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "export/export_writer.h"
#include "export/text_cell.h"

namespace exports {

using ByteSink = std::function<void(std::string_view bytes)>;

// Collects output and hands it to the sink in large pieces.
class SinkBuffer {
public:
    explicit SinkBuffer(ByteSink sink) : sink_(std::move(sink)) {}
    std::string& text() { return text_; }
    void handOnIfLarge();
    void handOn();

private:
    ByteSink sink_;
    std::string text_;
};

class CsvWriter : public ExportWriter {
public:
    explicit CsvWriter(ByteSink sink, BlobFiles* blobs = nullptr) : out_(std::move(sink)), blobs_(blobs) {}
    void beginTable(const ExportTable& table) override;
    void writeRecord(ExportRecord& record) override;
    void endTable() override { out_.handOn(); }

private:
    void appendCell(std::string_view text);

    SinkBuffer out_;
    BlobFiles* blobs_;
    std::vector<engine::TFieldType> kinds_;
    TextCell cell_;
};

class JsonLinesWriter : public ExportWriter {
public:
    explicit JsonLinesWriter(ByteSink sink, BlobFiles* blobs = nullptr) : out_(std::move(sink)), blobs_(blobs) {}
    void beginTable(const ExportTable& table) override;
    void writeRecord(ExportRecord& record) override;
    void endTable() override { out_.handOn(); }

private:
    SinkBuffer out_;
    BlobFiles* blobs_;
    std::vector<engine::TFieldType> kinds_;
    // Each field's key, quoted, with its colon: "NAME":
    std::vector<std::string> keys_;
    TextCell cell_;
};

// A JSON string literal of UTF-8 text, quotes included.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace exports
