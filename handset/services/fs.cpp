#include "handset/services/fs.h"

#include "handset/services/console.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string g_root = "W";

struct TrackedFile {
    int32_t fd;
    std::string path;
};
constexpr size_t kMaxTracked = 4;
std::vector<TrackedFile> g_tracked;
int32_t g_writesUntilFailure = 0;
bool g_componentWalk = false;

// The failure the tests asked for, once its write has come.
bool writeFailsNow() {
    return g_writesUntilFailure > 0 && --g_writesUntilFailure == 0;
}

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

// A descriptor closed with its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(-1); }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A name taken apart below a directory: its parent directory opened and its last component
// ("" for the directory itself). Nothing can be swapped between the walk that opened the
// parent and the *at call that uses it.
struct Beneath {
    Fd parent;
    std::string last;
    bool refused = false; // "..", a link in the way, or a component that is no directory
};

// The components of a relative name; false for a ".." (a "." or an empty one is dropped).
bool splitName(std::string_view name, std::vector<std::string>& parts) {
    parts.clear();
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = name.find('/', at);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(at, end - at);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        at = end + 1;
    }
    return true;
}

std::string joinParts(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

// Opens the components below dirfd one by one, following no link at all.
int walkOpen(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode) {
    if (parts.empty()) return openat(dirfd, ".", flags | O_CLOEXEC);
    Fd current;
    int at = dirfd;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        int next = openat(at, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        current.reset(next);
        at = next;
    }
    return openat(at, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Opens a name below dirfd that resolves nowhere outside it.
int openBeneath(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode) {
    static bool noOpenat2 = false;
    if (!g_componentWalk && !noOpenat2) {
        std::string rel = parts.empty() ? "." : joinParts(parts, parts.size());
        struct open_how how = {};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0; attempt < 8; ++attempt) {
            long fd = syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how);
            if (fd >= 0) return static_cast<int>(fd);
            if (errno == EAGAIN || errno == EINTR) continue; // a rename raced the walk
            break;
        }
        if (errno == ENOSYS) {
            noOpenat2 = true; // an older kernel, or a sandbox that hides the call
        } else if (errno != EPERM) {
            return -1;
        }
    }
    return walkOpen(dirfd, parts, flags, mode);
}

// The host directory of a handset directory path, opened beneath the handset root.
int openHandsetDir(const char* dir) {
    if (!dir || !isHandsetPath(dir)) return -1;
    std::string rel(dir + 2);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    std::vector<std::string> parts;
    if (!splitName(rel, parts)) return -1;
    Fd root(open(g_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) return -1;
    return openBeneath(root.get(), parts, O_PATH | O_DIRECTORY, 0);
}

// Opens the parent of a name's last component.
bool openParent(const char* dir, const char* name, Beneath& out) {
    std::vector<std::string> parts;
    if (!name || !splitName(name, parts) || parts.empty()) {
        out.refused = true;
        return false;
    }
    Fd base(openHandsetDir(dir));
    if (base.get() >= 0) {
        out.last = parts.back();
        parts.pop_back();
        out.parent.reset(openBeneath(base.get(), parts, O_PATH | O_DIRECTORY, 0));
        if (out.parent.get() >= 0) return true;
    }
    // Refused for leaving the directory (or for a link the walk does not follow) rather than
    // for a missing directory.
    out.refused = errno == EXDEV || errno == ELOOP || errno == ENOTDIR;
    return false;
}

// What an operation answers when the parent cannot be had.
int32_t parentFailure(const Beneath& b) {
    return b.refused ? -8 : -12;
}

bool splitHandsetPath(const char* path, std::vector<std::string>& parts) {
    parts.clear();
    for (const char* p = path + 2; *p;) {
        while (isSlash(*p)) ++p;
        const char* start = p;
        while (*p && !isSlash(*p)) ++p;
        std::string_view part(start, static_cast<size_t>(p - start));
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        parts.emplace_back(part);
    }
    return true;
}

// False with errno set when the walk fails; b.refused tells a refused path from a missing one.
bool walkBeneath(const char* path, Beneath& b) {
    std::vector<std::string> parts;
    if (!splitHandsetPath(path, parts)) {
        b.refused = true;
        errno = EACCES;
        return false;
    }
    Fd root(open(g_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) return false;
    if (!parts.empty()) {
        b.last = parts.back();
        parts.pop_back();
    }
    b.parent.reset(walkOpen(root.get(), parts, O_PATH | O_DIRECTORY, 0));
    // A link (ELOOP) or a file (ENOTDIR) where a directory should be: no way through.
    b.refused = b.parent.get() < 0 && (errno == ELOOP || errno == ENOTDIR);
    return b.parent.get() >= 0;
}

// The last component is a symbolic link (none is followed, nor touched).
bool lastIsLink(const Beneath& b) {
    struct stat st;
    return !b.last.empty() &&
           fstatat(b.parent.get(), b.last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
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

} // namespace

struct FsDirListing {
    std::string path; // as given: a rewind walks it again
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
    if (!path || std::strlen(path) > MH_FS_MAX_PATH) return -1;
    int flags;
    switch (mode) {
    case MH_FS_READ: flags = O_RDONLY; break;
    case MH_FS_APPEND: flags = O_WRONLY | O_APPEND | O_CREAT; break;
    case MH_FS_TRUNCATE: flags = O_WRONLY | O_CREAT; break; // cut once it is known a file
    case MH_FS_READ_WRITE: flags = O_RDWR | O_CREAT; break;
    default: flags = O_RDONLY | O_CREAT; break;
    }
    Fd fd;
    if (isHandsetPath(path)) {
        Beneath b;
        if (!walkBeneath(path, b))
            return !b.refused && mode == MH_FS_READ && errno == ENOENT ? -12 : -1;
        if (b.last.empty()) return -1; // the root is a directory
        // No link followed, and without blocking: a FIFO or a device must not hold the VM.
        fd.reset(openat(b.parent.get(), b.last.c_str(),
                        flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (fd.get() < 0) return mode == MH_FS_READ && errno == ENOENT ? -12 : -1;
        struct stat st;
        if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        int status = fcntl(fd.get(), F_GETFL);
        if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
    } else {
        // The emulator's own host path.
        struct stat st;
        bool exists = stat(path, &st) == 0;
        if (mode == MH_FS_READ && !exists) return -12;
        if (exists && S_ISDIR(st.st_mode)) return -1;
        fd.reset(open(path, flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (fd.get() < 0) return -1;
    }
    if (mode == MH_FS_TRUNCATE && ftruncate(fd.get(), 0) != 0) return -1;
    return fd.release();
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
    if (n < 0 || writeFailsNow()) return -1;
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

namespace {

// Where an operation on a path acts: a directory descriptor and a name below it (AT_FDCWD and
// the path itself for a host path). Handset paths are walked below the root.
struct Place {
    Beneath beneath;
    int dir = AT_FDCWD;
    const char* name = nullptr;
    bool refused = false; // the path leaves the root, or a link stands on its way or at its end
    bool missing = false; // a directory on the way does not exist
};

bool place(const char* path, Place& p) {
    if (!path) {
        p.refused = true;
        return false;
    }
    if (!isHandsetPath(path)) {
        p.name = path;
        return true;
    }
    if (!walkBeneath(path, p.beneath)) {
        p.refused = p.beneath.refused;
        p.missing = !p.refused;
        return false;
    }
    if (lastIsLink(p.beneath)) {
        p.refused = true;
        return false;
    }
    p.dir = p.beneath.parent.get();
    p.name = p.beneath.last.empty() ? "." : p.beneath.last.c_str();
    return true;
}

bool isRoot(const Place& p) {
    return p.dir != AT_FDCWD && p.beneath.last.empty();
}

} // namespace

int32_t MH_fsStat(const char* path, FileStatus* status) {
    Place p;
    struct stat st;
    if (!place(path, p) || fstatat(p.dir, p.name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISLNK(st.st_mode))
        return -12;
    status->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    // Birth time where the file system keeps one, else the last modification.
    struct statx sx;
    int64_t created = st.st_mtime;
    if (statx(p.dir, p.name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME))
        created = sx.stx_btime.tv_sec;
    status->creationTime = clampToInt32(created);
    status->size = clampToInt32(st.st_size);
    return 0;
}

int32_t MH_fsRemove(const char* path) {
    Place p;
    if (!place(path, p)) return p.missing && errno == ENOENT ? -12 : -8;
    if (isRoot(p)) return -8;
    for (auto it = g_tracked.begin(); it != g_tracked.end(); ++it) {
        if (it->path == path) {
            close(it->fd);
            g_tracked.erase(it);
            break;
        }
    }
    if (unlinkat(p.dir, p.name, 0) == 0) return 0;
    int err = errno;
    if (err == ENOENT) return -12;
    if (err == EACCES || err == EPERM) return -8;
    osDepPrintf("errno: %d\n", err);
    return -1;
}

int32_t MH_fsMkdir(const char* path) {
    Place p;
    if (path && isHandsetPath(path)) {
        std::vector<std::string> parts;
        // The root itself is made at start, before anything can lie there.
        if (splitHandsetPath(path, parts) && parts.empty()) {
            if (mkdir(g_root.c_str(), 0777) == 0) return 0;
            return errno == EEXIST ? -5 : -1;
        }
    }
    if (!place(path, p)) return p.missing && errno == ENOENT ? -12 : -8;
    if (mkdirat(p.dir, p.name, 0777) == 0) return 0;
    int err = errno;
    if (err == EEXIST) return -5;
    if (err == ENOENT) return -12;
    return -1;
}

int32_t MH_fsRmdir(const char* path) {
    Place p;
    if (!place(path, p)) return p.missing && errno == ENOENT ? -12 : -8;
    if (isRoot(p)) return -8;
    if (unlinkat(p.dir, p.name, AT_REMOVEDIR) == 0) return 0;
    int err = errno;
    if (err == EEXIST) err = ENOTEMPTY;
    int32_t code = mapErrno(err, -1);
    return code == -5 ? -1 : code;
}

int32_t MH_fsRename(const char* oldPath, const char* newPath) {
    Place from, to;
    if (!place(oldPath, from)) return from.missing && errno == ENOENT ? -12 : -8;
    if (!place(newPath, to)) return to.missing && errno == ENOENT ? -12 : -8;
    if (isRoot(from) || isRoot(to)) return -8;
    // The handset never replaces a file by renaming onto it.
    if (renameat2(from.dir, from.name, to.dir, to.name, RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // a file system without RENAME_NOREPLACE
        struct stat st;
        if (fstatat(to.dir, to.name, &st, AT_SYMLINK_NOFOLLOW) == 0) return -8;
        if (renameat(from.dir, from.name, to.dir, to.name) == 0) return 0;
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
// A handset directory is opened below the root without following a link.
bool readNames(const std::string& path, std::vector<std::string>& names) {
    Place p;
    if (!place(path.c_str(), p)) return false;
    int fd = openat(p.dir, p.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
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
    if (!*path) return nullptr;
    auto* listing = new FsDirListing{path, {}, 0, {}};
    if (!readNames(listing->path, listing->names)) {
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
    if (!readNames(listing->path, listing->names)) listing->names.clear();
    listing->next = 0;
}

// --- positional reads and writes ------------------------------------------------------------

int32_t MH_fsReadAt(int32_t fd, void* buffer, int32_t n, int64_t offset) {
    if (n < 0) return -1;
    if (offset < 0) return -4;
    auto* p = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < n) {
        ssize_t got = pread(fd, p + total, static_cast<size_t>(n - total), offset + total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == EINVAL ? -4 : -1;
        if (got == 0) break;
        total += static_cast<int32_t>(got);
    }
    return total == 0 && n > 0 ? -23 : total;
}

int32_t MH_fsWriteAt(int32_t fd, const void* bytes, int32_t n, int64_t offset) {
    if (n < 0) return -1;
    if (offset < 0) return -4;
    if (writeFailsNow()) return -1;
    const char* p = static_cast<const char*>(bytes);
    int32_t total = 0;
    while (total < n) {
        ssize_t put = pwrite(fd, p + total, static_cast<size_t>(n - total), offset + total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 && errno == EINVAL ? -4 : -1;
        total += static_cast<int32_t>(put);
    }
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return -1;
    return n;
}

int32_t MH_fsSize(int32_t fd) {
    int64_t length = MH_fsLength(fd);
    return length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

int64_t MH_fsLength(int32_t fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// --- names below a directory ------------------------------------------------------------------

void MH_fsFailNthWrite(int32_t n) {
    g_writesUntilFailure = n < 0 ? 0 : n;
}

void MH_fsUseComponentWalk(bool on) {
    g_componentWalk = on;
}

int32_t MH_fsOpenIn(const char* dir, const char* name, int32_t mode) {
    std::vector<std::string> parts;
    if (!name || !splitName(name, parts)) return -1;
    int flags;
    switch (mode) {
    case MH_FS_READ: flags = O_RDONLY; break;
    case MH_FS_APPEND: flags = O_WRONLY | O_APPEND | O_CREAT; break;
    case MH_FS_TRUNCATE: flags = O_WRONLY | O_CREAT; break; // cut once it is known a file
    case MH_FS_READ_WRITE: flags = O_RDWR | O_CREAT; break;
    default: flags = O_RDONLY | O_CREAT; break;
    }
    Fd base(openHandsetDir(dir));
    if (base.get() < 0) return mode == MH_FS_READ && errno == ENOENT ? -12 : -1;
    // Without blocking: a FIFO or a device must not hold the VM thread at its open.
    Fd fd(openBeneath(base.get(), parts, flags | O_NONBLOCK | O_NOCTTY, S_IRUSR | S_IWUSR));
    if (fd.get() < 0) return mode == MH_FS_READ && errno == ENOENT ? -12 : -1;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    int status = fcntl(fd.get(), F_GETFL);
    if (status < 0 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
    if (mode == MH_FS_TRUNCATE && ftruncate(fd.get(), 0) != 0) return -1;
    return fd.release();
}

int32_t MH_fsStatIn(const char* dir, const char* name, FileStatus* status) {
    std::vector<std::string> parts;
    if (!name || !splitName(name, parts)) return -12;
    Fd base(openHandsetDir(dir));
    if (base.get() < 0) return -12;
    Fd fd(openBeneath(base.get(), parts, O_PATH, 0));
    struct statx sx;
    if (fd.get() < 0 ||
        statx(fd.get(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME,
              &sx) != 0 ||
        S_ISLNK(sx.stx_mode)) {
        return -12;
    }
    if (S_ISDIR(sx.stx_mode)) status->isDirectory = 1;
    int64_t created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    status->creationTime = clampToInt32(created);
    status->size = clampToInt32(static_cast<int64_t>(sx.stx_size));
    return 0;
}

int32_t MH_fsRemoveIn(const char* dir, const char* name) {
    Beneath b;
    if (!openParent(dir, name, b)) return parentFailure(b);
    // A tracked archive is closed before its file goes.
    std::string handsetPath =
        std::string(dir) + (std::string(dir).ends_with('/') ? "" : "/") + name;
    for (auto it = g_tracked.begin(); it != g_tracked.end(); ++it) {
        if (it->path == handsetPath) {
            close(it->fd);
            g_tracked.erase(it);
            break;
        }
    }
    if (unlinkat(b.parent.get(), b.last.c_str(), 0) == 0) return 0;
    int err = errno;
    if (err == ENOENT) return -12;
    if (err == EACCES || err == EPERM) return -8;
    osDepPrintf("errno: %d\n", err);
    return -1;
}

int32_t MH_fsMkdirIn(const char* dir, const char* name) {
    Beneath b;
    if (!openParent(dir, name, b)) return parentFailure(b);
    if (mkdirat(b.parent.get(), b.last.c_str(), 0777) == 0) return 0;
    int err = errno;
    if (err == EEXIST) return -5;
    if (err == ENOENT) return -12;
    return -1;
}

int32_t MH_fsRmdirIn(const char* dir, const char* name) {
    Beneath b;
    if (!openParent(dir, name, b)) return parentFailure(b);
    if (unlinkat(b.parent.get(), b.last.c_str(), AT_REMOVEDIR) == 0) return 0;
    int err = errno;
    if (err == EEXIST) err = ENOTEMPTY;
    int32_t code = mapErrno(err, -1);
    return code == -5 ? -1 : code;
}

int32_t MH_fsRenameIn(const char* dir, const char* oldName, const char* newName) {
    Beneath from, to;
    if (!openParent(dir, oldName, from)) return parentFailure(from);
    if (!openParent(dir, newName, to)) return parentFailure(to);
    // The handset never replaces a file by renaming onto it.
    if (renameat2(from.parent.get(), from.last.c_str(), to.parent.get(), to.last.c_str(),
                  RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // a file system without RENAME_NOREPLACE
        struct stat st;
        if (fstatat(to.parent.get(), to.last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return -8;
        if (renameat(from.parent.get(), from.last.c_str(), to.parent.get(), to.last.c_str()) == 0)
            return 0;
        err = errno;
    }
    return (err == EACCES || err == EPERM || err == EEXIST) ? -8 : -12;
}

int32_t MH_fsListIn(const char* dir, const char* name, std::vector<std::string>& names) {
    std::vector<std::string> parts;
    names.clear();
    if (!name || !splitName(name, parts)) return -1;
    Fd base(openHandsetDir(dir));
    if (base.get() < 0) return -1;
    Fd fd(openBeneath(base.get(), parts, O_RDONLY | O_DIRECTORY, 0));
    if (fd.get() < 0) return -1;
    DIR* listing = fdopendir(fd.get());
    if (!listing) return -1;
    fd.release();
    while (struct dirent* e = readdir(listing)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return 0;
}
