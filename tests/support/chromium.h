// Headless Chromium for the tests that check what a browser makes of a page
// (escaping, scripts that must not run).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// The name of the Chromium command, or empty when there is none.
std::string findChromium();

// The DOM of the page at `page` after it has loaded, as Chromium serialises it.
std::string dumpDom(const std::string& chromium, const std::filesystem::path& page);

// Serialised text with the entities Chromium writes (&amp; &lt; &gt; &quot;
// &nbsp;) decoded.
std::string entitiesDecoded(std::string_view text);

// A test that needs Chromium: its command, or empty after failing the test in
// CI (where it must be installed) or marking it skipped elsewhere. Use as
//   const std::string chromium = chromiumOrSkip(); if (chromium.empty()) return;
std::string chromiumOrSkip();

}  // namespace testing_support
