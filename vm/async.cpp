/*
 * Takes notifications in from other threads and hands them, oldest first, to installed handlers
 * when MN_asyncHandler runs. A node travels from the free list to the queue and back over the same
 * nextEvent link, so it can sit in only one of the two lists. Posting folds repeated news
 * together, sets the VMREQ_ASYNC request and wakes the VM. The lists, their counters and the
 * separate ring of words change under OsDepLockGuard; the handler table is read and replaced
 * without it.
 */
#include "vm/async.h"

#include <memory>
#include <vector>

#include "vm/osdep.h"
#include "vm/thread.h"

namespace {

AsyncEvent staticPool[kAsyncPoolNodes];
// Blocks of nodes made by bursts; kept for the process, handed out again after every boot.
std::vector<std::unique_ptr<AsyncEvent[]>> grownBlocks;
// MN_asyncInit leaves this count alone, because the grown blocks it includes are kept and go back
// on the free list.
int nodeCount = kAsyncPoolNodes;

AsyncEvent* freeList = nullptr;
AsyncEvent* queueHead = nullptr;
AsyncEvent* queueTail = nullptr;
int queued = 0;

AsyncHandlers handlers;

void pushFree(AsyncEvent* node) {
    node->nextEvent = freeList;
    freeList = node;
}

// Under the lock: a free node, making a block of them when none is left and the cap allows.
AsyncEvent* takeFree() {
    // Growth comes in whole blocks of 10, from 10 nodes up to exactly 1000; after that an empty
    // free list makes the result null.
    if (!freeList && nodeCount < kAsyncMaxNodes) {
        auto block = std::make_unique<AsyncEvent[]>(kAsyncPoolNodes);
        for (int i = 0; i < kAsyncPoolNodes; i++) {
            pushFree(&block[i]);
        }
        // Moving the owner does not move the array, so the node pointers already on the free list
        // stay valid, also when the vector reallocates.
        grownBlocks.push_back(std::move(block));
        nodeCount += kAsyncPoolNodes;
    }
    AsyncEvent* node = freeList;
    if (node) {
        freeList = node->nextEvent;
    }
    return node;
}

// Under the lock: the last queued event about the same descriptor, or null.
AsyncEvent* lastQueuedFor(int32_t kind, int32_t value) {
    AsyncEvent* found = nullptr;
    for (AsyncEvent* e = queueHead; e; e = e->nextEvent) {
        if (e->eventKind == kind && e->eventValue == value) {
            found = e;
        }
    }
    return found;
}

void sessionWithoutOwner(int32_t) {
    osDepPrintf("[MN_asyncHandler] : ppp event\n");
    osDepPrintf("invalid ppp open asevent!!!\n");
}

void socketWithoutOwner(int32_t, int32_t) {}

void serialWithoutOwner(int32_t, int32_t) {
    osDepPrintf("[MN_asyncHandler] : invalid serial\n");
}

// System event ring (32 words).
constexpr int kRingWords = 32;
int32_t ringWords[kRingWords];
int ringCount = 0;
int ringRead = 0;
// Index of the word written last. Starting at 31 makes the first post advance to (31 + 1) % 32 =
// 0, where ringRead begins.
int ringWrite = kRingWords - 1;

} // namespace

void MN_asyncInit() {
    {
        OsDepLockGuard lock;
        // Events still queued are dropped unhandled, as both lists are rebuilt from the node
        // arrays. A node taken before this must not be freed after it: it is already on the free
        // list.
        freeList = nullptr;
        queueHead = queueTail = nullptr;
        queued = 0;
        for (AsyncEvent& node : staticPool) {
            pushFree(&node);
        }
        for (auto& block : grownBlocks) {
            for (int i = 0; i < kAsyncPoolNodes; i++) {
                pushFree(&block[i]);
            }
        }
    }
}

void MN_asyncPost(int32_t kind, int32_t type, int32_t value) {
    OsDepLockGuard lock;
    // Only the newest event of the descriptor is compared, so types 4, 8, 4 stay three events
    // while 4, 4 becomes one.
    AsyncEvent* last = lastQueuedFor(kind, value);
    if (last && last->eventType == type) {
        // The same news about the same descriptor is already waiting to be handled.
    } else if (AsyncEvent* node = takeFree()) {
        node->eventKind = kind;
        node->eventType = type;
        node->eventValue = value;
        node->nextEvent = nullptr;
        if (queueTail) {
            queueTail->nextEvent = node;
        } else {
            queueHead = node;
        }
        queueTail = node;
        queued++;
    } else if (last) {
        // Every node is queued: the news joins the descriptor's last event rather than vanish.
        last->eventType |= type;
    } else {
        // Reached only when no node is left and nothing is queued for this descriptor to merge
        // with; the VM is then not woken.
        osDepPrintf("[MN_asyncPost] event %d of 0x%x lost\n", int(kind), unsigned(value));
        return;
    }
    vmRequestSet(VMREQ_ASYNC);
    osDepWakeVm();
}

AsyncEvent* MN_asyncGet() {
    OsDepLockGuard lock;
    AsyncEvent* node = queueHead;
    if (node) {
        queueHead = node->nextEvent;
        // Without this the next post would link its node behind one that has left the queue.
        if (!queueHead) {
            queueTail = nullptr;
        }
        node->nextEvent = nullptr;
        queued--;
    }
    return node;
}

void MN_asyncFreeNode(AsyncEvent* node) {
    OsDepLockGuard lock;
    pushFree(node);
}

int MN_asyncDrop(bool (*match)(const AsyncEvent& event, void* context), void* context) {
    OsDepLockGuard lock;
    int dropped = 0;
    AsyncEvent* previous = nullptr;
    for (AsyncEvent* e = queueHead; e;) {
        // Saved first, because pushFree overwrites nextEvent with the free list's link. match runs
        // with the lock held.
        AsyncEvent* next = e->nextEvent;
        if (match(*e, context)) {
            (previous ? previous->nextEvent : queueHead) = next;
            if (queueTail == e) {
                queueTail = previous;
            }
            pushFree(e);
            queued--;
            dropped++;
        } else {
            previous = e;
        }
        e = next;
    }
    return dropped;
}

int asyncQueuedCount() {
    OsDepLockGuard lock;
    return queued;
}

int asyncNodeCount() {
    OsDepLockGuard lock;
    return nodeCount;
}

void asyncSetHandlers(const AsyncHandlers& h) {
    handlers = h;
}

AsyncHandlers asyncHandlers() {
    return handlers;
}

void MN_asyncHandler() {
    while (AsyncEvent* node = MN_asyncGet()) {
        // The copy lets the node go back before the handler runs, so the handler can post again
        // and an exception from it loses no node.
        AsyncEvent event = *node;
        MN_asyncFreeNode(node);
        if (event.eventKind == kAsyncNetwork && (event.eventType & kAsyncSessionBits)) {
            (handlers.session ? handlers.session : sessionWithoutOwner)(event.eventType);
        } else if (event.eventKind == kAsyncNetwork) {
            (handlers.socket ? handlers.socket : socketWithoutOwner)(event.eventType,
                                                                     event.eventValue);
        } else if (event.eventKind == kAsyncSerial) {
            (handlers.serial ? handlers.serial : serialWithoutOwner)(event.eventType,
                                                                     event.eventValue);
        } else if (event.eventKind == kAsyncMedia && handlers.media) {
            handlers.media();
        }
    }
}

void sysEventRingInit() {
    OsDepLockGuard lock;
    ringCount = 0;
    ringRead = 0;
    ringWrite = kRingWords - 1;
}

bool sysEventRingPost(const int32_t* words, int count) {
    OsDepLockGuard lock;
    // A post is stored whole or not at all: with 30 words waiting, 2 more fit and 3 are refused.
    if (ringCount + count > kRingWords) {
        osDepPrintf("system event overrun!!!");
        return false;
    }
    for (int i = 0; i < count; i++) {
        ringWrite = (ringWrite + 1) % kRingWords;
        ringWords[ringWrite] = words[i];
        ringCount++;
    }
    return true;
}

bool sysEventRingGet(int32_t* word) {
    OsDepLockGuard lock;
    if (ringCount == 0) {
        return false;
    }
    *word = ringWords[ringRead];
    ringRead = (ringRead + 1) % kRingWords;
    ringCount--;
    return true;
}
