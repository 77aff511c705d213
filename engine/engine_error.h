// Errors of the table engine. Each carries a status code and one or more
// lines of text: what went wrong first, then the file it concerns. All of
// them are raised through throwEngineError(), so one breakpoint there
// catches the first place any damage is noticed. Damage is worded by
// damageText() and headerDamageText() alone, whether it is thrown here or
// first offered to salvage.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "common/exception.h"

namespace engine {

enum class EngineStatus : std::uint16_t {
    FileNotFound = 0x2101,   // the table file does not exist
    CannotOpenFile = 0x2102, // it exists but cannot be opened or read
    NotAFile = 0x2103,       // it is a named pipe, socket, device or folder
    FileCut = 0x2104,        // cut short by another program while being read
    OutOfMemory = 0x2105,    // reading it needs more memory than there is
    NotATable = 0x2201,      // not a table of the kind handed over
    DamagedHeader = 0x2202,  // header or field list does not make sense
    DamagedData = 0x2203,    // a record or block does not make sense
    NeedsPassword = 0x2301,  // encrypted table, and no password given
    WrongPassword = 0x2302,  // encrypted table, and the password given does not open it
    Unsupported = 0x2401,    // a table of a kind or level this engine does not read
    SchemaError = 0x2501,    // text table schema missing or malformed
};

class EDBEngineError : public vel::Exception {
public:
    EDBEngineError(EngineStatus status, const std::string& message)
        : vel::Exception(message), status_(status) {}
    EngineStatus status() const { return status_; }
    const char* className() const noexcept override { return "EDBEngineError"; }

private:
    EngineStatus status_;
};

// "<problem>\nTable: <path>"; the problem is one line of its own.
[[noreturn]] void throwEngineError(EngineStatus status, std::string_view problem,
                                   std::string_view path);

// "The table is damaged: <what>." for bytes that contradict themselves.
std::string damageText(std::string_view what);
// "The table header is damaged: <what>." for a header that makes no sense.
std::string headerDamageText(std::string_view what);

// A table whose bytes contradict themselves; `what` says which part.
[[noreturn]] void tableDamaged(std::string_view what, std::string_view path);
// A table whose header makes no sense; `what` says which part.
[[noreturn]] void headerDamaged(std::string_view what, std::string_view path);

// Reading the table ran out of memory: a table too large for the memory
// the process may have, or a limit set on it.
[[noreturn]] void tableOutOfMemory(std::string_view path);

// Runs `read`, work on the table at `path`; an allocation that fails in it
// (std::bad_alloc) fails as tableOutOfMemory().
template <typename Read>
decltype(auto) reportingMemoryShortage(std::string_view path, Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        tableOutOfMemory(path);
    }
}

}  // namespace engine
