// Class-file parsing into the records of vm/class_records.h, with every length, index and tag
// checked and every method's code checked (vm/bytecode.h), because class files come from
// archives that anyone can write.
#pragma once

#include <cstdint>

struct ClassSlot;

// Parses `bytes` into `cls` (a zeroed record). `expectedName` (or null) is the name the class
// was asked for. Answers 0, or the exception class name to throw ("java/lang/
// VirtualMachineError"); the reason is in classFileError() and is printed.
const char* parseClassFile(ClassSlot* cls, const uint8_t* bytes, uint32_t length,
                           const char* expectedName);
const char* classFileError();
// Set by the fuzzer and the scanners to keep refusals off the console.
extern bool classFileQuiet;

// Host memory of loaded classes: zeroed, kept until classStoreReset (every boot). Running
// out is fatal.
void* classAlloc(uint64_t bytes);
void classStoreReset();

// Whether text is a valid field descriptor ("I", "[J", "Ljava/lang/String;") or method
// descriptor ("(I[B)V").
bool isFieldDescriptor(const char* text, uint32_t length);
bool isMethodDescriptor(const char* text, uint32_t length);
