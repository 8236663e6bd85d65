/*
 * Turns KS C 5601 bytes into UTF-8 on standard output. One mutex guards the converter and its
 * buffer, and the converter is kept between calls because consolePutChar may deliver a two-byte
 * character one byte at a time.
 */
#include "handset/console.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "handset/ksc5601.h"

namespace {

struct Console {
    std::mutex mutex;
    KscToUtf8Stream stream;
    std::string buffer;
};

// Never destroyed: other threads may still print while the process ends.
Console& console() {
    static Console* instance = new Console;
    return *instance;
}

} // namespace

void consoleWrite(const char* ksc, size_t count) {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.mutex);
    // The buffer is a member only for reuse; nothing in it carries over.
    c.buffer.clear();
    c.stream.feed(ksc, count, c.buffer);
    std::fwrite(c.buffer.data(), 1, c.buffer.size(), stdout);
    if (std::memchr(ksc, '\n', count)) std::fflush(stdout);
}

void consolePutChar(int c) {
    char byte = static_cast<char>(c);
    consoleWrite(&byte, 1);
}

void consoleFlush() {
    std::lock_guard<std::mutex> guard(console().mutex);
    std::fflush(stdout);
}
