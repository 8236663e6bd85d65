// Applet libraries (Clets): the "-DLL=" library, the "client.dll" member of a program's
// archive, the binding of library natives on their first call, and unloading.
//
// A library is an x86-64 ELF shared object. A program's "client.dll" is checked from its
// directory record and its first bytes before it is read whole, then written to a fresh
// private directory (mkdtemp, mode 0700, the file created with O_EXCL | O_NOFOLLOW), loaded
// with dlopen by that absolute path, and removed with its directory at once: the mapping
// keeps the code. Every library gets the applet function table through its __setnEnv.
#pragma once

#include <cstddef>
#include <cstdint>

struct MethodRecord;
struct ProgramRecord;

// What keeps these bytes (the start of a library file) from being a Clet library for this
// host, for the console; null when they begin an x86-64 ELF shared object.
const char* appletLibraryProblem(const uint8_t* bytes, size_t size);
// The same for a whole library in memory, which must also hold every segment its program
// headers name (a cut file would fault inside the loader).
const char* appletLibraryImageProblem(const uint8_t* bytes, size_t size);
// The same for a file; null when it is fine (or cannot be read: the loader says why).
const char* appletLibraryFileProblem(const char* path);

// The "-DLL=" module, bound before the VM starts: hands it nEnv and the primitive-array
// classes. A library without __setnEnv ends the process with status 1.
void MV_bindDeveloperDll(void* module);

// The largest "client.dll" a program may have; a larger one is refused before it is read.
inline constexpr uint32_t kMaxAppletLibraryBytes = 32u << 20;

// Loads the program's "client.dll" when its archive holds one: 0 when the program has none
// or it is loaded and bound, -9 (after a line that says why) when it is too large, is no
// x86-64 ELF shared object, cannot be read or loaded, or lacks __setnEnv: the program then
// does not start.
int appletLoadProgramLibrary(ProgramRecord* program, const char* archivePath);
// Frees the program's library (after its clean-up, on the VM thread) and forgets every native
// bound to it.
void appletUnloadProgramLibrary(ProgramRecord* program);
// Forgets the bound natives of methods that are about to be freed (a program's classes).
void appletForgetMethods(bool (*dying)(const MethodRecord* method, void* context), void* context);
// Re-boot: every program library freed, nothing bound, the file serial back at 0.
void appletReset();

// The export of a library native: the developer library, the declaring program's library,
// then the libraries of the programs it linked (the last linked first). *from: the library
// it was found in.
void* MV_findNativeSymbol(ProgramRecord* declaring, const char* exportName, void** from);
// The interpreter's binding of a native without code on its first call: the export, or null
// when it must throw java/lang/Error (after printing why).
void* appletBindNative(MethodRecord* method);

// Files extracted since boot (the number in the next file's name).
extern int appletLibrarySerial;
