// The records a table still holds as deleted, when the run asks for them
// (OpenOptions::deleted, the tool's --deleted). A driver whose format keeps
// deleted records visits them too when asked, and tells at each record
// whether it is one (TableDriver::atDeletedRecord); the door that opens
// tables wraps every driver alike, so that the field telling deleted from
// live (kDeletedField, true or false) is added in one place, the same for
// every format, and a walk asked for deleted records only leaves out the
// live ones. A table of a format that keeps none gets the field too, false
// in every record.
#pragma once

#include <memory>

#include "engine/open_options.h"
#include "engine/table_driver.h"

namespace engine {

// `driver` as the run asks for deleted records: itself when they are left
// out, else wrapped. Throws EDBEngineError naming `path` when the table has
// a field of the added field's name already.
std::unique_ptr<TableDriver> withDeletedRecords(std::unique_ptr<TableDriver> driver, DeletedRecords deleted,
                                                const std::string& path);

}  // namespace engine
