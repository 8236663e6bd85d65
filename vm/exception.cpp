#include "vm/exception.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vm/bytecode.h"
#include "vm/class_parser.h"
#include "vm/class_table.h"
#include "vm/dump.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/java_string.h"
#include "vm/monitor.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"
#include "vm/vmlog.h"

void clearDeadLocals(const MethodRecord* m, uint32_t handler, Slot* locals);

namespace {

bool isErrorClass(ClassSlot* cls) {
    for (ClassSlot* c = cls; c; c = c->info->super) {
        if (c == vmClassError) {
            return true;
        }
    }
    return false;
}

// The three words class initialisation keeps on the requesting frame's stack.
struct InitWords {
    ClassSlot* initialising; // e
    ClassSlot* requested;    // C
    uint32_t resumePc;       // code offset of the requesting instruction
};
InitWords initWordsAt(const Slot* sp) {
    return InitWords{classOfClassObject(sp[0]), classOfClassObject(sp[1]), sp[2]};
}

// The frame's monitor, released when this thread holds it: a frame whose thread never got
// the lock (stopped while it waited to enter) leaves it alone.
void exitFrameMonitor(JavaFrame* f) {
    Ref monitor = f->monitor;
    f->monitor = 0;
    if (monitorHeldByCurrent(monitor)) {
        rvk_monitorExit(monitor);
    }
}

void throwFromHere(Ref exception) {
    ClassSlot* exceptionClass = rvk_getClass(exception);
    osDepPrintf("\nExeption %s\n", exceptionClass->info->name);
    rvk_jwhere(nullptr);

    uint32_t sentinel = vmCurrentThread->program->frameSentinel;
    JavaFrame* f = vmFrame;
    const uint8_t* searchPc = vmPc;
    while (frameOffset(f) != sentinel) {
        MethodRecord* m = frameMethod(f);
        ConstantPool* pool = m->cls->info->constantPool;
        for (uint32_t i = 0; i < m->exceptionCount; i++) {
            ExceptionEntry* e = m->exceptionTable[i];
            // The range first: a catch class is only loaded for an entry that covers pc.
            if (searchPc < e->start || searchPc >= e->end) {
                continue;
            }
            if (e->catchType != 0) {
                ClassSlot* catchClass = nullptr;
                if (resolveClassRef(&catchClass, pool, e->catchType, m->cls) != 0) {
                    continue; // an unloadable catch class catches nothing
                }
                if (!rvk_isAssignable(catchClass, exceptionClass)) {
                    continue;
                }
            }
            vmFrame = f;
            vmCp = pool;
            vmPc = e->handler;
            vmLocals = frameLocals(f, m);
            clearDeadLocals(m, i, vmLocals);
            vmSp = reinterpret_cast<Slot*>(f) - 1;
            *vmSp = exception;
            osDepPrintf("CATCHED BY %s %s (pc = %d)\n", m->cls->info->name, m->key,
                        int(e->handler - m->code));
            return;
        }
        if (f->monitor) {
            exitFrameMonitor(f);
        }
        if (f->returnPc == kReturnToClinitDone) {
            m->cls->state &= ~CLASS_INITIALIZING;
            if (!isErrorClass(exceptionClass)) {
                exception = preallocatedExceptions[PRE_ERROR];
                exceptionClass = vmClassError;
            }
            InitWords w = initWordsAt(slotAt(f->callerSp));
            if (monitorHeldByCurrent(w.initialising->classObject)) {
                rvk_monitorExit(w.initialising->classObject);
            }
            if (monitorHeldByCurrent(w.requested->classObject)) {
                rvk_monitorExit(w.requested->classObject);
            }
            clearInitializing(w.requested);
            JavaFrame* caller = frameAt(f->previous);
            searchPc = frameMethod(caller)->code + w.resumePc;
            f = caller;
            continue;
        }
        if (f->returnPc == kReturnToThreadExit) {
            break;
        }
        searchPc = frameReturnPc(f) - 1; // inside the invoke
        f = frameAt(f->previous);
    }
    osDepPrintf("exception : %s\n", exceptionClass->info->name);
    rvk_jwhere(nullptr);
    // A stop request ends threads this way too; that is no failure of the program.
    ProgramRecord* program = vmCurrentThread->program;
    if (program->mainThread == vmCurrentThread &&
        exception != preallocatedExceptions[PRE_PROGRAM_EXIT]) {
        program->mainThreadFailed = true;
    }
    gthread_exit();
}

} // namespace

void rvk_throw(Ref exception) {
    throwFromHere(exception);
}

void rvk_throwAsync(Ref exception) {
    throwFromHere(exception);
}

void clearInitializing(ClassSlot* cls) {
    for (ClassSlot* c = cls; c && (c->state & CLASS_INITIALIZING); c = c->info->super) {
        c->state &= ~CLASS_INITIALIZING;
    }
}

void unwindThreadFrames(ThreadRecord* thread) {
    if (thread == vmCurrentThread) {
        gthread_saveRegisters(thread);
    }
    uint32_t sentinel = thread->program->frameSentinel;
    JavaFrame* f = thread->savedFrame;
    // A thread stopped on class initialisation's own steps holds what startClassInit took.
    const uint8_t* pc = thread->savedPc;
    if (f && (pc == pseudoClassInit() || pc == pseudoClassInitDone())) {
        InitWords w = initWordsAt(thread->savedSp);
        lockReleaseObject(w.requested->classObject);
        w.requested->state &= ~CLASS_INITIALIZING;
    }
    while (f && frameOffset(f) != sentinel) {
        if (Ref monitor = f->monitor) {
            f->monitor = 0;
            lockReleaseObject(monitor); // a monitor already free is skipped
        }
        if (f->returnPc == kReturnToClinitDone) {
            frameMethod(f)->cls->state &= ~CLASS_INITIALIZING;
            InitWords w = initWordsAt(slotAt(f->callerSp));
            lockReleaseObject(w.initialising->classObject);
            lockReleaseObject(w.requested->classObject);
            clearInitializing(w.requested);
        }
        if (f->returnPc == kReturnToThreadExit) {
            break;
        }
        f = frameAt(f->previous);
    }
}

Ref rvk_badReference(Ref value) {
    if (value == 0) {
        return preallocatedExceptions[PRE_NULL_POINTER];
    }
    vmLog("%s: 0x%x is not a reference\n", vmPc ? opcodeName(*vmPc) : "native", value);
    return rvk_newThrowable("java/lang/VirtualMachineError");
}

Ref rvk_wrongObject() {
    vmLog("%s: operand of the wrong kind\n", vmPc ? opcodeName(*vmPc) : "native");
    return rvk_newThrowable("java/lang/VirtualMachineError");
}

namespace {
// What each argument of a native is, one byte per argument in descriptor order.
enum ArgumentKind : uint8_t {
    ARG_WORD,            // int, float, boolean...
    ARG_TWO_WORDS,       // long, double
    ARG_OBJECT,          // java/lang/Object: any Java object
    ARG_STRING,          // exactly a String
    ARG_REFERENCE_ARRAY, // an array of references
    ARG_INSTANCE,        // any other class: an instance
    ARG_PRIMITIVE_ARRAY, // + the newarray type code: exactly that array class
    ARG_END = 0xFF,
};

std::vector<uint8_t> argumentKinds(const char* key) {
    std::vector<uint8_t> kinds;
    for (const char* d = key + 1; *d != ')';) {
        const char* type = d;
        while (*d == '[') {
            d++;
        }
        if (*d == 'L') {
            d = std::strchr(d, ';');
        }
        d++;
        static const char kCodes[] = "ZCFDBSIJ"; // newarray type codes 4 to 11
        if (type[0] == '[') {
            const char* code = type[1] ? std::strchr(kCodes, type[1]) : nullptr;
            kinds.push_back(code ? uint8_t(ARG_PRIMITIVE_ARRAY + 4 + (code - kCodes))
                                 : uint8_t(ARG_REFERENCE_ARRAY));
        } else if (type[0] == 'L') {
            std::string_view name(type, size_t(d - type));
            kinds.push_back(name == "Ljava/lang/Object;"   ? ARG_OBJECT
                            : name == "Ljava/lang/String;" ? ARG_STRING
                                                           : ARG_INSTANCE);
        } else {
            kinds.push_back(type[0] == 'J' || type[0] == 'D' ? ARG_TWO_WORDS : ARG_WORD);
        }
    }
    kinds.push_back(ARG_END);
    return kinds;
}

// Made at a native's first call: beside the image's records for good, with a loaded class's
// records in its store.
const uint8_t* argumentKindsOf(MethodRecord* m) {
    if (!m->argumentKinds) {
        std::vector<uint8_t> kinds = argumentKinds(m->key);
        bool image = vmClassImage && m->cls->index < vmClassImage->classCount;
        static std::vector<std::vector<uint8_t>>& imageKinds =
            *new std::vector<std::vector<uint8_t>>;
        uint8_t* copy;
        if (image) {
            imageKinds.push_back(kinds);
            copy = imageKinds.back().data();
        } else {
            copy = static_cast<uint8_t*>(classAlloc(kinds.size()));
            std::memcpy(copy, kinds.data(), kinds.size());
        }
        m->argumentKinds = copy;
    }
    return m->argumentKinds;
}

// Natives rely on a String's value, offset and count and a StringBuffer's value and count.
// Field instructions keep them right (a receiver must be of the field's class); this cheap
// test of the characters against their array is the second line.
bool charsWithin(Ref array, uint64_t end) {
    uint32_t* body = liveBody(array);
    return body && (body[0] & kHeaderShapeMask) == primitiveArrayShape(5) && end <= body[1];
}
bool stringIntact(Ref s) {
    const uint32_t* fields = bodyOf(s) + 1;
    return charsWithin(fields[kStringValueOffset / 4],
                       uint64_t(fields[kStringOffsetOffset / 4]) + fields[kStringCountOffset / 4]);
}
bool bufferIntact(Ref b) {
    const uint32_t* fields = bodyOf(b) + 1;
    return charsWithin(fields[0], fields[1]); // value, count
}

// Per method, the live locals at each of its handlers. Keyed by the record's address, which
// the classes of the next boot reuse.
std::unordered_map<const MethodRecord*, std::vector<std::vector<bool>>> liveAtHandlers;
} // namespace

void exceptionReset() {
    liveAtHandlers.clear();
}

// The handler's dead locals: what they hold is garbage the collector would keep (the last
// node of a list that filled the heap, in the local that held it when the allocation failed).
void clearDeadLocals(const MethodRecord* m, uint32_t handler, Slot* locals) {
    auto& perHandler = liveAtHandlers[m];
    if (perHandler.empty()) {
        std::vector<CodeHandler> handlers(m->exceptionCount);
        for (uint32_t h = 0; h < m->exceptionCount; h++) {
            const ExceptionEntry* e = m->exceptionTable[h];
            handlers[h] = {uint32_t(e->start - m->code), uint32_t(e->end - m->code),
                           uint32_t(e->handler - m->code)};
        }
        perHandler.resize(m->exceptionCount);
        for (uint32_t h = 0; h < m->exceptionCount; h++) {
            liveLocalsAt(m->code, m->codeLength, m->maxLocals / 4, handlers.data(),
                         m->exceptionCount, handlers[h].handler, &perHandler[h]);
        }
    }
    const std::vector<bool>& live = perHandler[handler];
    for (uint32_t w = 0; w < live.size(); w++) {
        if (!live[w]) {
            locals[-int32_t(w)] = 0;
        }
    }
}

namespace {

bool argumentValid(uint8_t kind, Ref value) {
    if (value == 0) {
        return true;
    }
    uint32_t* body = liveBody(value);
    if (!body || headerKind(body[0]) == KIND_RAW) {
        return false;
    }
    uint32_t header = body[0];
    switch (kind) {
    case ARG_OBJECT: return true;
    case ARG_STRING:
        return classAt(headerClassIndex(header)) == vmClassString && stringIntact(value);
    case ARG_REFERENCE_ARRAY: return headerKind(header) == KIND_REFERENCE_ARRAY;
    case ARG_INSTANCE: return headerKind(header) == KIND_INSTANCE;
    default: return (header & kHeaderShapeMask) == primitiveArrayShape(kind - ARG_PRIMITIVE_ARRAY);
    }
}

bool receiverValid(const MethodRecord* m, Ref receiver) {
    uint32_t* body = liveBody(receiver);
    if (!body || headerKind(body[0]) == KIND_RAW) {
        return false;
    }
    ClassSlot* actual = classAt(headerClassIndex(body[0]));
    return actual == m->cls || rvk_isAssignable(m->cls, actual);
}

// The receiver of a String or StringBuffer native (a live object of that final class).
bool receiverFieldsIntact(const MethodRecord* m, Ref receiver) {
    static const ClassSlot* const stringBuffer = findImageClass("java/lang/StringBuffer");
    return m->cls == vmClassString  ? stringIntact(receiver)
           : m->cls == stringBuffer ? bufferIntact(receiver)
                                    : true;
}
} // namespace

bool nativeArgumentsValid(MethodRecord* m, const Slot* sp, bool checkReceiver) {
    // The first argument lies deepest, at the top of the argument words.
    const Slot* word = sp + m->argBytes / 4;
    if (!(m->accessFlags & ACC_STATIC)) {
        Ref receiver = *--word;
        if (checkReceiver && !receiverValid(m, receiver)) {
            return false;
        }
        if ((m->accessFlags & ACC_NATIVE) && !receiverFieldsIntact(m, receiver)) {
            return false;
        }
    }
    if (!(m->accessFlags & ACC_NATIVE)) {
        return true;
    }
    for (const uint8_t* kind = argumentKindsOf(m); *kind != ARG_END; kind++) {
        if (*kind == ARG_TWO_WORDS) {
            word -= 2;
            continue;
        }
        --word;
        if (*kind != ARG_WORD && !argumentValid(*kind, *word)) {
            return false;
        }
    }
    return true;
}
