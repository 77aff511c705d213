#include "engine/engine_session.h"

#include <atomic>

#include "engine/code_pages/code_page.h"

namespace engine {

namespace {
std::atomic<bool> g_started{false};
}

void ensureEngineStarted() {
    if (g_started.load()) return;
    // Build the converter every table falls back to, so a broken iconv
    // set-up shows at the first opening rather than in the middle of a walk.
    CodePage::get(1252);
    g_started.store(true);
}

bool engineStarted() { return g_started.load(); }

}  // namespace engine
