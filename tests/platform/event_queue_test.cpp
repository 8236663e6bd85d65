// The system event queue without a running VM: the record of every writer, the room rules,
// the framing of program records, the checked program post, the handset entry's codes, the
// display flush through the dirty rectangle and the key tables.
#include "graphics/gfx.h"
#include "handset/services/keycodes.h"
#include "handset/services/lcd.h"
#include "include/clet.h"
#include "platform/display.h"
#include "platform/event_queue.h"
#include "platform/nenv.h"
#include "tests/platform/queue_records.h"
#include "vm/thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Brings an empty queue to n words using whole records: 155 is 38 records of four and one of
// three. A remainder of 1 or 2 is left unfilled, as no record here is that short. A failed ASSERT
// leaves only this helper and not the calling test, so a caller that depends on the exact level
// should check eventQueueCount() itself.
void fillWords(int n) {
    // Program records of four words, then one of three for an odd remainder.
    for (; n >= 4; n -= 4) {
        ASSERT_EQ(MN_postProgramEvent(0, CLET_TIMER_EVENT, 0, 0), 1);
    }
    if (n == 3) {
        ASSERT_EQ(MN_postProgramEvent(0, TIMER_EVENT, 0, 0), 1);
    }
}

// The queue and the request flags are global, so a record or bit left by one test would be seen by
// the next. The queue is emptied on both sides of a test, and the flags are cleared after it,
// since handset codes can set them.
class EventQueue : public ::testing::Test {
protected:
    void SetUp() override { resetEventQueue(); }
    void TearDown() override {
        resetEventQueue();
        vmRequestFlags.store(0);
    }
};

TEST_F(EventQueue, EveryWriterQueuesItsRecordForm) {
    // These codes take the address of an array of words as their argument, passed as intptr_t. The
    // arrays have to outlive the calls made through the lambdas, which capture them by reference.
    const int32_t sms[3] = {11, 12, 13}, call[2] = {21, 22}, ann[2] = {1, 4}, app[3] = {31, 32, 33};
    struct Case {
        const char* what;
        std::function<int()> post;
        Words words;
    };
    // The first word is the target and the second the code that fixes the record's length. Handset
    // codes 2, 3 and 4 all become code 1, with 1, 2 or 3 as the third word. A repaint packs two
    // values into a word, x with width and y with height: x = -2 and width 4 give 0xFFFE0004. The
    // repaint post has no result to check, so its lambdas yield 1 themselves, and the negative
    // width is told apart by its empty record.
    const Case cases[] = {
        {"press", [] { return MV_postHandsetEvent(2, MH_KEY_UP); }, {-1, 1, 1, -1}},
        {"release", [] { return MV_postHandsetEvent(3, '5'); }, {-1, 1, 2, '5'}},
        {"repeat", [] { return MV_postHandsetEvent(4, MH_KEY_SOFT1); }, {-1, 1, 3, -6}},
        {"typed", [] { return postTypedChar(0xAC00); }, {-1, 1, 4, 0xAC00}},
        {"short message",
         [&] { return MV_postHandsetEvent(6, intptr_t(sms)); },
         {-2, 4, 11, 12, 13}},
        {"call", [&] { return MV_postHandsetEvent(7, intptr_t(call)); }, {-2, 7, 21, 22}},
        {"annunciator", [&] { return MV_postHandsetEvent(8, intptr_t(ann)); }, {-1, 8, 1, 4}},
        {"application",
         [&] { return MV_postHandsetEvent(35, intptr_t(app)); },
         {-2, 35, 31, 32, 33}},
        {"event timer",
         [] {
             // Only the first value after the type reaches the queue, giving a record of three
             // words.
             MNEvent e{MN_EVENT_TIMER, 3, 0, 0, 0, 0};
             return MN_putEvent(&e);
         },
         {-1, 42, 3}},
        {"no poster",
         [] {
             MNEvent e{MN_NO_POSTER, 77, 0, 0, 0, 0};
             return MN_putEvent(&e);
         },
         {-1, 3, 77}},
        {"repaint",
         [] { return (postRepaintEvent(10, 20, 30, 40), 1); },
         {-1, 41, (10 << 16) | 30, (20 << 16) | 40}},
        {"repaint at a negative origin",
         [] { return (postRepaintEvent(-2, -3, 4, 5), 1); },
         {-1, 41, int32_t(0xFFFE0004), int32_t(0xFFFD0005)}},
        {"negative width", [] { return (postRepaintEvent(1, 2, -1, 5), 1); }, {}},
        {"program", [] { return MN_postProgramEvent(2, CLET_TIMER_EVENT, 7, 8); }, {2, 4097, 7, 8}},
        {"clip", [] { return MN_postClipEvent(9, MEDIA_EVENT, 5, 6, 7); }, {9, 4100, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is checked before the words are drained, and draining between cases keeps one
        // case's record out of the next comparison.
        EXPECT_EQ(c.post(), 1);
        EXPECT_EQ(drain(), c.words);
    }
}

TEST_F(EventQueue, TypesWithoutAFormAndIgnoredHandsetCodesQueueNothing) {
    // A type with no record form is refused with 0. An ignored handset code, tested further down,
    // is answered with 1 although it queues nothing, so a 1 from that entry does not prove that a
    // record was written.
    for (int32_t type : {4, 5, 6, 10, 12, 13, 14, 18, 99}) {
        MNEvent e{type, 0, 0, 0, 0, 0};
        EXPECT_EQ(MN_putEvent(&e), 0) << type;
    }
    // An application record must carry an application code, or it would misframe the reader.
    const int32_t app[3] = {1, 2, 3};
    // Code 41 belongs to repaint, whose record has four words, while an application record has
    // five. A reader going by the code would stop one word early and take the last word for the
    // start of the next record.
    MNEvent e{MN_APPLICATION, intptr_t(app), 41, 0, 0, 0};
    EXPECT_EQ(MN_putEvent(&e), 0);
    for (int32_t code : {0, 15, 20, 29, 40, 1000, -1}) {
        EXPECT_EQ(MV_postHandsetEvent(code, 123), 1) << code;
    }
    EXPECT_EQ(eventQueueCount(), 0);
    // The ignored codes must not raise a request bit either.
    EXPECT_EQ(vmRequestFlags.load(), 0u);
}

TEST_F(EventQueue, AFullQueueRefusesWholeRecordsUntilTheReaderMakesRoom) {
    // 252 words are 63 program records, which leaves room for exactly one more record of four
    // words.
    fillWords(252);
    EXPECT_EQ(MV_postHandsetEvent(2, '1'), 1); // exactly fills the ring
    EXPECT_EQ(eventQueueCount(), 256);
    // Only the low byte of a refused key's answer is compared; the upper bits are left open here.
    EXPECT_EQ(MV_postHandsetEvent(2, '2') & 0xFF, 0);
    EXPECT_EQ(MN_postProgramEvent(1, CLET_TIMER_EVENT, 0, 0), 0);
    EXPECT_EQ(MN_postClipEvent(1, MEDIA_EVENT, 0, 0, 0), 0);
    EXPECT_EQ(eventQueueCount(), 256);
    // The reader takes one record (four words): a press fits again, a clip record does not.
    int32_t w;
    // Reading four words frees exactly the oldest program record. A clip record needs five, so it
    // is still refused, and nothing of it may be written.
    for (int i = 0; i < 4; i++) ASSERT_TRUE(getEventWord(&w));
    EXPECT_EQ(MN_postClipEvent(1, MEDIA_EVENT, 0, 0, 0), 0);
    EXPECT_EQ(MV_postHandsetEvent(2, '3'), 1);
    std::vector<Words> records = drainRecords();
    // 62 of the 63 program records remain, followed by the two presses that were taken. The
    // refused '2' must be missing between '1' and '3'.
    ASSERT_EQ(records.size(), 64u);
    EXPECT_EQ(records[62], (Words{-1, 1, 1, '1'}));
    EXPECT_EQ(records[63], (Words{-1, 1, 1, '3'}));
}

// The room is measured before writing: more than 100 of the 256 words must be free. At 155 queued,
// 101 are free and the record goes in, leaving 97; at 156, exactly 100 are free and it is dropped.
// A dropped record is still answered with 1, as long as its four words would have fitted. At 255
// only one word is free, so the answer is 0.
TEST_F(EventQueue, AnnunciatorRecordsKeepAHundredWordsFree) {
    const int32_t ann[2] = {0, 3};
    struct Case {
        int queued;
        int answer;
        bool written;
    };
    for (const Case& c : {Case{152, 1, true}, Case{155, 1, true}, Case{156, 1, false},
                          Case{200, 1, false}, Case{252, 1, false}, Case{255, 0, false}}) {
        SCOPED_TRACE(c.queued);
        resetEventQueue();
        fillWords(c.queued);
        // Confirms the starting level, since the boundary between 155 and 156 means nothing if the
        // fill fell short.
        ASSERT_EQ(eventQueueCount(), c.queued);
        EXPECT_EQ(MV_postHandsetEvent(8, intptr_t(ann)), c.answer);
        EXPECT_EQ(eventQueueCount(), c.queued + (c.written ? 4 : 0));
    }
}

// The queue is a plain run of words with no stored lengths, so a reader finds the next record only
// through the code. The queue's own rule is compared here with the one the test helpers use to
// split records, for program, handset and unused codes alike.
TEST_F(EventQueue, RecordLengthsFollowTheCodeAlone) {
    for (int32_t code :
         {-1, 0,  1,  2,  3,   4,   5,   6,   7,   8,    29,   30,   31,   35,   38,   39,
          40, 41, 42, 43, 100, 101, 102, 103, 200, 4097, 4098, 4099, 4100, 4101, 20480}) {
        EXPECT_EQ(eventRecordWords(code), recordWordsOfCode(code)) << code;
    }
}

TEST_F(EventQueue, AMixedStreamReadsBackRecordByRecord) {
    // Every writer and program codes of each length; the framing of each record decides where
    // the next one starts.
    const int32_t sms[3] = {11, 12, 13}, call[2] = {21, 22}, ann[2] = {0, 2}, app[3] = {31, 32, 33};
    ASSERT_EQ(MV_postHandsetEvent(2, '1'), 1);
    // Program records take the length of their code, whatever was posted. Code 30 has five words,
    // so the two parameters are followed by a 0.
    ASSERT_EQ(MN_postProgramEvent(1, 30, 5, 6), 1);
    ASSERT_EQ(MV_postHandsetEvent(6, intptr_t(sms)), 1);
    // Code 3 has only three words, so the second parameter, 6, is dropped and the record is {2, 3,
    // 5}.
    ASSERT_EQ(MN_postProgramEvent(2, 3, 5, 6), 1);
    ASSERT_EQ(MV_postHandsetEvent(39, intptr_t(app)), 1);
    MNEvent timer{MN_EVENT_TIMER, 2, 0, 0, 0, 0};
    ASSERT_EQ(MN_putEvent(&timer), 1);
    ASSERT_EQ(MN_postProgramEvent(0, 4100, 5, 6), 1);
    ASSERT_EQ(MV_postHandsetEvent(7, intptr_t(call)), 1);
    ASSERT_EQ(MN_postProgramEvent(3, 42, 5, 6), 1);
    ASSERT_EQ(MN_postClipEvent(3, MEDIA_EVENT, 1, 2, 3), 1);
    ASSERT_EQ(MV_postHandsetEvent(8, intptr_t(ann)), 1);
    ASSERT_EQ(MN_postProgramEvent(1, 4, 5, 6), 1);
    postRepaintEvent(1, 2, 3, 4);
    ASSERT_EQ(MN_postProgramEvent(2, 35, 5, 6), 1);
    ASSERT_EQ(MN_postProgramEvent(0, CLET_NET_EVENT, 5, 6), 1);
    ASSERT_EQ(MN_postProgramEvent(3, 1, 5, 6), 1);
    ASSERT_EQ(MN_postProgramEvent(1, 39, 5, 6), 1);
    ASSERT_EQ(MN_postProgramEvent(2, CHILDSTOP_EVENT, 5, 6), 1);
    ASSERT_EQ(MV_postHandsetEvent(3, '#'), 1);
    // Records of three, four and five words follow each other in mixed order. One wrong length
    // would shift every record after it, so a single comparison of the whole list covers the
    // framing.
    EXPECT_EQ(drainRecords(), (std::vector<Words>{
                                  {-1, 1, 1, '1'},
                                  {1, 30, 5, 6, 0},
                                  {-2, 4, 11, 12, 13},
                                  {2, 3, 5},
                                  {-2, 39, 31, 32, 33},
                                  {-1, 42, 2},
                                  {0, 4100, 5, 6, 0},
                                  {-2, 7, 21, 22},
                                  {3, 42, 5},
                                  {3, 4100, 1, 2, 3},
                                  {-1, 8, 0, 2},
                                  {1, 4, 5, 6, 0},
                                  {-1, 41, (1 << 16) | 3, (2 << 16) | 4},
                                  {2, 35, 5, 6, 0},
                                  {0, 4098, 5, 6},
                                  {3, 1, 5, 6},
                                  {1, 39, 5, 6, 0},
                                  {2, 102, 5, 6},
                                  {-1, 1, 2, '#'},
                              }));
}

// Targets 0 to 3 are program indexes. Negative targets mark records from the system, and a program
// that could post to them could imitate a key or a message. The target alone decides: KEY_EVENT is
// refused for -1 but taken for 3.
TEST_F(EventQueue, ProgramsPostOnlyToProgramIndexes) {
    const NEnv* env = nEnvTable();
    struct Case {
        int32_t target, code;
        bool taken;
    };
    const Case cases[] = {
        {-1, KEY_EVENT, false}, // a forged key
        {-2, SMS_EVENT, false}, // a forged message
        {-3, 200, false},       // another program's exit notice
        {4, 4097, false},       {-100, 1, false}, {0, 4097, true},
        {3, KEY_EVENT, true},   {1, 20480, true},
    };
    // The checked function and the entry in the table handed to programs are held to the same
    // cases, so the table cannot lead to an unchecked post.
    for (auto post : {programPostEventChecked, env->api.MC_evtPost}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.code));
            EXPECT_EQ(post(c.target, c.code, 1, 2), c.taken ? 1 : 0);
            std::vector<Words> records = drainRecords();
            if (c.taken) {
                // Has to hold before records[0] is read.
                ASSERT_EQ(records.size(), 1u);
                EXPECT_EQ(records[0][0], c.target);
            } else {
                EXPECT_TRUE(records.empty());
            }
        }
    }
    // The program manager's own notices still go through.
    EXPECT_EQ(MN_postProgramEvent(-3, 200, 2, 0), 1);
    EXPECT_EQ(drain(), (Words{-3, 200, 2, 0}));
}

// These codes act through request bits and not through the queue. The starting flags show what
// each one keeps: 5 adds TIMERS beside SWITCH, 12 trades TIMERS for SUSPEND and leaves SWITCH, 13
// trades back, and 14 drops all the pending bits set here and leaves only REBOOT.
TEST_F(EventQueue, HandsetCodesSetTheirRequestBits) {
    struct Case {
        int32_t code;
        uint32_t before, after;
    };
    const Case cases[] = {
        {1, 0, VMREQ_LEAVE},
        {5, VMREQ_SWITCH, VMREQ_SWITCH | VMREQ_TIMERS},
        {12, VMREQ_TIMERS | VMREQ_SWITCH, VMREQ_SUSPEND | VMREQ_SWITCH},
        {13, VMREQ_SUSPEND, VMREQ_TIMERS},
        {14, VMREQ_TIMERS | VMREQ_LEAVE | VMREQ_WAKE | VMREQ_ASYNC, VMREQ_REBOOT},
    };
    // The blit hook is taken out while the codes are posted and put back afterwards, so no hook
    // from elsewhere is called by them.
    LcdBlitHook saved = lcdSetBlitHook(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case sets its own flags, so the result does not depend on the case before.
        vmRequestFlags.store(c.before);
        EXPECT_EQ(MV_postHandsetEvent(c.code, 0), 1);
        EXPECT_EQ(vmRequestFlags.load(), c.after);
    }
    lcdSetBlitHook(saved);
    EXPECT_EQ(eventQueueCount(), 0);
}

// Records each rectangle sent to the display in place of drawing it. The list is static because
// the hook is a plain function pointer and cannot carry an object; the test clears it before every
// step.
struct Flushes {
    static inline std::vector<Words> seen;
    static void hook(const uint16_t*, int32_t, int32_t x, int32_t y, int32_t w, int32_t h) {
        seen.push_back({x, y, w, h});
    }
};

TEST(DisplayFlush, SendsTheDrawnPartOfTheRequestAndTheWholeScreenFirst) {
    ASSERT_EQ(lcdBufferCreate(240, 320), 0);
    gfx_init();
    LcdBlitHook saved = lcdSetBlitHook(Flushes::hook);
    uint16_t* screen = gfx_screen_pixels();
    // Marks an area as drawn without changing a pixel, which is enough because only the rectangles
    // are compared.
    auto draw = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        gfx_mark_dirty(screen, x, y, w, h);
    };
    struct Step {
        const char* what;
        std::function<void()> drawing;
        Words request;
        std::vector<Words> sent;
    };
    // The steps share the display's state and must run in this order. The first flush that has
    // something to send covers the whole screen, and steps that send nothing do not use that up.
    // Later flushes send the overlap of request and drawing: x 50 to 150 and y 60 to 160 within
    // 100 by 100 leave {50, 60, 50, 40}. In the overflow step 100 + 0x7FFFFFFF exceeds an int32_t,
    // yet the result must still be the drawn corner cut at 240 by 320, {230, 310, 10, 10}.
    const Step steps[] = {
        {"nothing drawn: nothing sent, the full-screen request waits", [] {}, {0, 0, 240, 320}, {}},
        {"drawn outside the request", [&] { draw(200, 300, 10, 10); }, {0, 0, 100, 100}, {}},
        {"the first flush that sends is the whole screen",
         [&] { draw(10, 10, 5, 5); },
         {0, 0, 100, 100},
         {{0, 0, 240, 320}}},
        {"then the drawn part of the request",
         [&] { draw(50, 60, 100, 100); },
         {0, 0, 100, 100},
         {{50, 60, 50, 40}}},
        {"what lay outside the last request is forgotten", [] {}, {0, 0, 240, 320}, {}},
        {"a request past the int range",
         [&] { draw(230, 310, 20, 20); },
         {100, 100, 0x7FFFFFFF, 0x7FFFFFFF},
         {{230, 310, 10, 10}}},
        {"a negative size", [&] { draw(0, 0, 10, 10); }, {5, 5, -3, 4}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Flushes::seen.clear();
        s.drawing();
        displayFlush(s.request[0], s.request[1], s.request[2], s.request[3]);
        EXPECT_EQ(Flushes::seen, s.sent);
        const Rect* d = gfx_get_dirty_rect();
        // The dirty rectangle has to be empty after every flush, even one that sent nothing. That
        // is why drawing outside a request is never sent later.
        EXPECT_EQ(d->x1 - d->x0, 0);
    }
    lcdSetBlitHook(saved);
}

TEST(KeyTables, NamesGameActionsAndTheirInverse) {
    struct Row {
        int32_t code;
        const char* name;
        int32_t action;
    };
    // Codes without a key, such as -9, 0 and 'A', have a null name and action 0. Some real keys
    // also have action 0, among them '5' and SEND, so 0 means no game action and not an unknown
    // key.
    const Row rows[] = {
        {'0', "0", 0},         {'5', "5", 0},        {'7', "7", 9},          {'9', "9", 10},
        {'*', "ASTERISK", 11}, {'#', "POUND", 12},   {-1, "UP", 1},          {-2, "DOWN", 6},
        {-3, "LEFT", 2},       {-4, "RIGHT", 5},     {-5, "SELECT", 8},      {-6, "SOFT1", 90},
        {-7, "SOFT2", 91},     {-8, "SOFT3", 92},    {-10, "SEND", 0},       {-11, "END", 0},
        {-12, "POWER", 0},     {-13, "SIDE_UP", 96}, {-14, "SIDE_DOWN", 97}, {-15, "SIDE_SEL", 98},
        {-16, "CLEAR", 99},    {-9, nullptr, 0},     {-17, nullptr, 0},      {0, nullptr, 0},
        {'A', nullptr, 0},     {-99, nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const char* name = keyNameOf(r.code);
        // A std::string cannot be built from a null pointer, so both sides replace a missing name
        // with the text "null" before comparing.
        EXPECT_EQ(name ? std::string(name) : "null", r.name ? r.name : "null");
        EXPECT_EQ(gameActionOf(r.code), r.action);
        // Action 0 is shared by many codes and has no inverse. Every other action in the table
        // belongs to one key, so it must lead back to exactly that code.
        if (r.action) {
            EXPECT_EQ(gameActionToKeyCode(r.action), r.code);
        }
    }
    // These are 0 and values in the gaps and just past the ends of the action ranges, such as 7
    // between 6 and 8, or 100 after 99. They answer 0, which is not the code of any key.
    for (int32_t action : {0, 3, 4, 7, 13, 89, 93, 95, 100, -1}) {
        EXPECT_EQ(gameActionToKeyCode(action), 0) << action;
    }
}

} // namespace
