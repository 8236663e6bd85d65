#include "vm/fatal.h"

#include "vm/vmlog.h"

namespace {
FatalHandler fatalHandler = nullptr;
}

void setFatalHandler(FatalHandler handler) {
    fatalHandler = handler;
}

void rvk_fatal(int code) {
    // The handler prints the text itself: a boot that fails prints none.
    if (fatalHandler) {
        fatalHandler(code);
    }
    if (code == FATAL_OUT_OF_MEMORY) {
        vmLog("out of memory!!!");
    } else if (code == FATAL_GC_STACK_OVERFLOW) {
        vmLog("gc op stack overflow!!!");
    }
    throw VmFatalError{code};
}

void rvk_abort(const char* text) {
    vmLog("abort : %s\n", text);
    rvk_fatal(FATAL_GENERIC);
}
