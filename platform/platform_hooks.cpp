#include "platform/platform_hooks.h"

#include <cstddef>
#include <cstring>

#include "clet.h"
#include "graphics/display_source.h"
#include "graphics/font_source.h"
#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "handset/services/net.h"
#include "handset/services/serial.h"
#include "handset/services/service_hooks.h"
#include "handset/services/sms.h"
#include "platform/area_files.h"
#include "platform/dns.h"
#include "platform/dns_lookup.h"
#include "platform/event_queue.h"
#include "platform/heap_graphics.h"
#include "platform/http_client.h"
#include "platform/ime.h"
#include "platform/kernel.h"
#include "platform/media.h"
#include "platform/messages.h"
#include "platform/nenv.h"
#include "platform/serial_desc.h"
#include "platform/socket_desc.h"
#include "port/global_lock.h"
#include "vm/osdep.h"
#include "vm/thread.h"
#include "vm/timer.h"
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

// The services' timers: records of the VM's timer queue, each with what its expiry calls.
struct ServiceTimerRecord {
    TimerRecord record;
    void (*expired)() = nullptr;
};
ServiceTimerRecord serviceTimers[kServiceTimerCount];

void serviceTimerFired(TimerRecord* record) {
    auto* t = reinterpret_cast<ServiceTimerRecord*>(reinterpret_cast<char*>(record) -
                                                    offsetof(ServiceTimerRecord, record));
    if (t->expired) t->expired();
}

void armServiceTimer(ServiceTimer timer, int64_t ms, void (*expired)()) {
    if (timer < 0 || timer >= kServiceTimerCount) return;
    ServiceTimerRecord& t = serviceTimers[timer];
    gtimer_cancel(&t.record);
    t.expired = expired;
    gtimer_set(&t.record, ms, serviceTimerFired);
}

void cancelServiceTimer(ServiceTimer timer) {
    if (timer >= 0 && timer < kServiceTimerCount) gtimer_cancel(&serviceTimers[timer].record);
}

// A boot empties the timer queue: a service timer that was running ends as if it expired
// (the backlight dims, the vibrator stops).
void endServiceTimers() {
    for (ServiceTimerRecord& t : serviceTimers) {
        bool wasRunning = gtimer_queued(&t.record);
        gtimer_init(&t.record);
        if (wasRunning && t.expired) t.expired();
    }
}

void requestVmService() {
    vmRequestSet(VMREQ_SERVICES);
    osDepWakeVm();
}

// Every boot, before the heap: the screen as the skin left it, then the services' own state.
// A new service's boot init goes here when it needs neither heap nor threads.
void bootBegin() {
    gfx_init();
    MH_netInit();
    MH_serInit();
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
    serialDescInit();
    mediaInitDevices();
    smsDescriptorsReset();
    endServiceTimers();
    // What the window asked for before the VM ran (the start-up backlight).
    handsetServeRequests();
}

// A program has ended: a new service releases what the program held here.
void programEnded(int programIndex) {
    fileFreeProgram(programIndex);
    mediaProgramCleanup(programIndex);
    netFreeProgramResources(programIndex);
    serialProgramCleanup(programIndex);
    smsProgramCleanup(programIndex);
    cletApiFreeProgram(programIndex);
    releaseProgramSharedBufs(programIndex);
}

// A thread record goes back to its pool: no queue or socket keeps it as a waiter.
void threadFreed(ThreadRecord* thread) {
    eventQueueForgetThread(thread);
    netForgetThread(thread);
    serialForgetThread(thread);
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

namespace {
NEnv* chosenAppletTable = nullptr;
}

void platformUseAppletTable(void* table) {
    chosenAppletTable = static_cast<NEnv*>(table);
    vmHooks.appletTable = chosenAppletTable ? chosenAppletTable : nEnvTable();
}

void platformInstallHooks() {
    vmHooks.postProgramEvent = MN_postProgramEvent;
    vmHooks.appletTable = chosenAppletTable ? chosenAppletTable : nEnvTable();
    vmHooks.bootBegin = bootBegin;
    vmHooks.bootReady = bootReady;
    vmHooks.programEnded = programEnded;
    vmHooks.threadFreed = threadFreed;
    vmHooks.serveRequests = handsetServeRequests;
    serviceHooks.postHandsetEvent = MV_postHandsetEvent;
    serviceHooks.requestVmService = requestVmService;
    serviceHooks.armTimer = armServiceTimer;
    serviceHooks.cancelTimer = cancelServiceTimer;
    platformBindGraphics();
}
