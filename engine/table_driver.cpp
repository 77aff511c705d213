#include "engine/table_driver.h"

#include "engine/engine_error.h"

namespace engine {

bool TableDriver::readContents(std::size_t /*index*/, std::string& /*out*/) {
    const std::vector<std::string> tableFiles = files();
    throwEngineError(EngineStatus::Unsupported,
                     "Tables of this format hold no memo, BLOB or byte contents.",
                     tableFiles.empty() ? std::string() : tableFiles.front());
}

}  // namespace engine
