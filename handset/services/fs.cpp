#include "handset/services/fs.h"

#include "handset/services/console.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_root = "W";

struct TrackedFile {
    int32_t fd;
    std::string path;
};
constexpr size_t kMaxTracked = 4;
std::vector<TrackedFile> g_tracked;

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

bool isHandsetPath(const char* path) {
    return isSlash(path[0]) && path[1] == 'W' && (path[2] == '\0' || isSlash(path[2]));
}

bool hostExists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Whether `p` (an existing host path or one below the deepest existing ancestor) stays inside
// the root once symbolic links are followed.
bool staysInsideRoot(const std::string& p) {
    char rootReal[PATH_MAX];
    if (!realpath(g_root.c_str(), rootReal)) return true; // no root yet: nothing below it exists
    std::string probe = p;
    while (!hostExists(probe)) {
        size_t cut = probe.find_last_of('/');
        if (cut == std::string::npos || cut == 0) return true;
        probe.resize(cut);
    }
    char real[PATH_MAX];
    if (!realpath(probe.c_str(), real)) return false; // a dangling link
    size_t n = std::strlen(rootReal);
    return std::strncmp(real, rootReal, n) == 0 && (real[n] == '\0' || real[n] == '/');
}

// Resolves a path to its host path. Handset paths map under the root and are confined.
bool resolve(const char* path, std::string& host) {
    if (!path) return false;
    if (!isHandsetPath(path)) {
        host = path;
        return true;
    }
    host = g_root;
    const char* p = path + 2;
    while (*p) {
        while (isSlash(*p)) ++p;
        const char* start = p;
        while (*p && !isSlash(*p)) ++p;
        std::string_view part(start, static_cast<size_t>(p - start));
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        host += '/';
        host += part;
    }
    return staysInsideRoot(host);
}

int32_t mapErrno(int err, int32_t otherwise) {
    switch (err) {
    case ENOENT: return -12;
    case EEXIST: return -5;
    case EACCES:
    case EPERM: return -8;
    case ENOTEMPTY: return -15;
    default: return otherwise;
    }
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Birth time where the file system keeps one, else the last modification.
int64_t creationSeconds(const std::string& host, const struct stat& st) {
    struct statx sx;
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return sx.stx_btime.tv_sec;
    return st.st_mtime;
}

} // namespace

struct FsDirListing {
    std::string hostPath;
    std::vector<std::string> names;
    size_t next = 0;
    std::string current;
};

void MH_fsSetRoot(const std::string& hostFolder) {
    g_root = hostFolder.empty() ? "." : hostFolder;
}

bool MH_fsHostPath(const char* path, std::string& hostPath) {
    return resolve(path, hostPath);
}

int32_t MH_fsOpen(const char* path, int32_t mode) {
    std::string host;
    if (!path || std::strlen(path) > MH_FS_MAX_PATH || !resolve(path, host)) return -1;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (mode == MH_FS_READ && !exists) return -12;
    if (exists && S_ISDIR(st.st_mode)) return -1;
    int flags;
    switch (mode) {
    case MH_FS_READ: flags = O_RDONLY; break;
    case MH_FS_APPEND: flags = O_WRONLY | O_APPEND | O_CREAT; break;
    case MH_FS_TRUNCATE: flags = O_WRONLY | O_TRUNC | O_CREAT; break;
    case MH_FS_READ_WRITE: flags = O_RDWR | O_CREAT; break;
    default: flags = O_RDONLY | O_CREAT; break;
    }
    int fd = open(host.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR);
    return fd < 0 ? -1 : fd;
}

int32_t MH_fsRead(int32_t fd, void* buffer, int32_t n) {
    if (n < 0) return -1;
    ssize_t got;
    do got = read(fd, buffer, static_cast<size_t>(n));
    while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    if (got == 0) return n == 0 ? 0 : -23;
    return static_cast<int32_t>(got);
}

int32_t MH_fsWrite(int32_t fd, const void* bytes, int32_t n) {
    if (n < 0) return -1;
    const char* p = static_cast<const char*>(bytes);
    size_t left = static_cast<size_t>(n);
    while (left > 0) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return -1;
        p += put;
        left -= static_cast<size_t>(put);
    }
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return -1;
    return n;
}

int32_t MH_fsClose(int32_t fd) {
    return close(fd) == 0 ? 0 : -2;
}

int32_t MH_fsSeek(int32_t fd, int32_t offset, int32_t whence) {
    int how;
    switch (whence) {
    case 0: how = SEEK_SET; break;
    case 1: how = SEEK_CUR; break;
    case 2: how = SEEK_END; break;
    default: return -9;
    }
    off_t at = lseek(fd, offset, how);
    if (at < 0) return errno == EINVAL ? -4 : -1;
    if (at > INT32_MAX) return -1;
    return static_cast<int32_t>(at);
}

int32_t MH_fsStat(const char* path, FileStatus* status) {
    std::string host;
    struct stat st;
    if (!resolve(path, host) || stat(host.c_str(), &st) != 0) return -12;
    status->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    status->creationTime = clampToInt32(creationSeconds(host, st));
    status->size = clampToInt32(st.st_size);
    return 0;
}

int32_t MH_fsRemove(const char* path) {
    std::string host;
    if (!path || !resolve(path, host)) return -8;
    for (auto it = g_tracked.begin(); it != g_tracked.end(); ++it) {
        if (it->path == path) {
            close(it->fd);
            g_tracked.erase(it);
            break;
        }
    }
    if (unlink(host.c_str()) == 0) return 0;
    int err = errno;
    if (err == ENOENT) return -12;
    if (err == EACCES || err == EPERM) return -8;
    osDepPrintf("errno: %d\n", err);
    return -1;
}

int32_t MH_fsMkdir(const char* path) {
    std::string host;
    if (!path || !resolve(path, host)) return -8;
    if (mkdir(host.c_str(), 0777) == 0) return 0;
    int err = errno;
    if (err == EEXIST) return -5;
    if (err == ENOENT) return -12;
    return -1;
}

int32_t MH_fsRmdir(const char* path) {
    std::string host;
    if (!path || !resolve(path, host)) return -8;
    if (rmdir(host.c_str()) == 0) return 0;
    int err = errno;
    if (err == EEXIST) err = ENOTEMPTY;
    int32_t code = mapErrno(err, -1);
    return code == -5 ? -1 : code;
}

int32_t MH_fsRename(const char* oldPath, const char* newPath) {
    std::string from, to;
    if (!oldPath || !newPath || !resolve(oldPath, from) || !resolve(newPath, to)) return -8;
    // The handset never replaces a file by renaming onto it.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // a file system without RENAME_NOREPLACE
        if (hostExists(to)) return -8;
        if (rename(from.c_str(), to.c_str()) == 0) return 0;
        err = errno;
    }
    return (err == EACCES || err == EPERM || err == EEXIST) ? -8 : -12;
}

int32_t MH_fsListDir(const char* path, char* buffer, int32_t length) {
    FsDirListing* listing = MH_fsOpenDir(path);
    if (!listing) return -1;
    int64_t used = 0;
    int32_t result = 0;
    while (const char* name = MH_fsReadDir(listing)) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        size_t n = std::strlen(name) + 1;
        if (used + static_cast<int64_t>(n) + 1 > length) {
            result = -18;
            break;
        }
        std::memcpy(buffer + used, name, n);
        used += static_cast<int64_t>(n);
    }
    MH_fsCloseDir(listing);
    if (result == 0) {
        if (used + 1 > length) return -18;
        buffer[used] = '\0';
    }
    return result;
}

int32_t MH_fsAvailableSpace() {
    return 4096000;
}
int32_t MH_fsTotalSpace() {
    return 4096000;
}

void MH_fsTrack(int32_t fd, const char* path) {
    if (g_tracked.size() >= kMaxTracked || !path) return;
    g_tracked.push_back({fd, path});
}

void MH_fsCloseTracked() {
    for (const TrackedFile& t : g_tracked) close(t.fd);
    g_tracked.clear();
}

const char* MH_fsGetSeparator() {
    return "/";
}

namespace {

// Reads every name of a directory in byte order, "." and ".." first as the host lists them.
bool readNames(const std::string& host, std::vector<std::string>& names) {
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return false;
    names.clear();
    while (struct dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        bool aDot = a == "." || a == "..", bDot = b == "." || b == "..";
        if (aDot != bDot) return aDot;
        return a < b;
    });
    return true;
}

} // namespace

FsDirListing* MH_fsOpenDir(const char* path) {
    if (!path) return nullptr;
    osDepPrintf("opendir %s\n", path);
    std::string host;
    struct stat st;
    if (!*path || !resolve(path, host) || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto* listing = new FsDirListing{host, {}, 0, {}};
    if (!readNames(host, listing->names)) {
        delete listing;
        return nullptr;
    }
    return listing;
}

const char* MH_fsReadDir(FsDirListing* listing) {
    if (!listing || listing->next >= listing->names.size()) return nullptr;
    listing->current = listing->names[listing->next++];
    return listing->current.c_str();
}

int32_t MH_fsCloseDir(FsDirListing* listing) {
    delete listing;
    return 0;
}

void MH_fsRewindDir(FsDirListing* listing) {
    if (!listing) return;
    if (!readNames(listing->hostPath, listing->names)) listing->names.clear();
    listing->next = 0;
}
