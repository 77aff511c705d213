// Guards a read-only file mapping against its file being cut short by
// another program while it is read. Reading a mapped page that lies wholly
// beyond the file's new end raises SIGBUS, which would end the process. A
// process-wide handler catches it when the address lies in a guarded
// mapping: it maps zero pages over the rest of that mapping, so the read
// goes on and sees zeros, and marks the mapping cut. The reader asks cut()
// before it trusts what it read. A SIGBUS anywhere else meets the handler
// that was there before (the default one ends the process as always).
#pragma once

#include <cstddef>

namespace engine {

class CutGuard {
public:
    // Guards [begin, begin + length), a mapping that stays until the guard
    // goes. Installs the handler on first use. Should every place for a
    // guard be taken (far more mappings than any table has files), the
    // mapping is left unguarded.
    CutGuard(const void* begin, std::size_t length);
    ~CutGuard();
    CutGuard(const CutGuard&) = delete;
    CutGuard& operator=(const CutGuard&) = delete;

    // True once a read has met the cut: the rest of the mapping now reads
    // as zeros.
    bool cut() const;

private:
    int slot_ = -1;
};

}  // namespace engine
