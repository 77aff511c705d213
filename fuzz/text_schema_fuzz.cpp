// The schema parser of text tables: the input is the .SCH file; the data
// file beside it holds lines that fit fixed and separated layouts of every
// field kind, so a schema that parses also gets its values read.
#include "fuzz/fuzz_table.h"

namespace {

constexpr std::string_view kData =
    "Tea       12   3.50 T 01/31/1999 12:30:00 01/31/1999 12:30:00 \r\n"
    "\"Green, strong\",,4.75,F,2/29/2000,23:59:59,12/31/1999 0:00:00\r\n"
    "\r\n"
    "x\r\n"
    "\x1A";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::clearScratchFolder();
    fuzzing::writeScratchFile("t.sch", fuzzing::inputBytes(data, size));
    fuzzing::publishTable(fuzzing::writeScratchFile("t.txt", kData));
    return 0;
}
