// The interpreter registers and the part of a green thread's record that the collector reads.
// The scheduler owns the rest of ThreadRecord's behaviour.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct ConstantPool;
struct JavaFrame;

struct ThreadRecord {
    ThreadRecord* allNext; // ring of all threads (vmAllThreads is its head)
    ThreadRecord* allPrev;
    Ref javaThread; // the java.lang.Thread object
    Ref firstChunk; // the first StackChunk
    Slot* savedSp;  // registers while the thread is not running
    const uint8_t* savedPc;
    Slot* savedLocals;
    ConstantPool* savedCp;
    JavaFrame* savedFrame;
};

// The ring of all threads: a head node whose links point at itself when empty.
extern ThreadRecord vmAllThreads;
void threadRingReset();
void threadRingAdd(ThreadRecord* thread);
void threadRingRemove(ThreadRecord* thread);

// Interpreter registers of the running thread.
extern const uint8_t* vmPc;
extern Slot* vmSp;
extern Slot* vmLocals;
extern JavaFrame* vmFrame;
extern ConstantPool* vmCp;
extern ThreadRecord* vmCurrentThread;
// Address of a local of the function that last entered the VM: the collector scans the
// native stack from its own frame up to here.
extern uintptr_t vmCStackTop;
