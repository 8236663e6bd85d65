/*
 * Finds classes by name, and loads and links those that are not there yet. rvk_loadClass asks
 * findLoadedClass first, then either builds an array class or reads a class file through the hooks
 * and passes it to defineClass, which parses, registers and links it. Linking loads the superclass
 * and the interfaces through rvk_loadClass again, so the whole hierarchy is pulled in recursively.
 * Errors travel up as the name of an exception class, with null for success. The CLASS_LINKING
 * state bit stops a class from being used, or linked again, while its own linking is under way.
 */
#include "vm/loader.h"

#include <cstring>
#include <string>

#include "vm/class_parser.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/interned_names.h"
#include "vm/vmlog.h"

// The hooks are called without a null check, so each pointer must be set. hooksInit fills in the
// defaults during static initialization; hooks installed before that would be overwritten.
LoaderHooks vmLoaderHooks;

namespace {
int noLibraries() {
    return 0;
}
HashSet* noTable(int) {
    return nullptr;
}
int noLibraryClass(const char*) {
    return 0;
}
HashSet* systemProgramTable() {
    return nullptr;
}
const char* noClassFiles(const char*, std::vector<uint8_t>*) {
    return "java/lang/ClassNotFoundException";
}

// One allocation holds both parts, so a slot and the info it points to live equally long.
struct LoadedClass {
    ClassSlot slot;
    ClassInfo info;
};

// The element class name of an array name ("[[Lp/Q;" gives "p/Q"), or empty for primitives.
std::string elementClassName(const char* name) {
    while (*name == '[') {
        name++;
    }
    if (*name != 'L') {
        return {};
    }
    std::string s(name + 1);
    if (!s.empty() && s.back() == ';') {
        s.pop_back();
    }
    return s;
}

// The table a class belongs in. An array class is filed with its element class, so "[Lp/Q;" goes
// where "p/Q" goes; arrays of primitives go to the current program or the system table. The result
// is null when there is neither.
HashSet* tableFor(const char* name) {
    std::string element = name[0] == '[' ? elementClassName(name) : std::string(name);
    if (!element.empty()) {
        int lib = vmLoaderHooks.libraryWithClass(element.c_str());
        // The hook counts from 1, so an answer of 2 means table index 1.
        if (lib > 0) {
            if (HashSet* t = vmLoaderHooks.libraryClassTable(lib - 1)) {
                return t;
            }
        }
    }
    HashSet* current = vmLoaderHooks.currentClassTable();
    return current ? current : systemClassTable;
}
} // namespace

void resetLoaderHooks() {
    vmLoaderHooks =
        LoaderHooks{noLibraries, noTable, noLibraryClass, systemProgramTable, noClassFiles};
}

namespace {
struct HooksInit {
    HooksInit() { resetLoaderHooks(); }
} hooksInit;
} // namespace

// The record enters the class table at once, but no lookup by name finds it until registerClass
// has run, which needs info->name to be set.
ClassSlot* newClassRecord() {
    auto* record = static_cast<LoadedClass*>(classAlloc(sizeof(LoadedClass)));
    record->slot.info = &record->info;
    if (!classTableAdd(&record->slot)) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    makeClassObject(&record->slot);
    return &record->slot;
}

// Searches the library tables, the class image, the system table and the current program's table,
// in that order. The class returned may still be in the middle of linking, so callers test
// CLASS_LINKING.
ClassSlot* findLoadedClass(const char* name) {
    int libraries = vmLoaderHooks.libraryCount();
    for (int i = 0; i < libraries; i++) {
        if (HashSet* t = vmLoaderHooks.libraryClassTable(i)) {
            if (auto* c = static_cast<ClassSlot*>(hashSetFind(t, name))) {
                return c;
            }
        }
    }
    std::string element = name[0] == '[' ? elementClassName(name) : std::string(name);
    // A library holds this class but has not loaded it yet. Stopping here makes the caller load
    // it, instead of finding a class of the same name in the tables below.
    if (!element.empty() && vmLoaderHooks.libraryWithClass(element.c_str()) > 0) {
        return nullptr;
    }
    if (vmClassImage && vmClassImage->classSet) {
        if (auto* c = static_cast<ClassSlot*>(hashSetFind(vmClassImage->classSet, name))) {
            return c;
        }
    }
    if (systemClassTable) {
        if (auto* c = static_cast<ClassSlot*>(hashSetFind(systemClassTable, name))) {
            return c;
        }
    }
    if (HashSet* current = vmLoaderHooks.currentClassTable()) {
        return static_cast<ClassSlot*>(hashSetFind(current, name));
    }
    return nullptr;
}

void registerClass(ClassSlot* cls) {
    HashSet* table = tableFor(cls->info->name);
    if (table) {
        hashSetAdd(table, cls);
    }
}

// Fills in a fresh record for an array class; the caller registers it only after success. For
// primitive elements instanceSize holds the size of one element, for example 2 for "[C"; for the
// others elementClass is set instead.
const char* newArrayClass(ClassSlot* cls, const char* name) {
    ClassInfo* info = cls->info;
    info->name = internName(name);
    info->accessFlags = ACC_ARRAY_CLASS;
    cls->state = CLASS_LINKED;
    ClassSlot* object = vmClassObject ? vmClassObject : findLoadedClass("java/lang/Object");
    if (!object) {
        return "java/lang/ClassNotFoundException";
    }
    info->super = object;
    info->superName = object->info->name;
    info->vtableSize = object->info->vtableSize;
    info->vtable =
        static_cast<MethodRecord**>(classAlloc(uint64_t(info->vtableSize) * sizeof(void*)));
    // Arrays declare no methods of their own, so Object's table is copied unchanged.
    std::memcpy(info->vtable, object->info->vtable, info->vtableSize * sizeof(void*));
    const char* e = name + 1;
    switch (*e) {
    case 'B':
    case 'Z': info->instanceSize = 1; break;
    case 'C':
    case 'S': info->instanceSize = 2; break;
    case 'I':
    case 'F': info->instanceSize = 4; break;
    case 'J':
    case 'D': info->instanceSize = 8; break;
    case 'L': {
        std::string element(e + 1);
        if (element.empty() || element.back() != ';') {
            return "java/lang/ClassNotFoundException";
        }
        element.pop_back();
        ClassSlot* c = nullptr;
        if (const char* err = rvk_loadClass(&c, element.c_str())) {
            return err;
        }
        info->elementClass = c;
        break;
    }
    case '[': {
        // "[[I" needs "[I" first: the recursion builds one dimension at a time, and registers the
        // inner class before the outer one refers to it.
        ClassSlot* c = findLoadedClass(e);
        if (c && (c->state & CLASS_LINKING)) {
            return "java/lang/VirtualMachineError";
        }
        if (!c) {
            c = newClassRecord();
            if (const char* err = newArrayClass(c, e)) {
                return err;
            }
            registerClass(c);
        }
        info->elementClass = c;
        break;
    }
    default: return "java/lang/ClassNotFoundException";
    }
    // A primitive code must be the last character: "[I" passes, "[IX" is refused.
    if (e[1] != 0 && *e != 'L' && *e != '[') {
        return "java/lang/ClassNotFoundException";
    }
    return nullptr;
}

namespace {
bool samePackage(const ClassSlot* a, const ClassSlot* b) {
    return a->info->package == b->info->package;
}
} // namespace

// Resolves the supertypes, lays out the vtable and the instance fields, then marks the class
// linked. It must run once per class, since it adds the superclass size to offsets in place; the
// state test ensures that. Each error return clears CLASS_LINKING.
const char* linkClass(ClassSlot* cls) {
    if (cls->state & CLASS_LINKED) {
        return nullptr;
    }
    cls->state |= CLASS_LINKING;
    ClassInfo* info = cls->info;
    ClassInfo* superInfo = nullptr;
    if (info->superName) {
        ClassSlot* super = nullptr;
        // If the chain of superclasses leads back to this class, the lookup finds it still marked
        // CLASS_LINKING and the load fails, which ends the recursion.
        if (const char* err = rvk_loadClass(&super, info->superName)) {
            cls->state &= ~CLASS_LINKING;
            return err;
        }
        // A subclass of a final class (String) would reach its private fields' invariants,
        // which natives rely on, through inherited methods.
        if (isInterfaceClass(super)) {
            cls->state &= ~CLASS_LINKING;
            return "java/lang/IncompatibleClassChangeError";
        }
        if (isArrayClass(super) || (super->info->accessFlags & ACC_FINAL)) {
            cls->state &= ~CLASS_LINKING;
            return "java/lang/VirtualMachineError";
        }
        info->super = super;
        superInfo = super->info;
    }
    for (uint32_t i = 0; i < info->interfaceCount; i++) {
        ClassSlot* iface = nullptr;
        // Null means loaded. An interface that fails to load does not stop the linking; its cls is
        // just not set here.
        if (!rvk_loadClass(&iface, info->interfaces[i].name)) {
            // A class among the interfaces would answer interface calls from its vtable.
            if (!isInterfaceClass(iface)) {
                cls->state &= ~CLASS_LINKING;
                return "java/lang/IncompatibleClassChangeError";
            }
            info->interfaces[i].cls = iface;
        }
    }
    uint32_t size = superInfo ? superInfo->vtableSize : 0;
    // Slots are chosen before anything is written, because the table can only be allocated once
    // its size is known. With 5 inherited slots, a method overriding slot 2 and a new one get 2
    // and 5, and size becomes 6.
    std::vector<uint32_t> slots(info->methodCount);
    for (uint32_t m = 0; m < info->methodCount; m++) {
        MethodRecord* method = info->methods[m];
        int64_t found = -1;
        for (uint32_t v = 0; superInfo && v < superInfo->vtableSize; v++) {
            MethodRecord* inherited = superInfo->vtable[v];
            if (inherited->key != method->key) {
                continue;
            }
            // A package-private method can only be overridden from its own package. Elsewhere the
            // same key gets a new slot and the inherited one stays.
            if (samePackage(inherited->cls, cls) ||
                (inherited->accessFlags & (ACC_PUBLIC | ACC_PROTECTED))) {
                found = v;
                break;
            }
        }
        slots[m] = found >= 0 ? uint32_t(found) : size++;
    }
    // vtableIndex is 16 bits wide, so a larger table could not be indexed.
    if (size > 0xFFFF) {
        cls->state &= ~CLASS_LINKING;
        return "java/lang/VirtualMachineError";
    }
    info->vtableSize = size;
    info->vtable = static_cast<MethodRecord**>(classAlloc(uint64_t(size) * sizeof(void*)));
    if (superInfo) {
        std::memcpy(info->vtable, superInfo->vtable, superInfo->vtableSize * sizeof(void*));
    }
    for (uint32_t m = 0; m < info->methodCount; m++) {
        info->methods[m]->vtableIndex = uint16_t(slots[m]);
        info->vtable[slots[m]] = info->methods[m];
    }
    uint32_t superSize = superInfo ? superInfo->instanceSize : 0;
    // The sum is taken in 64 bits so that it cannot wrap before the comparison.
    if (uint64_t(superSize) + info->instanceSize > 0x0FFFFFF0) {
        cls->state &= ~CLASS_LINKING;
        return "java/lang/VirtualMachineError";
    }
    for (uint32_t f = 0; f < info->fieldCount; f++) {
        FieldRecord* field = info->fields[f];
        if (!(field->accessFlags & ACC_STATIC)) {
            // Offsets start out relative to the class's own fields. With a superclass of 12 bytes,
            // a field at 4 moves to 16, and 8 bytes of own fields make an instance of 20.
            field->offset += superSize;
        }
    }
    info->instanceSize += superSize;
    vmInstanceBytes[cls->index] = info->instanceSize;
    cls->state = (cls->state | CLASS_LINKED) & ~CLASS_LINKING;
    return nullptr;
}

const char* defineClass(ClassSlot** out, const char* name, const uint8_t* bytes, uint32_t length,
                        bool* linkFailed) {
    ClassSlot* cls = newClassRecord();
    if (linkFailed) {
        *linkFailed = false;
    }
    if (const char* err = parseClassFile(cls, bytes, length, name)) {
        return err;
    }
    // Registered before linking so that a reference back to this class finds this record, not a
    // second copy read from the file.
    registerClass(cls);
    if (const char* err = linkClass(cls)) {
        // Never leave an unlinked class where lookups find it.
        hashSetRemove(tableFor(cls->info->name), cls);
        vmLog("link error in %s: %s\n", cls->info->name, err);
        if (linkFailed) {
            *linkFailed = true;
        }
        return err;
    }
    *out = cls;
    return nullptr;
}

const char* rvk_loadClass(ClassSlot** out, const char* name) {
    if (ClassSlot* c = findLoadedClass(name)) {
        // Reached when linking a class asks for that same class again, as in a circular hierarchy.
        if (c->state & CLASS_LINKING) {
            return "java/lang/VirtualMachineError";
        }
        *out = c;
        return nullptr;
    }
    // Array classes have no class file; they are built from the name alone.
    if (name[0] == '[') {
        ClassSlot* c = newClassRecord();
        if (const char* err = newArrayClass(c, name)) {
            return err;
        }
        registerClass(c);
        *out = c;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (const char* err = vmLoaderHooks.readClass(name, &bytes)) {
        return err;
    }
    // A class that cannot be linked is left out of the tables: its error is thrown where it
    // was asked for, and the next request tries again.
    ClassSlot* c = nullptr;
    if (const char* err = defineClass(&c, name, bytes.data(), uint32_t(bytes.size()), nullptr)) {
        return err;
    }
    *out = c;
    return nullptr;
}
