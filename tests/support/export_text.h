// A table's CSV or JSON Lines export as one string, for tests that compare
// exports.
#pragma once

#include <string>
#include <vector>

#include "engine/ttable.h"
#include "export/export_writer.h"

namespace testing_support {

// The export of the open table under the name `name`, walked as `plan`
// says; `notes`, when given, receives what the export could not write as
// it stands.
std::string exportText(engine::TTable& table, bool csv, std::vector<std::string>* notes = nullptr,
                       const exports::ExportPlan& plan = {}, const std::string& name = "memory");

}  // namespace testing_support
