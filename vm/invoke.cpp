#include "vm/invoke.h"

// Invocation, return, natives, stack chunks and class initialisation on first use.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm/applet.h"
#include "vm/bytecode.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/interp.h"
#include "vm/interp_slow.h"
#include "vm/monitor.h"
#include "vm/native.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"
#include "vm/vm_hooks.h"
#include "vm/vmlog.h"

uint8_t* vmNativeCallMarker;

namespace {
uint32_t methodCount = 1; // index 0 names no method
uint32_t methodCapacity = 0;
} // namespace
MethodRecord** vmMethodTable = nullptr;

uint32_t registerMethod(MethodRecord* m) {
    if (methodCount >= methodCapacity) {
        uint32_t capacity = methodCapacity ? methodCapacity * 2 : 4096;
        auto* grown =
            static_cast<MethodRecord**>(std::realloc(vmMethodTable, capacity * sizeof(void*)));
        if (!grown) {
            rvk_fatal(FATAL_OUT_OF_MEMORY);
        }
        vmMethodTable = grown;
        methodCapacity = capacity;
    }
    vmMethodTable[methodCount] = m;
    m->frameIndex = methodCount;
    // What the interpreter's call needs, worked out once.
    m->pool = m->cls->info->constantPool;
    m->roomBelowArgs = m->maxLocals + m->maxStack + kFrameOverhead - m->argBytes;
    m->frameBelowArgs = int32_t(m->maxLocals + sizeof(JavaFrame)) - int32_t(m->argBytes);
    return methodCount++;
}

bool methodIndexValid(uint32_t index) {
    return index > 0 && index < methodCount;
}

void methodTableReset() {
    // Loaded classes are gone; only the image's records can still carry an index.
    if (vmClassImage) {
        for (uint32_t i = 0; i < vmClassImage->classCount; i++) {
            ClassInfo* info = vmClassImage->classes[i]->info;
            for (uint32_t m = 0; m < info->methodCount; m++) {
                info->methods[m]->frameIndex = 0;
            }
        }
    }
    methodCount = 1;
}

uint8_t* frameReturnPc(const JavaFrame* f) {
    if (f->returnPc >= kPseudoReturnBase) {
        return vmPseudoCode + (f->returnPc - kPseudoReturnBase);
    }
    return frameMethod(frameAt(f->previous))->code + f->returnPc;
}

uint32_t encodeReturnPc(const uint8_t* pc) {
    if (pc >= vmPseudoCode && pc < vmPseudoCode + sizeof vmPseudoCode) {
        return kPseudoReturnBase + uint32_t(pc - vmPseudoCode);
    }
    return pcOffset(pc);
}

namespace {

// Pushes the frame of m over its arguments at vmSp and makes it current; false when no
// chunk could be had for it (nothing changed then).
bool pushFrame(MethodRecord* m) {
    uint32_t argBytes = m->argBytes;
    uint32_t need = m->maxLocals + m->maxStack + kFrameOverhead;
    JavaFrame* caller = vmFrame;
    StackChunkTrailer* trailer = frameTrailer(caller);
    auto* sp = reinterpret_cast<uint8_t*>(vmSp);
    uint32_t callerSp = arenaOffset(sp + argBytes);
    Ref chunk = caller->chunk;
    uint32_t trailerOffset = caller->trailer;
    bool enteredChunk = false;
    if (uintptr_t(sp - (reinterpret_cast<uint8_t*>(trailer) - trailer->size)) < need - argBytes) {
        StackChunkTrailer* next = trailer->next;
        if (!next || next->size < need) {
            Ref block = newStackChunk(need, caller->chunk);
            if (!block) {
                return false;
            }
            // The collection the allocation may have run moves chunks: read everything again.
            caller = vmFrame;
            trailer = frameTrailer(caller);
            sp = reinterpret_cast<uint8_t*>(vmSp);
            callerSp = arenaOffset(sp + argBytes);
            if (trailer->next) {
                trailer->next->previous = 0; // the smaller spare becomes garbage
            }
            next = chunkTrailer(block);
            trailer->next = next;
        }
        auto* top = reinterpret_cast<uint8_t*>(next);
        std::memcpy(top - argBytes, sp, argBytes);
        sp = top - argBytes;
        chunk = next->self;
        trailerOffset = arenaOffset(next);
        enteredChunk = true;
    }
    auto* f = reinterpret_cast<JavaFrame*>(sp + argBytes - m->maxLocals - sizeof(JavaFrame));
    f->callerSp = callerSp;
    f->returnPc = encodeReturnPc(vmPc);
    f->method = methodIndexOf(m);
    f->previous = frameOffset(caller);
    f->chunk = chunk;
    f->monitor = 0;
    f->trailer = trailerOffset;
    if (enteredChunk) {
        frameTrailer(f)->firstFrameDistance = trailerOffset - frameOffset(f);
    }
    vmSp = reinterpret_cast<Slot*>(f);
    vmLocals = frameLocals(f, m);
    vmCp = m->cls->info->constantPool;
    vmFrame = f;
    vmPc = m->code;
    return true;
}

// Continuation of a new thread whose run() is synchronized: it takes the lock itself.
void enterSynchronizedFirstFrame(uint32_t) {
    MethodRecord* m = frameMethod(vmFrame);
    Ref monitor = (m->accessFlags & ACC_STATIC) ? m->cls->classObject : vmLocals[0];
    vmFrame->monitor = monitor;
    rvk_monitorEnter(monitor, 0);
}

} // namespace

int invokeMethod(MethodRecord* m) {
    if (!pushFrame(m)) {
        vmPc -= 1; // matched at the call, which did not happen
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return 0;
    }
    if (m->accessFlags & ACC_SYNCHRONIZED) {
        Ref monitor = (m->accessFlags & ACC_STATIC) ? m->cls->classObject : vmLocals[0];
        vmFrame->monitor = monitor;
        return rvk_monitorEnter(monitor, 0);
    }
    return 1;
}

void invokeSlow(MethodRecord* m, uint32_t instructionLength) {
    // Natives and monitors read the objects they are given; invokespecial and invokestatic
    // pass them on whatever their classes.
    // A method found in the receiver's own vtable or by key in its class is of its class.
    uint8_t op = *vmPc;
    bool dispatched = op == OP_INVOKEVIRTUAL_QUICK || op == OP_INVOKEVIRTUAL_QUICK_W ||
                      op == OP_INVOKEINTERFACE_QUICK;
    if (((m->accessFlags & ACC_NATIVE) || (!dispatched && (m->accessFlags & ACC_SYNCHRONIZED))) &&
        !nativeArgumentsValid(m, vmSp, !dispatched)) {
        vmLog("%s.%s: arguments of the wrong kind\n", m->cls->info->name, m->key);
        rvk_throw(rvk_newThrowable("java/lang/VirtualMachineError"));
        return;
    }
    if (m->accessFlags & ACC_NATIVE) {
        vmPc += instructionLength - 1;
        vmNativeCallMarker = vmPc;
        callNative(m);
        if (vmPc == vmNativeCallMarker) {
            vmPc++;
        }
        return;
    }
    if (!m->code) {
        // An abstract method reached through a class that does not implement it.
        rvk_throw(rvk_newThrowable("java/lang/Error"));
        return;
    }
    vmPc += instructionLength;
    invokeMethod(m);
}

void callNative(MethodRecord* m) {
    if (m->appletNative) {
        m->appletNative(vmHooks.appletTable);
        return;
    }
    if (m->native) {
        m->native();
        return;
    }
    if (appletBindNative(m)) {
        m->appletNative(vmHooks.appletTable);
        return;
    }
    rvk_throw(preallocatedExceptions[PRE_ERROR]);
}

void returnSlow(uint32_t resultWords) {
    JavaFrame* f = vmFrame;
    if (Ref monitor = f->monitor) {
        f->monitor = 0; // an exception from the exit must not find it again
        if (!rvk_monitorExit(monitor)) {
            return;
        }
        f = vmFrame;
    }
    Slot low = vmSp[0];
    Slot high = resultWords == 2 ? vmSp[1] : 0;
    if (f->returnPc == kReturnToThreadExit) {
        // The frame stays current for the dumps; the thread ends at once.
        vmPc = threadExitPc();
        return;
    }
    Slot* sp = slotAt(f->callerSp);
    JavaFrame* caller = frameAt(f->previous);
    MethodRecord* m = frameMethod(caller);
    vmFrame = caller;
    vmCp = m->cls->info->constantPool;
    vmLocals = frameLocals(caller, m);
    vmPc = frameReturnPc(f);
    if (resultWords == 2) {
        sp -= 2;
        sp[0] = low;
        sp[1] = high;
    } else if (resultWords == 1) {
        *--sp = low;
    }
    vmSp = sp;
}

Ref newThreadStack(ThreadRecord* thread, MethodRecord* m, uint32_t sentinel) {
    uint32_t size = m->maxLocals + m->maxStack + kFrameOverhead;
    if (size <= 1024) {
        size = 1024;
    }
    Ref chunk = newStackChunk(size, 0);
    if (!chunk) {
        return 0;
    }
    StackChunkTrailer* trailer = chunkTrailer(chunk);
    auto* f = reinterpret_cast<JavaFrame*>(reinterpret_cast<uint8_t*>(trailer) - m->maxLocals -
                                           sizeof(JavaFrame));
    trailer->firstFrameDistance = uint32_t(sizeof(JavaFrame) + m->maxLocals);
    f->callerSp = 0; // nothing to return to: the thread ends
    f->returnPc = kReturnToThreadExit;
    f->method = methodIndexOf(m);
    f->previous = sentinel;
    f->chunk = chunk;
    f->monitor = 0;
    f->trailer = arenaOffset(trailer);
    thread->firstChunk = chunk;
    thread->savedFrame = f;
    thread->savedSp = reinterpret_cast<Slot*>(f);
    thread->savedLocals = frameLocals(f, m);
    thread->savedPc = m->code;
    thread->savedCp = m->cls->info->constantPool;
    if (m->accessFlags & ACC_SYNCHRONIZED) {
        thread->resumeFn = enterSynchronizedFirstFrame;
    }
    return chunk;
}

// Class initialisation. The requesting instruction's frame carries three words while it
// runs: the class being initialised (e), the class asked for (C) and the resume pc.
int startClassInit(ClassSlot* cls) {
    Ref object = cls->classObject;
    if (!rvk_monitorEnter(object, 1)) {
        return 0;
    }
    if (cls->state & CLASS_INITIALIZING) {
        // This thread is inside the class's initialisation: go on with the class as it is.
        rvk_monitorExit(object);
        return 1;
    }
    cls->state |= CLASS_INITIALIZING;
    vmSp -= 3;
    vmSp[2] = pcOffset(vmPc);
    vmSp[1] = object;
    vmSp[0] = object;
    vmPc = pseudoClassInit();
    return 0;
}

namespace {
MethodRecord* ownClinit(ClassSlot* cls) {
    ClassInfo* info = cls->info;
    for (uint32_t i = 0; i < info->methodCount; i++) {
        if (info->methods[i]->key == keyClinit) {
            return info->methods[i];
        }
    }
    return nullptr;
}
} // namespace

ClassSlot* findClassInitializer(ClassSlot* cls, MethodRecord** clinit) {
    ClassSlot* found = cls;
    *clinit = nullptr;
    for (ClassSlot* c = cls; c; c = c->info->super) {
        if (c->state & CLASS_INITIALIZED) {
            continue;
        }
        // A superclass whose initialisation this thread is running: a recursive request,
        // which goes on without it (running its <clinit> again would never end).
        if (c != cls && (c->state & CLASS_INITIALIZING) && monitorHeldByCurrent(c->classObject)) {
            continue;
        }
        if (MethodRecord* m = ownClinit(c)) {
            found = c;
            *clinit = m;
        } else {
            c->state |= CLASS_INITIALIZED;
        }
    }
    return found;
}

void runClassInit() {
    ClassSlot* requested = classOfClassObject(vmSp[1]);
    MethodRecord* clinit = nullptr;
    ClassSlot* e = findClassInitializer(requested, &clinit);
    vmSp[0] = e->classObject;
    if (!clinit) {
        // The chain is done: run the requesting instruction again.
        rvk_monitorExit(e->classObject);
        uint32_t resume = vmSp[2];
        vmSp += 3;
        vmPc = frameMethod(vmFrame)->code + resume;
        return;
    }
    if (!rvk_monitorEnter(e->classObject, 1)) {
        return; // another thread initialises e: this instruction runs again later
    }
    e->state |= CLASS_INITIALIZING;
    vmPc = pseudoClassInitDone();
    if (!pushFrame(clinit)) {
        // No room for the initialiser's frame: undo as a failing <clinit> would.
        e->state &= ~CLASS_INITIALIZING;
        rvk_monitorExit(e->classObject);
        rvk_monitorExit(requested->classObject);
        clearInitializing(requested);
        uint32_t resume = vmSp[2];
        vmSp += 3;
        vmPc = frameMethod(vmFrame)->code + resume;
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
    }
}

void finishClassInit() {
    ClassSlot* e = classOfClassObject(vmSp[0]);
    e->state = (e->state & ~CLASS_INITIALIZING) | CLASS_INITIALIZED;
    if (rvk_monitorExit(e->classObject)) {
        vmPc = pseudoClassInit();
    }
}
