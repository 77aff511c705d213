#include "support/page_over_table.h"

#include "support/dbf_builder.h"
#include "support/paradox_table_builder.h"
#include "support/test_support.h"

namespace testing_support {

const std::vector<PageOverTableCase>& pageOverTableCases() {
    static const std::vector<PageOverTableCase> cases = {
        {"dBASE table itself", "t.dbf", "t.dbf"},
        {"its FoxPro memo file", "memotest.dbf", "memotest.FPT"},
        {"text table's schema", "tv.txt", "tv.sch"},
        {"Paradox table itself", "goods.db", "goods.db"},
        {"Paradox BLOB file, other case", "goods.db", "GOODS.MB"},
        {"XML data packet itself", "packet.xml", "packet.xml"},
        {"Access database file", "fixedNumericTestV2000.mdb", "fixedNumericTestV2000.mdb"},
        {"hard link to the table", "t.dbf", "hard-link.html"},
        {"symbolic link to the memo file", "memotest.dbf", "memo-link.html"},
        {"other spelling of the data file", "tv.txt", "sub/../tv.txt"},
        {"another table", "t.dbf", "packet.xml",
         "The file is a table; an output never replaces one. Several tables are published with -d DIR."},
        {"another table's memo file", "t.dbf", "memotest.FPT",
         "The name is that of a file belonging to a table (memo, BLOB, index, schema); it is never replaced."},
    };
    return cases;
}

void writeTablesWithCompanions(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    DbfLayout dbf;
    dbf.fields = {{"NAME", 'C', 4}};
    dbf.records = {dbfRecord({"A1  "})};
    writeFile(dir / "t.dbf", buildDbf(dbf));

    for (const char* name : {"memotest.dbf", "memotest.FPT"})
        fs::copy_file(realTablesDir() / "dbfread" / name, dir / name);

    writeFile(dir / "tv.txt", "\"Tea\",12\r\n");
    writeFile(dir / "tv.sch", "[TV]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\n"
                              "Field1=NAME,CHAR,10,0,0\r\nField2=QTY,LONGINT,4,0,10\r\n");

    paradox::TableSpec goods;
    goods.fields = {{0x01, 10, "NAME"}};
    goods.blocks = {{paradox::alpha("Tea", 10)}};
    writeFile(dir / "goods.db", paradox::buildTable(goods));
    writeFile(dir / "GOODS.MB", "BLOB blocks");

    writeFile(dir / "packet.xml", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                  "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS></METADATA>"
                                  "<ROWDATA><ROW NAME=\"Tea\"/></ROWDATA></DATAPACKET>");
    fs::copy_file(realTablesDir() / "mdb" / "fixedNumericTestV2000.mdb", dir / "fixedNumericTestV2000.mdb");

    fs::create_hard_link(dir / "t.dbf", dir / "hard-link.html");
    fs::create_symlink("memotest.FPT", dir / "memo-link.html");
    fs::create_directory(dir / "sub");
}

FolderBytes folderBytes(const std::filesystem::path& dir) {
    FolderBytes bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && !entry.is_symlink())
            bytes[std::filesystem::relative(entry.path(), dir).string()] = readFile(entry.path());
    return bytes;
}

std::vector<std::string> filesChangedSince(const FolderBytes& before, const std::filesystem::path& dir) {
    const FolderBytes now = folderBytes(dir);
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != bytes) changed.push_back(name);
    }
    for (const auto& entry : now)
        if (!before.contains(entry.first)) changed.push_back(entry.first);
    return changed;
}

}  // namespace testing_support
