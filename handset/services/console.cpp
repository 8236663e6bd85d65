/*
 * Converts KS C 5601 text to UTF-8 and writes it to standard output, one writer at a time. The
 * printf-like functions format through printTo into consoleWrite, which holds the mutex from the
 * conversion to the flush, so the texts of two calls do not mix. emulatorExit runs the registered
 * steps, flushes and ends the process.
 */
#include "handset/services/console.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "handset/services/ksc5601.h"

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

int printTo(const char* prefix, const char* format, va_list args) {
    char local[1024];
    size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    std::memcpy(local, prefix, prefixLength);
    va_list again;
    // vsnprintf uses up args, so the second pass for long texts needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(local + prefixLength, sizeof local - prefixLength, format, args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    // n counts neither the prefix nor the NUL. Behind the 4-character tag 1019 characters still
    // fit in local; 1020 take the heap path.
    if (static_cast<size_t>(n) < sizeof local - prefixLength) {
        consoleWrite(local, prefixLength + n);
    } else {
        std::vector<char> big(prefixLength + n + 1);
        std::memcpy(big.data(), prefix, prefixLength);
        std::vsnprintf(big.data() + prefixLength, n + 1, format, again);
        consoleWrite(big.data(), prefixLength + n);
    }
    va_end(again);
    return n;
}

} // namespace

void consoleWrite(const char* ksc, size_t count) {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.mutex);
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

int osDepPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = printTo("", format, args);
    va_end(args);
    return n;
}

int osDepVprintf(const char* format, va_list args) {
    return printTo("", format, args);
}

int osDepPrintfTagged(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = printTo("/\\/\\", format, args);
    va_end(args);
    return n;
}

void osDepPutchar(int c) {
    consolePutChar(c);
}

namespace {
// What must be finished before the process ends at once (the sound output's file).
std::atomic<void (*)()> exitSteps[4] = {};
} // namespace

void emulatorAtExit(void (*step)()) {
    for (auto& s : exitSteps) {
        // Reset for each slot, because a failed exchange stores the slot's value in it. The
        // exchange keeps two threads from taking the same slot; a fifth step finds none and is
        // dropped.
        void (*empty)() = nullptr;
        if (s.load() == step || s.compare_exchange_strong(empty, step)) return;
    }
}

void emulatorExit(int status) {
    for (auto& step : exitSteps) {
        if (auto run = step.load()) run();
    }
    consoleFlush();
    // _exit runs no destructors or atexit handlers, so open streams are flushed here, after the
    // steps that may still write.
    std::fflush(nullptr);
    _exit(status);
}
