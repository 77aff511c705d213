/*
 * Drives one libpq connection through a table at a time: beginTable opens a transaction and leaves
 * the connection taking COPY data, takeRecords streams converted rows into it, and endTable closes
 * the stream, compares counts and commits. The steps depend on this order, because no other
 * statement can run while COPY is open. Errors leave as exceptions, and inTransaction_ and
 * copying_ keep how far the table got, so that abandonTable undoes just that much.
 */
#include "export/postgres_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <memory>


namespace exports {

namespace {

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// libpq's messages, on one line: their line ends and the indents after
// them as one blank, none at the end.
std::string trimmed(const char* message) {
    std::string text;
    // A null message gives empty text. A blank is added only after a non-blank, so "a\n\tb\n"
    // becomes "a b".
    for (const char* c = message ? message : ""; *c; ++c) {
        const bool blank = *c == '\n' || *c == '\t' || *c == ' ';
        if (!blank) text += *c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string PostgresServer::refusal(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        // libpq's reason quotes the string, which may hold a password.
        PQfreemem(error);
        return "needs a connection string libpq reads: postgresql://USER@HOST:PORT/DATABASE or key=value pairs";
    }
    bool password = false;
    // Parsing splits a URI and key=value pairs into the same options, so one test covers both.
    // Only values written in the string appear here, not those from the environment, and an empty
    // password counts as none.
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
    PQconninfoFree(options);
    if (password)
        return "holds a password, which every user of the machine could read on the command line; keep it in "
               "~/.pgpass or PGPASSWORD instead";
    return {};
}

PostgresServer::PostgresServer(const std::string& connection, bool replace)
    : connection_(connection), replace_(replace) {
    db_ = PQconnectdb(connection.c_str());
    if (!db_ || PQstatus(db_) != CONNECTION_OK) fail("cannot connect");
    if (PQsetClientEncoding(db_, "UTF8") != 0) fail("cannot send UTF-8 text");
}

PostgresServer::~PostgresServer() { PQfinish(db_); }

void PostgresServer::fail(const std::string& what) {
    const std::string reason = db_ ? trimmed(PQerrorMessage(db_)) : "out of memory";
    const std::string table = tableName_.empty() ? "" : ", table " + quotedPostgresName(tableName_);
    throw PostgresError("PostgreSQL " + connection_ + table + ": " + what + (reason.empty() ? "" : ": " + reason));
}

void PostgresServer::execute(const std::string& sql, const char* what) {
    const Result result(PQexec(db_, sql.c_str()));
    // A null result, as from a lost connection, reads as a fatal error and fails here too.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail(what);
}

void PostgresServer::beginTable(const ExportTable& table) {
    // Set before the first statement, so that any failure from here on names the table.
    tableName_ = table.name;
    PostgresRows::beginTable(table);
    execute("BEGIN", "cannot begin a transaction");
    inTransaction_ = true;
    // to_regclass parses its text as an identifier, so it needs the quoted name: unquoted, Orders
    // would be looked up as orders.
    const char* name[] = {quotedTable().c_str()};
    const Result found(PQexecParams(db_, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, name, nullptr, nullptr, 0));
    if (PQresultStatus(found.get()) != PGRES_TUPLES_OK) fail("cannot look for the table");
    if (std::string_view(PQgetvalue(found.get(), 0, 0)) == "t") {
        if (!replace_)
            throw PostgresError("PostgreSQL " + connection_ + ": the table " + quotedTable() +
                                 " is there already; --replace replaces it");
        // Inside the transaction, so a later failure brings the old table back.
        execute("DROP TABLE " + quotedTable(), "cannot drop the table there");
    }
    // COPY with FREEZE needs a table created in the same transaction.
    execute(createStatement(), "cannot create the table");
    const Result copy(PQexec(db_, copyStatement().c_str()));
    if (PQresultStatus(copy.get()) != PGRES_COPY_IN) fail("cannot copy rows in");
    copying_ = true;
    sent_ = 0;
}

void PostgresServer::takeRecords(std::string_view converted, std::uint64_t count) {
    while (!converted.empty()) {
        // libpq takes the length as an int: 3000000000 bytes go as 2147483647 and then 852516353.
        // A piece may end inside a row, since COPY ignores these borders.
        const std::size_t piece = std::min<std::size_t>(converted.size(), INT_MAX);
        if (PQputCopyData(db_, converted.data(), static_cast<int>(piece)) != 1) fail("cannot send rows");
        converted.remove_prefix(piece);
    }
    sent_ += count;
}

void PostgresServer::endTable() {
    // Cleared first, so that after a failure below abandonTable goes straight to the rollback.
    copying_ = false;
    if (PQputCopyEnd(db_, nullptr) != 1) fail("cannot end the rows");
    // Rows are only queued while sending; a value the server rejects shows up in this result.
    const Result copied(PQgetResult(db_));
    if (PQresultStatus(copied.get()) != PGRES_COMMAND_OK) fail("the rows were refused");
    while (PGresult* more = PQgetResult(db_)) PQclear(more);
    const std::string copiedRows = PQcmdTuples(copied.get());
    const Result counted(PQexec(db_, ("SELECT count(*) FROM " + quotedTable()).c_str()));
    if (PQresultStatus(counted.get()) != PGRES_TUPLES_OK) fail("cannot count the rows");
    const std::string rows = PQgetvalue(counted.get(), 0, 0);
    const std::string sent = std::to_string(sent_);
    // All three counts are compared as decimal text. Throwing here leaves inTransaction_ set, so
    // the table can still be rolled back.
    if (copiedRows != sent || rows != sent)
        throw PostgresError("PostgreSQL " + connection_ + ", table " + quotedTable() + ": " + sent +
                             " records were sent but the table holds " + rows + " rows");
    execute("COMMIT", "cannot commit the table");
    inTransaction_ = false;
    tableName_.clear();
}

void PostgresServer::abandonTable() {
    if (copying_) {
        copying_ = false;
        // An error text instead of null makes the server fail the COPY. Its results are then
        // drained, so that ROLLBACK can run.
        PQputCopyEnd(db_, "the table could not be read to its end");
        while (PGresult* result = PQgetResult(db_)) PQclear(result);
    }
    if (!inTransaction_) return;
    inTransaction_ = false;
    tableName_.clear();
    // A rollback that fails leaves the server to end the transaction when
    // the connection closes, which takes it back all the same.
    PQclear(PQexec(db_, "ROLLBACK"));
}

}  // namespace exports
