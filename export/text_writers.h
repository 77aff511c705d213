// The text formats: CSV (RFC 4180: a header row of field names, CR LF,
// quotes only where a cell needs them, null as an empty cell; another
// separator, no header and a text for null on request) and JSON Lines
// (one object per record, field names as keys, a name given twice made
// unique as in SQLite, "NAME-2"; typed values, null as null).
// Both are UTF-8 and go to a sink in pieces as they are built. A record is
// written through one pointer into room asked for once, as much as its
// cells read from the record's bytes can take; a cell with no such bound
// (read(), a memo) asks for its own room once its text is known.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/blob_files.h"
#include "export/export_cell.h"
#include "export/export_writer.h"
#include "export/text_forms.h"

namespace exports {

using ByteSink = std::function<void(std::string_view bytes)>;

// How a CSV file is laid out. The separator is one ASCII character that no
// unquoted cell holds (csvSeparatorRefusal()); the null text holds no
// separator, quote or line end, so it is written as it is.
struct CsvShape {
    char separator = ',';
    bool header = true;
    std::string null;  // what a null cell holds; empty: nothing
};

// Why `c` cannot separate CSV cells: it is a quote or a line end, or a
// character that numbers, dates and booleans, which are never quoted, hold.
// Empty when it can.
std::string csvSeparatorRefusal(char c);

// What both text formats share: the sink, the cells and the room they take,
// and binary values as base64 text or, with `blobs`, as files whose paths
// are the text.
class TextWriter : public ExportWriter {
public:
    TextWriter(ByteSink sink, BlobFiles* blobs, TextSyntax syntax)
        : sink_(std::move(sink)), blobs_(blobs), syntax_(syntax) {}
    void beginTable(const ExportTable& table) override;
    void takeRecords(std::string_view converted, std::uint64_t) override { sink_(converted); }
    void endTable() override {}
    // Files named by record number need the walk in order.
    bool convertsInParts() const override { return blobs_ == nullptr; }

protected:
    // The header, or nothing; called before the cells are planned.
    virtual std::string header(const ExportTable& table) = 0;
    // What a field's cell writes besides its value (a JSON key).
    virtual std::size_t labelBytes(std::size_t field) const = 0;

    // Room for a whole record whose cells come from the record's bytes.
    char* recordRoom(vel::ByteBuffer& out) const { return out.room(mostRecordBytes_); }
    // Writes the cell of `field` at `p` by `write(p, const Cell&)`, which
    // gives the end written, and gives that end. Room at `p` is made for
    // it: a cell that may take more than the record's room planned for it
    // has the part written committed and room asked for itself and every
    // planned byte after it. A Bytes cell comes as its text: base64 or,
    // with `blobs`, the path of the file that holds the bytes.
    template <typename Write>
    char* writeCell(ExportRecord& record, std::size_t field, vel::ByteBuffer& out, char* p, Write&& write) const;

    std::size_t fieldCount() const { return cells_->size(); }
    // The most a null cell takes.
    void setNullBytes(std::size_t bytes) { nullBytes_ = bytes; }
    // A field's text in this writer's syntax, quoted, for the header.
    std::string quotedName(std::string_view name) const;
    // What separates CSV cells.
    virtual char separator() const { return ','; }

    ByteSink sink_;
    BlobFiles* blobs_;
    TextSyntax syntax_;

private:
    std::size_t mostCellBytes(const Cell& cell) const;

    std::optional<CellReader> cells_;
    // By field: what its cell writes besides its value, the most its cell
    // takes when read from the record's bytes, and the most every byte
    // after that cell takes.
    std::vector<std::size_t> labels_;
    std::vector<std::size_t> planned_;
    std::vector<std::size_t> after_;
    std::size_t mostRecordBytes_ = 0;
    std::size_t nullBytes_ = 0;
};

class CsvWriter : public TextWriter {
public:
    explicit CsvWriter(ByteSink sink, BlobFiles* blobs = nullptr, CsvShape shape = {})
        : TextWriter(std::move(sink), blobs, TextSyntax::Csv), shape_(std::move(shape)) {
        setNullBytes(shape_.null.size());
    }
    void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const override;

private:
    std::string header(const ExportTable& table) override;
    std::size_t labelBytes(std::size_t) const override { return 0; }
    char separator() const override { return shape_.separator; }

    CsvShape shape_;
};

class JsonLinesWriter : public TextWriter {
public:
    explicit JsonLinesWriter(ByteSink sink, BlobFiles* blobs = nullptr)
        : TextWriter(std::move(sink), blobs, TextSyntax::Json) {}
    void convertRecord(ExportRecord& record, vel::ByteBuffer& out) const override;

private:
    std::string header(const ExportTable& table) override;
    std::size_t labelBytes(std::size_t field) const override { return keys_[field].size(); }
    // Each field's key, quoted, with its colon: "NAME":
    std::vector<std::string> keys_;
};

}  // namespace exports
