#include "engine/driver_registry.h"

#include "engine/drivers/drivers.h"
#include "engine/engine_error.h"

namespace engine {

std::unique_ptr<TableDriver> openTableDriver(const std::string& path, TableKind kind) {
    switch (kind) {
    case TableKind::DBase: return makeDbaseDriver(path, false);
    case TableKind::FoxPro: return makeDbaseDriver(path, true);
    case TableKind::Paradox: return makeParadoxDriver(path);
    case TableKind::Ascii:
        throwEngineError(EngineStatus::Unsupported, "Text tables cannot be read yet.", path);
    }
    throwEngineError(EngineStatus::Unsupported, "Unknown table kind.", path);
}

}  // namespace engine
