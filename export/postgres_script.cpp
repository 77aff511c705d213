/*
 * Writes each table as a self-contained block of psql input: a transaction opens, the base class's
 * two statements follow, then the converted records unchanged, then the line that ends COPY data.
 * Every byte passes through write(), which keeps the running total. Tables come one after another,
 * with commit() last.
 */
#include "export/postgres_script.h"

namespace exports {

PostgresScript::PostgresScript(std::unique_ptr<vel::OutputFile> file) : file_(std::move(file)) {
    write("-- Made by veltrano-publish; load it with: psql -f FILE\n"
          "\\set ON_ERROR_STOP on\n"
          "SET client_encoding = 'UTF8';\n"
          "SET standard_conforming_strings = on;\n");
}

void PostgresScript::write(std::string_view bytes) {
    file_->write(bytes);
    bytes_ += bytes.size();
}

void PostgresScript::beginTable(const ExportTable& table) {
    PostgresRows::beginTable(table);
    write("\nBEGIN;\n" + createStatement() + ";\n" + copyStatement() + ";\n");
    inTable_ = true;
}

void PostgresScript::takeRecords(std::string_view converted, std::uint64_t) { write(converted); }

void PostgresScript::endTable() {
    write("\\.\nCOMMIT;\n");
    inTable_ = false;
}

void PostgresScript::abandonTable() {
    // A table that never began or has already ended has no COPY data to close.
    if (!inTable_) return;
    inTable_ = false;
    // Whole records only reach the script: the data ends cleanly, and the
    // table's transaction is taken back.
    write("\\.\nROLLBACK;\n");
}

void PostgresScript::commit() { file_->commit(); }

}  // namespace exports
