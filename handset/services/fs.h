// Handset file layer: the handset's open modes and result codes over POSIX files.
//
// A handset path begins with "/W" (either slash direction); it names a file under the
// handset root, the folder "W" of the current directory unless MH_fsSetRoot says otherwise.
// Handset paths are confined: a ".." component, or a path that resolves (through symbolic
// links) outside the root, is refused. Any other path is the emulator's own host path (the
// class path JAR, the temporary Clet library) and is used unchanged; program input must never
// reach the file layer as such a path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t MH_FS_MAX_PATH = 256;

struct FileStatus {
    int32_t isDirectory;
    int32_t creationTime; // seconds since 1970
    int32_t size;
};

// Open modes of MH_fsOpen.
enum : int32_t {
    MH_FS_READ = 1,
    MH_FS_APPEND = 2,
    MH_FS_TRUNCATE = 4,
    MH_FS_READ_WRITE = 8,
};

int32_t MH_fsOpen(const char* path, int32_t mode);
int32_t MH_fsRead(int32_t fd, void* buffer, int32_t n);
int32_t MH_fsWrite(int32_t fd, const void* bytes, int32_t n);
int32_t MH_fsClose(int32_t fd);
int32_t MH_fsSeek(int32_t fd, int32_t offset, int32_t whence);
int32_t MH_fsStat(const char* path, FileStatus* status);
int32_t MH_fsRemove(const char* path);
int32_t MH_fsMkdir(const char* path);
int32_t MH_fsRmdir(const char* path);
int32_t MH_fsRename(const char* oldPath, const char* newPath);
// NUL-separated names without "." and "..", then one more NUL.
int32_t MH_fsListDir(const char* path, char* buffer, int32_t length);
int32_t MH_fsAvailableSpace();
int32_t MH_fsTotalSpace();
void MH_fsTrack(int32_t fd, const char* path);
void MH_fsCloseTracked();
const char* MH_fsGetSeparator();

// Directory listing (the POSIX names opendir/readdir are taken by the C library).
struct FsDirListing;
FsDirListing* MH_fsOpenDir(const char* path);
const char* MH_fsReadDir(FsDirListing* listing);
int32_t MH_fsCloseDir(FsDirListing* listing);
void MH_fsRewindDir(FsDirListing* listing);

// Host folder that stands for "/W" (default "W", relative to the current directory).
void MH_fsSetRoot(const std::string& hostFolder);

// Host path of a path as the file layer resolves it; false when it is refused.
bool MH_fsHostPath(const char* path, std::string& hostPath);

// Positional reads and writes, which leave the descriptor's offset alone; the results of
// MH_fsRead and MH_fsWrite (a write is committed before it returns), and -4 for a negative
// offset. A read reads n bytes unless the file ends first.
int32_t MH_fsReadAt(int32_t fd, void* buffer, int32_t n, int64_t offset);
int32_t MH_fsWriteAt(int32_t fd, const void* bytes, int32_t n, int64_t offset);
// The file's length; -1 when the host cannot tell or it needs more than 31 bits.
int32_t MH_fsSize(int32_t fd);
// The same in 64 bits.
int64_t MH_fsLength(int32_t fd);

// Names below a directory: `dir` is a handset directory path, `name` a relative path of
// UTF-8 components separated by '/' ("" is the directory itself). A name never leaves its
// directory: a ".." component, or a symbolic link that resolves outside `dir` (an absolute
// one included), is refused like a bad path (open and list -1, stat -12, the others -8). The
// check is the host's own path walk (openat2 beneath the directory, else a walk that follows
// no link), so nothing can move between the check and the use. The other codes are those of
// the functions above.
int32_t MH_fsOpenIn(const char* dir, const char* name, int32_t mode);
int32_t MH_fsStatIn(const char* dir, const char* name, FileStatus* status);
int32_t MH_fsRemoveIn(const char* dir, const char* name);
int32_t MH_fsMkdirIn(const char* dir, const char* name);
int32_t MH_fsRmdirIn(const char* dir, const char* name);
int32_t MH_fsRenameIn(const char* dir, const char* oldName, const char* newName);
// The names of a directory without "." and "..", in byte order: 0, or -1 when it cannot be
// listed.
int32_t MH_fsListIn(const char* dir, const char* name, std::vector<std::string>& names);

// Tests: the n-th write from now (MH_fsWrite, MH_fsWriteAt) fails without writing anything
// (0: none fails); names below a directory resolved by the walk that follows no link.
void MH_fsFailNthWrite(int32_t n);
void MH_fsUseComponentWalk(bool on);
