// What the graphics and component tests share: the VM booted over the idle program with the
// test Clet loaded and an LCD of 160 x 48, and the event records the calls post.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "clet.h"

// Runs fn on the VM thread after the boot (the applet table's graphics slots started), with
// the stub font bound unless withoutFonts.
std::string onCletVm(const std::function<void(NEnv*)>& fn, bool withoutFonts = false);
// Binds the stub font library (once per process).
void bindStubFont();
// An export of the test Clet.
void* cletSymbol(const char* name);
// Takes every record out of the event queue, as words.
std::vector<int32_t> drainEvents();
// The pixels of a frame buffer (nEnvData's view), row by row.
std::vector<uint16_t> framePixels(NEnv* env, MCFrameBuffer fb);
