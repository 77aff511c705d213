// The small list dialog that asks which table of a database file to publish.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// Shows the table names in a list, the first one selected; the chosen name,
// or nothing when the user cancels.
std::optional<std::string> askForTable(QWidget* parent, const std::vector<std::string>& tableNames);

}  // namespace ui
