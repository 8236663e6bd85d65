// Object monitors. Monitor state lives in lock records, never in objects: an object's header
// holds a small index that leads to its record while it is locked or waited on. Waiting never
// blocks the host: the thread is queued on the record and blocked with a continuation.
#pragma once

#include <cstdint>

#include "vm/object.h"
#include "vm/thread.h"

struct LockRecord {
    int32_t lockCount;
    ThreadRecord* owner;
    RingLinks entryRing; // threads waiting to enter
    RingLinks waitRing;  // threads in Object.wait
    LockRecord* nextFree;
    Ref lockedObject;
};

// Records reachable through the 5-bit header index: index i (1..30) stands for records
// 2(i-1) and 2(i-1)+1. Index 31 sends the lookup to the records beyond them, which the
// table grows on demand, so any number of objects can be locked at once.
constexpr uint32_t kIndexedLockRecords = 60;
constexpr uint32_t kOverflowLockIndex = 31;

// Thin locks: monitors that only their owner has used, held without a lock record. The
// interpreter's synchronized calls and returns, monitorenter and monitorexit keep them in
// this small table of the thread that took them; everything else that looks at monitors
// (another thread's enter, wait, notify, releases, class initialisation, unwinding) first
// turns them into records (monitorInflateThin), so records exist whenever a second thread
// contends or waits.
struct ThinLock {
    Ref object;
    uint32_t count;
};
constexpr uint32_t kThinLocks = 8;
extern ThinLock vmThinLocks[kThinLocks];
extern uint32_t vmThinLockCount;
extern ThreadRecord* vmThinLockOwner;

// Enters the monitor of an object whose header is `header` without a record: the object has
// none and the current thread holds it thin already or can take it so. False: use
// rvk_monitorEnter.
inline bool monitorEnterThin(Ref object, uint32_t header) {
    if (header & kHeaderLockMask) {
        return false;
    }
    uint32_t n = vmThinLockCount;
    if (n != 0 && vmThinLockOwner != vmCurrentThread) {
        return false;
    }
    for (uint32_t i = 0; i < n; i++) {
        if (vmThinLocks[i].object == object) {
            vmThinLocks[i].count++;
            return true;
        }
    }
    if (n == kThinLocks) {
        return false;
    }
    vmThinLocks[n] = ThinLock{object, 1};
    vmThinLockCount = n + 1;
    vmThinLockOwner = vmCurrentThread;
    return true;
}
// Exits a monitor the current thread holds thin. False: use rvk_monitorExit.
inline bool monitorExitThin(Ref object) {
    uint32_t n = vmThinLockCount;
    if (n == 0 || vmThinLockOwner != vmCurrentThread) {
        return false;
    }
    for (uint32_t i = 0; i < n; i++) {
        if (vmThinLocks[i].object == object) {
            if (--vmThinLocks[i].count == 0) {
                vmThinLocks[i] = vmThinLocks[n - 1];
                vmThinLockCount = n - 1;
            }
            return true;
        }
    }
    return false;
}
// Gives every thin lock a record owned by the thread that holds it.
void monitorInflateThin();

void lockInit();
LockRecord* getobjLock(Ref object);
LockRecord* allocLock();
void lockAttach(Ref object, LockRecord* record);
void lockFree(LockRecord* record);

// 1 when the lock is held (or, wait-only, free again); 0 when the thread was blocked.
int rvk_monitorEnter(Ref object, int waitOnly);
// 1 on success; 0 when it threw IllegalMonitorStateException (no record, or another owner).
int rvk_monitorExit(Ref object);
void rvk_monitorWait(Ref object, int64_t ms);
void rvk_monitorNotify(Ref object);
void rvk_monitorNotifyAll(Ref object);

// Whether the current thread owns the object's monitor.
bool monitorHeldByCurrent(Ref object);

int lockReleaseObject(Ref object);
void lockReleaseThread(ThreadRecord* thread);
void lockReleaseOrphans();

// Marks the objects of the records in use for the collector: a thread waiting for an object
// may hold its only reference in its continuation.
void lockMarkRoots();

// Records in use (tests and the statistics), and records taken since the process began.
uint32_t lockRecordsInUse();
uint64_t lockRecordsTaken();
