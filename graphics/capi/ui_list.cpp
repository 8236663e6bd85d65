// List and Menu: components that own items (an optional image and a text each).
#include <algorithm>
#include <cstring>

#include "graphics/capi/capi.h"
#include "graphics/capi/owned.h"
#include "graphics/capi/ui_internal.h"
#include "handset/services/lcd.h"

namespace {

// Keeps items as blocks linked by handles and draws them as a scrolling column or as a row of
// icons round a selected one. Both components share the code that adds, finds and releases items;
// a list is linear and a menu is a circle. Items of a list have differing heights, so scrolling,
// painting and key handling measure them with the routine that also draws them. Allocations,
// drawing and callbacks can move or destroy a component, so code works on copies or looks the
// handle up again. Callbacks come after the state is changed.
constexpr int32_t kKeyUp = -1, kKeyDown = -2, kKeyLeft = -3, kKeyRight = -4, kKeySelect = -5;

#pragma pack(push, 4)
struct ListFields : ComponentFields {
    int32_t first;    // the first visible item
    // Below 0 the top of the first item is scrolled out above. This is how an item taller than the
    // list is read in steps.
    int32_t offset;   // its top against the inner area's top: 0 or negative
    int32_t selected; // -1 none
    int32_t count;
    // The first item's previous handle and the last one's next handle are 0.
    uint32_t head; // a linear list
};

struct MenuFields : ComponentFields {
    int32_t selected;
    int32_t count;
    // With one item, both its links lead to itself. Walks must be bounded by the count, since no
    // link ends the chain.
    uint32_t head; // a circle: the head's previous item is the last
};
#pragma pack(pop)

ListFields* list(uint32_t c) {
    return componentAs<ListFields>(c, listClass);
}
MenuFields* menu(uint32_t c) {
    return componentAs<MenuFields>(c, menuClass);
}
ItemFields* item(uint32_t ref) {
    return capiBody<ItemFields>(ref, Owned::Item);
}

// The item at index of a list starting at head (count items at most), or 0.
uint32_t itemAt(uint32_t head, int32_t index, int32_t count) {
    // The bound also keeps a menu's circle from being walked round more than once.
    if (index < 0 || index >= count) return 0;
    uint32_t ref = head;
    for (int32_t i = 0; i < index && ref; i++) {
        const ItemFields* it = item(ref);
        ref = it ? it->next : 0;
    }
    // A chain that breaks off early gives 0, not a handle that no longer leads to an item.
    return item(ref) ? ref : 0;
}

// A new item holding a copy of text and the image (when it is one of the caller's).
uint32_t newItem(const char* text, MCImage image) {
    uint32_t ref = capiAlloc(sizeof(ItemFields), Owned::Item);
    if (!ref) return 0;
    uint32_t textBlock = 0;
    // Null and empty text both leave the item without a text block. When the copy fails the new
    // item is released, so nothing half made is left.
    if (text && *text && !(textBlock = copyText(text))) {
        capiRelease(ref);
        return 0;
    }
    // Looked up after the copy, since that allocation can move the item. The links are left for
    // addItem to set.
    ItemFields* it = item(ref);
    if (!it) return 0;
    it->text = textBlock;
    it->image = MC_grpGetImageProperty(image, 4) >= 0 ? image : 0;
    return ref;
}

void releaseItem(uint32_t ref) {
    const ItemFields* it = item(ref);
    if (!it) return;
    // The handles are copied out first, so the item's body is not read after the releases begin.
    // The image goes too, so an item owns the image it was given.
    const ItemFields copy = *it;
    capiRelease(copy.text);
    MC_grpDestroyImage(copy.image);
    capiRelease(ref);
}

// The selection and a first-visible index after the item at index went: those behind it
// move up by one, and nothing points past the new count.
int32_t afterRemoval(int32_t value, int32_t index, int32_t count, int32_t none) {
    // The count is the one after the removal. With index 1 gone, a value of 3 becomes 2; with the
    // last of four gone, 3 is cut to 2. A value of -1 stays -1.
    if (count == 0) return none;
    if (value > index) value--;
    return std::min(value, count - 1);
}

int32_t copyItemText(const ItemFields& it, char* buffer, int32_t length, bool whole) {
    const char* text = textOf(it.text);
    size_t n = text ? std::strlen(text) : 0;
    // A caller that wants the whole text gets an error and an untouched buffer when the text and
    // its terminator don't fit: "abc" needs 4 bytes.
    if (whole && n + 1 > size_t(length)) return MC_E_SHORTBUF;
    if (!text && !whole) return 1; // an item without text leaves the buffer alone
    // The callers ensure a length of at least 2, so this doesn't wrap below 0. With length 4,
    // "abcdef" is cut to "abc".
    n = std::min(n, size_t(length) - 1);
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return 1;
}

// --- list geometry ----------------------------------------------------------------------------

// Measures an item of a list (inner width wp) and, with ctx, draws it at left, top.
int32_t listItem(uint32_t fb, int32_t font, uint32_t ref, int32_t wp, int32_t left, int32_t top,
                 MCGraphicsContext* ctx) {
    // Measuring and drawing run through the same steps, so a height measured without ctx matches
    // what is drawn later at the same width. An item that can't be found counts as one line.
    const ItemFields* it = item(ref);
    if (!it) return fontHeight(font);
    const ItemFields copy = *it;
    const int32_t fh = fontHeight(font), ascent = fontAscent(font);
    const int32_t iw = copy.image ? std::max(0, MC_grpGetImageProperty(copy.image, 4)) : 0;
    const int32_t ih = copy.image ? std::max(0, MC_grpGetImageProperty(copy.image, 5)) : 0;
    // textX and textY are where the next line goes, against left and top. beside is how much of
    // the image's height is still left for lines to stand next to.
    int64_t textX = 0, textY = 0, beside = 0;
    if (copy.image) {
        // An image narrower than the inner width has the text to its right with a gap of 2; a
        // wider one has it underneath.
        if (iw < wp) {
            textX = 2 + iw;
            beside = ih;
        } else {
            textY = ih;
        }
        if (ctx) MC_grpDrawImage(fb, left, top, iw, ih, copy.image, 0, 0, ctx);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(textOf(copy.text));
    const int32_t n = bytes ? int32_t(std::strlen(reinterpret_cast<const char*>(bytes))) : 0;
    auto drawLine = [&](int32_t from, int32_t to) {
        if (ctx && to > from)
            MC_grpDrawString(fb, int32_t(left + textX), int32_t(top + textY + ascent),
                             reinterpret_cast<const char*>(bytes + from), to - from, ctx);
    };
    auto nextLine = [&] {
        textY += fh;
        beside -= fh;
        if (beside <= 0) textX = 0;
    };
    int32_t lineStart = 0;
    int64_t lineWidth = 0;
    for (int32_t i = 0; i < n;) {
        if (bytes[i] == '\n') {
            drawLine(lineStart, i);
            nextLine();
            lineStart = ++i;
            lineWidth = 0;
            continue;
        }
        // The text advances by whole characters, so a line break can't split a double-byte one.
        const int32_t len = charLength(bytes, i, n);
        const int32_t advance =
            MC_grpGetStringWidth(font, reinterpret_cast<const char*>(bytes + i), len);
        // A character wider than a whole line still takes one of its own.
        if (lineWidth + advance <= wp - textX || i == lineStart) {
            lineWidth += advance;
            i += len;
            continue;
        }
        // i stays on the character that didn't fit, and the next round measures it again on the
        // fresh line.
        drawLine(lineStart, i);
        nextLine();
        lineStart = i;
        lineWidth = 0;
    }
    // The last line has no break behind it and is drawn here. Text ending in a newline thus counts
    // one more, empty line.
    if (n > 0) {
        drawLine(lineStart, n);
        textY += fh;
    }
    // The item is as high as its image, or one line when it has none, unless the text reaches
    // lower. The cap keeps the result well inside 32 bits.
    const int64_t height = std::max<int64_t>(copy.image ? ih : fh, textY);
    return int32_t(std::min<int64_t>(height, INT32_MAX / 4));
}

int32_t itemHeight(uint32_t c, int32_t index) {
    const ListFields* l = list(c);
    if (!l) return 1;
    // The width less 4 must match the one used in listPaint, or lines would break elsewhere and
    // the measured height would be wrong.
    return listItem(l->frameBuffer, l->font, itemAt(l->head, index, l->count), l->width - 4, 0, 0,
                    nullptr);
}

void bringIntoView(uint32_t c) {
    ListFields* l = list(c);
    if (!l || l->selected < 0) return;
    // These are read before the first measurement, since the component may move during it.
    const int32_t hp = l->height - 4, sel = l->selected, first = l->first;
    const int64_t selHeight = itemHeight(c, sel);
    // First checks whether the selection already fits below the first item. With inner height 50
    // and items of 20 the sums are 20, 40, 60, so item 2 is out of view.
    if (selHeight < hp && sel > first) {
        int64_t total = itemHeight(c, first) + int64_t(list(c)->offset);
        int32_t last = first;
        while (last < sel && total + itemHeight(c, last + 1) <= hp) total += itemHeight(c, ++last);
        if (sel <= last) return; // already in view
        // Now counts upwards from the selection until the height is filled. In the same case 20,
        // 40, 60 stops at item 0 with offset 50 - 60 = -10, which puts the bottom of item 2 on the
        // bottom of the inner area.
        total = selHeight;
        int32_t j = sel;
        while (total < hp && j > 0) total += itemHeight(c, --j);
        l = list(c);
        l->first = j;
        l->offset = total < hp ? 0 : int32_t(hp - total);
        return;
    }
    l = list(c);
    // A selection at or above the first item, or one too tall to fit, is put at the top.
    l->first = sel;
    l->offset = 0;
}

// --- list handlers ----------------------------------------------------------------------------

int32_t listInit(uint32_t c) {
    if (!componentInit(c)) return 0;
    ListFields* l = list(c);
    if (!l) return 0;
    l->x = l->y = 0;
    l->width = 4;
    l->height = fontHeight(l->font) + 4;
    l->first = l->offset = l->count = 0;
    l->selected = -1;
    l->head = 0;
    return 1;
}

void releaseItems(uint32_t head, int32_t count, bool circle) {
    uint32_t ref = head;
    for (int32_t i = 0; i < count && ref; i++) {
        const ItemFields* it = item(ref);
        // The next handle is read before the item is released. The count bounds the walk, and a
        // circle also ends when it comes back to the head.
        uint32_t next = it ? it->next : 0;
        releaseItem(ref);
        if (circle && next == head) break;
        ref = next;
    }
}

// Component destroy first, then the items (their texts and images with them).
template <class F>
void destroyWithItems(uint32_t c, F* f, bool circle) {
    if (!f) return;
    const uint32_t head = f->head;
    const int32_t count = f->count;
    // Emptied before the component goes, so a callback run during the destroy finds no items that
    // are about to be released.
    f->head = 0;
    f->count = 0;
    componentDestroy(c);
    releaseItems(head, count, circle);
}

void listDestroy(uint32_t c) {
    destroyWithItems(c, list(c), false);
}

void listPaint(uint32_t c, MCGraphicsContext* ctx) {
    const ListFields* l = list(c);
    if (!l) return;
    const ListFields at = *l;
    clipTo(ctx, at.x, at.y, at.width, at.height);
    paintFrame(at.frameBuffer, at, ctx, true);
    if (!at.count) return;
    setFont(ctx, at.font);
    clipTo(ctx, at.x + 2, at.y + 2, at.width - 4, at.height - 4);
    const int32_t hp = at.height - 4, wp = at.width - 4;
    int64_t drawn = 0;
    uint32_t ref = itemAt(at.head, at.first, at.count);
    // Stops once an item would start below the inner area; one that starts inside but runs past it
    // is cut by the clip.
    for (int32_t index = at.first; ref && at.offset + drawn < hp && index < at.count; index++) {
        const int32_t top = int32_t(at.y + 2 + at.offset + drawn);
        // Measured first, because the bar of the selected item must be filled before its text is
        // drawn over it.
        const int32_t h = listItem(at.frameBuffer, at.font, ref, wp, 0, 0, nullptr);
        if (index == at.selected) {
            setColour(ctx, at.foreground);
            MC_grpFillRect(at.frameBuffer, at.x + 2, top, wp, h, ctx);
            setColour(ctx, at.background);
        } else {
            setColour(ctx, at.foreground);
        }
        listItem(at.frameBuffer, at.font, ref, wp, at.x + 2, top, ctx);
        drawn += h;
        // Looked up again after drawing, since the item's body may have moved.
        const ItemFields* it = item(ref);
        ref = it ? it->next : 0;
    }
}

int32_t listEvent(uint32_t c, int32_t type, int32_t key, int32_t) {
    ListFields* l = list(c);
    if (!l || (type != kKeyPressed && type != kKeyReleased)) return 0;
    if (key != kKeySelect && key != kKeyUp && key != kKeyDown) return 0;
    // A release of one of these keys is taken without effect, so it counts as handled like its
    // press.
    if (type != kKeyPressed) return 1;
    if (key == kKeySelect) {
        // The callback may destroy the list, so nothing of it is touched afterwards.
        if (l->selected >= 0) fireCallback(c, kCallbackChosen, l->selected);
        return 1;
    }
    const int32_t hp = l->height - 4, fh = fontHeight(l->font);
    // Whole lines at a time, one at least however low the list is.
    const int32_t step = fh * std::max(1, hp / fh);
    const int32_t before = l->selected;
    bool moved = false;
    if (key == kKeyDown) {
        const int32_t sel = l->selected, first = l->first;
        // A selected first item that reaches below the area is scrolled before the selection moves
        // on. At 100 high in an area of 50 with a step of 48, two presses take the offset to -48
        // and -96; then 100 - 96 fits and the third goes to the next item.
        if (sel >= 0 && sel == first && int64_t(itemHeight(c, sel)) + l->offset > hp) {
            l = list(c);
            l->offset -= step;
            moved = true;
        } else if (sel + 1 < l->count && (sel != l->count - 1 || sel == first)) {
            // With the selection on the first item the offset is kept, so the next item can appear
            // under the tail of a tall one. Otherwise the first item is shown from its top again.
            if (sel != first) l->offset = 0;
            l->selected = sel + 1;
            bringIntoView(c);
            moved = true;
        }
    } else {
        const int32_t sel = l->selected, first = l->first;
        // Up first scrolls back to the top of the selected item, at most to offset 0, and moves to
        // the item before it after that.
        if (sel == first && l->offset < 0) {
            l->offset = std::min<int64_t>(0, int64_t(l->offset) + step);
            moved = true;
        } else if (sel > 0) {
            const int32_t prevHeight = itemHeight(c, sel - 1);
            l = list(c);
            if (prevHeight > hp) {
                // A tall item comes in from above with its bottom on the inner area's bottom.
                l->selected = sel - 1;
                l->first = sel - 1;
                // With an area of 50 and an item of 100 the offset is -50, so further Up presses
                // read it from its end to its start.
                l->offset = hp - prevHeight;
            } else {
                l->selected = sel - 1;
                bringIntoView(c);
            }
            moved = true;
        }
    }
    if (moved) {
        MC_uiRepaintArea(c, 0, 0, -1, -1);
        // Scrolling inside an item repaints but reports nothing; the callback runs when the index
        // has changed. The repaint may have moved the list, hence the lookup.
        if ((l = list(c)) && l->selected != before)
            fireCallback(c, kCallbackSelection, l->selected);
    }
    return 1;
}

// --- menu handlers ----------------------------------------------------------------------------

int32_t menuInit(uint32_t c) {
    if (!componentInit(c)) return 0;
    MCLcdInfo lcd{};
    MC_grpGetDisplayInfo(0, &lcd);
    MenuFields* m = menu(c);
    if (!m) return 0;
    m->x = m->y = 0;
    m->width = lcd.width;
    // The text row takes the font height and 4, the icon strip under it 24.
    m->height = fontHeight(m->font) + 28;
    m->count = 0;
    m->selected = -1;
    m->head = 0;
    return 1;
}

void menuDestroy(uint32_t c) {
    destroyWithItems(c, menu(c), true);
}

void menuPaint(uint32_t c, MCGraphicsContext* ctx) {
    const MenuFields* m = menu(c);
    if (!m) return;
    const MenuFields at = *m;
    const int32_t fh = fontHeight(at.font), ascent = fontAscent(at.font);
    // The number of icon places is odd, so one stands in the middle: width 176 gives 172 / 20 = 8,
    // then (9 >> 1) * 2 + 1 = 9.
    const int32_t n = (((at.width - 4) / 20 + 1) >> 1) * 2 + 1;
    const int32_t box = at.x + (at.width - 20) / 2;
    clipTo(ctx, at.x, at.y, at.width, at.height);
    setColour(ctx, MH_fbRgbToPixel(0xFCFFA9));
    MC_grpFillRect(at.frameBuffer, at.x, at.y, at.width, at.height, ctx);
    setColour(ctx, MH_fbRgbToPixel(0xA7CF05));
    MC_grpFillRect(at.frameBuffer, at.x, at.y + fh + 4, at.width, 24, ctx);
    if (at.selected >= 0) {
        setColour(ctx, MH_fbRgbToPixel(0xFCFFA9));
        MC_grpFillRect(at.frameBuffer, box, at.y + fh + 4, 20, 24, ctx);
    }
    setColour(ctx, at.foreground);
    MC_grpDrawRect(at.frameBuffer, at.x, at.y, at.width - 1, at.height - 1, ctx);
    if (!at.count) return;
    clipTo(ctx, at.x + 2, at.y + 2, at.width - 4, at.height - 4);
    setFont(ctx, at.font);
    if (at.selected >= 0) {
        const ItemFields* it = item(itemAt(at.head, at.selected, at.count));
        if (const char* text = it ? textOf(it->text) : nullptr)
            MC_grpDrawString(at.frameBuffer, at.x + 2, at.y + ascent + 2, text, -1, ctx);
    }
    // Side by side, 20 pixels apart, the selected item's icon in the centre box.
    const int32_t shown = std::min(at.count, n), sel = std::max(at.selected, 0);
    // With four items d runs 2, 1, 0, -1, so each is drawn once even though the row wraps. An even
    // count has its extra icon on the right.
    for (int32_t d = shown / 2; d > shown / 2 - shown; d--) {
        // Wraps in both directions: with item 0 of four selected, d = -1 gives item 3.
        const int32_t index = ((sel + d) % at.count + at.count) % at.count;
        const ItemFields* it = item(itemAt(at.head, index, at.count));
        if (it && it->image)
            MC_grpDrawImage(at.frameBuffer, box + d * 20, at.y + fh + 6, 20, 20, it->image, 0, 0,
                            ctx);
    }
}

int32_t menuEvent(uint32_t c, int32_t type, int32_t key, int32_t) {
    MenuFields* m = menu(c);
    if (!m || (type != kKeyPressed && type != kKeyReleased)) return 0;
    if (key != kKeySelect && key != kKeyLeft && key != kKeyRight) return 0;
    if (type != kKeyPressed) return 1;
    if (key == kKeySelect) {
        if (m->selected >= 0) fireCallback(c, kCallbackChosen, m->selected);
        return 1;
    }
    if (!m->count) return 1;
    if (key == kKeyLeft) {
        // Left turns from the first item to the last and does nothing while none is selected;
        // Right then picks item 0.
        if (m->selected >= 0) m->selected = (m->selected - 1 + m->count) % m->count;
    } else {
        m->selected = m->selected < 0 ? 0 : (m->selected + 1) % m->count;
    }
    const int32_t selected = m->selected;
    fireCallback(c, kCallbackSelection, selected);
    // The callback comes before the repaint here and may have destroyed the menu, so the handle is
    // checked first.
    if (component(c)) MC_uiRepaintArea(c, 0, 0, -1, -1);
    return 1;
}

// Appends an item at the end of a list or a circle; the index, or -1.
template <class F>
int32_t addItem(uint32_t c, F* (*lookup)(uint32_t), const char* text, MCImage image, bool circle) {
    F* f = lookup(c);
    if (!f || f->count >= kMaxCount) return -1;
    // Making the item allocates, so the component is looked up again before it is linked. If it is
    // gone, the new item is released.
    uint32_t ref = newItem(text, image);
    if (!ref || !(f = lookup(c))) {
        releaseItem(ref);
        return -1;
    }
    ItemFields* it = item(ref);
    if (!f->head) {
        f->head = ref;
        // A lone item in a circle is its own neighbour, which lets the next add find the last item
        // through the head.
        it->prev = it->next = circle ? ref : 0;
    } else if (circle) {
        ItemFields* head = item(f->head);
        // The head's previous item is the last one, so a menu appends without walking the chain.
        const uint32_t lastRef = head ? head->prev : 0;
        ItemFields* last = item(lastRef);
        if (!head || !last) {
            releaseItem(ref);
            return -1;
        }
        it->prev = lastRef;
        it->next = f->head;
        last->next = ref;
        item(f->head)->prev = ref;
    } else {
        // A list keeps no handle of its last item and walks to it.
        uint32_t lastRef = itemAt(f->head, f->count - 1, f->count);
        ItemFields* last = item(lastRef);
        if (!last) {
            releaseItem(ref);
            return -1;
        }
        last->next = ref;
        it->prev = lastRef;
        it->next = 0;
    }
    // The old count is the new item's index. The selection stays as it was, so the first item
    // added is not selected by itself.
    return f->count++;
}

} // namespace

const ComponentClass listClass = {"ListComponent", &componentClass, sizeof(ListFields), listInit,
                                  listDestroy,     listPaint,       listEvent};
const ComponentClass menuClass = {"MenuComponent", &componentClass, sizeof(MenuFields), menuInit,
                                  menuDestroy,     menuPaint,       menuEvent};

int32_t MC_uiListAddItem(MCComponent c, const char* text, MCImage image) {
    // A handle that isn't a list gives 0 here, while a failed add gives -1.
    if (!list(c)) return 0;
    return addItem<ListFields>(c, list, text, image, false);
}

int32_t MC_uiListGetItem(MCComponent c, int32_t index, char* buffer, int32_t length,
                         MCImage* image) {
    const ListFields* l = list(c);
    // A buffer must hold at least one byte and the terminator. Longer text is cut to fit, and an
    // item without text leaves the buffer as it was.
    if (!l || !buffer || length <= 1 || index < 0 || index >= l->count) return 0;
    const ItemFields* it = item(itemAt(l->head, index, l->count));
    if (!it) return 0;
    const ItemFields copy = *it;
    copyItemText(copy, buffer, length, false);
    if (image) *image = copy.image;
    return 1;
}

int32_t MC_uiListRemoveItem(MCComponent c, int32_t index) {
    ListFields* l = list(c);
    if (!l || index < 0 || index >= l->count) return 0;
    const uint32_t ref = itemAt(l->head, index, l->count);
    ItemFields* it = item(ref);
    if (!it) return 0;
    const ItemFields copy = *it;
    // A neighbour that doesn't exist is skipped, so the first and last items need no case of their
    // own apart from the head.
    if (ItemFields* prev = item(copy.prev)) prev->next = copy.next;
    if (ItemFields* next = item(copy.next)) next->prev = copy.prev;
    if (l->head == ref) l->head = copy.next;
    // Lowered before the two calls below, which expect the new count.
    l->count--;
    const int32_t firstBefore = l->first;
    l->selected = afterRemoval(l->selected, index, l->count, -1);
    l->first = afterRemoval(l->first, index, l->count, 0);
    // The offset belongs to one item. It is dropped when the first visible index changes or that
    // item itself went, and kept when an item further down is removed.
    if (l->first != firstBefore || index == firstBefore) l->offset = 0;
    releaseItem(ref);
    return 1;
}

int32_t MC_uiListSetSelected(MCComponent c, int32_t index) {
    ListFields* l = list(c);
    if (!l) return -1;
    const int32_t old = l->selected;
    // The present index or one out of range changes nothing and runs no callback; -1 is allowed
    // and clears the selection.
    if (index == old || index < -1 || index >= l->count) return old;
    l->selected = index;
    if (index >= 0) bringIntoView(c); // none selected: the list stays where it is
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    // Comes last because the callback may destroy the list; the values used from here on are
    // locals.
    fireCallback(c, kCallbackSelection, index);
    return old;
}

// -1 stands both for no selection and for a handle that isn't a list.
int32_t MC_uiListGetSelected(MCComponent c) {
    const ListFields* l = list(c);
    return l ? l->selected : -1;
}

int32_t MC_uiMenuAddItem(MCComponent c, const char* text, MCImage image) {
    return addItem<MenuFields>(c, menu, text, image, true);
}

int32_t MC_uiMenuGetItem(MCComponent c, int32_t index, char* buffer, int32_t length,
                         MCImage* image) {
    const MenuFields* m = menu(c);
    if (!m || !buffer || length <= 1 || index < 0 || index >= m->count) return 0;
    const ItemFields* it = item(itemAt(m->head, index, m->count));
    if (!it) return 0;
    const ItemFields copy = *it;
    // Unlike a list, a menu doesn't cut text: when it doesn't fit, the error is returned and the
    // image is not written. An item without text gives an empty string.
    int32_t result = copyItemText(copy, buffer, length, true);
    if (result == 1 && image) *image = copy.image;
    return result;
}

int32_t MC_uiMenuRemoveItem(MCComponent c, int32_t index) {
    MenuFields* m = menu(c);
    if (!m || index < 0 || index >= m->count) return 0;
    const uint32_t ref = itemAt(m->head, index, m->count);
    ItemFields* it = item(ref);
    if (!it) return 0;
    const ItemFields copy = *it;
    if (ItemFields* prev = item(copy.prev)) prev->next = copy.next;
    if (ItemFields* next = item(copy.next)) next->prev = copy.prev;
    m->count--;
    // Removing the head passes the role to its next item. The last item's next handle is its own,
    // so an emptied menu needs the 0.
    if (m->head == ref) m->head = m->count ? copy.next : 0;
    m->selected = afterRemoval(m->selected, index, m->count, -1);
    releaseItem(ref);
    return 1;
}

int32_t MC_uiMenuSetSelected(MCComponent c, int32_t index) {
    MenuFields* m = menu(c);
    if (!m) return -1;
    const int32_t old = m->selected;
    if (index == old || index < -1 || index >= m->count) return old;
    m->selected = index;
    // There is no scroll position to adjust, as painting places the icons round the selection each
    // time.
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    fireCallback(c, kCallbackSelection, index);
    return old;
}

int32_t MC_uiMenuGetSelected(MCComponent c) {
    const MenuFields* m = menu(c);
    return m ? m->selected : -1;
}
