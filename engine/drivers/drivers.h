// Factory functions of the table drivers; each driver file exposes exactly one.
#pragma once

#include <memory>
#include <string>

#include "engine/table_driver.h"

namespace engine {

// dBASE III/IV/5/7, FoxBASE, FoxPro and Visual FoxPro tables. `foxPro` is the
// kind chosen from the companion files; the driver reads the dialects from the
// header either way.
std::unique_ptr<TableDriver> makeDbaseDriver(const std::string& path, bool foxPro);

// Text tables: a data file of text lines and its .SCH schema beside it.
std::unique_ptr<TableDriver> makeTextTableDriver(const std::string& path);

}  // namespace engine
