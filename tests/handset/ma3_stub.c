/* A stand-in for the MA-3 sound library "ma3smwemu": its 15 entry points log their calls and
 * keep the state of one data set, ids counting from 0. The test reads the log and makes any
 * entry point fail through the ma3Stub functions. Built without MaSound_Seek it stands for a
 * library that lacks an entry point. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static char logText[8192];
static char failing[64];
static int nextInstance, nextData;
static int instance = -1, data = -1, state = -1;

const char* ma3StubLog(void) {
    return logText;
}
void ma3StubClearLog(void) {
    logText[0] = 0;
    failing[0] = 0;
}
/* Everything as at load: an empty log, nothing failing, ids from 0 again. */
void ma3StubReset(void) {
    logText[0] = 0;
    failing[0] = 0;
    nextInstance = nextData = 0;
    instance = data = state = -1;
}
/* The named entry point answers -1 (without changing the state) until the next reset. */
void ma3StubFail(const char* name) {
    snprintf(failing, sizeof failing, "%s", name);
}

static int call(const char* name, const char* format, int a, int b, int c, int d) {
    char line[128];
    size_t used = strlen(logText);
    snprintf(line, sizeof line, format, a, b, c, d);
    snprintf(logText + used, sizeof logText - used, "%s(%s) ", name, line);
    return strcmp(failing, name) == 0 ? -1 : 0;
}

static int ours(int32_t i, int32_t d) {
    return i == instance && d == data && data >= 0 ? 0 : -1;
}

int32_t MaSound_Initialize(void) {
    return call("Initialize", "", 0, 0, 0, 0);
}
int32_t MaSound_DeviceControl(uint8_t command, uint8_t a, uint8_t b, uint8_t c) {
    return call("DeviceControl", "%d,%d,%d,%d", command, a, b, c);
}
int32_t MaSound_Create(uint8_t mode) {
    if (call("Create", "%d", mode, 0, 0, 0) < 0) return -1;
    instance = nextInstance++;
    state = 0;
    return instance;
}
int32_t MaSound_Load(int32_t i, const uint8_t* bytes, uint32_t length, uint8_t mode, void* cb,
                     void* extra) {
    /* The data as hex: its first 40 bytes. */
    char hex[81] = "";
    for (uint32_t k = 0; bytes && k < length && k < 40; k++)
        snprintf(hex + 2 * k, 3, "%02x", bytes[k]);
    char line[160];
    size_t used = strlen(logText);
    snprintf(line, sizeof line, "%d,%d,%d,%s", i, (int)length, mode, hex);
    snprintf(logText + used, sizeof logText - used, "Load(%s) ", line);
    (void)cb;
    (void)extra;
    if (strcmp(failing, "Load") == 0 || i != instance) return -1;
    data = nextData++;
    state = 1;
    return data;
}
static int step(const char* name, int32_t i, int32_t d, int from, int to) {
    if (call(name, "%d,%d", i, d, 0, 0) < 0 || ours(i, d) < 0) return -1;
    if (from >= 0 && state != from && !(from == 23 && (state == 2 || state == 3))) return -1;
    state = to;
    return 0;
}
int32_t MaSound_Open(int32_t i, int32_t d, uint16_t mode, void* extra) {
    (void)mode;
    (void)extra;
    return step("Open", i, d, 1, 2);
}
int32_t MaSound_Standby(int32_t i, int32_t d, void* extra) {
    (void)extra;
    return step("Standby", i, d, 2, 3);
}
int32_t MaSound_Control(int32_t i, int32_t d, int32_t control, void* parameter, void* extra) {
    (void)extra;
    if (control == 6) {
        /* The state query is not logged: the glue asks it before every step. */
        return ours(i, d) == 0 ? state : -1;
    }
    int volume = parameter ? *(int32_t*)parameter & 0xFF : -1;
    if (call("Control", "%d,%d,%d,%d", i, d, control, volume) < 0) return -1;
    return ours(i, d);
}
#ifndef MA3_STUB_WITHOUT_SEEK
int32_t MaSound_Seek(int32_t i, int32_t d, uint32_t position, uint8_t flag, void* extra) {
    (void)flag;
    (void)extra;
    if (call("Seek", "%d,%d,%d", i, d, (int)position, 0) < 0) return -1;
    return ours(i, d);
}
#endif
int32_t MaSound_Start(int32_t i, int32_t d, uint16_t loops, void* extra) {
    (void)extra;
    if (call("Start", "%d,%d,%d", i, d, loops, 0) < 0 || ours(i, d) < 0 || state != 3) return -1;
    state = 4;
    return 0;
}
int32_t MaSound_Pause(int32_t i, int32_t d, void* extra) {
    (void)extra;
    return step("Pause", i, d, 4, 5);
}
int32_t MaSound_Restart(int32_t i, int32_t d, void* extra) {
    (void)extra;
    return step("Restart", i, d, 5, 4);
}
int32_t MaSound_Stop(int32_t i, int32_t d, void* extra) {
    (void)extra;
    if (call("Stop", "%d,%d", i, d, 0, 0) < 0 || ours(i, d) < 0) return -1;
    if (state != 4 && state != 5) return -1;
    state = 3;
    return 0;
}
int32_t MaSound_Close(int32_t i, int32_t d, void* extra) {
    (void)extra;
    return step("Close", i, d, 23, 1);
}
int32_t MaSound_Unload(int32_t i, int32_t d, void* extra) {
    (void)extra;
    if (call("Unload", "%d,%d", i, d, 0, 0) < 0 || ours(i, d) < 0) return -1;
    data = -1;
    state = 0;
    return 0;
}
int32_t MaSound_Delete(int32_t i) {
    if (call("Delete", "%d", i, 0, 0, 0) < 0 || i != instance) return -1;
    instance = -1;
    state = -1;
    return 0;
}
