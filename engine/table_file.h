// The one door into the engine: a table file opened and mapped once, the
// format that takes it (the first row of the format table whose bid says
// yes), and for a database file the tables it holds, listed once. Every
// driver is built here, from that one mapping.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/mapped_file.h"
#include "engine/open_options.h"
#include "engine/table_driver.h"
#include "engine/table_format.h"

namespace engine {

class TableFile {
public:
    // Recognises the file at `path` by asking `formats` in order; its
    // recognition and its drivers follow `options`. Throws EDBEngineError
    // naming the file when it cannot be read or no format takes it.
    static std::shared_ptr<const TableFile> open(const std::string& path, const TableFormats& formats = tableFormats(),
                                                 const OpenOptions& options = {});

    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const std::string& path() const { return path_; }
    // What the run that opened the file asks of it and of its tables.
    const OpenOptions& options() const { return options_; }
    // The extension of the file name with its dot, as written ("" when none).
    std::string_view extension() const;
    // Up to the first 4096 bytes: enough to tell a database or a data packet
    // by its content. Maps the file when nothing has yet.
    Bytes head() const;
    // The file mapped, once for all who read it. Throws EDBEngineError naming
    // the file (engine/mapped_file.h).
    std::shared_ptr<const MappedFile> mapping() const;

    const TableFormat& format() const { return format_; }
    TableKind kind() const { return format_.kind; }

    // The tables a database file holds, listed when first asked for and
    // never again; empty for a file that is one table.
    const std::vector<std::string>& innerTables() const;

    // Lets go of the file's mapping, and with it its descriptor, until the
    // file is read again: a run that recognises thousands of files before it
    // reads them holds none of them open meanwhile. Drivers already built
    // keep the mapping they were given.
    void releaseMapping() const;

    // What the file's format keeps for the file while it is in use (the
    // Access format: its reader processes), made by `make` the first time it
    // is asked for and ended with the last user of the file. One format
    // reads a file, so one kind of state is kept.
    template <typename State, typename Make>
    std::shared_ptr<State> formatState(Make make) const {
        const std::lock_guard<std::mutex> hold(stateLock_);
        if (!formatState_) formatState_ = make();
        return std::static_pointer_cast<State>(formatState_);
    }

    struct OpenTable {
        std::unique_ptr<TableDriver> driver;
        std::string innerTable;  // as the database spells it; empty for a file that is one table
    };
    // A driver over the file. `wanted` names the table inside a database
    // file, matched exactly or else without regard to ASCII case (Access
    // names ignore case); empty opens its only table. Throws EDBEngineError
    // naming the file.
    OpenTable openDriver(const std::string& wanted) const;

private:
    TableFile(std::string path, OpenOptions options) : path_(std::move(path)), options_(std::move(options)) {}
    std::string resolveInnerTable(const std::string& wanted) const;

    std::string path_;
    OpenOptions options_;
    TableFormat format_;
    // A database's tables may be opened on several threads at once.
    mutable std::mutex mappingLock_;
    mutable std::shared_ptr<const MappedFile> mapping_;
    mutable std::mutex listLock_;  // held while listing, which maps the file
    mutable std::optional<std::vector<std::string>> innerTables_;
    mutable std::mutex stateLock_;
    mutable std::shared_ptr<void> formatState_;
};

// Whether the engine takes the file at `path` for a table, judged by its
// content as opening it would judge it: its driver reads it, or recognises it
// but finds it damaged, encrypted or of a level this engine does not read. A
// file no format takes, one that cannot be read, or anything but a regular
// file is no table.
bool isTableFile(const std::string& path);

struct TableRecognition {
    bool isTable = false;  // as isTableFile() judges
    // The file as recognised, its mapping let go and a database's tables
    // listed, to be read later without being recognised again. Null when it
    // is no table, or when its recognition failed before a format took it
    // (opening it afresh then says what is wrong).
    std::shared_ptr<const TableFile> file;
};

// isTableFile() that keeps what it found out about the file, opened with
// `options`.
TableRecognition recogniseTable(const std::string& path, const OpenOptions& options);

// Whether a file named `path` is, by its extension, one a table of any
// format keeps beside it (memo, BLOB, index, schema, validity or lock file):
// it is read with its table, never published on its own.
bool isCompanionFileName(std::string_view path);

}  // namespace engine
