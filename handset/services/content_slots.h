// Two content slots (an owner word, a name of at most 29 characters, data, a length and a
// flag) and the fixed answers of the content store. Only natives of classes that the class
// image lacks use them. Every copy is bounded by the slot, the name's 29 bytes and the
// caller's length. VM thread.
#pragma once

#include <cstdint>

// Data a slot holds at most: slot 0 39999 bytes, slot 1 19999.
inline constexpr int32_t kContentSlotBytes[2] = {39999, 19999};
inline constexpr int32_t kContentNameChars = 29;

// Slot 0 or 1 with a length it holds: keeps owner, name (cut to 29 characters), a copy of the
// data and the length; 0. Anything else: -1, the slot unchanged.
int32_t MH_cntStore(int32_t slot, int32_t owner, const char* name, const void* data,
                    int32_t length);
// The slot's length; 0 for another slot.
int32_t MH_cntGetSize(int32_t slot, int32_t owner);
// Copies the slot's data into buffer, at most size bytes; answers the bytes copied (0 for an
// empty or unknown slot).
int32_t MH_cntRead(int32_t slot, int32_t owner, int32_t size, void* buffer);
// A slot that holds data: its name cut to length - 1 characters and ended; true. Otherwise
// false.
bool MH_cntGetSlotName(int32_t slot, int32_t owner, char* buffer, int32_t length);
// Empties the slot; false for another slot.
bool MH_cntClear(int32_t slot, int32_t owner);
// Sets the slot's flag when both slot numbers are 0 or both 1: 1; otherwise -4.
int32_t MH_cntSetFlag(int32_t slot, int32_t owner, int32_t slotAgain, int32_t word);
// 0 with *out = 0 when the slot's flag is set; otherwise -1.
int32_t MH_cntGetFlag(int32_t slot, int32_t owner, int32_t* out);

// Mode 0 "Image Mode", 1 "Sound Mode"; kinds 0 "LOMA IMAGE...", 1 "LOMA MOLLODY", 2 "LOMA
// VOICE": written (cut to size - 1 and ended) for those, nothing for others; true either way.
bool MH_cntGetModeName(int32_t word, int32_t mode, char* buffer, int32_t size);
bool MH_cntGetServiceName(int32_t kind, char* buffer, int32_t size);
int32_t MH_cntGetModeCount();                   // 3
int32_t MH_cntMapKind(int32_t kind);            // 0 -> 0, 1 -> 1, else -1
int32_t MH_cntGetKindCode(int32_t kind);        // 0 -> 0, 1 -> 3, 2 -> 5, else -1
int32_t MH_cntGetMaxSize(int32_t a, int32_t b); // 100000
int32_t MH_cntGetNameSize();                    // 29
int32_t MH_cntGetValue120();
int32_t MH_cntGetValue98();
int32_t MH_cntGetValue5(int32_t word);
int32_t MH_cntGetValue1(int32_t word);
bool MH_cntIsSupported(int32_t word);
bool MH_cntIsReady(int32_t a, int32_t b);
void MH_cntNotify();

// Both slots empty, flags clear (tests).
void contentSlotsReset();
