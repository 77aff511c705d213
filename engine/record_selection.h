// The part of a table a run asks for (--fields, --limit): some of its fields
// in an order of the user's, and only its first records. The table then
// shows the page and every export only that part, through a driver that
// stands in front of the table's own (selectedPart), so no output learns
// of the choice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/exception.h"

namespace engine {

class TableDriver;

// A field asked for that the table does not have: the user's mistake, not
// the table's. "<problem>\nTable: <path>", as the engine's errors read.
class EFieldNotInTable : public vel::Exception {
public:
    using vel::Exception::Exception;
    const char* className() const noexcept override { return "EFieldNotInTable"; }
};

struct RecordSelection {
    // The fields by name, in the order wanted; empty: all, in the table's.
    std::vector<std::string> fields;
    // At most this many records from the first; none: every record.
    std::optional<std::uint64_t> limit;

    bool selectsAll() const { return fields.empty() && !limit; }
};

// `driver` showing only what `selection` asks for; `driver` itself when it
// asks for all. A name is matched exactly, else by a field whose name
// differs only in the case of its ASCII letters when no other does. Throws
// EFieldNotInTable naming `tablePath` and the fields there are when a name
// matches none, or a field is asked for twice.
std::unique_ptr<TableDriver> selectedPart(std::unique_ptr<TableDriver> driver, const RecordSelection& selection,
                                          const std::string& tablePath);

}  // namespace engine
