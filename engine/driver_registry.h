// The one place that maps a table kind to the driver that reads it.
#pragma once

#include <memory>
#include <string>

#include "engine/table_driver.h"
#include "engine/table_kind.h"

namespace engine {

// Opens `path` as a table of `kind`. Throws EDBEngineError naming the file.
std::unique_ptr<TableDriver> openTableDriver(const std::string& path, TableKind kind);

}  // namespace engine
