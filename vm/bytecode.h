// Bytecode facts shared by the loader's code check, the image tool and the interpreter:
// opcode numbers and names (from the table in vm/opcodes.h), instruction lengths, and the
// load-time check that keeps every instruction inside its frame (the JVM specification,
// chapter 6, gives the standard set).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vm/opcodes.h"

struct ConstantPool;

enum Opcode : uint8_t {
#define HM_OPCODE_ENUM(E, name, code, length, pop, push, handler) OP_##E = code,
    HM_OPCODES(HM_OPCODE_ENUM)
#undef HM_OPCODE_ENUM
};

// Mnemonic of an opcode ("getfield_quick"); "invalid" for unassigned ones.
const char* opcodeName(uint8_t op);

// Length of the instruction at pc, or 0 when it is malformed or runs past `length` (switch
// padding counts from the code start, which is 4-byte aligned).
uint32_t instructionLength(const uint8_t* code, uint32_t length, uint32_t pc);

inline uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
// Quick forms keep their 16-bit operand in the host's byte order (the loader and the image
// tool rewrite it so), which the interpreter reads without swapping.
inline uint16_t readQuickU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int16_t readS16(const uint8_t* p) {
    return int16_t(readU16(p));
}
inline int32_t readS32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
inline uint32_t switchOperands(uint32_t pc) {
    return (pc + 4) & ~3u;
}

// Quickening: the one set of rules by which the loader (on an instruction's first execution)
// and the image tool (for the whole class image) rewrite a standard instruction that names a
// pool entry into its quick form.
struct QuickFacts {
    bool wide = false;        // getstatic..putfield: a field of type J or D
    bool initialised = false; // getstatic, putstatic, invokestatic, new: the class is ready
    uint32_t operand = 0;     // the quick form's 16-bit operand: pool index or field offset
    uint32_t argBytes = 0;    // invokevirtual: the resolved method's argument bytes
    uint32_t vtableIndex = 0; // invokevirtual: its vtable index
};
// Whether invokevirtual's quick form carries its method as (argument bytes - 4, vtable index)
// bytes rather than as a pool index (invokevirtual_quick_w).
inline bool vtableOperandsFit(uint32_t argBytes, uint32_t vtableIndex) {
    return argBytes >= 4 && argBytes < 260 && vtableIndex < 256;
}
// Rewrites the instruction at `at` (opcode 178-185, 187, 189, 192, 193 or 197) into its quick
// form; false, with nothing changed, when the operand does not fit.
bool quickenInstruction(uint8_t* at, const QuickFacts& facts);
// The standard opcode a quick or paired form stands for (the listing's name); others unchanged.
uint8_t standardOpcode(uint8_t op);
// The load a paired form starts with; other opcodes unchanged.
uint8_t pairedLoad(uint8_t op);
// Rewrites each load in code checked by checkCode whose next instruction a paired form runs
// too (a getfield after aload_n, if_icmplt after an int load or constant, an array load
// after iload) into that form.
void pairInstructions(uint8_t* code, uint32_t length);

// Argument words of a method descriptor ("(IJ[B)V" gives 4), stopping at ')'.
uint32_t countArgWords(const char* descriptor);
// Words of the value a field or return descriptor names: 0 for V, 2 for J and D, else 1.
uint32_t descriptorWords(char first);

struct CodeHandler {
    uint32_t start, end, handler;
};

// Checks one method's code as loaded from a class file (standard opcodes only): lengths,
// constant-pool indexes and tags, local indexes, branch and handler targets, and the operand
// stack depth at every instruction against maxStackWords. Answers null or the reason.
// returnPoints gets the instruction after every jsr with the stack depth there, as
// pc << 16 | depth in pc order: the only places a ret may go (isReturnPoint).
const char* checkCode(const uint8_t* code, uint32_t length, uint32_t maxStackWords,
                      uint32_t maxLocalsWords, const ConstantPool* pool,
                      const CodeHandler* handlers, uint32_t handlerCount,
                      std::vector<uint32_t>* returnPoints);

// The locals (in words) that code checked by checkCode may read at `at` before writing them:
// one flag per word of maxLocalsWords, in `live`. The others are dead there, and a collector
// that keeps what they hold keeps garbage. Exception edges count (every handler of a range
// is a successor of each instruction in it), and a ret may go to any return point.
void liveLocalsAt(const uint8_t* code, uint32_t length, uint32_t maxLocalsWords,
                  const CodeHandler* handlers, uint32_t handlerCount, uint32_t at,
                  std::vector<bool>* live);

// Whether a ret at stack depth depthWords may go to code offset target. returnPoints is a
// method's table (MethodRecord::returnPoints: the count, then checkCode's entries) or null.
bool isReturnPoint(const uint32_t* returnPoints, uint32_t target, uint32_t depthWords);
