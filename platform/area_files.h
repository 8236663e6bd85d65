// The area file layer: what programs see of the handset's files. A program names a file by
// access area (1 its private directory, 2 its shared directory, 3 "/W/sys/") and a name
// below the area's root; the layer checks the program's rights for the access (1 read, 2
// write, 3 both: -24), drops the name's leading '/' (either slash separates), holds the full
// path to 38 bytes of KS C 5601 (-11), and keeps open files in the program's resource slots,
// whose index is the program's descriptor (-2 for one it does not hold).
//
// The name goes to the host as UTF-8 and never leaves its area: a ".." component, a name
// that does not convert back unchanged (Hanja, broken pairs), or a symbolic link resolving
// outside the area's root is refused like a bad path (open and list -1, stat -12, the
// others -8). Listings leave out host names that have no KS C 5601 form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/services/fs.h"

constexpr int32_t kAreaPathLimit = 38;

// Opens a file (mode 1 read, 2 append, 4 truncate, 8 read and write; any other -9); the
// descriptor, or -9, -24, -1 (no free slot, a bad path), -11, -12 (mode 1, missing).
int32_t fileOpenInArea(const char* name, int32_t mode, int32_t area);
// The same into a resource slot of another kind (kResourceDatabase).
int32_t fileOpenInAreaAs(const char* name, int32_t mode, int32_t area, int32_t kind);
int32_t fileReadDesc(int32_t fd, void* buffer, int32_t n); // -23 at the end
int32_t fileWriteDesc(int32_t fd, const void* buffer, int32_t n);
// Frees the slot whatever the host answers.
int32_t fileCloseDesc(int32_t fd);
int32_t fileCloseDescAs(int32_t fd, int32_t kind);
// whence 0 (position >= 0, else -4), 1, 2 (position <= 0); anything else -9.
int32_t fileSeekDesc(int32_t fd, int32_t position, int32_t whence);
int32_t fileSizeDesc(int32_t fd);
// The handset descriptor behind the current program's descriptor of a kind; -2 when none.
int32_t fileHandsetDesc(int32_t fd, int32_t kind);

int32_t fileStatInArea(const char* name, FileStatus* status, int32_t area);
int32_t fileRemoveInArea(const char* name, int32_t area);
int32_t fileRenameInArea(const char* oldName, const char* newName, int32_t area);
int32_t fileMakeDirInArea(const char* name, int32_t area);
int32_t fileRemoveDirInArea(const char* name, int32_t area);
// NUL-terminated names ending with an empty one; -18 when they do not fit (-9 no buffer).
int32_t fileListDirInArea(const char* name, char* buffer, int32_t size, int32_t area);
// The same as KS C 5601 texts, in byte order of their host names.
int32_t fileListNamesInArea(const char* name, int32_t area, std::vector<std::string>& names);

// The listing of FileSystem.listInit0: one per program, as long as its directory.
struct ProgramListing {
    std::vector<std::string> names;
    size_t next = 0;
};
ProgramListing& fileProgramListing(int programIndex);
// What a program's end frees beyond its resource slots: its listing.
void fileFreeProgram(int programIndex);
// A boot: no program has a listing.
void fileForgetPrograms();
