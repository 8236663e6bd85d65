/*
 * Wraps dlopen, dlsym and dlclose, and keeps the text of the last failure per thread. Loads and
 * lookups clear that text first, so it describes the latest call only.
 */
#include "port/hostlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {
thread_local std::string lastError;

// dlerror forgets its message once read, so the text is copied here.
void noteError() {
    const char* text = dlerror();
    lastError = text ? text : "";
}
} // namespace

void* hostLoadLibrary(const char* path) {
    lastError.clear();
    if (!path || !*path) {
        lastError = "empty library name";
        return nullptr;
    }
    std::string name = path;
    // dlopen never searches the current directory for a bare name.
    if (!std::strchr(path, '/') && access(path, F_OK) == 0) name = "./" + name;
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) noteError();
    return library;
}

void* hostGetProcAddress(void* library, const char* name) {
    lastError.clear();
    if (!library || !name) return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) noteError();
    return symbol;
}

void hostFreeLibrary(void* library) {
    if (library) dlclose(library);
}

// The pointer holds until this thread's next load or lookup.
const char* hostLibraryError() {
    return lastError.c_str();
}
