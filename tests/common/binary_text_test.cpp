// Binary values as base64 and hexadecimal digits: what the exports write
// and what the XML tables are read from.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/binary_text.h"

namespace {

using std::nullopt;

TEST(BinaryText, Base64PadsEveryRemainderAndReadsBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\0\xFF\x10", 3), "AP8Q"},
        {"foob", "Zm9vYg=="}, {std::string("\xFB\xEF\xBE", 3), "++++"}, {std::string("\xFF\xFF\xFF", 3), "////"},
    };
    for (const auto& [bytes, encoded] : cases) {
        std::string out = "head:";
        vel::appendBase64(out, bytes);
        EXPECT_EQ(out, "head:" + encoded);
        EXPECT_EQ(vel::bytesOfBase64(encoded), bytes) << encoded;
    }
    // Every byte value, at every remainder of three.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t cut = 253; cut <= 256; ++cut) {
        std::string text;
        vel::appendBase64(text, all.substr(0, cut));
        EXPECT_EQ(vel::bytesOfBase64(text), all.substr(0, cut)) << cut;
    }
}

TEST(BinaryText, Base64ReadsUnpaddedTextAndRefusesAnythingElse) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Zg", "f"},          {"Zm8", "fo"},         {"Zm9vYg", "foob"},
        {"Zm9v Yg==", nullopt},  // blanks are the caller's to remove
        {"Zm9v\nYg==", nullopt}, {"Zm9v!g==", nullopt}, {"Zm-v", nullopt},  // the URL alphabet is another form
        {"Zg=", nullopt},        {"Zg===", nullopt},   {"Z===", nullopt},  {"=Zg=", nullopt},
        {"Zg==Zg==", nullopt},  // padding only at the end
        {"Zh==", nullopt},      // bits after the last byte
        {"Z", nullopt},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(vel::bytesOfBase64(text), bytes) << text;
}

TEST(BinaryText, HexDigitsTwoAByteInEitherCase) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"", ""},
        {"00ff10", std::string("\x00\xFF\x10", 3)},
        {"00FFaB", std::string("\x00\xFF\xAB", 3)},
        {"0", nullopt},
        {"00f", nullopt},
        {"0g", nullopt},
        {"00 ff", nullopt},
        {"0x00", nullopt},
        {"00-f", nullopt},
    };
    for (const auto& [digits, bytes] : cases) EXPECT_EQ(vel::bytesOfHexDigits(digits), bytes) << digits;
}

}  // namespace
