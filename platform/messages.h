// Short messages, calls and the platform's own small services for programs: the three
// short-message descriptors that Java and C share, the natives of
// com.tolven.javax.microedition.io.sms, com.tolven.oem.SmsPicker, org.kwis.msp.handset.Call
// and com.tolven.oem.PlatformUtil, and the telephony, short-message and device slots of nEnv.
//
// A descriptor belongs to the program that opened it: every handle is checked against the
// calling program (another program's is refused), and a program's descriptors are closed
// when it ends. Every descriptor counts its own channel, "SHORTMSG".
#pragma once

#include <cstdint>

constexpr int kSmsDescriptors = 3;
// Rights of the short-message and call natives, C slots included.
constexpr uint32_t kSmsReadRight = 0x4000;
constexpr uint32_t kSmsSendRight = 0x8000;
constexpr uint32_t kCallControlRight = 256;

// Field offsets of org.kwis.msf.io.Message, as the natives write them.
enum MessageField : uint32_t {
    kMessageIndex = 0,
    kMessageTeleServiceId = 4,
    kMessageClassification = 8,
    kMessageAddr = 12,
    kMessageData = 16,
    kMessageOff = 20,
    kMessageLen = 24,
    kMessageIntAddr = 28,
    kMessageDate = 32,
};
constexpr uint32_t kMessageFieldBytes = kMessageDate + 4;

// Throws a new exception of the class with a Korean text (UTF-8 here) as its message.
void throwWithText(const char* className, const char* utf8);

// Boot: every descriptor free.
void smsDescriptorsReset();
// The program's descriptors closed (its clean-up).
void smsProgramCleanup(int programIndex);
// Descriptors in use (tests).
int smsDescriptorsInUse();

// nEnv. Without the read right (0x4000) the short-message slots answer -24, without the call
// right (256) the call slot does; a descriptor that is not the caller's answers -2.
int32_t MC_telPlaceCall(const char* number);
int32_t MC_smsOpen(const char* name, int32_t mode);
int32_t MC_smsGetCount(int32_t descriptor);
int32_t MC_smsClose(int32_t descriptor);
int32_t MC_smsStub();
int32_t MC_devBacklight(int32_t a, int32_t type, int32_t b, int32_t ms);
int32_t MC_devSetLed(int32_t value);
int32_t MC_devGetLed();
int32_t MC_devReserved();
