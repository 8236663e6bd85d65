// Throwing Java exceptions: the search of the current thread's exception tables from the
// innermost frame outwards, and the release of what the frames left behind hold.
#pragma once

#include "vm/object.h"

struct ClassSlot;
struct MethodRecord;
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
// Re-boot, as the loaded classes' records go: nothing kept of any method.
void exceptionReset();
// Clears CLASS_INITIALIZING on cls and its superclasses up to the first one without it.
void clearInitializing(ClassSlot* cls);

// What an instruction throws for a value it cannot work on. Code loads without type checks,
// so it can make references from ints: null gives the NullPointerException, any other value
// that names no live object a VirtualMachineError.
Ref rvk_badReference(Ref value);
// A VirtualMachineError for a live object of the wrong kind (an array for a field, an int[]
// for baload, a receiver without the method), or a ret to a place no jsr returns to.
Ref rvk_wrongObject();
// Whether every reference among the arguments of a call of m is null or a live object of the
// kind its descriptor names (Strings and primitive arrays exactly), the receiver one of m's
// class (unless checkReceiver is false: a method dispatched on the receiver's own class):
// what natives rely on.
bool nativeArgumentsValid(MethodRecord* m, const Slot* sp, bool checkReceiver);
