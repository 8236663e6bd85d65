/*
 * Runs HTTP/1.0 exchanges over the C socket calls, as a state machine driven by callbacks on a
 * fixed table of connections. Opening checks the URL and claims a socket and a record; method,
 * headers and proxy can be set only until the connect. From there resolved, connected, writeReady
 * and readReady each resume the exchange where it had to wait, until finish records the outcome
 * and calls the program's callback. The response body is left in the socket for the program to
 * read. A connection and its socket descriptor refer to each other, so closing either side has to
 * undo the link.
 */
#include "platform/http_client.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "handset/services/config.h"
#include "platform/dns_lookup.h"
#include "platform/net_api.h"
#include "platform/socket_desc.h"

namespace {

// What a response may bring before the connection gives up on it, and what a request may
// carry: a line of the status or the headers, the number of headers, a request body.
constexpr size_t kMaxLine = 8192;
// For a response this counts distinct names, since takeLine merges repeated headers into one
// entry.
constexpr size_t kMaxHeaders = 128;
constexpr int32_t kMaxBody = 4 << 20;

// A connection goes from kIdle to kBusy when the connect starts, then to kHeaders or kFailed.
// Nothing returns it to kIdle, so another request needs a new open.
enum HttpState : int32_t { kIdle = 0, kBusy = 1, kHeaders = 2, kFailed = 3 };

// One exchange with its settings and its progress. Assigning a fresh HttpConn frees the record, so
// every default here must describe an unused connection.
struct HttpConn {
    bool inUse = false;
    // Tells successive users of the same record apart; see tokenOf.
    uint32_t generation = 0;
    int32_t program = 0;
    int32_t state = kIdle;
    int32_t socket = -1; // the C socket handle
    std::string url;
    std::string host;
    // Network byte order, as MC_netSocketConnect takes it; proxyPortNet is the same.
    int32_t portNet = 0;
    std::string path;
    std::string method; // empty: GET
    std::string body;
    int32_t proxyAddress = 0;
    int32_t proxyPortNet = 0;
    std::vector<std::string> requestHeaders; // "name: value"
    int32_t status = 0;
    std::string reason;
    std::vector<std::string> responseHeaders;
    bool statusRead = false;
    MC_HttpCB cb = nullptr;
    void* param = nullptr;
    // Whether the last byte read was a CR, kept here because a wait may fall between CR and LF.
    bool crSeen = false;
    std::string work; // the request being sent, or the response line being read
    // Bytes of work already written, so that a partial write resumes at the right place.
    size_t sent = 0;
};
HttpConn conns[kHttpConnections];
// Survives httpConnectionsReset, so tokens handed out before a reset do not match the connections
// opened soon after it.
uint32_t nextGeneration = 0;

// Packs the generation above a 4-bit table index: generation 5 in record 2 gives 0x52. Callbacks
// carry this instead of a pointer to the record, which may have been reused by the time they run.
void* tokenOf(const HttpConn& c) {
    return reinterpret_cast<void*>(uintptr_t(c.generation) << 4 | uintptr_t(&c - conns));
}
HttpConn* connOf(void* token) {
    const uintptr_t t = reinterpret_cast<uintptr_t>(token);
    // The remainder keeps the index inside the table whatever the token's low bits hold.
    HttpConn& c = conns[(t & 15) % kHttpConnections];
    // A late callback for a closed connection finds the record free or carrying another
    // generation, and gets null.
    return c.inUse && uintptr_t(c.generation) == t >> 4 ? &c : nullptr;
}
int32_t handleOf(const HttpConn& c) {
    return int32_t(&c - conns);
}

bool sessionUsable() {
    return netCallerAttached() && !netSession.pending;
}

// The connection a call names, or the error: -14 without the session, -2 for a handle that
// names no connection the caller may use.
HttpConn* named(int32_t handle, int32_t* error) {
    if (!sessionUsable()) {
        *error = -14;
        return nullptr;
    }
    // A caller reaches connections of its own program index and of higher ones; a connection of a
    // lower index is refused like an unknown handle.
    if (handle < 0 || handle >= kHttpConnections || !conns[handle].inUse ||
        conns[handle].program < netCallerIndex()) {
        *error = -2;
        return nullptr;
    }
    return &conns[handle];
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
bool sameName(const std::string& a, const std::string& b) {
    // Header names compare without regard to ASCII case, independent of the locale.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A header line's name (before its colon) and value (after it, blanks skipped).
std::string nameOf(const std::string& line) {
    return line.substr(0, line.find(':'));
}
std::string valueOf(const std::string& line) {
    // Without a colon, find gives npos and the addition wraps to 0, so the whole line would be the
    // value. The stored header lines all have a colon.
    size_t at = line.find(':') + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
    return line.substr(at);
}

// The header of that whole name, or null.
const std::string* findHeader(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& line : list) {
        if (sameName(nameOf(line), name)) return &line;
    }
    return nullptr;
}

// Copies text with its NUL when the buffer holds both: its length, else -9.
int32_t copyOut(const std::string& text, char* buffer, int32_t size) {
    // Compared in 64 bits and before any byte is written, so a short buffer is left untouched.
    // "GET" needs a size of 4.
    if (size < int64_t(text.size()) + 1) {
        return -9;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return int32_t(text.size());
}

// Text that may go into a request line or a header: nothing that ends or splits a line.
bool lineSafe(const char* text, bool blanksAllowed) {
    for (const char* p = text; *p; p++) {
        // Unsigned, because bytes from 0x80 up could be negative as plain char and would then be
        // refused as control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\r' || c == '\n' || c == 0x7F || (c < 0x20 && c != '\t') ||
            (!blanksAllowed && (c == ' ' || c == '\t'))) {
            return false;
        }
    }
    return true;
}

// Lets go of the socket and everything kept; the record goes.
void release(HttpConn& c) {
    if (c.socket >= 0) {
        SocketDesc& d = socketDescs[c.socket];
        // The link is cut before the close, so that closing the descriptor does not lead back to
        // this record while it is being released.
        d.httpConn = -1;
        if (d.inUse) {
            MN_socketClose(&d);
        }
    }
    // Also clears inUse and the generation, which makes outstanding tokens stale.
    c = HttpConn{};
}

// The outcome, reported once: status 0 with the headers in, -1 failed.
void finish(HttpConn& c, int32_t status, int32_t state) {
    // State and buffers are settled before the callback, because the program may query or close
    // the connection from inside it. After the call the record may already be free or reused, so
    // neither this method nor its callers may touch it again.
    c.state = state;
    c.work.clear();
    // Clearing alone may keep the capacity, which after a POST can be as large as kMaxBody.
    c.work.shrink_to_fit();
    if (MC_HttpCB cb = c.cb) {
        cb(handleOf(c), status == -1 ? -1 : c.socket, status, c.param);
    }
}
void fail(HttpConn& c) {
    finish(c, -1, kFailed);
}

// "HTTP/1.0 200 OK": a code and a reason (which may be empty, not its space).
bool parseStatusLine(HttpConn& c, const std::string& line) {
    // Needs at least 9 characters for the fixed part, "HTTP/1.0 ", and accepts only versions 1.0
    // and 1.1; the protocol name may be in any case.
    if (line.size() < 9 || !sameName(line.substr(0, 5), "http/") || line.compare(5, 2, "1.") != 0 ||
        (line[7] != '0' && line[7] != '1') || line[8] != ' ') {
        return false;
    }
    // In "HTTP/1.0 200 OK" the search from 9 finds the blank at 12, so the code is "200" and the
    // reason "OK". "HTTP/1.0 200" without a second blank is refused.
    const size_t space = line.find(' ', 9);
    if (space == std::string::npos) {
        return false;
    }
    c.status = parseDecimal(line.substr(9, space - 9).c_str());
    c.reason = line.substr(space + 1);
    // parseDecimal gives 0 for anything that is not a whole number, so a malformed code fails
    // here.
    return c.status != 0;
}

// One completed response line; false when the response is refused.
bool takeLine(HttpConn& c, std::string line) {
    if (!c.statusRead) {
        c.statusRead = true;
        return parseStatusLine(c, line);
    }
    if (line.find(':') == std::string::npos) {
        return false;
    }
    for (std::string& old : c.responseHeaders) {
        if (sameName(nameOf(old), nameOf(line))) {
            // Repeated headers are joined in order of arrival: values "a" and "b" become "a, b"
            // under the first line's name.
            old += ", " + valueOf(line);
            return true;
        }
    }
    if (c.responseHeaders.size() >= kMaxHeaders) {
        return false;
    }
    c.responseHeaders.push_back(std::move(line));
    return true;
}

void readReady(int32_t handle, int32_t status, void* token);

// Reads the response a byte at a time (the body stays in the socket for the Clet) until the
// headers end, a read would block, or the response is refused.
void readResponse(HttpConn& c) {
    for (;;) {
        char b;
        // One byte at a time, since anything read past the blank line would be body that the
        // program could no longer get from the socket.
        const int32_t n = MC_netSocketRead(c.socket, &b, 1);
        if (n == -19) {
            // Nothing is lost by returning here: the partial line and the CR flag are in the
            // record, and readReady comes back into this loop.
            if (MC_netSetReadCB(c.socket, readReady, tokenOf(c)) != 0) fail(c);
            return;
        }
        // An end of stream or an error before the headers are complete fails the whole exchange.
        if (n != 1) {
            fail(c);
            return;
        }
        if (b == '\n' && c.crSeen) {
            c.crSeen = false;
            // Drops the CR, which was appended to the line before its LF arrived. An LF without a
            // CR before it does not end a line and is kept as text.
            std::string line = c.work.substr(0, c.work.size() - 1);
            c.work.clear();
            if (line.empty()) {
                // The blank line ends the headers, but only after a status line; a response that
                // begins with a blank line is refused.
                if (c.statusRead) {
                    finish(c, 0, kHeaders);
                } else {
                    fail(c);
                }
                return;
            }
            if (!takeLine(c, std::move(line))) {
                fail(c);
                return;
            }
            continue;
        }
        c.crSeen = b == '\r';
        // Tested before the append, so a line holds at most 8192 bytes, its CR included.
        if (c.work.size() >= kMaxLine) {
            fail(c);
            return;
        }
        c.work += b;
    }
}

void readReady(int32_t, int32_t status, void* token) {
    if (HttpConn* c = connOf(token)) {
        if (status != 0) {
            fail(*c);
        } else {
            readResponse(*c);
        }
    }
}

void writeReady(int32_t handle, int32_t status, void* token);

// Sends what is left of the request; then reads the response.
void sendRest(HttpConn& c) {
    // A write may take only part of the data. With -19 the rest waits for writeReady, which enters
    // this loop again at sent.
    while (c.sent < c.work.size()) {
        const int32_t n =
            MC_netSocketWrite(c.socket, c.work.data() + c.sent, int32_t(c.work.size() - c.sent));
        if (n == -19) {
            if (MC_netSetWriteCB(c.socket, writeReady, tokenOf(c)) != 0) fail(c);
            return;
        }
        if (n <= 0) {
            fail(c);
            return;
        }
        c.sent += size_t(n);
    }
    // The same buffer now collects response lines, so the request must be gone before the first
    // read.
    c.work.clear();
    c.crSeen = false;
    readResponse(c);
}

void writeReady(int32_t, int32_t status, void* token) {
    if (HttpConn* c = connOf(token)) {
        if (status != 0) {
            fail(*c);
        } else {
            sendRest(*c);
        }
    }
}

// The request line (the whole URL as the target through a proxy), the headers, the blank
// line and the body; no header is added of our own.
void sendRequest(HttpConn& c) {
    const std::string method = c.method.empty() ? "GET" : c.method;
    // A proxy needs the whole URL to know where to forward; a direct server gets the path alone. A
    // Content-Length for a POST body has to come from the program's own request properties.
    c.work = method + " " + (c.proxyAddress ? c.url : c.path) + " HTTP/1.0\r\n";
    for (const std::string& line : c.requestHeaders) {
        c.work += line + "\r\n";
    }
    c.work += "\r\n";
    c.work += c.body;
    c.sent = 0;
    sendRest(c);
}

void connected(int32_t, int32_t status, void* token) {
    if (HttpConn* c = connOf(token)) {
        if (status != 0) {
            fail(*c);
        } else {
            sendRequest(*c);
        }
    }
}

int32_t startConnect(HttpConn& c, int32_t address, int32_t portNet) {
    // -19 means that the connect is under way and that connected will report its outcome, so it
    // counts as success.
    const int32_t r = MC_netSocketConnect(c.socket, address, portNet, connected, tokenOf(c));
    return r == -19 ? 0 : r;
}

void resolved(int32_t address, void* token) {
    HttpConn* c = connOf(token);
    if (!c) {
        return;
    }
    // Runs after MC_httpConnect may have returned, so a failed lookup or connect is reported
    // through the program's callback.
    if (address == -1 || startConnect(*c, address, c->portNet) < 0) {
        fail(*c);
    }
}

// Also decides in MC_httpConnect whether the host goes to the DNS, so open and connect must use
// the same test.
bool digitsAndDots(const std::string& s) {
    for (char ch : s) {
        if ((ch < '0' || ch > '9') && ch != '.') return false;
    }
    return true;
}

} // namespace

// The whole text must be a number: a sign is accepted, but "12a", an empty text and values above
// INT32_MAX give 0. A result of 0 therefore does not tell a real zero from bad input.
int32_t parseDecimal(const char* text) {
    if (!text) {
        return 0;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text++ == '-';
    }
    if (!*text) {
        return 0;
    }
    int64_t v = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        v = v * 10 + (*p - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        if (v > INT32_MAX) {
            return 0;
        }
    }
    return int32_t(negative ? -v : v);
}

// Returns the handle, which is the record's table index, or a negative error. A full table is
// reported before the URL is looked at, and the record is filled only once a socket exists, so a
// failure leaves it free.
int32_t MC_httpOpen(const char* url) {
    if (!sessionUsable()) {
        return -14;
    }
    HttpConn* c = nullptr;
    for (HttpConn& candidate : conns) {
        if (!candidate.inUse) {
            c = &candidate;
            break;
        }
    }
    if (!c) {
        return -13;
    }
    // The scheme is matched in lower case only. Blanks and control characters are refused because
    // the URL, or its path, is copied into the request line.
    if (!url || std::strncmp(url, "http://", 7) != 0 || !lineSafe(url, false)) {
        return -9;
    }
    const std::string rest = url + 7;
    const size_t slash = rest.find('/');
    if (slash == 0) {
        return -9;
    }
    const std::string hostPart = slash == std::string::npos ? rest : rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = hostPart.find(':');
    if (colon == 0) {
        return -9;
    }
    int64_t port = 80;
    std::string host = hostPart;
    if (colon != std::string::npos) {
        host = hostPart.substr(0, colon);
        const std::string digits = hostPart.substr(colon + 1);
        // At most five digits, so the sum below stays small: "8080" passes, "65536" fails the
        // range test and "080808" fails here.
        if (digits.empty() || digits.size() > 5) {
            return -9;
        }
        port = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') return -9;
            port = port * 10 + (ch - '0');
        }
        if (port > 65535) {
            return -9;
        }
    }
    // Digits and dots make an address, which must be a whole one; anything else is a name.
    if (digitsAndDots(host) && MC_netAddrFromText(host.c_str()) == -1) {
        return -9;
    }
    const int32_t socket = MC_netSocket(2, 1);
    if (socket < 0) {
        return socket == -14 ? -14 : -1;
    }
    // Runs from 1 to 0x0FFFFFFF and then back to 1. That fits in 28 bits, so a token fits a 32-bit
    // pointer, and a generation of 0 is left to unused records.
    nextGeneration = (nextGeneration % 0x0FFFFFFFu) + 1;
    *c = HttpConn{};
    c->inUse = true;
    c->generation = nextGeneration;
    c->program = netCallerIndex();
    c->url = url;
    c->host = host;
    c->path = path;
    c->portNet = int32_t(htons(uint16_t(port)));
    c->socket = socket;
    // The back link lets the socket side find the connection when the descriptor is closed.
    socketDescs[socket].httpConn = handleOf(*c);
    return handleOf(*c);
}

// Starts the exchange; 0 means that it is under way and the callback will report the result. Only
// -14 and -7 pass through from the steps below, and other failures become -1.
int32_t MC_httpConnect(int32_t handle, MC_HttpCB cb, void* param) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kIdle) {
        return -7;
    }
    if (!cb) {
        // A connect without a callback uses up the connection; it can then only be closed.
        c->state = kFailed;
        return -1;
    }
    // Set before any step starts, because a step may finish and report at once.
    c->cb = cb;
    c->param = param;
    c->state = kBusy;
    int32_t r;
    if (c->proxyAddress) {
        // Through a proxy the URL's host is not looked up here.
        r = startConnect(*c, c->proxyAddress, c->proxyPortNet);
    } else if (!digitsAndDots(c->host)) {
        // Room for the longest dotted address, 15 characters, and its NUL.
        char dns[16];
        const int32_t server =
            MH_sysGetProperty("DNS", dns, sizeof dns) == 0 ? MC_netAddrFromText(dns) : -1;
        r = server == -1 ? -1 : MC_netGetHostAddr(server, c->host.c_str(), resolved, tokenOf(*c));
    } else {
        r = startConnect(*c, MC_netAddrFromText(c->host.c_str()), c->portNet);
    }
    // A step may have finished (or failed and reported) the exchange already.
    if (r < 0 && c->inUse && c->state == kBusy) {
        c->state = kFailed;
        return r == -14 || r == -7 ? r : -1;
    }
    return r < 0 ? (r == -14 || r == -7 ? r : -1) : 0;
}

int32_t MC_httpSetRequestMethod(int32_t handle, const char* method, const void* body,
                                int32_t bodyLength) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kIdle) {
        return -1;
    }
    if (!method) {
        return -9;
    }
    const std::string m = method;
    // Method names are matched in upper case only. Switching to GET or HEAD drops a body set by an
    // earlier POST.
    if (m == "GET" || m == "HEAD") {
        c->body.clear();
    } else if (m == "POST") {
        if (!body || bodyLength < 1) {
            return -9;
        }
        if (bodyLength > kMaxBody) {
            return -1;
        }
        // Copied, so the program may reuse its buffer as soon as the call returns.
        c->body.assign(static_cast<const char*>(body), size_t(bodyLength));
    } else {
        return -9;
    }
    c->method = m;
    return 0;
}

int32_t MC_httpGetRequestMethod(int32_t handle, char* buffer, int32_t size) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (!buffer || size <= 0) {
        return -9;
    }
    if (c->state != kIdle) {
        return -1;
    }
    return copyOut(c->method.empty() ? "GET" : c->method, buffer, size);
}

int32_t MC_httpSetRequestProperty(int32_t handle, const char* name, const char* value) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kIdle) {
        return -1;
    }
    // A colon in the name would move the split between name and value, and a line break would add
    // a line to the request. An empty value is accepted.
    if (!name || !value || !*name || std::strchr(name, ':') || !lineSafe(name, false) ||
        !lineSafe(value, true)) {
        return -9;
    }
    std::string line = std::string(name) + ": " + value;
    if (line.size() > kMaxLine) {
        return -9;
    }
    for (std::string& old : c->requestHeaders) {
        // A later value replaces the earlier one in place, even when the name's case differs.
        if (sameName(nameOf(old), name)) {
            old = std::move(line);
            return 0;
        }
    }
    if (c->requestHeaders.size() >= kMaxHeaders) {
        return -1;
    }
    c->requestHeaders.push_back(std::move(line));
    return 0;
}

int32_t MC_httpGetRequestProperty(int32_t handle, const char* name, char* buffer, int32_t size) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (!name || !buffer || size <= 0) {
        return -9;
    }
    if (c->state != kIdle) {
        return -1;
    }
    const std::string* line = findHeader(c->requestHeaders, name);
    // A property that was not set gives -1, while MC_httpGetHeaderField gives 0 for an absent
    // header.
    return line ? copyOut(valueOf(*line), buffer, size) : -1;
}

int32_t MC_httpSetProxy(int32_t handle, int32_t address, int32_t port) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kIdle) {
        return -1;
    }
    // Address 0 stands for no proxy in the record, so a proxy once set can be changed but not
    // removed.
    if (address == 0 || address == -1) {
        return -9;
    }
    c->proxyAddress = address;
    // Stored as given: the port must already be in network byte order, as it goes unchanged to the
    // connect.
    c->proxyPortNet = port & 0xFFFF;
    return 0;
}

int32_t MC_httpGetProxy(int32_t handle, int32_t* address, int32_t* port) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (!address || !port) {
        return -9;
    }
    if (!c->proxyAddress) {
        return -1;
    }
    *address = c->proxyAddress;
    *port = c->proxyPortNet;
    return 0;
}

int32_t MC_httpGetResponseCode(int32_t handle) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    // The code is held back until the headers are complete, although it is parsed earlier.
    return c->state == kHeaders ? c->status : -1;
}

int32_t MC_httpGetResponseMessage(int32_t handle, char* buffer, int32_t size) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kHeaders) {
        return -1;
    }
    if (!buffer || size <= 0) {
        return -9;
    }
    return copyOut(c->reason, buffer, size);
}

int32_t MC_httpGetHeaderField(int32_t handle, const char* name, char* buffer, int32_t size) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    if (c->state != kHeaders) {
        return -1;
    }
    if (!name || !buffer || size <= 0) {
        return -9;
    }
    const std::string* line = findHeader(c->responseHeaders, name);
    // An absent header and one with an empty value both give 0.
    return line ? copyOut(valueOf(*line), buffer, size) : 0;
}

int32_t MC_httpGetLength(int32_t handle) {
    // Holds nine digits and the NUL; a longer value gets -9 from copyOut. An absent header gives
    // 0.
    char value[10];
    const int32_t n = MC_httpGetHeaderField(handle, "Content-Length", value, sizeof value);
    return n <= 0 ? n : parseDecimal(value);
}

int32_t MC_httpGetType(int32_t handle, char* buffer, int32_t size) {
    return MC_httpGetHeaderField(handle, "Content-Type", buffer, size);
}

int32_t MC_httpGetEncoding(int32_t handle, char* buffer, int32_t size) {
    return MC_httpGetHeaderField(handle, "Content-Encoding", buffer, size);
}

int32_t MC_httpClose(int32_t handle) {
    int32_t error = 0;
    HttpConn* c = named(handle, &error);
    if (!c) {
        return error;
    }
    release(*c);
    return 0;
}

// Forgets every connection without closing its socket or calling its callback, unlike release and
// fail.
void httpConnectionsReset() {
    for (HttpConn& c : conns) {
        c = HttpConn{};
    }
}

// Frees a record by index without the session and owner checks of MC_httpClose; an index out of
// range or a free record is ignored.
void httpConnFree(int32_t index) {
    if (index >= 0 && index < kHttpConnections && conns[index].inUse) {
        release(conns[index]);
    }
}

// Takes the socket away from a connection. The record stays in use until it is closed, so a
// response whose headers have arrived can still be queried.
void httpConnDetach(int32_t index) {
    if (index < 0 || index >= kHttpConnections || !conns[index].inUse) {
        return;
    }
    HttpConn& c = conns[index];
    // Cleared before the failure is reported, so that a close from inside the callback does not
    // close the socket a second time.
    c.socket = -1; // the closer's now
    if (c.state == kBusy) {
        fail(c);
    }
}
