// DateTime (a date line and a time line, fields picked with Left and Right and changed with
// Up and Down) and Label (lines of text aligned left, right or centred).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "graphics/capi/capi.h"
#include "graphics/capi/owned.h"
#include "graphics/capi/ui_internal.h"
#include "handset/services/config.h"
#include "handset/services/ksc5601.h"
#include "vm/osdep.h"

// Supplies the handler tables of two components and the calls a program makes on them. A date-time
// keeps its moment as one signed 32-bit count of seconds: painting breaks it down into two lines,
// and an Up or Down press breaks it down, changes one field and joins it again. The zone offset is
// shared by the date-times, read at the first init and kept until it is forgotten. A label owns a
// text block by handle, which is released when the text is replaced or the label destroyed.
int32_t dateTimeParseZone(const char* text);
void dateTimeForgetZone();

namespace {

constexpr int32_t kKeyUp = -1, kKeyDown = -2, kKeyLeft = -3, kKeyRight = -4;
// Lies outside what the parser can return: even 99:99 gives 99 * 3600 + 99 * 60 = 362340 seconds,
// so a real offset is not mistaken for unread.
constexpr int32_t kZoneUnread = 0x7FFFFFFF;
int32_t zoneOffset = kZoneUnread;

#pragma pack(push, 4)
struct DateTimeFields : ComponentFields {
    int32_t mode;  // bit 0 the time line, bit 1 the date line
    // 3 is the half of the day, 4 the hour and 5 the minute. 0 to 2 belong to the date line and 3
    // to 6 to the time line; painting and the Left and Right keys rely on this split.
    int32_t field; // -1 none; 0 year .. 6 second
    int32_t time;  // the shown moment, broken down as UTC: the zone offset is in it already
};

struct LabelFields : ComponentFields {
    // The handle of a text block the label owns, 0 when no text is set. An empty string gets a
    // block of its own, so it differs from no text.
    uint32_t text;
    int32_t alignment; // 0 left, 1 right, 2 centre
};
#pragma pack(pop)

DateTimeFields* dateTime(uint32_t c) {
    return componentAs<DateTimeFields>(c, dateTimeClass);
}
LabelFields* label(uint32_t c) {
    return componentAs<LabelFields>(c, labelClass);
}

// The host's zone must not shift the shown time: the stored seconds already hold the handset's
// zone, so they are broken down and joined as UTC.
std::tm breakDown(int32_t seconds) {
    std::time_t t = seconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Joins the fields; false when the moment does not fit the stored 32 bits.
bool join(std::tm tm, int32_t* seconds) {
    tm.tm_isdst = 0;
    const std::time_t t = timegm(&tm);
    // timegm returns -1 on failure, but also for the valid moment one second before 1970. That
    // second falls on 31 December 1969 (tm_year 69, tm_mon 11), so the date tells the two apart.
    if (t == std::time_t(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31))
        return false;
    if (t < INT32_MIN || t > INT32_MAX) return false;
    *seconds = int32_t(t);
    return true;
}

// The month counts from 0 and the year is the full one: February 2000 has 29 days, February 1900
// has 28.
int32_t monthLength(int32_t year, int32_t month) {
    static constexpr int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : days[month];
}

const char* weekday(int32_t d) {
    static const char* const names[] = {"일", "월", "화", "수", "목", "금", "토"};
    return ksc(names[std::clamp(d, 0, 6)]);
}
const char* halfOfDay(int32_t hour) {
    return hour < 12 ? ksc("오전") : ksc("오후");
}
// Hours 0 and 12 both show as 12, and 13 shows as 1.
int32_t clockHour(int32_t hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}

int32_t width(int32_t font, const char* s) {
    return MC_grpGetStringWidth(font, s, -1);
}

// A property that can't be read, or a text that doesn't parse, stores 0. That counts as read, so
// the property is not asked for again until dateTimeForgetZone.
void readZone() {
    if (zoneOffset != kZoneUnread) return;
    // Zeroed and passed as one byte shorter than it is, so the text ends in a 0 even when the
    // buffer is filled.
    char value[128] = {};
    zoneOffset =
        MH_sysGetProperty("TIMEZONE", value, sizeof value - 1) < 0 ? 0 : dateTimeParseZone(value);
}

// --- DateTime handlers ------------------------------------------------------------------------

int32_t dateTimeInit(uint32_t c) {
    if (!componentInit(c)) return 0;
    readZone();
    DateTimeFields* d = dateTime(c);
    if (!d) return 0;
    d->mode = 3;
    // No field is picked yet; the first paint with the focus picks one.
    d->field = -1;
    // With GMT+09:00 the offset is 32400, so 1000000 seconds are stored as 1032400. The sum is
    // made in 64 bits and clamped before it is narrowed.
    const int64_t now = osDepCurrentTimeMillis() / 1000 + zoneOffset;
    d->time = int32_t(std::clamp<int64_t>(now, INT32_MIN, INT32_MAX));
    return 1;
}

void dateTimePaint(uint32_t c, MCGraphicsContext* ctx) {
    DateTimeFields* d = dateTime(c);
    if (!d) return;
    // The first pick is the day when the date line is shown, else the hour. It is written to the
    // component before the copy below is taken, so this paint already highlights it.
    if ((d->state & kComponentFocused) && d->field == -1) d->field = (d->mode & 2) ? 2 : 4;
    // Drawing works from a copy, because the component's body can move while the calls below run.
    const DateTimeFields at = *d;
    const int32_t fh = fontHeight(at.font), ascent = fontAscent(at.font);
    clipTo(ctx, at.x, at.y, at.width, at.height);
    paintFrame(at.frameBuffer, at, ctx, false);
    clipTo(ctx, at.x + 2, at.y + 2, at.width - 4, at.height - 4);
    const std::tm tm = breakDown(at.time);
    setColour(ctx, at.foreground);
    setFont(ctx, at.font);
    char line[64];
    int32_t baseline = at.y + ascent + 2;
    const int32_t dateBaseline = baseline;
    if (at.mode & 2) {
        std::snprintf(line, sizeof line, "%d,%2d,%2d [%s]", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, weekday(tm.tm_wday));
        MC_grpDrawString(at.frameBuffer, at.x + 2, baseline, line, -1, ctx);
        // The time line moves down only when a date line was drawn; alone it takes the top row.
        baseline += fh;
    }
    const int32_t timeBaseline = baseline;
    if (at.mode & 1) {
        std::snprintf(line, sizeof line, "%s%2d:%02d:%02d", halfOfDay(tm.tm_hour),
                      clockHour(tm.tm_hour), tm.tm_min, tm.tm_sec);
        MC_grpDrawString(at.frameBuffer, at.x + 2, baseline, line, -1, ctx);
    }
    if (!(at.state & kComponentFocused) || at.field < 0 || at.field > 6) return;
    const bool dateField = at.field <= 2;
    // A picked field whose line is hidden by the mode gets no highlight.
    if (dateField ? !(at.mode & 2) : !(at.mode & 1)) return;
    // The fields after the word for the half of the day start behind it, so its width is measured
    // with the hour being shown.
    const int32_t wordWidth = width(at.font, halfOfDay(tm.tm_hour));
    int32_t x = at.x + 2;
    switch (at.field) {
    case 0: std::snprintf(line, sizeof line, "%d", tm.tm_year + 1900); break;
    case 1:
        std::snprintf(line, sizeof line, "%2d", tm.tm_mon + 1);
        // The highlight's place is the width of what stands ahead of the field, with zeros for the
        // digits: five characters ahead of the month, eight ahead of the day.
        x += width(at.font, "0000,");
        break;
    case 2:
        std::snprintf(line, sizeof line, "%2d", tm.tm_mday);
        x += width(at.font, "0000,00,");
        break;
    case 3: std::snprintf(line, sizeof line, "%s", halfOfDay(tm.tm_hour)); break;
    case 4:
        std::snprintf(line, sizeof line, "%2d", clockHour(tm.tm_hour));
        x += wordWidth;
        break;
    case 5:
        std::snprintf(line, sizeof line, "%02d", tm.tm_min);
        x += wordWidth + width(at.font, "00:");
        break;
    default:
        std::snprintf(line, sizeof line, "%02d", tm.tm_sec);
        x += wordWidth + width(at.font, "00:00:");
        break;
    }
    const int32_t base = dateField ? dateBaseline : timeBaseline;
    setColour(ctx, at.foreground);
    // The field is drawn a second time over the line with the colours swapped. The baseline less
    // the ascent is the top of the row.
    MC_grpFillRect(at.frameBuffer, x, base - ascent, width(at.font, line), fh, ctx);
    setColour(ctx, at.background);
    MC_grpDrawString(at.frameBuffer, x, base, line, -1, ctx);
}

int32_t dateTimeEvent(uint32_t c, int32_t type, int32_t key, int32_t) {
    DateTimeFields* d = dateTime(c);
    if (!d || type != kKeyPressed) return 0;
    if (key == kKeyLeft || key == kKeyRight) {
        // The time line alone allows 3 to 6, the date line alone 0 to 2, other modes 0 to 6. The
        // two tests below bring the result into that range even when the field was left over from
        // another mode: Right from 6 gives 7, which becomes 0 in mode 3.
        const int32_t low = d->mode == 1 ? 3 : 0, high = d->mode == 2 ? 2 : 6;
        int32_t f = d->field + (key == kKeyRight ? 1 : -1);
        if (f > high) f = low;
        if (f < low) f = high;
        d->field = f;
        MC_uiRepaintArea(c, 0, 0, -1, -1);
        return 0;
    }
    if (key != kKeyUp && key != kKeyDown) return 0;
    const int32_t step = key == kKeyUp ? 1 : -1;
    std::tm tm = breakDown(d->time);
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again: January less one is -1 % 12 + 12 = 11, December.
    auto wrap = [](int32_t v, int32_t low, int32_t count) {
        return low + ((v - low) % count + count) % count;
    };
    switch (d->field) {
    case 0:
        if (step < 0 && tm.tm_year <= 0) return 0;
        tm.tm_year += step;
        break;
    case 1: tm.tm_mon = wrap(tm.tm_mon + step, 0, 12); break;
    case 2:
        // The day turns round inside its month and the month stays: Up on 30 April gives 1 April.
        tm.tm_mday = wrap(tm.tm_mday + step, 1, monthLength(tm.tm_year + 1900, tm.tm_mon));
        break;
    // Up and Down do the same here, as twelve hours either way reach the same hour.
    case 3: tm.tm_hour = (tm.tm_hour + 12) % 24; break;
    // The hour turns inside its half of the day: 11 goes up to 0 and 23 to 12, so the half changes
    // through its own field alone.
    case 4: tm.tm_hour = tm.tm_hour / 12 * 12 + wrap(tm.tm_hour % 12 + step, 0, 12); break;
    case 5: tm.tm_min = wrap(tm.tm_min + step, 0, 60); break;
    case 6: tm.tm_sec = wrap(tm.tm_sec + step, 0, 60); break;
    default: return 0;
    }
    // A new year or month may be shorter than the day: 31 January stepped up becomes 28 or 29
    // February. Left at 31, timegm would carry it into March.
    if (d->field <= 1) tm.tm_mday = std::min(tm.tm_mday, monthLength(tm.tm_year + 1900, tm.tm_mon));
    int32_t seconds;
    // A moment outside 32 bits, such as a year stepped past 2038, leaves the old time and asks for
    // no repaint.
    if (join(tm, &seconds) && (d = dateTime(c))) {
        d->time = seconds;
        MC_uiRepaintArea(c, 0, 0, -1, -1);
    }
    return 0;
}

// --- Label handlers ---------------------------------------------------------------------------

int32_t labelInit(uint32_t c) {
    if (!componentInit(c)) return 0;
    LabelFields* l = label(c);
    if (!l) return 0;
    l->x = l->y = 0;
    l->width = 4;
    // One line of text and a margin of 2 above and below.
    l->height = fontHeight(l->font) + 4;
    l->text = 0;
    l->alignment = 0;
    return 1;
}

void labelDestroy(uint32_t c) {
    LabelFields* l = label(c);
    if (!l) return;
    // The handle is taken out and cleared first, because the record can't be read once
    // componentDestroy has run; the block is released after that.
    const uint32_t textBlock = l->text;
    l->text = 0;
    componentDestroy(c);
    capiRelease(textBlock);
}

void labelPaint(uint32_t c, MCGraphicsContext* ctx) {
    LabelFields* l = label(c);
    if (!l) return;
    const int32_t fh = fontHeight(l->font), ascent = fontAscent(l->font);
    // The height is raised in the component itself, not just for this paint, so one line fits.
    if (l->height < fh + 4) l->height = fh + 4;
    const LabelFields at = *l;
    clipTo(ctx, at.x, at.y, at.width, at.height);
    paintFrame(at.frameBuffer, at, ctx, true);
    clipTo(ctx, at.x + 2, at.y + 2, at.width - 4, at.height - 4);
    const char* text = textOf(at.text);
    if (!text) return;
    setColour(ctx, at.foreground);
    setFont(ctx, at.font);
    int32_t line = 0;
    // An empty line draws nothing but still takes a row. A newline at the very end opens no
    // further row, as the loop then stands on the terminator.
    for (const char* p = text; *p; line++) {
        const char* end = std::strchr(p, '\n');
        const int32_t n = int32_t(end ? end - p : std::strlen(p));
        if (n > 0) {
            const int32_t lineWidth = MC_grpGetStringWidth(at.font, p, n);
            int32_t x = at.x + 2;
            if (at.alignment == 1) x += (at.width - 4) - lineWidth;
            if (at.alignment == 2) x += ((at.width - 4) - lineWidth) >> 1;
            MC_grpDrawString(at.frameBuffer, x, int32_t(at.y + ascent + 2 + int64_t(line) * fh), p,
                             n, ctx);
        }
        if (!end) break;
        p = end + 1;
    }
}

int32_t labelEvent(uint32_t, int32_t, int32_t, int32_t) {
    return 0;
}

} // namespace

// A date-time owns no blocks beyond those of the base component, so it uses the base destroy as it
// is.
const ComponentClass dateTimeClass = {"DateTimeComponent", &componentClass,  sizeof(DateTimeFields),
                                      dateTimeInit,        componentDestroy, dateTimePaint,
                                      dateTimeEvent};
const ComponentClass labelClass = {"LabelComponent", &componentClass, sizeof(LabelFields),
                                   labelInit,        labelDestroy,    labelPaint,
                                   labelEvent};

// "GMT+hh:mm": the sign at 3, the hours at 4 and 5, the minutes at 7 and 8; anything else is 0.
int32_t dateTimeParseZone(const char* text) {
    auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
    // The order matters: null and a length under 9 are ruled out before a character is read. The
    // first three characters are not compared, and text after the ninth is ignored.
    if (!text || std::strlen(text) < 9 || (text[3] != '+' && text[3] != '-') || !digit(4) ||
        !digit(5) || text[6] != ':' || !digit(7) || !digit(8)) {
        return 0;
    }
    const int32_t hours = (text[4] - '0') * 10 + (text[5] - '0');
    const int32_t minutes = (text[7] - '0') * 10 + (text[8] - '0');
    // "GMT+09:30" gives 9 * 3600 + 30 * 60 = 34200, and the same with a minus gives -34200.
    return (text[3] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// The next date-time to be initialised reads the property again; those that exist keep their
// stored seconds.
void dateTimeForgetZone() {
    zoneOffset = kZoneUnread;
}

int32_t MC_uiDateTimeSetMode(MCComponent c, int32_t mode) {
    DateTimeFields* d = dateTime(c);
    if (!d) return MC_E_INVALID;
    const int32_t old = d->mode;
    d->mode = mode;
    // With both lines shown the pick goes back to the year; other modes leave it where it was.
    if (mode == 3) d->field = 0;
    return old;
}

// The month counts from 0 and the year from 1900, as in std::tm. Values past their range are
// carried by timegm, so month 12 becomes January of the next year; a moment that doesn't fit 32
// bits is ignored.
void MC_uiDateTimeSetTm(MCComponent c, const MCTm* tm) {
    DateTimeFields* d = dateTime(c);
    if (!d || !tm) return;
    std::tm t{};
    t.tm_sec = tm->second;
    t.tm_min = tm->minute;
    t.tm_hour = tm->hour;
    t.tm_mday = tm->day;
    t.tm_mon = tm->month;
    t.tm_year = tm->year;
    int32_t seconds;
    if (join(t, &seconds) && seconds != d->time) {
        d->time = seconds;
        MC_uiRepaintArea(c, 0, 0, -1, -1);
    }
}

// The seconds are stored as given, so the caller must have added the zone offset.
void MC_uiDateTimeSetTime(MCComponent c, int32_t seconds) {
    DateTimeFields* d = dateTime(c);
    if (d && seconds != d->time) {
        d->time = seconds;
        MC_uiRepaintArea(c, 0, 0, -1, -1);
    }
}

void MC_uiDateTimeGetTm(MCComponent c, MCTm* out) {
    const DateTimeFields* d = dateTime(c);
    if (!d || !out) return;
    const std::tm tm = breakDown(d->time);
    *out = {tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
            tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst};
}

void MC_uiLabelSetText(MCComponent c, const char* text) {
    LabelFields* l = label(c);
    if (!l) return;
    if (!text) {
        const uint32_t old = l->text;
        l->text = 0;
        capiRelease(old);
        return;
    }
    // The copy is made before the old block is let go, so a failed allocation loses nothing.
    // Allocating can move the label, hence the second lookup.
    const uint32_t copy = *text ? copyText(text) : capiAlloc(1, Owned::Text);
    if (!copy || !(l = label(c))) return; // the old text stays
    const uint32_t old = l->text;
    l->text = copy;
    capiRelease(old);
    MC_uiRepaintArea(c, 0, 0, -1, -1);
}

// The pointer leads into the label's own block, so it holds until the text changes or an
// allocation or collection moves the block.
const char* MC_uiLabelGetText(MCComponent c) {
    const LabelFields* l = label(c);
    return l ? textOf(l->text) : nullptr;
}

int32_t MC_uiLabelSetAlign(MCComponent c, int32_t alignment) {
    LabelFields* l = label(c);
    if (!l) return MC_E_INVALID;
    const int32_t old = l->alignment;
    // The low byte is kept, so 0x102 is stored as 2. Painting treats values other than 1 and 2 as
    // left.
    l->alignment = alignment & 0xFF;
    MC_uiRepaintArea(c, 0, 0, -1, -1);
    return old;
}
