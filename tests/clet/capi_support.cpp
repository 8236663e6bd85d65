/*
 * Boots a VM over an idle program and runs a test's function inside it, with the test Clet's
 * library bound to the applet table. onCletVm prepares font, LCD and graphics in that order and
 * answers the console text. The other functions let the test look up exports, empty the event
 * queue and copy pixels.
 */
#include "tests/clet/capi_support.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "platform/event_queue.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"

namespace {
void* library() {
    // Opened once for the process and not closed, so the addresses that cletSymbol answers stay
    // valid across VM runs.
    static void* handle = [] {
        void* h = dlopen(GRP_CLET, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << dlerror();
        return h;
    }();
    return handle;
}
} // namespace

void bindStubFont() {
    static bool fonts = fontLibraryBindIn(STUB_FONT_DIR, "stubFont.so") == 0;
    EXPECT_TRUE(fonts);
}

void* cletSymbol(const char* name) {
    void* s = library() ? dlsym(library(), name) : nullptr;
    EXPECT_NE(s, nullptr) << name;
    return s;
}

std::string onCletVm(const std::function<void(NEnv*)>& fn, bool withoutFonts) {
    if (!withoutFonts) bindStubFont();
    VmRunOptions o;
    o.classPath = std::string(CLET_ARCHIVES) + "/launcher.jar";
    o.mainClass = "cletapp.Idle";
    o.beforeRun = [&] {
        EXPECT_EQ(lcdBufferCreate(160, 48), 0);
        gfx_init();
        auto set = reinterpret_cast<void (*)(NEnv*, MCClass**)>(cletSymbol("__setnEnv"));
        if (set) set(nEnvTable(), nullptr);
        // Drops the events posted so far, so fn finds only those of its own calls.
        drainEvents();
        fn(nEnvTable());
    };
    return runVm(o).console;
}

std::vector<int32_t> drainEvents() {
    std::vector<int32_t> words;
    int32_t w;
    while (getEventWord(&w)) words.push_back(w);
    return words;
}

std::vector<uint16_t> framePixels(NEnv* env, MCFrameBuffer fb) {
    const MCFrameBufferRecord* r = nEnvFrameBuffer(env, fb);
    if (!r) return {};
    const auto* base = static_cast<const uint8_t*>(nEnvData(env, r->pixels));
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < r->height; y++) {
        // Rows are bytesPerLine apart, which may exceed two bytes per pixel; padding is left out.
        const auto* row = reinterpret_cast<const uint16_t*>(base + size_t(y) * r->bytesPerLine);
        out.insert(out.end(), row, row + r->width);
    }
    return out;
}
