/*
 * Implements Java monitors for the VM's own threads: enter, exit, wait, notify and forced release.
 * A lock starts as an entry in vmThinLocks, which belong to one thread at a time, and becomes a
 * LockRecord once more is needed; the object's header then leads to the record. Threads queue
 * through their waitLinks, on entryRing to get the monitor and on waitRing until notified. A
 * blocked thread leaves a function with gthread_block that tries again after the wake. Code that
 * looks at records calls monitorInflateThin first, since a thin lock has none.
 */
#include "vm/monitor.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/fatal.h"
#include "vm/gc.h"
#include "vm/osdep.h"

namespace {

// Two neighbouring records share one header index, so the header field covers twice as many
// records as it has values.
LockRecord indexedRecords[kIndexedLockRecords];
// Records beyond the indexed ones, made when more objects are locked at once than the header
// index reaches; they are kept for reuse and found by object.
std::vector<std::unique_ptr<LockRecord>> overflowRecords;
std::unordered_map<Ref, LockRecord*> overflowByObject;
LockRecord* freeList = nullptr;
uint32_t recordsInUse = 0;
// Unlike recordsInUse, this total is not reset by lockInit.
uint64_t recordsTaken = 0;

bool isIndexed(const LockRecord* r) {
    return r >= indexedRecords && r < indexedRecords + kIndexedLockRecords;
}

uint32_t headerIndexOf(const LockRecord* r) {
    // Records 0 and 1 give index 1, records 2 and 3 give index 2; 0 is left to mean that there is
    // no record.
    return isIndexed(r) ? uint32_t(r - indexedRecords) / 2 + 1 : kOverflowLockIndex;
}

void initRecord(LockRecord* r) {
    r->lockCount = 0;
    r->owner = nullptr;
    ringInit(&r->entryRing);
    ringInit(&r->waitRing);
    r->lockedObject = 0;
}

LockRecord* recordOrMake(Ref object) {
    LockRecord* r = getobjLock(object);
    if (!r) {
        r = allocLock();
        lockAttach(object, r);
    }
    return r;
}

void detachAndFree(LockRecord* r) {
    // The header must be cleared first, because lockFree wipes lockedObject.
    lockAttach(r->lockedObject, nullptr);
    lockFree(r);
}

// Takes the first thread off a ring (its waitLinks) and wakes it.
void wakeFirst(RingLinks* ring) {
    RingLinks* node = ring->next;
    ringUnlink(node);
    gthread_wake(waitOwner(node));
}

void throwIllegalMonitorState() {
    rvk_throw(rvk_newThrowable("java/lang/IllegalMonitorStateException"));
}

// The record of an object this thread owns; throws when there is none.
LockRecord* ownedRecord(Ref object) {
    // Callers must stop on null: the exception has been raised, but control still comes back to
    // them.
    LockRecord* r = getobjLock(object);
    if (!r || r->owner != vmCurrentThread) {
        throwIllegalMonitorState();
        return nullptr;
    }
    return r;
}

void enterRetry(uint32_t object) {
    monitorInflateThin();
    // Another thread may have entered and left since the wake and freed the record, so it may have
    // to be made anew. If the monitor is taken again, the thread goes back to the tail of the
    // queue.
    LockRecord* r = recordOrMake(object);
    if (r->owner && r->owner != vmCurrentThread) {
        ringAppend(&r->entryRing, &vmCurrentThread->waitLinks);
        gthread_block(enterRetry, object);
        return;
    }
    r->owner = vmCurrentThread;
    r->lockCount = 1;
}

// Waits for the monitor to be free without taking it. As this thread will never exit the monitor,
// it has to pass the wake on to the next one in the queue, or free the record if nobody needs it.
void enterWaitRelease(uint32_t object) {
    monitorInflateThin();
    LockRecord* r = getobjLock(object);
    if (!r) {
        return;
    }
    if (r->owner && r->owner != vmCurrentThread) {
        ringAppend(&r->entryRing, &vmCurrentThread->waitLinks);
        gthread_block(enterWaitRelease, object);
        return;
    }
    if (!ringEmpty(&r->entryRing)) {
        wakeFirst(&r->entryRing);
    } else if (ringEmpty(&r->waitRing) && !r->owner) {
        detachAndFree(r);
    }
}

void waitReacquire(uint32_t object) {
    monitorInflateThin();
    LockRecord* r = recordOrMake(object);
    if (r->owner && r->owner != vmCurrentThread) {
        ringAppend(&r->entryRing, &vmCurrentThread->waitLinks);
        gthread_block(waitReacquire, object);
        return;
    }
    r->owner = vmCurrentThread;
    // Restores the depth from before the wait: a thread that had entered three times must still
    // exit three times.
    r->lockCount = vmCurrentThread->savedMonitorCount;
}

void waitTimedOut(TimerRecord* timer) {
    ThreadRecord* thread = timeoutOwner(timer);
    // Off the ring, so that a later notify does not pick a thread that has already given up
    // waiting.
    if (ringLinked(&thread->waitLinks)) {
        ringUnlink(&thread->waitLinks);
    }
    gthread_wake(thread);
}

// Moves a thread from the wait ring to the tail of the entry ring, cancelling its timeout.
void moveToEntry(LockRecord* r, RingLinks* node) {
    ringUnlink(node);
    // A timeout firing later would pull the thread off the entry ring. The thread is not woken
    // here; that happens when the monitor is released.
    gtimer_cancel(&waitOwner(node)->timeout);
    ringAppend(&r->entryRing, node);
}

} // namespace

ThinLock vmThinLocks[kThinLocks];
uint32_t vmThinLockCount = 0;
ThreadRecord* vmThinLockOwner = nullptr;

// Turns all thin locks into records with the same owner and depth, so an entry with count 2
// becomes a record with lockCount 2.
void monitorInflateThin() {
    uint32_t n = vmThinLockCount;
    vmThinLockCount = 0;
    for (uint32_t i = 0; i < n; i++) {
        LockRecord* r = allocLock();
        lockAttach(vmThinLocks[i].object, r);
        r->owner = vmThinLockOwner;
        r->lockCount = int32_t(vmThinLocks[i].count);
    }
}

// Puts all records back on the free list, with indexed record 0 at its head. Object headers are
// not touched, so an index left in one would no longer match its record.
void lockInit() {
    vmThinLockCount = 0;
    vmThinLockOwner = nullptr;
    freeList = nullptr;
    for (int i = int(kIndexedLockRecords) - 1; i >= 0; i--) {
        initRecord(&indexedRecords[i]);
        indexedRecords[i].nextFree = freeList;
        freeList = &indexedRecords[i];
    }
    overflowByObject.clear();
    for (auto it = overflowRecords.rbegin(); it != overflowRecords.rend(); ++it) {
        initRecord(it->get());
    }
    // Overflow records go after the indexed ones on the free list.
    LockRecord** tail = &freeList;
    while (*tail) {
        tail = &(*tail)->nextFree;
    }
    for (auto& r : overflowRecords) {
        *tail = r.get();
        tail = &r->nextFree;
    }
    *tail = nullptr;
    recordsInUse = 0;
}

// Answers null for an object without a record, even if it is thin-locked. An index whose records
// do not name the object is fatal, since header and records must agree.
LockRecord* getobjLock(Ref object) {
    uint32_t index = (headerOf(object) & kHeaderLockMask) >> kHeaderLockShift;
    if (index == 0) {
        return nullptr;
    }
    if (index == kOverflowLockIndex) {
        auto it = overflowByObject.find(object);
        if (it != overflowByObject.end()) {
            return it->second;
        }
    } else {
        // Index 3 means records 4 and 5; lockedObject tells which of the two.
        LockRecord* pair = &indexedRecords[2 * (index - 1)];
        if (pair[0].lockedObject == object) {
            return &pair[0];
        }
        if (pair[1].lockedObject == object) {
            return &pair[1];
        }
    }
    osDepPrintf("getobjLock Error\n");
    rvk_fatal(FATAL_GENERIC);
}

LockRecord* allocLock() {
    if (!freeList) {
        // More objects locked at once than the indexed records cover: grow.
        overflowRecords.push_back(std::make_unique<LockRecord>());
        // The vector holds pointers, so records stay in place as it grows, while rings and the map
        // refer to them.
        LockRecord* r = overflowRecords.back().get();
        initRecord(r);
        r->nextFree = nullptr;
        freeList = r;
    }
    LockRecord* r = freeList;
    freeList = r->nextFree;
    r->nextFree = nullptr;
    recordsInUse++;
    recordsTaken++;
    return r;
}

// With a null record only the header is cleared; the map entry goes in lockFree.
void lockAttach(Ref object, LockRecord* r) {
    uint32_t* header = bodyOf(object);
    if (r) {
        r->lockedObject = object;
        if (!isIndexed(r)) {
            overflowByObject[object] = r;
        }
        *header = (*header & ~kHeaderLockMask) | (headerIndexOf(r) << kHeaderLockShift);
    } else {
        *header &= ~kHeaderLockMask;
    }
}

// Both rings must be empty, as threads still linked there would be lost.
void lockFree(LockRecord* r) {
    if (!isIndexed(r)) {
        overflowByObject.erase(r->lockedObject);
    }
    r->lockedObject = 0;
    r->owner = nullptr;
    r->lockCount = 0;
    r->nextFree = freeList;
    freeList = r;
    recordsInUse--;
}

// An object stays alive while it is locked or waited on, even if nothing else refers to it. A
// nonzero lockedObject marks a record in use.
void lockMarkRoots() {
    for (uint32_t i = 0; i < vmThinLockCount; i++) {
        rvk_gcMarkRoot(vmThinLocks[i].object);
    }
    for (LockRecord& r : indexedRecords) {
        if (r.lockedObject) {
            rvk_gcMarkRoot(r.lockedObject);
        }
    }
    for (auto& r : overflowRecords) {
        if (r->lockedObject) {
            rvk_gcMarkRoot(r->lockedObject);
        }
    }
}

uint32_t lockRecordsInUse() {
    return recordsInUse;
}

uint64_t lockRecordsTaken() {
    return recordsTaken;
}

bool monitorHeldByCurrent(Ref object) {
    monitorInflateThin();
    LockRecord* r = getobjLock(object);
    return r && r->owner == vmCurrentThread;
}

// Answers 1 when the thread can go on, 0 when it was queued and the function given to
// gthread_block finishes the entry. waitOnly skips the thin path and selects enterWaitRelease.
int rvk_monitorEnter(Ref object, int waitOnly) {
    if (!waitOnly && monitorEnterThin(object, headerOf(object))) {
        return 1;
    }
    monitorInflateThin();
    LockRecord* r = recordOrMake(object);
    if (r->owner == vmCurrentThread) {
        r->lockCount++;
        return 1;
    }
    if (r->owner) {
        ringAppend(&r->entryRing, &vmCurrentThread->waitLinks);
        gthread_block(waitOnly ? enterWaitRelease : enterRetry, object);
        return 0;
    }
    r->owner = vmCurrentThread;
    r->lockCount = 1;
    return 1;
}

int rvk_monitorExit(Ref object) {
    if (monitorExitThin(object)) {
        return 1;
    }
    monitorInflateThin();
    LockRecord* r = ownedRecord(object);
    if (!r) {
        return 0;
    }
    if (--r->lockCount > 0) {
        return 1;
    }
    r->owner = nullptr;
    if (!ringEmpty(&r->entryRing)) {
        // The woken thread runs before this one goes on.
        wakeFirst(&r->entryRing);
        // The record must not be used after this, because the woken thread may have freed it.
        gthread_yield();
    } else if (ringEmpty(&r->waitRing)) {
        detachAndFree(r);
    }
    return 1;
}

void rvk_monitorWait(Ref object, int64_t ms) {
    monitorInflateThin();
    LockRecord* r = ownedRecord(object);
    if (!r) {
        return;
    }
    ThreadRecord* self = vmCurrentThread;
    // The monitor is given up completely, however deep it was entered; waitReacquire needs the
    // depth later.
    self->savedMonitorCount = r->lockCount;
    r->owner = nullptr;
    r->lockCount = 0;
    if (!ringEmpty(&r->entryRing)) {
        wakeFirst(&r->entryRing);
    }
    ringAppend(&r->waitRing, &self->waitLinks);
    // With ms of 0 or less no timer is set, and the thread waits until it is notified or the
    // object is released by force.
    if (ms > 0) {
        gtimer_set(&self->timeout, ms, waitTimedOut);
    }
    gthread_block(waitReacquire, object);
}

void rvk_monitorNotify(Ref object) {
    monitorInflateThin();
    LockRecord* r = ownedRecord(object);
    if (r && !ringEmpty(&r->waitRing)) {
        // Threads join at the tail, so the head has waited longest.
        moveToEntry(r, r->waitRing.next);
    }
}

void rvk_monitorNotifyAll(Ref object) {
    monitorInflateThin();
    LockRecord* r = ownedRecord(object);
    while (r && !ringEmpty(&r->waitRing)) {
        moveToEntry(r, r->waitRing.next);
    }
}

// Frees the monitor whoever owns it. Waiters join the entry ring and everyone there is woken to
// compete anew; the record can go at once, because their retry functions look it up again.
int lockReleaseObject(Ref object) {
    monitorInflateThin();
    LockRecord* r = getobjLock(object);
    if (!r) {
        return 0;
    }
    r->owner = nullptr;
    r->lockCount = 0;
    while (!ringEmpty(&r->waitRing)) {
        moveToEntry(r, r->waitRing.next);
    }
    // Woken at the head of the ready ring, so the last one taken runs first.
    while (!ringEmpty(&r->entryRing)) {
        RingLinks* node = r->entryRing.next;
        ringUnlink(node);
        gthread_wakeFirst(waitOwner(node));
    }
    detachAndFree(r);
    return 1;
}

namespace {
template <typename Pick>
void releaseEach(Pick pick) {
    // Objects are collected first, since each release changes the records being walked.
    std::vector<Ref> objects;
    for (LockRecord& r : indexedRecords) {
        if (r.lockedObject && pick(r)) {
            objects.push_back(r.lockedObject);
        }
    }
    for (auto& r : overflowRecords) {
        if (r->lockedObject && pick(*r)) {
            objects.push_back(r->lockedObject);
        }
    }
    for (Ref o : objects) {
        lockReleaseObject(o);
    }
}
} // namespace

void lockReleaseThread(ThreadRecord* thread) {
    // The filter sees only records, so thin locks of this thread would be missed without this.
    monitorInflateThin();
    releaseEach([thread](const LockRecord& r) { return r.owner == thread; });
}

void lockReleaseOrphans() {
    monitorInflateThin();
    // Picks monitors nobody owns, such as those kept only for their waiters, and wakes these
    // threads.
    releaseEach([](const LockRecord& r) { return r.owner == nullptr; });
}
