// A shared library loaded on its first use. Libraries that only some
// outputs use and that take much work to load (libpq and what it brings,
// libxlsxwriter) are not linked into the tool: a door of their own defines
// each function the program calls under the library's name and passes the
// call on to the library's function of that name, found here on the first
// call (export/libpq_door.cpp, export/xlsxwriter_door.cpp).
#pragma once

namespace vel {

// The library `file`, loaded once; `package` names the Debian package that
// installs it, for the error when it cannot be loaded (tried again on the
// next call).
void* lazyLibrary(const char* file, const char* package);
// The function `name` in `library` (lazyLibrary's), or an error naming it.
void* lazySymbol(void* library, const char* file, const char* name);

// The library `File`, loaded on the first call.
template <const char* File, const char* Package>
void* lazyLibraryOnce() {
    static void* const handle = lazyLibrary(File, Package);
    return handle;
}

// The function `name` of the library `File`, of the type of `Ours`, the
// door's function of the same name.
template <auto Ours, const char* File, const char* Package>
auto lazyFunction(const char* name) {
    static const auto found = reinterpret_cast<decltype(Ours)>(lazySymbol(lazyLibraryOnce<File, Package>(), File, name));
    return found;
}

}  // namespace vel
