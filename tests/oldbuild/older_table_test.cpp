// The older build's applet table against the main one: slot by slot.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>

#include "clet.h"
#include "oldbuild/older_table.h"
#include "platform/nenv.h"

namespace {

template <typename T>
void* slotValue(T fn) {
    return reinterpret_cast<void*>(fn);
}

constexpr size_t kWord = sizeof(void*);

// Older slot -> the older form it holds instead of the main table's function.
std::map<size_t, void*> olderForms() {
    auto slot = [](size_t offset) { return (offsetof(NEnvOld, api) + offset) / kWord; };
    return {
        {slot(offsetof(NEnvApi, MC_grpRepaint)), slotValue(olderGrpRepaint)},
        {slot(offsetof(NEnvApi, MC_netSocketBind)), slotValue(olderNetSocketBind)},
        {slot(offsetof(NEnvApi, MC_telPlaceCall)), slotValue(olderTelPlaceCall)},
        {slot(offsetof(NEnvApi, MC_smsOpen)), slotValue(olderSmsOpen)},
        {slot(offsetof(NEnvApi, MC_smsGetCount)), slotValue(olderSmsGetCount)},
        {slot(offsetof(NEnvApi, MC_smsClose)), slotValue(olderSmsClose)},
        {slot(offsetof(NEnvApi, MC_mdaClipPutFreqToneData)),
         slotValue(olderMdaClipPutFreqToneData)},
        {slot(offsetof(NEnvApi, MC_mdaGetVolume)), slotValue(olderMdaGetVolume)},
        {slot(offsetof(NEnvApi, MC_mdaSetVolume)), slotValue(olderMdaSetVolume)},
    };
}

TEST(OlderTable, EachSlotHoldsItsMainSlotsFunctionOrItsOlderForm) {
    auto* older = reinterpret_cast<void* const*>(olderAppletTable());
    auto* main = reinterpret_cast<void* const*>(nEnvTable());
    const std::map<size_t, void*> forms = olderForms();
    EXPECT_EQ(older[0], main[0]); // the operand-stack pointer's address
    for (size_t k = 1; k < NENV_OLD_SLOT_COUNT; k++) {
        SCOPED_TRACE(k);
        ASSERT_NE(older[k], nullptr);
        auto form = forms.find(k);
        if (form != forms.end()) {
            EXPECT_EQ(older[k], form->second);
            EXPECT_NE(older[k], main[k + NENV_OLD_SHIFT]);
        } else {
            EXPECT_EQ(older[k], main[k + NENV_OLD_SHIFT]);
        }
    }
    // Its own address after the last slot, then the host record the main table has.
    EXPECT_EQ(older[NENV_OLD_SLOT_COUNT], older);
    EXPECT_EQ(older[NENV_OLD_SLOT_COUNT + 1], main[NENV_SLOT_COUNT + 2]);
}

TEST(OlderTable, FixedOffsetsOfTheOlderHandsetTable) {
    // Byte offsets of the 32-bit handset's older table, and the main table's function there.
    auto* older = reinterpret_cast<void* const*>(olderAppletTable());
    auto* main = reinterpret_cast<void* const*>(nEnvTable());
    struct {
        size_t olderOffset;
        void* function;
    } cases[] = {
        {4, main[15]},                     // osDepPrintf
        {224, slotValue(olderGrpRepaint)}, // four arguments; the main table's is at +280
        {476, slotValue(olderNetSocketBind)},
        {584, main[160]}, // MC_netHandleEvent
        {724, main[195]}, // MC_mdaNotSupported
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.olderOffset);
        EXPECT_EQ(older[c.olderOffset / 4], c.function);
    }
}

TEST(OlderTable, OlderFormsAnswerAsTheOlderBuildDid) {
    NEnvOld* t = olderAppletTable();
    EXPECT_EQ(t->api.MC_telPlaceCall("0123"), MC_E_UNSUPPORTED);
    EXPECT_EQ(t->api.MC_smsOpen("x", 0), MC_E_UNSUPPORTED);
    EXPECT_EQ(t->api.MC_smsGetCount(0), MC_E_BADHANDLE);
    EXPECT_EQ(t->api.MC_smsClose(0), MC_E_BADHANDLE);
    EXPECT_EQ(t->api.MC_mdaGetVolume(), 0);
    EXPECT_EQ(t->api.MC_mdaClipPutFreqToneData(nullptr, nullptr, 4), 0);
    EXPECT_EQ(t->api.MC_mdaNotSupported(), MC_E_UNSUPPORTED);
}

} // namespace
