// Console dumps of the Java threads: the thread list and a stack trace with argument values.
// The running thread is shown from its live registers, the others from their saved ones.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct ThreadRecord;

void rvk_threadList();
// Stack trace of a thread; null for the current one.
void rvk_jwhere(ThreadRecord* thread);
// The menu's stack dump: the current thread's trace, or, while every thread waits, the line
// that says so and the trace of each thread.
void rvk_jwhereAll();
// Reads one type of a method signature at *cursor into text (at most size - 1 characters)
// and advances the cursor: 1 for a two-word type, else 0; -1 for a character no signature
// holds.
int sigEle(const char** cursor, char* text, unsigned size);
// Serves the window menu's dump requests (VMREQ_DUMPS) and clears them.
void serveDumpRequests();

// A throwable's trace as Throwable.printStackTrace prints it: count words, a method index and
// a code offset per frame. Indexes that name no method end it.
void rvk_printTrace(const int32_t* words, uint32_t count);
// The trace of the current thread's frames for a new throwable, at most maxFrames of them;
// the frames of the throwable's own constructors are left out.
uint32_t rvk_traceFrames(Ref throwable, int32_t* words, uint32_t maxFrames);
