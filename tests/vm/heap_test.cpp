/*
 * Boots the VM on heaps from 90 KB to 16 MB and drives its allocator and collector directly. A Ref
 * names a handle and stays the same while the handle's body moves; a body of 0 means the object
 * was freed, which is how the tests observe survival, movement and death. Object space grows up
 * from the heap's start and scratch space down from its end. While vmCStackTop is 0, C++ locals
 * keep nothing alive, so objects that must survive hang on a static field, a thread record or a
 * scanned stretch of the C stack.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/vm/classes_test_util.h"
#include "vm/fatal.h"
#include "vm/frames.h"
#include "vm/gc.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/object.h"
#include "vm/resolve.h"
#include "vm/thread.h"

namespace {

// A snapshot for comparing the heap before and after some work: equal figures mean that the work
// left no handle and no byte of either space in use.
struct HeapFigures {
    uint32_t freeHandles, oSpace, pSpace;
    bool operator==(const HeapFigures&) const = default;
};
// Gives both spaces as bytes in use, not as addresses: object space is measured up from start,
// scratch space down from end. Snapshots therefore stay comparable however the tops are placed.
HeapFigures figures() {
    return {vmHeap.freeCount, vmHeap.oSpaceTop - vmHeap.start, vmHeap.end - vmHeap.pSpaceTop};
}

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override { boot(512 * 1024); }
    // A failed assertion can leave a test before it removes its thread, and the record lives in
    // that test's frame. Emptying the ring and the current thread here keeps the next test's
    // collections from following such a pointer.
    void TearDown() override {
        vmCStackTop = 0;
        threadRingReset();
        vmCurrentThread = nullptr;
    }
    // Also called inside a test to replace the heap by one of another size. The stack top and the
    // thread ring are cleared first, so nothing from the former heap counts as a root during the
    // new boot.
    void boot(uint32_t bytes) {
        vmCStackTop = 0;
        threadRingReset();
        bootClasses(bytes);
    }
    ClassSlot* objectArray() { return mustLoad("[Ljava/lang/Object;"); }
};

TEST_F(HeapTest, LayoutOfTheDefaultHeap) {
    EXPECT_EQ(vmHeap.usable, 0x7FFFCu);
    // Worked through for this heap: 524284 x 784 / 204800 gives 2007, less 1 is 2006, rounded down
    // to a multiple of 4 is 2004, plus 4 is 2008.
    EXPECT_EQ(vmHeap.reserve, 2008u);
    EXPECT_EQ(vmHeap.handleCount, 8737u);
    EXPECT_EQ(vmHeap.firstHandle % 8, 0u);
    // ((usable x 784 / 204800 - 1) div 4) x 4 + 4 for the smallest, the default and the
    // largest heap, and beyond: 16 MB would wrap 32 bits (16777212 x 784 > 2^32).
    struct Case {
        uint32_t usable, reserve;
    };
    for (const Case& c : {Case{92156, 352}, Case{524284, 2008}, Case{1258296, 4816},
                          Case{2097148, 8028}, Case{16777212, 64228}}) {
        EXPECT_EQ(heapReserveFor(c.usable), c.reserve) << c.usable;
    }
}

TEST_F(HeapTest, OnlyHandlesTheVmMadeNameLiveObjects) {
    // The index is the type code of the JVM's newarray instruction: 8 for byte, 10 for int, 11 for
    // long.
    Ref ints = rvk_newArray(primitiveArrayClasses[10], 8);
    ASSERT_NE(ints, 0u);
    // A handle forged inside the array's elements, naming the array's own body.
    uint32_t* elements = arrayElements<uint32_t>(ints);
    // The element now reads exactly like a handle of a live object, so only its position outside
    // the handle table can give it away.
    elements[0] = handleOf(ints)->body;
    Ref insideArray = arenaOffset(elements);
    // A raw block has a handle and a live body but is no Java object, which is why the two checks
    // must disagree about it.
    Ref chunk = newRawBlock(64);
    ASSERT_NE(chunk, 0u);
    Ref imageClass = vmClassString->classObject;
    const uint8_t utf8[] = {0, 2, 'h', 'i'};
    Ref permanent = newPermanentString(utf8);
    // Taking a handle and giving it back yields one that is certainly free yet lies properly
    // aligned within the table.
    Ref freed = takeHandle();
    freeHandle(freed);
    struct Case {
        const char* what;
        Ref value;
        bool live;    // liveBody names a body
        bool natives; // arenaRefValid: a Java object natives may read
    } cases[] = {
        {"null", 0, false, false},
        {"heap object", ints, true, true},
        {"misaligned heap handle", ints + 4, false, false},
        {"free handle", freed, false, false},
        {"list head", vmHeap.head, false, false},
        {"handle forged in an array", insideArray, false, false},
        {"past the handle table", vmHeap.handleLimit, false, false},
        {"past the arena", vmArena.size - 4, false, false},
        {"raw block", chunk, true, false},
        {"image Class object", imageClass, true, true},
        {"inside an image Class object", imageClass + 8, false, false},
        {"permanent String", permanent, true, true},
        {"inside a permanent String", permanent + 8, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liveBody(c.value) != nullptr, c.live) << c.what;
        EXPECT_EQ(arenaRefValid(c.value), c.natives) << c.what;
    }
    // For a genuine object the checked lookup must agree with the unchecked one.
    EXPECT_EQ(liveBody(ints), bodyOf(ints));
    // A free handle's body, 0, reads as a header no instruction accepts: a raw block's, of a
    // class without instance bytes.
    uint32_t dead = reinterpret_cast<uint32_t*>(vmArena.base)[0];
    // The word at the arena's offset 0 is what an access through a freed handle reads as the
    // object's header, so it must describe something that has no fields.
    EXPECT_EQ(headerKind(dead), KIND_RAW);
    EXPECT_EQ(vmInstanceBytes[headerClassIndex(dead)], 0u);
    EXPECT_EQ(vmInstanceBytes[headerClassIndex(headerOf(ints))], 0u);
    EXPECT_EQ(vmInstanceBytes[vmClassString->index], vmClassString->info->instanceSize);
}

TEST_F(HeapTest, AllocatorEdgeCases) {
    HeapFigures start = figures();
    // Requests for zero bytes answer null and must leave the handles and both tops as they were.
    EXPECT_EQ(rvk_objCalloc(0), 0u);
    EXPECT_EQ(memCheckAlloc(0), nullptr);
    EXPECT_EQ(figures(), start);
    ClassSlot* ints = primitiveArrayClasses[10];
    EXPECT_EQ(rvk_newArray(ints, -1), 0u);
    // 0x10000001 ints need more than 1 GB. The longs below need 0x10000000 x 8 = 0x80000000 bytes,
    // which would turn negative in a signed 32-bit size.
    EXPECT_EQ(rvk_newArray(ints, 0x10000001), 0u);
    EXPECT_EQ(rvk_newArray(primitiveArrayClasses[11], 0x10000000), 0u)
        << "2 GB of longs cannot fit";
    // A refused allocation must not keep the handle it may have taken on the way.
    EXPECT_EQ(figures().freeHandles, start.freeHandles);
    Ref empty = rvk_newArray(ints, 0);
    ASSERT_NE(empty, 0u);
    Ref next = rvk_newArray(ints, 0);
    // An array without elements still takes 8 bytes in front of them, and the next body follows
    // without a gap.
    EXPECT_EQ(handleOf(next)->body - handleOf(empty)->body, 8u);
    // Nested scratch blocks go at once.
    uint32_t mark = scratchMark();
    ASSERT_NE(memCheckAlloc(100), nullptr);
    ASSERT_NE(memCheckCalloc(1000), nullptr);
    scratchRelease(mark);
    // The mark is the value of the scratch top itself, so releasing to it drops both blocks
    // whatever their sizes.
    EXPECT_EQ(vmHeap.pSpaceTop, mark);
}

// Allocation has an inline common case and an out-of-line one that collects first: both must
// build the same objects.
TEST_F(HeapTest, CollectingAllocationsBuildTheSameObjects) {
    ClassSlot* sub = mustLoad("fixture/Sub");
    struct Case {
        const char* what;
        Ref (*make)(ClassSlot*);
        ClassSlot* cls;
    } cases[] = {
        {"instance", [](ClassSlot* c) { return rvk_newObject(c); }, sub},
        {"byte array", [](ClassSlot* c) { return rvk_newArray(c, 5); }, primitiveArrayClasses[8]},
        {"long array", [](ClassSlot* c) { return rvk_newArray(c, 3); }, primitiveArrayClasses[11]},
        {"reference array", [](ClassSlot* c) { return rvk_newArray(c, 7); }, objectArray()},
    };
    for (const Case& c : cases) {
        Ref plain = c.make(c.cls);
        ASSERT_NE(plain, 0u) << c.what;
        // The object was allocated last, so its body reaches up to the top and the difference is
        // its full size.
        uint32_t plainBytes = vmHeap.oSpaceTop - handleOf(plain)->body;
        // The words are copied because no root holds the object: the collection provoked below
        // reclaims it.
        std::vector<uint32_t> expected(bodyOf(plain), bodyOf(plain) + plainBytes / 4);
        // Use up the free handles with garbage, so that the next allocation must collect.
        while (vmHeap.freeList) {
            // Empty arrays use up a handle for only 8 bytes. Even all 8737 handles take 69896
            // bytes this way, so the handles run out long before the space does.
            ASSERT_NE(rvk_newArray(primitiveArrayClasses[10], 0), 0u);
        }
        uint32_t collections = gcCount;
        Ref collected = c.make(c.cls);
        ASSERT_NE(collected, 0u) << c.what;
        // Exactly one collection shows that the allocation took the out-of-line path and succeeded
        // at its first retry.
        EXPECT_EQ(gcCount, collections + 1) << c.what;
        // The newest object must be the last in the handle list on this path too.
        EXPECT_EQ(collected, vmHeap.tail) << c.what;
        uint32_t bytes = vmHeap.oSpaceTop - handleOf(collected)->body;
        // The second object lies where garbage was before, so equal words also mean that old
        // contents were cleared and the header was built alike.
        EXPECT_EQ(std::vector<uint32_t>(bodyOf(collected), bodyOf(collected) + bytes / 4), expected)
            << c.what;
        EXPECT_EQ(rvk_getClass(collected), c.cls) << c.what;
    }
}

// The window's band must show the figures after every change of a top, whichever path made it.
TEST_F(HeapTest, HeapBandFollowsEveryTop) {
    // Compares the two published figures with the real tops; the text names the step after which
    // they parted.
    auto expectBand = [](const char* after) {
        EXPECT_EQ(heapBarObjectBytes.load(), vmHeap.oSpaceTop - vmHeap.start) << after;
        EXPECT_EQ(heapBarScratchBytes.load(), vmHeap.end - vmHeap.pSpaceTop) << after;
    };
    rvk_newArray(primitiveArrayClasses[8], 3);
    expectBand("array");
    rvk_newObject(vmClassObject);
    expectBand("instance");
    rvk_objCalloc(10);
    expectBand("raw calloc");
    uint32_t mark = scratchMark();
    memCheckAlloc(64);
    expectBand("scratch block");
    rvk_newArray(primitiveArrayClasses[10], 2);
    expectBand("array after a scratch block");
    // The second argument is the number of the program that owns the bytes, the one
    // unrootProgramArrays takes.
    Ref sys = rvk_allocSysBytes(20, 1);
    expectBand("system bytes");
    rvk_releaseSysObject(sys);
    scratchRelease(mark);
    expectBand("scratch release");
    rvk_gc();
    expectBand("collection");
    // With no free handle left, the allocation after this loop has to collect, which moves the
    // tops by another path than the calls above.
    while (vmHeap.freeList) {
        rvk_newArray(primitiveArrayClasses[10], 0);
    }
    rvk_newArray(primitiveArrayClasses[10], 0);
    expectBand("allocation that collected");
}

TEST_F(HeapTest, ChurnOfAHundredHeapsAtSmallestAndLargestSizes) {
    for (uint32_t kb : {90u, 16384u}) {
        boot(kb * 1024);
        // Drops what the boot left behind, so that the figures taken next count survivors only.
        rvk_gc();
        HeapFigures start = figures();
        uint64_t allocated = 0;
        uint64_t goal = uint64_t(kb) * 1024 * 100;
        uint32_t size = 1;
        while (allocated < goal) {
            Ref r = rvk_newArray(primitiveArrayClasses[8], int32_t(size));
            ASSERT_NE(r, 0u) << kb << " KB heap, after " << allocated;
            // The 8 bytes in front of the elements count towards the goal of one hundred times the
            // heap size.
            allocated += size + 8;
            // Steps through scattered sizes between 1 and 4093: 1, 8, 57, 400, 2801, 3236 and so
            // on. Mixed sizes exercise rounding and compaction better than a constant one.
            size = size * 7 % 4093 + 1;
        }
        rvk_gc();
        // Nothing referred to the arrays, so a handle or a word lost per collection would show
        // here as a difference.
        EXPECT_EQ(figures(), start) << kb << " KB heap";
    }
}

// Kept out of line so that its frame lies below the address the caller stored in vmCStackTop,
// inside the stretch the collector scans. The volatile local forces the reference into that frame
// instead of leaving it in a register alone.
__attribute__((noinline)) Ref allocateAndCollect() {
    volatile Ref kept = rvk_newString("kept", 4);
    for (int i = 0; i < 1000; i++) {
        rvk_newArray(primitiveArrayClasses[10], 10); // garbage in front of nothing, behind kept
    }
    rvk_gc();
    return kept;
}

TEST_F(HeapTest, NativeLocalsSystemArraysAndPreallocatedExceptionsSurvive) {
    rvk_newArray(primitiveArrayClasses[10], 100); // garbage that makes the survivors move
    Ref sys = rvk_allocSysBytes(64, 2);
    ASSERT_NE(sys, 0u);
    // The last of the 64 bytes is marked, so a copy that stops short when the body moves is
    // noticed.
    arrayElements<uint8_t>(sys)[63] = 0x5A;
    // From here on references in deeper C++ frames count as roots; the stretch ends at this test's
    // own frame.
    vmCStackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    Ref kept = allocateAndCollect();
    char text[8];
    EXPECT_STREQ(rvk_stringToCString(kept, text, sizeof text), "kept");
    for (int round = 0; round < 3; round++) {
        rvk_gc();
    }
    EXPECT_EQ(arrayElements<uint8_t>(sys)[63], 0x5A);
    EXPECT_STREQ(rvk_getClass(preallocatedExceptions[PRE_NULL_POINTER])->info->name,
                 "java/lang/NullPointerException");
    EXPECT_STREQ(rvk_getClass(preallocatedExceptions[PRE_PROGRAM_EXIT])->info->name,
                 "org/kwis/msf/core/ProgramExitException");
    // Unrooting another program leaves it; unrooting its own program frees it.
    unrootProgramArrays(1);
    unrootProgramArrays(0);
    rvk_gc();
    EXPECT_NE(handleOf(sys)->body, 0u);
    unrootProgramArrays(2);
    // The local sys may still sit in the scanned stack and would hold the array although its
    // program was unrooted, so the stack stops being a root first.
    vmCStackTop = 0;
    uint32_t before = vmHeap.freeCount;
    rvk_gc();
    EXPECT_EQ(handleOf(sys)->body, 0u) << "freed once nothing holds it";
    EXPECT_GE(vmHeap.freeCount, before + 1);
    for (Ref e : preallocatedExceptions) {
        EXPECT_NE(handleOf(e)->body, 0u) << "program 0's unrooting must not free them";
    }
}

TEST_F(HeapTest, IntFieldHoldingAHandleKeepsItsObject) {
    ClassSlot* sub = mustLoad("fixture/Sub");
    ClassSlot* holder = mustLoad("[Ljava/lang/Object;");
    // This static of an image class serves as a root here and in later tests. Its slot is written
    // directly, so the array stored need not match the field's declared type.
    FieldRecord* statics = rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf");
    ASSERT_NE(statics, nullptr);
    Ref array = rvk_newArray(holder, 1);
    statics->address[0] = array;
    Ref obj = rvk_newObject(sub);
    Ref target = rvk_newArray(primitiveArrayClasses[10], 4);
    arrayElements<int32_t>(target)[3] = 42;
    arrayElements<Ref>(array)[0] = obj;
    // Word 0 of a body is the header and field offsets count bytes behind it, hence 1 + offset /
    // 4.
    bodyOf(obj)[1 + rvk_findField(sub, "I+z")->offset / 4] =
        target; // an int that looks like a handle
    rvk_gc();
    EXPECT_EQ(arrayElements<int32_t>(target)[3], 42);
    EXPECT_NE(handleOf(target)->body, 0u);
    // Cutting the root drops the array, the object and the int in it together. That target dies
    // now shows that nothing but the int kept it alive before.
    statics->address[0] = 0;
    rvk_gc();
    EXPECT_EQ(handleOf(target)->body, 0u);
}

TEST_F(HeapTest, NothingDeadMovesNothing) {
    vmCStackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    FieldRecord* root = rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf");
    Ref array = rvk_newArray(objectArray(), 50);
    root->address[0] = array;
    std::vector<uint32_t> bodies;
    for (int i = 0; i < 50; i++) {
        arrayElements<Ref>(array)[i] = rvk_newArray(primitiveArrayClasses[8], i + 1);
    }
    rvk_gc(); // drop the boot's garbage first
    for (int i = 0; i < 50; i++) {
        // Recorded after the first collection has closed the gaps, since that one may still move
        // bodies.
        bodies.push_back(handleOf(arrayElements<Ref>(array)[i])->body);
    }
    rvk_gc();
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(handleOf(arrayElements<Ref>(array)[i])->body, bodies[size_t(i)]);
    }
    root->address[0] = 0;
}

TEST_F(HeapTest, TenThousandObjectsStraightFromRootsAndDeepChainsNeedNoFatal) {
    boot(2048 * 1024);
    ClassSlot* objects = objectArray();
    FieldRecord* root = rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf");
    Ref array = rvk_newArray(objects, 10000);
    root->address[0] = array;
    for (int i = 0; i < 10000; i++) {
        // The new array is held by no root until it is stored two lines below, so no allocation
        // may come in between.
        Ref e = rvk_newArray(primitiveArrayClasses[10], 1);
        ASSERT_NE(e, 0u);
        arrayElements<int32_t>(e)[0] = i;
        arrayElements<Ref>(array)[i] = e;
    }
    // A chain far deeper than the mark stack: each element of a one-element array.
    Ref head = 0;
    for (int i = 0; i < 5000; i++) {
        Ref link = rvk_newArray(objects, 1);
        ASSERT_NE(link, 0u);
        arrayElements<Ref>(link)[0] = head;
        head = link;
    }
    // Until this store only a C++ local names the chain, and the boot left vmCStackTop at 0.
    // Building it therefore relies on the 2 MB heap having room for everything without a
    // collection.
    arrayElements<Ref>(array)[0] = head;
    rvk_gc();
    int depth = 0;
    for (Ref r = arrayElements<Ref>(array)[0]; r; r = arrayElements<Ref>(r)[0]) {
        depth++;
    }
    EXPECT_EQ(depth, 5000);
    // Starts at 1 because the chain has taken the place of element 0.
    for (int i = 1; i < 10000; i++) {
        ASSERT_EQ(arrayElements<int32_t>(arrayElements<Ref>(array)[i])[0], i);
    }
    root->address[0] = 0;
}

// A thread with frames in three chunks and a spare fourth one, built by hand the way the
// interpreter lays them out. Every frame's first local holds its depth.
struct HandBuiltThread {
    static constexpr uint32_t kSentinel = 1; // a program's frame sentinel: no frame offset
    ThreadRecord record{};
    std::vector<Ref> chunks;

    // Lays out one frame downwards from top: the word holding the local first, the JavaFrame right
    // below it. Links are stored as arena offsets, and the collector has to adjust them when the
    // chunk moves.
    JavaFrame* push(Ref chunk, uint8_t* top, JavaFrame* previous, Slot* callerSp, int depth) {
        // Locals (one word) directly above the frame, the frame below.
        auto* locals = reinterpret_cast<Slot*>(top) - 1;
        *locals = uint32_t(depth);
        auto* frame =
            reinterpret_cast<JavaFrame*>(reinterpret_cast<uint8_t*>(locals) - sizeof(JavaFrame));
        frame->callerSp = callerSp ? arenaOffset(callerSp) : 0;
        // The bottom frame has no caller, so its return address is the marker that ends the
        // thread.
        frame->returnPc = previous ? 0 : kReturnToThreadExit;
        frame->method = 0;
        frame->previous = previous ? frameOffset(previous) : kSentinel;
        frame->chunk = chunk;
        frame->monitor = 0;
        frame->trailer = arenaOffset(chunkTrailer(chunk));
        return frame;
    }

    // Links four chunks by their trailers, fills three with frames and leaves the last one spare.
    // The collector learns of the chunks only when the record joins the ring at the end, so
    // everything must fit without a collection.
    void build(int framesPerChunk) {
        Ref previousChunk = 0;
        JavaFrame* frame = nullptr;
        for (int c = 0; c < 4; c++) {
            rvk_newArray(primitiveArrayClasses[10], 50); // garbage between the chunks
            // The 64 bytes allowed per frame must cover one local, the JavaFrame and two operand
            // words.
            Ref chunk = newStackChunk(framesPerChunk * 64, previousChunk);
            ASSERT_NE(chunk, 0u);
            if (previousChunk) {
                chunkTrailer(previousChunk)->next = chunkTrailer(chunk);
            } else {
                record.firstChunk = chunk;
            }
            chunks.push_back(chunk);
            previousChunk = chunk;
            if (c == 3) {
                break; // the spare chunk
            }
            // The trailer sits at the chunk's upper end and frames grow down from it.
            uint8_t* top = reinterpret_cast<uint8_t*>(chunkTrailer(chunk));
            for (int f = 0; f < framesPerChunk; f++) {
                Slot* callerSp = frame ? reinterpret_cast<Slot*>(frame) - 1 : nullptr;
                frame = push(chunk, top, frame, callerSp, c * framesPerChunk + f);
                if (f == 0) {
                    // Kept as a distance and not as an address, so it stays right when the chunk
                    // moves as a whole.
                    chunkTrailer(chunk)->firstFrameDistance =
                        uint32_t(reinterpret_cast<uint8_t*>(chunkTrailer(chunk)) -
                                 reinterpret_cast<uint8_t*>(frame));
                }
                top = reinterpret_cast<uint8_t*>(frame) - 8; // an operand stack of two words
            }
        }
        record.savedFrame = frame;
        // Covers both operand words below the frame; they are set to zero so that they name no
        // object.
        record.savedSp = reinterpret_cast<Slot*>(frame) - 2;
        record.savedSp[0] = 0;
        record.savedSp[1] = 0;
        record.savedLocals =
            reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(frame) + sizeof(JavaFrame));
        threadRingAdd(&record);
    }

    // Walks back from the current frame as returns would, checking every link.
    int unwind(int expectedDepth) {
        int frames = 0;
        JavaFrame* f = record.savedFrame;
        EXPECT_EQ(record.savedLocals,
                  reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(f) + sizeof(JavaFrame)));
        while (frameOffset(f) != kSentinel) {
            auto* locals =
                reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(f) + sizeof(JavaFrame));
            EXPECT_EQ(int(*locals), expectedDepth - frames);
            EXPECT_EQ(frameTrailer(f), chunkTrailer(f->chunk));
            uint8_t* data = chunkData(f->chunk);
            // The frame must lie inside the chunk it names; a stale link would point into the
            // chunk's former place.
            EXPECT_TRUE(reinterpret_cast<uint8_t*>(f) >= data &&
                        reinterpret_cast<uint8_t*>(f) <
                            reinterpret_cast<uint8_t*>(frameTrailer(f)));
            if (f->previous != kSentinel) {
                EXPECT_EQ(slotAt(f->callerSp), reinterpret_cast<Slot*>(frameAt(f->previous)) - 1);
            }
            f = frameAt(f->previous);
            frames++;
        }
        return frames;
    }
};

TEST_F(HeapTest, StackChunksMoveWithTheirFramesAndLinks) {
    HandBuiltThread thread;
    thread.build(5);
    uint32_t bodyBefore = handleOf(thread.chunks[1])->body;
    rvk_gc();
    // The garbage allocated before this chunk is gone, so compaction must have slid it towards the
    // start. Without movement the link checks would prove nothing.
    EXPECT_LT(handleOf(thread.chunks[1])->body, bodyBefore) << "the chunks must have moved";
    EXPECT_EQ(thread.unwind(14), 15);
    for (size_t c = 0; c < thread.chunks.size(); c++) {
        StackChunkTrailer* t = chunkTrailer(thread.chunks[c]);
        EXPECT_EQ(t->self, thread.chunks[c]);
        if (c + 1 < thread.chunks.size()) {
            EXPECT_EQ(t->next, chunkTrailer(thread.chunks[c + 1])) << c;
        }
    }
    // The spare chunk is still linked and usable.
    EXPECT_EQ(chunkTrailer(thread.chunks[3])->previous, thread.chunks[2]);
    // A second collection works on links the first one rewrote.
    rvk_gc();
    EXPECT_EQ(thread.unwind(14), 15);
    // The record is a local of this test, so it has to leave the ring before the test returns.
    threadRingRemove(&thread.record);
}

TEST_F(HeapTest, RunningThreadRegistersFollowItsChunk) {
    HandBuiltThread thread;
    thread.build(3);
    vmCurrentThread = &thread.record;
    // Copies the saved state into the registers as if the thread were running. The collector then
    // has two sets of pointers to correct, and they must still agree afterwards.
    vmFrame = thread.record.savedFrame;
    vmSp = thread.record.savedSp;
    vmLocals = thread.record.savedLocals;
    rvk_gc();
    EXPECT_EQ(vmFrame, thread.record.savedFrame);
    EXPECT_EQ(vmSp, reinterpret_cast<Slot*>(vmFrame) - 2);
    EXPECT_EQ(thread.unwind(8), 9);
    threadRingRemove(&thread.record);
}

TEST_F(HeapTest, AThreadKeepsItsJavaThreadObjectAndWhatThatHolds) {
    HandBuiltThread thread;
    thread.build(2);
    ClassSlot* threadClass = mustLoad("java/lang/Thread");
    ASSERT_NE(threadClass, nullptr);
    // Nothing but the record names the Thread object, and nothing but that its Runnable.
    Ref javaThread = rvk_newObject(threadClass);
    Ref runnable = rvk_newArray(primitiveArrayClasses[10], 3);
    ASSERT_TRUE(javaThread && runnable);
    arrayElements<int32_t>(runnable)[2] = 77;
    bodyOf(javaThread)[1 + kThreadToRunOffset / 4] = runnable;
    thread.record.javaThread = javaThread;
    rvk_newArray(primitiveArrayClasses[10], 100); // garbage, so that the survivors move
    rvk_gc();
    ASSERT_NE(handleOf(javaThread)->body, 0u);
    EXPECT_EQ(rvk_getClass(javaThread), threadClass);
    EXPECT_EQ(bodyOf(javaThread)[1 + kThreadToRunOffset / 4], runnable);
    EXPECT_EQ(arrayElements<int32_t>(runnable)[2], 77);
    // Without the record's reference both go.
    thread.record.javaThread = 0;
    rvk_gc();
    EXPECT_EQ(handleOf(javaThread)->body, 0u);
    EXPECT_EQ(handleOf(runnable)->body, 0u);
    threadRingRemove(&thread.record);
}

TEST_F(HeapTest, UnloadingCollectionKeepsWhatOthersStillReference) {
    // Two programs: the one that unloads owns fixture/Statics, another one fixture/Holder.
    static HashSet* tables[2];
    tables[0] = hashSetNew(hashText, compareText, 16, classNameKey);
    tables[1] = hashSetNew(hashText, compareText, 16, classNameKey);
    // With no current program table a loaded class goes into the system table, from which the test
    // moves it to its owner by hand.
    vmLoaderHooks.currentClassTable = [] { return static_cast<HashSet*>(nullptr); };
    ClassSlot* statics = mustLoad("fixture/Statics"); // lands in the system table
    ClassSlot* holder = mustLoad("fixture/Holder");
    ASSERT_TRUE(statics && holder);
    hashSetRemove(systemClassTable, statics);
    hashSetAdd(tables[0], statics);
    hashSetRemove(systemClassTable, holder);
    hashSetAdd(tables[1], holder);
    vmGcHooks.programTableCount = [] { return 2; };
    // The array tables is static, so this lambda reaches it without a capture.
    vmGcHooks.programTable = [](int i) { return tables[i]; };
    FieldRecord* own = rvk_findField(statics, "Ljava/lang/String;+TEXT");
    FieldRecord* image = rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf");
    FieldRecord* other = rvk_findField(holder, "Ljava/lang/Object;+held");
    ASSERT_TRUE(own && image && other);
    Ref onlyOwn = rvk_newArray(primitiveArrayClasses[10], 1);
    Ref viaImage = rvk_newArray(primitiveArrayClasses[10], 1);
    Ref viaOther = rvk_newArray(primitiveArrayClasses[10], 1);
    // The unloading program refers to all three objects. They differ only in who else holds them:
    // nobody, an image static or the other program.
    Ref ownArray = rvk_newArray(objectArray(), 3);
    Ref imageArray = rvk_newArray(objectArray(), 1);
    arrayElements<Ref>(ownArray)[0] = onlyOwn;
    arrayElements<Ref>(ownArray)[1] = viaImage;
    arrayElements<Ref>(ownArray)[2] = viaOther;
    arrayElements<Ref>(imageArray)[0] = viaImage;
    own->address[0] = ownArray;
    image->address[0] = imageArray;
    other->address[0] = viaOther;
    rvk_gc();
    EXPECT_NE(handleOf(onlyOwn)->body, 0u) << "a program's statics are roots while it runs";
    // This collection leaves out the statics of the classes in the given table; with them go
    // ownArray and whatever only it reached.
    rvk_gcUnloading(tables[0]);
    EXPECT_EQ(handleOf(onlyOwn)->body, 0u);
    EXPECT_EQ(handleOf(ownArray)->body, 0u);
    EXPECT_NE(handleOf(viaImage)->body, 0u) << "still referenced by an image static";
    EXPECT_NE(handleOf(viaOther)->body, 0u) << "still referenced by another program";
    image->address[0] = 0;
    // Hooks without programs come back before the tables are freed, as a later collection would
    // otherwise walk freed sets.
    vmGcHooks =
        GcHooks{[] { return 0; }, [](int) { return static_cast<HashSet*>(nullptr); }, nullptr};
    hashSetFree(tables[0]);
    hashSetFree(tables[1]);
}

} // namespace
