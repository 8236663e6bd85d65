// Throwing Java exceptions: the search of the current thread's exception tables from the
// innermost frame outwards, and the release of what the frames left behind hold.
#pragma once

#include "vm/object.h"

struct ClassSlot;
struct ThreadRecord;

// Throws in the current thread. The caller has written vmPc (inside the throwing
// instruction) and vmSp back and reloads the registers afterwards: they point at the
// handler, or the thread has ended and the scheduler switches.
void rvk_throw(Ref exception);
// The same, for the scheduler throwing into a thread that is being stopped.
void rvk_throwAsync(Ref exception);
// Releases the monitors and class initialisations held by the frames of a thread that is
// being stopped, without looking for handlers.
void unwindThreadFrames(ThreadRecord* thread);
// Clears CLASS_INITIALIZING on cls and its superclasses up to the first one without it.
void clearInitializing(ClassSlot* cls);
