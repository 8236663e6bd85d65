// The short-message store: records as programs read them, the cursors of both kinds (each
// record once), the channel's open rules, and the eleventh message refused without an event.
#include "handset/services/service_hooks.h"
#include "handset/services/sms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::vector<int32_t> g_posts; // codes of the handset events posted

// Stands in for the event hook. The argument is the address of at least three 32-bit words, which
// are copied at once behind the code, so each event adds four numbers to the list.
int recordPost(int32_t code, intptr_t arg) {
    const auto* words = reinterpret_cast<const int32_t*>(arg);
    g_posts.insert(g_posts.end(), {code, words[0], words[1], words[2]});
    return 1;
}

// Fixture that starts each test with a newly initialized store and the event hook replaced by the
// recorder above.
class SmsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are global to the process, so the whole set is saved here and put back in
        // TearDown; other tests would otherwise post into this list.
        saved_ = serviceHooks;
        serviceHooks.postHandsetEvent = recordPost;
        g_posts.clear();
        testing::internal::CaptureStdout();
        MH_smsInit();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SMS] Init Done.................\n");
    }
    void TearDown() override { serviceHooks = saved_; }

    // The text of each record read with kind until the store answers -1.
    static std::vector<std::string> readAll(int32_t kind) {
        std::vector<std::string> texts;
        uint8_t r[kSmsRecordBytes];
        // Any result other than 0 ends the loop, including that of a closed channel, so callers
        // open the channel first. The text is built from the stored length, not from a terminating
        // zero.
        while (MH_smsRecv(0, kind, r) == 0)
            texts.emplace_back(reinterpret_cast<char*>(r + kSmsText), r[kSmsTextLength]);
        return texts;
    }
    ServiceHooks saved_;
};

TEST_F(SmsStore, RecordHoldsItsFieldsWhereProgramsReadThem) {
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(MH_smsAddIncoming("hello there", "0123456789abc")); // 13 characters
    ASSERT_TRUE(MH_smsAddIncoming(std::string(300, 't').c_str(), "77"));
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    uint8_t r[kSmsRecordBytes];
    // The buffer is filled with a nonzero pattern so that the zero bytes checked below must have
    // been written by the read.
    std::memset(r, 0xAA, sizeof r);
    ASSERT_EQ(MH_smsRecv(0, 1, r), 0);
    EXPECT_EQ(r[kSmsId], 0);
    int32_t kind;
    std::memcpy(&kind, r + kSmsKind, 4);
    EXPECT_EQ(kind, 4098);
    EXPECT_EQ(r[kSmsUnread], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + kSmsSender), 12), "0123456789ab");
    // The sender field keeps 12 characters, yet the length counts all 13 that were given.
    EXPECT_EQ(r[kSmsSenderLength], 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + kSmsText)), "hello there");
    EXPECT_EQ(r[kSmsTextLength], 11);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(r[kSmsTime], uint8_t(local.tm_year + 1900)); // 2003 would be 211
    // The month is stored as the C library counts it, from 0 for January.
    EXPECT_EQ(r[kSmsTime + 1], local.tm_mon);
    EXPECT_EQ(r[kSmsTime + 2], local.tm_mday);
    for (size_t i : {1u, 2u, 3u, 21u, 22u, 23u, 24u, 545u, 546u, 547u}) EXPECT_EQ(r[i], 0) << i;
    // Everything after the 11 characters, up to the length byte, must be zero and not left from
    // the pattern.
    for (size_t i = kSmsText + 11; i < kSmsTextLength; i++) ASSERT_EQ(r[i], 0) << i;
    // A text longer than the field keeps 255 bytes and counts them; bytes 281..537 stay zero.
    ASSERT_EQ(MH_smsRecv(0, 1, r), 0);
    EXPECT_EQ(r[kSmsId], 1);
    EXPECT_EQ(r[kSmsTextLength], 255);
    EXPECT_EQ(r[kSmsText + 254], 't');
    for (size_t i = kSmsText + 255; i < kSmsTextLength; i++) ASSERT_EQ(r[i], 0) << i;
}

TEST_F(SmsStore, MessagesComeInOrderOfArrivalThenMinusOne) {
    for (const char* t : {"one", "two", "three"}) ASSERT_TRUE(MH_smsAddIncoming(t, "1"));
    uint8_t r[kSmsRecordBytes];
    // The refused read must not move the cursor: after opening, the list still begins with the
    // first message.
    EXPECT_EQ(MH_smsRecv(0, 1, r), -1) << "the channel is closed";
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    EXPECT_EQ(MH_smsGetCount("SHORTMSG"), 3);
    EXPECT_EQ(readAll(1), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(MH_smsRecv(0, 1, r), -1);
    EXPECT_EQ(readAll(0), std::vector<std::string>{}) << "nothing was marked read";
    EXPECT_EQ(MH_smsRecv(1, 1, r), -1) << "flag not 0";
    EXPECT_EQ(MH_smsRecv(0, 2, r), -1) << "no such kind";
    // The direct reader shares the unread cursor with MH_smsRecv, so it too finds nothing after
    // the list was read through.
    EXPECT_EQ(MH_smsReadNextNew(0, 0, 0, r), -1) << "the unread cursor is at the end";
    MH_smsClose(0);
    // Reopening starts both cursors again; the direct reader needs no open channel.
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    MH_smsClose(0);
    ASSERT_EQ(MH_smsReadNextNew(0, 0, 0, r), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(r + kSmsText), "one");
}

TEST_F(SmsStore, MixedReadAndUnreadRecordsNeverComeTwice) {
    const char* texts[] = {"u0", "r1", "u2", "r3", "r4", "u5"};
    for (const char* t : texts) ASSERT_TRUE(MH_smsAddIncoming(t, "9"));
    // Ids count from 0 in order of arrival, so these are the texts named r1, r3 and r4.
    for (int32_t id : {1, 3, 4}) ASSERT_EQ(MH_smsMarkRead(id), 0);
    EXPECT_EQ(MH_smsMarkRead(200), -9);
    EXPECT_EQ(MH_smsCountRead(), 3);
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    EXPECT_EQ(readAll(1), (std::vector<std::string>{"u0", "u2", "u5"}));
    // Reading the unread records did not mark them as read, or they would appear a second time in
    // this list.
    EXPECT_EQ(readAll(0), (std::vector<std::string>{"r1", "r3", "r4"}));
}

TEST_F(SmsStore, DeletingMovesTheLaterRecordsUpAndFreesTheId) {
    for (const char* t : {"a", "b", "c"}) ASSERT_TRUE(MH_smsAddIncoming(t, ""));
    EXPECT_EQ(MH_smsDelete(7), -9);
    ASSERT_EQ(MH_smsDelete(1), 0);
    // Deleting record 1 makes its number the next one given out, while c keeps its place in the
    // order. The new message d therefore reuses the id but is still read last.
    EXPECT_EQ(MH_smsNewId(), 1);
    ASSERT_TRUE(MH_smsAddIncoming("d", ""));
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    EXPECT_EQ(readAll(1), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(SmsStore, OneChannelNamedShortmsg) {
    EXPECT_EQ(MH_smsGetCount("SHORTMSG"), -1) << "not open";
    EXPECT_EQ(MH_smsOpen("LONGMSG", 0), -16);
    // The wrong name held nothing: the channel still opens, once.
    EXPECT_EQ(MH_smsOpen("SHORTMSG", 2), 0);
    // A second open of the right name answers -1, while a wrong name answers -16, also for the
    // count while the channel is open.
    EXPECT_EQ(MH_smsOpen("SHORTMSG", 0), -1);
    EXPECT_EQ(MH_smsGetCount("OTHER"), -16);
    EXPECT_EQ(MH_smsGetCount("SHORTMSG"), 0);
    MH_smsClose(0);
    EXPECT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    uint8_t r[kSmsRecordBytes] = {};
    // Sending, the maximum length and setting a status answer -1 even though the channel is open
    // at this point.
    EXPECT_EQ(MH_smsSend("1", "2", r, 1), -1);
    EXPECT_EQ(MH_smsGetMaxLength("SHORTMSG"), -1);
    EXPECT_EQ(MH_smsSetStatus("SHORTMSG", 0, 1), -1);
}

TEST_F(SmsStore, TheEleventhMessageIsRefusedAndPostsNoEvent) {
    for (int i = 0; i < kSmsStoreSize; i++) ASSERT_TRUE(smsDeliver("m", "1"));
    // Each delivery posts one event, recorded as four numbers: its code and three words. The first
    // must be code 6, and its last word, 4098, equals the kind stored in a record.
    EXPECT_EQ(g_posts.size(), size_t(4 * kSmsStoreSize));
    EXPECT_EQ(std::vector<int32_t>(g_posts.begin(), g_posts.begin() + 4),
              (std::vector<int32_t>{6, 0, 1, 4098}));
    // The list is emptied so that the later check concerns the refused message alone.
    g_posts.clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(smsDeliver("eleventh", "1"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SMS] Message Buffer is Full!\n");
    EXPECT_TRUE(g_posts.empty());
    ASSERT_EQ(MH_smsOpen("SHORTMSG", 0), 0);
    EXPECT_EQ(MH_smsGetCount("SHORTMSG"), kSmsStoreSize);
}

} // namespace
