// The code page of a Paradox table's text (values and field names).
//
// Level 4.0 and later tables name it in the header (u16 at 0x6A, the plain
// code page number: 437, 850, 866, 1252 ...). 3.x tables have no such word,
// and some later ones leave it 0 (a real 4.x table made with the 'SQL Link
// ROMAN8' driver, sort order 0x14, does); then the sort order byte (0x29),
// which names the language driver the table was made with, decides.
//
//   sort order  driver      code page
//   0x00        ascii       437
//   0x0D        czech       852
//   0x14        ROMAN8      HP Roman-8 (IBM number 1051)
//   0x4A        grcp437     737
//   0x54        intl850     850
//   0x7D        hebrew      862
//   0x82, 0xE6  nordan(40)  865
//   0xB7        intl        437
//   0xC0        cyrr        866
//   0xC6        turk        857
//   0xD0        iceland     861
//   0xF0        swedfin     437
//   others                  437, the DOS default
//
// Unverified: the sort order ids come from one independent driver's table
// (which gives 850 for 'ascii'; the DOS 'ascii' driver is taken as 437 here,
// as the other independent reader does). Sort orders that do not name one
// code page (0x8F is both 'polish' and 'ancyrr') fall back to the default.
// Unverified: 0x14 as ROMAN8 comes from one real table (ROMAN8.db, made
// with the 'SQL Link ROMAN8' driver, code page word 0), whose bytes EB F8
// BE F4 read as its other readers read them only in HP Roman-8.
#pragma once

#include <cstdint>

namespace engine::paradox {

int tableCodePage(std::uint16_t codePageWord, std::uint8_t sortOrder);

}  // namespace engine::paradox
