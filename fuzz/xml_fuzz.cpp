// An XML table: a client dataset's data packet or an ADO persisted
// recordset, recognised by content as the registry does for any file that
// is not a dBASE or text table.
#include "fuzz/fuzz_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::clearScratchFolder();
    fuzzing::publishTable(fuzzing::writeScratchFile("t.xml", fuzzing::inputBytes(data, size)));
    return 0;
}
