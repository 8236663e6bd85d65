// Hostile class files: truncated, bit-flipped and hand-made ones are refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vm/classes_test_util.h"
#include "vm/bytecode.h"
#include "vm/class_parser.h"
#include "vm/fatal.h"

namespace {

// A minimal class file "h/H" with one static method "m()V" whose code is given.
struct ClassFileBuilder {
    std::vector<uint8_t> out;
    void u1(uint32_t v) { out.push_back(uint8_t(v)); }
    void u2(uint32_t v) {
        u1(v >> 8);
        u1(v);
    }
    void u4(uint32_t v) {
        u2(v >> 16);
        u2(v);
    }
    void utf8(const std::string& s) {
        u1(1);
        u2(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }

    // Pool: 1 "h/H", 2 Class#1, 3 "java/lang/Object", 4 Class#3, 5 "m", 6 "()V", 7 "Code",
    // 8 NameAndType(5,6), 9 Methodref(2,8), 10 Integer 7, 11 "I", 12 NameAndType(5,11),
    // 13 Fieldref(2,12), then `extraPool` raw entries.
    std::vector<uint8_t> build(const std::vector<uint8_t>& code, uint32_t maxStack,
                               uint32_t maxLocals, const std::vector<uint8_t>& extraPool = {},
                               uint32_t extraCount = 0, const std::vector<uint8_t>& handlers = {},
                               uint32_t handlerCount = 0) {
        out.clear();
        u4(0xCAFEBABE);
        u4(0x0000002E);
        u2(14 + extraCount);
        utf8("h/H");
        u1(7);
        u2(1);
        utf8("java/lang/Object");
        u1(7);
        u2(3);
        utf8("m");
        utf8("()V");
        utf8("Code");
        u1(12);
        u2(5);
        u2(6);
        u1(10);
        u2(2);
        u2(8);
        u1(3);
        u4(7);
        utf8("I");
        u1(12);
        u2(5);
        u2(11);
        u1(9);
        u2(2);
        u2(12);
        out.insert(out.end(), extraPool.begin(), extraPool.end());
        u2(0x0021);
        u2(2);
        u2(4);
        u2(0); // interfaces
        u2(0); // fields
        u2(1); // methods
        u2(0x0009);
        u2(5);
        u2(6);
        u2(1);
        u2(7);
        u4(uint32_t(12 + code.size() + handlers.size()));
        u2(maxStack);
        u2(maxLocals);
        u4(uint32_t(code.size()));
        out.insert(out.end(), code.begin(), code.end());
        u2(handlerCount);
        out.insert(out.end(), handlers.begin(), handlers.end());
        u2(0); // code attributes
        u2(0); // class attributes
        return out;
    }
};

class ClassFileTest : public ::testing::Test {
protected:
    void SetUp() override { bootClasses(); }

    // Parses into a fresh record: null when accepted, else the reason.
    std::string parse(const std::vector<uint8_t>& bytes) {
        ClassSlot* cls = newClassRecord();
        const char* err = parseClassFile(cls, bytes.data(), uint32_t(bytes.size()), nullptr);
        return err ? std::string(classFileError()) : std::string();
    }
};

TEST_F(ClassFileTest, WellFormedMethodIsAccepted) {
    ClassFileBuilder b;
    // iconst_0 ifeq +4 return? : 0 iconst_0, 1 ifeq 6, 4 nop, 5 nop, 6 return
    EXPECT_EQ(parse(b.build({0x03, 0x99, 0x00, 0x05, 0x00, 0x00, 0xB1}, 1, 0)), "");
    EXPECT_EQ(parse(b.build({0xB2, 0x00, 0x0D, 0x57, 0xB1}, 1, 0)), ""); // getstatic h/H.m:I, pop
}

TEST_F(ClassFileTest, HandMadeHostileCodeIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint32_t maxStack, maxLocals;
        const char* reason;
    } cases[] = {
        {"branch past the end", {0xA7, 0x00, 0x10, 0xB1}, 0, 0, "branch target"},
        {"branch into an instruction", {0x10, 0x05, 0xA7, 0xFF, 0xFF, 0xB1}, 1, 0, "branch target"},
        {"stack overflow", {0x03, 0x03, 0x57, 0x57, 0xB1}, 1, 0, "overflow"},
        {"stack underflow", {0x57, 0xB1}, 1, 0, "underflow"},
        {"local out of range", {0x15, 0x05, 0x57, 0xB1}, 1, 1, "local variable"},
        {"long local past the end", {0x16, 0x00, 0x58, 0xB1}, 2, 1, "local variable"},
        {"iinc out of range", {0x84, 0x03, 0x01, 0xB1}, 0, 2, "local variable"},
        {"wide local out of range", {0xC4, 0x15, 0x01, 0x00, 0x57, 0xB1}, 1, 4, "local variable"},
        {"constant-pool index out of range", {0xB2, 0x00, 0x63, 0xB1}, 1, 0, "Fieldref"},
        {"wrong tag for the instruction", {0xB8, 0x00, 0x0D, 0xB1}, 1, 0, "Methodref"},
        {"ldc of a Utf8", {0x12, 0x01, 0x57, 0xB1}, 1, 0, "ldc"},
        {"quick opcode in a class file", {0xD0, 0x00, 0x00, 0xB1}, 1, 0, "invalid opcode"},
        {"paired opcode in a class file", {0x2A, 0xCB, 0x57, 0xB1}, 2, 1, "invalid opcode"},
        {"falls off the end", {0x03, 0x57}, 1, 0, "falls off"},
        {"depth differs at a merge", {0x03, 0x99, 0x00, 0x04, 0x03, 0xB1}, 2, 0, "differs"},
        {"truncated instruction", {0xB1, 0x11, 0x00}, 1, 0, "truncated"},
        {"newarray of an unknown type", {0x03, 0xBC, 0x03, 0x57, 0xB1}, 1, 0, "newarray"},
        {"ret without a jsr", {0xA9, 0x00}, 0, 1, "ret"},
        {"subroutine entered at two depths",
         {0xA8, 0x00, 0x09, 0x03, 0xA8, 0x00, 0x05, 0x57, 0xB1, 0x4B, 0xA9, 0x00},
         2,
         1,
         "differs"},
    };
    ClassFileBuilder b;
    for (const Case& c : cases) {
        std::string reason = parse(b.build(c.code, c.maxStack, c.maxLocals));
        EXPECT_NE(reason.find(c.reason), std::string::npos)
            << c.what << ": got \"" << reason << "\"";
    }
}

// The loader rewrites a load into its paired form where the next instruction is its partner,
// found on instruction boundaries (an operand byte that reads as a load is no load), and the
// liveness scan still sees the paired load read its local.
TEST_F(ClassFileTest, LoadsBeforeTheirPartnersArePairedOnInstructionBoundaries) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code, paired;
        std::vector<bool> liveAtStart; // locals 0-5
    } cases[] = {
        // aload_0, getfield #13, pop, aload_2, getfield #13, pop, return
        {"aload_n getfield",
         {0x2A, 0xB4, 0x00, 0x0D, 0x57, 0x2C, 0xB4, 0x00, 0x0D, 0x57, 0xB1},
         {0xCB, 0xB4, 0x00, 0x0D, 0x57, 0xCD, 0xB4, 0x00, 0x0D, 0x57, 0xB1},
         {true, false, true, false, false, false}},
        // bipush 42 (aload_0's code), getfield #13, pop, return
        {"operand that reads as aload_0",
         {0x10, 0x2A, 0xB4, 0x00, 0x0D, 0x57, 0xB1},
         {0x10, 0x2A, 0xB4, 0x00, 0x0D, 0x57, 0xB1},
         {false, false, false, false, false, false}},
        // iload_1, iload 5, if_icmplt +3, return
        {"iload n if_icmplt",
         {0x1B, 0x15, 0x05, 0xA1, 0x00, 0x03, 0xB1},
         {0x1B, 0xCF, 0x05, 0xA1, 0x00, 0x03, 0xB1},
         {false, true, false, false, false, true}},
        // iload_0, sipush 0x15A1 (iload, if_icmplt), if_icmplt +3, return
        {"operand that reads as iload if_icmplt",
         {0x1A, 0x11, 0x15, 0xA1, 0xA1, 0x00, 0x03, 0xB1},
         {0x1A, 0xF8, 0x15, 0xA1, 0xA1, 0x00, 0x03, 0xB1},
         {true, false, false, false, false, false}},
        // iload_3, bipush 9, if_icmplt +3, iload_2, ldc #10, if_icmplt +3, iload_1, iload_0,
        // if_icmpge +3 (not paired), iload_1, iload_0, if_icmplt +3, return
        {"constants and other compares",
         {0x1D, 0x10, 0x09, 0xA1, 0x00, 0x03, 0x1C, 0x12, 0x0A, 0xA1, 0x00, 0x03,
          0x1B, 0x1A, 0xA2, 0x00, 0x03, 0x1B, 0x1A, 0xA1, 0x00, 0x03, 0xB1},
         {0x1D, 0xF7, 0x09, 0xA1, 0x00, 0x03, 0x1C, 0xF9, 0x0A, 0xA1, 0x00, 0x03,
          0x1B, 0x1A, 0xA2, 0x00, 0x03, 0x1B, 0xF3, 0xA1, 0x00, 0x03, 0xB1},
         {true, true, true, true, false, false}},
        // aload_0, iload 3, iaload, pop, aload_0, iload 4, baload, pop, aload_0, iload 5,
        // aaload, pop, aload_0, iload 3, caload (not paired), pop, return
        {"iload array loads",
         {0x2A, 0x15, 0x03, 0x2E, 0x57, 0x2A, 0x15, 0x04, 0x33, 0x57, 0x2A,
          0x15, 0x05, 0x32, 0x57, 0x2A, 0x15, 0x03, 0x34, 0x57, 0xB1},
         {0x2A, 0xFA, 0x03, 0x2E, 0x57, 0x2A, 0xFB, 0x04, 0x33, 0x57, 0x2A,
          0xFC, 0x05, 0x32, 0x57, 0x2A, 0x15, 0x03, 0x34, 0x57, 0xB1},
         {true, false, false, true, true, true}},
    };
    ClassFileBuilder b;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = b.build(c.code, 3, 6);
        ClassSlot* cls = newClassRecord();
        ASSERT_EQ(parseClassFile(cls, bytes.data(), uint32_t(bytes.size()), nullptr), nullptr)
            << c.what << ": " << classFileError();
        const MethodRecord* m = cls->info->methods[0];
        EXPECT_EQ(std::vector<uint8_t>(m->code, m->code + m->codeLength), c.paired) << c.what;
        std::vector<bool> live;
        liveLocalsAt(m->code, m->codeLength, 6, nullptr, 0, 0, &live);
        EXPECT_EQ(live, c.liveAtStart) << c.what;
        for (uint32_t pc = 0; pc < m->codeLength;
             pc += instructionLength(m->code, m->codeLength, pc)) {
            EXPECT_EQ(standardOpcode(m->code[pc]), c.code[pc]) << c.what << " at " << pc;
        }
    }
}

// Subroutines as old compilers emit them for finally: called from several places, nested,
// and covered by the same exception handler as the code that calls them. A ret may go only
// to the instruction after a jsr, at the depth it had there.
TEST_F(ClassFileTest, SubroutinesPassAndRecordWhereTheirRetsMayGo) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code, handlers;
        uint32_t maxLocals;
        std::vector<uint32_t> returnPoints; // pc << 16 | depth
    } cases[] = {
        // 0 jsr 7, 3 jsr 7, 6 return, 7 astore_0, 8 jsr 13, 11 ret 0, 13 astore_1, 14 ret 1
        {"shared and nested",
         {0xA8, 0x00, 0x07, 0xA8, 0x00, 0x04, 0xB1, 0x4B, 0xA8, 0x00, 0x05, 0xA9, 0x00, 0x4C, 0xA9,
          0x01},
         {},
         2,
         {3u << 16, 6u << 16, 11u << 16}},
        // 0 jsr 4, 3 return, 4 astore_0, 5 ret 0, 7 athrow; the handler covers 0-7
        {"under the caller's handler",
         {0xA8, 0x00, 0x04, 0xB1, 0x4B, 0xA9, 0x00, 0xBF},
         {0, 0, 0, 7, 0, 7, 0, 0},
         1,
         {3u << 16}},
    };
    ClassFileBuilder b;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes =
            b.build(c.code, 1, c.maxLocals, {}, 0, c.handlers, uint32_t(c.handlers.size() / 8));
        ClassSlot* cls = newClassRecord();
        ASSERT_EQ(parseClassFile(cls, bytes.data(), uint32_t(bytes.size()), nullptr), nullptr)
            << c.what << ": " << classFileError();
        const uint32_t* table = cls->info->methods[0]->returnPoints;
        ASSERT_NE(table, nullptr) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(table + 1, table + 1 + table[0]), c.returnPoints) << c.what;
        for (uint32_t point : c.returnPoints) {
            EXPECT_TRUE(isReturnPoint(table, point >> 16, point & 0xFFFF)) << c.what;
            EXPECT_FALSE(isReturnPoint(table, point >> 16, (point & 0xFFFF) + 1)) << c.what;
            EXPECT_FALSE(isReturnPoint(table, (point >> 16) - 1, point & 0xFFFF)) << c.what;
        }
    }
    EXPECT_FALSE(isReturnPoint(nullptr, 3, 0));
}

TEST_F(ClassFileTest, HostilePoolsAndHandlersAreRefused) {
    ClassFileBuilder b;
    std::vector<uint8_t> methodHandle = {15, 1, 0, 9};
    EXPECT_NE(parse(b.build({0xB1}, 0, 0, methodHandle, 1)).find("tag 15"), std::string::npos);
    std::vector<uint8_t> badClass = {7, 0, 60};
    EXPECT_NE(parse(b.build({0xB1}, 0, 0, badClass, 1)), "");
    std::vector<uint8_t> zeroByte = {1, 0, 2, 'a', 0};
    EXPECT_NE(parse(b.build({0xB1}, 0, 0, zeroByte, 1)).find("zero byte"), std::string::npos);
    std::vector<uint8_t> handlerPastEnd = {0, 0, 0, 9, 0, 0, 0, 0};
    EXPECT_NE(parse(b.build({0xB1}, 1, 0, {}, 0, handlerPastEnd, 1)).find("handler"),
              std::string::npos);
    std::vector<uint8_t> badCatch = {0, 0, 0, 1, 0, 0, 0, 5};
    EXPECT_NE(parse(b.build({0xB1}, 1, 0, {}, 0, badCatch, 1)).find("catch"), std::string::npos);
}

TEST_F(ClassFileTest, TruncatedAndBitFlippedFilesNeverCrash) {
    std::vector<std::string> files = {std::string(FIXTURE_DIR) + "/fixture/Statics.class",
                                      std::string(CLASSLIB_DIR) + "/java/lang/String.class",
                                      std::string(CLASSLIB_DIR) + "/java/lang/StringBuffer.class"};
    for (const std::string& path : files) {
        std::vector<uint8_t> bytes = readFile(path);
        ASSERT_FALSE(bytes.empty()) << path;
        EXPECT_EQ(parse(bytes), "") << path;
        for (size_t n = 0; n < bytes.size(); n++) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
            EXPECT_NE(parse(cut), "") << path << " cut at " << n;
        }
        for (size_t i = 0; i < bytes.size(); i++) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= uint8_t(1u << (i % 8));
            parse(flipped); // either refused or a valid class; never a crash
        }
        // Reclaim the records of the many refused classes.
        bootClasses();
    }
}

} // namespace
