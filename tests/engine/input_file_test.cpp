// A named pipe, a socket, a device or a folder named as a table, or standing
// where a driver looks for a memo or schema file, is refused at once with a
// message that names it, before anything is read from it; opening a pipe
// must not wait for a writer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/engine_error.h"
#include "engine/ttable.h"
#include "support/dbf_builder.h"
#include "support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A pipe that nothing ever writes to: reading it would wait for ever.
void makeFifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << std::strerror(errno); }

// A socket's file, which stays after the socket is closed; it cannot be
// opened at all.
void makeSocket(const fs::path& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
}

std::string tableWithMemo(std::uint8_t version) {
    DbfLayout definition;
    definition.version = version;
    definition.fields = {{"NOTE", 'M', 10}};
    definition.records = {dbfRecord({"         1"})};
    return buildDbf(definition);
}

struct Case {
    const char* name;
    // Writes the files into the folder; returns the table to open.
    std::function<fs::path(const TempDir&)> write;
    // The file the message names, and what it says of it.
    std::function<fs::path(const TempDir&)> refused;
    std::string problem;
};

const Case kCases[] = {
    {"pipe as .dbf", [](const TempDir& d) { makeFifo(d / "t.dbf"); return d / "t.dbf"; },
     [](const TempDir& d) { return d / "t.dbf"; }, "The table file is a named pipe, not a regular file."},
    {"pipe as .fpt memo",
     [](const TempDir& d) {
         writeFile(d / "t.dbf", tableWithMemo(0xF5));
         makeFifo(d / "t.fpt");
         return d / "t.dbf";
     },
     [](const TempDir& d) { return d / "t.fpt"; }, "The memo file is a named pipe, not a regular file."},
    {"pipe as .dbt memo",
     [](const TempDir& d) {
         writeFile(d / "t.dbf", tableWithMemo(0x83));
         makeFifo(d / "T.DBT");
         return d / "t.dbf";
     },
     [](const TempDir& d) { return d / "T.DBT"; }, "The memo file is a named pipe, not a regular file."},
    {"pipe as .sch schema",
     [](const TempDir& d) {
         writeFile(d / "t.txt", "abc\r\n");
         makeFifo(d / "t.sch");
         return d / "t.txt";
     },
     [](const TempDir& d) { return d / "t.sch"; }, "The schema file is a named pipe, not a regular file."},
    {"pipe as .txt",
     [](const TempDir& d) {
         makeFifo(d / "t.txt");
         writeFile(d / "t.sch", "[T]\nFILETYPE=FIXED\nField1=A,CHAR,3,0,0\n");
         return d / "t.txt";
     },
     [](const TempDir& d) { return d / "t.txt"; }, "The table file is a named pipe, not a regular file."},
    {"pipe as .db", [](const TempDir& d) { makeFifo(d / "t.db"); return d / "t.db"; },
     [](const TempDir& d) { return d / "t.db"; }, "The table file is a named pipe, not a regular file."},
    {"pipe as .xml", [](const TempDir& d) { makeFifo(d / "t.xml"); return d / "t.xml"; },
     [](const TempDir& d) { return d / "t.xml"; }, "The table file is a named pipe, not a regular file."},
    {"pipe as .mdb", [](const TempDir& d) { makeFifo(d / "t.mdb"); return d / "t.mdb"; },
     [](const TempDir& d) { return d / "t.mdb"; }, "The table file is a named pipe, not a regular file."},
    {"/dev/zero", [](const TempDir&) { return fs::path("/dev/zero"); },
     [](const TempDir&) { return fs::path("/dev/zero"); }, "The table file is a character device, not a regular file."},
    {"socket as .dbf", [](const TempDir& d) { makeSocket(d / "t.dbf"); return d / "t.dbf"; },
     [](const TempDir& d) { return d / "t.dbf"; }, "The table file is a socket, not a regular file."},
    {"folder as .db", [](const TempDir& d) { fs::create_directory(d / "t.db"); return d / "t.db"; },
     [](const TempDir& d) { return d / "t.db"; }, "The table file is a folder, not a regular file."},
};

// Opens the table with a watchdog: a case that blocks ends the test
// program (SIGALRM) instead of hanging the run.
std::string openingError(const fs::path& table) {
    engine::TTable t;
    t.SetTableName(table.string());
    ::alarm(20);
    try {
        t.Open();
        ::alarm(0);
        return "opened";
    } catch (const engine::EDBEngineError& e) {
        ::alarm(0);
        EXPECT_EQ(e.status(), engine::EngineStatus::NotAFile);
        return e.what();
    }
}

}  // namespace

TEST(InputFile, WhatIsNotARegularFileIsRefusedAtOnceAndNamed) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path table = c.write(dir);
        EXPECT_EQ(openingError(table), c.problem + "\nTable: " + c.refused(dir).string());
    }
}
