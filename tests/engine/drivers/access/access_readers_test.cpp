// The reader processes behind Access databases: one serves a database file
// for as long as the file is in use, a reader that dies costs only the
// table it was reading, and an answer no reader would give is an engine
// error naming the file, not a crash or an allocation of what it claims.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "engine/drivers/access/reader_connection.h"
#include "engine/engine_error.h"
#include "engine/table_file.h"
#include "engine/ttable.h"
#include "support/child_processes.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/value_description.h"

using namespace testing_support;

namespace {

// The live reader processes this test has started.
std::vector<pid_t> readerProcesses() {
    std::vector<pid_t> readers;
    for (const ChildProcess& child : childProcesses(::getpid()))
        if (child.name == std::string(engine::mdb_reader::kProgramName).substr(0, 15)) readers.push_back(child.pid);
    return readers;
}

std::filesystem::path nwind() { return realTablesDir() / "mdb" / "nwind.mdb"; }

void openInner(engine::TTable& table, std::shared_ptr<const engine::TableFile> file, const std::string& inner) {
    table.SetTableFile(std::move(file));
    table.SetInnerTableName(inner);
    table.Open();
}

}  // namespace

TEST(AccessReaders, OneReaderServesADatabaseFileWhileItIsInUse) {
    SKIP_WITHOUT_REAL_TABLES();
    ASSERT_TRUE(readerProcesses().empty());
    {
        std::shared_ptr<const engine::TableFile> file = engine::TableFile::open(nwind().string());
        const std::vector<std::string> tables = file->innerTables();
        EXPECT_EQ(readerProcesses().size(), 1U);
        const std::vector<pid_t> listing = readerProcesses();
        for (const std::string& name : tables) {
            engine::TTable table;
            openInner(table, file, name);
            EXPECT_FALSE(describeRecords(table).empty()) << name;
        }
        EXPECT_EQ(readerProcesses(), listing) << "the tables were not read by the reader that listed them";

        // A walk that starts right after its table opened goes on with the
        // answer the open began, through the table and through a cursor.
        {
            engine::TTable orders, customers;
            openInner(orders, file, "Orders");
            openInner(customers, file, "Customers");
            EXPECT_EQ(describeRecords(orders).size(), 830U);
            const std::unique_ptr<engine::TableDriver> cursor = customers.Cursor();
            std::size_t records = 0;
            for (bool more = cursor->first(); more; more = cursor->next()) ++records;
            EXPECT_EQ(records, 91U);
        }
        EXPECT_EQ(readerProcesses(), listing) << "a walk started a reader of its own";
        engine::TTable shippers;
        openInner(shippers, file, "Shippers");
        EXPECT_EQ(describeRecords(shippers).size(), 3U);
        EXPECT_EQ(readerProcesses(), listing);
    }
    EXPECT_TRUE(readerProcesses().empty()) << "a reader outlived its database file";
}

// A run that lists many databases before it reads them keeps only a few
// readers waiting; a database whose reader was ended starts another.
TEST(AccessReaders, FewReadersWaitWhateverTheNumberOfDatabases) {
    SKIP_WITHOUT_REAL_TABLES();
    std::vector<std::shared_ptr<const engine::TableFile>> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(engine::TableFile::open(nwind().string()));
        files.back()->innerTables();
    }
    EXPECT_EQ(readerProcesses().size(), 8U);
    engine::TTable shippers;
    openInner(shippers, files.front(), "Shippers");
    EXPECT_EQ(describeRecords(shippers).size(), 3U);
    EXPECT_EQ(readerProcesses().size(), 8U);
}

TEST(AccessReaders, AReaderThatDiesCostsOnlyTheTableItServes) {
    SKIP_WITHOUT_REAL_TABLES();
    std::shared_ptr<const engine::TableFile> file = engine::TableFile::open(nwind().string());
    file->innerTables();
    const std::vector<pid_t> readers = readerProcesses();
    ASSERT_EQ(readers.size(), 1U);
    ::kill(readers.front(), SIGKILL);
    engine::TTable shippers;
    try {
        openInner(shippers, file, "Shippers");
        describeRecords(shippers);
        FAIL() << "a table was read from a dead reader";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData);
        EXPECT_NE(std::string(e.what()).find(nwind().string()), std::string::npos) << e.what();
    }
    engine::TTable again;
    openInner(again, file, "Shippers");
    EXPECT_EQ(describeRecords(again).size(), 3U);
}

// Readers that answer what no reader built from this tree would: each is a
// damaged-table error naming the database, whatever the answer claims. A
// message may be at most twice the database's 4096 bytes and 1 MiB
// (1,056,768 bytes); a longer one is refused from its size alone, before
// any of it is waited for or held.
TEST(AccessReaders, AnswersNoReaderGivesAreEngineErrorsNamingTheFile) {
    TempDir dir;
    const std::string database = (dir / "orders.mdb").string();
    struct Case {
        const char* what;
        const char* answer;  // printf format: what the reader writes
        const char* then;    // what the reader does next
        const char* problem;
    };
    const char* const endless = "exec cat /dev/zero";
    const char* const silent = "exec sleep 60";
    const char* const ended = "";
    const char* const failed = "The table is damaged: database (reading it failed).";
    const char* const refused = "The table is damaged: database reader output.";
    for (const Case& c : {Case{"cut short", "L\\005\\000\\000\\000ab", ended, failed},
                          Case{"ended before a message", "", ended, failed},
                          Case{"4 GiB announced", "L\\377\\377\\377\\377", endless, refused},
                          Case{"one byte more than the database could fill", "L\\001\\040\\020\\000", silent, refused},
                          Case{"a message of no kind", "Q\\000\\000\\000\\000", endless, refused}}) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path reader = dir / "reader";
        writeFile(reader, std::string("#!/bin/sh\nprintf '") + c.answer + "'\n" + c.then + "\n");
        std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
        engine::ReaderConnection connection(reader.string(), database, 4096);
        try {
            // Sending fails already when the reader has ended.
            connection.request(engine::mdb_reader::Request::ListTables);
            connection.receive();
            ADD_FAILURE() << "a damaged answer was taken";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), engine::EngineStatus::DamagedData);
            EXPECT_EQ(std::string(e.what()), std::string(c.problem) + "\nTable: " + database);
        }
        EXPECT_FALSE(connection.idle());
    }
}

TEST(AccessReaders, AMessageAsLongAsTheDatabaseCouldFillIsTakenWhole) {
    TempDir dir;
    const std::filesystem::path reader = dir / "reader";
    // 1,056,768 bytes announced, then zeros.
    writeFile(reader, "#!/bin/sh\nprintf 'L\\000\\040\\020\\000'\nexec cat /dev/zero\n");
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    engine::ReaderConnection connection(reader.string(), (dir / "orders.mdb").string(), 4096);
    connection.request(engine::mdb_reader::Request::ListTables);
    const engine::ReaderConnection::Message message = connection.receive();
    EXPECT_EQ(message.kind, engine::mdb_reader::Reply::TableList);
    EXPECT_EQ(message.payload, std::string(1056768, '\0'));
}
