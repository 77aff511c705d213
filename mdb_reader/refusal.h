// A refusal of the reader: what goes back to the driver in place of an
// answer when the database is damaged or the request cannot be met. The
// driver adds the file's name.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine_error.h"

namespace engine::mdb_reader {

struct Refusal {
    EngineStatus status;
    std::string problem;
};

[[noreturn]] inline void refuseDamaged(std::string_view what) {
    throw Refusal{EngineStatus::DamagedData, damageText(what)};
}

}  // namespace engine::mdb_reader
