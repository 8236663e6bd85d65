// Shared libraries: the stand-in for LoadLibrary, GetProcAddress and FreeLibrary.
#pragma once

// Loads a library. A bare file name is looked for in the current directory first, as the
// handset tools expect, then on the host's library path. Answers null on failure.
void* hostLoadLibrary(const char* path);
void* hostGetProcAddress(void* library, const char* name);
void hostFreeLibrary(void* library);
// Why the last load or lookup on this thread failed (empty when it did not).
const char* hostLibraryError();

// Looks an entry point up as the function type of `out`; false when it is missing.
template <class F>
bool hostLookUp(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(hostGetProcAddress(library, name));
    return out != nullptr;
}
