// Filefeed [--bind=<address>] [--timeout=<seconds>] [--max-clients=<count>] [<port number>]
#include "tools/filefeed/filefeed.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Errors that concern one pending connection or a passing shortage, not the listener.
bool isTransientAcceptError(int error) {
    // Any error outside this list makes main close the listener and exit with 1, since retrying a
    // broken listener would fail the same way on every turn. The network errors are here because
    // Linux hands accept the errors already pending on the new connection.
    switch (error) {
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENOBUFS:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT: return true;
    default: return false;
    }
}

// A decimal number from 1 to a million.
bool positiveNumber(const char* text, int* value) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, and trailing characters leave *end non-null, so both
    // "" and "30s" are refused. An overlong number comes back from strtol clamped to the limits of
    // long, which the range test also refuses. On refusal *value keeps what it had.
    if (end == text || *end != '\0' || n < 1 || n > 1000000) return false;
    *value = int(n);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::printf("Filefeed file-sending server\n");

    // Kept in network byte order, as inet_pton also writes it, so it goes into the socket address
    // without conversion.
    in_addr bindAddress{htonl(INADDR_ANY)};
    filefeed::Limits limits;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--bind=", 7) == 0) {
            if (inet_pton(AF_INET, arg + 7, &bindAddress) != 1) {
                std::printf("bad bind address: %s\n", arg + 7);
                return 1;
            }
        } else if (std::strncmp(arg, "--timeout=", 10) == 0) {
            if (!positiveNumber(arg + 10, &limits.timeoutSeconds)) {
                std::printf("bad timeout: %s (seconds, 1 or more)\n", arg + 10);
                return 1;
            }
        } else if (std::strncmp(arg, "--max-clients=", 14) == 0) {
            if (!positiveNumber(arg + 14, &limits.maxClients)) {
                std::printf("bad client count: %s (1 or more)\n", arg + 14);
                return 1;
            }
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() > 1) {
        std::printf("USAGE: xx [<port number>]\n");
        return 1;
    }
    uint16_t port =
        positional.empty() ? filefeed::kDefaultPort : filefeed::parsePort(positional[0]);
    // The loop below does not end in normal use, so the banner would stay in the buffer when
    // stdout is a pipe or a file.
    std::fflush(stdout);

    // The limits, the SIGPIPE setting and the served root must all be in place before the first
    // connection is admitted: admitConnection reads the timeout, and the request threads send data
    // and open files below the root.
    filefeed::setLimits(limits);
    if (filefeed::startNetwork() != 0) {
        std::printf("Network Startup error\n");
        return 0;
    }
    if (!filefeed::setServedRoot(".")) {
        std::perror("getcwd");
        return 1;
    }

    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        std::perror("socket");
        return 1;
    }
    int on = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = bindAddress;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("bind");
        close(listener);
        return 1;
    }
    if (listen(listener, filefeed::kListenBacklog) != 0) {
        std::perror("listen");
        close(listener);
        return 1;
    }

    for (int accepted = 0;;) {
        std::fputs("accepting...", stderr);
        int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            // Saved first, because perror may change errno before the tests below read it.
            int error = errno;
            std::perror("accept");
            if (!isTransientAcceptError(error)) {
                close(listener);
                return 1;
            }
            // Out of descriptors or memory: give running requests a moment to finish.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
                usleep(100 * 1000);
            continue;
        }
        // At most maxClients() at once: an idle one makes room, or this waits for a place.
        filefeed::admitConnection(socket);
        // Must come after admitConnection: a quick thread could otherwise give up its place before
        // it was recorded, and the late entry would stay. From here the request thread owns the
        // socket.
        filefeed::startRequestThread(socket);
        std::fprintf(stderr, "[%d] accepted\n", ++accepted);
    }
}
