// A Paradox table. There is no target with a .MB file: the driver tells
// whether a BLOB field has content from the length kept in the record and
// never opens the .MB file, so its bytes could not change what is read.
#include "fuzz/fuzz_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::clearScratchFolder();
    fuzzing::publishTable(fuzzing::writeScratchFile("t.db", fuzzing::inputBytes(data, size)));
    return 0;
}
