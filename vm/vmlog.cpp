/*
 * Forwards printf-style arguments to osDepVprintf and returns its result.
 */
#include "vm/vmlog.h"

#include <cstdarg>

#include "vm/osdep.h"

int vmLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = osDepVprintf(format, args);
    va_end(args);
    return n;
}
