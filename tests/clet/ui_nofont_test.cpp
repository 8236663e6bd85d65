// The components without a font library: every font is 0 pixels high, and a list still
// scrolls, a text still wraps and moves its caret, nothing divides by that height.
#include <gtest/gtest.h>

#include "clet.h"
#include "tests/clet/capi_support.h"

namespace {

TEST(CletUiWithoutFonts, ZeroHighFontsDivideNothing) {
    onCletVm(
        [](NEnv* env) {
            NEnvApi& api = env->api;
            // Everything below rests on this height being 0, so the test stops here if a font was
            // loaded after all.
            ASSERT_EQ(api.MC_grpGetFontHeight(api.MC_grpGetFont(0, 0, 0)), 0);
            MCCanvas canvas = api.MC_uiCreateCanvas();
            MCComponent list =
                api.MC_uiCreateComponent(&canvas, api.MC_uiLookupClass("ListComponent"));
            MCComponent text =
                api.MC_uiCreateComponent(&canvas, api.MC_uiLookupClass("TextComponent"));
            ASSERT_NE(list, 0u);
            ASSERT_NE(text, 0u);
            api.MC_uiSetBounds(list, 0, 0, 40, 20, 3);
            api.MC_uiSetFocus(list, 1);
            // The first item has 22 lines, which together are still 0 pixels high. The scroll
            // arithmetic for items taller than the list has to cope with that.
            for (const char* t :
                 {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt\nu\nv", "b", "c"})
                api.MC_uiListAddItem(list, t, 0);
            api.MC_uiListSetSelected(list, 0);
            for (int32_t key : {MC_KEY_DOWN, MC_KEY_DOWN, MC_KEY_UP, MC_KEY_UP, MC_KEY_DOWN})
                EXPECT_EQ(api.MC_uiHandleEvent(list, 2, key, 0), 1);
            // Five single steps from item 0 (1, 2, 1, 0, 1) would end on item 1. Ending on 0 means
            // that some key press scrolled or stayed instead of moving the selection.
            EXPECT_EQ(api.MC_uiListGetSelected(list), 0) << "the tall first item scrolled again";
            MCGraphicsContext ctx;
            api.MC_grpInitContext(&ctx);
            api.MC_uiPaintComponent(list, &ctx);
            api.MC_uiSetFocus(text, 1);
            api.MC_uiTextInsert(text, 0, "abc\ndef", -1);
            api.MC_uiPaintComponent(text, &ctx);
            // The Text answers these arrow presses with 0, where the List above answers 1.
            for (int32_t key : {MC_KEY_DOWN, MC_KEY_UP, MC_KEY_RIGHT})
                EXPECT_EQ(api.MC_uiHandleEvent(text, 2, key, 0), 0);
        },
        true);
}

} // namespace
