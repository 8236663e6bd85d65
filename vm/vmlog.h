// Console output of the class and heap code, routed to the host layer's console.
#pragma once

int vmLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
