// The instructions that name constant-pool entries: their first execution resolves the entry
// and rewrites the instruction into its quick form, which the loop then runs. Also the
// quick forms' allocation paths and the shadowing of image classes by library programs.
#include <cstring>
#include <string>

#include "vm/bytecode.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/interp_slow.h"
#include "vm/loader.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/vmlog.h"

namespace {

// The key starts with the type descriptor, so a first letter J (long) or D (double) means that the
// value takes two stack slots.
bool isWide(const FieldRecord* f) {
    return f->key[0] == 'J' || f->key[0] == 'D';
}

// The stack grows downwards, so the receiver, pushed before the arguments, lies at the highest
// address of the argument block. With argBytes 12 it is read at vmSp + 8 bytes. argBytes counts
// the receiver too, so it must be at least 4.
Ref receiverAt(uint32_t argBytes) {
    return *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(vmSp) + argBytes - 4);
}

struct ArrayClassCacheEntry {
    ClassSlot* element;
    ClassSlot* array;
};
// Direct-mapped by the low eight bits of the element class's index: classes 3 and 259 share entry
// 3, and the later one replaces the earlier. The stored element pointer tells them apart.
ArrayClassCacheEntry arrayClassCache[256];

} // namespace

InterfaceCacheEntry interfaceCache[kInterfaceCacheSize];

// Forgets what the caches learned about classes, since both compare bare pointers and an old entry
// could match a class that is no longer the same one. Without a class image only the two caches
// are cleared.
void interpreterCachesFlush() {
    std::memset(interfaceCache, 0, sizeof interfaceCache);
    std::memset(arrayClassCache, 0, sizeof arrayClassCache);
    // The image's field sites outlive a boot, and a loaded class's index names another
    // class in the next one.
    for (uint32_t c = 0; vmClassImage && c < vmClassImage->classCount; c++) {
        const ClassInfo* info = vmClassImage->classes[c]->info;
        for (uint32_t m = 0; m < info->methodCount; m++) {
            MethodRecord* method = info->methods[m];
            // Only the sites handed out so far are touched. Their offsets stay, because
            // instructions already rewritten still name these sites by number.
            for (uint32_t s = 0; s < method->fieldSiteCount; s++) {
                method->fieldSites[s].lastClass = kNoClassYet;
                method->fieldSites[s].otherClass = kNoClassYet;
            }
        }
    }
}

// Finds the method that an interface call runs on a receiver of class cls. Null means that the
// exception has already been thrown, so the caller must just return. Keys are compared as
// pointers, which works because they are interned.
MethodRecord* interfaceTarget(ClassSlot* cls, MethodRecord* resolved) {
    const char* key = resolved->key;
    InterfaceCacheEntry& e = interfaceCacheEntry(cls, key);
    if (e.cls == cls && e.key == key) {
        return e.method;
    }
    // Without type checks at load time the receiver may be of any class.
    if (!rvk_isAssignable(resolved->cls, cls)) {
        vmLog("%s does not implement %s\n", cls->info->name, resolved->cls->info->name);
        rvk_throw(rvk_newThrowable("java/lang/IncompatibleClassChangeError"));
        return nullptr;
    }
    // The search starts at the receiver's class and climbs, so an override wins over an inherited
    // method. A static method of the same key does not count as an implementation.
    MethodRecord* m = rvk_findMethod(cls, key);
    if (!m || (m->accessFlags & ACC_STATIC)) {
        osDepPrintf("NoSuchMethodError\n");
        rvk_throw(rvk_newThrowable("java/lang/AbstractMethodError"));
        return nullptr;
    }
    // Only a success is cached; a failing call goes through the checks and throws again each time.
    e = InterfaceCacheEntry{cls, key, m};
    return m;
}

// Answers the array class whose elements are of the given class, loading it by name on a cache
// miss. On failure it answers null and *error names the exception class to throw; otherwise *error
// is left alone.
ClassSlot* arrayClassFor(ClassSlot* element, const char** error) {
    ArrayClassCacheEntry& e = arrayClassCache[element->index & 255];
    if (e.element == element) {
        return e.array;
    }
    ClassSlot* array = nullptr;
    if (const char* err = arrayClassOf(&array, element)) {
        *error = err;
        return nullptr;
    }
    e = ArrayClassCacheEntry{element, array};
    return array;
}

// On success the opcode is rewritten while vmPc and the operand stack stay as they were, so the
// same address runs again in its quick form. Each failing case sets error and breaks to the throw
// at the end, leaving the instruction unrewritten to be resolved again next time.
void resolveInstruction() {
    uint8_t* pc = vmPc;
    uint8_t op = *pc;
    MethodRecord* current = frameMethod(vmFrame);
    uint32_t index = readU16(pc + 1);
    Ref error = 0;
    switch (op) {
    case OP_GETSTATIC:
    case OP_PUTSTATIC: {
        FieldRecord* f = nullptr;
        if ((error = resolveFieldRef(&f, current, index, op))) {
            break;
        }
        // Until the class is initialised the quick form keeps checking.
        quickenInstruction(pc, QuickFacts{.wide = isWide(f),
                                          .initialised = (f->cls->state & CLASS_INITIALIZED) != 0,
                                          .operand = index});
        return;
    }
    case OP_GETFIELD:
    case OP_PUTFIELD: {
        FieldRecord* f = nullptr;
        if ((error = resolveFieldRef(&f, current, index, op))) {
            break;
        }
        // Only getfield has its object on top of the stack; for putfield the value lies there. The
        // test comes before a site is taken, so a null object uses none up.
        if (op == OP_GETFIELD && vmSp[0] == 0) {
            error = preallocatedExceptions[PRE_NULL_POINTER];
            break;
        }
        // Each instruction takes a site once: it is rewritten when it takes it.
        uint32_t site = current->fieldSiteCount;
        // The site keeps the field's offset, and its number replaces the constant-pool index as
        // the operand. The quick form therefore no longer needs the pool entry to find the field.
        current->fieldSites[site] = FieldSite{kNoClassYet, f->offset, kNoClassYet, 0};
        current->siteFields[site] = f;
        current->fieldSiteCount++;
        quickenInstruction(pc, QuickFacts{.wide = isWide(f), .operand = site});
        return;
    }
    case OP_INVOKEVIRTUAL:
    case OP_INVOKESPECIAL:
    case OP_INVOKESTATIC:
    case OP_INVOKEINTERFACE: {
        MethodRecord* m = nullptr;
        if ((error = resolveMethodRef(&m, current, index, op == OP_INVOKESTATIC))) {
            break;
        }
        QuickFacts facts{.initialised = (m->cls->state & CLASS_INITIALIZED) != 0,
                         .operand = index,
                         .argBytes = m->argBytes,
                         .vtableIndex = m->vtableIndex};
        if (op != OP_INVOKESTATIC) {
            // The receiver is examined before the rewrite, so a call on a null or bad reference
            // leaves the instruction in its first form.
            Ref receiver = receiverAt(m->argBytes);
            if (!arenaRefValid(receiver)) {
                error = rvk_badReference(receiver);
                break;
            }
            // The result is used only as a check here, but a success also leaves the target in
            // interfaceCache for the calls that follow.
            if (op == OP_INVOKEINTERFACE && !interfaceTarget(rvk_getClass(receiver), m)) {
                return; // thrown
            }
        }
        quickenInstruction(pc, facts);
        return;
    }
    case OP_INSTANCEOF:
        // The null reference on the stack is already the answer 0, so only vmPc moves. The class
        // is not loaded, and the instruction stays unresolved until it meets an object.
        if (vmSp[0] == 0) {
            vmPc += 3; // null answers 0 without resolving
            return;
        }
        [[fallthrough]];
    case OP_CHECKCAST:
        if (vmSp[0] != 0 && !arenaRefValid(vmSp[0])) {
            error = rvk_badReference(vmSp[0]);
            break;
        }
        [[fallthrough]];
    case OP_NEW:
    case OP_ANEWARRAY:
    case OP_MULTIANEWARRAY: {
        // Tested before the class is resolved, so a negative count throws without loading
        // anything.
        if (op == OP_ANEWARRAY && int32_t(vmSp[0]) < 0) {
            error = rvk_newThrowable("java/lang/NegativeArraySizeException");
            break;
        }
        ClassSlot* c = nullptr;
        if ((error = resolveClassRef(&c, vmCp, index, current->cls))) {
            break;
        }
        // Such a class can have no instances, so the instruction is never rewritten and throws
        // each time it runs.
        if (op == OP_NEW && (c->info->accessFlags & (ACC_INTERFACE | ACC_ABSTRACT))) {
            vmLog("new of %s, which is %s\n", c->info->name,
                  isInterfaceClass(c) ? "an interface" : "abstract");
            error = rvk_newThrowable("java/lang/InstantiationError");
            break;
        }
        // A null reference passes every cast. After a failed cast the pool entry is already
        // resolved, so the next attempt repeats only the type check.
        if (op == OP_CHECKCAST && vmSp[0] != 0 && !rvk_isAssignable(c, rvk_getClass(vmSp[0]))) {
            error = preallocatedExceptions[PRE_CLASS_CAST];
            break;
        }
        quickenInstruction(
            pc, QuickFacts{.initialised = (c->state & CLASS_INITIALIZED) != 0, .operand = index});
        return;
    }
    default: rvk_abort("invalid byte code");
    }
    rvk_throw(error);
}

// Pushes the new object and steps over the opcode and its two-byte operand. When memory runs out,
// neither the stack nor vmPc has moved. The class must be initialised before the call.
void newInstance(ClassSlot* cls) {
    Ref object = rvk_newObject(cls);
    if (!object) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    *--vmSp = object;
    vmPc += 3;
}

// Replaces the count on top of the stack with the new array; on failure the stack and vmPc stay as
// they were. With imageOnly the array class is looked up in the image alone and never loaded.
void newObjectArray(ClassSlot* element, bool imageOnly) {
    int32_t count = int32_t(vmSp[0]);
    if (count < 0) {
        rvk_throw(rvk_newThrowable("java/lang/NegativeArraySizeException"));
        return;
    }
    const char* error = "java/lang/ClassNotFoundException";
    ClassSlot* arrayClass;
    if (imageOnly) {
        const char* n = element->info->name;
        // An array element gets one more bracket, a class gets the full descriptor: "[I" gives
        // "[[I" and "java/lang/String" gives "[Ljava/lang/String;".
        std::string name = n[0] == '[' ? "[" + std::string(n) : "[L" + std::string(n) + ";";
        arrayClass = findImageClass(name.c_str());
    } else {
        arrayClass = arrayClassFor(element, &error);
    }
    if (!arrayClass) {
        rvk_throw(rvk_newThrowable(error));
        return;
    }
    Ref array = rvk_newArray(arrayClass, count);
    if (!array) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    vmSp[0] = array;
    vmPc += 3;
}

void newPrimitiveArray(uint32_t typeCode) {
    // The type codes of newarray run from 4 (boolean) to 11 (long); the check also keeps the index
    // into primitiveArrayClasses in range.
    if (typeCode < 4 || typeCode > 11) {
        osDepPrintf("INVALID BYTECODE : %d\n", *vmPc);
        rvk_abort("invalid byte code");
    }
    int32_t count = int32_t(vmSp[0]);
    if (count < 0) {
        rvk_throw(rvk_newThrowable("java/lang/NegativeArraySizeException"));
        return;
    }
    Ref array = rvk_newArray(primitiveArrayClasses[typeCode], count);
    if (!array) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    vmSp[0] = array;
    // newarray has a one-byte operand, so it is two bytes long, not three.
    vmPc += 2;
}

void newMultiArrayQuick(ClassSlot* arrayClass, uint32_t dimensions) {
    if (dimensions == 0) {
        rvk_abort("invalid byte code");
    }
    // The counts are copied off the stack chunk, which the allocations may move.
    Slot counts[256];
    // The operand that gives the number of dimensions is one byte, so at most 255 counts are
    // copied and the buffer holds them all.
    std::memcpy(counts, vmSp, dimensions * sizeof(Slot));
    Ref array = 0;
    // The innermost count was pushed last and is counts[0]; the outermost is counts[dimensions -
    // 1]. For new int[2][3] the counts are {3, 2} and the work starts at level 1.
    if (Ref error = newMultiArray(&array, arrayClass, counts, int(dimensions) - 1)) {
        rvk_throw(error);
        return;
    }
    // All the counts are popped and one reference takes their place, so with two dimensions vmSp
    // moves up by one slot.
    vmSp += dimensions - 1;
    vmSp[0] = array;
    vmPc += 4;
}

namespace {

// The library program's class of that name, initialised when asked; null when the
// instruction must wait (initialisation started) or has thrown.
ClassSlot* loadShadowing(const char* name, bool initialise) {
    ClassSlot* c = nullptr;
    if (const char* error = rvk_loadClass(&c, name)) {
        rvk_throw(rvk_newThrowable(error));
        return nullptr;
    }
    // When startClassInit answers false, vmPc has not moved, so the same instruction is run again
    // later and then finds the class ready.
    if (initialise && !(c->state & CLASS_INITIALIZED) && !startClassInit(c)) {
        return nullptr;
    }
    return c;
}

// Runs a static field access on the library program's class of the same name. False means that no
// library replaces the class and the normal quick form must run; true means that the access is
// done, must wait or has thrown.
bool staticFieldShadowed(uint8_t op, FieldRecord* f) {
    if (!programOverridesClass(f->cls->info->name)) {
        return false;
    }
    ClassSlot* c = loadShadowing(f->cls->info->name, true);
    if (!c) {
        return true;
    }
    // The field is looked up by key on each access and not cached. The key includes the type, so
    // the field found has the width that the opcode was chosen for.
    FieldRecord* own = rvk_findField(c, f->key);
    if (!own) {
        rvk_throw(rvk_newThrowable("java/lang/Error"));
        return true;
    }
    switch (op) {
    case OP_GETSTATIC_QUICK:
    case OP_GETSTATIC_QUICK_INIT: *--vmSp = *own->address; break;
    case OP_PUTSTATIC_QUICK:
    case OP_PUTSTATIC_QUICK_INIT: *own->address = *vmSp++; break;
    case OP_GETSTATIC2_QUICK:
    case OP_GETSTATIC2_QUICK_INIT:
        vmSp -= 2;
        std::memcpy(vmSp, own->address, 8);
        break;
    // What is left are the two forms that store a two-slot value.
    default:
        std::memcpy(own->address, vmSp, 8);
        vmSp += 2;
        break;
    }
    vmPc += 3;
    return true;
}

// The receiver's class, or the library program's class of its name.
ClassSlot* receiverClass(Ref receiver, bool* shadowed) {
    ClassSlot* cls = rvk_getClass(receiver);
    *shadowed = programOverridesClass(cls->info->name);
    if (*shadowed) {
        ClassSlot* own = nullptr;
        // A load error is not thrown here: the receiver's own class is answered, while *shadowed
        // still says that the name is replaced.
        if (!rvk_loadClass(&own, cls->info->name)) {
            return own;
        }
    }
    return cls;
}

} // namespace

// Answers true when the instruction has been dealt with here, which includes a thrown exception
// and a wait for class initialisation; the loop must then not run it as well. False leaves the
// quick form to the loop.
bool quickShadowed() {
    uint8_t* pc = vmPc;
    uint8_t op = *pc;
    CpEntry* entries = vmCp->entries;
    uint32_t index = readQuickU16(pc + 1);
    switch (op) {
    case OP_GETSTATIC_QUICK:
    case OP_PUTSTATIC_QUICK:
    case OP_GETSTATIC2_QUICK:
    case OP_PUTSTATIC2_QUICK:
    case OP_GETSTATIC_QUICK_INIT:
    case OP_PUTSTATIC_QUICK_INIT:
    case OP_GETSTATIC2_QUICK_INIT:
    case OP_PUTSTATIC2_QUICK_INIT: return staticFieldShadowed(op, entries[index].field);
    case OP_INVOKESPECIAL_QUICK:
    case OP_INVOKESTATIC_QUICK:
    case OP_INVOKESTATIC_QUICK_INIT: {
        MethodRecord* m = entries[index].method;
        if (!programOverridesClass(m->cls->info->name)) {
            return false;
        }
        // The null check comes before the library's class is loaded or initialised. invokestatic
        // has no receiver to check.
        if (op == OP_INVOKESPECIAL_QUICK && receiverAt(m->argBytes) == 0) {
            rvk_throw(preallocatedExceptions[PRE_NULL_POINTER]);
            return true;
        }
        ClassSlot* c = loadShadowing(m->cls->info->name, true);
        if (!c) {
            return true;
        }
        MethodRecord* own = rvk_findMethod(c, m->key);
        if (!own) {
            rvk_throw(rvk_newThrowable("java/lang/Error"));
            return true;
        }
        invokeSlow(own, 3);
        return true;
    }
    case OP_INVOKEVIRTUAL_QUICK:
    case OP_INVOKEVIRTUAL_QUICK_W:
    case OP_INVOKEINTERFACE_QUICK: {
        MethodRecord* resolved = op == OP_INVOKEVIRTUAL_QUICK ? nullptr : entries[index].method;
        // The short form carries no pool index: pc[1] holds the argument bytes less the receiver's
        // 4, and pc[2] the vtable entry. With pc[1] = 8 the block is 12 bytes long.
        uint32_t argBytes = resolved ? resolved->argBytes : pc[1] + 4u;
        Ref receiver = receiverAt(argBytes);
        if (!arenaRefValid(receiver)) {
            return false; // the quick form throws
        }
        // Either side can cause the detour: a replaced class that declares the method, or a
        // receiver whose class name is replaced. The short form knows only the receiver.
        bool shadowed = resolved && programOverridesClass(resolved->cls->info->name);
        bool receiverShadowed = false;
        ClassSlot* cls = receiverClass(receiver, &receiverShadowed);
        if (!shadowed && !receiverShadowed) {
            return false;
        }
        MethodRecord* m;
        if (op == OP_INVOKEINTERFACE_QUICK) {
            m = interfaceTarget(cls, resolved);
            if (!m) {
                return true; // thrown
            }
        } else {
            uint32_t entry = resolved ? resolved->vtableIndex : pc[2];
            // The vtable entry was taken from another class than the one now used, so it is
            // checked against this table's size, and the method found must take the same number of
            // argument bytes.
            m = entry < cls->info->vtableSize ? cls->info->vtable[entry] : nullptr;
            if (!m || m->argBytes != argBytes) {
                rvk_throw(rvk_wrongObject());
                return true;
            }
        }
        // The second argument is the instruction's length: invokeinterface takes five bytes, the
        // other two forms three.
        invokeSlow(m, op == OP_INVOKEINTERFACE_QUICK ? 5 : 3);
        return true;
    }
    case OP_NEW_QUICK:
    case OP_NEW_QUICK_INIT: {
        ClassSlot* cls = entries[index].cls;
        if (!programOverridesClass(cls->info->name)) {
            return false;
        }
        if (ClassSlot* c = loadShadowing(cls->info->name, true)) {
            newInstance(c);
        }
        return true;
    }
    case OP_ANEWARRAY_QUICK:
    case OP_MULTIANEWARRAY_QUICK:
    case OP_CHECKCAST_QUICK:
    case OP_INSTANCEOF_QUICK: {
        ClassSlot* cls = entries[index].cls;
        if (!programOverridesClass(cls->info->name)) {
            return false;
        }
        // Making arrays and testing types do not initialise a class, so this only loads it and
        // never has to wait.
        ClassSlot* c = loadShadowing(cls->info->name, false);
        if (!c) {
            return true;
        }
        if (op == OP_ANEWARRAY_QUICK) {
            newObjectArray(c, false);
        } else if (op == OP_MULTIANEWARRAY_QUICK) {
            newMultiArrayQuick(c, pc[3]);
        } else {
            Ref object = vmSp[0];
            if (object != 0 && !arenaRefValid(object)) {
                rvk_throw(rvk_badReference(object));
                return true;
            }
            // Null is an instance of nothing, so instanceof answers 0 for it, while checkcast lets
            // it through below.
            bool is = object != 0 && rvk_isAssignable(c, rvk_getClass(object));
            if (op == OP_INSTANCEOF_QUICK) {
                vmSp[0] = is;
            } else if (object != 0 && !is) {
                rvk_throw(preallocatedExceptions[PRE_CLASS_CAST]);
                return true;
            }
            vmPc += 3;
        }
        return true;
    }
    default: return false;
    }
}
