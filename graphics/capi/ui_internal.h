// The component framework's records. Instances are system byte blocks of the calling
// program; host words (class, hook, user data, callbacks) are pointer-sized, so an instance
// is sizeof its record. Bodies move at every allocation and collection, and a callback or a
// hook may destroy its component: every step resolves the handle again (component() and
// the typed lookups answer null for a destroyed one).
#pragma once

#include <cstdint>

#include "clet.h"
#include "graphics/gfx.h"

struct ComponentClass {
    const char* name;
    const ComponentClass* super;
    uint32_t instanceSize;
    int32_t (*init)(uint32_t c);
    void (*destroy)(uint32_t c);
    void (*paint)(uint32_t c, MCGraphicsContext* ctx);
    int32_t (*event)(uint32_t c, int32_t type, int32_t p1, int32_t p2);
};

inline constexpr int32_t kComponentFocused = 4;
// Set while the component is being destroyed: a destroy from its callbacks is ignored.
inline constexpr int32_t kComponentDestroying = 0x40000000;
inline constexpr int kCallbackSlots = 5;
inline constexpr int kCallbackDestroyed = 1, kCallbackPainted = 2, kCallbackChosen = 3,
                     kCallbackSelection = 4, kCallbackKey = 5;
inline constexpr int32_t kKeyPressed = 2, kKeyReleased = 3, kKeyRepeated = 4;
// Past this an item count or a text length would leave its 16-bit field.
inline constexpr int32_t kMaxCount = 32767;

// Blocks of the heap are only 4-aligned (and move by 4): the records with host words are
// packed to that alignment.
#pragma pack(push, 4)
struct ComponentFields {
    const ComponentClass* cls;
    uint32_t frameBuffer;
    int32_t x, y, width, height;
    int32_t state;
    int32_t font;
    int32_t foreground, background;
    MC_ComponentHook hook;
    uint32_t callbacks; // a block of kCallbackSlots entry handles
    int32_t callbackCount;
    void* userData;
};

struct CallbackEntry {
    int32_t reserved;
    MC_ComponentCB fn;
    void* user;
};
#pragma pack(pop)

// An item of a list or a menu.
struct ItemFields {
    uint32_t image;
    uint32_t text;
    uint32_t prev;
    uint32_t next;
};

extern const ComponentClass componentClass, listClass, textClass, menuClass, dateTimeClass,
    labelClass;

// A live component of the calling program, or null.
ComponentFields* component(uint32_t c);
// The same, only when its class is cls or derives from it.
ComponentFields* componentOfClass(uint32_t c, const ComponentClass& cls);
template <class T>
T* componentAs(uint32_t c, const ComponentClass& cls) {
    return static_cast<T*>(componentOfClass(c, cls));
}

int32_t componentInit(uint32_t c);
void componentDestroy(uint32_t c);
// Calls callback index with arg when it is set. The component may be gone afterwards.
void fireCallback(uint32_t c, int index, int32_t arg);

// The component font's height (at least 1, so nothing divides by 0) and ascent.
int32_t fontHeight(int32_t font);
int32_t fontAscent(int32_t font);

// A text block holding a copy of text and its terminator, or 0.
uint32_t copyText(const char* text);
// The text of a text block, or null.
const char* textOf(uint32_t block);
// Length of the character at bytes[i] (1 or 2) by the double-byte rule.
int32_t charLength(const uint8_t* bytes, int32_t i, int32_t end);

// The paint helpers: the context's clip words are put back when the scope ends.
class ClipScope {
public:
    explicit ClipScope(MCGraphicsContext* ctx);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    GraphicsContext* ctx_;
    int32_t flags_;
    Rect clip_;
};
// Narrows the clip to x, y, w, h (in the caller's coordinates) within the present clip.
void clipTo(MCGraphicsContext* ctx, int32_t x, int32_t y, int32_t w, int32_t h);
void setColour(MCGraphicsContext* ctx, int32_t pixel);
void setFont(MCGraphicsContext* ctx, int32_t font);
// Background fill and, when outline is set, the foreground outline of the component.
void paintFrame(uint32_t fb, const ComponentFields& c, MCGraphicsContext* ctx, bool outline);
