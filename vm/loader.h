// Finding, loading, registering and linking classes.
#pragma once

#include <cstdint>
#include <vector>

struct ClassSlot;
struct HashSet;

// How the loader sees programs; the program manager installs its own. The defaults describe
// a VM with no library programs whose current program is the one named "system".
struct LoaderHooks {
    // Class tables of the library programs, in slot order (null entries are skipped).
    int (*libraryCount)();
    HashSet* (*libraryClassTable)(int index);
    // 1 + the index of the first library program whose archive holds the class's file, or 0.
    int (*libraryWithClass)(const char* className);
    // The current program's class table, or null when it is the program named "system".
    HashSet* (*currentClassTable)();
    // Reads "<name>.class" of the current program's view; 0 or an exception class name.
    const char* (*readClass)(const char* className, std::vector<uint8_t>* bytes);
};
extern LoaderHooks vmLoaderHooks;
void resetLoaderHooks();

// 0 with the class in *out, or the name of the exception class to throw.
const char* rvk_loadClass(ClassSlot** out, const char* name);
ClassSlot* findLoadedClass(const char* name);
void registerClass(ClassSlot* cls);
const char* newArrayClass(ClassSlot* cls, const char* name);
const char* linkClass(ClassSlot* cls);
// A zeroed record: ClassSlot followed by its ClassInfo, entered in the class table.
ClassSlot* newClassRecord();
// Loads a class from bytes already at hand (the image tool); 0 or an exception class name.
// linkFailed tells a link error (fatal for rvk_loadClass) from a refused class file.
const char* defineClass(ClassSlot** out, const char* name, const uint8_t* bytes, uint32_t length,
                        bool* linkFailed = nullptr);
