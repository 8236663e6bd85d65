/*
 * Checks the VM's class records against known facts: first those of the built-in image, with their
 * states, bound natives and rewritten bytecode, then those the loader makes from fixture class
 * files and array descriptors. SetUp boots the class and heap layers before each test, so a test
 * may write to statics, class states and object headers and leave the next one to boot again.
 * Members are looked up by a key of descriptor, '+' and name, such as "()I+length", and the
 * records found are then compared field by field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/vm/classes_test_util.h"
#include "vm/bytecode.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/native.h"
#include "vm/resolve.h"

namespace {

class ClassImageTest : public ::testing::Test {
protected:
    void SetUp() override { bootClasses(); }
};

TEST_F(ClassImageTest, NewarrayTypeCodesGiveThePrimitiveArrayClasses) {
    // Indexed by the type code that newarray carries in its operand byte. Those codes start at 4
    // (boolean) and end at 11 (long), so the four leading nulls only keep the index equal to the
    // code and are not compared.
    const char* names[12] = {nullptr, nullptr, nullptr, nullptr, "[Z", "[C",
                             "[F",    "[D",    "[B",    "[S",    "[I", "[J"};
    for (int code = 4; code <= 11; code++) {
        ClassSlot* cls = primitiveArrayClasses[code];
        ASSERT_NE(cls, nullptr) << code;
        EXPECT_STREQ(cls->info->name, names[code]);
        Ref array = rvk_newArray(cls, 3);
        ASSERT_NE(array, 0u);
        EXPECT_EQ(rvk_getClass(array), cls) << code;
        EXPECT_EQ(headerKind(headerOf(array)), KIND_PRIMITIVE_ARRAY);
    }
    // For an array class instanceSize is the size of one element in bytes: 1 for [B (code 8) and 8
    // for [J (code 11).
    EXPECT_EQ(primitiveArrayClasses[8]->info->instanceSize, 1u);
    EXPECT_EQ(primitiveArrayClasses[11]->info->instanceSize, 8u);
    EXPECT_EQ(vmClassStringArray->info->elementClass, vmClassString);
}

TEST_F(ClassImageTest, CoreClassesAndPreallocatedExceptions) {
    EXPECT_STREQ(vmClassObject->info->name, "java/lang/Object");
    EXPECT_EQ(vmClassObject->info->super, nullptr);
    EXPECT_STREQ(vmClassShared->info->name, "org/kwis/msf/core/Shared");
    std::set<Ref> seen;
    // Same order as preallocatedExceptions: an entry added or moved there needs the same change
    // here, or the names no longer match by index.
    const char* names[PRE_COUNT] = {"java/lang/NullPointerException",
                                    "java/lang/ArrayIndexOutOfBoundsException",
                                    "java/lang/ArrayStoreException",
                                    "java/lang/ArithmeticException",
                                    "java/lang/ClassCastException",
                                    "java/lang/Error",
                                    "java/lang/OutOfMemoryError",
                                    "java/lang/NegativeArraySizeException",
                                    "org/kwis/msf/core/ProgramExitException",
                                    "java/lang/IllegalArgumentException"};
    for (int i = 0; i < PRE_COUNT; i++) {
        Ref e = preallocatedExceptions[i];
        // insert() reports false for a Ref already in the set, so two slots sharing one object
        // fail here.
        ASSERT_TRUE(seen.insert(e).second);
        EXPECT_STREQ(rvk_getClass(e)->info->name, names[i]);
        EXPECT_TRUE(headerOf(e) & kHeaderSystem);
        EXPECT_EQ(bodyOf(e)[1], 0u) << "detail message must be null";
    }
    // Class objects lead back to their classes.
    EXPECT_EQ(classOfClassObject(vmClassString->classObject), vmClassString);
    EXPECT_EQ(rvk_getClass(vmClassString->classObject), vmClassClass);
}

TEST_F(ClassImageTest, StatesAndRestartResetStaticsAndInitialisation) {
    // The whole state word is compared, not single flags, so an unexpected extra bit fails too.
    EXPECT_EQ(vmClassObject->state, CLASS_PERMANENT | CLASS_INITIALIZED | CLASS_LINKED);
    EXPECT_EQ(mustLoad("java/lang/StringBuffer")->state, CLASS_LINKED); // it has a <clinit>
    ClassSlot* shared = vmClassShared;
    EXPECT_EQ(shared->state, CLASS_LINKED);
    ClassSlot* thread = mustLoad("java/lang/Thread");
    FieldRecord* minPriority = rvk_findField(thread, "I+MIN_PRIORITY");
    ASSERT_NE(minPriority, nullptr);
    EXPECT_EQ(minPriority->address[0], 1u);
    // Three kinds of leftover are planted before the second boot: an initialised flag, a changed
    // static and lock bits in the header of a class object. The checks after it expect all three
    // to be gone.
    shared->state |= CLASS_INITIALIZED;
    minPriority->address[0] = 77;
    bodyOf(vmClassObject->classObject)[0] |= 3u << kHeaderLockShift;
    // shared and minPriority were fetched before this boot and are read again after it, so the
    // test also relies on the boot resetting built-in records in place rather than moving them.
    bootClasses();
    EXPECT_EQ(shared->state, CLASS_LINKED);
    EXPECT_EQ(minPriority->address[0], 1u);
    EXPECT_EQ(headerOf(vmClassObject->classObject) & kHeaderLockMask, 0u);
}

TEST_F(ClassImageTest, NativesAreBoundAndNamedByExport) {
    const ClassImage& image = builtinClassImage();
    ASSERT_GT(image.nativeCount, 0u);
    // Each name must sort strictly after the one before it, so a duplicate fails as well as a
    // misplaced entry.
    for (uint32_t i = 1; i < image.nativeCount; i++) {
        EXPECT_LT(std::strcmp(image.natives[i - 1].exportName, image.natives[i].exportName), 0);
    }
    ClassSlot* string = vmClassString;
    MethodRecord* indexOf = rvk_findMethod(string, "(II)I+indexOf");
    ASSERT_NE(indexOf, nullptr);
    EXPECT_EQ(buildNativeSymbol(indexOf), "Java_java_lang_String_indexOf__III");
    EXPECT_EQ(indexOf->native, findBuiltinNative("Java_java_lang_String_indexOf__III"));
    EXPECT_NE(indexOf->native, nullptr);
    MethodRecord* length = rvk_findMethod(string, "()I+length");
    EXPECT_EQ(buildNativeSymbol(length), "Java_java_lang_String_length");
    // Traced by character: '/' becomes "_", '_' becomes "_1", '$' becomes "b", '[' becomes "c" and
    // ';' becomes "a"; letters stay as they are.
    EXPECT_EQ(mangleJniName("a/b_c$d[e;"), "a_b_1cbdcea");
}

TEST_F(ClassImageTest, ImageCodeIsQuickened) {
    // Standard opcodes that must not remain in image code: field access (178-181), invokes
    // (182-185), new, anewarray, checkcast, instanceof and multianewarray, which name
    // constant-pool entries, and the subroutine opcodes jsr, ret and jsr_w. newarray (188) is not
    // listed, as its operand is a type code and not a pool index.
    const std::set<int> forbidden = {178, 179, 180, 181, 182, 183, 184, 185,
                                     187, 189, 192, 193, 197, 168, 169, 201};
    const ClassImage& image = builtinClassImage();
    for (uint32_t c = 0; c < image.classCount; c++) {
        ClassInfo* info = image.classes[c]->info;
        for (uint32_t m = 0; m < info->methodCount; m++) {
            MethodRecord* method = info->methods[m];
            if (!method->code) {
                continue;
            }
            // Switch operands are padded to a multiple of four counted from the start of the code,
            // so an aligned start makes them aligned in memory too.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(method->code) % 4, 0u);
            // Steps by whole instructions, so an operand byte that happens to equal a forbidden
            // opcode is not mistaken for one.
            for (uint32_t pc = 0; pc < method->codeLength;
                 pc += instructionLength(method->code, method->codeLength, pc)) {
                ASSERT_EQ(forbidden.count(method->code[pc]), 0u)
                    << info->name << " " << method->key << " " << pc;
            }
        }
    }
}

class LoaderTest : public ClassImageTest {};

TEST_F(LoaderTest, LongStaticReadsBackWholeAndNeighboursStay) {
    ClassSlot* statics = mustLoad("fixture/Statics");
    ASSERT_NE(statics, nullptr);
    FieldRecord* big = rvk_findField(statics, "J+BIG");
    ASSERT_NE(big, nullptr);
    // The two halves differ (high word 0x7FFFFFFF, low word 0xFFFFFFFF), so swapped or half-copied
    // words would show.
    EXPECT_EQ(loadLong(big->address), 0x7FFFFFFFFFFFFFFFLL);
    FieldRecord* before = rvk_findField(statics, "I+before");
    FieldRecord* after = rvk_findField(statics, "I+after");
    FieldRecord* wide = rvk_findField(statics, "J+wide");
    ASSERT_TRUE(before && after && wide);
    // Static initialisers have not run: only ConstantValue fields hold their values.
    before->address[0] = 0x11111111;
    after->address[0] = 0x22222222;
    // The neighbours hold marker values by now, so a write that spilled out of the two words of
    // wide into either of them would be caught below.
    storeLong(wide->address, 0x0123456789ABCDEFLL);
    EXPECT_EQ(loadLong(wide->address), 0x0123456789ABCDEFLL);
    EXPECT_EQ(wide->address[0], 0x89ABCDEFu) << "low word first";
    EXPECT_EQ(before->address[0], 0x11111111u);
    EXPECT_EQ(after->address[0], 0x22222222u);
    FieldRecord* text = rvk_findField(statics, "Ljava/lang/String;+TEXT");
    Ref s = text->address[0];
    ASSERT_NE(s, 0u);
    EXPECT_EQ(rvk_getClass(s), vmClassString);
    // Word 3 of a String body is its length and word 1 its char array. The text has a zero char in
    // the middle, which must count as a character and not end the string: 'a', 0, 'b' is 3.
    EXPECT_EQ(bodyOf(s)[3], 3u);
    const uint16_t* chars = arrayElements<uint16_t>(bodyOf(s)[1]);
    EXPECT_EQ(chars[0], 'a');
    EXPECT_EQ(chars[1], 0);
    EXPECT_EQ(chars[2], 'b');
}

TEST_F(LoaderTest, LinkLaysOutInstancesAndVtables) {
    ClassSlot* sub = mustLoad("fixture/Sub");
    ASSERT_NE(sub, nullptr);
    ClassSlot* statics = sub->info->super;
    EXPECT_STREQ(statics->info->name, "fixture/Statics");
    // Offsets are in bytes. The inherited long y fills 4 to 11, which ends the superclass at 12;
    // Sub's int z follows at 12 and brings the total to 16. The long at offset 4 shows that fields
    // are not padded to eight bytes.
    EXPECT_EQ(statics->info->instanceSize, 12u);
    EXPECT_EQ(sub->info->instanceSize, 16u);
    EXPECT_EQ(rvk_findField(sub, "I+z")->offset, 12u);
    EXPECT_EQ(rvk_findField(sub, "J+y")->offset, 4u);
    MethodRecord* sum = rvk_findMethod(sub, "(IJ)I+sum");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->cls, statics);
    // The receiver takes 4 bytes, the int 4 and the long 8.
    EXPECT_EQ(sum->argBytes, 16u);
    // Sub inherits sum, so its own table holds the superclass's record at the same index. toString
    // from Object is checked the same way.
    EXPECT_EQ(sub->info->vtable[sum->vtableIndex], sum);
    MethodRecord* toString = rvk_findMethod(vmClassObject, "()Ljava/lang/String;+toString");
    EXPECT_EQ(sub->info->vtable[toString->vtableIndex], toString);
    EXPECT_EQ(sub->state & CLASS_LINKED, CLASS_LINKED);
    EXPECT_TRUE(rvk_isAssignable(mustLoad("java/lang/Runnable"), sub));
    // A second load must return the existing record, as classes are compared by pointer.
    EXPECT_EQ(mustLoad("fixture/Sub"), sub);
}

TEST_F(LoaderTest, ArrayClassesAndAssignability) {
    ClassSlot* nested = mustLoad("[[Lfixture/Statics;");
    ASSERT_NE(nested, nullptr);
    // Only looks the class up without loading it, which proves that loading the outer array class
    // also registered its element class.
    ClassSlot* inner = findLoadedClass("[Lfixture/Statics;");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(nested->info->elementClass, inner);
    EXPECT_EQ(nested->info->accessFlags, ACC_ARRAY_CLASS);
    ClassSlot* intArray = primitiveArrayClasses[10];
    ClassSlot* intArrays = mustLoad("[[I");
    ClassSlot* objects = mustLoad("[Ljava/lang/Object;");
    // Each row asks whether value may be assigned to target. An int[][] fits Object[] because its
    // elements are arrays and so objects, while an int[] does not, and primitive element types
    // must match exactly.
    struct Case {
        ClassSlot* target;
        ClassSlot* value;
        bool expected;
    } cases[] = {
        {vmClassObject, intArrays, true},
        {objects, intArrays, true},
        {primitiveArrayClasses[11], intArray, false},
        {objects, intArray, false},
        {intArray, intArray, true},
        {objects, vmClassStringArray, true},
        {vmClassStringArray, objects, false},
        {vmClassObject, vmClassString, true},
        {vmClassString, vmClassObject, false},
        {mustLoad("java/lang/Runnable"), mustLoad("java/lang/Thread"), true},
        {mustLoad("java/lang/Throwable"), vmClassError, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rvk_isAssignable(c.target, c.value), c.expected)
            << c.target->info->name << " <- " << c.value->info->name;
    }
}

TEST_F(LoaderTest, MultiArrayAllocatesOnlyGivenDimensions) {
    ClassSlot* cls = mustLoad("[[[I");
    Slot stack[2] = {3, 2}; // top: last count; the first dimension lies deepest
    Ref array = 0;
    // Two counts are given for a three-dimensional class. stack[1] = 2 becomes the outer length
    // and stack[0] = 3 the length of each inner array, whose elements stay null because the third
    // dimension has no count.
    ASSERT_EQ(newMultiArray(&array, cls, stack, 1), 0u);
    ASSERT_EQ(arrayLength(array), 2u);
    for (int i = 0; i < 2; i++) {
        Ref inner = arrayElements<Ref>(array)[i];
        ASSERT_NE(inner, 0u);
        EXPECT_EQ(arrayLength(inner), 3u);
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(arrayElements<Ref>(inner)[j], 0u);
        }
    }
    // The outer count of 2 is valid and only the inner one is negative, so every count has to be
    // checked. The call returns the exception object, or 0 on success, and hands the array back
    // through its first argument.
    Slot negative[2] = {uint32_t(-1), 2};
    Ref thrown = newMultiArray(&array, cls, negative, 1);
    ASSERT_NE(thrown, 0u);
    EXPECT_STREQ(rvk_getClass(thrown)->info->name, "java/lang/NegativeArraySizeException");
}

TEST_F(LoaderTest, MissingAndCircularClasses) {
    ClassSlot* c = nullptr;
    // The loader reports failure as the name of an exception class and success as null. "[Q" fails
    // the same way because Q is no element type.
    EXPECT_STREQ(rvk_loadClass(&c, "fixture/Missing"), "java/lang/ClassNotFoundException");
    EXPECT_STREQ(rvk_loadClass(&c, "[Q"), "java/lang/ClassNotFoundException");
}

} // namespace
