// Asynchronous event intake: socket and serial notifications from host threads, queued as
// small nodes and handled on the VM thread between two instructions (request bit 0x04).
#pragma once

#include <cstdint>

struct AsyncEvent {
    int32_t eventKind;  // kAsyncNetwork or kAsyncSerial
    int32_t eventType;  // event bits (socket, session) or the handset's serial code
    int32_t eventValue; // host handle of the socket or serial port
    AsyncEvent* nextEvent;
};

constexpr int32_t kAsyncNetwork = 4097;
constexpr int32_t kAsyncSerial = 4098;
// A media notification is waiting in the media layer's own queue; the handler drains it.
constexpr int32_t kAsyncMedia = 4100;
// Session events of kind kAsyncNetwork carry these bits; socket events never do.
constexpr int32_t kAsyncSessionBits = 0x03;
// Nodes of the static pool. More are made when a burst finds them all queued.
constexpr int kAsyncPoolNodes = 10;
// Past this many nodes a new event is ORed into the last queued one of its descriptor.
constexpr int kAsyncMaxNodes = 1000;

// Boot: the event list empty and every node free; then the second reset of the event queue,
// the socket table and the media devices.
void MN_asyncInit();
// Any thread: queues an event after those already queued, sets request bit 0x04 and wakes
// the VM. An event equal to the last one queued for the same descriptor is already there.
void MN_asyncPost(int32_t kind, int32_t type, int32_t value);
// The oldest queued event, or null; MN_asyncFreeNode gives it back.
AsyncEvent* MN_asyncGet();
void MN_asyncFreeNode(AsyncEvent* node);
// VM thread: handles every queued event in arrival order.
void MN_asyncHandler();
// Removes the queued events for which match answers true (a program's clean-up); answers
// how many.
int MN_asyncDrop(bool (*match)(const AsyncEvent& event, void* context), void* context);
// Nodes queued and nodes made (the static pool and what bursts added).
int asyncQueuedCount();
int asyncNodeCount();

// Where the handler sends events. The socket and serial layers install theirs; an entry left
// null takes the behaviour of a VM without that layer (socket events dropped, serial events
// and session events reported as having no owner).
struct AsyncHandlers {
    void (*session)(int32_t type);
    void (*socket)(int32_t type, int32_t handle);
    void (*serial)(int32_t type, int32_t port);
    // A media notification waits in the media layer's own queue (kAsyncMedia).
    void (*media)();
};
void asyncSetHandlers(const AsyncHandlers& handlers);
// What is installed, so that one layer can replace its entries and keep the others.
AsyncHandlers asyncHandlers();

// The system event ring of 32 words, which nothing in the system reads: reset at boot; a post
// of more words than are free fails with "system event overrun!!!".
void sysEventRingInit();
bool sysEventRingPost(const int32_t* words, int count);
bool sysEventRingGet(int32_t* word);
