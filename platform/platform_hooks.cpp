#include "platform/platform_hooks.h"

#include <cstring>

#include "clet.h"
#include "graphics/display_source.h"
#include "graphics/font_source.h"
#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "handset/services/net.h"
#include "handset/services/service_hooks.h"
#include "platform/area_files.h"
#include "platform/dns.h"
#include "platform/dns_lookup.h"
#include "platform/event_queue.h"
#include "platform/heap_graphics.h"
#include "platform/http_client.h"
#include "platform/ime.h"
#include "platform/media.h"
#include "platform/nenv.h"
#include "platform/socket_desc.h"
#include "platform/standins.h"
#include "vm/vm_hooks.h"

namespace {

// GfxDisplay is MCLcdInfo, which lcd.h holds to LcdInfo's layout.
void describeLcd(int32_t display, GfxDisplay* out) {
    LcdInfo lcd;
    std::memcpy(&lcd, out, sizeof lcd);
    MH_fbGetLcdInfo(display, &lcd);
    std::memcpy(out, &lcd, sizeof lcd);
}

int32_t glyphInfo(int32_t font, uint16_t code, GfxGlyphInfo* info) {
    FontCharInfo c{};
    int32_t result = MH_fntGetCharInfo(font, code, &c);
    *info = GfxGlyphInfo{c.left, c.right, c.advance, c.height};
    return result;
}

// Every boot, before the heap: the screen as the skin left it, then the services' own state.
// A new service's boot init goes here when it needs neither heap nor threads.
void bootBegin() {
    gfx_init();
    MH_netInit();
    MH_smsInit();
    resetEventQueue();
    imeBootInit();
    fileForgetPrograms();
}

// Every boot, heap and threads ready: the decoders over the heap, the tables that
// notifications reach. A new service's descriptor table or device reset goes here.
void bootReady() {
    graphicsUseHeap();
    cletApiStart();
    resetEventQueue();
    MN_netInit();
    dnsLookupsReset();
    hostCacheClear();
    httpConnectionsReset();
    socketDescSetOwners({httpConnFree, dnsLookupFree, httpConnDetach, dnsLookupDetach});
    mediaInitDevices();
}

// A program has ended: a new service releases what the program held here.
void programEnded(int programIndex) {
    fileFreeProgram(programIndex);
    mediaProgramCleanup(programIndex);
    netFreeProgramResources(programIndex);
    serialProgramCleanup(programIndex);
    cletApiFreeProgram(programIndex);
}

// A thread record goes back to its pool: no queue or socket keeps it as a waiter.
void threadFreed(ThreadRecord* thread) {
    eventQueueForgetThread(thread);
    netForgetThread(thread);
}

} // namespace

void platformBindGraphics() {
    GfxDisplaySource display;
    display.describe = describeLcd;
    display.pixels = MH_fbGetBuffer;
    gfxSetDisplaySource(display);
    GfxFontSource fonts;
    fonts.getFont = MH_fntGetFont;
    fonts.ascent = MH_fntGetFontAscent;
    fonts.glyphInfo = glyphInfo;
    fonts.glyph = MH_fntGetCharGlyph;
    gfxSetFontSource(fonts);
}

void platformInstallHooks() {
    vmHooks.postProgramEvent = MN_postProgramEvent;
    vmHooks.appletTable = nEnvTable();
    vmHooks.bootBegin = bootBegin;
    vmHooks.bootReady = bootReady;
    vmHooks.programEnded = programEnded;
    vmHooks.threadFreed = threadFreed;
    serviceHooks.postHandsetEvent = MV_postHandsetEvent;
    platformBindGraphics();
}
