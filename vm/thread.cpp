/*
 * Schedules Java threads on one interpreter: the thread at the head of the ready ring runs, with
 * its state in the global vm registers, and gthread_switch swaps that state with the thread
 * records. Blocking, waking, yielding and slice expiry change the ring and raise request bits; the
 * thread change itself happens later, when gthread_service serves those bits. gthread_init must
 * come first, as it sets up the ring and the timers. A thread starts out blocked and needs
 * gthread_wake after gthread_create. When the ring is empty the idle thread is current, and the
 * service sleeps in gthread_idle until a request comes.
 */
#include "vm/thread.h"

#include <cstring>

#include "handset/services/config.h"
#include "vm/async.h"
#include "vm/boot.h"
#include "vm/class_table.h"
#include "vm/dump.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/loader.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/vm_hooks.h"

std::atomic<uint32_t> vmRequestFlags{0};
std::atomic<bool> vmThreadListRequested{false};
std::atomic<bool> vmStackDumpRequested{false};

ThreadRecord vmIdleThread;
int32_t threadCount = 0;
int32_t runnableCount = 0;

namespace {
RingLinks readyRing;
TimerRecord sliceTimer;
// Threads posted by gthread_postWake, newest first (global lock).
ThreadRecord* pendingWakes = nullptr;
// True when no acknowledgement is owed. gthread_clearSuspendAck makes it false, and gthread_idle
// then acknowledges once.
bool suspendAcknowledged = true;
// The running thread's slice ran out, as against a switch that a wake asked for.
bool sliceRanOut = false;

void sliceExpired(TimerRecord*) {
    // Set before the yield, so grantSlice counts a new turn even if the same thread is picked
    // again because no other is ready.
    sliceRanOut = true;
    gthread_yield();
}

// Arms the slice timer for the thread that now runs: its priority in ms. A turn is counted
// when another thread takes the VM or the same one's slice ran out; a switch that leaves the
// running thread in place only restarts its slice.
void grantSlice(ThreadRecord* t, bool newTurn) {
    // Callers cancel the slice timer first. With a slice of 5, each counted turn adds 1 to
    // slicesGranted and 5 to msGranted.
    gtimer_set(&sliceTimer, t->slice, sliceExpired);
    if (newTurn || sliceRanOut) {
        t->slicesGranted++;
        t->msGranted += t->slice;
    }
    sliceRanOut = false;
}

// The timeout of gthread_blockTimeout.
void blockTimedOut(TimerRecord* timer) {
    ThreadRecord* t = timeoutOwner(timer);
    // Set before the wake so that the resumed thread can tell a timeout from an ordinary wake
    // through gthread_timedOut.
    t->flags |= THREAD_TIMED_OUT;
    gthread_wake(t);
}

void setThQ(Ref javaThread, uint32_t value) {
    // The byte offset becomes a word index, and fields begin at word 1 of the body: offset 8 would
    // be word 3.
    bodyOf(javaThread)[1 + kThreadThQOffset / 4] = value;
}
} // namespace

// The node must not be in a ring already. The head is a sentinel in a circular list, so head->prev
// is the last node and an empty ring needs no special case.
void ringAppend(RingLinks* head, RingLinks* node) {
    node->prev = head->prev;
    node->next = head;
    head->prev->next = node;
    head->prev = node;
}

void ringInsertFirst(RingLinks* head, RingLinks* node) {
    node->next = head->next;
    node->prev = head;
    head->next->prev = node;
    head->next = node;
}

void ringUnlink(RingLinks* node) {
    // Null links mean the node is in no ring, which makes a second unlink harmless. This depends
    // on the links being cleared below.
    if (!node->next) {
        return;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
}

void vmRequestSet(uint32_t bits) {
    OsDepLockGuard lock;
    vmRequestFlags.fetch_or(bits, std::memory_order_relaxed);
}

void vmRequestClear(uint32_t bits) {
    OsDepLockGuard lock;
    vmRequestFlags.fetch_and(~bits, std::memory_order_relaxed);
}

void vmRequestThreadList() {
    // The particular request is stored first and the wake comes last, so a VM asleep in
    // gthread_idle is woken after both are set.
    vmThreadListRequested.store(true);
    vmRequestSet(VMREQ_DUMPS);
    osDepWakeVm();
}

void vmRequestStackDump() {
    vmStackDumpRequested.store(true);
    vmRequestSet(VMREQ_DUMPS);
    osDepWakeVm();
}

void gthread_saveRegisters(ThreadRecord* t) {
    t->savedPc = vmPc;
    t->savedFrame = vmFrame;
    t->savedSp = vmSp;
    t->savedCp = vmCp;
    t->savedLocals = vmLocals;
}

void gthread_loadRegisters(const ThreadRecord* t) {
    vmPc = t->savedPc;
    vmFrame = t->savedFrame;
    vmSp = t->savedSp;
    vmCp = t->savedCp;
    vmLocals = t->savedLocals;
}

ThreadRecord* threadOfJavaThread(Ref javaThread) {
    uint32_t thQ = bodyOf(javaThread)[1 + kThreadThQOffset / 4];
    // 1 is what gthread_exit and gthread_kill leave behind for an ended thread; neither 0 nor 1
    // refers to a record.
    if (thQ <= 1) {
        return nullptr;
    }
    // Only a record the VM made for this very Thread: the field is the program's to write.
    for (ThreadRecord* t = vmAllThreads.allNext; t && t != &vmAllThreads; t = t->allNext) {
        if (arenaOffset(t) == thQ) {
            return t->javaThread == javaThread ? t : nullptr;
        }
    }
    return nullptr;
}

void gthread_init() {
    {
        OsDepLockGuard lock;
        vmRequestFlags.store(0, std::memory_order_relaxed);
        pendingWakes = nullptr;
    }
    pendingStopIndex = kNoPendingStop;
    threadCount = 0;
    runnableCount = 0;
    ringInit(&readyRing);
    gtimer_init(&sliceTimer);
    // Zeroing leaves the idle record with no resume function and no ring links, so gthread_service
    // calls nothing for it.
    std::memset(static_cast<void*>(&vmIdleThread), 0, sizeof vmIdleThread);
    gtimer_init(&vmIdleThread.timeout);
    suspendAcknowledged = true;
}

ThreadRecord* gthread_create(ProgramRecord* program, Ref javaThread, MethodRecord* method) {
    ThreadRecord* t = MV_threadAlloc(program);
    if (!t) {
        osDepPrintf("exceed max thread count!!!\n");
        return nullptr;
    }
    gtimer_init(&t->timeout);
    // The stack is made before the Thread object, the counts or the thread ring are touched, so
    // failure has just the record to undo.
    if (!newThreadStack(t, method, program->frameSentinel)) {
        MV_threadFree(t); // give the record back: nothing refers to it yet
        return nullptr;
    }
    setThQ(javaThread, arenaOffset(t));
    // The Java priority is used directly as the slice in milliseconds: priority 5 runs for 5 ms.
    t->slice = int32_t(bodyOf(javaThread)[1 + kThreadPriorityOffset / 4]);
    t->javaThread = javaThread;
    t->program = program;
    t->exitWord = -1;
    // Alive but blocked, so the thread is in no ready ring and not in runnableCount until
    // gthread_wake. The caller can still fill in its locals.
    t->flags |= THREAD_ALIVE | THREAD_BLOCKED;
    program->liveThreads++;
    threadCount++;
    threadRingAdd(t);
    return t;
}

ThreadRecord* gthread_startMain(ProgramRecord* program, const char* mainClass, Ref args) {
    ClassSlot* threadClass = nullptr;
    if (rvk_loadClass(&threadClass, "java/lang/Thread")) {
        return nullptr;
    }
    Ref javaThread = rvk_newObject(threadClass);
    if (!javaThread) {
        return nullptr;
    }
    // gthread_create reads this field for the slice, so it has to be set before that call.
    bodyOf(javaThread)[1 + kThreadPriorityOffset / 4] = 5;
    char name[128];
    std::strncpy(name, mainClass, sizeof name - 1);
    // strncpy writes no terminator when the name fills the buffer. Longer names are cut to 127
    // characters.
    name[sizeof name - 1] = 0;
    // Class lookup uses slashes, so "a.b.Main" becomes "a/b/Main".
    for (char* p = name; *p; p++) {
        if (*p == '.') {
            *p = '/';
        }
    }
    ClassSlot* cls = nullptr;
    if (rvk_loadClass(&cls, name)) {
        osDepPrintf("not found %s\n", name);
        return nullptr;
    }
    MethodRecord* main = rvk_findMethod(cls, "([Ljava/lang/String;)V+main");
    if (!main || !(main->accessFlags & ACC_STATIC) || !main->code) {
        osDepPrintf("not found main method in %s\n", name);
        return nullptr;
    }
    program->mainMethod = main;
    ThreadRecord* t = gthread_create(program, javaThread, main);
    if (!t) {
        return nullptr;
    }
    // The argument array is the first local of main and must be in place before the wake makes the
    // thread eligible to run.
    t->savedLocals[0] = args;
    program->mainThread = t;
    gthread_wake(t);
    return t;
}

void gthread_requestSwitch() {
    vmRequestSet(VMREQ_SWITCH);
}

// Blocks the current thread, but control returns to the caller: the change happens when
// gthread_service serves the switch. When the thread is next picked, fn(arg) runs first. An ms of
// 0 or less means no timeout.
void gthread_blockTimeout(ResumeFn fn, uint32_t arg, int64_t ms) {
    ThreadRecord* t = vmCurrentThread;
    runnableCount--;
    // Clears the result of an earlier wait, so gthread_timedOut speaks of this one.
    t->flags = (t->flags & ~THREAD_TIMED_OUT) | THREAD_BLOCKED;
    t->resumeFn = fn;
    t->resumeArg = arg;
    if (ms > 0) {
        gtimer_cancel(&t->timeout);
        gtimer_set(&t->timeout, ms, blockTimedOut);
    }
    ringUnlink(&t->readyLinks);
    gthread_requestSwitch();
}

void gthread_block(ResumeFn fn, uint32_t arg) {
    gthread_blockTimeout(fn, arg, 0);
}

int gthread_timedOut() {
    return (vmCurrentThread->flags & THREAD_TIMED_OUT) != 0;
}

void gthread_sleep(int64_t ms) {
    // A time of 0 would mean no timeout and leave the thread blocked until someone else woke it,
    // so the shortest sleep is 1 ms.
    gthread_blockTimeout(nullptr, 0, ms <= 0 ? 1 : ms);
}

void gthread_wake(ThreadRecord* t) {
    // A killed thread stays blocked: whoever still holds it (a parked event reader) must not
    // bring it back.
    if ((t->flags & (THREAD_BLOCKED | THREAD_ALIVE)) != (THREAD_BLOCKED | THREAD_ALIVE)) {
        return;
    }
    t->flags &= ~THREAD_BLOCKED;
    gtimer_cancel(&t->timeout);
    runnableCount++;
    // An empty ring means nothing is ready to run, so a switch is needed at once. Otherwise the
    // woken thread waits its turn at the end.
    if (ringEmpty(&readyRing)) {
        gthread_requestSwitch();
    }
    ringAppend(&readyRing, &t->readyLinks);
}

// Puts the thread ahead of the running one and asks for a switch, so it runs next without waiting
// for the slice to end.
void gthread_wakeFirst(ThreadRecord* t) {
    if ((t->flags & (THREAD_BLOCKED | THREAD_ALIVE)) != (THREAD_BLOCKED | THREAD_ALIVE)) {
        return;
    }
    t->flags &= ~THREAD_BLOCKED;
    gtimer_cancel(&t->timeout);
    runnableCount++;
    ringInsertFirst(&readyRing, &t->readyLinks);
    gthread_requestSwitch();
}

// Leaves the ready ring alone and just queues the thread under the lock; gthread_service does the
// real wake later. Posting a thread twice before that queues it once.
void gthread_postWake(ThreadRecord* t) {
    {
        OsDepLockGuard lock;
        // Each posted thread is kept until the service, so a second post never replaces the
        // first.
        if (!t->wakePending) {
            t->wakePending = true;
            t->nextPendingWake = pendingWakes;
            pendingWakes = t;
        }
        vmRequestFlags.fetch_or(VMREQ_WAKE, std::memory_order_relaxed);
    }
    osDepWakeVm();
}

namespace {

// Takes a thread off the pending wakes (it ends or its record is reused).
void forgetPendingWake(ThreadRecord* t) {
    // Must run before the record is freed, or the list would keep a pointer to a record that may
    // be reused.
    OsDepLockGuard lock;
    if (!t->wakePending) {
        return;
    }
    for (ThreadRecord** link = &pendingWakes; *link; link = &(*link)->nextPendingWake) {
        if (*link == t) {
            *link = t->nextPendingWake;
            break;
        }
    }
    t->wakePending = false;
    t->nextPendingWake = nullptr;
}

// Wakes every posted thread, in the order the posts came.
void servePendingWakes() {
    ThreadRecord* list;
    {
        OsDepLockGuard lock;
        vmRequestFlags.fetch_and(~VMREQ_WAKE, std::memory_order_relaxed);
        list = nullptr;
        // Moving each thread from the front of one list to the front of another reverses the
        // order: posts A, B, C are stored as C, B, A and come out as A, B, C.
        while (ThreadRecord* t = pendingWakes) {
            pendingWakes = t->nextPendingWake;
            t->wakePending = false;
            t->nextPendingWake = list;
            list = t;
        }
    }
    while (ThreadRecord* t = list) {
        list = t->nextPendingWake;
        t->nextPendingWake = nullptr;
        gthread_wake(t);
    }
}

} // namespace

void gthread_yield() {
    ThreadRecord* t = vmCurrentThread;
    // The running thread stays linked in the ready ring, so yielding means moving it to the end. A
    // blocked or unlinked thread has no place to give up.
    if (t == &vmIdleThread || (t->flags & THREAD_BLOCKED) || !ringLinked(&t->readyLinks)) {
        return;
    }
    ringUnlink(&t->readyLinks);
    ringAppend(&readyRing, &t->readyLinks);
    gthread_requestSwitch();
}

void gthread_setSlice(ThreadRecord* t, int32_t ms) {
    // Takes effect the next time a slice is granted; a timer already running keeps its old length.
    t->slice = ms;
    if (!(t->flags & THREAD_BLOCKED) && ringLinked(&t->readyLinks)) {
        ringUnlink(&t->readyLinks);
        ringAppend(&readyRing, &t->readyLinks);
    }
}

void gthread_armSlice(ThreadRecord* t) {
    gtimer_cancel(&sliceTimer);
    grantSlice(t, true);
}

void gthread_switch() {
    ThreadRecord* previous = vmCurrentThread;
    gthread_saveRegisters(previous);
    gtimer_cancel(&sliceTimer);
    // The idle thread has no registers to load and gets no slice.
    if (ringEmpty(&readyRing)) {
        vmCurrentThread = &vmIdleThread;
        return;
    }
    ThreadRecord* t = readyOwner(readyRing.next);
    vmCurrentThread = t;
    gthread_loadRegisters(t);
    grantSlice(t, t != previous);
    // A stop is delivered here, once the target's registers are loaded. The pending resume
    // function is dropped, since the exception takes the place of finishing the blocked operation.
    if (t->flags & THREAD_STOP_REQUESTED) {
        t->flags &= ~THREAD_STOP_REQUESTED;
        t->resumeFn = nullptr;
        rvk_throwAsync(preallocatedExceptions[PRE_PROGRAM_EXIT]);
    }
}

void gthread_idle() {
    for (;;) {
        uint32_t flags = vmRequestFlags.load(std::memory_order_relaxed);
        if ((flags & VMREQ_SUSPEND) && !suspendAcknowledged) {
            suspendAcknowledged = true;
            MH_sysAckEvent(12);
        }
        osDepSleep();
        flags = vmRequestFlags.load(std::memory_order_relaxed);
        if (flags & VMREQ_DUMPS) {
            serveDumpRequests();
            flags &= ~VMREQ_DUMPS;
        }
        // While suspended, only a leave request ends the idling; other bits stay set for later.
        // Outside suspension, any request except a dump returns to gthread_service.
        if (flags & VMREQ_SUSPEND) {
            if (flags & VMREQ_LEAVE) {
                return;
            }
        } else if (flags & ~VMREQ_DUMPS) {
            return;
        }
    }
}

void gthread_clearSuspendAck() {
    suspendAcknowledged = false;
}

// Serves one request per pass and reads the bits again, so the order of the tests is the priority.
// Switching comes last, after posted wakes and due timers have had their chance to change the
// ring. Returns 0 once no request is left and a real thread is current.
int gthread_service() {
    for (;;) {
        uint32_t flags = vmRequestFlags.load(std::memory_order_relaxed) & ~VMREQ_DUMPS;
        if (flags == 0) {
            if (vmCurrentThread != &vmIdleThread) {
                return 0;
            }
            gthread_idle();
            continue;
        }
        if (flags & VMREQ_WAKE) {
            servePendingWakes();
        } else if (flags & VMREQ_LEAVE) {
            vmRequestClear(VMREQ_LEAVE);
            rvk_stop();
        } else if (flags & VMREQ_REBOOT) {
            vmRequestClear(VMREQ_REBOOT);
            rvk_restart();
        } else if (flags & VMREQ_ASYNC) {
            // Like the other bits cleared here, this one goes before its handler runs, so a
            // request raised meanwhile is kept for another pass.
            vmRequestClear(VMREQ_ASYNC);
            MN_asyncHandler();
        } else if (flags & VMREQ_SUSPEND) {
            gthread_idle();
            if (!(vmRequestFlags.load(std::memory_order_relaxed) & VMREQ_LEAVE)) {
                continue;
            }
        } else if (flags & VMREQ_TIMERS) {
            vmRequestClear(VMREQ_TIMERS);
            gtimer_runDue();
        } else if (flags & VMREQ_SERVICES) {
            vmRequestClear(VMREQ_SERVICES);
            if (vmHooks.serveRequests) vmHooks.serveRequests();
        } else if (flags & VMREQ_SWITCH) {
            vmRequestClear(VMREQ_SWITCH);
            gthread_switch();
            ThreadRecord* t = vmCurrentThread;
            if (ResumeFn fn = t->resumeFn) {
                // Cleared before the call because fn may block the thread again and store a new
                // resume function, which a later clear would erase.
                t->resumeFn = nullptr;
                fn(t->resumeArg);
            }
        } else {
            vmRequestClear(flags); // a bit nobody serves
        }
    }
}

namespace {
// What a thread that ends takes from its program's counts.
void leaveProgram(ThreadRecord* t) {
    ProgramRecord* program = t->program;
    program->liveThreads--;
    // A service thread leaves both counts, which keeps the comparison of live and service threads
    // in gthread_exit correct.
    if (t->flags & THREAD_SERVICE) {
        t->flags &= ~THREAD_SERVICE;
        program->serviceThreads--;
    }
    if (program->mainThread == t) {
        program->mainThread = nullptr;
    }
}
} // namespace

void gthread_exit() {
    ThreadRecord* t = vmCurrentThread;
    osDepPrintf("gthread_exit %d\n", threadCount);
    ProgramRecord* program = t->program;
    leaveProgram(t);
    runnableCount--;
    threadCount--;
    // Nothing can ever run again unless the ending program stops the VM itself.
    if (threadCount == 0 && programIndex(program) > bootLibraryCount) {
        rvk_fatal(FATAL_GENERIC);
    }
    setThQ(t->javaThread, 1);
    threadRingRemove(t);
    ringUnlink(&t->readyLinks);
    gtimer_cancel(&t->timeout);
    forgetPendingWake(t);
    // Done before the record can be freed: the next gthread_switch saves the registers into the
    // current record, which is now the idle one.
    vmCurrentThread = &vmIdleThread;
    gthread_requestSwitch();
    // The program ends when just service threads remain: with 3 live threads, 2 of them service,
    // the exit of the third leaves 2 against 2.
    if (program->liveThreads > program->serviceThreads || (program->flags & 1)) {
        MV_threadFree(t);
    } else {
        // The record is not made current again: the restart point goes on with the next.
        MV_programExitCurrentOf(program, program->mainThreadFailed ? 1 : 0);
    }
}

void gthread_markService(ThreadRecord* t) {
    // The flag test keeps a thread from being counted twice, which would make the program seem
    // finished too early.
    if (t && (t->flags & THREAD_ALIVE) && !(t->flags & THREAD_SERVICE)) {
        t->flags |= THREAD_SERVICE;
        t->program->serviceThreads++;
    }
}

void gthread_kill(ThreadRecord* t) {
    threadCount--;
    // A blocked thread may have a timeout and sit in a wait ring, while a runnable one is in the
    // ready ring and in runnableCount. Each case undoes just what applies.
    if (t->flags & THREAD_BLOCKED) {
        gtimer_cancel(&t->timeout);
        ringUnlink(&t->waitLinks);
    } else {
        runnableCount--;
        ringUnlink(&t->readyLinks);
    }
    leaveProgram(t);
    setThQ(t->javaThread, 1);
    threadRingRemove(t);
    forgetPendingWake(t);
    // With this bit gone gthread_wake ignores the thread. The record itself is not freed here.
    t->flags &= ~THREAD_ALIVE;
    if (t == vmCurrentThread) {
        vmCurrentThread = &vmIdleThread;
        gthread_requestSwitch();
    }
}

// Only leaves a mark: the exit exception is raised when gthread_switch next picks this thread, so
// a blocked one receives it after being woken.
void gthread_stop(ThreadRecord* t) {
    t->flags |= THREAD_STOP_REQUESTED;
    gthread_requestSwitch();
}
