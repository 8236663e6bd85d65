/* The network tests' Clet, built against the public header alone: a chain of steps over the
 * C network API, each started by the callback of the one before, printing what it sees. */
#define _POSIX_C_SOURCE 199309L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "clet.h"

static NEnv* E;

/* Has to run before anything else here: the callbacks are not handed an environment, so they reach
   the API through this saved pointer. */
void __setnEnv(NEnv* env, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    E = env;
}

#define say E->api.osDepPrintf

static const int32_t kLoopback = 0x0100007f; /* 127.0.0.1, the first number in the low byte */
/* Kept in host order as Java passed them; portNet converts at each use. */
static int32_t echoPort, refusingPort, udpPort;
static int32_t stream = -1, refused = -1, reused = -1, dgram = -1;
/* waitingReadable is the hand-over from connected() to the event native, and done is what Java
   reads through finished(). */
static int waitingReadable, done;

static int32_t portNet(int32_t port) {
    return (int32_t)E->api.MC_netHostToNetShort((uint32_t)port);
}

/* The start time of a timed run in nanoseconds; 0 means that the run is not timed. */
static int64_t started;

/* The monotonic clock is not moved by changes of the wall clock. The cast comes before the
   multiplication so that the product is formed in 64 bits. */
static int64_t nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* The common end of each chain. done is set last, so once Java sees it the session is closed and
   the last line is printed. */
static void finish(void) {
    if (started) {
        say("elapsed %lld\n", (long long)(nowNs() - started));
    }
    E->api.MC_netClose();
    say("closed\n");
    done = 1;
}

/* --- datagrams ----------------------------------------------------------------------------- */

static void datagramRead(int32_t handle, int32_t status, void* param) {
    /* from holds the longest dotted address, 15 characters, and its NUL. */
    char data[32], from[16];
    int32_t address = 0;
    int16_t port = 0;
    int32_t n = E->api.MC_netSocketRcvFrom(handle, data, sizeof data, &address, &port);
    E->api.MC_netAddrToText(address, from);
    /* The data has no NUL, so the count limits what is printed. A failed receive gives a negative
       n, which printf would take as no limit at all; hence the 0. */
    say("%s %d, datagram %d \"%.*s\" from %s:%d\n", (const char*)param, status, n, n > 0 ? n : 0,
        data, from, (int)E->api.MC_netNetToHostShort((uint16_t)port));
    finish();
}

static void datagrams(void) {
    char buffer[8];
    int32_t address;
    int16_t port;
    /* Kind 2 is a datagram socket, where the stream sockets of the other steps use kind 1. */
    dgram = E->api.MC_netSocket(2, 2);
    say("bind %d\n", E->api.MC_netSocketBind(dgram, 0, 0));
    say("stream read on a datagram %d\n", E->api.MC_netSocketRead(dgram, buffer, 8));
    /* Nothing has been sent yet, so this shows what a receive gives on an empty socket. */
    say("receive %d\n", E->api.MC_netSocketRcvFrom(dgram, buffer, 8, &address, &port));
    say("send %d\n", E->api.MC_netSocketSendTo(dgram, "datagram", 8, kLoopback, portNet(udpPort)));
    /* The peer on udpPort sends the datagram back; its arrival runs datagramRead, which ends the
       whole exchange. */
    say("set read %d\n", E->api.MC_netSetReadCB(dgram, datagramRead, "readable"));
}

/* --- a socket in the slot of one just closed ---------------------------------------------- */

static void reusedConnected(int32_t handle, int32_t status, void* param) {
    say("%s connected %d\n", (const char*)param, status);
    say("close %d\n", E->api.MC_netSocketClose(handle));
    datagrams();
}

static void reuse(void) {
    /* Remembered so that the new handle can be compared with the closed one: "same slot 1" says
       that the number was handed out again. */
    int32_t old = stream;
    say("close %d\n", E->api.MC_netSocketClose(stream));
    /* The close's notification is still queued when its slot is taken again. */
    reused = E->api.MC_netSocket(2, 1);
    say("same slot %d\n", reused == old);
    /* The chain goes on only from reusedConnected, so the new socket has to get its own connect
       result despite the notice left over from the old one. */
    say("connect %d\n", E->api.MC_netSocketConnect(reused, kLoopback, portNet(echoPort),
                                                   reusedConnected, "reused"));
}

/* --- a refused connect: every callback hears of it --------------------------------------- */

static void refusedCallback(int32_t handle, int32_t status, void* param) {
    /* One function serves all three registrations and tells them apart by param. Only the
       connect's call closes the socket and moves on, so the next step starts once, however many of
       the three are called. */
    say("%s %d\n", (const char*)param, status);
    if (strcmp((const char*)param, "connect") == 0) {
        say("close %d\n", E->api.MC_netSocketClose(handle));
        reuse();
    }
}

static void refuse(void) {
    refused = E->api.MC_netSocket(2, 1);
    say("refused connect %d\n",
        E->api.MC_netSocketConnect(refused, kLoopback, portNet(refusingPort), refusedCallback,
                                   "connect"));
    /* Set while the connect is still pending, so that the refusal finds a read and a write
       callback to tell as well. */
    E->api.MC_netSetReadCB(refused, refusedCallback, "read");
    E->api.MC_netSetWriteCB(refused, refusedCallback, "write");
}

/* --- the exchange ---------------------------------------------------------------------------- */

static void lateRead(int32_t handle, int32_t status, void* param) {
    char data[16];
    int32_t n = E->api.MC_netSocketRead(handle, data, sizeof data);
    say("%s %d, read %d \"%.*s\"\n", (const char*)param, status, n, n > 0 ? n : 0, data);
}

/* Leaves the chain hanging on purpose: no read callback is set here. The echo's readable event
   arrives in Java_cnet_NetJlet_handle, which then sets lateRead and starts the refused connect. */
static void connected(int32_t handle, int32_t status, void* param) {
    char data[16];
    say("%s connected %d\n", (const char*)param, status);
    /* Nothing is sent yet: the read would block, whenever the echo answers. */
    say("read %d\n", E->api.MC_netSocketRead(handle, data, sizeof data));
    say("wrote %d\n", E->api.MC_netSocketWrite(handle, "hello", 5));
    /* No read callback yet: the readable event is remembered. */
    waitingReadable = 1;
}

static void session(int32_t status, void* param) {
    say("session %d %s\n", status, (const char*)param);
}

static void texts(void) {
    static const char* const cases[] = {"1.2.3.4",   "1.2.3",  "1.2.3.4.",
                                        "1.2.3.256", "1..2.3", "0001.2.3.4"};
    char text[16];
    /* The first number sits in the low byte: this is 0x0100a8c0, or 192.168.0.1. Its text has 11
       characters, so the NUL belongs at 11. */
    int32_t address = 192 | 168 << 8 | 0 << 16 | 1 << 24;
    char* end;
    unsigned i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        /* One proper address, then too few parts, a dot at the end, a part above 255, an empty
           part and a part of four digits. */
        say("text %s 0x%x\n", cases[i], (unsigned)E->api.MC_netAddrFromText(cases[i]));
    }
    end = E->api.MC_netAddrToText(address, text);
    say("address %s, NUL at %d\n", text, (int)(end - text));
    /* 0xAABB1234 has bits above the low 16, so the output also shows what becomes of them in a
       16-bit conversion. */
    say("order %x %x %x %x\n", (unsigned)E->api.MC_netHostToNetLong(0x11223344),
        (unsigned)E->api.MC_netHostToNetShort(0xAABB1234), (unsigned)E->api.MC_netNetToHostLong(1),
        (unsigned)E->api.MC_netNetToHostShort(0x0100));
}

/* Starts with calls that are out of order or malformed, such as a socket before the session, a
   second connect, a bad kind and a handle that was not opened here, and prints each result. The
   last call connects to the echo, and connected() takes over from there. */
static void exchange(void) {
    say("socket before connect %d\n", E->api.MC_netSocket(2, 1));
    say("connect %d\n", E->api.MC_netConnect(session, "up"));
    say("again %d\n", E->api.MC_netConnect(session, "twice"));
    say("unsupported %d %d, max %d, bad kind %d\n", E->api.MC_netNotSupported(0, 1),
        E->api.MC_netNotSupported(0, 0), E->api.MC_netGetMaxPacketLength(),
        E->api.MC_netSocket(2, 3));
    texts();
    stream = E->api.MC_netSocket(2, 1);
    say("write before connect %d, empty write %d, bad handle %d\n",
        E->api.MC_netSocketWrite(stream, "x", 1), E->api.MC_netSocketWrite(stream, NULL, 0),
        E->api.MC_netSocketWrite(10, "x", 1));
    say("connect %d\n",
        E->api.MC_netSocketConnect(stream, kLoopback, portNet(echoPort), connected, "echo"));
}

/* --- host lookups: one name after another ------------------------------------------------- */

static char names[512];
/* Points at the first name not yet looked up, or is NULL once the last has been taken. The names
   are cut apart in place in the static buffer, because each also serves as its callback's param
   and must outlive the call. */
static char* nextName;

static void lookupNext(void);

static void resolved(int32_t address, void* param) {
    char text[16];
    if (address == -1) {
        say("%s -1\n", (const char*)param);
    } else {
        E->api.MC_netAddrToText(address, text);
        say("%s %s\n", (const char*)param, text);
    }
    /* The next lookup starts only here, so one runs at a time and the output keeps the order of
       the list. */
    lookupNext();
}

static void lookupNext(void) {
    char* name = nextName;
    int32_t r;
    /* An empty name ends the list too, so names behind a doubled comma are not reached. */
    if (!name || !*name) {
        finish();
        return;
    }
    nextName = strchr(name, ',');
    if (nextName) {
        *nextName++ = 0;
    }
    /* 0 means that resolved() will go on with the list. With any other result the loop must move
       on by itself, or the program would wait forever. */
    r = E->api.MC_netGetHostAddr(-1, name, resolved, name);
    if (r != 0) {
        say("%s refused %d\n", name, r);
        lookupNext();
    }
}

/* --- HTTP: each URL of a list; the body of each 200 goes to a file of the test's ---------- */

static char urls[4096];
static char* nextUrl;
static char bodyPath[256];
static FILE* body;
static long bodyBytes;
/* "REPEAT<n>+<url>": the URL n times, quietly (the benchmark). */
static int repeatLeft, quiet;
/* fetchNext changes a URL in place, so each round of a repeat works on a fresh copy in oneUrl
   while repeatUrl stays whole. */
static char repeatUrl[256], oneUrl[256];
static int32_t http = -1, proxyPort;

static void fetchNext(void);

/* Runs both as the read callback and directly from answered(). It reads until a call gives no
   bytes: -19 means that more may come, so it sets itself as the callback again, and any other
   value is the end of the body. */
static void bodyRead(int32_t handle, int32_t status, void* param) {
    char buffer[8192];
    int32_t n;
    (void)param;
    if (status != 0) {
        say("body failed\n");
    }
    while ((n = E->api.MC_netSocketRead(handle, buffer, sizeof buffer)) > 0) {
        if (body) {
            fwrite(buffer, 1, (size_t)n, body);
        }
        bodyBytes += n;
    }
    if (n == -19) {
        E->api.MC_netSetReadCB(handle, bodyRead, NULL);
        return;
    }
    if (!quiet) {
        say("body %ld, end %d\n", bodyBytes, n);
    }
    if (body) {
        fclose(body);
        body = NULL;
    }
    /* The handle given here is the body's socket; the HTTP request has its own, kept in http. */
    n = E->api.MC_httpClose(http);
    if (!quiet) {
        say("close %d\n", n);
    }
    fetchNext();
}

/* Receives the request's handle for asking about the reply and the socket for reading the body. On
   failure there is no body to wait for, so it closes the request and moves on itself. */
static void answered(int32_t handle, int32_t socket, int32_t status, void* param) {
    char reason[64], length[16], type[64], cookie[128];
    (void)param;
    if (status != 0) {
        say("failed %d %d, code %d\n", socket, status, E->api.MC_httpGetResponseCode(handle));
        say("close %d\n", E->api.MC_httpClose(handle));
        fetchNext();
        return;
    }
    E->api.MC_httpGetResponseMessage(handle, reason, sizeof reason);
    if (!quiet) {
        say("status %d \"%s\", length %d\n", E->api.MC_httpGetResponseCode(handle), reason,
            E->api.MC_httpGetLength(handle));
        if (E->api.MC_httpGetType(handle, type, sizeof type) > 0) {
            say("type %s\n", type);
        }
        if (E->api.MC_httpGetHeaderField(handle, "Set-Cookie", cookie, sizeof cookie) > 0) {
            say("cookie %s\n", cookie);
        }
    }
    (void)length;
    bodyBytes = 0;
    /* Opened anew for each reply, so with several URLs the file ends up holding the last body. An
       empty path writes no file. */
    body = bodyPath[0] ? fopen(bodyPath, "wb") : NULL;
    /* Tries a read at once instead of waiting for an event, since part of the body may already be
       there. */
    bodyRead(socket, 0, NULL);
}

/* A URL may start with "POST+", "PROXY+", "TWICE+" (a second connect at once), "PROPS+" (two
 * properties, one the other's prefix) or "OPEN+" (opened and closed only); '^' and '~' in it
 * stand for CR and LF. */
static void fetchNext(void) {
    char* url = nextUrl;
    int32_t r;
    int post = 0, proxy = 0, twice = 0, props = 0, openOnly = 0;
    if (repeatLeft > 0) {
        repeatLeft--;
        strcpy(oneUrl, repeatUrl);
        url = oneUrl;
    } else if (url && strncmp(url, "REPEAT", 6) == 0 && strchr(url, '+')) {
        char* plus = strchr(url, '+');
        /* atoi stops at the '+'. "REPEAT3+" leaves 2, because this call makes the first fetch
           itself and the branch above makes the other two. */
        repeatLeft = atoi(url + 6) - 1;
        quiet = 1;
        strncpy(repeatUrl, plus + 1, sizeof repeatUrl - 1);
        nextUrl = NULL;
        strcpy(oneUrl, repeatUrl);
        url = oneUrl;
    }
    if (!url || !*url) {
        finish();
        return;
    }
    nextUrl = strchr(url, '|');
    if (nextUrl) {
        *nextUrl++ = 0;
    }
    /* A repeated URL ends the list. Whatever follows a '|' in oneUrl is scratch that the next copy
       overwrites, so nextUrl must not point there. */
    if (url == oneUrl) {
        nextUrl = NULL;
    }
    /* At most one prefix is taken off; a second one would stay part of the URL. */
    if (strncmp(url, "POST+", 5) == 0) {
        post = 1;
        url += 5;
    } else if (strncmp(url, "PROXY+", 6) == 0) {
        proxy = 1;
        url += 6;
    } else if (strncmp(url, "TWICE+", 6) == 0) {
        twice = 1;
        url += 6;
    } else if (strncmp(url, "PROPS+", 6) == 0) {
        props = 1;
        url += 6;
    } else if (strncmp(url, "OPEN+", 5) == 0) {
        openOnly = 1;
        url += 5;
    }
    {
        char* p;
        for (p = url; *p; p++) {
            if (*p == '^') *p = '\r';
            if (*p == '~') *p = '\n';
        }
    }
    http = E->api.MC_httpOpen(url);
    /* No answer will come for these, so the list goes on from here. */
    if (http < 0 || openOnly) {
        say("open %d\n", http);
        if (http >= 0) {
            say("close %d\n", E->api.MC_httpClose(http));
        }
        fetchNext();
        return;
    }
    if (props) {
        char value[16];
        int32_t n;
        /* The longer name is set first, then its prefix "Accept". Reading the longer one back must
           still give "ko", which shows that names are compared whole. */
        E->api.MC_httpSetRequestProperty(http, "Accept-Language", "ko");
        E->api.MC_httpSetRequestProperty(http, "Accept", "*/*");
        n = E->api.MC_httpGetRequestProperty(http, "Accept-Language", value, sizeof value);
        /* The two broken calls try a line break in a value and a colon in a name, and print what
           each returns. */
        say("properties %d %s, broken %d %d\n", n, n > 0 ? value : "",
            E->api.MC_httpSetRequestProperty(http, "X", "a\r\nInjected: yes"),
            E->api.MC_httpSetRequestProperty(http, "X:Y", "v"));
    }
    if (post) {
        say("method %d, property %d\n", E->api.MC_httpSetRequestMethod(http, "POST", "xyz", 3),
            E->api.MC_httpSetRequestProperty(http, "A", "b"));
    }
    if (proxy) {
        say("proxy %d\n", E->api.MC_httpSetProxy(http, kLoopback, portNet(proxyPort)));
    }
    r = E->api.MC_httpConnect(http, answered, NULL);
    if (twice) {
        say("again %d\n", E->api.MC_httpConnect(http, answered, NULL));
    }
    /* The result is the first connect's, also after TWICE+. When it failed, this code closes the
       request and goes on to the next URL. */
    if (r != 0) {
        say("connect %d\n", r);
        say("close %d\n", E->api.MC_httpClose(http));
        fetchNext();
    }
}

/* static native void start(String what, int echo, int refusing, int udp) */
void Java_cnet_NetJlet_start(NEnv* env) {
    char what[16];
    /* Arguments come off the stack last first, so the pops run against the order of the Java
       signature. */
    udpPort = nEnvPopInt(env);
    refusingPort = nEnvPopInt(env);
    echoPort = nEnvPopInt(env);
    env->vm.MN_getStringChars(nEnvPopRef(env), what, sizeof what);
    if (strcmp(what, "exchange") == 0) {
        exchange();
    }
}

static void connectSession(void) {
    say("connect %d\n", E->api.MC_netConnect(session, "up"));
}

/* static native void lookup(String names): names joined by ',' */
void Java_cnet_NetJlet_lookup(NEnv* env) {
    env->vm.MN_getStringChars(nEnvPopRef(env), names, sizeof names);
    connectSession();
    nextName = names;
    lookupNext();
}

/* static native void fetch(String list, String bodyPath, int proxyPort): the URLs joined by '|'
 * in the file list */
void Java_cnet_NetJlet_fetch(NEnv* env) {
    char list[256];
    FILE* f;
    size_t n = 0;
    proxyPort = nEnvPopInt(env);
    env->vm.MN_getStringChars(nEnvPopRef(env), bodyPath, sizeof bodyPath);
    env->vm.MN_getStringChars(nEnvPopRef(env), list, sizeof list);
    /* A body path of /dev/null marks the benchmark, the one case in which finish() prints the
       elapsed time. */
    started = strncmp(bodyPath, "/dev/null", 9) == 0 ? nowNs() : 0;
    f = fopen(list, "rb");
    if (f) {
        n = fread(urls, 1, sizeof urls - 1, f);
        fclose(f);
    }
    /* The read leaves one byte for this NUL. If the file cannot be opened, n is 0, the list is
       empty and fetchNext finishes at once. */
    urls[n] = 0;
    connectSession();
    nextUrl = urls;
    fetchNext();
}

/* static native void handle(int p1, int p2) */
void Java_cnet_NetJlet_handle(NEnv* env) {
    int32_t bits = nEnvPopInt(env);
    int32_t descriptor = nEnvPopInt(env);
    /* The network layer handles the event before the test looks at it. lateRead is therefore set
       after the event has passed and can run only if the event was remembered. */
    env->api.MC_netHandleEvent(descriptor, bits);
    if (waitingReadable && (bits & MC_NET_READABLE)) {
        /* Cleared first, so that later readable events do not start the rest of the chain again. */
        waitingReadable = 0;
        say("readable came\n");
        say("set read %d\n", env->api.MC_netSetReadCB(stream, lateRead, "at once"));
        refuse();
    }
}

/* static native boolean finished() */
void Java_cnet_NetJlet_finished(NEnv* env) {
    nEnvPushInt(env, done);
}

/* static native int writeSlot(int slot) */
void Java_cnet_NetJlet_writeSlot(NEnv* env) {
    /* Writes to whatever slot number Java passes, whether or not this program opened it, and
       returns the result. */
    int32_t slot = nEnvPopInt(env);
    nEnvPushInt(env, env->api.MC_netSocketWrite(slot, "w", 1));
}
