// The public Clet header: every slot where the handset's table has it, in C and C++ alike,
// and the older table's slots 56 bytes further down.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "clet.h"

// Compares two views of the header's layout. The arrays declared here come from a C99 build of the
// same header and are read by index, so their element order has to match the order used in these
// tests. The layout tests turn handset byte offsets into slot numbers and scale those by the
// host's pointer size. The last two tests build a small table, stack and arena by hand and run the
// inline helpers on them, so they need no VM.
extern "C" const size_t cletHeaderSlotOffsetsC[];
extern "C" const size_t cletHeaderSizesC[];

namespace {

struct SlotCase {
    const char* name;
    size_t offsetCpp;
    int handsetOffset;
};

#define SLOT(member, offset) {#member, offsetof(NEnv, member), offset},
const SlotCase kSlots[] = {
#include "slot_table.inc"
};
#undef SLOT

// Handset slots are 4 bytes wide and host slots are one pointer wide, so an offset is divided by 4
// and multiplied by this. Handset offset 280 is slot 70, which lies at byte 560 on a 64-bit host.
constexpr size_t kWord = sizeof(void*);

TEST(CletHeader, EverySlotSitsAtTheHandsetOffsetOverFour) {
    ASSERT_EQ(std::size(kSlots), size_t(NENV_SLOT_COUNT));
    for (size_t i = 0; i < std::size(kSlots); i++) {
        const SlotCase& s = kSlots[i];
        EXPECT_EQ(s.offsetCpp, size_t(s.handsetOffset / 4) * kWord) << s.name;
        // Both arrays are expanded from the same slot list, so index i names the same member in
        // each.
        EXPECT_EQ(cletHeaderSlotOffsetsC[i], s.offsetCpp) << s.name << " differs in C";
    }
    EXPECT_EQ(sizeof(NEnv), NENV_SLOT_COUNT * kWord);
    EXPECT_EQ(cletHeaderSizesC[0], sizeof(NEnv));
}

TEST(CletHeader, OlderTableHoldsTheSameFunctionsWithoutTheVmHelpers) {
    EXPECT_EQ(sizeof(NEnvOld), NENV_OLD_SLOT_COUNT * kWord);
    EXPECT_EQ(cletHeaderSizesC[1], sizeof(NEnvOld));
    // The older table's byte offsets on the handset: main offset - 56.
    struct OldCase {
        size_t oldOffset;
        // Holds the older table's own handset offset, with the shift already taken off: 280 - 56 =
        // 224, which is slot 56.
        size_t mainOffset;
    } cases[] = {
        {offsetof(NEnvOld, api.osDepPrintf), 4},
        {offsetof(NEnvOld, api.MC_grpRepaint), 280 - 56},
        {offsetof(NEnvOld, api.MC_netHandleEvent), 584},
        {offsetof(NEnvOld, api.MC_sioHandleEvent), 612},
        {offsetof(NEnvOld, api.MC_uiTextInsert), 420},
        {offsetof(NEnvOld, api.MC_mdaClipPutToneData), 688},
        {offsetof(NEnvOld, api.MC_smsStubB), 840},
    };
    for (const OldCase& c : cases) {
        EXPECT_EQ(c.oldOffset, c.mainOffset / 4 * kWord);
    }
    // 56 handset bytes are 14 slots of 4 bytes.
    EXPECT_EQ(offsetof(NEnv, api) - offsetof(NEnvOld, api), size_t(NENV_OLD_SHIFT) * kWord);
}

TEST(CletHeader, InterfaceRecordHasNameFiveReservedWordsAndTwentyFourFunctions) {
    // One name, five reserved words and 24 functions make 30 words, so the functions run from word
    // 6 to word 29.
    EXPECT_EQ(sizeof(MNInterface), 30 * kWord);
    EXPECT_EQ(cletHeaderSizesC[2], sizeof(MNInterface));
    EXPECT_EQ(offsetof(MNInterface, rvk_newString), 6 * kWord);
    EXPECT_EQ(offsetof(MNInterface, MN_markBillSocket), (6 + 17) * kWord);
    EXPECT_EQ(offsetof(MNInterface, newMultiArray), (6 + 23) * kWord);
    EXPECT_EQ(std::string(MN_INTERFACE_NAME), "MNInterface");
}

TEST(CletHeader, TimerRecordExtendsTheQueueRecord) {
    // kind, next, callback, due, then the Clet's three fields.
    EXPECT_EQ(offsetof(MCTimer, next), kWord);
    EXPECT_EQ(offsetof(MCTimer, due), 3 * kWord);
    // The due time takes 8 bytes whatever the pointer size, hence the fixed 8 after three words.
    EXPECT_EQ(offsetof(MCTimer, param), 3 * kWord + 8);
    EXPECT_EQ(offsetof(MCTimer, cb), 5 * kWord + 8);
    EXPECT_EQ(cletHeaderSizesC[3], sizeof(MCTimer));
    EXPECT_EQ(cletHeaderSizesC[4], offsetof(MCTimer, param));
}

TEST(CletHeader, StackHelpersPopLastArgumentFirstAndPushLowWordOnTop) {
    uint32_t stack[8] = {};
    uint32_t* sp = stack + 8;
    NEnvHost host = {};
    // The table's first word points at the stack pointer variable, not at the stack, so pushes and
    // pops show up in sp itself.
    void* table[NENV_SLOT_COUNT + 3] = {&sp};
    table[NENV_HOST_SLOT] = &host;
    nEnvPushInt(table, -5);
    nEnvPushLong(table, 0x1122334455667788LL);
    // The stack grows down: one word for the int and two for the long take sp from index 8 to 5.
    EXPECT_EQ(sp, stack + 5);
    EXPECT_EQ(sp[0], 0x55667788u);
    EXPECT_EQ(sp[1], 0x11223344u);
    EXPECT_EQ(nEnvPopLong(table), 0x1122334455667788LL);
    EXPECT_EQ(nEnvPopInt(table), -5);
    EXPECT_EQ(sp, stack + 8);
}

TEST(CletHeader, ReferenceHelpersGoThroughTheHandleToTheBody) {
    // An arena with a handle at 16 naming a char array body at 32, and a String at 24 whose
    // body at 64 names that array, offset 1, count 2.
    alignas(8) unsigned char arena[128] = {};
    auto word = [&](size_t offset) -> uint32_t& {
        return *reinterpret_cast<uint32_t*>(arena + offset);
    };
    word(16) = 32;
    // The length is the body's second word (32 + 4) and the elements start at 32 + 8 = 40.
    word(36) = 3; // array length
    auto* chars = reinterpret_cast<uint16_t*>(arena + 40);
    chars[0] = 'x';
    chars[1] = 'o';
    chars[2] = 'k';
    word(24) = 64;
    word(68) = 16;
    word(72) = 1;
    word(76) = 2;
    unsigned char* base = arena;
    NEnvHost host = {sizeof host, NENV_HOST_VERSION, &base, nullptr, nullptr};
    uint32_t* sp = nullptr;
    void* table[NENV_SLOT_COUNT + 3] = {&sp};
    table[NENV_HOST_SLOT] = &host;
    EXPECT_EQ(nEnvArrayLength(table, 16), 3);
    EXPECT_EQ(static_cast<uint16_t*>(nEnvArrayData(table, 16)), chars);
    int32_t length = 0;
    const uint16_t* text = nEnvStringChars(table, 24, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(text[0], 'o');
    EXPECT_EQ(text[1], 'k');
    // Field offsets count from behind the body's first word: 64 + 4 + 8 = 76, the count.
    EXPECT_EQ(*nEnvField(table, 24, 8), 2u);
}

} // namespace
