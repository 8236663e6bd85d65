#include "vm/vmlog.h"

#include <cstdarg>
#include <cstdio>

int vmLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
    return n;
}
