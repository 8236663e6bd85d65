// The C UI components through the applet table: the framework (registry, repaint requests,
// bounds, callbacks and hooks, destruction from inside them), List and Menu, Text, DateTime
// and Label, with the mends of their edge cases. The stub font draws: 12 pixels high, ascent
// 9, one-byte characters 6 wide, two-byte ones 11.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/capi/ui_internal.h"
#include "tests/clet/capi_support.h"

// Drives the C components through the function table on a VM thread and checks them from four
// sides: returned values, the event queue, the words of the component's block, and painted pixels.
// Each VM test builds a Ui, which owns a canvas and makes components on it. Callbacks write to one
// shared log, and repaint requests pile up in the VM's queue, so a test empties both before the
// step it wants to observe. The parser declared here is the exception: it is called directly,
// without a VM.
int32_t dateTimeParseZone(const char* text);

namespace {

// Expected sizes and positions are computed from these two, so they have to match the stub font. A
// list showing three lines is 3 * 12 + 4 = 40 high, where the 4 is a border of 2 pixels on each
// side.
constexpr int kFh = 12, kAscent = 9;

// The table, a shortcut to its api part and one fresh canvas. Construct it inside the lambda given
// to onCletVm, because the constructor already calls into the table.
struct Ui {
    NEnv* env;
    NEnvApi& api;
    MCCanvas canvas;
    explicit Ui(NEnv* e) : env(e), api(e->api), canvas(e->api.MC_uiCreateCanvas()) {}
    MCComponent make(const char* cls) {
        MCComponent c = api.MC_uiCreateComponent(&canvas, api.MC_uiLookupClass(cls));
        // A failure is recorded but does not stop the test, since ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_NE(c, 0u) << cls;
        return c;
    }
    // The words of a component's own fields, after the Component part.
    int32_t* own(MCComponent c) {
        // The address is worked out from the handle at the time of the call and is not updated
        // afterwards. Fetch it again after calls into the component, as most tests here do. What
        // each word means depends on the class: for a List they are first shown, offset, selected
        // and count.
        return reinterpret_cast<int32_t*>(static_cast<uint8_t*>(nEnvData(env, c)) +
                                          sizeof(ComponentFields));
    }
    int32_t key(MCComponent c, int32_t k) {
        // The component's event types are the key constants plus one. The literals 2 and 3 used
        // elsewhere are the same press and release. Only the answer to the press is returned, so
        // tests that care about the release call the table directly.
        int32_t r = api.MC_uiHandleEvent(c, MC_KEY_PRESSED + 1, k, 0);
        api.MC_uiHandleEvent(c, MC_KEY_RELEASED + 1, k, 0);
        return r;
    }
    std::string text(MCComponent t) {
        char buf[512] = {};
        // The count decides the string's length, so the terminator is not relied on. A negative
        // answer is an error code and becomes a word that no expected text contains.
        int32_t n = api.MC_uiTextGetText(t, 0, buf, sizeof buf);
        return n >= 0 ? std::string(buf, size_t(n)) : "error";
    }
};

// Event records as (code, p1, p2) of handset records.
struct Posted {
    int32_t code, p1, p2;
    bool operator==(const Posted&) const = default;
};
// Takes everything out of the queue, so calling it as a bare statement discards earlier requests.
std::vector<Posted> posted() {
    std::vector<int32_t> w = drainEvents();
    std::vector<Posted> out;
    // Each record is four words, of which the first is dropped. The bound i + 3 < size skips an
    // incomplete record at the end.
    for (size_t i = 0; i + 3 < w.size(); i += 4) out.push_back({w[i + 1], w[i + 2], w[i + 3]});
    return out;
}

struct Calls {
    // Shared by all tests and by callbacks that cannot capture anything, so clear it before each
    // sequence to be checked.
    std::vector<std::string> log;
} calls;
void record(MCComponent, int32_t arg, void* user) {
    // The user pointer has to be a C string: it is the label that tells callbacks apart. Label
    // "sel" with argument 2 is logged as "sel 2".
    calls.log.push_back(std::string(static_cast<const char*>(user)) + " " + std::to_string(arg));
}

TEST(CletUi, RegistryClassesAndInstances) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        for (const char* name : {"Component", "MenuComponent", "DateTimeComponent", "TextComponent",
                                 "LabelComponent", "ListComponent"})
            EXPECT_STREQ(
                reinterpret_cast<const ComponentClass*>(ui.api.MC_uiLookupClass(name))->name, name);
        EXPECT_EQ(ui.api.MC_uiLookupClass("NoComponent"), nullptr);
        EXPECT_EQ(ui.api.MC_uiLookupClass("component"), nullptr);
        MCComponent list = ui.make("ListComponent");
        EXPECT_EQ(ui.api.MC_uiInstanceOf(list, "Component"), 1);
        EXPECT_EQ(ui.api.MC_uiInstanceOf(list, "ListComponent"), 1);
        EXPECT_EQ(ui.api.MC_uiInstanceOf(list, "TextComponent"), 0);
        EXPECT_EQ(ui.api.MC_uiInstanceOf(0, "Component"), 0);
        EXPECT_STREQ(ui.api.MC_uiGetClassName(list), "ListComponent");
        EXPECT_EQ(ui.api.MC_uiGetClassName(0), nullptr);
        // List init: 4 wide, a line and the border high.
        int32_t x = -1, y = -1, w = -1, h = -1;
        ui.api.MC_uiGetBounds(list, &x, &y, &w, &h);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{0, 0, 4, kFh + 4}));
        MCComponent menu = ui.make("MenuComponent");
        ui.api.MC_uiGetBounds(menu, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 160) << "the LCD's width";
        EXPECT_EQ(h, kFh + 28);
        EXPECT_EQ(ui.api.MC_uiSetFocus(list, 1), 0);
        // The answer is the earlier state as the component stores it, so a focused component gives
        // 4 and not 1. Compare it with 0, not with 1.
        EXPECT_EQ(ui.api.MC_uiSetFocus(list, 0), 4);
        EXPECT_EQ(ui.api.MC_uiSetFocus(0, 1), -1);
        EXPECT_EQ(ui.api.MC_uiSetUserData(list, &calls), nullptr);
        EXPECT_EQ(ui.api.MC_uiGetUserData(list), &calls);
        MCCanvas none = 0;
        // A canvas handle of 0, no canvas pointer and no class each give 0 instead of a component.
        EXPECT_EQ(ui.api.MC_uiCreateComponent(&none, ui.api.MC_uiLookupClass("Component")), 0u);
        EXPECT_EQ(ui.api.MC_uiCreateComponent(nullptr, ui.api.MC_uiLookupClass("Component")), 0u);
        EXPECT_EQ(ui.api.MC_uiCreateComponent(&ui.canvas, nullptr), 0u);
    });
}

TEST(CletUi, RepaintRequestsAndBounds) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent c = ui.make("Component");
        ui.api.MC_uiSetBounds(c, 10, 20, 30, 40, 3);
        posted();
        ui.api.MC_uiRepaintArea(c, -3, 2, -1, 100);
        // The component lies at 10,20 and is 30 x 40. The start -3 is cut to 0 and width -1 means
        // up to the edge, giving x 10 and width 30. Height 100 from y 2 is cut to 38, at 20 + 2 =
        // 22. Each pair is packed with the position in the upper 16 bits.
        EXPECT_EQ(drainEvents(), (std::vector<int32_t>{-1, 41, 10 << 16 | 30, 22 << 16 | 38}));
        ui.api.MC_uiRepaintArea(c, 30, 0, 5, 5); // nothing left inside
        // Only -1 stands for the rest of the width; -2 is an empty area and asks for nothing.
        ui.api.MC_uiRepaintArea(c, 0, 0, -2, 5);
        EXPECT_TRUE(posted().empty());
        ui.api.MC_uiSetBounds(c, 1, 2, 0, 9, 3);
        int32_t x, y, w, h;
        ui.api.MC_uiGetBounds(c, &x, &y, &w, &h);
        // The position is kept too, although the call asked for a move as well: a bad size refuses
        // the whole call.
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{10, 20, 30, 40}));
        EXPECT_TRUE(posted().empty()) << "width 0 changes nothing";
        // A move and a resize each ask for the old area first.
        ui.api.MC_uiSetBounds(c, 50, 5, 8, 9, 3);
        // The move is carried out before the resize. The second request therefore has the new
        // position 50,5 but still the old size 30 x 40.
        EXPECT_EQ(posted(), (std::vector<Posted>{{41, 10 << 16 | 30, 20 << 16 | 40},
                                                 {41, 50 << 16 | 30, 5 << 16 | 40}}));
        ui.api.MC_uiSetFont(c, ui.api.MC_grpGetFont(0, 0, 1));
        EXPECT_EQ(posted(), (std::vector<Posted>{{41, 50 << 16 | 8, 5 << 16 | 9}}));
        ui.api.MC_uiSetForeground(c, 0xFF0000);
        // A new font asks for a repaint by itself, a new foreground colour does not.
        EXPECT_TRUE(posted().empty());
    });
}

TEST(CletUi, CallbacksHooksAndDestructionFromInsideThem) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        // The labels are arrays rather than literals because the user pointer is a plain void*,
        // which a const string does not convert to.
        static char a[] = "a", b[] = "b", key[] = "key", gone[] = "destroyed";
        MCComponent c = ui.make("Component");
        calls.log.clear();
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 3, record, a), nullptr);
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 3, record, b), record);
        // Removing a callback answers null even though one was set; only replacing it by another
        // gives the earlier function back.
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 3, nullptr, nullptr), nullptr);
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 3, record, a), nullptr) << "made anew";
        // Callback numbers 6 and 0 answer null as well, so the answer alone does not tell a
        // refusal from a first registration.
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 6, record, a), nullptr);
        EXPECT_EQ(ui.api.MC_uiSetCallback(c, 0, record, a), nullptr);
        // Callback 5 follows key presses and releases, focused or not; other types not.
        ui.api.MC_uiSetCallback(c, 5, record, key);
        EXPECT_EQ(ui.api.MC_uiHandleEvent(c, 2, MC_KEY_DOWN, 0), 0);
        ui.api.MC_uiHandleEvent(c, 3, MC_KEY_DOWN, 0);
        ui.api.MC_uiHandleEvent(c, 4, MC_KEY_DOWN, 0);
        // Types 2 and 3 each leave one entry, type 4 none. The component was never focused.
        EXPECT_EQ(calls.log, (std::vector<std::string>{"key 0", "key 0"}));

        // A hook that handles the event keeps it from the class; one that destroys the
        // component ends the event there.
        static NEnvApi* api;
        // The callbacks below are passed as plain function pointers, so their lambdas cannot
        // capture ui. They reach the table through this static pointer, which has to be set before
        // any of them runs.
        api = &ui.api;
        MCComponent list = ui.make("ListComponent");
        ui.api.MC_uiListAddItem(list, "one", 0);
        ui.api.MC_uiListSetSelected(list, 0);
        ui.api.MC_uiSetFocus(list, 1);
        ui.api.MC_uiSetCallback(list, 5, record, key);
        ui.api.MC_uiSetCallback(list, 1, record, gone);
        ui.api.MC_uiSetEventHook(list, [](MCComponent, int32_t, int32_t p1, int32_t) -> int32_t {
            return p1 == '9' ? 7 : 0;
        });
        calls.log.clear();
        // A hook's nonzero answer becomes the answer of the whole event; 0 lets the event go on to
        // the class.
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 2, '9', 0), 7);
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 2, MC_KEY_SELECT, 0), 1) << "the class";
        // Two entries for two events: callback 5 fires after the hook has taken the '9' as well as
        // after the class has handled Select.
        EXPECT_EQ(calls.log, (std::vector<std::string>{"key 0", "key 0"}));

        // Callback 3 destroys the list: no callback 5 after it, nothing touches the block.
        ui.api.MC_uiSetCallback(
            list, 3,
            [](MCComponent c, int32_t arg, void*) {
                calls.log.push_back("chosen " + std::to_string(arg));
                EXPECT_EQ(api->MC_uiDestroyComponent(c), 1);
            },
            nullptr);
        calls.log.clear();
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 2, MC_KEY_SELECT, 0), 1);
        // Callback 1 runs within the destroy call, so its entry follows the one written just
        // before that call. The event still answers 1, because the class did handle the key.
        EXPECT_EQ(calls.log, (std::vector<std::string>{"chosen 0", "destroyed 0"}));
        EXPECT_EQ(ui.api.MC_uiGetClassName(list), nullptr);
        // The handle is stale by now. Calls on it have to answer as for no component and must not
        // reach the freed block.
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 2, MC_KEY_SELECT, 0), 0);

        // A hook that destroys its component: no class handler, no callback 5.
        MCComponent other = ui.make("ListComponent");
        ui.api.MC_uiSetFocus(other, 1);
        ui.api.MC_uiSetCallback(other, 5, record, key);
        ui.api.MC_uiSetEventHook(other, [](MCComponent c, int32_t, int32_t, int32_t) -> int32_t {
            api->MC_uiDestroyComponent(c);
            // 0 would normally pass the event on to the class. Here the component is gone, so the
            // dispatcher has to notice that after the hook returns and not trust the answer alone.
            return 0;
        });
        calls.log.clear();
        EXPECT_EQ(ui.api.MC_uiHandleEvent(other, 2, MC_KEY_DOWN, 0), 0);
        EXPECT_TRUE(calls.log.empty());

        // A destroy from callback 1 is ignored; callback 1 fires once.
        MCComponent twice = ui.make("TextComponent");
        ui.api.MC_uiSetCallback(
            twice, 1,
            [](MCComponent c, int32_t, void*) {
                // The inner destroy runs while the outer one is still under way. It answers 0,
                // which keeps callback 1 from calling itself without end, and the outer one
                // finishes with 1.
                calls.log.push_back("destroy " + std::to_string(api->MC_uiDestroyComponent(c)));
            },
            nullptr);
        calls.log.clear();
        EXPECT_EQ(ui.api.MC_uiDestroyComponent(twice), 1);
        EXPECT_EQ(calls.log, (std::vector<std::string>{"destroy 0"}));
        EXPECT_EQ(ui.api.MC_uiDestroyComponent(twice), 0);

        // Painting fires callback 2 and gives the context back with its clip.
        MCComponent painted = ui.make("LabelComponent");
        ui.api.MC_uiSetCallback(painted, 2, record, a);
        MCGraphicsContext ctx;
        ui.api.MC_grpInitContext(&ctx);
        MCRect clip{1, 2, 50, 40}, back{};
        ui.api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &clip);
        calls.log.clear();
        ui.api.MC_uiPaintComponent(painted, &ctx);
        ui.api.MC_grpGetContext(&ctx, MC_GRP_CLIP, &back);
        // Painting needs a clip of its own, so the caller's rectangle must have been put back for
        // the two to be equal.
        EXPECT_EQ(std::memcmp(&clip, &back, sizeof clip), 0);
        ui.api.MC_grpSetContext(&ctx, MC_GRP_CLIP, nullptr);
        ui.api.MC_uiPaintComponent(painted, &ctx);
        // With no clip set before the paint, the clip bit has to be off again afterwards; a
        // restored rectangle alone would not be enough.
        EXPECT_EQ(ctx.word[0] & 1, 0);
        EXPECT_EQ(calls.log, (std::vector<std::string>{"a 0", "a 0"}));
    });
}

TEST(CletUi, ListScrollsSelectsAndRemoves) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        static char sel[] = "sel", chosen[] = "chosen";
        MCComponent list = ui.make("ListComponent");
        // Room for exactly three lines, so the fourth item is the first that needs scrolling.
        ui.api.MC_uiSetBounds(list, 0, 0, 100, 3 * kFh + 4, 3);
        ui.api.MC_uiSetFocus(list, 1);
        for (const char* t : {"zero", "one", "two", "three", "four"})
            ui.api.MC_uiListAddItem(list, t, 0);
        ui.api.MC_uiSetCallback(list, 4, record, sel);
        ui.api.MC_uiSetCallback(list, 3, record, chosen);
        calls.log.clear();
        int32_t* own = ui.own(list); // first, offset, selected, count
        // The answer is the selection from before the call, and -1 means there was none. This call
        // also writes the "sel 0" that opens the log checked below.
        EXPECT_EQ(ui.api.MC_uiListSetSelected(list, 0), -1);
        EXPECT_EQ(ui.api.MC_uiListSetSelected(list, 0), 0) << "the same: nothing fires";
        ui.key(list, MC_KEY_DOWN);
        ui.key(list, MC_KEY_DOWN);
        EXPECT_EQ((std::vector<int32_t>{own[0], own[1], own[2]}), (std::vector<int32_t>{0, 0, 2}));
        // Down on the third of three shown lines: the second becomes the first shown.
        ui.key(list, MC_KEY_DOWN);
        own = ui.own(list);
        EXPECT_EQ((std::vector<int32_t>{own[0], own[1], own[2]}), (std::vector<int32_t>{1, 0, 3}));
        ui.key(list, MC_KEY_SELECT);
        ui.key(list, MC_KEY_UP);
        // Six entries, in order: the call that selected item 0, three Downs, Select, and Up.
        // Select fires callback 3 with the chosen index and leaves the selection alone, so no
        // "sel" entry goes with it.
        EXPECT_EQ(calls.log, (std::vector<std::string>{"sel 0", "sel 1", "sel 2", "sel 3",
                                                       "chosen 3", "sel 2"}));
        // The release of a key the List uses is answered with 1 too, while Left is not used and
        // answers 0.
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 3, MC_KEY_DOWN, 0), 1);
        EXPECT_EQ(ui.api.MC_uiHandleEvent(list, 2, MC_KEY_LEFT, 0), 0);

        // Removing: those behind move up, the selection and the first shown with them.
        ui.api.MC_uiListSetSelected(list, 4);
        own = ui.own(list);
        // Item 4 goes on the last of three lines, so the first shown is 4 - 2 = 2.
        EXPECT_EQ(own[0], 2);
        EXPECT_EQ(ui.api.MC_uiListRemoveItem(list, 0), 1);
        own = ui.own(list);
        // Item 0 lay before both indexes, so both drop by one: first shown 2 to 1, selected 4 to
        // 3. The same item stays selected under a new index.
        EXPECT_EQ((std::vector<int32_t>{own[0], own[2], own[3]}), (std::vector<int32_t>{1, 3, 4}));
        char text[16];
        EXPECT_EQ(ui.api.MC_uiListGetItem(list, 0, text, sizeof text, nullptr), 1);
        EXPECT_STREQ(text, "one");
        EXPECT_EQ(ui.api.MC_uiListRemoveItem(list, 3), 1) << "the selected last one";
        own = ui.own(list);
        // There is no item behind the removed one to take its place, so the selection falls back
        // to the new last item, 2.
        EXPECT_EQ((std::vector<int32_t>{own[2], own[3]}), (std::vector<int32_t>{2, 3}));
        EXPECT_EQ(ui.api.MC_uiListRemoveItem(list, -1), 0);
        EXPECT_EQ(ui.api.MC_uiListRemoveItem(list, 3), 0);
        EXPECT_EQ(ui.api.MC_uiListGetItem(list, -1, text, sizeof text, nullptr), 0);
        // Item 0 is removed each time because the others move up into its place. The emptied list
        // has to end with no selection, not with index 0.
        for (int i = 0; i < 3; i++) ui.api.MC_uiListRemoveItem(list, 0);
        own = ui.own(list);
        EXPECT_EQ((std::vector<int32_t>{own[0], own[1], own[2], own[3]}),
                  (std::vector<int32_t>{0, 0, -1, 0}));
        ui.key(list, MC_KEY_DOWN); // nothing to move to
        ui.key(list, MC_KEY_UP);

        // Cut to the buffer; the menu refuses what does not fit with its terminator.
        MCComponent menu = ui.make("MenuComponent");
        ui.api.MC_uiListAddItem(list, "abcd", 0);
        ui.api.MC_uiMenuAddItem(menu, "abcd", 0);
        // A buffer of 4 holds three characters and the terminator. The List cuts the text and
        // reports success, the Menu answers -18 and wants all 5 bytes.
        EXPECT_EQ(ui.api.MC_uiListGetItem(list, 0, text, 4, nullptr), 1);
        EXPECT_STREQ(text, "abc");
        EXPECT_EQ(ui.api.MC_uiMenuGetItem(menu, 0, text, 4, nullptr), -18);
        EXPECT_EQ(ui.api.MC_uiMenuGetItem(menu, 0, text, 5, nullptr), 1);
        // One byte leaves room for the terminator only, which counts as a failure.
        EXPECT_EQ(ui.api.MC_uiListGetItem(list, 0, text, 1, nullptr), 0);

        // No selection: cleared without scrolling, and the change is told.
        ui.api.MC_uiListAddItem(list, "more", 0);
        ui.api.MC_uiListSetSelected(list, 1);
        calls.log.clear();
        own = ui.own(list);
        const int32_t first = own[0];
        EXPECT_EQ(ui.api.MC_uiListSetSelected(list, -1), 1);
        own = ui.own(list);
        EXPECT_EQ((std::vector<int32_t>{own[0], own[2]}), (std::vector<int32_t>{first, -1}));
        // Neither -2 nor 2 is an index in a list of two items. The log, which holds only the
        // change to -1, shows that both calls left the selection alone and fired nothing.
        EXPECT_EQ(ui.api.MC_uiListSetSelected(list, -2), -1);
        EXPECT_EQ(ui.api.MC_uiListSetSelected(list, 2), -1);
        EXPECT_EQ(calls.log, (std::vector<std::string>{"sel -1"}));

        // No count past what the 16-bit field holds.
        own[3] = kMaxCount;
        // The count field was overwritten to pose as a full list, so the refusal is tested without
        // adding that many items. It has to be set back to 2 below, the number of items that
        // really exist, before anything else works by it.
        EXPECT_EQ(ui.api.MC_uiListAddItem(list, "x", 0), -1);
        own = ui.own(list);
        own[3] = 2;
    });
}

TEST(CletUi, TallItemsScrollByWholeLinesAndAtLeastOne) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent list = ui.make("ListComponent");
        ui.api.MC_uiSetBounds(list, 0, 0, 40, 3 * kFh + 4, 3);
        ui.api.MC_uiSetFocus(list, 1);
        ui.api.MC_uiListAddItem(list, "a\nb\nc\nd\ne", 0); // five lines
        ui.api.MC_uiListAddItem(list, "next", 0);
        ui.api.MC_uiListSetSelected(list, 0);
        ui.key(list, MC_KEY_DOWN);
        int32_t* own = ui.own(list);
        // The item is 5 * 12 = 60 pixels high and the view 36. Down scrolls by the three whole
        // lines that fit and leaves the selection on the item.
        EXPECT_EQ((std::vector<int32_t>{own[0], own[1], own[2]}),
                  (std::vector<int32_t>{0, -3 * kFh, 0}));
        ui.key(list, MC_KEY_DOWN);
        own = ui.own(list);
        // Only 24 pixels of the tall item were left and they are already in view, so this Down
        // moves on to the next item.
        EXPECT_EQ(own[2], 1);
        ui.key(list, MC_KEY_UP);
        own = ui.own(list);
        // Coming from below, the offset is view minus item: 36 - 60 = -24, which shows the last
        // three lines first.
        EXPECT_EQ((std::vector<int32_t>{own[0], own[1], own[2]}),
                  (std::vector<int32_t>{0, 3 * kFh - 5 * kFh, 0}))
            << "the tall one comes back with its bottom at the bottom";
        // Lower than a line: it still scrolls, a line at a time.
        ui.api.MC_uiSetBounds(list, 0, 0, 40, kFh / 2 + 4, 2);
        ui.api.MC_uiListSetSelected(list, 1);
        ui.api.MC_uiListSetSelected(list, 0);
        ui.key(list, MC_KEY_DOWN);
        own = ui.own(list);
        // The view is 6 pixels high and no whole line fits. Scrolling by whole lines that fit
        // would be a step of 0 and the key would be stuck, so the step is at least one line of 12.
        EXPECT_EQ((std::vector<int32_t>{own[1], own[2]}), (std::vector<int32_t>{-kFh, 0}));
        // A long line wraps to the width: the item grows by lines.
        MCComponent wide = ui.make("ListComponent");
        ui.api.MC_uiSetBounds(wide, 0, 0, 6 * 5 + 4, 2 * kFh + 4, 3);
        ui.api.MC_uiSetFocus(wide, 1);
        // The inner width is 34 - 4 = 30, five characters of 6 pixels. Fifteen characters give
        // three lines, and a view of two lines scrolls by 24.
        ui.api.MC_uiListAddItem(wide, "0123456789abcde", 0); // three lines of five
        ui.api.MC_uiListSetSelected(wide, 0);
        ui.key(wide, MC_KEY_DOWN);
        own = ui.own(wide);
        EXPECT_EQ(own[1], -2 * kFh);
    });
}

TEST(CletUi, MenuCyclesAndShowsItsIconsAroundTheCentre) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        static char sel[] = "sel";
        MCComponent menu = ui.make("MenuComponent");
        ui.api.MC_uiSetFocus(menu, 1);
        // Icons: 20 x 20 images of one colour each, made through the encoder.
        MCGraphicsContext ctx;
        ui.api.MC_grpInitContext(&ctx);
        const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
        for (int i = 0; i < 3; i++) {
            MCFrameBuffer fb = ui.api.MC_grpCreateOffScreenFrameBuffer(20, 20);
            // The context takes the pixel value in the pointer argument itself, not the address of
            // a value, hence the cast through intptr_t.
            ui.api.MC_grpSetContext(
                &ctx, MC_GRP_FOREGROUND,
                reinterpret_cast<const void*>(intptr_t(ui.api.MC_grpGetPixelFromRGB(
                    int32_t(colours[i] >> 16), int32_t(colours[i] >> 8 & 255),
                    int32_t(colours[i] & 255)))));
            ui.api.MC_grpFillRect(fb, 0, 0, 20, 20, &ctx);
            int32_t length = 0;
            MCRef bmp = ui.api.MC_grpEncodeImage(fb, 0, 0, 20, 20, &length);
            MCImage image = 0;
            ASSERT_EQ(ui.api.MC_grpCreateImage(&image, bmp, 0, length), 1);
            // Adding an item answers its index.
            EXPECT_EQ(ui.api.MC_uiMenuAddItem(menu,
                                              i == 0   ? "red"
                                              : i == 1 ? "green"
                                                       : "blue",
                                              image),
                      i);
        }
        ui.api.MC_uiSetCallback(menu, 4, record, sel);
        calls.log.clear();
        ui.key(menu, MC_KEY_LEFT); // no selection: stays
        ui.key(menu, MC_KEY_RIGHT);
        ui.key(menu, MC_KEY_LEFT);
        ui.key(menu, MC_KEY_RIGHT);
        ui.key(menu, MC_KEY_RIGHT);
        // With nothing selected Left stays at -1 but still fires callback 4. Right then goes to 0,
        // Left wraps round to the last item 2, and Right wraps back to 0.
        EXPECT_EQ(calls.log,
                  (std::vector<std::string>{"sel -1", "sel 0", "sel 2", "sel 0", "sel 1"}));
        EXPECT_EQ(ui.api.MC_uiHandleEvent(menu, 2, MC_KEY_UP, 0), 0);
        EXPECT_EQ(ui.api.MC_uiMenuSetSelected(menu, 0), 1);

        // Painted: the selected icon in the centre box, the others 20 pixels to each side.
        MCFrameBuffer screen = ui.api.MC_grpGetScreenFrameBuffer(0);
        ui.api.MC_uiPaintComponent(menu, &ctx);
        // Reads one pixel back from the screen as 0xRRGGBB; the 4 is the length of a row in bytes.
        auto at = [&](int x, int y) {
            uint32_t rgb = 0;
            ui.api.MC_grpGetRGBPixels(screen, x, y, 1, 1, &rgb, 4);
            return rgb;
        };
        // The icon box is 20 wide in the middle of 160, so it runs from x 70 to 90. The neighbours
        // lie at 90 to 110 and 50 to 70, and the samples are taken at the centres of these boxes.
        const int box = (160 - 20) / 2, top = kFh + 6;
        // The screen keeps 5, 6 and 5 bits of red, green and blue, so a full channel reads back as
        // F8, FC or F8 and not as FF.
        EXPECT_EQ(at(box + 10, top + 10), 0xF80000u) << "item 0";
        EXPECT_EQ(at(box + 30, top + 10), 0x00FC00u) << "item 1 on the right";
        EXPECT_EQ(at(box - 10, top + 10), 0x0000F8u) << "item 2 on the left";
        EXPECT_EQ(at(box + 50, top + 10), at(box + 50, top - 1)) << "nothing further: the band";

        // Removing keeps the selection on the items that stay.
        EXPECT_EQ(ui.api.MC_uiMenuRemoveItem(menu, 0), 1);
        // The selected item 0 is removed, and the item that moves into its place is selected.
        // Removing the last item further down makes the selection step back instead, and an empty
        // menu has none.
        EXPECT_EQ(ui.api.MC_uiMenuGetSelected(menu), 0);
        ui.api.MC_uiMenuSetSelected(menu, 1);
        EXPECT_EQ(ui.api.MC_uiMenuRemoveItem(menu, 1), 1);
        EXPECT_EQ(ui.api.MC_uiMenuGetSelected(menu), 0);
        EXPECT_EQ(ui.api.MC_uiMenuRemoveItem(menu, 0), 1);
        EXPECT_EQ(ui.api.MC_uiMenuGetSelected(menu), -1);
        // The key is still answered as handled in an empty menu, but wrapping over zero items must
        // not select anything.
        EXPECT_EQ(ui.key(menu, MC_KEY_RIGHT), 1);
        EXPECT_EQ(ui.api.MC_uiMenuGetSelected(menu), -1);
        EXPECT_EQ(ui.api.MC_uiMenuAddItem(menu, "again", 0), 0);
        EXPECT_EQ(ui.api.MC_uiDestroyComponent(menu), 1);
    });
}

TEST(CletUi, TextEditsInsertsAndLimits) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent t = ui.make("TextComponent");
        EXPECT_EQ(ui.api.MC_uiTextGetMaxLength(t), 256);
        // The answer is the limit that held before the call.
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 2), 256);
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 0, "x", -1), 1);
        // A position past the end means the end, and the part that fits is kept: with a limit of 2
        // and one byte used, only the "a" of "abc" goes in.
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 5, "abc", -1), 1) << "room for one byte";
        EXPECT_EQ(ui.text(t), "xa");
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 0, "q", 1), 0);
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 300), 2);
        // A negative position means the start. The count limits what is taken from the text, so
        // "123" goes in front of "xa".
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, -4, "12345", 3), 3);
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 1, "<>", -7), 2) << "any negative count: all of it";
        EXPECT_EQ(ui.text(t), "1<>23xa");
        char buf[8];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(ui.api.MC_uiTextGetText(t, 0, buf, 3), 3);
        // A buffer filled to its last byte gets no terminator, so the '#' behind it stays. Callers
        // have to use the returned count. With a buffer of 8 the seven bytes leave room for it.
        EXPECT_EQ(std::string(buf, 4), "1<>#");
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(ui.api.MC_uiTextGetText(t, 0, buf, 8), 7);
        EXPECT_STREQ(buf, "1<>23xa");
        EXPECT_EQ(ui.api.MC_uiTextGetText(t, 0, buf, -1), -9);
        EXPECT_EQ(ui.api.MC_uiTextGetText(0, 0, buf, 8), -9);
        // Deletes: -1 to the end; refused positions and counts; the caret stays in the text.
        static_cast<int32_t*>(ui.own(t))[0] = 7; // the caret at the end
        EXPECT_EQ(ui.api.MC_uiTextDelete(t, 5, -1), 2);
        // The caret stood at 7 and the text is now 5 long, so the caret has to come back with it.
        EXPECT_EQ(ui.own(t)[0], 5);
        EXPECT_EQ(ui.api.MC_uiTextDelete(t, -1, 2), -9);
        EXPECT_EQ(ui.api.MC_uiTextDelete(t, 0, -2), -9);
        // The end of the text is a permitted position with nothing to delete, so this is 0 and not
        // the error -9.
        EXPECT_EQ(ui.api.MC_uiTextDelete(t, 5, 1), 0);
        EXPECT_EQ(ui.api.MC_uiTextDelete(t, 1, 2), 2);
        EXPECT_EQ(ui.text(t), "123");
        EXPECT_EQ(ui.api.MC_uiTextGetLength(t), 3);
        // The limit: 300 bytes only once it is raised; lowered, the text is cut.
        std::string many(300, 'm');
        ui.api.MC_uiTextSetMaxLength(t, 256);
        // 256 allowed minus 3 present leaves 253 of the 300 bytes.
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 3, many.c_str(), -1), 253);
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 3, "z", -1), 0);
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 400), 256);
        EXPECT_EQ(ui.api.MC_uiTextInsert(t, 0, "zz", -1), 2);
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 10), 400);
        EXPECT_EQ(ui.api.MC_uiTextGetLength(t), 10);
        // The text had 3 + 253 + 2 = 258 bytes. Lowering the limit to 10 cuts at the end and keeps
        // the start.
        EXPECT_EQ(ui.text(t), "zz123mmmmm");
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 10), 10);
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, -1), -9);
        // The largest limit is 32767, what a signed 16-bit field can hold. A limit of 0 is
        // permitted and empties the text.
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 32768), -9);
        EXPECT_EQ(ui.api.MC_uiTextSetMaxLength(t, 0), 10);
        EXPECT_EQ(ui.text(t), "");
    });
}

TEST(CletUi, TextKeysTypeDeleteAndMoveTheCaret) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent t = ui.make("TextComponent");
        ui.api.MC_uiSetFocus(t, 1);
        ui.api.MC_uiSetBounds(t, 0, 0, 6 * 5 + 6, 60, 3); // five characters a line
        // Multi-tap: '2' twice is b, '3' commits it; the commit key commits what is pending.
        for (int32_t k : {int32_t('2'), int32_t('2'), int32_t('3'), -99, int32_t('4')})
            ui.key(t, k);
        // The g has not been committed yet and is part of the text all the same: a pending
        // character is stored at once and replaced while the same key is tapped.
        EXPECT_EQ(ui.text(t), "bdg");
        // Clear deletes the character before the caret at the end (after committing).
        ui.key(t, MC_KEY_CLEAR);
        EXPECT_EQ(ui.text(t), "bdg") << "the first clear commits the pending g";
        ui.key(t, MC_KEY_CLEAR);
        EXPECT_EQ(ui.text(t), "bd");
        ui.api.MC_uiTextInsert(t, 2, "\xB0\xA1", -1); // a two-byte character
        int32_t* own = ui.own(t);
        own[0] = 4;
        ui.key(t, MC_KEY_CLEAR);
        EXPECT_EQ(ui.text(t), "bd") << "both bytes";
        // Stepping back by one byte would leave half a character, so the caret goes from 4 to 2.
        EXPECT_EQ(ui.own(t)[0], 2);
        // Arrows: Left and Right by characters, release answers 1 and moves nothing.
        EXPECT_EQ(ui.api.MC_uiHandleEvent(t, 3, MC_KEY_LEFT, 0), 1);
        EXPECT_EQ(ui.own(t)[0], 2);
        ui.key(t, MC_KEY_LEFT);
        EXPECT_EQ(ui.own(t)[0], 1);
        ui.key(t, MC_KEY_CLEAR); // inside: the character at the caret
        // Before the end of the text Clear removes the character behind the caret: at 1 in "bd"
        // that is the d.
        EXPECT_EQ(ui.text(t), "b");
        EXPECT_EQ(ui.api.MC_uiHandleEvent(t, 2, MC_KEY_SOFT1, 0), 0);
        ui.api.MC_uiTextDelete(t, 0, -1);
        EXPECT_EQ(ui.api.MC_uiHandleEvent(t, 2, MC_KEY_CLEAR, 0), 1) << "an empty text";

        // Wrapped text: Down from the middle of the first line lands below it.
        ui.api.MC_uiTextInsert(t, 0, "abcdefghijkl", -1); // lines "abcde", "fghij", "kl"
        own = ui.own(t);
        own[0] = 2;
        MCGraphicsContext ctx;
        ui.api.MC_grpInitContext(&ctx);
        ui.api.MC_uiPaintComponent(t, &ctx); // stores the caret's column
        // Two characters of 6 pixels. Up and Down aim for this stored column and painting is what
        // refreshes it, so the test paints before a vertical move that depends on a new caret
        // place.
        EXPECT_EQ(ui.own(t)[1], 12);
        ui.key(t, MC_KEY_DOWN);
        // The second line starts at 5 and its second character reaches column 12, so the caret
        // lands on 5 + 2 = 7. The third line starts at 10 and gives 12 in the same way.
        EXPECT_EQ(ui.own(t)[0], 7) << "after the character that reaches the column";
        ui.api.MC_uiPaintComponent(t, &ctx);
        ui.key(t, MC_KEY_DOWN);
        EXPECT_EQ(ui.own(t)[0], 12);
        ui.key(t, MC_KEY_DOWN);
        EXPECT_EQ(ui.own(t)[0], 12) << "no line below";
        ui.api.MC_uiPaintComponent(t, &ctx);
        ui.key(t, MC_KEY_UP);
        EXPECT_EQ(ui.own(t)[0], 7);
        ui.key(t, MC_KEY_RIGHT);
        ui.key(t, MC_KEY_RIGHT);
        ui.key(t, MC_KEY_RIGHT);
        EXPECT_EQ(ui.own(t)[0], 10);
    });
}

// One pending character exists for all Text components together. A key in one component has to
// commit the other's character into its own text and caret, not into the text that received the
// key.
TEST(CletUi, TwoTextsTypedInTurnKeepTheirOwnCharacters) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent a = ui.make("TextComponent"), b = ui.make("TextComponent");
        ui.api.MC_uiSetFocus(a, 1);
        ui.api.MC_uiSetFocus(b, 1);
        ui.key(a, '2');
        ui.key(a, '2');
        ui.key(b, '3'); // a's b stays in a
        ui.key(b, '3');
        ui.key(a, '4'); // b's e stays in b
        ui.key(b, '5');
        EXPECT_EQ(ui.text(a), "bg");
        EXPECT_EQ(ui.text(b), "ej");
        EXPECT_EQ(ui.own(a)[0], 2);
        EXPECT_EQ(ui.own(b)[0], 2);
        ui.key(a, MC_KEY_CLEAR); // commits b's j, then deletes a's g
        // The pending j belongs to b, so committing it does not use up this Clear, and a's g is
        // deleted. When the pending character is a's own, Clear only commits it.
        EXPECT_EQ(ui.text(a), "b");
        EXPECT_EQ(ui.text(b), "ej");

        // The commit key leaves the next key a character of its own.
        MCComponent c = ui.make("TextComponent");
        ui.api.MC_uiSetFocus(c, 1);
        for (int32_t k : {int32_t('2'), -99, int32_t('3')}) ui.key(c, k);
        EXPECT_EQ(ui.text(c), "ad");
        EXPECT_EQ(ui.own(c)[0], 2);
        // A component destroyed while composing takes nothing from the next one.
        ui.key(a, '5');
        // The pending character goes with its component. If it stayed, the next key would commit
        // it through a stale handle.
        ui.api.MC_uiDestroyComponent(a);
        ui.key(c, '6');
        EXPECT_EQ(ui.text(c), "adm");
    });
}

// The DateTime's lines as MC_grpDrawString draws them, in the same frame.
std::vector<uint16_t> dateTimeReference(Ui& ui, const char* date, const char* time) {
    // The same 120 x 40 as the painted component, so that the two pixel lists can be compared
    // index by index.
    MCFrameBuffer fb = ui.api.MC_grpCreateOffScreenFrameBuffer(120, 40);
    MCGraphicsContext ctx;
    ui.api.MC_grpInitContext(&ctx);
    ui.api.MC_grpSetContext(
        &ctx, MC_GRP_FOREGROUND,
        reinterpret_cast<const void*>(intptr_t(ui.api.MC_grpGetPixelFromRGB(255, 255, 255))));
    ui.api.MC_grpFillRect(fb, 0, 0, 120, 40, &ctx);
    ui.api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND, reinterpret_cast<const void*>(intptr_t(0)));
    // Left, top, right and bottom, not a size: the frame less 2 pixels on each side.
    MCRect inner{2, 2, 118, 38};
    ui.api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &inner);
    // Strings are placed by their baseline: 2 + 9 = 11 for the date, and one line lower, at 23,
    // for the time.
    ui.api.MC_grpDrawString(fb, 2, kAscent + 2, date, -1, &ctx);
    ui.api.MC_grpDrawString(fb, 2, kAscent + 2 + kFh, time, -1, &ctx);
    std::vector<uint16_t> px = framePixels(ui.env, fb);
    ui.api.MC_grpDestroyOffScreenFrameBuffer(fb);
    return px;
}

// Gives an empty string when both are equal, otherwise the place of the first difference. The
// width 120 is built in: index 245 is reported as 5,2.
std::string diff(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            return "first difference at " + std::to_string(i % 120) + "," + std::to_string(i / 120);
    return a.size() == b.size() ? "" : "sizes";
}

std::vector<uint16_t> paintedDateTime(Ui& ui, MCComponent dt) {
    MCFrameBuffer fb = ui.api.MC_grpCreateOffScreenFrameBuffer(120, 40);
    auto* f = static_cast<ComponentFields*>(nEnvData(ui.env, dt));
    // The component's own buffer has to go back into the block before the temporary one is
    // destroyed. The block is looked up again for that, as painting ran in between.
    const uint32_t own = f->frameBuffer;
    f->frameBuffer = fb; // painted off the screen
    MCGraphicsContext ctx;
    ui.api.MC_grpInitContext(&ctx);
    ui.api.MC_uiPaintComponent(dt, &ctx);
    static_cast<ComponentFields*>(nEnvData(ui.env, dt))->frameBuffer = own;
    std::vector<uint16_t> px = framePixels(ui.env, fb);
    ui.api.MC_grpDestroyOffScreenFrameBuffer(fb);
    return px;
}

TEST(CletUi, DateTimeShowsTheSameLinesWhateverTheHostsZone) {
    const char* saved = std::getenv("TZ");
    // A copy is kept because the pointer from getenv may no longer hold the old value after
    // setenv.
    std::string keep = saved ? saved : "";
    for (const char* zone : {"UTC0", "XYZ+5"}) {
        // One zone without an offset and one five hours west of it. A conversion that used the
        // host's local time would fail in the second run, and tzset makes the C library take up
        // each change.
        setenv("TZ", zone, 1);
        tzset();
        onCletVm([&](NEnv* env) {
            SCOPED_TRACE(zone);
            Ui ui(env);
            MCComponent dt = ui.make("DateTimeComponent");
            ui.api.MC_uiSetBounds(dt, 0, 0, 120, 40, 2);
            ui.api.MC_uiDateTimeSetTime(dt, 1236992645); // 2009-03-14 01:04:05, a Saturday
            EXPECT_EQ(diff(paintedDateTime(ui, dt), dateTimeReference(ui, "2009, 3,14 [\xC5\xE4]",
                                                                      "\xBF\xC0\xC0\xFC 1:04:05")),
                      "");
            MCTm tm{};
            ui.api.MC_uiDateTimeGetTm(dt, &tm);
            // The fields count as in C's struct tm: years from 1900, months from 0, and weekday 6
            // is Saturday.
            EXPECT_EQ((std::vector<int32_t>{tm.year, tm.month, tm.day, tm.hour, tm.minute,
                                            tm.second, tm.weekday}),
                      (std::vector<int32_t>{109, 2, 14, 1, 4, 5, 6}));
            // Hour 13 is shown as 1 again, and only the bytes in front of the time change.
            tm.hour = 13;
            ui.api.MC_uiDateTimeSetTm(dt, &tm);
            EXPECT_EQ(diff(paintedDateTime(ui, dt), dateTimeReference(ui, "2009, 3,14 [\xC5\xE4]",
                                                                      "\xBF\xC0\xC8\xC4 1:04:05")),
                      "");
            tm.hour = 0;
            ui.api.MC_uiDateTimeSetTm(dt, &tm);
            // Hour 0 is shown as 12. The literal is split because a hex escape takes in all hex
            // digits that follow, so the 12 would otherwise become part of it.
            EXPECT_EQ(diff(paintedDateTime(ui, dt), dateTimeReference(ui, "2009, 3,14 [\xC5\xE4]",
                                                                      "\xBF\xC0\xC0\xFC"
                                                                      "12:04:05")),
                      "");
            // The time of a new component: the host's clock plus the handset's zone (+09:00).
            MCComponent now = ui.make("DateTimeComponent");
            ui.api.MC_uiDateTimeGetTm(now, &tm);
            std::time_t t = std::time(nullptr) + 9 * 3600;
            std::tm want{};
            // gmtime_r applies no zone of its own, so the nine hours added above are the only
            // shift, whatever TZ says.
            gmtime_r(&t, &want);
            EXPECT_EQ(tm.hour, want.tm_hour);
        });
    }
    // An unset TZ and an empty one are not the same, so a variable that was not there is removed
    // again and not set to an empty text.
    if (saved)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CletUi, TimeZoneValuesAreReadOnlyInTheirForm) {
    struct {
        const char* text;
        int32_t offset;
    } cases[] = {{"GMT+09:00", 32400}, {"GMT-05:30", -19800},
                 {"GMT+9", 0},         {"GMT+09:0", 0},
                 {"GMT*09:00", 0},     {"GMT+0x:00", 0},
                 {"GMT+09-00", 0},     {"", 0},
                 {"UTC+00:45", 2700},  {"GMT-99:99", -(99 * 3600 + 99 * 60)}};
    // The form is three letters, a sign, two digits, a colon and two digits; anything else counts
    // as offset 0. The numbers are not checked for range: 99:99 gives 99 * 3600 + 99 * 60 = 362340
    // seconds.
    for (const auto& c : cases) EXPECT_EQ(dateTimeParseZone(c.text), c.offset) << c.text;
}

TEST(CletUi, DateTimeFieldsMoveAndWrap) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent dt = ui.make("DateTimeComponent");
        ui.api.MC_uiSetFocus(dt, 1);
        // The second own word is the field the keys act on: 0 to 2 are year, month and day, 3 is
        // the half of the day, and 4 to 6 are hour, minute and second.
        auto fieldOf = [&] { return ui.own(dt)[1]; };
        auto tmOf = [&] {
            MCTm tm{};
            ui.api.MC_uiDateTimeGetTm(dt, &tm);
            return std::vector<int32_t>{tm.year + 1900, tm.month + 1, tm.day,
                                        tm.hour,        tm.minute,    tm.second};
        };
        auto set = [&](int y, int mo, int d, int h, int mi, int s) {
            // The record runs from seconds up to years, the reverse of the parameters, with month
            // and year shifted to its own counting.
            MCTm tm{s, mi, h, d, mo - 1, y - 1900, 0, 0, 0};
            ui.api.MC_uiDateTimeSetTm(dt, &tm);
        };
        // Mode 2 has the date fields only, so Right wraps from 2 to 0. Mode 1 has fields 3 to 6,
        // so Left wraps from 3 to 6. Mode 3 has both and starts at 0 again.
        EXPECT_EQ(ui.api.MC_uiDateTimeSetMode(dt, 2), 3);
        ui.own(dt)[1] = 2;
        ui.key(dt, MC_KEY_RIGHT);
        EXPECT_EQ(fieldOf(), 0);
        EXPECT_EQ(ui.api.MC_uiDateTimeSetMode(dt, 1), 2);
        ui.own(dt)[1] = 3;
        ui.key(dt, MC_KEY_LEFT);
        EXPECT_EQ(fieldOf(), 6);
        ui.api.MC_uiDateTimeSetMode(dt, 3);
        EXPECT_EQ(fieldOf(), 0);
        // Each row sets a start time, presses one key on one field and compares. A field wraps
        // without carrying into the next: minute 59 goes to 0 in the same hour, and hour 11 goes
        // to 0, staying in its half of the day. A day the new month lacks is cut to the month's
        // last, 31 January becoming 28 or 29 February.
        struct Step {
            int field, key;
            std::vector<int32_t> start, end;
        } steps[] = {
            {1, MC_KEY_UP, {2009, 1, 31, 10, 0, 0}, {2009, 2, 28, 10, 0, 0}},
            {1, MC_KEY_UP, {2008, 1, 31, 10, 0, 0}, {2008, 2, 29, 10, 0, 0}},
            {1, MC_KEY_DOWN, {2009, 1, 15, 10, 0, 0}, {2009, 12, 15, 10, 0, 0}},
            {0, MC_KEY_DOWN, {2008, 2, 29, 10, 0, 0}, {2007, 2, 28, 10, 0, 0}},
            {2, MC_KEY_UP, {2009, 4, 30, 10, 0, 0}, {2009, 4, 1, 10, 0, 0}},
            {2, MC_KEY_DOWN, {2000, 3, 1, 10, 0, 0}, {2000, 3, 31, 10, 0, 0}},
            {3, MC_KEY_UP, {2009, 4, 30, 10, 0, 0}, {2009, 4, 30, 22, 0, 0}},
            {4, MC_KEY_UP, {2009, 4, 30, 11, 0, 0}, {2009, 4, 30, 0, 0, 0}},
            {4, MC_KEY_DOWN, {2009, 4, 30, 12, 0, 0}, {2009, 4, 30, 23, 0, 0}},
            {5, MC_KEY_UP, {2009, 4, 30, 12, 59, 0}, {2009, 4, 30, 12, 0, 0}},
            {6, MC_KEY_DOWN, {2009, 4, 30, 12, 0, 0}, {2009, 4, 30, 12, 0, 59}},
            // Past what 32 bits of seconds hold: no change.
            {0, MC_KEY_UP, {2038, 1, 1, 0, 0, 0}, {2038, 1, 1, 0, 0, 0}},
            {0, MC_KEY_DOWN, {1901, 12, 31, 0, 0, 0}, {1901, 12, 31, 0, 0, 0}},
        };
        for (const Step& s : steps) {
            set(s.start[0], s.start[1], s.start[2], s.start[3], s.start[4], s.start[5]);
            // The field is written straight into the block, so a row does not depend on where the
            // row before it left off.
            ui.own(dt)[1] = s.field;
            ui.key(dt, s.key);
            EXPECT_EQ(tmOf(), s.end) << "field " << s.field << " from " << s.start[0] << "-"
                                     << s.start[1] << "-" << s.start[2] << " " << s.start[3];
        }
        set(2009, 5, 5, 5, 5, 5);
        set(2100, 1, 1, 0, 0, 0); // refused: the time stays
        // The year 2100 does not fit into 32 bits of seconds either, so the whole call is refused
        // and no field of it is taken over.
        EXPECT_EQ(tmOf(), (std::vector<int32_t>{2009, 5, 5, 5, 5, 5}));
        EXPECT_EQ(ui.api.MC_uiHandleEvent(dt, 2, MC_KEY_UP, 0), 0);
    });
}

TEST(CletUi, LabelLinesAlignInsideTheBorder) {
    onCletVm([](NEnv* env) {
        Ui ui(env);
        MCComponent label = ui.make("LabelComponent");
        ui.api.MC_uiSetBounds(label, 0, 0, 60, 10, 3);
        EXPECT_EQ(ui.api.MC_uiLabelGetText(label), nullptr);
        ui.api.MC_uiLabelSetText(label, "ab\ncdef\n");
        EXPECT_STREQ(ui.api.MC_uiLabelGetText(label), "ab\ncdef\n");
        struct {
            int align;
            // The inner width is 60 - 4 = 56, "ab" is 12 wide and "cdef" 24. That gives 2 and 2 on
            // the left, 46 and 34 on the right, 24 and 18 in the centre.
            int x1, x2; // where the lines start
        } cases[] = {
            {0, 2, 2}, {1, 2 + 56 - 12, 2 + 56 - 24}, {2, 2 + (56 - 12) / 2, 2 + (56 - 24) / 2}};
        MCFrameBuffer screen = ui.api.MC_grpGetScreenFrameBuffer(0);
        for (const auto& c : cases) {
            ui.api.MC_uiLabelSetAlign(label, c.align);
            MCGraphicsContext ctx;
            ui.api.MC_grpInitContext(&ctx);
            ui.api.MC_uiPaintComponent(label, &ctx);
            int32_t h = 0;
            ui.api.MC_uiGetBounds(label, nullptr, nullptr, nullptr, &h);
            // The expected height is 12 + 4 = 16 where 10 was asked for.
            EXPECT_EQ(h, 3 * kFh + 4 > 10 ? kFh + 4 : 10) << "raised to a line";
            // What the label shows of each line equals the line drawn alone at its place.
            std::vector<uint32_t> got(56 * (kFh - 2)), want(56 * (kFh - 2));
            // The top ten rows inside the border are compared, with 56 * 4 bytes to a row.
            ui.api.MC_grpGetRGBPixels(screen, 2, 2, 56, kFh - 2, got.data(), 56 * 4);
            MCFrameBuffer fb = ui.api.MC_grpCreateOffScreenFrameBuffer(60, kFh + 4);
            MCGraphicsContext plain;
            ui.api.MC_grpInitContext(&plain);
            ui.api.MC_grpSetContext(&plain, MC_GRP_FOREGROUND,
                                    reinterpret_cast<const void*>(
                                        intptr_t(ui.api.MC_grpGetPixelFromRGB(255, 255, 255))));
            ui.api.MC_grpFillRect(fb, 0, 0, 60, kFh + 4, &plain);
            ui.api.MC_grpSetContext(&plain, MC_GRP_FOREGROUND, nullptr);
            // The reference gets the label's inner area as its clip, given by edges: 60 - 2 = 58
            // and 16 - 2 = 14.
            MCRect inner{2, 2, 58, kFh + 2};
            ui.api.MC_grpSetContext(&plain, MC_GRP_CLIP, &inner);
            ui.api.MC_grpDrawString(fb, c.x1, kAscent + 2, "ab", 2, &plain);
            ui.api.MC_grpGetRGBPixels(fb, 2, 2, 56, kFh - 2, want.data(), 56 * 4);
            EXPECT_EQ(got, want) << "alignment " << c.align;
            ui.api.MC_grpDestroyOffScreenFrameBuffer(fb);
        }
        // Only the first line fits the label's one line; a label three lines high shows
        // the second line too, and no third (the text ends with a newline).
        ui.api.MC_uiSetBounds(label, 0, 0, 60, 3 * kFh + 4, 2);
        ui.api.MC_uiLabelSetAlign(label, 0);
        MCGraphicsContext ctx;
        ui.api.MC_grpInitContext(&ctx);
        ui.api.MC_uiPaintComponent(label, &ctx);
        // White reads back as F8FCF8 because of the screen's 5, 6 and 5 bits per channel.
        std::vector<uint32_t> third(56 * kFh), white(56 * kFh, 0xF8FCF8);
        ui.api.MC_grpGetRGBPixels(screen, 2, 2 + 2 * kFh, 56, kFh, third.data(), 56 * 4);
        EXPECT_EQ(third, white);
        std::vector<uint32_t> second(56 * kFh);
        ui.api.MC_grpGetRGBPixels(screen, 2, 2 + kFh, 56, kFh, second.data(), 56 * 4);
        EXPECT_NE(second, white);
        ui.api.MC_uiLabelSetText(label, nullptr);
        EXPECT_EQ(ui.api.MC_uiLabelGetText(label), nullptr);
        posted();
        ui.api.MC_uiLabelSetText(label, nullptr);
        // Setting no text where there is none changes nothing and so asks for no repaint.
        EXPECT_TRUE(posted().empty());
    });
}

} // namespace
