/*
 * Checks the interning of names and keys, the text hash set, and the conversions between C text,
 * class-file constants and Java strings. Interning is judged by pointer identity: equal bytes must
 * answer one pointer, different bytes different ones. The fixtures boot the classes before each of
 * their tests, since these compare with image classes or create Java strings, while the hash set
 * test makes and frees its own set. The string tests also look into the object body, where word 1
 * refers to the character array, word 2 is the offset and word 3 the length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vm/classes_test_util.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/resolve.h"

namespace {

// The length goes in front as two bytes, high byte first, as in a class file: "()V" becomes 00 03
// 28 29 56. Texts above 65535 bytes do not fit that field.
std::vector<uint8_t> utf8Constant(const std::string& bytes) {
    std::vector<uint8_t> c(bytes.size() + 2);
    c[0] = uint8_t(bytes.size() >> 8);
    c[1] = uint8_t(bytes.size());
    std::copy(bytes.begin(), bytes.end(), c.begin() + 2);
    return c;
}

class InternTest : public ::testing::Test {
protected:
    void SetUp() override { bootClasses(); }
};

TEST_F(InternTest, SameNameSamePointerAndImageTextsFirst) {
    EXPECT_EQ(internName("java/lang/Object"), vmClassObject->info->name);
    // Counted after the lookup of the image's name, so that only "some/New" can raise it; asking
    // twice must add one entry.
    int32_t before = internDynamicNames()->count;
    const char* a = internName("some/New");
    // The std::string puts the same text at another address, so equal pointers can only come from
    // comparing the characters.
    const char* b = internName(std::string("some/New").c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(internDynamicNames()->count, before + 1);
    EXPECT_EQ(internKeyString("()V+run"), keyRun);
    EXPECT_EQ(internKeyString("()I+length"), rvk_findMethod(vmClassString, "()I+length")->key);
    auto desc = utf8Constant("()V"), name = utf8Constant("run");
    EXPECT_EQ(internKeyUtf8(desc.data(), name.data()), keyRun);
}

TEST_F(InternTest, DistinctNonAsciiNamesStayDistinct) {
    // "abc" followed by two different characters above 127.
    auto first = utf8Constant("abc\xC3\xA9");
    auto second = utf8Constant("abc\xC3\xA8");
    const char* a = internUtf8Name(first.data());
    const char* b = internUtf8Name(second.data());
    EXPECT_NE(a, b);
    // Guards against a non-ASCII character being dropped, which would leave just the common
    // prefix.
    EXPECT_NE(a, internName("abc"));
    EXPECT_EQ(a, internUtf8Name(first.data()));
}

TEST_F(InternTest, PackagesAndLongKeys) {
    EXPECT_EQ(internPackage("Plain"), nullptr);
    // The package is what stands before the last slash, interned with the names, so packages can
    // be compared by pointer.
    EXPECT_EQ(internPackage("a/b/C"), internName("a/b"));
    std::string longName(3000, 'x');
    const std::string text = "()V+" + longName;
    const char* key = internKeyString(text.c_str());
    // Four characters of "()V+" and 3000 of the name; a shorter result would mean the key was cut.
    EXPECT_EQ(std::strlen(key), 3004u);
    EXPECT_EQ(key, internKeyString(std::string(text).c_str()));
}

TEST(HashSetTest, GrowsAtFourFifthsAndReusesTombstones) {
    HashSet* set = hashSetNew(hashText, compareText, 32);
    std::vector<std::string> texts;
    // The set keeps the pointers it is given. All texts are made before the first add, because a
    // growing vector moves its strings and would leave those pointers dangling.
    for (int i = 0; i < 27; i++) {
        texts.push_back("e" + std::to_string(i));
    }
    for (int i = 0; i < 26; i++) {
        hashSetAdd(set, texts[size_t(i)].data());
    }
    // Four fifths of 32 is 25.6, so 26 entries are already past the limit, yet only the 27th add
    // doubles the table.
    EXPECT_EQ(set->size, 32);
    hashSetAdd(set, texts[26].data());
    EXPECT_EQ(set->size, 64);
    for (auto& t : texts) {
        EXPECT_EQ(hashSetFind(set, t.c_str()), t.data());
    }
    std::string copy = texts[3];
    EXPECT_EQ(hashSetAdd(set, copy.data()), texts[3].data()) << "an equal element is answered";
    hashSetRemove(set, texts[3].data());
    EXPECT_EQ(hashSetFind(set, "e3"), nullptr);
    // The probe for a removed text answers the slot it left, which holds a tombstone and not an
    // empty entry.
    int32_t slot = hashSetProbe(set, "e3");
    EXPECT_EQ(set->entries[slot], hashSetTombstone());
    hashSetAdd(set, copy.data());
    EXPECT_EQ(set->entries[slot], copy.data());
    hashSetFree(set);
}

class StringsTest : public ::testing::Test {
protected:
    void SetUp() override { bootClasses(); }
};

TEST_F(StringsTest, ByteConversionsSignExtendAndRoundTrip) {
    struct Case {
        std::string bytes;
        std::vector<uint16_t> chars;
    } cases[] = {
        {"A\xB0", {0x41, 0xFFB0}},
        {std::string("a\0b", 3), {'a', 0, 'b'}},
        {"\x7F\x80\xFF", {0x7F, 0xFF80, 0xFFFF}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The length is passed along because one case holds a zero byte. Bytes widen as signed
        // values: 0xB0 is -80 and becomes 0xFFB0, whose low byte gives 0xB0 again on the way back.
        Ref s = rvk_newString(c.bytes.data(), int32_t(c.bytes.size()));
        ASSERT_NE(s, 0u);
        uint32_t* body = bodyOf(s);
        ASSERT_EQ(body[3], c.chars.size());
        const uint16_t* chars = arrayElements<uint16_t>(body[1]);
        for (size_t i = 0; i < c.chars.size(); i++) {
            EXPECT_EQ(chars[i], c.chars[i]) << i;
        }
        char buffer[16];
        rvk_stringToCString(s, buffer, sizeof buffer);
        EXPECT_EQ(std::memcmp(buffer, c.bytes.data(), c.bytes.size()), 0);
        EXPECT_EQ(buffer[c.bytes.size()], 0);
    }
}

TEST_F(StringsTest, CutToBufferAndOffsetStrings) {
    Ref s = rvk_newString("abcdef", 6);
    char buffer[8];
    // The size counts the terminating zero: 4 leaves room for three characters, 1 for none.
    EXPECT_STREQ(rvk_stringToCString(s, buffer, 4), "abc");
    EXPECT_STREQ(rvk_stringToCString(s, buffer, 1), "");
    bodyOf(s)[2] = 2; // offset, as substring makes it
    bodyOf(s)[3] = 3;
    EXPECT_STREQ(rvk_stringToCString(s, buffer, sizeof buffer), "cde");
}

TEST_F(StringsTest, ArgumentLinesSplitAtBlanks) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"one  two  three", {"one", "two", "three"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"", {}},
        {nullptr, {}},
        {"a\tb", {"a", "b"}},
    };
    for (const Case& c : cases) {
        Ref array = rvk_makeArgs(c.line);
        ASSERT_NE(array, 0u);
        EXPECT_EQ(rvk_getClass(array), vmClassStringArray);
        ASSERT_EQ(arrayLength(array), c.words.size());
        for (size_t i = 0; i < c.words.size(); i++) {
            char buffer[64];
            EXPECT_EQ(rvk_stringToCString(arrayElements<Ref>(array)[i], buffer, sizeof buffer),
                      c.words[i]);
        }
    }
    std::string twenty, twentyOne;
    for (int i = 0; i < 20; i++) {
        twenty += "w ";
    }
    // The twenty words end in a blank, which must not count as a word of its own; one more "w"
    // passes the limit.
    twentyOne = twenty + "w";
    EXPECT_EQ(arrayLength(rvk_makeArgs(twenty.c_str())), 20u);
    try {
        rvk_makeArgs(twentyOne.c_str());
        FAIL() << "21 words must be fatal";
    } catch (const VmFatalError& e) {
        EXPECT_EQ(e.code, FATAL_TOO_MANY_ARGS);
    }
}

TEST_F(StringsTest, StringConstantsDecodeModifiedUtf8) {
    struct Case {
        std::string bytes;
        std::vector<uint16_t> chars;
    } cases[] = {
        {"a\xC0\x80"
         "b",
         {'a', 0, 'b'}},
        {std::string("ab\0cd", 5), {'a', 'b'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"x\x80y", {'x'}},
        {"x\xE2\x82", {'x'}},
        {"\xF0\x9F\x98\x80", {}},
    };
    for (const Case& c : cases) {
        // Decoding stops at a raw zero byte, a stray continuation byte, a cut sequence or a
        // four-byte lead, and keeps what came before. C0 80 is the zero character, and E2 82 AC
        // gives 0x2000 + 0x80 + 0x2C = 0x20AC.
        auto constant = utf8Constant(c.bytes);
        Ref s = newPermanentString(constant.data());
        ASSERT_EQ(bodyOf(s)[3], c.chars.size()) << c.bytes;
        const uint16_t* chars = arrayElements<uint16_t>(bodyOf(s)[1]);
        for (size_t i = 0; i < c.chars.size(); i++) {
            EXPECT_EQ(chars[i], c.chars[i]);
        }
        EXPECT_FALSE(s >= vmHeap.start && s < vmHeap.end)
            << "permanent strings live outside the heap";
    }
}

} // namespace
