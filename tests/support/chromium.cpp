#include "support/chromium.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/test_support.h"

namespace testing_support {

std::string findChromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return name;
    }
    return {};
}

std::string dumpDom(const std::string& chromium, const std::filesystem::path& page) {
    TempDir profile;
    const std::filesystem::path out = profile / "dom.html";
    const std::string command = "timeout 120 " + chromium +
                                " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                                " --disable-background-networking --disable-component-update --disable-sync"
                                " --user-data-dir='" + (profile / "user-data").string() + "' --dump-dom 'file://" +
                                page.string() + "' >'" + out.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return readFile(out);
}

std::string entitiesDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        for (const auto& [entity, character] :
             {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}}) {
            if (text.compare(i, std::string_view(entity).size(), entity) == 0) {
                out += character;
                i += std::string_view(entity).size() - 1;
                decoded = true;
                break;
            }
        }
        if (!decoded) out += text[i];
    }
    return out;
}

std::string chromiumOrSkip() {
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        if (std::getenv("CI")) ADD_FAILURE() << "chromium is missing; scripts/deps.sh installs it for the tests";
        else GTEST_MESSAGE_("chromium is not installed (apt-get install chromium); the browser check did not run",
                            ::testing::TestPartResult::kSkip);
    }
    return chromium;
}

}  // namespace testing_support
