// The Text component: a multi-line KS C 5601 text with a caret, wrapped by characters, scrolled
// to follow the caret, typed through the input method.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/capi/capi.h"
#include "graphics/capi/owned.h"
#include "graphics/capi/ui_internal.h"

namespace {

// The codes are negative, so textEvent can test them in the same variable as the characters '0' to
// '9', '*' and '#'.
constexpr int32_t kKeyUp = -1, kKeyDown = -2, kKeyLeft = -3, kKeyRight = -4, kKeyClear = -16,
                  kKeyCommit = -99;
constexpr int32_t kInitialMaxLength = 256;

#pragma pack(push, 4)
// The handlers keep 0 <= caret <= length <= maxLength, and all three count bytes, so a two-byte
// character counts as two.
struct TextFields : ComponentFields {
    int32_t caret;       // byte index
    int32_t caretColumn; // from the text area's left, stored by every paint
    int32_t reserved;
    int32_t scroll; // 0 or negative
    int32_t maxLength;
    int32_t length;
    // A handle, not a pointer; bufferOf turns it into one. The component owns it: textDestroy
    // releases it and MC_uiTextSetMaxLength swaps it.
    uint32_t buffer; // maxLength + 1 bytes, the text ended by a 0
};
#pragma pack(pop)

// The text component whose shown character is the input method's pending one, or 0 when the
// next result starts a new character. One component at a time composes: a key for another
// commits that character where it stands first.
uint32_t composing;

// Looks the handle up anew on every call. The handlers repeat the lookup after a splice or an
// allocation instead of keeping the earlier pointer.
TextFields* text(uint32_t c) {
    return componentAs<TextFields>(c, textClass);
}

// The size asked for comes from maxLength, so maxLength and buffer must change together.
uint8_t* bufferOf(const TextFields& t) {
    return capiData(t.buffer, Owned::Text, uint64_t(t.maxLength) + 1);
}

int32_t imeKey(int32_t key, int32_t type, char* committed, int32_t* committedLength, char* pending,
               int32_t* pendingLength) {
    *committedLength = *pendingLength = 0;
    // Without an input method both lengths are 0 and the result is 0, which typeKey takes as a key
    // that produced nothing.
    if (!capiHooks.imeHandleKey) return 0;
    int32_t result =
        capiHooks.imeHandleKey(key, type, committed, committedLength, pending, pendingLength);
    // Whatever the engine says, no more than its areas hold.
    *committedLength = std::clamp(*committedLength, 0, 8);
    *pendingLength = std::clamp(*pendingLength, 0, 8);
    return result;
}

// Ends the composition of whichever component shows it; what it shows stays.
void commitComposition() {
    if (!composing) return;
    composing = 0;
    // The answer is not used, since the shown character already sits in the buffer as ordinary
    // bytes.
    char committed[8], pending[8];
    int32_t cl, pl;
    imeKey(kKeyCommit, kKeyPressed, committed, &cl, pending, &pl);
}

// Removes n bytes at position and inserts bytes there; the caret is left alone.
void splice(uint32_t c, int32_t position, int32_t n, const char* bytes, int32_t count) {
    TextFields* t = text(c);
    uint8_t* buf = t ? bufferOf(*t) : nullptr;
    if (!buf) return;
    position = std::clamp(position, 0, t->length);
    n = std::clamp(n, 0, t->length - position);
    // The room counts the bytes about to be removed: with maxLength 256, length 250 and n 2, at
    // most 256 - 248 = 8 bytes go in.
    count = std::clamp(count, 0, t->maxLength - (t->length - n));
    // Close the old gap, then open the new one. For "abcd" with position 1, n 1 and "XY", the text
    // becomes "acd", "cd" moves two bytes right, and the result is "aXYcd". The ranges overlap,
    // hence memmove.
    std::memmove(buf + position, buf + position + n, size_t(t->length - position - n));
    t->length -= n;
    std::memmove(buf + position + count, buf + position, size_t(t->length - position));
    // Deletions pass a null pointer with count 0, which must not reach memcpy.
    if (count) std::memcpy(buf + position, bytes, size_t(count));
    t->length += count;
    buf[t->length] = 0;
}

// --- layout ---------------------------------------------------------------------------------

struct Glyph {
    // One character as placed on the screen: pos and len are bytes in the buffer, x and advance
    // are pixels from the text area's left edge.
    int32_t pos, len, line, x, advance;
    bool newline;
};

// Places every character from the start of the text and keeps nothing between calls, so an edit
// has no cache to invalidate. The glyphs come out in rising pos and never falling line, which the
// caret searches rely on.
std::vector<Glyph> layout(const TextFields& t) {
    std::vector<Glyph> glyphs;
    const uint8_t* buf = bufferOf(t);
    if (!buf) return glyphs;
    // Three pixels are kept free on either side; textPaint draws from x + 3.
    const int32_t limit = t.width - 6;
    int32_t line = 0;
    int64_t x = 0;
    for (int32_t i = 0; i < t.length;) {
        // The newline belongs to the line it ends, with no width, so a caret in front of it shows
        // at that line's end.
        if (buf[i] == '\n') {
            glyphs.push_back({i, 1, line, int32_t(x), 0, true});
            line++;
            x = 0;
            i++;
            continue;
        }
        const int32_t len = charLength(buf, i, t.length);
        const int32_t advance =
            MC_grpGetStringWidth(t.font, reinterpret_cast<const char*>(buf + i), len);
        // A character wider than the whole line still gets a line of its own.
        if (x > 0 && x + advance > limit) {
            // With a limit of 40 and characters 16 wide, the first two stand at 0 and 16; for the
            // third 32 + 16 = 48 exceeds 40, so it starts the next line.
            line++;
            x = 0;
        }
        glyphs.push_back({i, len, line, int32_t(x), advance, false});
        x += advance;
        i += len;
    }
    return glyphs;
}

struct CaretPoint {
    int32_t line, column;
};

// Takes the first glyph that ends after the caret. At a wrap the caret therefore shows at the
// start of the lower line, not at the end of the upper one.
CaretPoint caretPoint(const std::vector<Glyph>& glyphs, int32_t caret) {
    for (const Glyph& g : glyphs) {
        if (caret < g.pos + g.len) return {g.line, g.x};
    }
    if (glyphs.empty()) return {0, 0};
    const Glyph& last = glyphs.back();
    // No glyph stands for the empty line after a final newline, so its position is made up here.
    return last.newline ? CaretPoint{last.line + 1, 0}
                        : CaretPoint{last.line, last.x + last.advance};
}

void bringCaretIntoView(uint32_t c) {
    TextFields* t = text(c);
    if (!t) return;
    const int32_t fh = fontHeight(t->font);
    // The top of the caret's line in the same coordinates textPaint uses, in 64 bits so that many
    // lines cannot overflow.
    const int64_t top =
        int64_t(t->y) + t->scroll + 3 + int64_t(caretPoint(layout(*t), t->caret).line) * fh;
    int64_t scroll = t->scroll;
    if (top < t->y + 3) {
        scroll = std::min<int64_t>(0, scroll + (t->y + 3 - top));
    } else if (top + fh > int64_t(t->y) + t->height - 3) {
        scroll -= top + fh - (int64_t(t->y) + t->height - 3);
    }
    // Keeps the value within what the int32_t field can hold.
    scroll = std::max<int64_t>(scroll, INT32_MIN / 2);
    if (scroll != t->scroll) {
        t->scroll = int32_t(scroll);
        MC_uiRepaintArea(c, 0, 0, -1, -1);
    }
}

int32_t lineEnd(const std::vector<Glyph>& glyphs, size_t from) {
    // The position after the last character of glyphs[from]'s line.
    size_t i = from;
    while (i + 1 < glyphs.size() && glyphs[i + 1].line == glyphs[from].line) i++;
    // Both callers return at a newline before they get here, so the result never lies behind one.
    return glyphs[i].pos + glyphs[i].len;
}

// Looks for the column stored by the last paint on the line below. With characters 10 wide and
// column 20, the second one ends at 20, so the caret lands behind it.
int32_t caretDown(const TextFields& t) {
    const std::vector<Glyph> glyphs = layout(t);
    const int32_t target = caretPoint(glyphs, t.caret).line + 1;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const Glyph& g = glyphs[i];
        if (g.line != target) continue;
        // Without this case the first character would already satisfy the column test below, and
        // the caret would land behind it instead of at the line's start.
        if (t.caretColumn == 0) return g.pos;
        for (size_t j = i; j < glyphs.size() && glyphs[j].line == target; j++) {
            if (glyphs[j].newline) return glyphs[j].pos;
            if (glyphs[j].x + glyphs[j].advance >= t.caretColumn)
                return glyphs[j].pos + glyphs[j].len;
        }
        return std::min(lineEnd(glyphs, i), t.length);
    }
    // An empty last line after a newline.
    if (!glyphs.empty() && glyphs.back().newline && glyphs.back().line + 1 == target)
        return t.length;
    // There is no line below: the caret stays.
    return t.caret;
}

int32_t caretUp(const TextFields& t) {
    const std::vector<Glyph> glyphs = layout(t);
    // On the first line the target is that line itself, so the search ends near the stored column
    // instead of leaving the text.
    const int32_t target = std::max(0, caretPoint(glyphs, t.caret).line - 1);
    for (size_t i = 0; i < glyphs.size(); i++) {
        if (glyphs[i].line != target) continue;
        for (size_t j = i; j < glyphs.size() && glyphs[j].line == target; j++) {
            const Glyph& g = glyphs[j];
            // Column 0 matches the first glyph here, so no special case is needed as in caretDown.
            if (g.newline || g.x >= t.caretColumn) return g.pos;
            if (g.x + g.advance >= t.caretColumn) return g.pos + g.len;
        }
        return std::min(lineEnd(glyphs, i), t.length);
    }
    return t.caret;
}

// The start of the character before position.
int32_t previousChar(const TextFields& t, int32_t position) {
    // Walks from the start of the text, because a byte seen from behind does not tell whether it
    // ends a two-byte character. For a one-byte and a two-byte character and position 3, the
    // starts are 0 and 1, and 1 is returned.
    const uint8_t* buf = bufferOf(t);
    int32_t start = 0;
    for (int32_t i = 0; buf && i < position; i += charLength(buf, i, t.length)) start = i;
    return start;
}

// --- handlers ---------------------------------------------------------------------------------

int32_t textInit(uint32_t c) {
    if (!componentInit(c)) return 0;
    uint32_t buffer = capiAlloc(kInitialMaxLength + 1, Owned::Text);
    // The fields are looked up only after the allocation; if either fails, the buffer is given
    // back and creation fails.
    TextFields* t = text(c);
    if (!buffer || !t) {
        capiRelease(buffer);
        return 0;
    }
    t->caret = t->caretColumn = t->reserved = t->scroll = t->length = 0;
    t->maxLength = kInitialMaxLength;
    t->buffer = buffer;
    if (composing) commitComposition();
    return 1;
}

void textDestroy(uint32_t c) {
    // Otherwise composing would go on naming a component that is gone.
    if (composing == c) commitComposition();
    TextFields* t = text(c);
    if (!t) return;
    // The handle is saved first because the fields are not read again after componentDestroy; the
    // buffer goes last.
    const uint32_t buffer = t->buffer;
    t->buffer = 0;
    componentDestroy(c);
    capiRelease(buffer);
}

void textPaint(uint32_t c, MCGraphicsContext* ctx) {
    TextFields* t = text(c);
    if (!t) return;
    // Painting works on a copy of the fields, so only the column stored at the end needs a fresh
    // lookup.
    const TextFields at = *t;
    const uint8_t* buf = bufferOf(at);
    clipTo(ctx, at.x, at.y, at.width, at.height);
    paintFrame(at.frameBuffer, at, ctx, true);
    if (!at.length || !buf) return;
    const int32_t fh = fontHeight(at.font), ascent = fontAscent(at.font);
    const std::vector<Glyph> glyphs = layout(at);
    // One pixel wider than the wrap limit in layout, which leaves room for part of the two-pixel
    // caret behind a full line.
    clipTo(ctx, at.x + 3, at.y + 3, at.width - 5, at.height - 6);
    setColour(ctx, at.foreground);
    setFont(ctx, at.font);
    // Each pass draws one line with a single call. The newline is left out of the string, and a
    // line holding nothing else draws nothing.
    for (size_t i = 0; i < glyphs.size();) {
        size_t j = i;
        int32_t end = glyphs[i].pos;
        while (j < glyphs.size() && glyphs[j].line == glyphs[i].line) {
            if (!glyphs[j].newline) end = glyphs[j].pos + glyphs[j].len;
            j++;
        }
        if (end > glyphs[i].pos)
            MC_grpDrawString(
                at.frameBuffer, at.x + 3,
                int32_t(int64_t(at.y) + at.scroll + 3 + int64_t(glyphs[i].line) * fh + ascent),
                reinterpret_cast<const char*>(buf + glyphs[i].pos), end - glyphs[i].pos, ctx);
        i = j;
    }
    const CaretPoint p = caretPoint(glyphs, at.caret);
    MC_grpFillRect(at.frameBuffer, at.x + 3 + p.column,
                   int32_t(int64_t(at.y) + at.scroll + 3 + int64_t(p.line) * fh), 2, fh, ctx);
    // caretUp and caretDown aim for this column.
    if ((t = text(c))) t->caretColumn = p.column;
}

// Digits, star, hash and the commit key through the input method.
int32_t typeKey(uint32_t c, int32_t key, int32_t type) {
    if (composing && composing != c) commitComposition();
    char committed[8], pending[8];
    int32_t cl, pl;
    const int32_t result = imeKey(key, type, committed, &cl, pending, &pl);
    if (!result) {
        // A commit request leaves what is shown; the next key starts a new character.
        if (key == kKeyCommit && type != kKeyReleased) composing = 0;
        return 0;
    }
    TextFields* t = text(c);
    if (!t) return 0;
    if (composing == c) {
        // The size of the shown character is taken from the new answer, the committed length
        // first. With the caret at 2 behind a two-byte character and an answer of two bytes
        // committed and two pending, the caret goes to 0, then 2, then 4.
        const int32_t shown = std::min(cl ? cl : pl, t->caret);
        splice(c, t->caret - shown, shown, nullptr, 0);
        t = text(c);
        t->caret -= shown;
    }
    composing = c;
    if (cl) {
        const int32_t before = t->length;
        splice(c, t->caret, 0, committed, cl);
        // splice may store fewer bytes than asked when the text is full, so the caret moves by the
        // real growth.
        t->caret += t->length - before;
        // Nothing is pending, so the next result must not replace the character just committed.
        if (!pl) composing = 0;
    }
    if (pl) {
        const int32_t before = t->length;
        splice(c, t->caret, 0, pending, pl);
        t->caret += t->length - before;
    }
    bringCaretIntoView(c);
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    return 0;
}

// The commit request before an editing key: true when it committed this component's
// character (which then replaces the one shown).
bool commitRequest(uint32_t c, char* committed, int32_t* cl) {
    const bool mine = composing == c;
    if (composing && !mine) {
        // The other component's character stays where it is and has no bearing on this key.
        commitComposition();
        *cl = 0;
        return false;
    }
    composing = 0;
    char pending[8];
    int32_t pl;
    // The engine is asked even when nothing composes here; mine is then false and its answer is
    // not used.
    imeKey(kKeyCommit, kKeyPressed, committed, cl, pending, &pl);
    return mine && *cl > 0;
}

int32_t textEvent(uint32_t c, int32_t type, int32_t key, int32_t) {
    if (type != kKeyPressed && type != kKeyReleased && type != kKeyRepeated) return 0;
    if ((key >= '0' && key <= '9') || key == '*' || key == '#' || key == kKeyCommit)
        return typeKey(c, key, type);
    TextFields* t = text(c);
    if (!t) return 0;
    char committed[8];
    int32_t cl = 0;
    if (key == kKeyClear) {
        // The committed bytes replace the character before the caret, and nothing else is deleted
        // by this key. This comes before the release test, so a release can commit too.
        if (commitRequest(c, committed, &cl)) {
            t = text(c);
            const int32_t start = previousChar(*t, t->caret);
            splice(c, start, t->caret - start, committed, cl);
            t = text(c);
            t->caret = std::min(start + cl, t->length);
            MC_uiRepaintArea(c, 0, 0, -1, -1);
            return 0;
        }
        if (type == kKeyReleased) return 0;
        t = text(c);
        if (!t->length) return 1;
        // Inside the text the character at the caret goes and the caret stays; at the end, the one
        // before the caret goes.
        if (t->caret < t->length) {
            const uint8_t* buf = bufferOf(*t);
            splice(c, t->caret, buf ? charLength(buf, t->caret, t->length) : 1, nullptr, 0);
        } else {
            const int32_t start = previousChar(*t, t->caret);
            splice(c, start, t->caret - start, nullptr, 0);
            t = text(c);
            t->caret = t->length;
        }
        MC_uiRepaintArea(c, 0, 0, -1, -1);
        return 0;
    }
    if (key == kKeyRight || key == kKeyLeft || key == kKeyDown || key == kKeyUp) {
        // Tested before the commit request, so letting go of an arrow key leaves a composition
        // open.
        if (type == kKeyReleased) return 1;
        // An arrow key that ends a composition does only that; the caret moves with the next one.
        if (commitRequest(c, committed, &cl)) return 0;
        t = text(c);
        const uint8_t* buf = bufferOf(*t);
        if (key == kKeyRight && t->caret < t->length && buf) {
            t->caret += charLength(buf, t->caret, t->length);
        } else if (key == kKeyLeft && t->caret > 0) {
            t->caret = previousChar(*t, t->caret);
        } else if (key == kKeyDown) {
            t->caret = caretDown(*t);
        } else if (key == kKeyUp) {
            t->caret = caretUp(*t);
        }
        t->caret = std::clamp(t->caret, 0, t->length);
        bringCaretIntoView(c);
        MC_uiRepaintArea(c, 0, 0, -1, -1);
        return 0;
    }
    return 0;
}

} // namespace

const ComponentClass textClass = {"TextComponent", &componentClass, sizeof(TextFields), textInit,
                                  textDestroy,     textPaint,       textEvent};

int32_t MC_uiTextInsert(MCComponent c, int32_t position, const char* string, int32_t n) {
    TextFields* t = text(c);
    if (!t) return MC_E_INVALID;
    if (!string) return 0;
    // The string must end with a 0 even when n is given.
    const size_t available = std::strlen(string);
    // -1, any other negative count, or one past the string: the whole string.
    const size_t count = n < 0 || size_t(n) > available ? available : size_t(n);
    const int32_t room = t->maxLength - t->length;
    if (room <= 0) return room;
    // The copy keeps the bytes intact should string point into the very buffer that splice shifts.
    const std::string bytes(string, std::min(count, size_t(room)));
    splice(c, std::clamp(position, 0, t->length), 0, bytes.data(), int32_t(bytes.size()));
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    // The bytes really stored, 6 of 10 when length is 250 and maxLength 256. The caret keeps its
    // byte index, even for an insertion before it.
    return int32_t(bytes.size());
}

int32_t MC_uiTextDelete(MCComponent c, int32_t position, int32_t n) {
    TextFields* t = text(c);
    if (!t) return 0;
    if (position < 0 || n < -1) return MC_E_INVALID;
    if (!t->length || position >= t->length) return 0;
    // With length 10, position 7 and n 5, three bytes are removed.
    const int32_t removed = n == -1 ? t->length - position : std::min(n, t->length - position);
    splice(c, position, removed, nullptr, 0);
    t = text(c);
    // The caret is pulled back only when it lies behind the new end.
    t->caret = std::min(t->caret, t->length);
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    return removed;
}

int32_t MC_uiTextGetMaxLength(MCComponent c) {
    const TextFields* t = text(c);
    return t ? t->maxLength : MC_E_INVALID;
}

int32_t MC_uiTextSetMaxLength(MCComponent c, int32_t max) {
    TextFields* t = text(c);
    if (!t || max < 0 || max > kMaxCount) return MC_E_INVALID;
    const int32_t old = t->maxLength;
    if (max == old) return old;
    uint32_t buffer = capiAlloc(uint32_t(max) + 1, Owned::Text);
    uint8_t* to = buffer ? capiData(buffer, Owned::Text, uint64_t(max) + 1) : nullptr;
    // The old buffer is untouched up to here, so a failure leaves the component as it was.
    if (!to || !(t = text(c))) {
        capiRelease(buffer);
        return MC_E_NOMEMORY;
    }
    const uint8_t* from = bufferOf(*t);
    // A smaller limit cuts the end of the text off.
    const int32_t kept = std::min(t->length, max);
    if (from && kept) std::memcpy(to, from, size_t(kept));
    to[kept] = 0;
    const uint32_t oldBuffer = t->buffer;
    t->buffer = buffer;
    t->maxLength = max;
    t->length = kept;
    t->caret = std::min(t->caret, kept);
    capiRelease(oldBuffer);
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    return old;
}

int32_t MC_uiTextGetLength(MCComponent c) {
    const TextFields* t = text(c);
    return t ? t->length : MC_E_INVALID;
}

int32_t MC_uiTextGetText(MCComponent c, int32_t, char* buffer, int32_t n) {
    const TextFields* t = text(c);
    if (!t || !buffer || n < 0) return MC_E_INVALID;
    const uint8_t* from = bufferOf(*t);
    if (!from) return 0;
    // Without room for the text and its 0, n bytes are copied with no 0 added. For a length of 5,
    // n 5 gives five bare bytes and n 6 adds the 0; both return 5.
    if (n < t->length + 1) {
        std::memcpy(buffer, from, size_t(n));
        return n;
    }
    std::memcpy(buffer, from, size_t(t->length) + 1);
    return t->length;
}
