// Pages in headless Chromium driven through the DevTools protocol
// (devtools.py beside this file): real clicks, key presses and typing, and
// a record of every request the page made and every script error.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace testing_support {

// Loads `page`, runs `steps` (see devtools.py) and gives its result:
// "values" (one per "eval" step), "requests", "exceptions", "console".
// Fails the test and gives null when the driver fails.
nlohmann::json runInChromium(const std::string& chromium, const std::filesystem::path& page,
                             const nlohmann::json& steps);

}  // namespace testing_support
