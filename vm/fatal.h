// Fatal virtual machine errors: the one exit for what cannot be recovered inside the failing
// thread. The boot code installs the handler that ends the current program.
#pragma once

enum FatalCode {
    FATAL_GENERIC = -1,
    FATAL_TOO_MANY_ARGS = -2,
    FATAL_GC_STACK_OVERFLOW = -7,
    FATAL_OUT_OF_MEMORY = -8,
};

// Thrown by rvk_fatal when no handler is installed (tools and tests catch it).
struct VmFatalError {
    int code;
};

// Prints the code's text and hands over to the installed handler; never returns.
[[noreturn]] void rvk_fatal(int code);
// Prints "abort : %s\n" and calls rvk_fatal(-1).
[[noreturn]] void rvk_abort(const char* text);

// The handler must not return (it leaves through a restart point).
using FatalHandler = void (*)(int code);
void setFatalHandler(FatalHandler handler);
