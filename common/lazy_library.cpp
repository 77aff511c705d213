#include "common/lazy_library.h"

#include <dlfcn.h>

#include <string>

#include "common/exception.h"

namespace vel {

void* lazyLibrary(const char* file, const char* package) {
    void* loaded = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!loaded)
        throw Exception(std::string("the library ") + file + " cannot be loaded (install " + package + "): " +
                        ::dlerror());
    return loaded;
}

void* lazySymbol(void* library, const char* file, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) throw Exception(std::string("the library ") + file + " lacks " + name);
    return symbol;
}

}  // namespace vel
