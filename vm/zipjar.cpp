/*
 * Turns an archive's central directory into a hash table of heap-allocated entries, then reads
 * members by the offsets and sizes kept in them. JarFile_openProgramJar fills a table once; after
 * that the lookups search whatever tables vmJarHooks hands out, and JarFile_readData needs only
 * the entry it is given. The descriptor stored in an entry must therefore stay open as long as the
 * entry is in use. The reading functions answer null on success, or the name of the exception
 * class for the caller to throw.
 */
#include "vm/zipjar.h"
#include "vm/zipjar_builtin.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "vm/class_table.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/osdep.h"

JarHooks vmJarHooks;

namespace {

constexpr const char* kClassNotFound = "java/lang/ClassNotFoundException";
constexpr const char* kOutOfMemory = "java/lang/OutOfMemoryError";
constexpr const char* kIOException = "java/io/IOException";
constexpr size_t kMaxClassFileName = 127;

int noLibraries() {
    return 0;
}
HashSet* noEntries(int) {
    return nullptr;
}
HashSet* systemProgramEntries() {
    return nullptr;
}

// Installs the defaults during static initialisation, so that a lookup made before the program
// manager sets its own hooks does not call through null pointers.
struct HooksInit {
    HooksInit() { resetJarHooks(); }
} hooksInit;

const void* entryNameKey(const void* element) {
    return static_cast<const JarEntry*>(element)->entryName;
}

// The name must be longer than the suffix: "a.class" counts, a bare ".class" does not. Case
// matters.
bool endsWithClass(std::string_view name) {
    return name.size() > 6 && name.substr(name.size() - 6) == ".class";
}

// A null table stands for a program without an archive and finds nothing.
JarEntry* findIn(HashSet* table, const char* name) {
    return table ? static_cast<JarEntry*>(hashSetFind(table, name)) : nullptr;
}

// Boot libraries come first, so a program's own member of the same name cannot shadow theirs.
JarEntry* findAnywhere(const char* name) {
    JarEntry* entry = JarFile_findEntry(name);
    return entry ? entry : JarFile_findProgramEntry(name);
}

// The element class of an array class name, or the name itself.
std::string elementName(const char* className) {
    std::string_view name(className);
    size_t dims = name.find_first_not_of('[');
    // A plain name has no leading bracket and a run of brackets alone has no element; both come
    // back unchanged.
    if (dims == 0 || dims == std::string_view::npos) return std::string(name);
    name.remove_prefix(dims);
    // "[[Lp/Q;" has dims 2, which leaves "Lp/Q;"; cutting the L and the semicolon gives "p/Q".
    if (name.size() >= 2 && name.front() == 'L' && name.back() == ';')
        return std::string(name.substr(1, name.size() - 2));
    // An array of primitives such as "[I" has no class file, which the empty string tells the
    // caller.
    return {};
}

// The limit counts the suffix, so a class name of 121 characters passes and one of 122 does not.
bool classFileName(const char* className, std::string* fileName) {
    *fileName = std::string(className) + ".class";
    return fileName->size() <= kMaxClassFileName;
}

// How many bytes reading the entry yields, or the exception when it cannot be read at all.
const char* dataSize(const JarEntry* entry, uint32_t* size) {
    // Callers ask this before they allocate the output; *size stays unset on failure.
    if (entry->member.method != 0 && entry->member.method != 8) {
        osDepPrintf("Unsupported compression in JAR file\n");
        return kIOException;
    }
    *size = entry->member.uncompressedSize;
    return nullptr;
}

// A class file that the loader could never read makes the archive unusable as a program.
const char* unreadableClass(const ZipMember& m) {
    if (m.flags & 0x0041) return "is encrypted";
    if (m.method != 0 && m.method != 8) return "is compressed in a way JAR readers do not know";
    return nullptr;
}

// Entries added before a failure stay in the table, so the caller still has to free it after a -1.
int32_t readEntries(const ZipArchive& zip, int32_t archiveFile, HashSet* entries,
                    std::string* why) {
    uint32_t directoryOffset = uint32_t(zip.directoryOffset());
    int64_t classBytes = 0;
    ZipError error = zip.forEachEntry([&](std::string_view name, const ZipMember& m) {
        if (m.uncompressedSize == 0) return true;
        // Only a class file can refuse the whole archive; a resource with the same defect is
        // entered and fails when it is read.
        if (endsWithClass(name)) {
            if (const char* what = unreadableClass(m)) {
                *why = "its member " + std::string(name) + " " + what;
                return false;
            }
        }
        // One block holds the entry and its name, so a single free releases both.
        auto* entry = static_cast<JarEntry*>(std::malloc(sizeof(JarEntry) + name.size() + 1));
        if (!entry) {
            *why = "no memory for its member table";
            return false;
        }
        entry->archiveFile = archiveFile;
        entry->entryName = reinterpret_cast<char*>(entry + 1);
        // The view lives only during this call and has no terminator, so the name is copied and
        // ended here.
        memcpy(entry->entryName, name.data(), name.size());
        entry->entryName[name.size()] = '\0';
        entry->directoryOffset = directoryOffset;
        entry->member = m;
        // The set answers the element it already holds under this name, so a later duplicate is
        // freed and does not reach the byte count below.
        if (hashSetAdd(entries, entry) != entry) {
            std::free(entry);
            return true;
        }
        if (endsWithClass(name)) classBytes += m.uncompressedSize;
        return true;
    });
    if (error != ZipError::None) {
        *why = zipErrorText(error);
        return -1;
    }
    // A visitor that stopped the walk leaves its reason in why, which marks the refusal even when
    // the walk itself reports no error.
    if (!why->empty()) return -1;
    // The sum is kept in 64 bits because two classes of 1 GB each would already overflow the
    // int32_t result.
    if (classBytes > INT32_MAX) {
        *why = "its classes take more than 2 GB";
        return -1;
    }
    return int32_t(classBytes);
}

} // namespace

void resetJarHooks() {
    vmJarHooks = JarHooks{noLibraries, noEntries, systemProgramEntries, noLibraries, noEntries};
}

HashSet* JarFile_newEntryTable() {
    return hashSetNew(hashText, compareText, 16, entryNameKey);
}

void JarFile_freeEntryTable(HashSet* entries) {
    if (!entries) return;
    // The set holds bare pointers, so the entries are freed first, while it can still be walked.
    hashSetForEach(entries, [](void* e) { std::free(e); });
    hashSetFree(entries);
}

// *entryCount is the directory's own count, which includes empty members and duplicates that the
// table leaves out. It is written before the records are read, so it can be set even when the
// result is -1. *problem is written only on failure.
int32_t JarFile_openProgramJar(int32_t archiveFile, HashSet* entries, int32_t* entryCount,
                               std::string* problem) {
    std::string why;
    int32_t result = -1;
    ZipArchive zip = ZipArchive::overFile(archiveFile);
    ZipError error = zip.open();
    if (error != ZipError::None) {
        why = zipErrorText(error);
    } else if (zip.entryCount() == 0) {
        why = "the archive holds no members";
    } else {
        *entryCount = int32_t(zip.entryCount());
        result = readEntries(zip, archiveFile, entries, &why);
    }
    if (result < 0 && problem) {
        *problem = why;
        if (!zip.detail().empty()) *problem += " (" + zip.detail() + ")";
    }
    return result;
}

JarEntry* JarFile_findEntry(const char* name) {
    int count = vmJarHooks.bootLibraryCount();
    for (int slot = 0; slot < count; ++slot)
        if (JarEntry* e = findIn(vmJarHooks.bootLibraryEntries(slot), name)) return e;
    return nullptr;
}

JarEntry* JarFile_findProgramEntry(const char* name) {
    if (JarEntry* e = findIn(vmJarHooks.currentEntries(), name)) return e;
    int count = vmJarHooks.linkedLibraryCount();
    for (int i = 0; i < count; ++i)
        if (JarEntry* e = findIn(vmJarHooks.linkedLibraryEntries(i), name)) return e;
    return nullptr;
}

// Slot 0 answers 1, which leaves 0 for a class not found, an array of primitives or a name over
// the length limit.
int JarFile_libraryWithClass(const char* className) {
    std::string fileName;
    std::string element = elementName(className);
    if (element.empty() || !classFileName(element.c_str(), &fileName)) return 0;
    int count = vmJarHooks.bootLibraryCount();
    for (int slot = 0; slot < count; ++slot)
        if (findIn(vmJarHooks.bootLibraryEntries(slot), fileName.c_str())) return slot + 1;
    return 0;
}

// Uses the directory offset noted in the entry, so the directory is not parsed again for each
// read. Every failure becomes an IOException; lack of memory is the one that prints nothing.
const char* JarFile_readData(const JarEntry* entry, uint8_t* out, uint32_t size) {
    ZipArchive zip = ZipArchive::forMembers(entry->archiveFile, entry->directoryOffset);
    InflateError inflateError = InflateError::None;
    switch (zip.read(entry->member, entry->entryName, out, size, &inflateError)) {
    case ZipError::None: return nullptr;
    case ZipError::UnsupportedMethod:
    case ZipError::Encrypted: osDepPrintf("Unsupported compression in JAR file\n"); break;
    case ZipError::CorruptData:
        if (const char* text = inflateErrorText(inflateError)) osDepPrintf("%s", text);
        osDepPrintf("COMPRESSION_DEFLATED\n");
        osDepPrintf("Unsupported compression in JAR file\n");
        break;
    case ZipError::BadCrc: osDepPrintf("CRC error in JAR file: %s\n", entry->entryName); break;
    case ZipError::NoMemory: break;
    default: osDepPrintf("Failed to read from JAR file"); break;
    }
    return kIOException;
}

// *array and *size are written only on success. An archive member hides a built-in image of the
// same name. Members of size 0 are not in the tables, so an empty resource is treated like a
// missing one.
const char* JarFile_readEntry(const char* name, Ref* array, int32_t* size) {
    if (JarEntry* entry = findAnywhere(name)) {
        uint32_t length;
        if (const char* error = dataSize(entry, &length)) return error;
        // Java array lengths are signed 32-bit, so a larger member is refused before the cast
        // below.
        if (length > INT32_MAX) return kOutOfMemory;
        Ref bytes = rvk_newArray(primitiveArrayClasses[8], int32_t(length));
        if (!bytes) return kOutOfMemory;
        // Nothing below allocates, so the elements stay where they are.
        if (const char* error = JarFile_readData(entry, arrayElements<uint8_t>(bytes), length))
            return error;
        *array = bytes;
        *size = int32_t(length);
        return nullptr;
    }
    if (endsWithClass(name)) return kClassNotFound;
    const uint8_t* builtin;
    uint32_t length;
    if (!JarFile_builtinResource(name, &builtin, &length)) return kClassNotFound;
    // builtin points outside the VM's heap, so this allocation cannot move it.
    Ref bytes = rvk_newArray(primitiveArrayClasses[8], int32_t(length));
    if (!bytes) return kOutOfMemory;
    memcpy(arrayElements<uint8_t>(bytes), builtin, length);
    *array = bytes;
    *size = int32_t(length);
    return nullptr;
}

// The vector is resized before the read, so its contents count only when the answer is null.
const char* JarFile_readClassBytes(const char* className, std::vector<uint8_t>* bytes) {
    std::string fileName;
    if (!classFileName(className, &fileName)) return kClassNotFound;
    JarEntry* entry = findAnywhere(fileName.c_str());
    if (!entry) return kClassNotFound;
    uint32_t length;
    if (const char* error = dataSize(entry, &length)) return error;
    try {
        bytes->resize(length);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return JarFile_readData(entry, bytes->data(), length);
}
