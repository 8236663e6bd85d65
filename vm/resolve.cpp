/*
 * Turns the symbolic references of a constant pool into class, method and field records, and
 * answers whether one class can stand for another. A member reference first resolves its class
 * entry, then searches that class by interned key, then passes the static, final and access checks
 * that apply to it. Only after that is the record written to the entry and kCpResolved set, so
 * later calls return at once and a refused reference is checked again. The resolve functions hand
 * back a throwable for the caller to throw, or 0 on success.
 */
#include "vm/resolve.h"

#include <cstring>
#include <string>

#include "vm/bytecode.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/loader.h"
#include "vm/vmlog.h"

namespace {
Ref newError() {
    return rvk_newThrowable("java/lang/Error");
}

// Loads an interface entry still named only; a loaded class that is no interface throws the
// preallocated Error. Answers null when the entry cannot be used.
ClassSlot* interfaceAt(InterfaceRef& ref, Ref* thrown) {
    // The class is kept in the interface table once loaded, so each entry is loaded at most once.
    // A load failure ends the VM, while the Error for a class that is no interface is only handed
    // back: the searches here drop it and skip the entry.
    if (!ref.cls) {
        ClassSlot* c = nullptr;
        if (rvk_loadClass(&c, ref.name)) {
            rvk_abort("fail to load interface class");
        }
        if (!isInterfaceClass(c)) {
            *thrown = preallocatedExceptions[PRE_ERROR];
            return nullptr;
        }
        ref.cls = c;
    }
    return ref.cls;
}

// Searches the class and then its superclasses, so a field hides one with the same key further up.
// The key must be interned, since only pointers are compared.
FieldRecord* ownField(ClassSlot* cls, const char* key) {
    for (ClassSlot* c = cls; c; c = c->info->super) {
        ClassInfo* info = c->info;
        for (uint32_t i = 0; i < info->fieldCount; i++) {
            if (info->fields[i]->key == key) {
                return info->fields[i];
            }
        }
    }
    return nullptr;
}

// The interface's own methods come first, then its superinterfaces, depth first in the order they
// are listed.
MethodRecord* interfaceMethod(ClassSlot* iface, const char* key) {
    ClassInfo* info = iface->info;
    for (uint32_t i = 0; i < info->methodCount; i++) {
        if (info->methods[i]->key == key) {
            return info->methods[i];
        }
    }
    for (uint32_t i = 0; i < info->interfaceCount; i++) {
        if (ClassSlot* super = info->interfaces[i].cls) {
            if (MethodRecord* m = interfaceMethod(super, key)) {
                return m;
            }
        }
    }
    return nullptr;
}

// Tries the interfaces of b and of each superclass, and through recursion their superinterfaces.
// It does not test b == a, which rvk_isAssignable has already done. The search may load interfaces
// on its way.
bool implements(ClassSlot* b, ClassSlot* a) {
    for (ClassSlot* c = b; c; c = c->info->super) {
        ClassInfo* info = c->info;
        for (int32_t i = int32_t(info->interfaceCount) - 1; i >= 0; i--) {
            Ref thrown = 0;
            ClassSlot* iface = interfaceAt(info->interfaces[i], &thrown);
            if (!iface) {
                continue;
            }
            if (iface == a || implements(iface, a)) {
                return true;
            }
        }
    }
    return false;
}

std::string nameOfArray(ClassSlot* element) {
    const char* n = element->info->name;
    return n[0] == '[' ? "[" + std::string(n) : "[L" + std::string(n) + ";";
}
} // namespace

// The superclass chain comes first, then the interfaces that cls itself lists, from last to first.
// When two of them have the key, the later one wins.
FieldRecord* rvk_findField(ClassSlot* cls, const char* keyText) {
    const char* key = internKeyString(keyText);
    if (FieldRecord* f = ownField(cls, key)) {
        return f;
    }
    ClassInfo* info = cls->info;
    for (int32_t i = int32_t(info->interfaceCount) - 1; i >= 0; i--) {
        Ref thrown = 0;
        ClassSlot* iface = interfaceAt(info->interfaces[i], &thrown);
        if (!iface) {
            continue;
        }
        if (FieldRecord* f = ownField(iface, key)) {
            return f;
        }
    }
    return nullptr;
}

MethodRecord* rvk_findMethod(ClassSlot* cls, const char* keyText) {
    const char* key = internKeyString(keyText);
    // A key is the descriptor, a '+' and the name. It must contain the '+', as the result of
    // strchr is used unchecked.
    bool constructor = std::strcmp(std::strchr(key, '+') + 1, "<init>") == 0;
    for (ClassSlot* c = cls; c; c = c->info->super) {
        ClassInfo* info = c->info;
        for (uint32_t i = 0; i < info->methodCount; i++) {
            if (info->methods[i]->key == key) {
                return info->methods[i];
            }
        }
        // Constructors are not inherited, so the search ends at the class itself.
        if (constructor) {
            return nullptr;
        }
    }
    if (isInterfaceClass(cls)) {
        return interfaceMethod(cls, key);
    }
    return nullptr;
}

// Tells whether an object of class b may be used where a is wanted. The order matters: arrays are
// settled first, then interfaces, and the plain superclass walk comes last.
bool rvk_isAssignable(ClassSlot* a, ClassSlot* b) {
    if (a == b) {
        return true;
    }
    if (isArrayClass(b)) {
        if (!isArrayClass(a)) {
            return a == vmClassObject || a->info->super == nullptr;
        }
        ClassSlot* lastA = a;
        ClassSlot* lastB = b;
        // Peels one dimension off both sides until one is no longer an array; elementClass is null
        // below a primitive array. For Object[] from String[][] one round leaves Object and
        // String[], which the test for a remaining array in b accepts.
        while (isArrayClass(a) && isArrayClass(b)) {
            lastA = a;
            lastB = b;
            a = a->info->elementClass;
            b = b->info->elementClass;
            if (!a || !b) {
                break;
            }
        }
        if (!a) {
            return lastA == lastB; // primitive elements: only the very same array class
        }
        // b ends in primitive elements but a wants objects, so an int[] is no Object[].
        if (!b) {
            return false;
        }
        // a has more dimensions than b, and a plain object cannot stand for an array.
        if (isArrayClass(a) && !isArrayClass(b)) {
            return false;
        }
        if (isArrayClass(b)) {
            return a == vmClassObject || a->info->super == nullptr;
        }
        return rvk_isAssignable(a, b);
    }
    if (isInterfaceClass(a)) {
        return implements(b, a);
    }
    for (ClassSlot* c = b->info->super; c; c = c->info->super) {
        if (c == a) {
            return true;
        }
    }
    return false;
}

// Answers null on success, else the name of the exception class, as rvk_loadClass does.
const char* arrayClassOf(ClassSlot** out, ClassSlot* element) {
    std::string name = nameOfArray(element);
    return rvk_loadClass(out, name.c_str());
}

Ref resolveClassRef(ClassSlot** out, ConstantPool* pool, uint32_t index, ClassSlot*) {
    // The tag bit says which member of the entry is valid: the name before resolution, the class
    // after it.
    if (pool->tags[index] & kCpResolved) {
        *out = pool->entries[index].cls;
        return 0;
    }
    ClassSlot* c = nullptr;
    if (const char* err = rvk_loadClass(&c, pool->entries[index].name)) {
        return rvk_newThrowable(err);
    }
    pool->entries[index].cls = c;
    pool->tags[index] |= kCpResolved;
    *out = c;
    return 0;
}

namespace {
const char* natKey(ConstantPool* pool, uint32_t index) {
    // The low half of refIndexes is the name-and-type entry, the high half the class entry.
    // 0x0005000C means class entry 5 and name-and-type entry 12.
    return pool->entries[pool->entries[index].refIndexes & 0xFFFF].name;
}

// A member that code of another class may not reach: a private one, or a package-private one
// of an image class asked for by a class the image does not name. The image's classes trust
// their package's fields (an Image's sizes, for its natives); a program's class that claims
// the package is not of it. Library overrides carry image names and stay trusted.
bool memberOutOfReach(uint32_t flags, ClassSlot* owner, ClassSlot* asker) {
    if (owner == asker) return false;
    if (flags & ACC_PRIVATE) return true;
    if (flags & (ACC_PUBLIC | ACC_PROTECTED)) return false;
    // The owner must be the image's own class, not merely one with an image name, while the asker
    // is judged by name alone.
    return findImageClass(owner->info->name) == owner && !findImageClass(asker->info->name);
}
} // namespace

Ref resolveMethodRef(MethodRecord** out, MethodRecord* current, uint32_t index,
                     bool staticExpected) {
    ConstantPool* pool = current->cls->info->constantPool;
    if (pool->tags[index] & kCpResolved) {
        *out = pool->entries[index].method;
        return 0;
    }
    ClassSlot* c = nullptr;
    if (Ref e = resolveClassRef(&c, pool, pool->entries[index].refIndexes >> 16, current->cls)) {
        return e;
    }
    bool interfaceRef = (pool->tags[index] & 0x7F) == CP_INTERFACE_METHODREF;
    // An interface reference must name an interface and a plain method reference a class; a mix of
    // the two is refused before the method is searched.
    if (interfaceRef != isInterfaceClass(c)) {
        return newError();
    }
    const char* key = natKey(pool, index);
    MethodRecord* m = rvk_findMethod(c, key);
    if (!m) {
        vmLog("[Fatal Error] NoSushMethod:%s  Class:%s\n", key, c->info->name);
        return newError();
    }
    if (((m->accessFlags & ACC_STATIC) != 0) != staticExpected) {
        return newError();
    }
    // The check uses the class that declares the method, which may be a superclass of the one that
    // the reference names.
    if (memberOutOfReach(m->accessFlags, m->cls, current->cls)) {
        vmLog("IllegalAccessError:%s Class:%s\n", key, c->info->name);
        return newError();
    }
    pool->entries[index].method = m;
    pool->tags[index] |= kCpResolved;
    *out = m;
    return 0;
}

Ref resolveFieldRef(FieldRecord** out, MethodRecord* current, uint32_t index, uint8_t opcode) {
    ConstantPool* pool = current->cls->info->constantPool;
    if (pool->tags[index] & kCpResolved) {
        *out = pool->entries[index].field;
        return 0;
    }
    ClassSlot* c = nullptr;
    if (Ref e = resolveClassRef(&c, pool, pool->entries[index].refIndexes >> 16, current->cls)) {
        return e;
    }
    const char* key = natKey(pool, index);
    FieldRecord* f = rvk_findField(c, key);
    if (!f) {
        vmLog("NoSuchFieldError:%s Class:%s\n", key, c->info->name);
        return newError();
    }
    bool wantStatic = opcode == OP_GETSTATIC || opcode == OP_PUTSTATIC;
    if (((f->accessFlags & ACC_STATIC) != 0) != wantStatic) {
        return newError();
    }
    bool store = opcode == OP_PUTSTATIC || opcode == OP_PUTFIELD;
    // A final field may be stored only by code of the class that declares it, constructors and
    // other methods alike.
    if (store && (f->accessFlags & ACC_FINAL) && f->cls != current->cls) {
        return newError();
    }
    // Natives trust the private fields of their classes (a String's value, offset and count).
    if (memberOutOfReach(f->accessFlags, f->cls, current->cls)) {
        vmLog("IllegalAccessError:%s Class:%s\n", key, c->info->name);
        return newError();
    }
    pool->entries[index].field = f;
    pool->tags[index] |= kCpResolved;
    *out = f;
    return 0;
}

// levels is the index of this array's count, and the recursion goes down to counts[0]. For new
// int[2][3], level 1 makes the outer array of 2 and level 0 two arrays of 3. An error at any depth
// abandons the whole array.
Ref newMultiArray(Ref* out, ClassSlot* arrayClass, const Slot* counts, int levels) {
    int32_t count = int32_t(counts[levels]);
    if (count < 0) {
        return rvk_newThrowable("java/lang/NegativeArraySizeException");
    }
    Ref array = rvk_newArray(arrayClass, count);
    if (!array) {
        return preallocatedExceptions[PRE_OUT_OF_MEMORY];
    }
    // Keep the outer array where the collector looks while the inner ones are made.
    volatile Ref keep = array;
    *out = array;
    ClassSlot* element = arrayClass->info->elementClass;
    // There may be fewer counts than dimensions: new int[2][][] comes in with level 0, so its two
    // elements stay null.
    if (levels > 0 && element && isArrayClass(element)) {
        for (int32_t i = 0; i < count; i++) {
            Ref inner = 0;
            if (Ref e = newMultiArray(&inner, element, counts, levels - 1)) {
                return e;
            }
            arrayElements<Ref>(keep)[i] = inner;
        }
    }
    *out = keep;
    return 0;
}

// Asks by name whether a library replaces the class, first in the class table of each library,
// then through the hook libraryWithClass. Without libraries the answer is false and that hook is
// not called.
bool programOverridesClass(const char* name) {
    int libraries = vmLoaderHooks.libraryCount();
    for (int i = 0; i < libraries; i++) {
        HashSet* t = vmLoaderHooks.libraryClassTable(i);
        if (t && hashSetFind(t, name)) {
            return true;
        }
    }
    return libraries > 0 && vmLoaderHooks.libraryWithClass(name) > 0;
}

// Looks only at the image, whatever the library programs replace. Null also when no image or no
// class set is present.
ClassSlot* findImageClass(const char* name) {
    if (!vmClassImage || !vmClassImage->classSet) {
        return nullptr;
    }
    return static_cast<ClassSlot*>(hashSetFind(vmClassImage->classSet, name));
}
