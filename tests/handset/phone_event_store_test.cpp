// The phone-event store: what each event type stores and posts (the handset event's words as
// a recording hook gets them, texts named by their store part), the rings' capacity and
// order, the single slots read once, texts cut to their entries, and the read types.
#include "handset/services/ksc5601.h"
#include "handset/services/phone_event_store.h"
#include "handset/services/service_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Texts that the case tables point to, alive for the whole run.
const char* kept(std::string text) {
    // A deque keeps its elements in place when one is added at the end, so pointers handed out
    // earlier stay valid. A vector could move the strings as it grows and leave the tables with
    // dangling pointers.
    static std::deque<std::string> texts;
    return texts.emplace_back(std::move(text)).c_str();
}

using Words = std::vector<int32_t>;

// The handset events posted: the code, then the record's words (two for a call, else three).
struct PostRecorder {
    // Guards posted, which the two-thread test fills from one thread and empties from another.
    std::mutex mutex;
    std::vector<Words> posted;
    int answer = 1; // what the queue answers
};
// The hook gets no context argument, so recordPost reaches the current test's recorder through
// this pointer.
PostRecorder* g_posts = nullptr;

// Reads arg as the address of consecutive 32-bit words and copies them out. Code 7 has only two
// words, so a third is read for the other codes alone; an alarm, for example, is recorded as {32,
// 0, 12, kPartAlarms}. The return value lets a test play a queue that accepts or refuses.
int recordPost(int32_t code, intptr_t arg) {
    std::lock_guard<std::mutex> hold(g_posts->mutex);
    const auto* words = reinterpret_cast<const int32_t*>(arg);
    Words w{code, words[0], words[1]};
    if (code != 7) w.push_back(words[2]);
    g_posts->posted.push_back(w);
    return g_posts->answer;
}

class PhoneEventStore : public ::testing::Test {
protected:
    // The recorder pointer is set before the hook is installed, because recordPost dereferences it
    // without a check. The store outlives a single test, so it is emptied here as well as in
    // TearDown.
    void SetUp() override {
        g_posts = &posts_;
        saved_ = serviceHooks;
        serviceHooks.postHandsetEvent = recordPost;
        phoneEventStoreReset();
    }
    // The hooks go back first, so recordPost is no longer installed when its pointer becomes null.
    void TearDown() override {
        serviceHooks = saved_;
        g_posts = nullptr;
        phoneEventStoreReset();
    }
    // Hands over the recorded posts and leaves the list empty, so each call returns only what was
    // posted since the one before.
    std::vector<Words> posted() {
        std::lock_guard<std::mutex> hold(posts_.mutex);
        return std::exchange(posts_.posted, {});
    }
    PostRecorder posts_;
    ServiceHooks saved_;
};

// The text read back and whether the read found one.
std::pair<std::string, bool> readBack(int32_t type) {
    char buffer[kPhoneEventLongestText];
    bool found = phoneEventStoreRead(type, buffer, sizeof buffer);
    return {buffer, found};
}

TEST_F(PhoneEventStore, EachTypeStoresItsTextsAndPostsTheirParts) {
    struct Case {
        const char* what;
        int32_t type;
        PhoneEventRecord record;
        Words posted;
        // Read in this order after the post. Listing a read type twice checks that the first read
        // used the entry up and the second finds "empty".
        std::vector<std::pair<int32_t, std::string>> stored; // read type, text
    } cases[] = {
        {"short message", 6, {0, nullptr, nullptr, 1, 4098}, {6, 0, 1, 4098}, {}},
        {"call", 7, {0, nullptr, nullptr}, {7, 0, kNoText}, {{0, "empty"}}},
        {"data call", 7, {2, nullptr, nullptr}, {7, 2, kNoText}, {{0, "empty"}}},
        {"caller number",
         7,
         {3, "0101234", nullptr},
         {7, 3, kPartCallerNumber},
         {{0, "0101234"}, {0, "empty"}}},
        {"caller number of 70",
         7,
         {3, kept(std::string(70, '9')), nullptr},
         {7, 3, kPartCallerNumber},
         {{0, std::string(63, '9')}}},
        {"event 31", 31, {4, "not kept", "nor this"}, {31, 4, kNoText, kNoText}, {}},
        {"alarm",
         32,
         {0, nullptr, "Wake", 12},
         {32, 0, 12, kPartAlarms},
         {{9, "12;Wake"}, {9, "empty"}}},
        {"plug",
         33,
         {0, "modem", nullptr},
         {33, 0, kPartDeviceName, kNoText},
         {{2, "modem"}, {2, "empty"}}},
        {"unplug", 33, {1, "modem", nullptr}, {33, 1, kPartDeviceName, kNoText}, {{2, "empty"}}},
        {"browser",
         34,
         {0, "http://a/", "c=1"},
         {34, 0, kPartBrowserUrl, kPartBrowserCookie},
         {{3, "http://a/"}, {8, "c=1"}}},
        {"browser without cookie",
         34,
         {0, "http://a/", nullptr},
         {34, 0, kPartBrowserUrl, kNoText},
         {{3, "http://a/"}, {8, "empty"}}},
        {"platform message",
         35,
         {0, "7:HELLO", "0101234"},
         {35, 0, kPartPlatformMessages, kPartPlatformMessages},
         {{4, "7:HELLO;0101234"}}},
        {"platform message alone",
         35,
         {0, "7:HELLO", nullptr},
         {35, 0, kPartPlatformMessages, kNoText},
         {{4, "7:HELLO"}}},
        {"text",
         37,
         {0, "long text", nullptr},
         {37, 0, kPartText, kNoText},
         {{5, "long text"}, {5, "empty"}}},
        {"system message",
         38,
         {0, "Hi", nullptr},
         {38, 0, kPartSystemMessages, kNoText},
         {{6, "Hi"}, {6, "empty"}}},
        {"wake-up",
         39,
         {0, "name", "text"},
         {39, 0, kPartWakeups, kPartWakeups},
         {{7, "name:text"}, {7, "empty"}}},
    };
    // Some cases leave entries unread, so the store is reset before the next one. In "unplug" the
    // posted words still name the device-name part although nothing is stored, so the words and
    // the store are checked separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(phoneEventPost(c.type, &c.record));
        EXPECT_EQ(posted(), std::vector<Words>{c.posted});
        for (const auto& [type, text] : c.stored) EXPECT_EQ(readBack(type).first, text);
        phoneEventStoreReset();
    }
}

TEST_F(PhoneEventStore, OtherTypesStoreAndPostNothing) {
    PhoneEventRecord record{0, "text", "more"};
    // Values below, between and above the accepted types. Afterwards all ten read types must still
    // be empty, which shows that no refused post left a text behind.
    for (int32_t type : {-1, 0, 1, 5, 8, 9, 20, 30, 36, 40, 100}) {
        EXPECT_FALSE(phoneEventPost(type, &record)) << type;
    }
    EXPECT_TRUE(posted().empty());
    for (int32_t type = 0; type <= 9; ++type) EXPECT_EQ(readBack(type).first, "empty") << type;
}

// A ring of n entries holds n - 1: the post that would fill it is dropped and posts nothing;
// reads give the entries in order, then "empty", and the ring goes on past its end.
TEST_F(PhoneEventStore, RingsHoldOneLessThanTheirLengthInOrder) {
    struct Ring {
        int32_t type, readType;
        size_t length;
    } rings[] = {{32, 9, kAlarmRing},
                 {35, 4, kPlatformMessageRing},
                 {38, 6, kSystemMessageRing},
                 {39, 7, kWakeupRing}};
    for (const Ring& ring : rings) {
        SCOPED_TRACE(ring.type);
        // The second round follows without a reset, so it goes on from wherever the first left the
        // ring. Its texts start at m100 instead of m0.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::string> texts;
            for (size_t i = 0; i < ring.length; ++i) {
                texts.push_back("m" + std::to_string(round * 100 + i));
                // The record points into texts only for this turn: the next push_back may move the
                // strings, so it is built anew each time.
                PhoneEventRecord r{0, texts.back().c_str(), nullptr, int32_t(i)};
                // An alarm takes its text from the second pointer and is read back with its number
                // in front, as in "3;m3".
                if (ring.type == 32) r = {0, nullptr, texts.back().c_str(), int32_t(i)};
                // With a length of 4, posts 0 to 2 would succeed and post 3 fail. The refused text
                // stays in texts, but the reading loop below stops one short of it.
                EXPECT_EQ(phoneEventPost(ring.type, &r), i + 1 < ring.length) << i;
            }
            EXPECT_EQ(posted().size(), ring.length - 1);
            for (size_t i = 0; i + 1 < ring.length; ++i) {
                std::string expected =
                    ring.type == 32 ? std::to_string(i) + ";" + texts[i] : texts[i];
                EXPECT_EQ(readBack(ring.readType), std::make_pair(expected, true));
            }
            EXPECT_EQ(readBack(ring.readType), std::make_pair(std::string("empty"), false));
        }
    }
}

TEST_F(PhoneEventStore, TextsAreCutToTheirEntries) {
    // Fourteen syllables of two bytes each make 28 bytes. The doubled text has 56 and a system
    // message keeps at most 29, so the cut would fall after the first byte of the fifteenth
    // syllable; that byte must go too, leaving exactly these 28.
    std::string hangul = utf8ToKsc("가나다라마바사아자차카타파하");
    struct Case {
        const char* what;
        int32_t type;
        PhoneEventRecord record;
        int32_t readType;
        // The limit covers the joined text, separator included. A wake-up keeps 41 characters: 30
        // of the name, the colon and 10 of the text. The alarm's "-2147483648;" takes 12 of its
        // 266, leaving 254 for the text. A platform message of 300 fills its 255 alone, so neither
        // the semicolon nor the number appears.
        std::string expected;
    } cases[] = {
        {"system message of 40",
         38,
         {0, kept(std::string(40, 's')), nullptr},
         6,
         std::string(29, 's')},
        {"system message of Hangul, never half a character",
         38,
         {0, kept((hangul + hangul)), nullptr},
         6,
         hangul},
        {"wake-up",
         39,
         {0, kept(std::string(30, 'n')), kept(std::string(30, 't'))},
         7,
         std::string(30, 'n') + ":" + std::string(10, 't')},
        {"platform message",
         35,
         {0, kept(std::string(300, 'p')), "0101234"},
         4,
         std::string(255, 'p')},
        {"cookie", 34, {0, "u", kept(std::string(40, 'c'))}, 8, std::string(31, 'c')},
        {"URL", 34, {0, kept(std::string(300, 'u')), nullptr}, 3, std::string(255, 'u')},
        {"alarm",
         32,
         {0, nullptr, kept(std::string(300, 'a')), -2147483647 - 1},
         9,
         "-2147483648;" + std::string(266 - 12, 'a')},
        {"text", 37, {0, kept(std::string(2000, 'x')), nullptr}, 5, std::string(1567, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(phoneEventPost(c.type, &c.record));
        EXPECT_EQ(readBack(c.readType).first, c.expected);
        phoneEventStoreReset();
    }
}

TEST_F(PhoneEventStore, ReadsFitTheBufferAndUnknownTypesAreNotSupported) {
    PhoneEventRecord r{0, "System", nullptr};
    ASSERT_TRUE(phoneEventPost(38, &r));
    // Filled with question marks, so "Sys" can only compare equal if the read put a terminator in
    // the fourth byte. The fallback text is cut the same way, to "emp".
    char small[4] = {'?', '?', '?', '?'};
    EXPECT_TRUE(phoneEventStoreRead(6, small, sizeof small));
    EXPECT_EQ(std::string(small), "Sys");
    EXPECT_FALSE(phoneEventStoreRead(1, small, sizeof small)); // the second slot: never written
    EXPECT_EQ(std::string(small), "emp");
    // A size of zero leaves no room even for a terminator, so this byte must not change.
    char none = '?';
    EXPECT_FALSE(phoneEventStoreRead(6, &none, 0));
    EXPECT_EQ(none, '?');
    // 10 is the first value past the read types in use. The answer "not support" tells an unknown
    // type from a known one that is merely empty.
    for (int32_t type : {10, -1, 1000}) {
        EXPECT_EQ(readBack(type), std::make_pair(std::string("not support"), false)) << type;
    }
}

// A post the event queue refuses answers false and leaves no ring entry behind; so does a
// post while no platform has filled the hook.
TEST_F(PhoneEventStore, ARefusedPostLeavesNoEntry) {
    // Zero and a negative answer both count as a refusal; the fixture's usual answer of 1 is an
    // acceptance.
    for (int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        posts_.answer = answer;
        PhoneEventRecord r{0, "lost", nullptr};
        EXPECT_FALSE(phoneEventPost(38, &r));
        EXPECT_EQ(readBack(6).first, "empty");
    }
    posts_.answer = 1;
    // The first read after the refusals must give this text, so they left neither an entry nor a
    // gap in the ring.
    PhoneEventRecord next{0, "kept", nullptr};
    EXPECT_TRUE(phoneEventPost(38, &next));
    EXPECT_EQ(readBack(6).first, "kept");
}

// The window thread posts while the VM thread reads the store: every entry is read once,
// in order.
TEST_F(PhoneEventStore, PostsAndReadsOnTwoThreadsKeepEveryEntry) {
    constexpr int kMessages = 2000;
    std::thread poster([] {
        // The counter moves on only after an accepted post. When the ring is full the same number
        // is tried again, so a refusal delays a message but does not lose it.
        for (int i = 0; i < kMessages;) {
            std::string text = std::to_string(i);
            PhoneEventRecord r{0, text.c_str(), nullptr};
            if (phoneEventPost(38, &r))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    std::vector<int> seen;
    // Without a time limit a lost entry would keep the reader waiting for ever; with it, the size
    // check below fails instead.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < size_t(kMessages) && std::chrono::steady_clock::now() < deadline) {
        // Throws away the recorded posts so the list does not build up while the poster adds to
        // it.
        posted();
        auto [text, found] = readBack(6);
        // Only a found text is a number; std::stoi would throw on "empty".
        if (found)
            seen.push_back(std::stoi(text));
        else
            std::this_thread::yield();
    }
    // Joined before the assertions, since a failed ASSERT returns at once and destroying a thread
    // that is still joinable ends the program.
    poster.join();
    ASSERT_EQ(seen.size(), size_t(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(seen[i], i);
}

} // namespace
