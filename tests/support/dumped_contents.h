// Memo and BLOB contents against the independent readers' dumps of the real
// tables, which write bytes as {size, crc32, head_hex, base64 when small}.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace testing_support {

// The bytes a dump writes as hexadecimal digits or as base64 (a dump
// that holds anything else fails the test that reads it).
std::string bytesFromHex(const std::string& hex);
std::string bytesFromBase64(const std::string& text);

// Compares by where the two first differ, so that a failing picture does
// not print megabytes.
void expectSameContents(const std::string& ours, const std::string& expected);

// `ours` against a dumped bytes object: what `decode` makes of the dumped
// bytes (text memos: decoded with the table's code page) must be ours, all
// of it when the dump holds the bytes, else its head; the size must agree
// when `sameSize` (no decoding changes it).
void expectContentsMatchDumpedBytes(const std::string& ours, const nlohmann::json& dumped,
                                    const std::function<std::string(const std::string&)>& decode, bool sameSize);

}  // namespace testing_support
