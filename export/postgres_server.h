// Tables loaded straight into a PostgreSQL server through libpq. The
// connection string is libpq's own (a postgresql:// URI or key=value
// pairs), and libpq takes what it leaves out from the PG* variables and
// the password from ~/.pgpass (or PGPASSWORD, PGPASSFILE): a password is
// never part of the string, which a command line would show to every user
// of the machine.
//
// Each table goes in with one transaction: a table of its name already
// there is refused (or, with `replace`, dropped in the same transaction),
// then CREATE TABLE, the records through COPY, and the rows the server
// counts checked against the records sent before COMMIT. A table that fails
// on the way is rolled back whole.
#pragma once

#include <cstdint>
#include <string>

#include "common/exception.h"
#include "export/postgres_rows.h"

struct pg_conn;

namespace exports {

// What the server refused or could not do, naming the server and the
// table; the tool puts the table file's name before it.
class PostgresError : public vel::Exception {
public:
    using vel::Exception::Exception;
};

class PostgresServer final : public PostgresRows {
public:
    // Failures (here and in every step of a table): PostgresError naming
    // the server, with libpq's reason.
    PostgresServer(const std::string& connection, bool replace);
    ~PostgresServer() override;
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Why `connection` cannot be used as it is: it is no connection string
    // libpq reads, or it holds a password; the reason never quotes it.
    // Empty when it can be used.
    static std::string refusal(const std::string& connection);

    void beginTable(const ExportTable& table) override;
    void takeRecords(std::string_view converted, std::uint64_t count) override;
    void endTable() override;
    void abandonTable() override;
    void commit() override {}

private:
    // Runs `sql`, which gives no rows, or fails naming `what` was being done.
    void execute(const std::string& sql, const char* what);
    [[noreturn]] void fail(const std::string& what);

    std::string connection_;
    bool replace_;
    pg_conn* db_ = nullptr;
    std::string tableName_;
    std::uint64_t sent_ = 0;
    bool inTransaction_ = false;
    bool copying_ = false;
};

}  // namespace exports
