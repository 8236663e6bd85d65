// Natives of classes that the class image lacks: the phone book, the content store, alarms
// and the device-management record, the vocoder, and inert ones. No class binds them; they
// keep the natives' convention (arguments popped, result pushed), and tests bind them to a
// class of their own. The Java signature of each is in its comment in absent_natives.cpp.
//
// The phone book and the content store need 0x100000 to read and 0x200000 to change (else
// SecurityException by class name); the vocoder needs 1024.
#pragma once

#include <cstdint>

constexpr uint32_t kStoreReadRight = 0x100000;
constexpr uint32_t kStoreChangeRight = 0x200000;
constexpr uint32_t kVocoderRight = 1024;

#define HM_ABSENT_NATIVES(X)                                                                   \
    X(pimOpen) X(pimGroupCount) X(pimGroupName) X(pimAddGroup) X(pimFieldCount)                \
    X(pimFieldName) X(pimFieldType) X(pimFieldSize) X(pimFieldDefault) X(pimAddField)          \
    X(pimMaxRecords) X(pimRecordCount) X(pimListRecords) X(pimIsReady) X(pimFindFreeRecord)    \
    X(pimRecordSize) X(pimReadRecord) X(pimWriteField) X(pimAddRecords) X(pimWriteRecords)     \
    X(pimWriteRecordAt) X(pimIsPhoneField) X(pimMaxShortcuts) X(pimFindFreeShortcut)           \
    X(pimSetShortcuts) X(pimListShortcuts) X(pimGetShortcut) X(pimFindShortcut) X(pimSearch)   \
    X(pimDeleteRecord) X(pimDeleteAll)                                                         \
    X(cntValue120) X(cntValue98) X(cntIsSupported) X(cntValue5) X(cntValue1) X(cntModeName)    \
    X(cntServiceName) X(cntModeCount) X(cntMapKind) X(cntKindCode) X(cntSlotName)              \
    X(cntMaxSize) X(cntStore) X(cntClear) X(cntRead) X(cntSetFlag) X(cntGetFlag) X(cntIsReady) \
    X(cntNotify)                                                                               \
    X(alarmSet) X(alarmCancel) X(dmInfo) X(vocoder)                                            \
    X(inertInt0) X(inertInt1) X(inertInt2) X(inertInt3) X(inertInt4) X(inertInt5)              \
    X(inertInt6) X(inertVoid0) X(inertVoid1) X(inertVoid2) X(inertVoid3) X(inertVoid4)        \
    X(inertVoid5) X(inertVoid6)

#define HM_DECLARE_ABSENT(name) extern "C" void absent_##name();
HM_ABSENT_NATIVES(HM_DECLARE_ABSENT)
#undef HM_DECLARE_ABSENT
