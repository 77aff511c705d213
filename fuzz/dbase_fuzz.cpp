// A dBASE/FoxPro table without a memo file.
#include "fuzz/fuzz_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::clearScratchFolder();
    fuzzing::publishTable(fuzzing::writeScratchFile("t.dbf", fuzzing::inputBytes(data, size)));
    return 0;
}
