#include "engine/driver_registry.h"

#include "engine/drivers/drivers.h"
#include "engine/engine_error.h"

namespace engine {

std::unique_ptr<TableDriver> openTableDriver(const std::string& path, TableKind kind) {
    switch (kind) {
    case TableKind::DBase: return makeDbaseDriver(path, false);
    case TableKind::FoxPro: return makeDbaseDriver(path, true);
    case TableKind::Paradox:
        throwEngineError(EngineStatus::Unsupported, "Paradox tables cannot be read yet.", path);
    case TableKind::Ascii: return makeTextTableDriver(path);
    }
    throwEngineError(EngineStatus::Unsupported, "Unknown table kind.", path);
}

}  // namespace engine
