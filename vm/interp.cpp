// The dispatch loop (the JVM specification's chapter 6 gives the standard instruction set).
// One function runs every Java thread: pc, sp, the locals base, the frame, the method and the
// constant pool live in locals, each opcode is one label reached by an indirect jump, and
// the request word is polled with one relaxed load before every instruction. Resolution,
// allocation, throwing and calls into C leave the loop through out-of-line helpers after pc
// and sp are written back; the loop reloads the registers when they return.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "vm/boot.h"
#include "vm/bytecode.h"
#include "vm/class_table.h"
#include "vm/dump.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/interp_slow.h"
#include "vm/monitor.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"
#include "vm/vmlog.h"

// The double negation turns a masked flag word into 0 or 1, the value that __builtin_expect
// compares with. The hint affects how the code is laid out, not which branch runs.
#define HM_LIKELY(x) __builtin_expect(!!(x), 1)
#define HM_UNLIKELY(x) __builtin_expect(!!(x), 0)

// A handler that no opcode of the table reaches is a fault of the table.
#pragma GCC diagnostic error "-Wunused-label"

namespace {

// Slots hold raw 32-bit patterns, so floats pass through bit_cast. A value conversion would turn
// 1.0f, kept as 0x3F800000, into the integer 1.
inline float asFloat(Slot s) {
    return std::bit_cast<float>(s);
}
inline Slot fromFloat(float f) {
    return std::bit_cast<Slot>(f);
}
inline double asDouble(int64_t v) {
    return std::bit_cast<double>(v);
}
inline int64_t fromDouble(double d) {
    return std::bit_cast<int64_t>(d);
}

// Follows Java's rules, where a plain C++ cast of an out-of-range value is undefined. From a
// double to int32_t, 3e9 gives 2147483647, -3e9 gives -2147483648, and -1.9 is cut toward zero to
// -1.
template <typename I, typename F>
I floatToInteger(F value) {
    // NaN is the value that differs from itself. It must be caught first, since both range tests
    // below are false for it and it would reach the cast.
    if (value != value) {
        return 0;
    }
    if (value >= F(std::numeric_limits<I>::max())) { // the bound rounds up to 2^31 or 2^63
        return std::numeric_limits<I>::max();
    }
    if (value <= F(std::numeric_limits<I>::min())) {
        return std::numeric_limits<I>::min();
    }
    return I(value);
}

// NaN makes the three comparisons false, so the caller supplies the answer for it: the l opcodes
// pass -1 and the g opcodes 1. 0.0 and -0.0 compare equal and give 0.
template <typename F>
Slot compareFloats(F a, F b, Slot unordered) {
    if (a > b) {
        return 1;
    }
    if (a == b) {
        return 0;
    }
    if (a < b) {
        return Slot(-1);
    }
    return unordered;
}

inline int32_t s32(Slot s) {
    return int32_t(s);
}

// A receiver the field site has not seen: an instance of the field's class or of a subclass,
// or, where a library program replaces an image class, of the replacing class, when it
// holds the field's bytes. The site remembers the class that passed.
bool fieldSiteAdmits(const MethodRecord* method, uint32_t site, uint32_t header) {
    // Arrays and raw blocks are turned away before the class index in the header is used to walk
    // superclasses.
    if (headerKind(header) != KIND_INSTANCE) {
        return false;
    }
    uint32_t index = headerClassIndex(header);
    const ClassSlot* fieldClass = method->siteFields[site]->cls;
    // Walks from the object's own class to the root, so an instance of a subclass passes. The
    // names are compared as pointers, which relies on class names being interned. The size test
    // keeps the field's offset inside the object when a class of the same name stands in for the
    // field's class.
    for (const ClassSlot* c = classAt(index); c; c = c->info->super) {
        if (c == fieldClass || (vmLibraryPrograms != 0 && c->info->name == fieldClass->info->name &&
                                c->info->instanceSize >= fieldClass->info->instanceSize)) {
            FieldSite& s = method->fieldSites[site];
            // A cache of two classes: the old front entry is copied back before the new one
            // replaces it. With A in front and B behind, admitting C leaves C and A, and B has to
            // be admitted again.
            s.otherClass = s.lastClass;
            s.lastClass = index;
            return true;
        }
    }
    return false;
}

// Neither outcome is returned to the loop. An admitted class is found in the site when the
// instruction runs again, and for a refused one the exception has already been raised.
[[gnu::noinline]] void admitFieldReceiver(const MethodRecord* method, uint32_t site,
                                          uint32_t header) {
    if (!fieldSiteAdmits(method, site, header)) {
        rvk_throw(rvk_wrongObject());
    }
}

// The start of the data area of the chunk whose trailer is at that arena offset.
inline const uint8_t* chunkDataStart(uint8_t* base, uint32_t trailerOffset) {
    // The trailer lies directly above its data area, so the start is trailer->size bytes below it:
    // a trailer at offset 5000 with size 4096 gives offset 904. Frames grow down toward this
    // address.
    const auto* trailer = reinterpret_cast<const StackChunkTrailer*>(base + trailerOffset);
    return reinterpret_cast<const uint8_t*>(trailer) - trailer->size;
}

// Compares the text of the names, not their pointers, so it does not matter which table a name
// came from. The walk ends with false after the root class, and a null argument gives false at
// once.
bool isThrowable(const ClassSlot* c) {
    for (; c; c = c->info->super) {
        if (std::strcmp(c->info->name, "java/lang/Throwable") == 0) {
            return true;
        }
    }
    return false;
}

// athrow: the exception search reads the thrown object's class and fields.
[[gnu::noinline]] void throwThrown(Ref exception) {
    // The body must be known to exist before its header word is read, and the header must say
    // instance before its class is looked up. The three tests therefore have to stay in this
    // order.
    uint32_t* body = liveBody(exception);
    if (!body) {
        rvk_throw(rvk_badReference(exception));
    } else if (headerKind(body[0]) != KIND_INSTANCE ||
               !isThrowable(classAt(headerClassIndex(body[0])))) {
        rvk_throw(rvk_wrongObject());
    } else {
        rvk_throw(exception);
    }
}

} // namespace

// Runs interpretLoop until it returns or a restart asks to leave. The answer is 1 when the idle
// thread is current with no request set, or when the loop ends by itself, and 0 for kRestartLeave.
// Other restarts clean up and enter the loop again.
int rvk_interpret() {
    if (vmRequestFlags.load(std::memory_order_relaxed) == 0 && vmCurrentThread == &vmIdleThread) {
        return 1;
    }
    for (;;) {
        try {
            return interpretLoop();
        } catch (const VmRestart& restart) {
            if (restart.code == kRestartLeave) {
                return 0;
            }
            // A fatal error inside a native must not leave collection disabled or its
            // scratch blocks taken.
            gcLockCount = 0;
            scratchRelease(programScratchTop());
        }
    }
}

// Returns in one place, when gthread_service gives a nonzero result; otherwise a C++ exception
// leaves it. On entry the globals must describe where a thread stands, since LOAD takes the
// registers from them. Between a LOAD and the next SAVE the local variables are the truth, and a
// helper reading vmPc or vmSp would see old values.
int interpretLoop() {
    // Every opcode of the table runs at its handler's label, every other byte at op_bad. A
    // handler the table does not name is an unused label, which fails the build.
    static const void* dispatch[256];
    // Label addresses can be taken only inside this function, so the table is filled on the first
    // entry, and a non-null entry 0 marks it as done. The default goes in first because the opcode
    // lines then overwrite it.
    if (HM_UNLIKELY(dispatch[0] == nullptr)) {
        for (const void*& entry : dispatch) {
            entry = &&op_bad;
        }
#define HM_OPCODE_LABEL(E, name, code, length, pop, push, handler) dispatch[code] = &&op_##handler;
        HM_OPCODES(HM_OPCODE_LABEL)
#undef HM_OPCODE_LABEL
    }

    // The collector scans the native stack up to the loop's own frame, not into it: the
    // loop's registers are in the globals whenever it calls out, and what its own frame
    // holds besides are stale copies (a list's old head) that would keep garbage.
#if defined(__x86_64__)
    uintptr_t stackPointer;
    // Reads the stack pointer itself, which is the low end of this frame, so the whole frame stays
    // outside the scan. The address of a local variable, used on other machines, lies somewhere
    // within the frame.
    asm volatile("mov %%rsp, %0" : "=r"(stackPointer));
    vmCStackTop = stackPointer;
#else
    int cStackMarker = 0;
    vmCStackTop = reinterpret_cast<uintptr_t>(&cStackMarker);
#endif

    // The arena's start address. References and the frame fields callerSp, previous and trailer
    // are 32-bit offsets from it and become pointers by adding it.
    uint8_t* base;
    uint8_t* pc;
    Slot* sp;
    Slot* locals;
    JavaFrame* frame;
    MethodRecord* method;
    ConstantPool* cp;
    // The invoke opcodes hand their result to the shared invoke label in callee and length: the
    // method to run and the size of the call instruction, 3 bytes or 5 for invokeinterface, from
    // which the return address is made.
    MethodRecord* callee;
    uint32_t length;
    // Loop invariants that stores through sp would make the compiler reload from the globals.
    uint32_t firstHandle, handleCount;
    // The method table only grows when a method gets its index, which the fast call leaves
    // to the slow one; the start of the current chunk's data area, for the call's room check.
    MethodRecord** methods;
    const uint8_t* chunkLow;

// Write the hot registers back before anything that can throw, allocate, block or switch.
// The call and return paths keep frame, locals and pool in locals only: the globals are
// written here, whenever control leaves the loop.
#define SAVE() (vmPc = pc, vmSp = sp, vmFrame = frame, vmLocals = locals, vmCp = cp)
// Reload everything: a helper may have changed the thread, the frame or moved the chunk.
#define LOAD()                                                                                     \
    do {                                                                                           \
        base = vmArena.base;                                                                       \
        pc = vmPc;                                                                                 \
        sp = vmSp;                                                                                 \
        locals = vmLocals;                                                                         \
        frame = vmFrame;                                                                           \
        cp = vmCp;                                                                                 \
        methods = vmMethodTable;                                                                   \
        method = frame ? methods[frame->method] : nullptr;                                         \
        chunkLow = frame ? chunkDataStart(base, frame->trailer) : nullptr;                         \
        firstHandle = vmHeap.firstHandle;                                                          \
        handleCount = vmHeap.handleCount;                                                          \
    } while (0)
// Requests (thread switch, timers, stop, dumps, collection) are served where control can loop
// or leave: taken backward branches, switches, subroutines, invokes, returns, and every
// out-of-line path (throws included). Between two polls pc only moves forward inside one
// method, so a request waits for at most one method's code length (65535 bytes) of
// instructions.
#define DISPATCH() goto* dispatch[*pc]
// pc and sp must already stand at the next instruction when this is used, because service saves
// them and a thread that is switched out goes on from there.
#define POLL_DISPATCH()                                                                            \
    do {                                                                                           \
        if (HM_UNLIKELY(vmRequestFlags.load(std::memory_order_relaxed) != 0)) {                    \
            goto service;                                                                          \
        }                                                                                          \
        DISPATCH();                                                                                \
    } while (0)
// n is the instruction's full length with its operand bytes. With a wrong n, an operand byte would
// be dispatched as an opcode.
#define NEXT(n)                                                                                    \
    do {                                                                                           \
        pc += (n);                                                                                 \
        DISPATCH();                                                                                \
    } while (0)
// Goes on at whatever pc the globals now hold, which may belong to an exception handler or another
// thread. Control does not come back, so code after RESUME, SLOW or THROW is not reached by way of
// them, and they can stand inside macros that yield a value.
#define RESUME()                                                                                   \
    do {                                                                                           \
        LOAD();                                                                                    \
        POLL_DISPATCH();                                                                           \
    } while (0)
// The macro itself advances neither pc nor sp. A helper that completes the instruction must move
// vmPc and vmSp, and one that leaves them alone makes the instruction run again, which is what
// admitFieldReceiver relies on.
#define SLOW(call)                                                                                 \
    do {                                                                                           \
        SAVE();                                                                                    \
        call;                                                                                      \
        RESUME();                                                                                  \
    } while (0)
// The exception expression is evaluated inside SLOW, after SAVE, so it may itself allocate. The
// handlers throw before they move pc, and the saved pc therefore names the instruction that
// failed.
#define THROW(exception) SLOW(rvk_throw(exception))
#define PRE(which) preallocatedExceptions[PRE_##which]
// Two steps: a reference is the arena offset of a handle, and the handle holds the arena offset of
// the body. If a body moves, the handle changes and the reference stays the same, so a pointer
// made here must not be kept across a call that may collect. Nothing is checked; ref must be known
// to name a handle.
#define BODY(ref) (base + reinterpret_cast<ObjectHandle*>(base + (ref))->body)
#define BODY_WORDS(ref) reinterpret_cast<uint32_t*>(BODY(ref))
// Negated in 64 bits: one instruction fewer than a 32-bit negation and a sign extension.
#define LOCAL(n) locals[-ptrdiff_t(n)]
// Locals run downward in memory, so the pair n and n + 1 starts at the address of n + 1. For n = 2
// that is &locals[-3], and the 8 bytes cover locals 3 and 2. The word order is that of the operand
// stack, so pairs can be copied as they are.
#define LOCAL_PAIR(n) (&locals[-ptrdiff_t(n) - 1])
// Reads the header with no check, so the reference must have passed LIVE_BODY before, as the array
// in aastore has.
#define CLASS_OF(ref) vmClassTable[headerClassIndex(BODY_WORDS(ref)[0])]
// Costs one test of a global while vmLibraryPrograms is 0. When quickShadowed answers true,
// control goes on from the globals and the code after the macro is skipped; when it answers false,
// the registers are used on without a reload.
#define SHADOW_CHECK()                                                                             \
    do {                                                                                           \
        if (HM_UNLIKELY(vmLibraryPrograms != 0)) {                                                 \
            SAVE();                                                                                \
            if (quickShadowed()) {                                                                 \
                RESUME();                                                                          \
            }                                                                                      \
        }                                                                                          \
    } while (0)
// Array access: null and one unsigned bounds check; elements start at body + 8.
// The body of a reference from Java values: a value that is no handle the VM made throws (a
// NullPointerException for null); a free handle gives the dead header, which every caller's
// check of the header refuses.
#define LIVE_BODY(ref)                                                                             \
    ({                                                                                             \
        Ref ref_ = (ref);                                                                          \
        uint32_t* live_;                                                                           \
        if (HM_LIKELY(std::rotr(ref_ - firstHandle, 3) < handleCount)) {                           \
            live_ = reinterpret_cast<uint32_t*>(                                                   \
                base + reinterpret_cast<ObjectHandle*>(base + ref_)->body);                        \
        } else {                                                                                   \
            live_ = fixedHandleBody(ref_);                                                         \
            if (HM_UNLIKELY(live_ == nullptr)) {                                                   \
                THROW(rvk_badReference(ref_));                                                     \
            }                                                                                      \
        }                                                                                          \
        live_;                                                                                     \
    })
// The class of a reference from Java values; VM raw blocks are no Java objects.
#define LIVE_CLASS(ref)                                                                            \
    ({                                                                                             \
        uint32_t header_ = LIVE_BODY(ref)[0];                                                      \
        if (HM_UNLIKELY(headerKind(header_) == KIND_RAW)) {                                        \
            THROW(rvk_wrongObject());                                                              \
        }                                                                                          \
        vmClassTable[headerClassIndex(header_)];                                                   \
    })
// Array access: a live array whose header h_ passes `shape`, and one unsigned bounds check;
// elements start at body + 8.
#define ARRAY_ELEMENTS(T, ref, index, shape)                                                       \
    ({                                                                                             \
        uint32_t* body_ = LIVE_BODY(ref);                                                          \
        uint32_t h_ = body_[0];                                                                    \
        if (HM_UNLIKELY(!(shape))) {                                                               \
            THROW(rvk_wrongObject());                                                              \
        }                                                                                          \
        if (HM_UNLIKELY(uint32_t(index) >= body_[1])) {                                            \
            THROW(PRE(ARRAY_INDEX));                                                               \
        }                                                                                          \
        reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(body_) + kArrayHeaderBytes);               \
    })
// The instance field of the instruction's field site: the object must be an instance of the
// field's class or a subclass; the site remembers the last two classes that passed.
#define INSTANCE_FIELD(ref)                                                                        \
    ({                                                                                             \
        uint32_t* body_ = LIVE_BODY(ref);                                                          \
        uint32_t siteIndex_ = readQuickU16(pc + 1);                                                \
        const FieldSite* site_ = method->fieldSites + siteIndex_;                                  \
        uint32_t class_ = headerClassIndex(body_[0]);                                              \
        if (HM_UNLIKELY(class_ != site_->lastClass) && class_ != site_->otherClass) {              \
            /* Out of line, and then the instruction again (from the site, or thrown). */          \
            SLOW(admitFieldReceiver(method, siteIndex_, body_[0]));                                \
        }                                                                                          \
        reinterpret_cast<uint8_t*>(body_) + 4 + site_->offset;                                     \
    })

    // The registers have no values before this first LOAD. The poll after it serves a request made
    // before entry ahead of the first instruction.
    LOAD();
    POLL_DISPATCH();

// Dumps are served first, and the request word is read again afterward, since there may be nothing
// left for gthread_service. The registers are reloaded because serving may have changed the
// current thread.
service:
    SAVE();
    if (vmRequestFlags.load(std::memory_order_relaxed) & VMREQ_DUMPS) {
        serveDumpRequests();
    }
    if (vmRequestFlags.load(std::memory_order_relaxed) != 0 && gthread_service() != 0) {
        return 1;
    }
    LOAD();
    // Dispatches without another poll. At least one instruction thus runs between two visits to
    // service, even if a request bit stays set; polling here could go round without progress.
    goto* dispatch[*pc];

op_bad:
    SAVE();
    osDepPrintf("INVALID BYTECODE : %d\n", *pc);
    rvk_abort("invalid byte code");
op_breakpoint:
    SAVE();
    rvk_abort("BREAKPOINT");

    // Constants.
op_nop:
    NEXT(1);
op_iconst_0:
    *--sp = 0;
    NEXT(1);
op_iconst_m1:
    *--sp = Slot(-1);
    NEXT(1);
op_iconst_1:
    *--sp = 1;
    NEXT(1);
op_iconst_2:
    *--sp = 2;
    NEXT(1);
op_iconst_3:
    *--sp = 3;
    NEXT(1);
op_iconst_4:
    *--sp = 4;
    NEXT(1);
op_iconst_5:
    *--sp = 5;
    NEXT(1);
// The operand stack grows toward lower addresses, and a long or double takes two slots with its
// low word at sp[0]. Room is made first, then both words are written together.
op_lconst_0:
    sp -= 2;
    storeLong(sp, 0);
    NEXT(1);
op_lconst_1:
    sp -= 2;
    storeLong(sp, 1);
    NEXT(1);
op_fconst_0:
    *--sp = fromFloat(0.0f);
    NEXT(1);
op_fconst_1:
    *--sp = fromFloat(1.0f);
    NEXT(1);
op_fconst_2:
    *--sp = fromFloat(2.0f);
    NEXT(1);
op_dconst_0:
    sp -= 2;
    storeLong(sp, fromDouble(0.0));
    NEXT(1);
op_dconst_1:
    sp -= 2;
    storeLong(sp, fromDouble(1.0));
    NEXT(1);
// The operand is signed and is widened before it becomes a slot: 0xFF pushes 0xFFFFFFFF, which is
// -1 and not 255.
op_bipush:
    *--sp = Slot(int32_t(int8_t(pc[1])));
    NEXT(2);
op_sipush:
    *--sp = Slot(int32_t(readS16(pc + 1)));
    NEXT(3);
op_ldc:
    *--sp = cp->entries[pc[1]].value;
    NEXT(2);
op_ldc_w:
    *--sp = cp->entries[readU16(pc + 1)].value;
    NEXT(3);
op_ldc2_w : {
    // Entry i holds the high word and entry i + 1 the low one, so 1 and 2 push 0x0000000100000002.
    uint32_t i = readU16(pc + 1);
    sp -= 2;
    // One 8-byte store (low word on top): the long instruction after it loads 8 bytes.
    storeLong(sp, int64_t(uint64_t(cp->entries[i].value) << 32 | cp->entries[i + 1].value));
    NEXT(3);
}

    // Locals.
op_iload:
    *--sp = LOCAL(pc[1]);
    NEXT(2);
// Locals and stack share one word order, so a single copy moves a long or a double without looking
// at its type. memcpy is used because slots are 4 bytes wide and the pair need not be aligned to
// 8.
op_lload:
    sp -= 2;
    std::memcpy(sp, LOCAL_PAIR(pc[1]), 8);
    NEXT(2);
op_iload_0:
    *--sp = LOCAL(0);
    NEXT(1);
op_iload_1:
    *--sp = LOCAL(1);
    NEXT(1);
op_iload_2:
    *--sp = LOCAL(2);
    NEXT(1);
op_iload_3:
    *--sp = LOCAL(3);
    NEXT(1);
op_lload_0:
    sp -= 2;
    std::memcpy(sp, LOCAL_PAIR(0), 8);
    NEXT(1);
op_lload_1:
    sp -= 2;
    std::memcpy(sp, LOCAL_PAIR(1), 8);
    NEXT(1);
op_lload_2:
    sp -= 2;
    std::memcpy(sp, LOCAL_PAIR(2), 8);
    NEXT(1);
op_lload_3:
    sp -= 2;
    std::memcpy(sp, LOCAL_PAIR(3), 8);
    NEXT(1);
op_istore:
    LOCAL(pc[1]) = *sp++;
    NEXT(2);
op_lstore:
    std::memcpy(LOCAL_PAIR(pc[1]), sp, 8);
    sp += 2;
    NEXT(2);
op_istore_0:
    LOCAL(0) = *sp++;
    NEXT(1);
op_istore_1:
    LOCAL(1) = *sp++;
    NEXT(1);
op_istore_2:
    LOCAL(2) = *sp++;
    NEXT(1);
op_istore_3:
    LOCAL(3) = *sp++;
    NEXT(1);
op_lstore_0:
    std::memcpy(LOCAL_PAIR(0), sp, 8);
    sp += 2;
    NEXT(1);
op_lstore_1:
    std::memcpy(LOCAL_PAIR(1), sp, 8);
    sp += 2;
    NEXT(1);
op_lstore_2:
    std::memcpy(LOCAL_PAIR(2), sp, 8);
    sp += 2;
    NEXT(1);
op_lstore_3:
    std::memcpy(LOCAL_PAIR(3), sp, 8);
    sp += 2;
    NEXT(1);

    // Array loads and stores. The element width comes from the array's own class, so an
    // int[] instruction never reaches past the end of a byte[] or into a VM raw block.
#define SHAPE_IS(t) ((h_ & kHeaderShapeMask) == primitiveArrayShape(t))
// [Z and [B (indexes 0 and 4) share baload and bastore: one compare without the bit between.
#define BYTE_OR_BOOLEAN_SHAPE                                                                      \
    ((h_ & kHeaderShapeMask & ~(4u << kHeaderClassShift)) == primitiveArrayShape(4))
    // baload and bastore clear this one bit to fold two shapes into one. That works while the
    // shapes differ in exactly this bit, and the build stops here if they no longer do.
    static_assert(primitiveArrayShape(8) == (primitiveArrayShape(4) | 4u << kHeaderClassShift));
// Tests the kind bits and leaves the class index out, so reference arrays of different element
// classes pass.
#define REFERENCE_ARRAY_SHAPE ((h_ & kHeaderKindMask) == (KIND_REFERENCE_ARRAY << kHeaderKindShift))
// The index is at sp[0] and the array at sp[1]. Both stay in place until the checks have passed,
// and then the element takes the array's slot. The unsigned bounds test covers negative indexes
// too: -1 becomes 4294967295, which is beyond the length.
op_iaload : {
    Slot* e = ARRAY_ELEMENTS(Slot, sp[1], sp[0], SHAPE_IS(10));
    sp[1] = e[sp[0]];
    sp++;
    NEXT(1);
}
op_aaload : {
    Slot* e = ARRAY_ELEMENTS(Slot, sp[1], sp[0], REFERENCE_ARRAY_SHAPE);
    sp[1] = e[sp[0]];
    sp++;
    NEXT(1);
}
op_faload : {
    // The float and double array instructions test for null themselves and throw a
    // NullPointerException made on the spot. The other array instructions leave null to LIVE_BODY.
    if (sp[1] == 0) {
        THROW(rvk_newThrowable("java/lang/NullPointerException"));
    }
    Slot* e = ARRAY_ELEMENTS(Slot, sp[1], sp[0], SHAPE_IS(6));
    sp[1] = e[sp[0]];
    sp++;
    NEXT(1);
}
op_laload : {
    uint8_t* e = ARRAY_ELEMENTS(uint8_t, sp[1], sp[0], SHAPE_IS(11));
    // Array and index take two slots, as the long does, so sp stays where it is. The source
    // address is worked out from sp[0] before the copy overwrites it.
    std::memcpy(sp, e + size_t(sp[0]) * 8, 8);
    NEXT(1);
}
op_daload : {
    if (sp[1] == 0) {
        THROW(rvk_newThrowable("java/lang/NullPointerException"));
    }
    uint8_t* e = ARRAY_ELEMENTS(uint8_t, sp[1], sp[0], SHAPE_IS(7));
    std::memcpy(sp, e + size_t(sp[0]) * 8, 8);
    NEXT(1);
}
op_baload : {
    int8_t* e = ARRAY_ELEMENTS(int8_t, sp[1], sp[0], BYTE_OR_BOOLEAN_SHAPE);
    // Reading through int8_t extends the sign: the byte 0x80 pushes -128. Boolean elements of 0
    // and 1 come out unchanged.
    sp[1] = Slot(int32_t(e[sp[0]]));
    sp++;
    NEXT(1);
}
op_caload : {
    uint16_t* e = ARRAY_ELEMENTS(uint16_t, sp[1], sp[0], SHAPE_IS(5));
    // uint16_t extends with zeros, so 0xFFFF pushes 65535. saload reads the same bits through
    // int16_t and pushes -1.
    sp[1] = e[sp[0]];
    sp++;
    NEXT(1);
}
op_saload : {
    int16_t* e = ARRAY_ELEMENTS(int16_t, sp[1], sp[0], SHAPE_IS(9));
    sp[1] = Slot(int32_t(e[sp[0]]));
    sp++;
    NEXT(1);
}
op_iastore : {
    Slot* e = ARRAY_ELEMENTS(Slot, sp[2], sp[1], SHAPE_IS(10));
    e[sp[1]] = sp[0];
    sp += 3;
    NEXT(1);
}
op_fastore : {
    if (sp[2] == 0) {
        THROW(rvk_newThrowable("java/lang/NullPointerException"));
    }
    Slot* e = ARRAY_ELEMENTS(Slot, sp[2], sp[1], SHAPE_IS(6));
    e[sp[1]] = sp[0];
    sp += 3;
    NEXT(1);
}
op_lastore : {
    // The long fills sp[0] and sp[1], which puts the index at sp[2] and the array at sp[3].
    uint8_t* e = ARRAY_ELEMENTS(uint8_t, sp[3], sp[2], SHAPE_IS(11));
    std::memcpy(e + size_t(sp[2]) * 8, sp, 8);
    sp += 4;
    NEXT(1);
}
op_dastore : {
    if (sp[3] == 0) {
        THROW(rvk_newThrowable("java/lang/NullPointerException"));
    }
    uint8_t* e = ARRAY_ELEMENTS(uint8_t, sp[3], sp[2], SHAPE_IS(7));
    std::memcpy(e + size_t(sp[2]) * 8, sp, 8);
    sp += 4;
    NEXT(1);
}
op_aastore : {
    Slot* e = ARRAY_ELEMENTS(Slot, sp[2], sp[1], REFERENCE_ARRAY_SHAPE);
    Ref value = sp[0];
    // Null may be stored whatever the element class is. It must skip the test, since LIVE_CLASS
    // would throw for it.
    if (value != 0) {
        ClassSlot* element = CLASS_OF(sp[2])->info->elementClass;
        ClassSlot* valueClass = LIVE_CLASS(value);
        // Equal classes settle the question without a call, so the registers need not be saved.
        if (valueClass != element) {
            // The test may load an interface, and loading may collect.
            SAVE();
            bool assignable = rvk_isAssignable(element, valueClass);
            LOAD();
            if (!assignable) {
                SAVE();
                osDepPrintf("ERROR:%s(0x%x)  %s(0x%x)\n", valueClass->info->name,
                            valueClass->classObject, element->info->name, element->classObject);
                rvk_throw(rvk_newThrowable("java/lang/ArrayStoreException"));
                RESUME();
            }
            // The call above may have collected, so the element pointer from before it may be
            // stale and is made again. The value itself is a reference and remains good.
            e = ARRAY_ELEMENTS(Slot, sp[2], sp[1], REFERENCE_ARRAY_SHAPE);
        }
    }
    e[sp[1]] = value;
    sp += 3;
    NEXT(1);
}
op_bastore : {
    uint8_t* e = ARRAY_ELEMENTS(uint8_t, sp[2], sp[1], BYTE_OR_BOOLEAN_SHAPE);
    // Keeps the low 8 bits, as Java's narrowing does: 300 is stored as 44.
    e[sp[1]] = uint8_t(sp[0]);
    sp += 3;
    NEXT(1);
}
op_castore : {
    uint16_t* e = ARRAY_ELEMENTS(uint16_t, sp[2], sp[1], SHAPE_IS(5));
    e[sp[1]] = uint16_t(sp[0]);
    sp += 3;
    NEXT(1);
}
op_sastore : {
    uint16_t* e = ARRAY_ELEMENTS(uint16_t, sp[2], sp[1], SHAPE_IS(9));
    e[sp[1]] = uint16_t(sp[0]);
    sp += 3;
    NEXT(1);
}
#undef SHAPE_IS
#undef BYTE_OR_BOOLEAN_SHAPE
#undef REFERENCE_ARRAY_SHAPE

    // Stack.
op_pop:
    sp++;
    NEXT(1);
op_pop2:
    sp += 2;
    NEXT(1);
op_dup:
    // Room is made before the copy, so the old top is now at sp[1].
    sp--;
    sp[0] = sp[1];
    NEXT(1);
// From the top, v1 v2 becomes v1 v2 v1. The values are read into variables first because the new
// layout overwrites the slots they come from.
op_dup_x1 : {
    Slot v1 = sp[0], v2 = sp[1];
    sp--;
    sp[0] = v1;
    sp[1] = v2;
    sp[2] = v1;
    NEXT(1);
}
// From the top, v1 v2 v3 becomes v1 v2 v3 v1, which puts a copy of the top slot under a long.
op_dup_x2 : {
    Slot v1 = sp[0], v2 = sp[1], v3 = sp[2];
    sp--;
    sp[0] = v1;
    sp[1] = v2;
    sp[2] = v3;
    sp[3] = v1;
    NEXT(1);
}
op_dup2:
    sp -= 2;
    std::memcpy(sp, sp + 2, 8); // one load and store: the two words are often one long
    NEXT(1);
// From the top, v1 v2 v3 becomes v1 v2 v3 v1 v2: the upper two slots are copied below the third in
// the same order, so a long keeps its words the right way round.
op_dup2_x1 : {
    Slot v1 = sp[0], v2 = sp[1], v3 = sp[2];
    sp -= 2;
    sp[0] = v1;
    sp[1] = v2;
    sp[2] = v3;
    sp[3] = v1;
    sp[4] = v2;
    NEXT(1);
}
// From the top, v1 v2 v3 v4 becomes v1 v2 v3 v4 v1 v2. With two longs, this copies the upper one
// below the other.
op_dup2_x2 : {
    Slot v1 = sp[0], v2 = sp[1], v3 = sp[2], v4 = sp[3];
    sp -= 2;
    sp[0] = v1;
    sp[1] = v2;
    sp[2] = v3;
    sp[3] = v4;
    sp[4] = v1;
    sp[5] = v2;
    NEXT(1);
}
op_swap : {
    Slot v = sp[0];
    sp[0] = sp[1];
    sp[1] = v;
    NEXT(1);
}

// Arithmetic: two's complement through unsigned operations, IEEE through float/double.
#define INT_BINARY(expr)                                                                           \
    do {                                                                                           \
        Slot b = sp[0];                                                                            \
        Slot a = sp[1];                                                                            \
        sp++;                                                                                      \
        sp[0] = Slot(expr);                                                                        \
        NEXT(1);                                                                                   \
    } while (0)
// b is on top and a below it, so a - b has its operands in source order. Both are taken as
// unsigned, which makes overflow wrap: the largest long plus 1 gives the smallest instead of being
// undefined.
#define LONG_BINARY(expr)                                                                          \
    do {                                                                                           \
        uint64_t b = loadLong(sp);                                                                 \
        uint64_t a = loadLong(sp + 2);                                                             \
        sp += 2;                                                                                   \
        storeLong(sp, int64_t(expr));                                                              \
        NEXT(1);                                                                                   \
    } while (0)
#define FLOAT_BINARY(op)                                                                           \
    do {                                                                                           \
        float b = asFloat(sp[0]);                                                                  \
        float a = asFloat(sp[1]);                                                                  \
        sp++;                                                                                      \
        sp[0] = fromFloat(a op b);                                                                 \
        NEXT(1);                                                                                   \
    } while (0)
#define DOUBLE_BINARY(op)                                                                          \
    do {                                                                                           \
        double b = asDouble(loadLong(sp));                                                         \
        double a = asDouble(loadLong(sp + 2));                                                     \
        sp += 2;                                                                                   \
        storeLong(sp, fromDouble(a op b));                                                         \
        NEXT(1);                                                                                   \
    } while (0)
op_iadd:
    INT_BINARY(a + b);
op_ladd:
    LONG_BINARY(a + b);
op_fadd:
    FLOAT_BINARY(+);
op_dadd:
    DOUBLE_BINARY(+);
op_isub:
    INT_BINARY(a - b);
op_lsub:
    LONG_BINARY(a - b);
op_fsub:
    FLOAT_BINARY(-);
op_dsub:
    DOUBLE_BINARY(-);
// The low 32 bits of a product are the same for signed and unsigned operands: 0xFFFFFFFF times 2
// leaves 0xFFFFFFFE, which is -1 times 2 giving -2.
op_imul:
    INT_BINARY(a * b);
op_lmul:
    LONG_BINARY(a * b);
op_fmul:
    FLOAT_BINARY(*);
op_dmul:
    DOUBLE_BINARY(*);
// Needs no test for a zero divisor, unlike idiv: floating-point division gives an infinity or NaN,
// which is also what Java asks for.
op_fdiv:
    FLOAT_BINARY(/);
op_ddiv:
    DOUBLE_BINARY(/);
op_idiv : {
    int32_t b = s32(sp[0]);
    int32_t a = s32(sp[1]);
    if (HM_UNLIKELY(b == 0)) {
        THROW(PRE(ARITHMETIC));
    }
    sp++;
    // The smallest int divided by -1 does not fit in an int; C++ leaves it undefined and x86
    // traps. Dividing by -1 is therefore done as an unsigned negation, which gives 0x80000000 back
    // for 0x80000000, as Java requires.
    sp[0] = (b == -1) ? 0u - Slot(a) : Slot(a / b);
    NEXT(1);
}
op_irem : {
    int32_t b = s32(sp[0]);
    int32_t a = s32(sp[1]);
    if (HM_UNLIKELY(b == 0)) {
        THROW(PRE(ARITHMETIC));
    }
    sp++;
    // A divisor of -1 leaves no remainder, and the smallest int % -1 would be undefined in C++.
    // For other divisors both languages give the result the sign of the dividend: -7 % 3 is -1.
    sp[0] = (b == -1) ? 0 : Slot(a % b);
    NEXT(1);
}
op_ldiv : {
    int64_t b = loadLong(sp);
    int64_t a = loadLong(sp + 2);
    if (HM_UNLIKELY(b == 0)) {
        THROW(PRE(ARITHMETIC));
    }
    sp += 2;
    // The same case as in idiv, in 64 bits: the negation wraps where the division would overflow.
    storeLong(sp, b == -1 ? int64_t(0 - uint64_t(a)) : a / b);
    NEXT(1);
}
op_lrem : {
    int64_t b = loadLong(sp);
    int64_t a = loadLong(sp + 2);
    if (HM_UNLIKELY(b == 0)) {
        THROW(PRE(ARITHMETIC));
    }
    sp += 2;
    storeLong(sp, b == -1 ? 0 : a % b);
    NEXT(1);
}
op_frem : {
    float b = asFloat(sp[0]);
    float a = asFloat(sp[1]);
    sp++;
    // fmod cuts the quotient toward zero, as frem does, so -5.5 by 2 gives -1.5. The IEEE
    // remainder rounds the quotient to the nearest integer and would give 0.5.
    sp[0] = fromFloat(std::fmod(a, b));
    NEXT(1);
}
op_drem : {
    double b = asDouble(loadLong(sp));
    double a = asDouble(loadLong(sp + 2));
    sp += 2;
    storeLong(sp, fromDouble(std::fmod(a, b)));
    NEXT(1);
}
op_ineg:
    // Unsigned negation wraps, so the smallest int gives itself.
    sp[0] = 0u - sp[0];
    NEXT(1);
op_lneg:
    storeLong(sp, int64_t(0 - uint64_t(loadLong(sp))));
    NEXT(1);
op_fneg:
    // Flips the sign bit instead of computing 0 - x, which would give 0.0 for 0.0 where Java wants
    // -0.0.
    sp[0] ^= 0x80000000u;
    NEXT(1);
op_dneg:
    sp[1] ^= 0x80000000u;
    NEXT(1); // the high word holds the sign
// Java takes int shift counts modulo 32, so a count of 33 shifts by 1. Without the mask, a count
// of 32 or more would be undefined in C++.
op_ishl:
    INT_BINARY(a << (b & 31));
// The signed view makes the shift copy the sign bit: -8 by 1 gives -4. iushr shifts the unsigned
// slot, and the same operands give 2147483644.
op_ishr:
    INT_BINARY(s32(a) >> (b & 31));
op_iushr:
    INT_BINARY(a >> (b & 31));
// The count is a single int on top of the long, so one slot is popped and the long below is
// changed in place. That is why LONG_BINARY, which pops a pair, does not fit here.
op_lshl : {
    uint32_t n = sp[0] & 63;
    sp++;
    storeLong(sp, int64_t(uint64_t(loadLong(sp)) << n));
    NEXT(1);
}
op_lshr : {
    uint32_t n = sp[0] & 63;
    sp++;
    storeLong(sp, loadLong(sp) >> n);
    NEXT(1);
}
op_lushr : {
    uint32_t n = sp[0] & 63;
    sp++;
    storeLong(sp, int64_t(uint64_t(loadLong(sp)) >> n));
    NEXT(1);
}
op_iand:
    INT_BINARY(a & b);
op_land:
    LONG_BINARY(a & b);
op_ior:
    INT_BINARY(a | b);
op_lor:
    LONG_BINARY(a | b);
op_ixor:
    INT_BINARY(a ^ b);
op_lxor:
    LONG_BINARY(a ^ b);
op_iinc:
    // Changes the local directly, without the stack. The constant is a signed byte, so 0xFF
    // subtracts 1.
    LOCAL(pc[1]) += Slot(int32_t(int8_t(pc[2])));
    NEXT(3);

    // Conversions.
op_i2l:
    // After the move the int is at sp[1]. It is read before storeLong writes over both slots.
    sp--;
    storeLong(sp, int64_t(s32(sp[1])));
    NEXT(1);
op_i2f:
    // A float has 24 significant bits, so large ints are rounded: 16777217 becomes 16777216.
    sp[0] = fromFloat(float(s32(sp[0])));
    NEXT(1);
op_i2d:
    sp--;
    storeLong(sp, fromDouble(double(s32(sp[1]))));
    NEXT(1);
op_l2i : {
    // The low word is on top. It moves to the deeper slot, over the high word, which is dropped.
    Slot low = sp[0];
    sp++;
    sp[0] = low;
    NEXT(1);
}
op_l2f : {
    // Converted straight from 64 bits and so rounded once; a stop at double could round twice.
    float f = float(loadLong(sp));
    sp++;
    sp[0] = fromFloat(f);
    NEXT(1);
}
op_l2d:
    storeLong(sp, fromDouble(double(loadLong(sp))));
    NEXT(1);
op_f2i:
    sp[0] = Slot(floatToInteger<int32_t>(asFloat(sp[0])));
    NEXT(1);
op_f2l : {
    int64_t v = floatToInteger<int64_t>(asFloat(sp[0]));
    sp--;
    storeLong(sp, v);
    NEXT(1);
}
op_f2d : {
    double d = asFloat(sp[0]);
    sp--;
    storeLong(sp, fromDouble(d));
    NEXT(1);
}
op_d2i : {
    // Two slots shrink to one, so the value is read before sp moves and written after it.
    int32_t v = floatToInteger<int32_t>(asDouble(loadLong(sp)));
    sp++;
    sp[0] = Slot(v);
    NEXT(1);
}
op_d2l:
    storeLong(sp, floatToInteger<int64_t>(asDouble(loadLong(sp))));
    NEXT(1);
op_d2f : {
    float f = float(asDouble(loadLong(sp)));
    sp++;
    sp[0] = fromFloat(f);
    NEXT(1);
}
op_i2b:
    // Cuts to 8 bits and extends the sign, so 200 becomes -56. i2c below extends with zeros
    // instead, so -1 becomes 65535.
    sp[0] = Slot(int32_t(int8_t(sp[0])));
    NEXT(1);
op_i2c:
    sp[0] = Slot(uint16_t(sp[0]));
    NEXT(1);
op_i2s:
    sp[0] = Slot(int32_t(int16_t(sp[0])));
    NEXT(1);

    // Comparisons.
op_lcmp : {
    // Read as signed, unlike the operands in LONG_BINARY, because order depends on the sign. Four
    // slots give way to one int, so sp moves by three.
    int64_t b = loadLong(sp);
    int64_t a = loadLong(sp + 2);
    sp += 3;
    sp[0] = a > b ? 1 : a == b ? 0 : Slot(-1);
    NEXT(1);
}
// The first operand is the deeper one, at sp[1]. Having two opcodes for NaN lets a Java compiler
// choose the one that makes a comparison with NaN come out false, whichever way the test points.
op_fcmpl : {
    Slot r = compareFloats(asFloat(sp[1]), asFloat(sp[0]), Slot(-1));
    sp++;
    sp[0] = r;
    NEXT(1);
}
op_fcmpg : {
    Slot r = compareFloats(asFloat(sp[1]), asFloat(sp[0]), 1);
    sp++;
    sp[0] = r;
    NEXT(1);
}
op_dcmpl : {
    // The doubles take two slots each, so the first operand starts at sp + 2.
    Slot r = compareFloats(asDouble(loadLong(sp + 2)), asDouble(loadLong(sp)), Slot(-1));
    sp += 3;
    sp[0] = r;
    NEXT(1);
}
op_dcmpg : {
    Slot r = compareFloats(asDouble(loadLong(sp + 2)), asDouble(loadLong(sp)), 1);
    sp += 3;
    sp[0] = r;
    NEXT(1);
}

// Branches: signed offsets from the branch instruction.
#define BRANCH_IF(cond, pops)                                                                      \
    do {                                                                                           \
        bool taken_ = (cond);                                                                      \
        sp += (pops);                                                                              \
        if (taken_) {                                                                              \
            int32_t offset_ = readS16(pc + 1);                                                     \
            pc += offset_;                                                                         \
            if (offset_ <= 0) {                                                                    \
                POLL_DISPATCH();                                                                   \
            }                                                                                      \
            DISPATCH();                                                                            \
        }                                                                                          \
        NEXT(3);                                                                                   \
    } while (0)
// BRANCH_IF evaluates the condition before it pops, so conditions name the operands from the
// current top. An offset counts from the opcode byte of the branch itself. Offset 0 polls as well
// as negative ones, since a branch to itself would otherwise shut out requests for good.
op_ifeq:
    BRANCH_IF(sp[0] == 0, 1);
op_ifne:
    BRANCH_IF(sp[0] != 0, 1);
op_iflt:
    BRANCH_IF(s32(sp[0]) < 0, 1);
op_ifge:
    BRANCH_IF(s32(sp[0]) >= 0, 1);
op_ifgt:
    BRANCH_IF(s32(sp[0]) > 0, 1);
op_ifle:
    BRANCH_IF(s32(sp[0]) <= 0, 1);
op_if_icmpeq:
    BRANCH_IF(sp[1] == sp[0], 2);
op_if_icmpne:
    BRANCH_IF(sp[1] != sp[0], 2);
// Order needs the signed view: as raw slots, -1 would be greater than 1. The equality tests above
// can compare the slots directly.
op_if_icmplt:
    BRANCH_IF(s32(sp[1]) < s32(sp[0]), 2);
op_if_icmpge:
    BRANCH_IF(s32(sp[1]) >= s32(sp[0]), 2);
op_if_icmpgt:
    BRANCH_IF(s32(sp[1]) > s32(sp[0]), 2);
op_if_icmple:
    BRANCH_IF(s32(sp[1]) <= s32(sp[0]), 2);
// References are offsets of handles, so two references to one object are equal slots wherever its
// body lies.
op_if_acmpeq:
    BRANCH_IF(sp[1] == sp[0], 2);
op_if_acmpne:
    BRANCH_IF(sp[1] != sp[0], 2);
op_ifnull:
    BRANCH_IF(sp[0] == 0, 1);
op_ifnonnull:
    BRANCH_IF(sp[0] != 0, 1);
op_goto : {
    int32_t offset = readS16(pc + 1);
    pc += offset;
    if (offset <= 0) {
        POLL_DISPATCH();
    }
    DISPATCH();
}
op_goto_w : {
    // The wide form differs from goto in its four-byte offset, and it polls by the same rule.
    int32_t offset = readS32(pc + 1);
    pc += offset;
    if (offset <= 0) {
        POLL_DISPATCH();
    }
    DISPATCH();
}
// Return addresses are ints to the code checker: only a return point at the ret's depth
// keeps the operand stack inside the frame.
#define RET_TO(target)                                                                             \
    do {                                                                                           \
        uint32_t target_ = (target);                                                               \
        uint32_t depth_ = uint32_t(reinterpret_cast<Slot*>(frame) - sp);                           \
        if (HM_UNLIKELY(!isReturnPoint(method->returnPoints, target_, depth_))) {                  \
            THROW(rvk_wrongObject());                                                              \
        }                                                                                          \
        pc = method->code + target_;                                                               \
        POLL_DISPATCH();                                                                           \
    } while (0)
    // Return addresses are code offsets in the current method.
op_jsr:
    *--sp = Slot(pc + 3 - method->code);
    // pc still names the jsr here: one at offset 10 has pushed 13, and the branch offset now
    // counts from 10. The target code finds the return offset on top of its stack.
    pc += readS16(pc + 1);
    POLL_DISPATCH();
op_jsr_w:
    *--sp = Slot(pc + 5 - method->code);
    pc += readS32(pc + 1);
    POLL_DISPATCH();
// RET_TO accepts the local's value as a target if isReturnPoint knows it for this method at the
// current depth. The depth is the number of slots from sp up to the frame. It is 0 for an empty
// stack, which starts right at the frame.
op_ret:
    RET_TO(LOCAL(pc[1]));
op_tableswitch : {
    // The padding before the operands depends on the opcode's offset in the method and not on its
    // address, so the offset is passed. At p lie the default offset, the low and high bounds, and
    // then one offset for each value between them.
    const uint8_t* p = method->code + switchOperands(uint32_t(pc - method->code));
    int32_t value = s32(*sp++);
    int32_t low = readS32(p + 4);
    int32_t high = readS32(p + 8);
    if (value < low || value > high) {
        pc += readS32(p);
    } else {
        // With low 3 and value 5 this reads the entry at p + 20. The subtraction is done in 64
        // bits because it can exceed an int: value 2147483647 with low -2147483648 gives index
        // 4294967295.
        pc += readS32(p + 12 + 4 * (int64_t(value) - low));
    }
    POLL_DISPATCH();
}
op_lookupswitch : {
    const uint8_t* p = method->code + switchOperands(uint32_t(pc - method->code));
    int32_t value = s32(*sp++);
    int32_t pairs = readS32(p + 4);
    // The default offset stands unless a key matches. Keys are in ascending order, so the first
    // one not below the value ends the search: with keys 1, 5 and 9 and value 4, key 5 stops it
    // and the default is used.
    int32_t offset = readS32(p);
    for (int32_t i = 0; i < pairs; i++) {
        int32_t key = readS32(p + 8 + 8 * i);
        if (key >= value) {
            if (key == value) {
                offset = readS32(p + 12 + 8 * i);
            }
            break;
        }
    }
    pc += offset;
    POLL_DISPATCH();
}

// Returns. The fast path: no monitor, back into a method (not a pseudo-instruction).
#define RETURN_WORDS(words)                                                                        \
    do {                                                                                           \
        if (HM_UNLIKELY(frame->monitor != 0 || frame->returnPc >= kPseudoReturnBase) &&            \
            (frame->returnPc >= kPseudoReturnBase || !monitorExitThin(frame->monitor))) {          \
            SLOW(returnSlow(words));                                                               \
        }                                                                                          \
        Slot result0 = sp[0];                                                                      \
        Slot result1 = (words) == 2 ? sp[1] : 0;                                                   \
        uint32_t returnPc = frame->returnPc;                                                       \
        uint32_t trailer = frame->trailer;                                                         \
        sp = reinterpret_cast<Slot*>(base + frame->callerSp);                                      \
        frame = reinterpret_cast<JavaFrame*>(base + frame->previous);                              \
        method = methods[frame->method];                                                           \
        cp = method->pool;                                                                         \
        locals = frameLocals(frame, method);                                                       \
        pc = method->code + returnPc;                                                              \
        if (HM_UNLIKELY(frame->trailer != trailer)) {                                              \
            chunkLow = chunkDataStart(base, frame->trailer);                                       \
        }                                                                                          \
        if ((words) == 2) {                                                                        \
            sp -= 2;                                                                               \
            sp[0] = result0;                                                                       \
            sp[1] = result1;                                                                       \
        } else if ((words) == 1) {                                                                 \
            *--sp = result0;                                                                       \
        }                                                                                          \
        POLL_DISPATCH();                                                                           \
    } while (0)
// RETURN_WORDS releases the frame's monitor first and leaves to returnSlow when the thin release
// fails. A pseudo return address is tested before the release, so in that case returnSlow finds
// the monitor still held. The results and the frame's fields are read before sp and frame change
// to the caller's.
op_ireturn:
    RETURN_WORDS(1);
// Going back to callerSp pops the arguments, and the result is pushed from there. With callerSp at
// offset 1012, a long ends up at 1004.
op_lreturn:
    RETURN_WORDS(2);
// The chunk limit is recomputed when the two frames have different trailers, which happens when
// the call had moved on to another chunk. The limit of the left chunk would make the next call's
// room check meaningless.
op_return:
    RETURN_WORDS(0);

    // The standard forms that name constant-pool entries resolve and rewrite themselves.
op_resolving:
    // RESUME reads the opcode byte again, so an instruction that was rewritten in place runs
    // through its new label.
    SLOW(resolveInstruction());

    // Objects and arrays.
op_newarray:
    // SLOW takes pc and sp from the globals and adds nothing, so the helper itself has to pop the
    // length, push the array and step over the instruction. The other allocation helpers below are
    // called on the same terms.
    SLOW(newPrimitiveArray(pc[1]));
op_arraylength : {
    uint32_t* body = LIVE_BODY(sp[0]);
    // Kinds 0 and 2 are the arrays.
    if (HM_UNLIKELY(body[0] & (1u << kHeaderKindShift))) {
        THROW(rvk_wrongObject());
    }
    // The second body word is the length for both array kinds, so the element type does not
    // matter.
    sp[0] = body[1];
    NEXT(1);
}
op_athrow:
    SLOW(throwThrown(sp[0]));
op_monitorenter : {
    Ref object = sp[0];
    uint32_t header = LIVE_BODY(object)[0];
    // Instances and arrays may be locked, raw blocks may not. The test must come before pc and sp
    // move, so that the exception belongs to this instruction.
    if (HM_UNLIKELY(headerKind(header) == KIND_RAW)) {
        THROW(rvk_wrongObject());
    }
    // Complete even when the thread must wait: the lock is taken when it runs again.
    pc++;
    sp++;
    if (HM_LIKELY(monitorEnterThin(object, header))) {
        DISPATCH();
    }
    SLOW(rvk_monitorEnter(object, 0));
}
op_monitorexit : {
    Ref object = sp[0];
    (void)LIVE_CLASS(object);
    // pc moves on before the release, but the object is popped after it has succeeded. If
    // rvk_monitorExit answers false, the loop goes on from the globals as the helper left them,
    // without the pop.
    pc++;
    if (HM_LIKELY(monitorExitThin(object))) {
        sp++;
        DISPATCH();
    }
    SAVE();
    if (rvk_monitorExit(object)) {
        LOAD();
        // LOAD has just set sp from the saved value, so a pop made before it would be lost.
        sp++;
        POLL_DISPATCH();
    }
    RESUME();
}
op_wide : {
    // The opcode being widened follows the prefix, then a two-byte index. Loads and stores
    // therefore take 4 bytes, and iinc with its two-byte constant takes 6. Cases are grouped by
    // the number of slots, since copying does not depend on the type.
    uint32_t index = readU16(pc + 2);
    switch (pc[1]) {
    case 21: // iload
    case 23: // fload
    case 25: // aload
        *--sp = LOCAL(index);
        NEXT(4);
    case 22: // lload
    case 24: // dload
        sp -= 2;
        std::memcpy(sp, LOCAL_PAIR(index), 8);
        NEXT(4);
    case 54: // istore
    case 56: // fstore
    case 58: // astore
        LOCAL(index) = *sp++;
        NEXT(4);
    case 55: // lstore
    case 57: // dstore
        std::memcpy(LOCAL_PAIR(index), sp, 8);
        sp += 2;
        NEXT(4);
    case OP_IINC: LOCAL(index) += Slot(int32_t(readS16(pc + 4))); NEXT(6);
    case OP_RET: RET_TO(LOCAL(index));
    default: SAVE(); rvk_abort("wide default");
    }
}

// Paired forms: the load and the instruction after it in one dispatch where the second
// needs no check that could fail; otherwise the load alone, and the second runs itself
// (and throws, if it must, at its own pc).
#define HANDLE_BODY(ref) reinterpret_cast<uint32_t*>(BODY(ref))
// One comparison tests range and alignment. Handles are 8 bytes apart; rotating right by 3 divides
// the distance by 8 and moves stray low bits to the top. With firstHandle 256, reference 264 gives
// 1, while 260 gives 0x80000000, far beyond the count. References below firstHandle, null among
// them, wrap to large numbers as well.
#define IN_HANDLE_RANGE(ref) (std::rotr((ref)-firstHandle, 3) < handleCount)
// aload_n; getfield_quick (a getfield not yet resolved, or of a long, runs by itself).
#define ALOAD_GETFIELD(n)                                                                          \
    do {                                                                                           \
        Ref ref_ = LOCAL(n);                                                                       \
        if (HM_LIKELY(pc[1] == OP_GETFIELD_QUICK && IN_HANDLE_RANGE(ref_))) {                      \
            uint32_t* body_ = HANDLE_BODY(ref_);                                                   \
            const FieldSite* site_ = method->fieldSites + readQuickU16(pc + 2);                    \
            uint32_t class_ = headerClassIndex(body_[0]);                                          \
            if (HM_LIKELY(class_ == site_->lastClass || class_ == site_->otherClass)) {            \
                *--sp = *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(body_) + 4 +           \
                                                 site_->offset);                                   \
                NEXT(4);                                                                           \
            }                                                                                      \
        }                                                                                          \
        *--sp = ref_;                                                                              \
        NEXT(1);                                                                                   \
    } while (0)
// pc[1] is the opcode after the one-byte aload, and the getfield's site index starts at pc + 2.
// When the pair runs as one, the field is pushed instead of the object and 1 + 3 bytes are
// skipped. The getfield keeps its own bytes, so it can also run alone after a plain load or as a
// branch target.
op_aload_0_getfield:
    ALOAD_GETFIELD(0);
op_aload_1_getfield:
    ALOAD_GETFIELD(1);
op_aload_2_getfield:
    ALOAD_GETFIELD(2);
op_aload_3_getfield:
    ALOAD_GETFIELD(3);
// A value pushed by an instruction of `len` bytes, then if_icmplt (a counted loop's test).
#define LESS_BRANCH(len, value)                                                                    \
    do {                                                                                           \
        int32_t b_ = int32_t(value);                                                               \
        int32_t a_ = s32(*sp++);                                                                   \
        if (a_ < b_) {                                                                             \
            int32_t offset_ = readS16(pc + (len) + 1);                                             \
            pc += (len) + offset_;                                                                 \
            if (offset_ <= 0) {                                                                    \
                POLL_DISPATCH();                                                                   \
            }                                                                                      \
            DISPATCH();                                                                            \
        }                                                                                          \
        NEXT((len) + 3);                                                                           \
    } while (0)
// The left operand is popped and the right one is used without being pushed. The branch lies at pc
// + len and its offset counts from there: an iload at 20 with branch offset -12 goes to 20 + 2 -
// 12 = 10. The opcode at pc + len is not checked, so these forms must be placed just where
// if_icmplt follows.
op_iload_if_icmplt:
    LESS_BRANCH(2, LOCAL(pc[1]));
op_iload_0_if_icmplt:
    LESS_BRANCH(1, LOCAL(0));
op_iload_1_if_icmplt:
    LESS_BRANCH(1, LOCAL(1));
op_iload_2_if_icmplt:
    LESS_BRANCH(1, LOCAL(2));
op_iload_3_if_icmplt:
    LESS_BRANCH(1, LOCAL(3));
op_bipush_if_icmplt:
    LESS_BRANCH(2, int8_t(pc[1]));
op_sipush_if_icmplt:
    LESS_BRANCH(3, readS16(pc + 1));
op_ldc_if_icmplt:
    LESS_BRANCH(2, cp->entries[pc[1]].value);
// iload; an array load of the array below: a live array of the load's shape, index in range.
#define ILOAD_ARRAY_LOAD(T, shape)                                                                 \
    do {                                                                                           \
        Slot index_ = LOCAL(pc[1]);                                                                \
        Ref ref_ = sp[0];                                                                          \
        if (HM_LIKELY(IN_HANDLE_RANGE(ref_))) {                                                    \
            uint32_t* body_ = HANDLE_BODY(ref_);                                                   \
            uint32_t h_ = body_[0];                                                                \
            if (HM_LIKELY((shape) && index_ < body_[1])) {                                         \
                sp[0] = Slot(reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(body_) +              \
                                                  kArrayHeaderBytes)[index_]);                     \
                NEXT(3);                                                                           \
            }                                                                                      \
        }                                                                                          \
        *--sp = index_;                                                                            \
        NEXT(2);                                                                                   \
    } while (0)
// The array is on the stack and the index comes straight from the local, so the element replaces
// the array and sp stays put. The index is unsigned, so a negative one fails the length test. In
// that case it is pushed, and the array load at pc + 2 runs by itself and throws.
op_iload_iaload:
    ILOAD_ARRAY_LOAD(int32_t, (h_ & kHeaderShapeMask) == primitiveArrayShape(10));
// The element is read as int8_t, so it reaches the slot with its sign extended, the same result as
// baload.
op_iload_baload:
    ILOAD_ARRAY_LOAD(int8_t, (h_ & kHeaderShapeMask & ~(4u << kHeaderClassShift)) ==
                                 primitiveArrayShape(4));
op_iload_aaload:
    ILOAD_ARRAY_LOAD(Slot, (h_ & kHeaderKindMask) == (KIND_REFERENCE_ARRAY << kHeaderKindShift));
#undef HANDLE_BODY
#undef IN_HANDLE_RANGE

    // Quick forms of field access.
op_getfield_quick:
    // INSTANCE_FIELD yields an address past the 4-byte header word. If the site does not know the
    // class, control leaves inside the macro before anything is written, and the object is still
    // at sp[0] for the second run.
    sp[0] = *reinterpret_cast<Slot*>(INSTANCE_FIELD(sp[0]));
    NEXT(3);
op_putfield_quick:
    *reinterpret_cast<Slot*>(INSTANCE_FIELD(sp[1])) = sp[0];
    // Popped after the store. When the site has to admit a new class, the instruction runs again
    // and needs both the object and the value in place.
    sp += 2;
    NEXT(3);
op_getfield2_quick : {
    // The address is taken before sp moves, because the 8-byte copy overwrites the slot that holds
    // the object.
    uint8_t* field = INSTANCE_FIELD(sp[0]);
    sp--;
    std::memcpy(sp, field, 8);
    NEXT(3);
}
op_putfield2_quick:
    std::memcpy(INSTANCE_FIELD(sp[2]), sp, 8);
    sp += 3;
    NEXT(3);
#define STATIC_FIELD() (cp->entries[readQuickU16(pc + 1)].field)
// When startClassInit answers false, the loop goes on from the globals and the rest of the
// instruction is skipped for now. After a true answer the registers are reloaded and the
// instruction continues in place, so it must not have popped anything before this check.
#define CLASS_INIT_CHECK(cls)                                                                      \
    do {                                                                                           \
        ClassSlot* c_ = (cls);                                                                     \
        if (HM_UNLIKELY(!(c_->state & CLASS_INITIALIZED))) {                                       \
            SAVE();                                                                                \
            if (!startClassInit(c_)) {                                                             \
                RESUME();                                                                          \
            }                                                                                      \
            LOAD();                                                                                \
        }                                                                                          \
    } while (0)
// The init forms test the class state and then join the plain form. The jump lands after the plain
// form's own shadow check, which has been made here already.
op_getstatic_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(STATIC_FIELD()->cls);
    goto getstatic;
op_getstatic_quick:
    SHADOW_CHECK();
getstatic:
    *--sp = *STATIC_FIELD()->address;
    NEXT(3);
op_putstatic_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(STATIC_FIELD()->cls);
    goto putstatic;
op_putstatic_quick:
    SHADOW_CHECK();
putstatic:
    *STATIC_FIELD()->address = *sp++;
    NEXT(3);
op_getstatic2_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(STATIC_FIELD()->cls);
    goto getstatic2;
op_getstatic2_quick:
    SHADOW_CHECK();
getstatic2:
    sp -= 2;
    std::memcpy(sp, STATIC_FIELD()->address, 8);
    NEXT(3);
op_putstatic2_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(STATIC_FIELD()->cls);
    goto putstatic2;
op_putstatic2_quick:
    SHADOW_CHECK();
putstatic2:
    std::memcpy(STATIC_FIELD()->address, sp, 8);
    sp += 2;
    NEXT(3);

    // Quick forms of allocation and type tests.
op_new_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(cp->entries[readQuickU16(pc + 1)].cls);
    goto new_object;
op_new_quick:
    SHADOW_CHECK();
new_object:
    SLOW(newInstance(cp->entries[readQuickU16(pc + 1)].cls));
op_anewarray_quick:
    SHADOW_CHECK();
    SLOW(newObjectArray(cp->entries[readQuickU16(pc + 1)].cls, false));
op_anewarray_image_quick:
    // Passes true where the plain form passes false, and makes no shadow check.
    SLOW(newObjectArray(cp->entries[readQuickU16(pc + 1)].cls, true));
op_multianewarray_quick:
    SHADOW_CHECK();
    // The byte after the two-byte pool index is the number of dimensions.
    SLOW(newMultiArrayQuick(cp->entries[readQuickU16(pc + 1)].cls, pc[3]));
op_checkcast_quick : {
    SHADOW_CHECK();
    Ref object = sp[0];
    // Null passes a cast to any class and stays on the stack; LIVE_CLASS would throw for it.
    if (object != 0) {
        ClassSlot* target = cp->entries[readQuickU16(pc + 1)].cls;
        ClassSlot* actual = LIVE_CLASS(object);
        if (actual != target) {
            SAVE();
            bool assignable = rvk_isAssignable(target, actual);
            LOAD();
            if (!assignable) {
                // LOAD has brought pc back to this checkcast, so the exception is raised at the
                // right place. The object is not popped on success either, since the cast leaves
                // it on the stack.
                THROW(PRE(CLASS_CAST));
            }
        }
    }
    NEXT(3);
}
op_instanceof_quick : {
    SHADOW_CHECK();
    Ref object = sp[0];
    // Null is left as it is: its slot value 0 is also the answer false.
    if (object != 0) {
        ClassSlot* target = cp->entries[readQuickU16(pc + 1)].cls;
        ClassSlot* actual = LIVE_CLASS(object);
        if (actual != target) {
            SAVE();
            bool assignable = rvk_isAssignable(target, actual);
            LOAD();
            // Written after LOAD, through the reloaded sp, because the call may have changed the
            // registers' globals.
            sp[0] = assignable;
        } else {
            sp[0] = 1;
        }
    }
    NEXT(3);
}

    // Quick forms of invocation.
op_invokevirtual_quick : {
    SHADOW_CHECK();
    // pc[1] is the distance in bytes from sp to the receiver, which lies under the arguments. With
    // two int arguments it is 8, and the method's argBytes, which count the receiver, must be 12.
    Ref receiver = *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(sp) + pc[1]);
    // Without type checks at load time the receiver may be of any class: its vtable must
    // have the entry, and the method there must take the arguments that were pushed.
    const ClassInfo* actual = LIVE_CLASS(receiver)->info;
    if (HM_UNLIKELY(pc[2] >= actual->vtableSize)) {
        THROW(rvk_wrongObject());
    }
    callee = actual->vtable[pc[2]];
    if (HM_UNLIKELY(callee->argBytes != uint32_t(pc[1]) + 4)) {
        THROW(rvk_wrongObject());
    }
    length = 3;
    goto invoke;
}
// Takes the argument size and the vtable index from the resolved method and not from two operand
// bytes, so neither is limited to 255. The resolved method serves for these numbers; the one that
// runs comes from the receiver's vtable.
op_invokevirtual_quick_w : {
    SHADOW_CHECK();
    MethodRecord* resolved = cp->entries[readQuickU16(pc + 1)].method;
    Ref receiver =
        *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(sp) + resolved->argBytes - 4);
    const ClassInfo* actual = LIVE_CLASS(receiver)->info;
    if (HM_UNLIKELY(resolved->vtableIndex >= actual->vtableSize)) {
        THROW(rvk_wrongObject());
    }
    callee = actual->vtable[resolved->vtableIndex];
    if (HM_UNLIKELY(callee->argBytes != resolved->argBytes)) {
        THROW(rvk_wrongObject());
    }
    length = 3;
    goto invoke;
}
op_invokespecial_quick : {
    SHADOW_CHECK();
    // The pool entry fixes the target with no vtable lookup. The receiver's class is not read on
    // the way, so null needs its own test.
    callee = cp->entries[readQuickU16(pc + 1)].method;
    if (HM_UNLIKELY(
            *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(sp) + callee->argBytes - 4) == 0)) {
        THROW(PRE(NULL_POINTER));
    }
    length = 3;
    goto invoke;
}
op_invokestatic_quick_init:
    SHADOW_CHECK();
    CLASS_INIT_CHECK(cp->entries[readQuickU16(pc + 1)].method->cls);
    goto invokestatic;
op_invokestatic_quick:
    SHADOW_CHECK();
invokestatic:
    callee = cp->entries[readQuickU16(pc + 1)].method;
    length = 3;
    goto invoke;
op_invokeinterface_quick : {
    SHADOW_CHECK();
    MethodRecord* resolved = cp->entries[readQuickU16(pc + 1)].method;
    Ref receiver =
        *reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(sp) + resolved->argBytes - 4);
    ClassSlot* actual = LIVE_CLASS(receiver);
    // The cached answer needs no saved registers. On a miss interfaceTarget may throw, so SAVE
    // comes first, and a null result means that the exception is already raised.
    callee = interfaceCached(actual, resolved);
    if (HM_UNLIKELY(callee == nullptr)) {
        SAVE();
        callee = interfaceTarget(actual, resolved);
        if (callee == nullptr) {
            RESUME(); // thrown
        }
    }
    // The instruction has a pool index, a count and a zero byte after its opcode, and the return
    // address must lie past them.
    length = 5;
    goto invoke;
}

// Expects callee and length to be set, pc still at the call and the arguments on the stack. The
// arguments are not copied: they stay where the caller pushed them and become the callee's first
// locals, and the new frame is placed below them.
invoke : {
    // The fast path: bytecode that has been called before (its frame needs are worked out),
    // whose frame fits in the current chunk, and whose monitor, if it is synchronized, can be
    // taken thin.
    uint32_t flags = callee->accessFlags;
    if (HM_LIKELY(!(flags & ACC_NATIVE) && callee->frameIndex != 0 && callee->code != nullptr)) {
        uint8_t* args = reinterpret_cast<uint8_t*>(sp);
        // The difference is the room left in the chunk below the arguments. With args 600 bytes
        // above chunkLow, a method that needs 600 still fits and one that needs 604 goes the slow
        // way.
        if (HM_LIKELY(uintptr_t(args - chunkLow) >= callee->roomBelowArgs)) {
            Ref monitor = 0;
            if (HM_UNLIKELY(flags & ACC_SYNCHRONIZED)) {
                // The class object, or a receiver the call was dispatched on (an object of
                // the method's class); invokespecial's receiver gets the slow path's check.
                if (flags & ACC_STATIC) {
                    monitor = callee->cls->classObject;
                } else if (*pc != OP_INVOKESPECIAL_QUICK) {
                    monitor = *reinterpret_cast<Slot*>(args + callee->argBytes - 4);
                }
                // The lock is the last step that can fail. Past this point the code must not turn
                // to invoke_slow, which would start the call over with the lock already taken.
                if (monitor == 0 || !monitorEnterThin(monitor, BODY_WORDS(monitor)[0])) {
                    goto invoke_slow;
                }
            }
            auto* f = reinterpret_cast<JavaFrame*>(args - callee->frameBelowArgs);
            // Where the caller's stack will stand once the arguments are popped: args at offset
            // 1000 with 12 argument bytes gives 1012.
            f->callerSp = uint32_t(args + callee->argBytes - base);
            // An offset into the caller's code: a call at 40 with length 5 returns to 45. Values
            // from kPseudoReturnBase up mark returns that returnSlow handles.
            f->returnPc = uint32_t(pc + length - method->code);
            f->method = callee->frameIndex;
            f->previous = uint32_t(reinterpret_cast<uint8_t*>(frame) - base);
            // Chunk and trailer are copied because the new frame lies in the same chunk. The
            // return then sees equal trailers and keeps chunkLow.
            f->chunk = frame->chunk;
            f->monitor = monitor;
            f->trailer = frame->trailer;
            frame = f;
            method = callee;
            cp = callee->pool;
            locals = frameLocals(f, callee);
            // The operand stack starts empty at the frame's own address and grows down from it,
            // which is also what RET_TO's depth counts from.
            sp = reinterpret_cast<Slot*>(f);
            pc = callee->code;
            // Polling at method entry lets requests through even in deep recursion with no
            // backward branch.
            POLL_DISPATCH();
        }
    }
invoke_slow:
    // No lock is held and nothing has been popped when control gets here. pc still names the call,
    // so length goes along for the return address.
    SLOW(invokeSlow(callee, length));
}

    // Pseudo-instructions.
op_class_init:
    // These opcodes come through the same table as the others. Their helpers work on the globals
    // alone, so pc and sp are left for them to move.
    SLOW(runClassInit());
op_class_init_done:
    SLOW(finishClassInit());
op_thread_exit:
    // RESUME takes up whatever the globals describe after gthread_exit, which need not be the
    // thread that ran this instruction.
    SAVE();
    gthread_exit();
    RESUME();
}
