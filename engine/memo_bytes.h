// Binary kept in a text memo field. Old programs stored pictures in plain
// memo fields (real phpxbase/Foxpro2.dbf keeps one in its M field IMAGE, and
// dBaseVII.dbf and vfp.dbf do the same), and decoding such a memo as text
// turns every byte the code page has no character for into U+FFFD, so the
// bytes are lost. A memo is taken as text unless its stored bytes hold a NUL
// before their end (text never does, but some writers end it with one;
// pictures almost always hold NULs) or a byte the code page
// cannot read (its decoded text holds more U+FFFD than the bytes spell out
// themselves, which only UTF-8 text can). Exports then keep the bytes; the
// page shows a marker either way.
#pragma once

#include <string_view>

namespace engine {

// `decoded` is `stored` decoded with the table's code page.
bool memoBytesAreText(std::string_view stored, std::string_view decoded);

}  // namespace engine
