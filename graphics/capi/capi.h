// The graphics and UI-component functions of the applet table (include/clet.h has their
// slots): frame buffers, contexts, drawing, read-back, fonts and images over the raster
// engine, and the C UI components (Component, List, Menu, Text, DateTime, Label).
//
// Everything they make for a Clet (frame buffers, images, components, items, texts) is a
// system byte block of the calling program, recorded in a table of what this API made, by
// kind and owner; every handle a Clet passes is looked up there again, so another program's
// handle, a stale or forged one does nothing.
#pragma once

#include <cstdint>

#include "clet.h"

// What the components need from the floors above: the repaint request (event 41) and the
// input method's key entry. The platform fills them at start; empty ones do nothing.
struct CapiHooks {
    void (*postRepaint)(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t (*imeHandleKey)(int32_t key, int32_t type, char* committed, int32_t* committedLength,
                            char* pending, int32_t* pendingLength);
};
extern CapiHooks capiHooks;

// Fills the component registry (at every VM start) and forgets the time-zone offset read
// before.
void componentRegistryInit();
// Forgets what a program that ends still held of this API (its blocks go with it).
void capiFreeProgram(int programIndex);

// --- graphics ---------------------------------------------------------------------------------
int32_t MC_grpGetImageProperty(MCImage image, int32_t code);
MCFrameBuffer MC_grpGetImageFrameBuffer(MCImage image);
MCFrameBuffer MC_grpGetScreenFrameBuffer(int32_t display);
void MC_grpDestroyOffScreenFrameBuffer(MCFrameBuffer fb);
MCFrameBuffer MC_grpCreateOffScreenFrameBuffer(int32_t width, int32_t height);
void MC_grpInitContext(MCGraphicsContext* ctx);
void MC_grpSetContext(MCGraphicsContext* ctx, int32_t item, const void* value);
void MC_grpGetContext(MCGraphicsContext* ctx, int32_t item, void* out);
void MC_grpPutPixel(MCFrameBuffer fb, int32_t x, int32_t y, MCGraphicsContext* ctx);
void MC_grpDrawLine(MCFrameBuffer fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    MCGraphicsContext* ctx);
void MC_grpDrawRect(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                    MCGraphicsContext* ctx);
void MC_grpFillRect(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                    MCGraphicsContext* ctx);
void MC_grpCopyFrameBuffer(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h,
                           MCFrameBuffer src, int32_t sx, int32_t sy, MCGraphicsContext* ctx);
void MC_grpDrawImage(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h, MCImage image,
                     int32_t sx, int32_t sy, MCGraphicsContext* ctx);
void MC_grpCopyArea(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, MCGraphicsContext* ctx);
void MC_grpDrawArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t extent, MCGraphicsContext* ctx);
void MC_grpFillArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t extent, MCGraphicsContext* ctx);
void MC_grpDrawString(MCFrameBuffer fb, int32_t x, int32_t y, const char* text, int32_t length,
                      MCGraphicsContext* ctx);
void MC_grpDrawUnicodeString(MCFrameBuffer fb, int32_t x, int32_t y, const uint16_t* chars,
                             int32_t count, MCGraphicsContext* ctx);
void MC_grpGetRGBPixels(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* rgb,
                        int32_t stride);
void MC_grpSetRGBPixels(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                        const uint32_t* rgb, int32_t stride, MCGraphicsContext* ctx);
void MC_grpFlushLcd(int32_t display, MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t MC_grpGetPixelFromRGB(int32_t r, int32_t g, int32_t b);
int32_t MC_grpGetRGBFromPixel(int32_t pixel, int32_t* r, int32_t* g, int32_t* b);
int32_t MC_grpGetDisplayInfo(int32_t display, MCLcdInfo* info);
// Through capiHooks.postRepaint; a negative width or height posts nothing.
void MC_grpRepaint(int32_t display, int32_t x, int32_t y, int32_t w, int32_t h);
MCFont MC_grpGetFont(int32_t face, int32_t style, int32_t size);
int32_t MC_grpGetFontHeight(MCFont font);
int32_t MC_grpGetFontAscent(MCFont font);
int32_t MC_grpGetFontDescent(MCFont font);
int32_t MC_grpGetStringWidth(MCFont font, const char* text, int32_t length);
int32_t MC_grpGetUnicodeStringWidth(MCFont font, const uint16_t* chars, int32_t count);
int32_t MC_grpCreateImage(MCImage* image, MCRef bytes, int32_t start, int32_t length);
void MC_grpDestroyImage(MCImage image);
int32_t MC_grpDecodeNextImage(MCImage image);
MCRef MC_grpEncodeImage(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t* length);

// --- components -------------------------------------------------------------------------------
MCCanvas MC_uiCreateCanvas();
MCComponentClass* MC_uiLookupClass(const char* name);
MCComponent MC_uiCreateComponent(MCCanvas* canvas, MCComponentClass* cls);
int32_t MC_uiDestroyComponent(MCComponent c);
void MC_uiRepaintArea(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h);
void MC_uiPaintComponent(MCComponent c, MCGraphicsContext* ctx);
const char* MC_uiGetClassName(MCComponent c);
int32_t MC_uiInstanceOf(MCComponent c, const char* className);
int32_t MC_uiHandleEvent(MCComponent c, int32_t type, int32_t p1, int32_t p2);
void MC_uiSetBounds(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags);
void MC_uiGetBounds(MCComponent c, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
int32_t MC_uiSetFocus(MCComponent c, int32_t focus);
void* MC_uiSetUserData(MCComponent c, void* data);
void* MC_uiGetUserData(MCComponent c);
MC_ComponentCB MC_uiSetCallback(MCComponent c, int32_t index, MC_ComponentCB cb, void* user);
MC_ComponentHook MC_uiSetEventHook(MCComponent c, MC_ComponentHook hook);
MCFont MC_uiSetFont(MCComponent c, MCFont font);
MCFont MC_uiGetFont(MCComponent c);
void MC_uiSetForeground(MCComponent c, int32_t rgb);
void MC_uiSetBackground(MCComponent c, int32_t rgb);
void MC_uiLabelSetText(MCComponent label, const char* text);
const char* MC_uiLabelGetText(MCComponent label);
int32_t MC_uiLabelSetAlign(MCComponent label, int32_t alignment);
int32_t MC_uiDateTimeSetMode(MCComponent dt, int32_t mode);
void MC_uiDateTimeSetTm(MCComponent dt, const MCTm* tm);
void MC_uiDateTimeSetTime(MCComponent dt, int32_t seconds);
void MC_uiDateTimeGetTm(MCComponent dt, MCTm* tm);
int32_t MC_uiMenuAddItem(MCComponent menu, const char* text, MCImage image);
int32_t MC_uiMenuGetItem(MCComponent menu, int32_t index, char* buffer, int32_t length,
                         MCImage* image);
int32_t MC_uiMenuRemoveItem(MCComponent menu, int32_t index);
int32_t MC_uiMenuSetSelected(MCComponent menu, int32_t index);
int32_t MC_uiMenuGetSelected(MCComponent menu);
int32_t MC_uiTextInsert(MCComponent text, int32_t position, const char* string, int32_t n);
int32_t MC_uiTextDelete(MCComponent text, int32_t position, int32_t n);
int32_t MC_uiTextGetMaxLength(MCComponent text);
int32_t MC_uiTextSetMaxLength(MCComponent text, int32_t maxLength);
int32_t MC_uiTextGetLength(MCComponent text);
int32_t MC_uiTextGetText(MCComponent text, int32_t ignored, char* buffer, int32_t n);
int32_t MC_uiListAddItem(MCComponent list, const char* text, MCImage image);
int32_t MC_uiListGetItem(MCComponent list, int32_t index, char* buffer, int32_t length,
                         MCImage* image);
int32_t MC_uiListRemoveItem(MCComponent list, int32_t index);
int32_t MC_uiListSetSelected(MCComponent list, int32_t index);
int32_t MC_uiListGetSelected(MCComponent list);
