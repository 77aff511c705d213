// The PostgreSQL script: what `psql -f` runs to make and fill the tables.
// It stops at the first error (ON_ERROR_STOP), so that a table already
// there is never filled with a second copy of its rows, and each table
// goes in with its own transaction: its CREATE TABLE, then its records as
// COPY data. A table that fails on the way ends with ROLLBACK, so the
// script still loads the tables before and after it and none of its rows.
#pragma once

#include <cstdint>
#include <memory>

#include "common/output_file.h"
#include "export/postgres_rows.h"

namespace exports {

class PostgresScript final : public PostgresRows {
public:
    // The script goes to `file`, from its first line.
    explicit PostgresScript(std::unique_ptr<vel::OutputFile> file);

    void beginTable(const ExportTable& table) override;
    void takeRecords(std::string_view converted, std::uint64_t count) override;
    void endTable() override;
    void abandonTable() override;
    // Puts the script in place of the chosen file.
    void commit() override;

    // The bytes written so far, and after commit() what the user should be
    // told of how the file was written (vel::OutputFile::notice()).
    std::uint64_t bytes() const { return bytes_; }
    std::string notice() const { return file_->notice(); }

private:
    void write(std::string_view bytes);

    std::unique_ptr<vel::OutputFile> file_;
    std::uint64_t bytes_ = 0;
    bool inTable_ = false;
};

}  // namespace exports
