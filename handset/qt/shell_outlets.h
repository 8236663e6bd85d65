// What the handset window reaches outside itself. The window never touches VM state: it posts
// through these entries, which the services that own them install. An entry left null does
// nothing (tests install recorders).
#pragma once

#include "handset/services/phone_event_store.h"

#include <cstdint>

class QWidget;

struct ShellOutlets {
    // MV_postHandsetEvent: 2 press, 3 release, 4 repeat with an MH_KEY_* code.
    int (*postHandsetEvent)(int32_t code, intptr_t arg) = nullptr;
    // MN_putEvent input type 2 (a typed character, UCS-2), then osDepWakeVm.
    int (*putTypedChar)(int32_t ucs2) = nullptr;
    // A skin-key press asks for the backlight (mode 0 lights for ms); the VM thread serves it
    // while the auto-light flag is still set (backlightKeyRequest).
    int32_t (*backlightControl)(int32_t mode, int32_t ms) = nullptr;
    // The backlight service's auto-light flag; null counts as set (its start value).
    bool (*autoLight)() = nullptr;
    // The diagnostic dumps' request flags (Debug menu).
    void (*requestThreadList)() = nullptr;
    void (*requestJWhere)() = nullptr;
    // phoneEventPost of the phone-event store (wake-ups post event 39).
    bool (*phoneEventPost)(int32_t type, const PhoneEventRecord* record) = nullptr;
    // Creates the modeless control dialog owned by the handset window; null disables the item.
    QWidget* (*createControlDialog)(QWidget* owner) = nullptr;
    // Ends the message loop when the window closes; null: QCoreApplication::quit.
    void (*quit)() = nullptr;
};

void shellSetOutlets(const ShellOutlets& outlets);
const ShellOutlets& shellOutlets();
