// Bytecode facts shared by the loader's code check, the image tool and the interpreter:
// opcode numbers and names, instruction lengths, and the load-time check that keeps every
// instruction inside its frame (the JVM specification, chapter 6, gives the standard set).
#pragma once

#include <cstdint>
#include <vector>

struct ConstantPool;

enum Opcode : uint8_t {
    OP_LDC = 18,
    OP_LDC_W = 19,
    OP_LDC2_W = 20,
    OP_IINC = 132,
    OP_GOTO = 167,
    OP_JSR = 168,
    OP_RET = 169,
    OP_TABLESWITCH = 170,
    OP_LOOKUPSWITCH = 171,
    OP_GETSTATIC = 178,
    OP_PUTSTATIC = 179,
    OP_GETFIELD = 180,
    OP_PUTFIELD = 181,
    OP_INVOKEVIRTUAL = 182,
    OP_INVOKESPECIAL = 183,
    OP_INVOKESTATIC = 184,
    OP_INVOKEINTERFACE = 185,
    OP_NEW = 187,
    OP_NEWARRAY = 188,
    OP_ANEWARRAY = 189,
    OP_CHECKCAST = 192,
    OP_INSTANCEOF = 193,
    OP_WIDE = 196,
    OP_MULTIANEWARRAY = 197,
    OP_GOTO_W = 200,
    OP_JSR_W = 201,
    OP_BREAKPOINT = 202,
    // Quick forms (the class image uses them; loaded code is rewritten into them).
    OP_GETFIELD_QUICK = 208,
    OP_PUTFIELD_QUICK = 209,
    OP_GETFIELD2_QUICK = 210,
    OP_PUTFIELD2_QUICK = 211,
    OP_GETSTATIC_QUICK = 212,
    OP_PUTSTATIC_QUICK = 213,
    OP_GETSTATIC2_QUICK = 214,
    OP_PUTSTATIC2_QUICK = 215,
    OP_INVOKEVIRTUAL_QUICK = 216,
    OP_INVOKESPECIAL_QUICK = 217,
    OP_INVOKESTATIC_QUICK = 219,
    OP_INVOKEINTERFACE_QUICK = 220,
    OP_NEW_QUICK = 223,
    OP_ANEWARRAY_QUICK = 224,
    OP_MULTIANEWARRAY_QUICK = 225,
    OP_CHECKCAST_QUICK = 226,
    OP_INSTANCEOF_QUICK = 227,
    OP_INVOKEVIRTUAL_QUICK_W = 228,
    OP_GETSTATIC_QUICK_INIT = 231,
    OP_GETSTATIC2_QUICK_INIT = 232,
    OP_PUTSTATIC_QUICK_INIT = 233,
    OP_PUTSTATIC2_QUICK_INIT = 234,
    OP_NEW_QUICK_INIT = 235,
    OP_INVOKESTATIC_QUICK_INIT = 236,
    OP_ANEWARRAY_IMAGE_QUICK = 237,
};

// Mnemonic of an opcode ("getfield_quick"); "invalid" for unassigned ones.
const char* opcodeName(uint8_t op);

// Length of the instruction at pc, or 0 when it is malformed or runs past `length` (switch
// padding counts from the code start, which is 4-byte aligned).
uint32_t instructionLength(const uint8_t* code, uint32_t length, uint32_t pc);

inline uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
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

// Whether a ret at stack depth depthWords may go to code offset target. returnPoints is a
// method's table (MethodRecord::returnPoints: the count, then checkCode's entries) or null.
bool isReturnPoint(const uint32_t* returnPoints, uint32_t target, uint32_t depthWords);
