// Boots the class and heap layers of the VM over the built-in image for tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/loader.h"

const ClassImage& builtinClassImage();

// A file that can't be opened gives an empty vector, not an error, so callers that need the
// content must check for that.
inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Follows the loader's convention: null on success, else the name of the exception class to raise,
// with bytes left untouched.
inline const char* readFixtureClass(const char* name, std::vector<uint8_t>* bytes) {
    std::string path = std::string(FIXTURE_DIR) + "/" + name + ".class";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "java/lang/ClassNotFoundException";
    }
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return nullptr;
}

inline void bootClasses(uint32_t heapBytes = 512 * 1024) {
    vmClassImage = &builtinClassImage();
    setHeapSize(heapBytes);
    rvk_heapInit();
    internInit(vmClassImage->names, vmClassImage->keys);
    // The reset has to come before the fixture reader is installed, and both before
    // rvk_classInit().
    resetLoaderHooks();
    vmLoaderHooks.readClass = readFixtureClass;
    rvk_classInit();
}

// Returns null on any load error and does not fail the test itself.
inline ClassSlot* mustLoad(const char* name) {
    ClassSlot* c = nullptr;
    const char* err = rvk_loadClass(&c, name);
    return err ? nullptr : c;
}
