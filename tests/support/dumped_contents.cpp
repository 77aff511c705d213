#include "support/dumped_contents.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/binary_text.h"

namespace testing_support {

std::string bytesFromHex(const std::string& hex) { return vel::bytesOfHexDigits(hex).value(); }

std::string bytesFromBase64(const std::string& text) { return vel::bytesOfBase64(text).value(); }

void expectSameContents(const std::string& ours, const std::string& expected) {
    const auto diff = std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end());
    if (diff.first == ours.end() && diff.second == expected.end()) return;
    const std::size_t at = static_cast<std::size_t>(diff.first - ours.begin());
    const std::size_t from = at < 16 ? 0 : at - 16;
    ADD_FAILURE() << "sizes " << ours.size() << " and " << expected.size() << " differ from byte " << at << ": "
                  << testing::PrintToString(ours.substr(from, 40)) << " against "
                  << testing::PrintToString(expected.substr(from, 40));
}

void expectContentsMatchDumpedBytes(const std::string& ours, const nlohmann::json& dumped,
                                    const std::function<std::string(const std::string&)>& decode, bool sameSize) {
    if (dumped.contains("base64")) {
        return expectSameContents(ours, decode(bytesFromBase64(dumped["base64"].get<std::string>())));
    }
    const std::string head = decode(bytesFromHex(dumped["head_hex"].get<std::string>()));
    EXPECT_EQ(ours.substr(0, head.size()), head);
    if (sameSize) {
        EXPECT_EQ(ours.size(), dumped["size"].get<std::size_t>());
    }
}

}  // namespace testing_support
