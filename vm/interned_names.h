// Interned names and member keys: equal texts are one pointer, so classes, fields and
// methods compare by pointer. The class image brings static tables; texts met at run time go
// into dynamic tables made at every boot.
#pragma once

#include <cstdint>

struct HashSet;

// Uses the image's static tables (either may be null) and makes the dynamic ones.
void internInit(HashSet* imageNames, HashSet* imageKeys);
// Frees the dynamic tables and their texts.
void internShutdown();

const char* internName(const char* name);
const char* internName(const char* bytes, uint32_t length);
// The text before the last '/', interned; null when there is none.
const char* internPackage(const char* className);
// A class-file Utf8 constant (u2 big-endian length, then the bytes), interned as raw bytes so
// that distinct non-ASCII names stay distinct.
const char* internUtf8Name(const uint8_t* constant);
const char* internKeyString(const char* key);
const char* internKeyUtf8(const uint8_t* descriptor, const uint8_t* name);

// Well-known keys, interned at every boot.
extern const char* keyInit;   // "()V+<init>"
extern const char* keyRun;    // "()V+run"
extern const char* keyClinit; // "()V+<clinit>"

// The dynamic table of names (tests read it).
HashSet* internDynamicNames();
