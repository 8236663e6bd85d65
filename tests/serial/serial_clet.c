/* The serial tests' Clet, built against the public header alone: a chain of steps over the C
 * serial API, each started by a callback or by the peer's bytes, printing what it sees. The
 * peer is the test, which acts on the lines printed here. */
#include <stdint.h>
#include <string.h>

#include "clet.h"

static NEnv* E;

void __setnEnv(NEnv* env, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    E = env;
}

#define say E->api.osDepPrintf

static int32_t port = -1;
static int done;
/* What the next byte of the peer is for. */
static enum { IDLE, XOFF_SENT, AFTER_ERROR, NEXT_OPEN } waiting = IDLE;

/* Everything the ring holds now; how many bytes. */
static int32_t drain(char* into, int32_t size) {
    int32_t total = 0, n;
    char scratch[256];
    while ((n = E->api.MC_sioRead(port, total < size ? into + total : scratch,
                                  total < size ? size - total : (int32_t)sizeof scratch)) > 0) {
        total += n;
    }
    return total;
}

static void finish(void) {
    char byte;
    int32_t closed = E->api.MC_sioClose(port);
    say("close %d, then read %d\n", closed, E->api.MC_sioRead(port, &byte, 1));
    done = 1;
}

/* --- the C API on its own (the "api" case) ------------------------------------------------- */

static void lastRead(int32_t handle, int32_t status, void* param) {
    char buffer[4];
    int32_t n = drain(buffer, sizeof buffer);
    (void)handle;
    (void)param;
    say("last %d, read %d \"%.*s\"\n", status, n, (int)n, buffer);
    finish();
}

static void floodWrite(int32_t handle, int32_t status, void* param) {
    (void)handle;
    (void)param;
    say("write callback %d\n", status);
}

static void floodRead(int32_t handle, int32_t status, void* param) {
    char buffer[4];
    (void)param;
    if (status == 0) {
        /* bytes, not yet the overflow: wait on without reading */
        E->api.MC_sioSetReadCB(handle, floodRead, 0);
        return;
    }
    say("read callback %d\n", status);
    say("set read after the error %d\n", E->api.MC_sioSetReadCB(handle, floodRead, 0));
    say("drained %d\n", drain(buffer, 0));
    waiting = AFTER_ERROR;
}

static void writable(int32_t handle, int32_t status, void* param) {
    say("%s %d\n", (const char*)param, status);
    say("wrote %d\n", E->api.MC_sioWrite(handle, "unblocked", 9));
    /* An overflow goes to the read callback when both are there. */
    say("set read %d, set write %d\n", E->api.MC_sioSetReadCB(handle, floodRead, 0),
        E->api.MC_sioSetWriteCB(handle, floodWrite, 0));
    say("flood\n");
}

static void readable(int32_t handle, int32_t status, void* param) {
    char buffer[16];
    int32_t n = drain(buffer, sizeof buffer);
    say("%s %d, read %d \"%.*s\"\n", (const char*)param, status, n, (int)n, buffer);
    say("wrote %d\n", E->api.MC_sioWrite(handle, "pong", 4));
    waiting = XOFF_SENT;
    say("send xoff\n");
}

static void api(void) {
    char buffer[8];
    say("bad handles %d %d %d %d\n", E->api.MC_sioWrite(5, "x", 1), E->api.MC_sioRead(0, buffer, 1),
        E->api.MC_sioSetReadCB(1, readable, 0), E->api.MC_sioClose(-1));
    say("options %d %d %d %d %d\n", E->api.MC_sioOpen(0, "baudrate=4800"),
        E->api.MC_sioOpen(0, "speed=9600"), E->api.MC_sioOpen(0, "parity=mark"),
        E->api.MC_sioOpen(0, "baudrate"), E->api.MC_sioOpen(1, 0));
    port = E->api.MC_sioOpen(0, "baud=9600,flow=software");
    say("open %d, again %d\n", port, E->api.MC_sioOpen(0, 0));
    say("read %d, null write %d, negative write %d, empty write %d\n",
        E->api.MC_sioRead(port, buffer, 8), E->api.MC_sioWrite(port, 0, 3),
        E->api.MC_sioWrite(port, "x", -1), E->api.MC_sioWrite(port, "", 0));
    say("set read %d\n", E->api.MC_sioSetReadCB(port, readable, "readable"));
}

/* --- in Handemu, with socat's pair (the "handemu" case) ------------------------------------- */

static const char* const kOpens[] = {"baudrate=19200,flow=hardware",
                                     "baudrate=57600,flow=software"};
static int opens;

static void peerSent(int32_t handle, int32_t status, void* param) {
    char buffer[32];
    int32_t n = drain(buffer, sizeof buffer);
    (void)param;
    say("clet read %d \"%.*s\"\n", status, (int)n, buffer);
    say("clet close %d\n", E->api.MC_sioClose(handle));
    if (++opens < 2) {
        waiting = NEXT_OPEN;
    } else {
        done = 1;
    }
}

static void openNext(void) {
    port = E->api.MC_sioOpen(0, kOpens[opens]);
    say("clet open %d with %s\n", port, kOpens[opens]);
    say("clet wrote %d\n", E->api.MC_sioWrite(port, "clet hello", 10));
    say("clet set read %d\n", E->api.MC_sioSetReadCB(port, peerSent, 0));
}

/* static native void start(String what) */
void Java_cserial_SerialJlet_start(NEnv* env) {
    char what[16];
    env->vm.MN_getStringChars(nEnvPopRef(env), what, sizeof what);
    if (strcmp(what, "api") == 0) {
        api();
    } else if (strcmp(what, "handemu") == 0) {
        openNext();
    }
}

/* static native void handle(int p1, int p2) */
void Java_cserial_SerialJlet_handle(NEnv* env) {
    int32_t code = nEnvPopInt(env);
    int32_t descriptor = nEnvPopInt(env);
    char buffer[16];
    int32_t n;
    env->api.MC_sioHandleEvent(descriptor, code);
    switch (waiting) {
    case XOFF_SENT:
        /* The peer's XOFF came before its next byte: the port takes nothing now. */
        if (code == 0 && (n = drain(buffer, sizeof buffer)) > 0) {
            waiting = IDLE;
            say("after xoff read %d, write %d, set write %d\n", n,
                env->api.MC_sioWrite(port, "blocked?", 8),
                env->api.MC_sioSetWriteCB(port, writable, "writable"));
        }
        break;
    case AFTER_ERROR:
        /* The next byte clears the error: a read callback may be set again. */
        if (code == 0) {
            waiting = IDLE;
            say("after the error\n");
            E->api.MC_sioSetReadCB(port, lastRead, 0);
        }
        break;
    default: break;
    }
    if (waiting == NEXT_OPEN) {
        waiting = IDLE;
        openNext();
    }
}

/* static native boolean finished() */
void Java_cserial_SerialJlet_finished(NEnv* env) {
    nEnvPushInt(env, done);
}

/* static native int open(String options): MC_sioOpen of port 0. */
void Java_cserial_SerialJlet_open(NEnv* env) {
    char options[64];
    env->vm.MN_getStringChars(nEnvPopRef(env), options, sizeof options);
    nEnvPushInt(env, env->api.MC_sioOpen(0, options));
}

/* static native int write(int handle): MC_sioWrite of one byte. */
void Java_cserial_SerialJlet_write(NEnv* env) {
    int32_t handle = nEnvPopInt(env);
    nEnvPushInt(env, env->api.MC_sioWrite(handle, "w", 1));
}

/* static native int close(int handle) */
void Java_cserial_SerialJlet_close(NEnv* env) {
    nEnvPushInt(env, env->api.MC_sioClose(nEnvPopInt(env)));
}
