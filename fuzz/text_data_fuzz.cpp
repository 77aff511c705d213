// The data parser of text tables: the input is the data file; its first
// byte picks one of a few fixed schemas (fixed columns or separated values,
// every field kind, an unusual separator and delimiter).
#include <array>

#include "fuzz/fuzz_table.h"

namespace {

constexpr std::array<std::string_view, 3> kSchemas = {
    "[T]\r\nFILETYPE=FIXED\r\nCHARSET=ascii\r\n"
    "Field1=NAME,CHAR,10,00,00\r\nField2=QTY,NUMBER,04,00,10\r\nField3=PRICE,FLOAT,07,02,14\r\n"
    "Field4=OK,BOOL,01,00,22\r\nField5=DAY,DATE,10,00,24\r\nField6=AT,TIME,08,00,35\r\n"
    "Field7=STAMP,TIMESTAMP,19,00,44\r\nField8=SUM,MONEY,08,02,64\r\nField9=BIG,LONGINT,11,00,72\r\n",
    "[T]\r\nFILETYPE=VARYING\r\nDELIMITER=\"\r\nSEPARATOR=,\r\nCHARSET=ANCYRR\r\n"
    "Field1=NAME,CHAR,10,00,00\r\nField2=QTY,NUMBER,04,00,00\r\nField3=PRICE,FLOAT,07,02,00\r\n"
    "Field4=OK,BOOL,01,00,00\r\nField5=DAY,DATE,10,00,00\r\nField6=AT,TIME,08,00,00\r\n"
    "Field7=STAMP,TIMESTAMP,19,00,00\r\nField8=SUM,MONEY,08,02,00\r\nField9=BIG,LONGINT,11,00,00\r\n",
    "[T]\r\nFILETYPE=VARYING\r\nDELIMITER='\r\nSEPARATOR=#9\r\n"
    "Field1=A,CHAR,5,0,0\r\nField2=B,LONGINT,5,0,0\r\nField3=C,CHAR,1,0,0\r\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzing::clearScratchFolder();
    fuzzing::writeScratchFile("t.sch", kSchemas[data[0] % kSchemas.size()]);
    fuzzing::publishTable(fuzzing::writeScratchFile("t.txt", fuzzing::inputBytes(data + 1, size - 1)));
    return 0;
}
