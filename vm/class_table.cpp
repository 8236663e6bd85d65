/*
 * Keeps the table that turns the class index in an object's header into its ClassSlot, and puts
 * the class system back to its starting state at each boot. rvk_classInit drops what was loaded
 * before, enters the classes of the class image, then loads the core classes by name and makes the
 * exceptions that are kept ready. classTableAdd gives out the indexes, so a class has to pass
 * through it before makeClassObject can record its index.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/class_parser.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/loader.h"
#include "vm/vmlog.h"

const ClassImage* vmClassImage = nullptr;
ClassSlot* vmClassObject;
ClassSlot* vmClassString;
ClassSlot* vmClassClass;
ClassSlot* vmClassShared;
ClassSlot* vmClassStringArray;
ClassSlot* vmClassError;
ClassSlot* primitiveArrayClasses[12];
HashSet* systemClassTable;
Ref preallocatedExceptions[PRE_COUNT];

ClassSlot** vmClassTable;
uint32_t vmClassCount;
// Runs in step with vmClassTable: both use the same index and the same capacity.
uint32_t* vmInstanceBytes;
namespace {
uint32_t classTableCapacity;
}

bool classTableAdd(ClassSlot* cls) {
    if (vmClassCount > kMaxClassIndex) {
        return false;
    }
    if (vmClassCount == classTableCapacity) {
        // Capacity goes 256, 512, 1024 and is updated only after both arrays have grown. Growth
        // can move them, so a pointer into either may be stale after an add.
        uint32_t capacity = classTableCapacity ? classTableCapacity * 2 : 256;
        auto** grown =
            static_cast<ClassSlot**>(std::realloc(vmClassTable, capacity * sizeof(void*)));
        if (!grown) {
            rvk_fatal(FATAL_OUT_OF_MEMORY);
        }
        vmClassTable = grown;
        auto* sizes =
            static_cast<uint32_t*>(std::realloc(vmInstanceBytes, capacity * sizeof(uint32_t)));
        if (!sizes) {
            rvk_fatal(FATAL_OUT_OF_MEMORY);
        }
        vmInstanceBytes = sizes;
        classTableCapacity = capacity;
    }
    cls->index = vmClassCount;
    // Arrays keep their element size in instanceSize; they have no instance bytes.
    bool instances = (cls->state & CLASS_LINKED) && cls->info->name && cls->info->name[0] != '[';
    // This is a copy made at the time of the call, so a class added before it is linked gets 0.
    vmInstanceBytes[vmClassCount] = instances ? cls->info->instanceSize : 0;
    vmClassTable[vmClassCount++] = cls;
    return true;
}

// The arrays and their capacity are kept for reuse. Image classes are added in order from 0, so a
// class's index is its place in the image.
void classTableReset(ClassSlot* const* imageTable, uint32_t count) {
    vmClassCount = 0;
    for (uint32_t i = 0; i < count; i++) {
        classTableAdd(imageTable[i]);
    }
}

ClassSlot* classOfClassObject(Ref classObject) {
    return classAt(bodyOf(classObject)[1]);
}

void makeClassObject(ClassSlot* cls) {
    Ref r = permAlloc(8);
    uint32_t* body = bodyOf(r);
    // Until vmClassClass is set, the header takes class index 0.
    body[0] = makeHeader(vmClassClass ? vmClassClass->index : 0, KIND_INSTANCE);
    body[1] = cls->index;
    cls->classObject = r;
}

NativeFn findBuiltinNative(const char* exportName) {
    if (!vmClassImage) {
        return nullptr;
    }
    const NativeEntry* begin = vmClassImage->natives;
    const NativeEntry* end = begin + vmClassImage->nativeCount;
    // The binary search needs natives sorted by strcmp on exportName. It yields the first entry
    // not less than the name, so equality is tested again below.
    const NativeEntry* e =
        std::lower_bound(begin, end, exportName, [](const NativeEntry& n, const char* name) {
            return std::strcmp(n.exportName, name) < 0;
        });
    return e != end && std::strcmp(e->exportName, exportName) == 0 ? e->function : nullptr;
}

Ref rvk_newThrowable(const char* className) {
    ClassSlot* cls = nullptr;
    if (rvk_loadClass(&cls, className)) {
        vmLog("exception class load fail!!!");
        rvk_fatal(FATAL_GENERIC);
    }
    Ref r = rvk_newObject(cls);
    if (!r) {
        vmLog("out of memory\n");
        rvk_fatal(FATAL_GENERIC);
    }
    return r;
}

namespace {
ClassSlot* coreClass(const char* name) {
    ClassSlot* c = nullptr;
    if (const char* err = rvk_loadClass(&c, name)) {
        vmLog("core class %s: %s\n", name, err);
        rvk_fatal(FATAL_GENERIC);
    }
    return c;
}
} // namespace

void rvk_classInit() {
    const ClassImage* image = vmClassImage;
    classStoreReset();
    exceptionReset();
    if (systemClassTable) {
        hashSetFree(systemClassTable);
        systemClassTable = nullptr;
    }
    // Pointers from the last boot are cleared, since the blocks taken from classAlloc have just
    // been freed.
    vmClassObject = vmClassString = vmClassClass = vmClassShared = nullptr;
    vmClassStringArray = vmClassError = nullptr;
    std::fill(std::begin(primitiveArrayClasses), std::end(primitiveArrayClasses), nullptr);
    classTableReset(image ? image->classes : nullptr, image ? image->classCount : 0);
    if (image) {
        for (uint32_t i = 0; i < image->classCount; i++) {
            ClassSlot* c = image->classes[i];
            // Image records outlive a boot, so the initialisation bits are cleared to start
            // afresh. CLASS_LINKED stays, and classes marked permanent keep all their bits.
            if (!(c->state & CLASS_PERMANENT)) {
                c->state &= ~(CLASS_INITIALIZED | CLASS_INITIALIZING);
            }
            bodyOf(c->classObject)[0] &= ~kHeaderLockMask;
        }
        std::memcpy(image->statics, image->staticsInitial, image->staticsCount * sizeof(Slot));
        std::memcpy(image->wideStatics, image->wideStaticsInitial,
                    image->wideStaticsWords * sizeof(Slot));
    }
    systemClassTable = hashSetNew(hashText, compareText, 32, classNameKey);
    vmClassObject = coreClass("java/lang/Object");
    vmClassString = coreClass("java/lang/String");
    vmClassClass = coreClass("java/lang/Class");
    vmClassShared = coreClass("org/kwis/msf/core/Shared");
    vmClassStringArray = coreClass("[Ljava/lang/String;");
    for (uint32_t t = kFirstArrayType; t <= kLastArrayType; t++) {
        primitiveArrayClasses[t] = coreClass(kPrimitiveArrayNames[t]);
        // The class table must begin with the primitive arrays in type order: kFirstArrayType at
        // index 0, the next type at 1. Another order stops the boot here.
        if (primitiveArrayClasses[t]->index != t - kFirstArrayType) {
            std::fprintf(stderr, "class image: %s is not at index %u\n", kPrimitiveArrayNames[t],
                         t - kFirstArrayType);
            std::abort();
        }
    }
    arenaSetDeadHeader(makeHeader(primitiveArrayClasses[10]->index, KIND_RAW));
    vmClassError = coreClass("java/lang/Error");
    // The order must follow the indexes used with preallocatedExceptions, as name i is stored at
    // i. A name left out at the end would be a null pointer.
    static const char* const kPreallocated[PRE_COUNT] = {
        "java/lang/NullPointerException",
        "java/lang/ArrayIndexOutOfBoundsException",
        "java/lang/ArrayStoreException",
        "java/lang/ArithmeticException",
        "java/lang/ClassCastException",
        "java/lang/Error",
        "java/lang/OutOfMemoryError",
        "java/lang/NegativeArraySizeException",
        "org/kwis/msf/core/ProgramExitException",
        "java/lang/IllegalArgumentException",
    };
    for (int i = 0; i < PRE_COUNT; i++) {
        Ref e = rvk_newThrowable(kPreallocated[i]);
        bodyOf(e)[0] |= kHeaderSystem;
        preallocatedExceptions[i] = e;
    }
}
