/*
 * Turns texts into shared pointers: a lookup goes to the image's table first, then to a dynamic
 * table, and adds the text there when both miss. Names and member keys take the same path through
 * separate pairs of tables. Interning needs the dynamic tables that internInit makes, and pointers
 * into them end with internShutdown.
 */
#include "vm/interned_names.h"

#include <cstdlib>
#include <cstring>

#include "vm/fatal.h"
#include "vm/hashset.h"

const char* keyInit;
const char* keyRun;
const char* keyClinit;

namespace {
HashSet* imageNameTable;
HashSet* imageKeyTable;
HashSet* dynamicNames;
HashSet* dynamicKeys;

// Interned texts live in the dynamic tables until the next boot.
char* copyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// With textIsOwned, text must be a malloc block and this function takes it over: it is freed when
// an equal text is found and otherwise becomes the stored entry. Without it the caller keeps text
// and a copy is stored. The length serves just that copy.
const char* lookupOrAdd(HashSet* image, HashSet* dynamic, const char* text, size_t length,
                        bool textIsOwned) {
    if (image) {
        if (auto* found = static_cast<const char*>(hashSetFind(image, text))) {
            if (textIsOwned) {
                std::free(const_cast<char*>(text));
            }
            return found;
        }
    }
    if (auto* found = static_cast<const char*>(hashSetFind(dynamic, text))) {
        if (textIsOwned) {
            std::free(const_cast<char*>(text));
        }
        return found;
    }
    char* stored = textIsOwned ? const_cast<char*>(text) : copyText(text, length);
    hashSetAdd(dynamic, stored);
    return stored;
}

// The high byte comes first: bytes 01 02 give 258.
uint32_t utf8Length(const uint8_t* constant) {
    return uint32_t(constant[0]) << 8 | constant[1];
}

void freeTable(HashSet*& set) {
    if (!set) {
        return;
    }
    // The texts go before the set, which holds the pointers to them.
    hashSetForEach(set, [](void* e) { std::free(e); });
    hashSetFree(set);
    set = nullptr;
}
} // namespace

void internShutdown() {
    freeTable(dynamicNames);
    freeTable(dynamicKeys);
}

void internInit(HashSet* imageNames, HashSet* imageKeys) {
    // Frees an earlier boot's tables before their pointers are overwritten. On the first boot both
    // are null and nothing happens.
    internShutdown();
    imageNameTable = imageNames;
    imageKeyTable = imageKeys;
    dynamicNames = hashSetNew(hashText, compareText, 32);
    dynamicKeys = hashSetNew(hashText, compareText, 128);
    // These need the tables made above, so they come last.
    keyInit = internKeyString("()V+<init>");
    keyRun = internKeyString("()V+run");
    keyClinit = internKeyString("()V+<clinit>");
}

HashSet* internDynamicNames() {
    return dynamicNames;
}

const char* internName(const char* name) {
    return lookupOrAdd(imageNameTable, dynamicNames, name, std::strlen(name), false);
}

const char* internName(const char* bytes, uint32_t length) {
    return lookupOrAdd(imageNameTable, dynamicNames, copyText(bytes, length), length, true);
}

const char* internPackage(const char* className) {
    const char* slash = std::strrchr(className, '/');
    if (!slash) {
        return nullptr;
    }
    return internName(className, uint32_t(slash - className));
}

const char* internUtf8Name(const uint8_t* constant) {
    return internName(reinterpret_cast<const char*>(constant + 2), utf8Length(constant));
}

const char* internKeyString(const char* key) {
    return lookupOrAdd(imageKeyTable, dynamicKeys, key, std::strlen(key), false);
}

const char* internKeyUtf8(const uint8_t* descriptor, const uint8_t* name) {
    uint32_t dl = utf8Length(descriptor), nl = utf8Length(name);
    // Two extra bytes hold the '+' and the terminator: ()V and run need 3 + 3 + 2 = 8.
    char* key = static_cast<char*>(std::malloc(size_t(dl) + nl + 2));
    if (!key) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    std::memcpy(key, descriptor + 2, dl);
    key[dl] = '+';
    std::memcpy(key + dl + 1, name + 2, nl);
    key[dl + 1 + nl] = 0;
    return lookupOrAdd(imageKeyTable, dynamicKeys, key, size_t(dl) + nl + 1, true);
}
