// Green threads: every Java thread of every program runs on the VM thread, switched by the
// interpreter between two instructions when VmRequestFlags is not 0. Also the interpreter's
// registers and the ring of all threads, which the collector reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vm/object.h"
#include "vm/timer.h"

struct ConstantPool;
struct JavaFrame;
struct MethodRecord;
struct ProgramRecord;

// A link pair of a circular doubly linked ring with a head node.
struct RingLinks {
    RingLinks* next = nullptr;
    RingLinks* prev = nullptr;
};
inline void ringInit(RingLinks* head) {
    head->next = head->prev = head;
}
inline bool ringEmpty(const RingLinks* head) {
    return head->next == head;
}
inline bool ringLinked(const RingLinks* node) {
    return node->next != nullptr;
}
void ringAppend(RingLinks* head, RingLinks* node);
void ringInsertFirst(RingLinks* head, RingLinks* node);
void ringUnlink(RingLinks* node);

using ResumeFn = void (*)(uint32_t arg);

enum ThreadFlags : uint32_t {
    THREAD_ALIVE = 0x01,
    THREAD_BLOCKED = 0x02,
    THREAD_STOP_REQUESTED = 0x10,
    THREAD_TIMED_OUT = 0x20,
    THREAD_SERVICE = 0x40, // serves programs; keeps none running (gthread_markService)
    THREAD_THROW_ON_EXIT = 0x8000,
};

struct ThreadRecord {
    // What the collector reads.
    ThreadRecord* allNext; // ring of all threads (vmAllThreads is its head)
    ThreadRecord* allPrev;
    Ref javaThread; // the java.lang.Thread object
    Ref firstChunk; // the first stack chunk
    Slot* savedSp;  // vmSp, vmPc, vmLocals, vmCp, vmFrame while the thread is not running
    uint8_t* savedPc;
    Slot* savedLocals;
    ConstantPool* savedCp;
    JavaFrame* savedFrame;
    // The scheduler's.
    RingLinks readyLinks;
    RingLinks waitLinks; // the one lock ring it waits on while blocked
    TimerRecord timeout;
    ProgramRecord* program;
    uint32_t flags;
    int16_t exitWord;
    int32_t slice; // ms, the Java priority
    // The turns the scheduler gave the thread and their slices' sum in ms: its share of the
    // VM, which tests check without timing anything.
    uint32_t slicesGranted;
    int64_t msGranted;
    int32_t savedMonitorCount;
    ResumeFn resumeFn;
    uint32_t resumeArg;
    ThreadRecord* nextFree; // the program's free list
    // Wakes posted by host threads and not served yet (guarded by the global lock).
    ThreadRecord* nextPendingWake;
    bool wakePending;
};

// The ring of all threads: a head node whose links point at itself when empty.
extern ThreadRecord vmAllThreads;
void threadRingReset();
void threadRingAdd(ThreadRecord* thread);
void threadRingRemove(ThreadRecord* thread);

// Registers of the running thread. Local n is vmLocals[-n]; a long or double in locals n and
// n+1 keeps its high word in local n, so it reads as one little-endian value at &local(n+1).
// The operand stack grows down; a long takes two words with the low word on top.
extern uint8_t* vmPc;
extern Slot* vmSp;
extern Slot* vmLocals;
extern JavaFrame* vmFrame;
extern ConstantPool* vmCp;
extern ThreadRecord* vmCurrentThread;
// Address of a local of the function that last entered the VM: the collector scans the
// native stack from its own frame up to here.
extern uintptr_t vmCStackTop;

#define HM_RING_OWNER(Type, member, node)                                                          \
    reinterpret_cast<Type*>(reinterpret_cast<uint8_t*>(node) - offsetof(Type, member))
inline ThreadRecord* readyOwner(RingLinks* n) {
    return HM_RING_OWNER(ThreadRecord, readyLinks, n);
}
inline ThreadRecord* waitOwner(RingLinks* n) {
    return HM_RING_OWNER(ThreadRecord, waitLinks, n);
}
inline ThreadRecord* timeoutOwner(TimerRecord* t) {
    return HM_RING_OWNER(ThreadRecord, timeout, t);
}

// Java Thread fields, in order: priority, thQ (the record while it lives, 0 before start, 1
// once ended), toRun. thQ holds the record's arena offset: records live in pSpace.
constexpr uint32_t kThreadPriorityOffset = 0;
constexpr uint32_t kThreadThQOffset = 4;
constexpr uint32_t kThreadToRunOffset = 8;

// Request bits of VmRequestFlags.
enum VmRequest : uint32_t {
    VMREQ_SWITCH = 0x01,
    VMREQ_TIMERS = 0x02,
    VMREQ_ASYNC = 0x04,
    VMREQ_REBOOT = 0x08,
    VMREQ_LEAVE = 0x10,
    VMREQ_SUSPEND = 0x80,
    // Work the handset services asked for (vmHooks.serveRequests), served like the timers.
    VMREQ_SERVICES = 0x200,
    VMREQ_WAKE = 0x4000,
    // The window menu's dumps; served by the interpreter, never by gthread_service.
    VMREQ_DUMPS = 0x100000,
};
// Written under the global lock by any thread; read without it by the interpreter.
extern std::atomic<uint32_t> vmRequestFlags;
// Menu requests behind VMREQ_DUMPS.
extern std::atomic<bool> vmThreadListRequested;
extern std::atomic<bool> vmStackDumpRequested;
// Sets or clears bits under the global lock (any thread).
void vmRequestSet(uint32_t bits);
void vmRequestClear(uint32_t bits);
// The window menu: asks for a thread list or a stack dump of the current thread.
void vmRequestThreadList();
void vmRequestStackDump();

extern ThreadRecord vmIdleThread;
extern int32_t threadCount;
extern int32_t runnableCount;

void gthread_init();
ThreadRecord* gthread_create(ProgramRecord* program, Ref javaThread, MethodRecord* method);
ThreadRecord* gthread_startMain(ProgramRecord* program, const char* mainClass, Ref args);

void gthread_block(ResumeFn fn, uint32_t arg);
void gthread_blockTimeout(ResumeFn fn, uint32_t arg, int64_t ms);
int gthread_timedOut();
void gthread_sleep(int64_t ms);
void gthread_wake(ThreadRecord* thread);
void gthread_wakeFirst(ThreadRecord* thread);
// For host threads: asks the VM thread to wake the thread before its next instruction. Every
// thread posted before the request is served is woken, each once.
void gthread_postWake(ThreadRecord* thread);

void gthread_yield();
void gthread_setSlice(ThreadRecord* thread, int32_t ms);
void gthread_requestSwitch();
void gthread_switch();
// Arms the slice timer for a thread that is made current without a switch (boot).
void gthread_armSlice(ThreadRecord* thread);
int gthread_service();
void gthread_idle();
// The suspend request: the idle loop tells the handset once the VM idles.
void gthread_clearSuspendAck();
// The current thread ends. When its program has no thread left but service threads, the
// program exits: with 0, or 1 when its main thread ended by an exception.
void gthread_exit();
void gthread_kill(ThreadRecord* thread);
// The thread only serves programs: its program ends as if it were not there.
void gthread_markService(ThreadRecord* thread);
void gthread_stop(ThreadRecord* thread);

// Saves the running registers into the current record, or loads them from it.
void gthread_saveRegisters(ThreadRecord* t);
void gthread_loadRegisters(const ThreadRecord* t);
// A Thread object's record, or null when it has not started or has ended.
ThreadRecord* threadOfJavaThread(Ref javaThread);
