// Programs through the kernel: exec strings, starting, loading, stopping and ending programs,
// and the registry "/W/exe_info"; the C side of nEnv and what the Java natives share.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "handset/services/fs.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/program.h"
#include "vm/java_string.h"
#include "vm/thread.h"

namespace {

constexpr size_t kMaxClassChars = 127;
constexpr int32_t kMaxCArguments = 32;
constexpr const char* kExeInfoPath = "/W/exe_info";

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

// A file of the handset root: "/W/" (either slash) and no ".." component. The file layer
// takes any other text for a host path.
bool isHandsetFilePath(const std::string& path) {
    // The shortest text that passes is one character after the root, such as "/W/a".
    if (path.size() < 4 || !isSlash(path[0]) || path[1] != 'W' || !isSlash(path[2])) return false;
    size_t start = 3;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !isSlash(path[end])) end++;
        // Whole components are compared: "/W/a/../b" is refused, while "/W/a..b" passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    // A trailing slash leaves no file name, so "/W/dir/" is refused.
    return !isSlash(path.back());
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

ExecStringError parseExecString(const char* text, size_t length, ExecStringUse use,
                                ExecString* out) {
    if (!text) return ExecStringError::kMalformed;
    // MC_kernelExecute passes SIZE_MAX as length, so there the NUL alone ends the text.
    const size_t n = strnlen(text, length);
    // The length test must come first: it covers the reads of text[1] and text[2] and keeps n - 3
    // below from wrapping.
    if (n < 4 || !isDigit(text[1]) || !isDigit(text[2])) return ExecStringError::kMalformed;
    const bool execute = use == ExecStringUse::kExecute;
    const char type = text[0];
    if (execute ? (type != '1' && type != '2') : (type != '3' && type != '4'))
        return ExecStringError::kMalformed;
    // The first colon ends the class name; a later one belongs to the path.
    const char* colon = static_cast<const char*>(std::memchr(text + 3, ':', n - 3));
    if (!colon) return ExecStringError::kMalformed;
    const size_t classChars = size_t(colon - (text + 3));
    if (classChars > kMaxClassChars || (execute && classChars == 0))
        return ExecStringError::kMalformed;
    // The result is built in a local, so *out is untouched on any error.
    ExecString e;
    e.type = type - '0';
    e.threads = (text[1] - '0') * 10 + (text[2] - '0');
    // "102Foo:/W/a.jar" parses as type 1, 2 threads raised to 4, class "Foo" and path "/W/a.jar".
    const int minimum = execute ? 4 : 3;
    if (e.threads < minimum) e.threads = minimum;
    e.className.assign(text + 3, classChars);
    e.path.assign(colon + 1, size_t(text + n - (colon + 1)));
    if (!isHandsetFilePath(e.path)) return ExecStringError::kBadPath;
    *out = std::move(e);
    return ExecStringError::kNone;
}

namespace kernel {

bool stopPending() {
    return pendingStopIndex != kNoPendingStop;
}

// A slot counts as in use while its classArea is not 0; the range is tested before the table is
// read.
bool programRunning(int32_t id) {
    return id >= 0 && id < programCount && vmPrograms[id].classArea != 0;
}

// The id is not checked here, so callers must first have it accepted by programRunning.
bool isLibrary(int32_t id) {
    const uint8_t type = vmPrograms[id].type;
    return type == PRGTYPE_CDLL || type == PRGTYPE_JAVADLL || type == PRGTYPE_JAVASYSDLL;
}

Ref newStringArray(int32_t n) {
    return n < 0 ? 0 : rvk_newArray(vmClassStringArray, n);
}

// Neither the array nor the index is checked; the caller keeps i below the length it created.
void setElement(Ref array, int32_t i, Ref value) {
    arrayElements<uint32_t>(array)[i] = value;
}

int32_t readExeInfo(int64_t limit, std::vector<uint8_t>* bytes) {
    int32_t fd = MH_fsOpen(kExeInfoPath, MH_FS_READ);
    if (fd < 0) return -12;
    // Seeking to the end yields the size, and the second seek goes back to the start for reading.
    const int32_t size = MH_fsSeek(fd, 0, 2);
    if (size < 0 || MH_fsSeek(fd, 0, 0) != 0) {
        MH_fsClose(fd);
        return -12;
    }
    if (size > limit) {
        MH_fsClose(fd);
        return -6;
    }
    bytes->assign(size_t(size), 0);
    int32_t got = 0;
    // A read may return fewer bytes than asked, so it is repeated until the file is complete or a
    // read gives nothing.
    while (got < size) {
        int32_t r = MH_fsRead(fd, bytes->data() + got, size - got);
        if (r <= 0) break;
        got += r;
    }
    MH_fsClose(fd);
    // A short read still answers 0 with the bytes that arrived; parseExeInfo then fails if an
    // entry is cut off.
    bytes->resize(size_t(got));
    return 0;
}

bool entryMatches(const ExeInfoEntry& e, const char* key2, const char* key3, const char* key4) {
    const char* keys[3] = {key2, key3, key4};
    for (int i = 0; i < 3; i++) {
        // Key i is compared with text[i + 1], so text[0] takes no part in the match, nor does the
        // exec string in text[4].
        if (keys[i] && e.text[i + 1] != keys[i]) return false;
    }
    return true;
}

} // namespace kernel

bool parseExeInfo(const uint8_t* bytes, size_t size, std::vector<ExeInfoEntry>* entries) {
    entries->clear();
    if (!bytes || size < 1) return false;
    // The image is one count byte, then five texts per entry, each a length byte and its bytes.
    // {1, 1, 'A', 0, 0, 0, 0} is one entry whose first text is "A" and whose other four are empty.
    const size_t count = bytes[0];
    size_t at = 1;
    for (size_t i = 0; i < count; i++) {
        ExeInfoEntry e;
        for (std::string& text : e.text) {
            if (at >= size) return false;
            const size_t length = bytes[at++];
            // Since at is at most size here, the subtraction cannot wrap, as a sum of at and
            // length checked later might.
            if (length > size - at) return false;
            const auto* start = reinterpret_cast<const char*>(bytes + at);
            // A NUL inside the text cuts it short, but at still advances by the full length to
            // reach the next text.
            text.assign(start, strnlen(start, length));
            at += length;
        }
        entries->push_back(std::move(e));
    }
    return true;
}

// --- starting ---------------------------------------------------------------------------------

int32_t MC_kernelExecute(const char* execString, int32_t argc, ...) {
    if (kernel::stopPending()) return kStopPendingAnswer;
    ExecString e;
    switch (parseExecString(execString, SIZE_MAX, ExecStringUse::kExecute, &e)) {
    case ExecStringError::kNone: break;
    case ExecStringError::kMalformed: return -9;
    case ExecStringError::kBadPath: return -12;
    }
    // The count is bounded before it sizes the vector, where a negative value would turn into a
    // huge one.
    if (argc < 0 || argc > kMaxCArguments) return -9;
    std::vector<const char*> texts(static_cast<size_t>(argc));
    va_list ap;
    va_start(ap, argc);
    for (const char*& t : texts) t = va_arg(ap, const char*);
    va_end(ap);
    // volatile keeps the array in a local while the strings below are allocated, which may
    // collect.
    volatile Ref array = kernel::newStringArray(argc + 1);
    if (!array) return -17;
    Ref name = rvk_newString(e.className.data(), int32_t(e.className.size()));
    if (!name) return -17;
    kernel::setElement(array, 0, name);
    for (int32_t i = 0; i < argc; i++) {
        Ref s = texts[size_t(i)]
                    ? rvk_newString(texts[size_t(i)], int32_t(std::strlen(texts[size_t(i)])))
                    : 0;
        // A null argument and a failed allocation both answer -1, unlike the -17 for the array and
        // the class name.
        if (!s) return -1;
        kernel::setElement(array, i + 1, s);
    }
    ThreadRecord* main = nullptr;
    return MV_programStart(e.threads, e.path.c_str(), nullptr, kJletLauncherClass, array, &main,
                           e.type);
}

int32_t MC_kernelStub() {
    return -16;
}

// --- stopping and ending ----------------------------------------------------------------------

void MC_kernelExit(int32_t exitValue) {
    MV_programExitCurrent(exitValue);
}

int32_t MC_kernelStopProgram(int32_t programId) {
    const ProgramRecord* caller = currentProgram();
    if (!caller || !kernel::programRunning(programId)) return -9;
    // The caller's own id is refused too, as a C program ends itself through MC_kernelExit. For
    // caller 3, id 3 answers -24 and id 4 passes unless it is a library.
    if (programId <= programIndex(caller) || kernel::isLibrary(programId)) return -24;
    return MV_programExit(programId, 0);
}

// --- the registry ----------------------------------------------------------------------------

int32_t MC_kernelGetExecNames(const char* key2, const char* key3, const char* key4, char* buffer,
                              int32_t size) {
    std::vector<uint8_t> bytes;
    if (int32_t r = kernel::readExeInfo(kExeInfoMaxBytes, &bytes); r < 0) return r;
    std::vector<ExeInfoEntry> entries;
    if (!parseExeInfo(bytes.data(), bytes.size(), &entries)) return -9;
    // Without a buffer there is no room, so the first match answers -18, while no match still
    // answers 0.
    int64_t left = buffer ? size : 0;
    int32_t count = 0;
    for (const ExeInfoEntry& e : entries) {
        if (!kernel::entryMatches(e, key2, key3, key4)) continue;
        const std::string& exec = e.text[4];
        // Texts copied before the room ran out stay in the buffer, although the answer is -18 and
        // not a count.
        if (int64_t(exec.size()) + 1 > left) return -18;
        // The texts lie back to back, each with its NUL: lengths 5 and 3 take 6 + 4 = 10 bytes. No
        // extra NUL marks the end, so the caller needs the count.
        std::memcpy(buffer, exec.c_str(), exec.size() + 1);
        buffer += exec.size() + 1;
        left -= int64_t(exec.size()) + 1;
        count++;
    }
    return count;
}

int32_t exeInfoProgramName(char* buffer, int32_t size) {
    const ProgramRecord* p = currentProgram();
    if (!p) return -9;
    std::vector<uint8_t> bytes;
    if (int32_t r = kernel::readExeInfo(kExeInfoMaxBytes, &bytes); r < 0) return r;
    std::vector<ExeInfoEntry> entries;
    if (!parseExeInfo(bytes.data(), bytes.size(), &entries)) return -9;
    std::string name = p->path;
    for (const ExeInfoEntry& e : entries) {
        const size_t colon = e.text[4].find(':');
        // Only what follows the first colon is compared, so the type, threads and class of the
        // exec string do not matter.
        if (colon != std::string::npos &&
            e.text[4].compare(colon + 1, std::string::npos, p->path) == 0) {
            name = e.text[1];
            break;
        }
    }
    // A name that does not fit is not shortened: nothing is written, and getPrgName then falls
    // back to the path.
    if (!buffer || int64_t(name.size()) + 1 > size) return -18;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

int32_t MC_kernelGetProgramName(char* buffer, int32_t size) {
    return exeInfoProgramName(buffer, size);
}
