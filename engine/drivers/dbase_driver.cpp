#include "engine/drivers/drivers.h"
#include "engine/engine_error.h"

namespace engine {

std::unique_ptr<TableDriver> makeDbaseDriver(const std::string& path, bool) {
    throwEngineError(EngineStatus::Unsupported, "dBASE tables cannot be read yet.", path);
}

}  // namespace engine
