#include "engine/table_driver.h"

#include "engine/engine_error.h"

namespace engine {

bool TableDriver::readContents(std::size_t /*index*/, std::string& /*out*/) {
    const std::vector<std::string> tableFiles = files();
    throwEngineError(EngineStatus::Unsupported,
                     "The contents of memo, BLOB and byte fields cannot be read from tables of this format yet.",
                     tableFiles.empty() ? std::string() : tableFiles.front());
}

}  // namespace engine
