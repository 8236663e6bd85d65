// Program archives: the table of each program's archive entries, and members read by name
// from the archives a program sees (class files for the loader, resources for the natives).
// Lookups search the boot library programs' archives, then the current program's, then those
// of the libraries it linked, in link order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/object.h"
#include "vm/zip.h"

struct HashSet;

// One member of a program's archive; entries of size 0 (directories, empty files) have none.
struct JarEntry {
    int32_t archiveFile; // host descriptor of the archive, open for the program's life
    char* entryName;     // NUL-terminated, in the same block as the entry
    uint32_t directoryOffset;
    ZipMember member;
};

// The archives a lookup sees; the program manager installs its own. The defaults describe a
// VM with no library programs whose current program is the one named "system".
struct JarHooks {
    int (*bootLibraryCount)();
    HashSet* (*bootLibraryEntries)(int slot); // null when that program has no archive
    HashSet* (*currentEntries)();             // null for the program named "system"
    int (*linkedLibraryCount)();              // libraries the current program linked
    HashSet* (*linkedLibraryEntries)(int index);
};
extern JarHooks vmJarHooks;
void resetJarHooks();

// An empty table of entries keyed by name; JarFile_freeEntryTable frees it with its entries.
HashSet* JarFile_newEntryTable();
void JarFile_freeEntryTable(HashSet* entries);

// Reads the central directory of the archive open as archiveFile into entries (the first of
// two entries of one name wins). Answers the total uncompressed size of the entries whose
// names end in ".class", or -1 when the archive has no readable directory, no entries, or a
// class file that cannot be read (encrypted, compressed in another way); *entryCount gets
// the directory's entry count, and *problem (when given) says why it was refused.
int32_t JarFile_openProgramJar(int32_t archiveFile, HashSet* entries, int32_t* entryCount,
                               std::string* problem = nullptr);

// The entry of that name in the boot library programs' archives, in slot order, or null.
JarEntry* JarFile_findEntry(const char* name);
// The same in the current program's archive, then in its linked libraries' archives.
JarEntry* JarFile_findProgramEntry(const char* name);
// 1 + the slot of the first boot library program whose archive holds the class's file, or 0;
// an array class name ("[[Lp/Q;") asks for its element class.
int JarFile_libraryWithClass(const char* className);

// Reads an entry's data into exactly out[0 .. size), size being its uncompressed size.
// Null, or the exception class to throw ("java/io/IOException"), after printing why.
const char* JarFile_readData(const JarEntry* entry, uint8_t* out, uint32_t size);
// A member of the current program's view in a new byte array. Null with the array and its
// size, or "java/lang/ClassNotFoundException" (also for a missing resource),
// "java/lang/OutOfMemoryError" or "java/io/IOException".
const char* JarFile_readEntry(const char* name, Ref* array, int32_t* size);
// The class file of a class into host memory ("p/Q" reads "p/Q.class"; at most 127
// characters with ".class"): the loader's way to read class files (vmLoaderHooks.readClass).
const char* JarFile_readClassBytes(const char* className, std::vector<uint8_t>* bytes);
