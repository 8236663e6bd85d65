// The component registry, the base class and the functions every component shares.
#include <algorithm>
#include <cstring>

#include "graphics/capi/capi.h"
#include "graphics/capi/owned.h"
#include "graphics/capi/ui_internal.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"

void dateTimeForgetZone();

namespace {

void componentPaint(uint32_t, MCGraphicsContext*) {}
// Zero means the event was not handled.
int32_t componentEvent(uint32_t, int32_t, int32_t, int32_t) {
    return 0;
}

constexpr int kRegistrySlots = 16;
// Filled from the front, so the first null slot ends the list.
const ComponentClass* registry[kRegistrySlots];

// Compares addresses and does not read through cls, so any pointer a Clet passes in can be tested
// here. Null does not match, since empty slots are skipped.
bool registered(const ComponentClass* cls) {
    for (const ComponentClass* r : registry) {
        if (r && r == cls) return true;
    }
    return false;
}

uint32_t* callbackTable(uint32_t table) {
    return reinterpret_cast<uint32_t*>(capiData(table, Owned::CallbackTable, kCallbackSlots * 4));
}

// Indices start at 1, so index 1 is table[0]. A null result has two meanings, told apart by slot:
// if slot was set, the component and index are good but no entry is there yet; if it was left
// alone, the component, its table or the index was bad.
CallbackEntry* callbackEntry(uint32_t c, int index, uint32_t** slot = nullptr) {
    ComponentFields* f = component(c);
    uint32_t* table = f ? callbackTable(f->callbacks) : nullptr;
    if (!table || index < 1 || index > kCallbackSlots) return nullptr;
    if (slot) *slot = &table[index - 1];
    return capiBody<CallbackEntry>(table[index - 1], Owned::Callback);
}

} // namespace

// The root class: its null super ends the walks up the class chain.
const ComponentClass componentClass = {"Component",   nullptr,          sizeof(ComponentFields),
                                       componentInit, componentDestroy, componentPaint,
                                       componentEvent};

void componentRegistryInit() {
    // Slot order: Component, Menu, DateTime, Text, Label, List; the rest stay empty.
    const ComponentClass* classes[] = {&componentClass, &menuClass,  &dateTimeClass,
                                       &textClass,      &labelClass, &listClass};
    // Component lookups compare against these slots, so no component is found until this has run.
    std::fill(std::begin(registry), std::end(registry), nullptr);
    std::copy(std::begin(classes), std::end(classes), registry);
    dateTimeForgetZone();
}

ComponentFields* component(uint32_t c) {
    auto* f =
        reinterpret_cast<ComponentFields*>(capiData(c, Owned::Component, sizeof(ComponentFields)));
    // The order matters. The size check above makes cls readable, the registry check makes it fit
    // to follow, and then instanceSize can be read to confirm that the block holds the whole
    // instance of its class.
    if (!f || !registered(f->cls) || capiLength(c) < f->cls->instanceSize) return nullptr;
    return f;
}

// Also accepts a component of a derived class, by walking up its super chain. The match is on the
// address of the class record, not on its name.
ComponentFields* componentOfClass(uint32_t c, const ComponentClass& cls) {
    ComponentFields* f = component(c);
    for (const ComponentClass* k = f ? f->cls : nullptr; k; k = k->super) {
        if (k == &cls) return f;
    }
    return nullptr;
}

// Needs cls set in the block beforehand, as component() checks it. The table is allocated before
// the fields are looked up, so no field pointer is held across an allocation that may move blocks.
// On failure the table is released and 0 returned; releasing a zero reference does nothing.
int32_t componentInit(uint32_t c) {
    uint32_t table = capiAlloc(kCallbackSlots * 4, Owned::CallbackTable);
    ComponentFields* f = component(c);
    if (!table || !f) {
        capiRelease(table);
        return 0;
    }
    f->x = f->y = 0;
    f->width = f->height = 1;
    f->state = 0;
    f->foreground = MH_fbRgbToPixel(0x000000);
    f->background = MH_fbRgbToPixel(0xFFFFFF);
    f->hook = nullptr;
    f->callbacks = table;
    f->callbackCount = kCallbackSlots;
    f->userData = nullptr;
    return 1;
}

void componentDestroy(uint32_t c) {
    ComponentFields* f = component(c);
    if (!f) return;
    uint32_t tableRef = f->callbacks;
    // Cleared before the releases, so a lookup through the component no longer reaches the table
    // being taken apart.
    f->callbacks = 0;
    if (uint32_t* table = callbackTable(tableRef)) {
        uint32_t entries[kCallbackSlots];
        // The references are copied to the stack so the loop does not read the table block while
        // the heap is releasing others. Empty slots hold 0, which the release ignores.
        std::copy_n(table, kCallbackSlots, entries);
        for (uint32_t e : entries) capiRelease(e);
    }
    capiRelease(tableRef);
}

void fireCallback(uint32_t c, int index, int32_t arg) {
    CallbackEntry* e = callbackEntry(c, index);
    if (!e || !e->fn) return;
    // Both values are read out before the call, because the callback may replace its own entry or
    // destroy the component. For the same reason, callers must look the component up again before
    // using its fields afterwards.
    MC_ComponentCB fn = e->fn;
    void* user = e->user;
    fn(c, arg, user);
}

int32_t fontHeight(int32_t font) {
    return std::max<int32_t>(1, MH_fntGetFontHeight(font));
}
int32_t fontAscent(int32_t font) {
    return MH_fntGetFontAscent(font);
}

// Null and empty text both give 0, so no block is made for them. The copy includes the terminator:
// "abc" takes a block of 4 bytes.
uint32_t copyText(const char* text) {
    if (!text || !*text) return 0;
    size_t n = std::strlen(text);
    if (n >= INT32_MAX) return 0;
    uint32_t block = capiAlloc(uint32_t(n + 1), Owned::Text);
    if (uint8_t* d = capiData(block, Owned::Text, n + 1)) std::memcpy(d, text, n + 1);
    return block;
}

const char* textOf(uint32_t block) {
    uint32_t n = block ? capiLength(block) : 0;
    auto* d = n ? reinterpret_cast<const char*>(capiData(block, Owned::Text, n)) : nullptr;
    // Terminated inside its block, whatever a Clet wrote there.
    return d && std::memchr(d, 0, n) ? d : nullptr;
}

// Counts two bytes for a lead byte in the accepted ranges followed by a valid second byte before
// end. For example, 0xB0 0xA1 gives 2, but 0xB0 as the last byte gives 1, so a scan does not step
// past end on a cut character.
int32_t charLength(const uint8_t* bytes, int32_t i, int32_t end) {
    const uint8_t lead = bytes[i];
    const bool leadByte = (lead >= 0xA1 && lead <= 0xAC) || (lead >= 0xB0 && lead <= 0xC8);
    return leadByte && i + 1 < end && bytes[i + 1] > 0xA0 && bytes[i + 1] != 0xFF ? 2 : 1;
}

ClipScope::ClipScope(MCGraphicsContext* ctx)
    : ctx_(reinterpret_cast<GraphicsContext*>(ctx)), flags_(ctx_->flags),
      clip_(gfx_context_clip(*ctx_)) {}

ClipScope::~ClipScope() {
    // Puts back just the clip bit and rectangle; other flags, the colour and the font stay as the
    // painter left them.
    ctx_->flags = (ctx_->flags & ~kGfxClipOn) | (flags_ & kGfxClipOn);
    ctx_->clipX0 = clip_.x0;
    ctx_->clipY0 = clip_.y0;
    ctx_->clipX1 = clip_.x1;
    ctx_->clipY1 = clip_.y1;
}

void clipTo(MCGraphicsContext* ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* g = reinterpret_cast<GraphicsContext*>(ctx);
    // In absolute coordinates, as the context keeps its clip.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Sums are made in 64 bits and then clamped, so large coordinates do not wrap. With origin 5,
    // x 10 and w 20 the span is 15 to 35; a negative size counts as 0.
    Rect want = {clamp(int64_t(x) + g->originX), clamp(int64_t(y) + g->originY),
                 clamp(int64_t(x) + g->originX + std::max(w, 0)),
                 clamp(int64_t(y) + g->originY + std::max(h, 0))};
    Rect now = gfx_context_clip(*g), out = want;
    // A clip already on can only be narrowed: a span of 15 to 35 inside a clip of 20 to 30 leaves
    // 20 to 30. With the clip off, the wanted rectangle is taken whole.
    if ((g->flags & kGfxClipOn) && !rect_intersect(&now, &want, &out)) {
        out = {want.x0, want.y0, want.x0, want.y0}; // nothing left
    }
    g->flags |= kGfxClipOn;
    g->clipX0 = out.x0;
    g->clipY0 = out.y0;
    g->clipX1 = out.x1;
    g->clipY1 = out.y1;
}

// The value itself travels in the pointer argument, not the address of a variable. It must already
// be a pixel value, not RGB.
void setColour(MCGraphicsContext* ctx, int32_t pixel) {
    MC_grpSetContext(ctx, kGfxItemForeground, reinterpret_cast<const void*>(intptr_t(pixel)));
}

void setFont(MCGraphicsContext* ctx, int32_t font) {
    MC_grpSetContext(ctx, kGfxItemFont, reinterpret_cast<const void*>(intptr_t(font)));
}

// Changes the context's foreground and does not restore it: it ends as the component's foreground
// with an outline, or its background without one. A painter must set its own colour before drawing
// on top.
void paintFrame(uint32_t fb, const ComponentFields& c, MCGraphicsContext* ctx, bool outline) {
    setColour(ctx, c.background);
    MC_grpFillRect(fb, c.x, c.y, c.width, c.height, ctx);
    if (outline) {
        setColour(ctx, c.foreground);
        MC_grpDrawRect(fb, c.x, c.y, c.width - 1, c.height - 1, ctx);
    }
}

// --- the functions of the table ---------------------------------------------------------------

MCCanvas MC_uiCreateCanvas() {
    // The canvas block holds one frame buffer reference, at first the screen's. If the allocation
    // fails the result is 0.
    uint32_t canvas = capiAlloc(4, Owned::Canvas);
    if (uint32_t* fb = capiBody<uint32_t>(canvas, Owned::Canvas)) *fb = kScreenFrameBufferRef;
    return canvas;
}

MCComponentClass* MC_uiLookupClass(const char* name) {
    if (!name) return nullptr;
    for (const ComponentClass* cls : registry) {
        if (!cls) break;
        if (std::strcmp(cls->name, name) == 0) {
            return reinterpret_cast<MCComponentClass*>(const_cast<ComponentClass*>(cls));
        }
    }
    return nullptr;
}

MCComponent MC_uiCreateComponent(MCCanvas* canvas, MCComponentClass* mcClass) {
    const auto* cls = reinterpret_cast<const ComponentClass*>(mcClass);
    const uint32_t* canvasFb = canvas ? capiBody<uint32_t>(*canvas, Owned::Canvas) : nullptr;
    // Only the registry's classes: a forged class record would be called through.
    if (!canvasFb || !registered(cls)) return 0;
    // Read before the allocation below, which may move the canvas block and leave canvasFb
    // pointing at the old place.
    const uint32_t fb = *canvasFb;
    uint32_t c = capiAlloc(cls->instanceSize, Owned::Component);
    auto* f = reinterpret_cast<ComponentFields*>(capiData(c, Owned::Component, cls->instanceSize));
    if (!f) {
        capiRelease(c);
        return 0;
    }
    // Must be set before init runs, since component() rejects a block whose class is not in the
    // registry.
    f->cls = cls;
    f->frameBuffer = fb;
    if (!cls->init(c)) {
        capiRelease(c);
        return 0;
    }
    return c;
}

int32_t MC_uiDestroyComponent(MCComponent c) {
    ComponentFields* f = component(c);
    if (!f || (f->state & kComponentDestroying)) return 0;
    // Set before the callback, so a handler that destroys the same component again gets 0 back
    // instead of recursing.
    f->state |= kComponentDestroying;
    fireCallback(c, kCallbackDestroyed, 0);
    // The callback may have changed the heap, so the fields are looked up afresh. The class
    // releases what the component holds; the component's own block goes last.
    if ((f = component(c))) f->cls->destroy(c);
    capiRelease(c);
    return 1;
}

void MC_uiRepaintArea(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h) {
    const ComponentFields* f = component(c);
    if (!f) return;
    int64_t ax = std::max(x, 0), ay = std::max(y, 0);
    // Coordinates are relative to the component, and -1 means up to its far edge. In a component
    // at x 10 and 100 wide, x 20 with w -1 gives a width of 80, repainted from screen x 30.
    int64_t aw = w == -1 ? f->width - ax : w, ah = h == -1 ? f->height - ay : h;
    aw = std::min<int64_t>(aw, f->width - ax);
    ah = std::min<int64_t>(ah, f->height - ay);
    if (aw > 0 && ah > 0) {
        MC_grpRepaint(0, int32_t(f->x + ax), int32_t(f->y + ay), int32_t(aw), int32_t(ah));
    }
}

void MC_uiPaintComponent(MCComponent c, MCGraphicsContext* ctx) {
    ComponentFields* f = component(c);
    if (!f || !ctx) return;
    {
        // The inner block ends before the callback fires, so the handler runs with the caller's
        // clip back in place.
        ClipScope keep(ctx);
        f->cls->paint(c, ctx);
    }
    fireCallback(c, kCallbackPainted, 0);
}

const char* MC_uiGetClassName(MCComponent c) {
    const ComponentFields* f = component(c);
    return f ? f->cls->name : nullptr;
}

int32_t MC_uiInstanceOf(MCComponent c, const char* name) {
    const ComponentFields* f = component(c);
    for (const ComponentClass* k = f && name ? f->cls : nullptr; k; k = k->super) {
        if (std::strcmp(k->name, name) == 0) return 1;
    }
    return 0;
}

// The hook sees the event first, and a non-zero result from it keeps the event from the class. The
// class handler also needs the component to have focus. The key callback fires for key presses and
// releases even when the hook or class handled them, and without focus too.
int32_t MC_uiHandleEvent(MCComponent c, int32_t type, int32_t p1, int32_t p2) {
    ComponentFields* f = component(c);
    if (!f) return 0;
    int32_t result = 0;
    if (MC_ComponentHook hook = f->hook) {
        result = hook(c, type, p1, p2);
    }
    // A hook or a handler may have destroyed the component: nothing more reaches it then.
    if (!(f = component(c))) return result;
    if (!result && (f->state & kComponentFocused)) {
        result = f->cls->event(c, type, p1, p2);
        if (!component(c)) return result;
    }
    if (type == kKeyPressed || type == kKeyReleased) {
        fireCallback(c, kCallbackKey, 0);
    }
    return result;
}

void MC_uiSetBounds(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags) {
    ComponentFields* f = component(c);
    if (!f || w <= 0 || h <= 0) return;
    if (flags & 1) {
        // Asked for before the fields change, because the repaint works from the current bounds.
        // Bit 1 of flags moves and bit 2 resizes, so 3 does both; w and h must be positive even
        // for a plain move.
        MC_uiRepaintArea(c, 0, 0, f->width, f->height);
        f->x = x;
        f->y = y;
    }
    if (flags & 2) {
        MC_uiRepaintArea(c, 0, 0, f->width, f->height);
        f->width = w;
        f->height = h;
    }
}

void MC_uiGetBounds(MCComponent c, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    const ComponentFields* f = component(c);
    if (!f) return;
    if (x) *x = f->x;
    if (y) *y = f->y;
    if (w) *w = f->width;
    if (h) *h = f->height;
}

// Returns the old focus bit as it stands in state, or 0, so test it for non-zero instead of
// comparing with 1; -1 means no such component. Other components keep their focus.
int32_t MC_uiSetFocus(MCComponent c, int32_t focus) {
    ComponentFields* f = component(c);
    if (!f) return -1;
    int32_t old = f->state & kComponentFocused;
    f->state = focus ? f->state | kComponentFocused : f->state & ~kComponentFocused;
    return old;
}

void* MC_uiSetUserData(MCComponent c, void* data) {
    ComponentFields* f = component(c);
    // -1 tells a bad component from one whose earlier data was null.
    if (!f) return reinterpret_cast<void*>(intptr_t(-1));
    void* old = f->userData;
    f->userData = data;
    return old;
}

void* MC_uiGetUserData(MCComponent c) {
    const ComponentFields* f = component(c);
    return f ? f->userData : nullptr;
}

MC_ComponentCB MC_uiSetCallback(MCComponent c, int32_t index, MC_ComponentCB cb, void* user) {
    uint32_t* slot = nullptr;
    CallbackEntry* e = callbackEntry(c, index, &slot);
    // Tests slot rather than e, because a null e is normal for an index with no callback yet.
    if (!slot) return nullptr;
    if (!cb) {
        if (slot && *slot) {
            // The slot is emptied before the entry is released, so the table does not refer to a
            // freed block.
            uint32_t old = *slot;
            *slot = 0;
            capiRelease(old);
        }
        return nullptr;
    }
    // An existing entry is changed in place, so swapping a callback allocates nothing and cannot
    // fail for lack of memory.
    if (e) {
        MC_ComponentCB old = e->fn;
        e->fn = cb;
        e->user = user;
        return old;
    }
    uint32_t entry = capiAlloc(sizeof(CallbackEntry), Owned::Callback);
    CallbackEntry* made = capiBody<CallbackEntry>(entry, Owned::Callback);
    callbackEntry(c, index, &slot); // the table may have moved
    if (!made || !slot) {
        capiRelease(entry);
        return nullptr;
    }
    *made = {0, cb, user};
    *slot = entry;
    return nullptr;
}

// Passing null removes the hook, as event handling skips a null one.
MC_ComponentHook MC_uiSetEventHook(MCComponent c, MC_ComponentHook hook) {
    ComponentFields* f = component(c);
    if (!f) return nullptr;
    MC_ComponentHook old = f->hook;
    f->hook = hook;
    return old;
}

MCFont MC_uiSetFont(MCComponent c, MCFont font) {
    ComponentFields* f = component(c);
    if (!f) return 0;
    MCFont old = f->font;
    f->font = font;
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    return old;
}

MCFont MC_uiGetFont(MCComponent c) {
    const ComponentFields* f = component(c);
    return f ? f->font : 0;
}

// Stored as a converted pixel value, ready for setColour. No repaint is requested, unlike a font
// change, so the new colour shows at the next paint.
void MC_uiSetForeground(MCComponent c, int32_t rgb) {
    if (ComponentFields* f = component(c)) f->foreground = MH_fbRgbToPixel(uint32_t(rgb));
}

void MC_uiSetBackground(MCComponent c, int32_t rgb) {
    if (ComponentFields* f = component(c)) f->background = MH_fbRgbToPixel(uint32_t(rgb));
}
