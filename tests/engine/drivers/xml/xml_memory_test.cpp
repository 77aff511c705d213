// An XML table's memory must follow the bytes of its file, not its fields
// times its rows: a packet of a few megabytes that declares 100 000 fields
// and holds 2 000 rows without a value would need gigabytes if every row
// kept a place for every field. Each shape is opened and walked in a child
// process whose address space is capped far below that.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/ttable.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

constexpr int kFields = 100000;
constexpr int kRows = 2000;
// Some fifty times the memory the sparse rows need; a twentieth of dense ones.
constexpr rlim_t kMemoryCap = rlim_t{512} << 20;

std::string dataPacket() {
    std::string xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (int i = 0; i < kFields; ++i)
        xml += "<FIELD attrname=\"F" + std::to_string(i) + "\" fieldtype=\"string\" WIDTH=\"20\"/>";
    xml += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int i = 0; i < kRows; ++i) xml += i == kRows - 1 ? "<ROW F99999=\"last\"/>" : "<ROW/>";
    return xml + "</ROWDATA></DATAPACKET>\n";
}

std::string adoRecordset() {
    std::string xml =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
        " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'>";
    for (int i = 0; i < kFields; ++i)
        xml += "<s:AttributeType name='F" + std::to_string(i) + "'><s:datatype dt:type='string'/></s:AttributeType>";
    xml += "</s:ElementType></s:Schema><rs:data>";
    for (int i = 0; i < kRows; ++i) xml += i == kRows - 1 ? "<z:row F99999='last'/>" : "<z:row/>";
    return xml + "</rs:data></xml>\n";
}

// In the child: 0 when every row was walked and the last one's value found.
[[noreturn]] void walkUnderCap(const std::string& path) {
    // The sanitizer reserves more address space than any cap allows.
    if (!sanitizedBuild()) {
        rlimit memory{kMemoryCap, kMemoryCap};
        setrlimit(RLIMIT_AS, &memory);
    }
    try {
        engine::TTable table;
        table.SetTableName(path);
        table.Open();
        int rows = 0;
        std::string last;
        for (; !table.Eof(); table.Next(), ++rows)
            if (!table.Fields(kFields - 1).GetValue().isNull()) last = table.Fields(kFields - 1).GetValue().text;
        _exit(rows == kRows && last == "last" && table.FieldCount() == kFields ? 0 : 2);
    } catch (...) {
        _exit(3);
    }
}

}  // namespace

TEST(XmlMemory, RowsWithoutValuesTakeNoRoomPerField) {
    if (sanitizedBuild()) std::fprintf(stderr, "sanitizer build: the rows are walked without the memory cap\n");
    for (const auto& [name, xml] : {std::pair{"data packet", dataPacket()}, std::pair{"ADO recordset", adoRecordset()}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        writeFile(dir / "wide.xml", xml);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) walkUnderCap((dir / "wide.xml").string());
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: rows or value wrong, 3: the table failed under the cap";
    }
}
