// A dBASE/FoxPro table with its memo file: table bytes, the companion
// marker, memo bytes. The version byte decides whether the memo is a .DBT
// (dBASE III/IV/7 with memo) or an .FPT (FoxPro, Visual FoxPro and the rest,
// which also makes the table a FoxPro one).
#include "fuzz/fuzz_table.h"

namespace {

bool isDbtVersion(std::uint8_t version) {
    return version == 0x83 || version == 0x8B || version == 0xCB || version == 0x8C;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [table, memo] = fuzzing::splitAtCompanionMarker(fuzzing::inputBytes(data, size));
    const bool dbt = !table.empty() && isDbtVersion(static_cast<std::uint8_t>(table.front()));
    fuzzing::clearScratchFolder();
    fuzzing::writeScratchFile(dbt ? "t.dbt" : "t.fpt", memo);
    fuzzing::publishTable(fuzzing::writeScratchFile("t.dbf", table));
    return 0;
}
