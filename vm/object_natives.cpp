// Natives of java.lang.Object, Class, System and Thread.
#include <cstring>
#include <string>

#include "handset/services/config.h"
#include "vm/class_table.h"
#include "vm/dump.h"
#include "vm/exception.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/java_string.h"
#include "vm/loader.h"
#include "vm/monitor.h"
#include "vm/native.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"
#include "vm/variant.h"

namespace {

// Returns to its caller like any other call, so a native has to return right after it without
// pushing a result.
void throwNew(const char* className) {
    rvk_throw(rvk_newThrowable(className));
}
// Throws an object that exists already, so it works even when the heap has no room for a new
// throwable.
void throwPre(PreallocatedException which) {
    rvk_throw(preallocatedExceptions[which]);
}

ClassSlot* classOf(Ref classObject) {
    return classOfClassObject(classObject);
}

// Java text as bytes, one per char; false when it does not fit `size` - 1 bytes.
bool stringBytes(Ref s, char* buffer, uint32_t size) {
    // One byte is kept for the terminator: a 256-byte buffer takes at most 255 chars.
    if (fieldWord(s, kStringCountOffset) > size - 1) {
        return false;
    }
    rvk_stringToCString(s, buffer, size);
    return true;
}

Ref newStringFromText(const char* text) {
    return rvk_newString(text, int32_t(std::strlen(text)));
}

// Reads the header through the handle, so the reference must not be null.
bool isArrayObject(Ref r) {
    ObjectKind k = headerKind(headerOf(r));
    return k == KIND_PRIMITIVE_ARRAY || k == KIND_REFERENCE_ARRAY;
}

} // namespace

HM_NATIVE(Java_java_lang_Object_getClass) {
    nativePush(rvk_getClass(nativePop())->classObject);
}

// The receiver's stack slot doubles as the result slot, so an empty body returns it. Handles never
// move, so the hash stays the same when the collector moves the body.
HM_NATIVE(Java_java_lang_Object_hashCode) {} // the reference itself is the hash

HM_NATIVE(Java_java_lang_Object_notify) {
    rvk_monitorNotify(nativePop());
}

HM_NATIVE(Java_java_lang_Object_notifyAll) {
    rvk_monitorNotifyAll(nativePop());
}

// Arguments come off in reverse order: the long was pushed last, the receiver first. A negative
// time is refused before the monitor is touched.
HM_NATIVE(Java_java_lang_Object_wait__JV) {
    int64_t ms = nativePopLong();
    Ref object = nativePop();
    if (ms < 0) {
        throwNew("java/lang/IllegalArgumentException");
        return;
    }
    rvk_monitorWait(object, ms);
}

HM_NATIVE(Java_java_lang_Class_forName) {
    Ref name = nativePop();
    if (!name) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    char text[256];
    // A longer name names no class; cutting it could name another one, and so could a NUL.
    if (!stringBytes(name, text, sizeof text) || std::strchr(text, '/') ||
        std::strlen(text) != fieldWord(name, kStringCountOffset)) {
        throwNew("java/lang/ClassNotFoundException");
        return;
    }
    // Class records are named with slashes: "java.lang.String" becomes "java/lang/String". A slash
    // in the caller's text was refused above, because after this loop it would look like a
    // converted dot.
    for (char* p = text; *p; p++) {
        if (*p == '.') {
            *p = '/';
        }
    }
    ClassSlot* cls = nullptr;
    // A null result means success; otherwise it is the name of an error class. Only
    // ClassNotFoundException keeps its own type, the others become the preallocated Error.
    if (const char* error = rvk_loadClass(&cls, text)) {
        if (std::strcmp(error, "java/lang/ClassNotFoundException") == 0) {
            throwNew(error);
        } else {
            throwPre(PRE_ERROR);
        }
        return;
    }
    // The result goes into the slot the name came from before any initializer starts, so it is
    // already in place when the calling code continues.
    nativePush(cls->classObject);
    if (!(cls->state & CLASS_INITIALIZED)) {
        // vmPc stands on the last byte of the three-byte call. For a call at 10 it is 12: adding 1
        // gives 13, the next instruction, and call - 2 gives 10, the call itself. A replay needs
        // its argument back, hence the name is put over the pushed class.
        uint8_t* call = vmPc;
        vmPc += 1;
        if (!startClassInit(cls) && vmPc != pseudoClassInit()) {
            // Another thread initialises the class: run the whole call again once it is done.
            vmSp[0] = name;
            vmPc = call - 2;
        }
    }
}

HM_NATIVE(Java_java_lang_Class_newInstance) {
    // The Class is only read here and stays in its slot until the outcome is known: failures pop
    // it, success overwrites it with the new object.
    Ref self = vmSp[0];
    ClassSlot* cls = classOf(self);
    ClassInfo* info = cls->info;
    if ((info->accessFlags & (ACC_INTERFACE | ACC_ABSTRACT)) || isArrayClass(cls)) {
        nativePop();
        throwNew("java/lang/InstantiationException");
        return;
    }
    // Keys are compared by address, not by text. Only the class's own methods are searched, so
    // without a matching constructor this stays null and ends in IllegalAccessException.
    MethodRecord* constructor = nullptr;
    for (uint32_t i = 0; i < info->methodCount; i++) {
        if (info->methods[i]->key == keyInit) {
            constructor = info->methods[i];
        }
    }
    // Access is judged for the method that made the call. Within one package neither the class nor
    // the constructor may be private; across packages both must be public. A public constructor of
    // a non-public class therefore works only from its own package.
    ClassSlot* caller = frameMethod(vmFrame)->cls;
    bool accessible = false;
    if (constructor) {
        if (caller->info->package == info->package) {
            accessible =
                !(constructor->accessFlags & ACC_PRIVATE) && !(info->accessFlags & ACC_PRIVATE);
        } else {
            accessible =
                (constructor->accessFlags & ACC_PUBLIC) && (info->accessFlags & ACC_PUBLIC);
        }
    }
    if (!accessible) {
        nativePop();
        throwNew("java/lang/IllegalAccessException");
        return;
    }
    Ref object = rvk_newObject(cls);
    if (!object) {
        nativePop();
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    // Two copies are needed: the lower one remains as the result of newInstance, the upper one is
    // the constructor's receiver. vmPc moves past the call before invokeMethod, so the constructor
    // returns to the instruction after it.
    vmSp[0] = object;
    nativePush(object);
    vmPc += 1;
    invokeMethod(constructor);
}

// The argument is on top and the receiver below it. A null object is an instance of nothing and
// gives 0 without a class lookup.
HM_NATIVE(Java_java_lang_Class_isInstance) {
    Ref object = nativePop();
    ClassSlot* cls = classOf(nativePop());
    nativePush(object != 0 && rvk_isAssignable(cls, rvk_getClass(object)));
}

HM_NATIVE(Java_java_lang_Class_isAssignableFrom) {
    Ref other = nativePop();
    ClassSlot* cls = classOf(nativePop());
    if (!other) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    // The target type comes first, the source second: Object.class.isAssignableFrom(String.class)
    // asks whether a String fits an Object.
    nativePush(rvk_isAssignable(cls, classOf(other)));
}

HM_NATIVE(Java_java_lang_Class_isInterface) {
    nativePush((classOf(nativePop())->info->accessFlags & ACC_INTERFACE) != 0);
}

HM_NATIVE(Java_java_lang_Class_isArray) {
    nativePush(isArrayClass(classOf(nativePop())));
}

HM_NATIVE(Java_java_lang_Class_getName) {
    // Works on a copy, so the class record keeps its slashes. An array name changes the same way:
    // "[Ljava/lang/String;" gives "[Ljava.lang.String;".
    std::string name = classOf(nativePop())->info->name;
    for (char& c : name) {
        if (c == '/') {
            c = '.';
        }
    }
    Ref s = rvk_newString(name.data(), int32_t(name.size()));
    if (!s) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

HM_NATIVE(Java_java_lang_System_arraycopy) {
    int32_t length = nativePopInt();
    int32_t dstPos = nativePopInt();
    Ref dst = nativePop();
    int32_t srcPos = nativePopInt();
    Ref src = nativePop();
    if (!src || !dst) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    if (!isArrayObject(src) || !isArrayObject(dst)) {
        throwPre(PRE_ARRAY_STORE);
        return;
    }
    ClassSlot* srcClass = rvk_getClass(src);
    ClassSlot* dstClass = rvk_getClass(dst);
    // The element kind: any two reference arrays (of objects or of arrays) agree.
    auto kind = [](ClassSlot* c) { return c->info->elementClass ? 'L' : c->info->name[1]; };
    // For a primitive array the kind is the letter after '[', so "[I" and "[F" differ even though
    // both have 4-byte elements.
    if (kind(srcClass) != kind(dstClass)) {
        throwPre(PRE_ARRAY_STORE);
        return;
    }
    // The sums are 64-bit because srcPos 2147483647 plus length 1 would wrap negative in 32 bits.
    // A zero length at a position equal to the array length passes. Nothing has been written yet
    // when this throws.
    if (length < 0 || srcPos < 0 || dstPos < 0 ||
        int64_t(srcPos) + length > int64_t(arrayLength(src)) ||
        int64_t(dstPos) + length > int64_t(arrayLength(dst))) {
        throwPre(PRE_ARRAY_INDEX);
        return;
    }
    uint32_t elementSize = srcClass->info->elementClass ? 4 : srcClass->info->instanceSize;
    // Equal classes, or primitive arrays of the same kind, need no check per element. memmove also
    // handles overlapping ranges within one array.
    if (srcClass == dstClass || !srcClass->info->elementClass) {
        std::memmove(arrayElements<uint8_t>(dst) + size_t(dstPos) * elementSize,
                     arrayElements<uint8_t>(src) + size_t(srcPos) * elementSize,
                     size_t(length) * elementSize);
        return;
    }
    ClassSlot* element = dstClass->info->elementClass;
    bool backwards = src == dst && srcPos < dstPos;
    // Reference arrays of different classes are checked element by element. When the third of five
    // values does not fit, the first two stay stored and the rest are left alone.
    for (int32_t n = 0; n < length; n++) {
        int32_t i = backwards ? length - 1 - n : n;
        Ref value = arrayElements<Ref>(src)[srcPos + i];
        // Null fits every element type and is stored without a class lookup.
        if (value && !rvk_isAssignable(element, rvk_getClass(value))) {
            throwPre(PRE_ARRAY_STORE);
            return;
        }
        arrayElements<Ref>(dst)[dstPos + i] = value;
    }
}

HM_NATIVE(Java_java_lang_System_currentTimeMillis) {
    nativePushLong(osDepCurrentTimeMillis());
}

HM_NATIVE(Java_java_lang_System_identityHashCode) {} // the reference itself

HM_NATIVE(Java_java_lang_System_getProperty0) {
    Ref key = nativePop();
    char text[128];
    rvk_stringToCString(key, text, sizeof text);
    const struct {
        const char* key;
        const char* value;
    } own[] = {
        {"microedition.configuration", "CLDC-1.0"},
        {"microedition.platform", "j2me"},
        {"microedition.new.events", "true"},
        {"vk.version", buildVariant().versionText},
    };
    // The table above is searched first, so its entries win over what osDepGetProperty would give
    // for the same key.
    const char* value = nullptr;
    for (const auto& p : own) {
        if (std::strcmp(p.key, text) == 0) {
            value = p.value;
        }
    }
    if (!value) {
        value = osDepGetProperty(text);
    }
    // An unknown property is not an error: the caller gets null.
    if (!value) {
        nativePush(0);
        return;
    }
    Ref s = newStringFromText(value);
    if (!s) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

HM_NATIVE(Java_java_lang_Thread_currentThread) {
    nativePush(vmCurrentThread->javaThread);
}

HM_NATIVE(Java_java_lang_Thread_yield) {
    gthread_yield();
}

HM_NATIVE(Java_java_lang_Thread_sleep) {
    int64_t ms = nativePopLong();
    if (ms < 0) {
        throwNew("java/lang/IllegalArgumentException");
        return;
    }
    gthread_sleep(ms);
}

HM_NATIVE(Java_java_lang_Thread_start) {
    Ref javaThread = nativePop();
    // Any nonzero value refuses the start, including 1, which isAlive reports as not alive. A
    // thread object therefore cannot be started again from that state.
    if (fieldWord(javaThread, kThreadThQOffset) != 0) {
        throwNew("java/lang/IllegalThreadStateException");
        return;
    }
    // The lookup begins at the object's runtime class, so a run() overridden in a subclass is the
    // one found.
    MethodRecord* run = rvk_findMethod(rvk_getClass(javaThread), "()V+run");
    ThreadRecord* t = run ? gthread_create(vmCurrentThread->program, javaThread, run) : nullptr;
    if (!t) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    // Local 0 is the receiver of run(), so it has to be set before gthread_wake lets the thread
    // run.
    t->savedLocals[0] = javaThread;
    gthread_wake(t);
}

HM_NATIVE(Java_java_lang_Thread_isAlive) {
    uint32_t thQ = fieldWord(nativePop(), kThreadThQOffset);
    nativePush(thQ != 0 && thQ != 1);
}

HM_NATIVE(Java_java_lang_Thread_setPriority0) {
    int32_t priority = nativePopInt();
    // With no thread record for the object, the request is dropped without an exception.
    if (ThreadRecord* t = threadOfJavaThread(nativePop())) {
        gthread_setSlice(t, priority);
    }
}

HM_NATIVE(Java_java_lang_Thread_activeCount) {
    nativePush(uint32_t(runnableCount));
}

// At most this many frames of a throwable are kept.
constexpr uint32_t kTraceFrames = 32;

HM_NATIVE(Java_java_lang_Throwable_trace0) {
    Ref self = nativePop();
    // Each frame takes two words, so 3 frames give a 6-element array. The frames are gathered in
    // this local buffer first, because rvk_newArray may move bodies; the address of the array's
    // elements is taken only after it.
    int32_t words[2 * kTraceFrames];
    uint32_t frames = rvk_traceFrames(self, words, kTraceFrames);
    // Without room the throwable simply has no trace.
    Ref array = frames ? rvk_newArray(primitiveArrayClasses[10], int32_t(2 * frames)) : 0;
    if (array) {
        std::memcpy(arrayElements<int32_t>(array), words, 2 * frames * sizeof(int32_t));
    }
    nativePush(array);
}

HM_NATIVE(Java_java_lang_Throwable_printTrace0) {
    Ref trace = nativePop();
    // Only an array of the class trace0 creates is read as ints; null or an object of another
    // class prints nothing.
    if (trace && rvk_getClass(trace) == primitiveArrayClasses[10]) {
        rvk_printTrace(arrayElements<int32_t>(trace), arrayLength(trace));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerDebugOutputStream_putc) {
    MH_sysPutChar(nativePopInt());
}
