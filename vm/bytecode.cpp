/*
 * Knows the shape of every bytecode instruction and uses it to check, rewrite and analyse method
 * code. checkCode accepts only standard opcodes and proves instruction boundaries, operands and
 * stack depths; it also lists the places a ret may go to, which isReturnPoint looks up later.
 * quickenInstruction and pairInstructions then replace opcodes in place without changing any
 * instruction's length, and pairedLoad and standardOpcode map them back. liveLocalsAt works out
 * which local words may still be read from a given instruction. All of these walk the code with
 * instructionLength, where 0 means malformed.
 */
#include "vm/bytecode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vm/class_records.h"

namespace {

// Length 0: variable or special. pop/push in words; -1: depends on operands.
struct OpInfo {
    const char* name;
    int8_t length;
    int8_t pop;
    int8_t push;
    bool known;
};

// The length 0 makes instructionLength reject an opcode that has no table entry.
constexpr OpInfo kInvalid = {"invalid", 0, 0, 0, false};

// Built at compile time: every slot starts as invalid, then the HM_OPCODES list fills in the
// opcodes it names. The handler column is not used here.
struct OpTable {
    OpInfo ops[256];
    constexpr OpTable() : ops() {
        for (auto& op : ops) {
            op = kInvalid;
        }
#define HM_OPCODE_INFO(E, name, code, length, pop, push, handler)                                  \
    ops[code] = {#name, length, pop, push, true};
        HM_OPCODES(HM_OPCODE_INFO)
#undef HM_OPCODE_INFO
    }
};
constexpr OpTable kOps;

// The code check and the lengths need every standard opcode.
constexpr bool standardSetComplete() {
    // Opcodes 0 to 201 must all be present except 186, which the checker refuses as invalid.
    for (int op = 0; op <= 201; op++) {
        if (op != 186 && !kOps.ops[op].known) {
            return false;
        }
    }
    return true;
}
static_assert(standardSetComplete(), "the opcode table lacks a standard opcode");

bool isLoadOrStore(uint8_t op) {
    // 21 to 25 are iload, lload, fload, dload, aload; 54 to 58 are the stores in the same order.
    return (op >= 21 && op <= 25) || (op >= 54 && op <= 58);
}
bool isWideLocal(uint8_t op) {
    // lload, dload, lstore and dstore: the value takes two local words, the named one and the
    // next.
    return op == 22 || op == 24 || op == 55 || op == 57;
}

} // namespace

const char* opcodeName(uint8_t op) {
    return kOps.ops[op].name;
}

// Rewrites one instruction to its resolved form. On false nothing has been written, so the
// standard instruction is still intact and can be executed again the slow way.
bool quickenInstruction(uint8_t* at, const QuickFacts& f) {
    uint8_t op = at[0];
    uint8_t quick;
    switch (op) {
    case OP_GETSTATIC:
        // While the class is not yet initialised the _INIT form is chosen. The same split applies
        // to putstatic, invokestatic and new.
        quick = f.wide ? (f.initialised ? OP_GETSTATIC2_QUICK : OP_GETSTATIC2_QUICK_INIT)
                       : (f.initialised ? OP_GETSTATIC_QUICK : OP_GETSTATIC_QUICK_INIT);
        break;
    case OP_PUTSTATIC:
        quick = f.wide ? (f.initialised ? OP_PUTSTATIC2_QUICK : OP_PUTSTATIC2_QUICK_INIT)
                       : (f.initialised ? OP_PUTSTATIC_QUICK : OP_PUTSTATIC_QUICK_INIT);
        break;
    case OP_GETFIELD: quick = f.wide ? OP_GETFIELD2_QUICK : OP_GETFIELD_QUICK; break;
    case OP_PUTFIELD: quick = f.wide ? OP_PUTFIELD2_QUICK : OP_PUTFIELD_QUICK; break;
    case OP_INVOKEVIRTUAL:
        // The short form packs both numbers into the two operand bytes: 12 argument bytes and
        // vtable index 7 are stored as 8 and 7. It returns here because f.operand plays no part in
        // it; when the numbers do not fit, the _W form takes f.operand like the other
        // instructions.
        if (vtableOperandsFit(f.argBytes, f.vtableIndex)) {
            at[1] = uint8_t(f.argBytes - 4);
            at[2] = uint8_t(f.vtableIndex);
            at[0] = OP_INVOKEVIRTUAL_QUICK;
            return true;
        }
        quick = OP_INVOKEVIRTUAL_QUICK_W;
        break;
    case OP_INVOKESPECIAL: quick = OP_INVOKESPECIAL_QUICK; break;
    case OP_INVOKESTATIC:
        quick = f.initialised ? OP_INVOKESTATIC_QUICK : OP_INVOKESTATIC_QUICK_INIT;
        break;
    case OP_INVOKEINTERFACE: quick = OP_INVOKEINTERFACE_QUICK; break;
    case OP_NEW: quick = f.initialised ? OP_NEW_QUICK : OP_NEW_QUICK_INIT; break;
    case OP_ANEWARRAY: quick = OP_ANEWARRAY_QUICK; break;
    case OP_CHECKCAST: quick = OP_CHECKCAST_QUICK; break;
    case OP_INSTANCEOF: quick = OP_INSTANCEOF_QUICK; break;
    case OP_MULTIANEWARRAY: quick = OP_MULTIANEWARRAY_QUICK; break;
    default: return false;
    }
    // The operand has to fit the two bytes after the opcode. Otherwise the instruction stays as it
    // is.
    if (f.operand > 0xFFFF) {
        return false;
    }
    uint16_t operand = uint16_t(f.operand);
    // Stored in the host's byte order, unlike the big-endian operands of a class file, and through
    // memcpy because the address may be odd. Bytes from at + 3 on are untouched, so multianewarray
    // keeps its dimension count.
    std::memcpy(at + 1, &operand, 2);
    at[0] = quick;
    return true;
}

// Gives the first instruction of a pair, the one whose operands follow the opcode byte. Opcodes
// that are not pairs come back unchanged.
uint8_t pairedLoad(uint8_t op) {
    switch (op) {
    case OP_ALOAD_0_GETFIELD: return OP_ALOAD_0;
    case OP_ALOAD_1_GETFIELD: return OP_ALOAD_1;
    case OP_ALOAD_2_GETFIELD: return OP_ALOAD_2;
    case OP_ALOAD_3_GETFIELD: return OP_ALOAD_3;
    case OP_ILOAD_IF_ICMPLT:
    case OP_ILOAD_IALOAD:
    case OP_ILOAD_BALOAD:
    case OP_ILOAD_AALOAD: return OP_ILOAD;
    case OP_ILOAD_0_IF_ICMPLT: return OP_ILOAD_0;
    case OP_ILOAD_1_IF_ICMPLT: return OP_ILOAD_1;
    case OP_ILOAD_2_IF_ICMPLT: return OP_ILOAD_2;
    case OP_ILOAD_3_IF_ICMPLT: return OP_ILOAD_3;
    case OP_BIPUSH_IF_ICMPLT: return OP_BIPUSH;
    case OP_SIPUSH_IF_ICMPLT: return OP_SIPUSH;
    case OP_LDC_IF_ICMPLT: return OP_LDC;
    default: return op;
    }
}

// Only the opcode byte of the first instruction changes. For aload_0, getfield the bytes 2A B4 00
// 05 keep B4 00 05, so a branch straight to the getfield still finds a complete instruction, and
// all offsets and handler ranges stay right.
void pairInstructions(uint8_t* code, uint32_t length) {
    for (uint32_t pc = 0, n; pc < length && (n = instructionLength(code, length, pc)) != 0;
         pc += n) {
        // The last instruction has no follower to pair with, and reading one would pass the end of
        // the code.
        if (pc + n >= length) {
            break;
        }
        uint8_t op = code[pc];
        uint8_t next = code[pc + n];
        uint8_t paired = op;
        if (next == OP_GETFIELD && op >= OP_ALOAD_0 && op <= OP_ALOAD_3) {
            // Needs the four paired opcodes to be consecutive and in the order of aload_0 to
            // aload_3.
            paired = uint8_t(OP_ALOAD_0_GETFIELD + (op - OP_ALOAD_0));
        } else if (next == OP_IF_ICMPLT) {
            switch (op) {
            case OP_ILOAD: paired = OP_ILOAD_IF_ICMPLT; break;
            case OP_ILOAD_0: paired = OP_ILOAD_0_IF_ICMPLT; break;
            case OP_ILOAD_1: paired = OP_ILOAD_1_IF_ICMPLT; break;
            case OP_ILOAD_2: paired = OP_ILOAD_2_IF_ICMPLT; break;
            case OP_ILOAD_3: paired = OP_ILOAD_3_IF_ICMPLT; break;
            case OP_BIPUSH: paired = OP_BIPUSH_IF_ICMPLT; break;
            case OP_SIPUSH: paired = OP_SIPUSH_IF_ICMPLT; break;
            case OP_LDC: paired = OP_LDC_IF_ICMPLT; break;
            default: break;
            }
        } else if (op == OP_ILOAD && next == OP_IALOAD) {
            paired = OP_ILOAD_IALOAD;
        } else if (op == OP_ILOAD && next == OP_BALOAD) {
            paired = OP_ILOAD_BALOAD;
        } else if (op == OP_ILOAD && next == OP_AALOAD) {
            paired = OP_ILOAD_AALOAD;
        }
        code[pc] = paired;
    }
}

// Undoes pairing first, then quickening. Only the opcode is recovered: the operand bytes of a
// quickened instruction still hold what quickenInstruction stored there.
uint8_t standardOpcode(uint8_t op) {
    op = pairedLoad(op);
    switch (op) {
    case OP_GETFIELD_QUICK:
    case OP_GETFIELD2_QUICK: return OP_GETFIELD;
    case OP_PUTFIELD_QUICK:
    case OP_PUTFIELD2_QUICK: return OP_PUTFIELD;
    case OP_GETSTATIC_QUICK:
    case OP_GETSTATIC2_QUICK:
    case OP_GETSTATIC_QUICK_INIT:
    case OP_GETSTATIC2_QUICK_INIT: return OP_GETSTATIC;
    case OP_PUTSTATIC_QUICK:
    case OP_PUTSTATIC2_QUICK:
    case OP_PUTSTATIC_QUICK_INIT:
    case OP_PUTSTATIC2_QUICK_INIT: return OP_PUTSTATIC;
    case OP_INVOKEVIRTUAL_QUICK:
    case OP_INVOKEVIRTUAL_QUICK_W: return OP_INVOKEVIRTUAL;
    case OP_INVOKESPECIAL_QUICK: return OP_INVOKESPECIAL;
    case OP_INVOKESTATIC_QUICK:
    case OP_INVOKESTATIC_QUICK_INIT: return OP_INVOKESTATIC;
    case OP_INVOKEINTERFACE_QUICK: return OP_INVOKEINTERFACE;
    case OP_NEW_QUICK:
    case OP_NEW_QUICK_INIT: return OP_NEW;
    case OP_ANEWARRAY_QUICK:
    case OP_ANEWARRAY_IMAGE_QUICK: return OP_ANEWARRAY;
    case OP_MULTIANEWARRAY_QUICK: return OP_MULTIANEWARRAY;
    case OP_CHECKCAST_QUICK: return OP_CHECKCAST;
    case OP_INSTANCEOF_QUICK: return OP_INSTANCEOF;
    default: return op;
    }
}

// Counts the argument words of a method descriptor, without any receiver.
// "(I[JLjava/lang/String;D)V" gives 1 + 1 + 1 + 2 = 5. Reading stops at the closing parenthesis,
// so a "descriptor+name" key can be passed as it is.
uint32_t countArgWords(const char* d) {
    uint32_t words = 0;
    if (*d == '(') {
        d++;
    }
    while (*d && *d != ')') {
        char c = *d++;
        if (c == 'J' || c == 'D') {
            words += 2;
            continue;
        }
        // An array is one reference whatever it holds: the loop below consumes its brackets and
        // element type, so the J of "[J" is not counted as a long.
        words += 1;
        while (c == '[') {
            c = *d++;
        }
        if (c == 'L') {
            while (*d && *d != ';') {
                d++;
            }
            if (*d) {
                d++;
            }
        }
    }
    return words;
}

// Needs only the first character of a field or return type: 0 words for void, 2 for long and
// double, 1 for everything else, arrays included.
uint32_t descriptorWords(char first) {
    if (first == 'V') {
        return 0;
    }
    return (first == 'J' || first == 'D') ? 2 : 1;
}

// Answers 0 for an unknown opcode, a malformed operand or an instruction that runs past the end. A
// caller that walks the code must test for 0, or its loop would never advance.
uint32_t instructionLength(const uint8_t* code, uint32_t length, uint32_t pc) {
    if (pc >= length) {
        return 0;
    }
    uint8_t op = code[pc];
    uint64_t n = 0;
    if (op == OP_TABLESWITCH) {
        uint64_t base = switchOperands(pc);
        if (base + 12 > length) {
            return 0;
        }
        int32_t low = readS32(code + base + 4), high = readS32(code + base + 8);
        if (high < low) {
            return 0;
        }
        // With pc 5, operands at 8, low 0 and high 2 this is 8 + 12 + 3 * 4 - 5 = 27 bytes,
        // padding included. The 64-bit arithmetic holds even the widest range of keys, so an
        // absurd table fails the length test at the end instead of wrapping to a small number.
        n = base + 12 + (uint64_t(int64_t(high) - low + 1) * 4) - pc;
    } else if (op == OP_LOOKUPSWITCH) {
        uint64_t base = switchOperands(pc);
        if (base + 8 > length) {
            return 0;
        }
        int32_t pairs = readS32(code + base + 4);
        if (pairs < 0) {
            return 0;
        }
        // Each pair is a key and an offset of 4 bytes each: with pc 5, operands at 8 and 2 pairs,
        // 8 + 8 + 16 - 5 = 27.
        n = base + 8 + uint64_t(pairs) * 8 - pc;
    } else if (op == OP_WIDE) {
        if (pc + 1 >= length) {
            return 0;
        }
        uint8_t inner = code[pc + 1];
        if (inner == OP_IINC) {
            // The wide prefix, the opcode, a two-byte index and a two-byte constant. The other
            // wide forms have no constant and take 4.
            n = 6;
        } else if (isLoadOrStore(inner) || inner == OP_RET) {
            n = 4;
        } else {
            return 0;
        }
    } else {
        n = uint64_t(kOps.ops[op].length);
        if (n == 0) {
            return 0;
        }
    }
    return pc + n <= length ? uint32_t(n) : 0;
}

namespace {

// Working state of one checkCode call. scan must succeed before flow runs, because flow reads
// operands and follows branches without testing them again. Only the depth of the stack is
// tracked, not the types of the values on it.
struct Checker {
    const uint8_t* code;
    uint32_t length;
    uint32_t maxStack;
    uint32_t maxLocals;
    const ConstantPool* pool;
    std::vector<uint8_t> starts;      // 1 at every instruction start
    std::vector<int32_t> depth;       // -1 until reached
    std::vector<uint8_t> returnPoint; // 1 after every jsr
    std::vector<uint32_t> work;
    uint32_t rets = 0;
    const char* error = nullptr;

    // Index 0 and indexes past the pool give tag 0, which matches none of the expected constants.
    // The top bit of the stored tag is masked off before comparing.
    uint8_t tag(uint32_t index) const {
        return index > 0 && index < pool->count ? pool->tags[index] & 0x7F : 0;
    }

    // Returns false so that a check can end in "condition || fail(...)". The first reason is the
    // one kept.
    bool fail(const char* why) {
        if (!error) {
            error = why;
        }
        return false;
    }

    bool local(uint32_t index, bool twoWords) {
        // A long or double needs its second word inside the frame too: with maxLocals 4 it may
        // start at index 2, but not at 3.
        uint64_t top = uint64_t(index) + (twoWords ? 2 : 1);
        return top <= maxLocals || fail("local variable index out of range");
    }

    // Uses starts, so it gives right answers only after the first loop of scan has marked every
    // instruction.
    bool target(int64_t t) {
        return (t >= 0 && t < int64_t(length) && starts[size_t(t)]) ||
               fail("branch target outside the code or inside an instruction");
    }

    const char* memberDescriptor(uint32_t cpIndex) const {
        // The low half of a member reference is the index of its name-and-type entry. The caller
        // must have checked the tag of cpIndex first.
        uint32_t nat = pool->entries[cpIndex].refIndexes & 0xFFFF;
        return pool->entries[nat].name; // "descriptor+name"
    }

    // First pass: instruction boundaries and the operands that need no flow information.
    bool scan() {
        for (uint32_t pc = 0; pc < length;) {
            uint32_t n = instructionLength(code, length, pc);
            if (n == 0) {
                return fail(code[pc] >= OP_BREAKPOINT || code[pc] == 186
                                ? "invalid opcode"
                                : "malformed or truncated instruction");
            }
            uint8_t op = code[pc];
            // Refuses the opcodes above the standard set although the table knows lengths for some
            // of them: quick and paired forms may enter the code only through this file's own
            // rewriting, after the check.
            if (op >= OP_BREAKPOINT || op == 186) {
                return fail("invalid opcode");
            }
            starts[pc] = 1;
            pc += n;
        }
        // A second loop is needed because a forward branch can be judged only once the instruction
        // starts behind it are known.
        for (uint32_t pc = 0; pc < length; pc += instructionLength(code, length, pc)) {
            if (!operands(pc)) {
                return false;
            }
        }
        return true;
    }

    bool operands(uint32_t pc) {
        const uint8_t* p = code + pc;
        uint8_t op = p[0];
        switch (op) {
        case OP_LDC:
        case OP_LDC_W: {
            uint32_t i = op == OP_LDC ? p[1] : readU16(p + 1);
            uint8_t t = tag(i);
            if (t == CP_CLASS) {
                return fail("ldc of a class constant is not supported");
            }
            return t == CP_INTEGER || t == CP_FLOAT || t == CP_STRING ||
                   fail("ldc of a constant that is not int, float or String");
        }
        case OP_LDC2_W: {
            uint8_t t = tag(readU16(p + 1));
            return t == CP_LONG || t == CP_DOUBLE ||
                   fail("ldc2_w of a constant that is not long or double");
        }
        case OP_IINC: return local(p[1], false);
        case OP_RET: return local(p[1], false);
        // Covers wide iinc and wide ret as well: isWideLocal is false for them, so they need one
        // word.
        case OP_WIDE: return local(readU16(p + 2), isWideLocal(p[1]));
        case OP_GETSTATIC:
        case OP_PUTSTATIC:
        case OP_GETFIELD:
        case OP_PUTFIELD:
            return tag(readU16(p + 1)) == CP_FIELDREF ||
                   fail("field instruction without a Fieldref");
        case OP_INVOKEVIRTUAL:
        case OP_INVOKESPECIAL:
        case OP_INVOKESTATIC: {
            uint32_t i = readU16(p + 1);
            uint8_t t = tag(i);
            if (t == CP_INTERFACE_METHODREF) {
                return fail(
                    "invoke of an interface method other than invokeinterface is not supported");
            }
            if (t != CP_METHODREF) {
                return fail("invoke without a Methodref");
            }
            const char* key = memberDescriptor(i);
            const char* name = std::strchr(key, '+') + 1;
            // No instruction may call <clinit>, and only invokespecial may call <init>.
            if (std::strcmp(name, "<clinit>") == 0 ||
                (op != OP_INVOKESPECIAL && std::strcmp(name, "<init>") == 0)) {
                return fail("invoke of an initialiser by the wrong instruction");
            }
            return true;
        }
        case OP_INVOKEINTERFACE: {
            uint32_t i = readU16(p + 1);
            if (tag(i) != CP_INTERFACE_METHODREF) {
                return fail("invokeinterface without an InterfaceMethodref");
            }
            const char* key = memberDescriptor(i);
            if (std::strchr(key, '+')[1] == '<') {
                return fail("invokeinterface of an initialiser");
            }
            // The count byte includes the receiver: for "(IJ)V" it must be 3 + 1 = 4. The byte
            // after it must be 0.
            return (p[3] == countArgWords(key) + 1 && p[4] == 0) ||
                   fail("invokeinterface with a wrong argument count");
        }
        case OP_NEW:
        case OP_ANEWARRAY:
        case OP_CHECKCAST:
        case OP_INSTANCEOF:
        case OP_MULTIANEWARRAY: {
            uint32_t i = readU16(p + 1);
            if (tag(i) != CP_CLASS) {
                return fail("class instruction without a Class constant");
            }
            const char* name = pool->entries[i].name;
            if (op == OP_NEW && name[0] == '[') {
                return fail("new of an array class");
            }
            if (op == OP_ANEWARRAY) {
                uint32_t dims = 0;
                while (name[dims] == '[') {
                    dims++;
                }
                // The new array has one dimension more than its element class, so an element of
                // 254 dimensions still gives a legal 255.
                return dims < 255 || fail("array class of more than 255 dimensions");
            }
            if (op == OP_MULTIANEWARRAY) {
                uint32_t dims = 0;
                while (name[dims] == '[') {
                    dims++;
                }
                // The instruction may create fewer dimensions than the class has, but at least
                // one: "[[I" allows 1 or 2.
                return (p[3] >= 1 && p[3] <= dims) || fail("multianewarray with bad dimensions");
            }
            return true;
        }
        case OP_NEWARRAY: return (p[1] >= 4 && p[1] <= 11) || fail("newarray of an unknown type");
        case OP_TABLESWITCH: {
            // The table can be read without further tests, since scan already got a length for
            // this instruction, which proves low <= high and that every entry lies inside the
            // code.
            uint32_t base = switchOperands(pc);
            int32_t low = readS32(code + base + 4), high = readS32(code + base + 8);
            if (!target(int64_t(pc) + readS32(code + base))) {
                return false;
            }
            // The 64-bit counter avoids overflow when the keys span most of the int range.
            for (int64_t k = 0; k <= int64_t(high) - low; k++) {
                if (!target(int64_t(pc) + readS32(code + base + 12 + k * 4))) {
                    return false;
                }
            }
            return true;
        }
        case OP_LOOKUPSWITCH: {
            uint32_t base = switchOperands(pc);
            int32_t pairs = readS32(code + base + 4);
            if (!target(int64_t(pc) + readS32(code + base))) {
                return false;
            }
            for (int32_t k = 0; k < pairs; k++) {
                const uint8_t* pair = code + base + 8 + size_t(k) * 8;
                // Keys must rise strictly, so a duplicate is refused as well.
                if (k > 0 && readS32(pair) <= readS32(pair - 8)) {
                    return fail("lookupswitch keys not sorted");
                }
                if (!target(int64_t(pc) + readS32(pair + 4))) {
                    return false;
                }
            }
            return true;
        }
        default: break;
        }
        // Covers the conditional branches, goto and jsr, then ifnull and ifnonnull. Offsets count
        // from the opcode itself, not from the next instruction.
        if ((op >= 153 && op <= 168) || op == 198 || op == 199) {
            return target(int64_t(pc) + readS16(p + 1));
        }
        if (op == OP_GOTO_W || op == OP_JSR_W) {
            return target(int64_t(pc) + readS32(p + 1));
        }
        if (isLoadOrStore(op)) {
            return local(p[1], isWideLocal(op));
        }
        if (op >= 26 && op <= 45) { // xload_n
            // The opcodes come in groups of four slots per type, in the order int, long, float,
            // double, reference. Opcode 31 gives 5, so kind 1 and slot 1: lload_1.
            uint32_t kind = (op - 26) / 4;
            return local((op - 26) % 4, kind == 1 || kind == 3);
        }
        if (op >= 59 && op <= 78) { // xstore_n
            // Same grouping as the loads: opcode 73 gives 14, so kind 3 and slot 2, which is
            // dstore_2 and needs words 2 and 3.
            uint32_t kind = (op - 59) / 4;
            return local((op - 59) % 4, kind == 1 || kind == 3);
        }
        return true;
    }

    // Starts from the table and replaces the numbers that depend on operands. Safe to call only
    // after scan, since descriptors are read without checking the tags.
    void effect(uint32_t pc, int32_t& pop, int32_t& push) const {
        const uint8_t* p = code + pc;
        uint8_t op = p[0];
        pop = kOps.ops[op].pop;
        push = kOps.ops[op].push;
        switch (op) {
        case OP_GETSTATIC:
        case OP_PUTSTATIC:
        case OP_GETFIELD:
        case OP_PUTFIELD: {
            int32_t size = int32_t(descriptorWords(memberDescriptor(readU16(p + 1))[0]));
            // For a long field, getfield pops the object and pushes 2 words; putfield pops 1 + 2 =
            // 3 and pushes none.
            pop = op == OP_GETSTATIC   ? 0
                  : op == OP_PUTSTATIC ? size
                  : op == OP_GETFIELD  ? 1
                                       : 1 + size;
            push = (op == OP_GETSTATIC || op == OP_GETFIELD) ? size : 0;
            break;
        }
        case OP_INVOKEVIRTUAL:
        case OP_INVOKESPECIAL:
        case OP_INVOKESTATIC:
        case OP_INVOKEINTERFACE: {
            const char* key = memberDescriptor(readU16(p + 1));
            // An invokevirtual of "(IJ)D" pops 3 argument words and the receiver, 4 in all, and
            // pushes 2.
            pop = int32_t(countArgWords(key)) + (op == OP_INVOKESTATIC ? 0 : 1);
            push = int32_t(descriptorWords(std::strchr(key, ')')[1]));
            break;
        }
        // Pops one length for each dimension; the push count stays the one from the table.
        case OP_MULTIANEWARRAY: pop = p[3]; break;
        case OP_WIDE: {
            uint8_t inner = p[1];
            pop = kOps.ops[inner].pop;
            push = kOps.ops[inner].push;
            break;
        }
        default: break;
        }
    }

    // Records the depth at the first visit and queues the instruction; a later visit only has to
    // agree with it. Each instruction is thus queued at most once, which makes flow end on loops.
    bool reach(uint32_t pc, int32_t d) {
        if (pc >= length) {
            return fail("execution falls off the end of the code");
        }
        if (depth[pc] < 0) {
            depth[pc] = d;
            work.push_back(pc);
            return true;
        }
        return depth[pc] == d || fail("operand stack depth differs between paths");
    }

    // Follows the code from pc 0 with an empty stack. Instructions that no path reaches get no
    // depth check and keep depth -1.
    bool flow(const CodeHandler* handlers, uint32_t handlerCount) {
        if (!reach(0, 0)) {
            return false;
        }
        while (!work.empty()) {
            uint32_t pc = work.back();
            work.pop_back();
            int32_t d = depth[pc];
            const uint8_t* p = code + pc;
            uint8_t op = p[0];
            // Looks through the prefix so that a wide ret is recognised as a ret below.
            uint8_t inner = op == OP_WIDE ? p[1] : op;
            int32_t pop, push;
            effect(pc, pop, push);
            if (d < pop) {
                return fail("operand stack underflow");
            }
            int32_t after = d - pop + push;
            // after cannot be negative here, because the underflow test has passed, so the
            // unsigned comparison is sound.
            if (uint32_t(after) > maxStack) {
                return fail("operand stack overflow");
            }
            // Any covered instruction may throw, and a handler starts with just the exception on
            // the stack, hence depth 1 whatever the depth was at the throw.
            for (uint32_t h = 0; h < handlerCount; h++) {
                if (pc >= handlers[h].start && pc < handlers[h].end) {
                    if (maxStack < 1) {
                        return fail("operand stack overflow");
                    }
                    if (!reach(handlers[h].handler, 1)) {
                        return false;
                    }
                }
            }
            uint32_t next = pc + instructionLength(code, length, pc);
            if ((op >= 153 && op <= 166) || op == 198 || op == 199) {
                if (!reach(uint32_t(int32_t(pc) + readS16(p + 1)), after) || !reach(next, after)) {
                    return false;
                }
            } else if (op == OP_GOTO || op == OP_GOTO_W) {
                int32_t off = op == OP_GOTO ? readS16(p + 1) : readS32(p + 1);
                if (!reach(uint32_t(int32_t(pc) + off), after)) {
                    return false;
                }
            } else if (op == OP_JSR || op == OP_JSR_W) {
                // Subroutines are not matched to their rets here: a ret may only go to a
                // return point whose depth equals the depth at the ret, which the interpreter
                // checks against returnPoints. So the return point is reached from the jsr
                // with the depth before it.
                int32_t off = op == OP_JSR ? readS16(p + 1) : readS32(p + 1);
                // The subroutine starts one word deeper because jsr pushes the return address,
                // while the return point gets the depth from before that push.
                if (!reach(uint32_t(int32_t(pc) + off), after) || !reach(next, d)) {
                    return false;
                }
                returnPoint[next] = 1;
            } else if (inner == OP_RET) {
                // A ret has no successor here; its possible targets were already reached through
                // the jsr instructions.
                rets++;
            } else if (op == OP_TABLESWITCH) {
                uint32_t base = switchOperands(pc);
                int32_t low = readS32(code + base + 4), high = readS32(code + base + 8);
                if (!reach(uint32_t(int32_t(pc) + readS32(code + base)), after)) {
                    return false;
                }
                for (int64_t k = 0; k <= int64_t(high) - low; k++) {
                    if (!reach(uint32_t(int32_t(pc) + readS32(code + base + 12 + k * 4)), after)) {
                        return false;
                    }
                }
            } else if (op == OP_LOOKUPSWITCH) {
                uint32_t base = switchOperands(pc);
                int32_t pairs = readS32(code + base + 4);
                if (!reach(uint32_t(int32_t(pc) + readS32(code + base)), after)) {
                    return false;
                }
                for (int32_t k = 0; k < pairs; k++) {
                    if (!reach(uint32_t(int32_t(pc) + readS32(code + base + 12 + size_t(k) * 8)),
                               after)) {
                        return false;
                    }
                }
            } else if ((op >= 172 && op <= 177) || op == 191) {
                // return, athrow: no successor
            } else if (!reach(next, after)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Returns null for acceptable code, otherwise the first reason found. returnPoints is written only
// once the flow check has passed.
const char* checkCode(const uint8_t* code, uint32_t length, uint32_t maxStackWords,
                      uint32_t maxLocalsWords, const ConstantPool* pool,
                      const CodeHandler* handlers, uint32_t handlerCount,
                      std::vector<uint32_t>* returnPoints) {
    // The upper limit also keeps every pc within 16 bits, as the packed return points need.
    if (length == 0 || length > 65535) {
        return "code length out of range";
    }
    Checker c{code, length, maxStackWords, maxLocalsWords, pool, {}, {}, {}, {}};
    c.starts.assign(length, 0);
    c.depth.assign(length, -1);
    c.returnPoint.assign(length, 0);
    if (!c.scan()) {
        return c.error;
    }
    for (uint32_t h = 0; h < handlerCount; h++) {
        const CodeHandler& e = handlers[h];
        // Ranges are half-open, so end may equal the code length; any other end must be an
        // instruction start. This comes before flow, which enters the handlers without testing
        // them.
        if (e.start >= e.end || e.end > length || e.handler >= length || !c.starts[e.start] ||
            !c.starts[e.handler] || (e.end < length && !c.starts[e.end])) {
            return "exception handler range outside the code";
        }
    }
    if (!c.flow(handlers, handlerCount)) {
        return c.error;
    }
    returnPoints->clear();
    for (uint32_t pc = 0; pc < length; pc++) {
        if (c.returnPoint[pc]) {
            // The pc goes in the high half and the depth in the low half: pc 12 with depth 3
            // becomes 0x000C0003. The rising pc leaves the list sorted, which the binary search in
            // isReturnPoint relies on.
            returnPoints->push_back(pc << 16 | uint32_t(c.depth[pc]));
        }
    }
    // Counts only a ret that the flow reached, so one in dead code does not cause this refusal.
    if (c.rets && returnPoints->empty()) {
        return "ret in a method without jsr";
    }
    return nullptr;
}

namespace {

// The local words an instruction reads (use) and writes (def), as first word and count.
struct LocalAccess {
    uint32_t index = 0;
    uint32_t words = 0;
    bool reads = false;
    bool writes = false;
};

// p is an instruction of checked code: operands are read only where the opcode has them.
LocalAccess localAccess(const uint8_t* p) {
    // Code that has been paired is understood too: a pair counts as its first instruction, and the
    // second is visited at its own pc.
    uint8_t op = pairedLoad(p[0]);
    bool wide = op == OP_WIDE;
    if (wide) {
        op = p[1];
    }
    bool indexed =
        (op >= 21 && op <= 25) || (op >= 54 && op <= 58) || op == OP_IINC || op == OP_RET;
    uint32_t index = !indexed ? 0 : wide ? readU16(p + 2) : p[1];
    // Kinds run int, long, float, double, reference from 0, so 1 and 3 are the two-word types.
    auto wideKind = [](uint32_t kind) { return kind == 1 || kind == 3; }; // l, d
    if (op >= 21 && op <= 25) {
        return {index, wideKind(op - 21u) ? 2u : 1u, true, false};
    }
    if (op >= 26 && op <= 45) {
        return {(op - 26u) % 4, wideKind((op - 26u) / 4) ? 2u : 1u, true, false};
    }
    if (op >= 54 && op <= 58) {
        return {index, wideKind(op - 54u) ? 2u : 1u, false, true};
    }
    if (op >= 59 && op <= 78) {
        return {(op - 59u) % 4, wideKind((op - 59u) / 4) ? 2u : 1u, false, true};
    }
    // iinc also writes its local, but is reported as a read only: a word that is read first is
    // live before the instruction whatever is stored afterwards.
    if (op == OP_IINC || op == OP_RET) {
        return {index, 1, true, false};
    }
    return {};
}

} // namespace

// Sets one flag for each local word that some path from the instruction at may read before it is
// overwritten. When the answer cannot be found, every flag is set, so a caller can rely on a false
// flag but not on a true one.
void liveLocalsAt(const uint8_t* code, uint32_t length, uint32_t maxLocalsWords,
                  const CodeHandler* handlers, uint32_t handlerCount, uint32_t at,
                  std::vector<bool>* live) {
    // Instruction starts, successors and the return points, then live-in sets to a fixed
    // point, scanning backwards.
    std::vector<uint32_t> starts;
    std::vector<uint32_t> returnPoints;
    for (uint32_t pc = 0; pc < length;) {
        uint32_t n = instructionLength(code, length, pc);
        if (n == 0) {
            break;
        }
        starts.push_back(pc);
        uint8_t op = code[pc];
        if ((op == OP_JSR || op == OP_JSR_W) && pc + n < length) {
            returnPoints.push_back(pc + n);
        }
        pc += n;
    }
    const size_t words = maxLocalsWords;
    std::vector<std::vector<bool>> in(starts.size(), std::vector<bool>(words, false));
    auto indexOf = [&](uint32_t pc) -> int64_t {
        auto it = std::lower_bound(starts.begin(), starts.end(), pc);
        // -1 marks a pc that is not an instruction start; the sets of such a successor are
        // skipped.
        return it != starts.end() && *it == pc ? it - starts.begin() : -1;
    };
    auto successors = [&](uint32_t pc, std::vector<uint32_t>& out) {
        out.clear();
        const uint8_t* p = code + pc;
        uint8_t op = p[0];
        uint32_t next = pc + instructionLength(code, length, pc);
        if ((op >= 153 && op <= 166) || op == 198 || op == 199) {
            out = {uint32_t(int32_t(pc) + readS16(p + 1)), next};
        } else if (op == OP_GOTO || op == OP_JSR) {
            out = {uint32_t(int32_t(pc) + readS16(p + 1))};
        } else if (op == OP_GOTO_W || op == OP_JSR_W) {
            out = {uint32_t(int32_t(pc) + readS32(p + 1))};
        } else if (op == OP_RET || (op == OP_WIDE && p[1] == OP_RET)) {
            // Which jsr a ret belongs to is not tracked, so it may go to every return point. That
            // can only add live locals, never lose one.
            out = returnPoints;
        } else if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
            uint32_t base = switchOperands(pc);
            out.push_back(uint32_t(int32_t(pc) + readS32(code + base)));
            if (op == OP_TABLESWITCH) {
                int64_t count = int64_t(readS32(code + base + 8)) - readS32(code + base + 4) + 1;
                for (int64_t k = 0; k < count; k++) {
                    out.push_back(uint32_t(int32_t(pc) + readS32(code + base + 12 + k * 4)));
                }
            } else {
                for (int32_t k = 0, pairs = readS32(code + base + 4); k < pairs; k++) {
                    out.push_back(
                        uint32_t(int32_t(pc) + readS32(code + base + 12 + size_t(k) * 8)));
                }
            }
        } else if (!((op >= 172 && op <= 177) || op == 191)) {
            out = {next};
        }
        // An exception can leave from any covered instruction, so whatever the handler reads has
        // to stay live throughout its range.
        for (uint32_t h = 0; h < handlerCount; h++) {
            if (pc >= handlers[h].start && pc < handlers[h].end) {
                out.push_back(handlers[h].handler);
            }
        }
    };
    // Too large to be worth it, or too slow to settle: every local counts as live.
    constexpr uint64_t kMaxBits = uint64_t(1) << 22;
    constexpr int kMaxPasses = 64;
    // 100 locals and 50,000 instructions make 5,000,000 flags, above the limit of 4,194,304, so
    // such a method is not analysed.
    if (uint64_t(words) * starts.size() > kMaxBits) {
        *live = std::vector<bool>(words, true);
        return;
    }
    std::vector<uint32_t> succ;
    int passes = 0;
    // Repeats until a whole pass changes nothing. The sets start empty and only grow, so this
    // settles; the pass limit bounds the time for code with awkward loops.
    for (bool changed = true; changed;) {
        if (++passes > kMaxPasses) {
            *live = std::vector<bool>(words, true);
            return;
        }
        changed = false;
        // Going backwards, successors that lie later are already up to date, so code without
        // backward branches needs one pass and a second to confirm it.
        for (size_t i = starts.size(); i-- > 0;) {
            uint32_t pc = starts[i];
            std::vector<bool> set(words, false);
            successors(pc, succ);
            for (uint32_t s : succ) {
                int64_t j = indexOf(s);
                if (j >= 0) {
                    for (size_t w = 0; w < words; w++) {
                        set[w] = set[w] || in[size_t(j)][w];
                    }
                }
            }
            LocalAccess a = localAccess(code + pc);
            // Live before the instruction means live after it, minus the words it writes, plus the
            // words it reads: a store ends the need for the old value and a load creates it.
            for (uint32_t w = a.index; w < a.index + a.words && w < words; w++) {
                if (a.writes) {
                    set[w] = false;
                }
                if (a.reads) {
                    set[w] = true;
                }
            }
            if (set != in[i]) {
                in[i] = std::move(set);
                changed = true;
            }
        }
    }
    int64_t j = indexOf(at);
    *live = j >= 0 ? in[size_t(j)] : std::vector<bool>(words, true);
}

// Tells whether a ret to target is allowed at this stack depth; both must match one entry. The
// array begins with its entry count, followed by entries in the sorted form checkCode packs. A
// null array, for a method without return points, allows nothing.
bool isReturnPoint(const uint32_t* returnPoints, uint32_t target, uint32_t depthWords) {
    // Larger values would spill into the other half of the packed word: a depth of 0x10003 would
    // change the target bits and could match a wrong entry.
    if (!returnPoints || target > 0xFFFF || depthWords > 0xFFFF) {
        return false;
    }
    uint32_t want = target << 16 | depthWords;
    const uint32_t* begin = returnPoints + 1;
    const uint32_t* end = begin + returnPoints[0];
    const uint32_t* at = std::lower_bound(begin, end, want);
    return at != end && *at == want;
}
