// The text formats: CSV (RFC 4180: a header row of field names, CR LF,
// quotes only where a cell needs them, null as an empty cell) and JSON Lines
// (one object per record, field names as keys, a name given twice made
// unique as in SQLite, "NAME-2"; typed values, null as null).
// Both are UTF-8 and go to a sink in pieces as they are built.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/blob_files.h"
#include "export/export_cell.h"
#include "export/export_writer.h"

namespace exports {

using ByteSink = std::function<void(std::string_view bytes)>;

// What both text formats share: the sink, the cells, and binary values as
// base64 text or, with `blobs`, as files whose paths are the text.
class TextWriter : public ExportWriter {
public:
    TextWriter(ByteSink sink, BlobFiles* blobs) : sink_(std::move(sink)), blobs_(blobs) {}
    void beginTable(const ExportTable& table) override;
    void takeRecords(std::string_view converted, std::uint64_t) override { sink_(converted); }
    void endTable() override {}
    // Files named by record number need the walk in order.
    bool convertsInParts() const override { return blobs_ == nullptr; }

protected:
    // The header, or nothing; called once the table's cells are planned.
    virtual std::string header(const ExportTable& table) = 0;
    // The bytes of a Bytes cell, appended at `at`, replaced by their text.
    void binaryAsText(ExportRecord& record, std::size_t field, std::string& out, std::size_t at) const;

    ByteSink sink_;
    BlobFiles* blobs_;
    std::optional<CellReader> cells_;
};

class CsvWriter : public TextWriter {
public:
    explicit CsvWriter(ByteSink sink, BlobFiles* blobs = nullptr) : TextWriter(std::move(sink), blobs) {}
    void convertRecord(ExportRecord& record, std::string& out) const override;

private:
    std::string header(const ExportTable& table) override;
};

class JsonLinesWriter : public TextWriter {
public:
    explicit JsonLinesWriter(ByteSink sink, BlobFiles* blobs = nullptr) : TextWriter(std::move(sink), blobs) {}
    void convertRecord(ExportRecord& record, std::string& out) const override;

private:
    std::string header(const ExportTable& table) override;
    // Each field's key, quoted, with its colon: "NAME":
    std::vector<std::string> keys_;
};

// A JSON string literal of UTF-8 text, quotes included.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace exports
