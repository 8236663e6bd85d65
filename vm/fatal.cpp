#include "vm/fatal.h"

#include "vm/vmlog.h"

namespace {
FatalHandler fatalHandler = nullptr;
}

void setFatalHandler(FatalHandler handler) {
    fatalHandler = handler;
}

void rvk_fatal(int code) {
    if (code == FATAL_OUT_OF_MEMORY) {
        vmLog("out of memory!!!");
    } else if (code == FATAL_GC_STACK_OVERFLOW) {
        vmLog("gc op stack overflow!!!");
    }
    if (fatalHandler) {
        fatalHandler(code);
    }
    throw VmFatalError{code};
}

void rvk_abort(const char* text) {
    vmLog("abort : %s\n", text);
    rvk_fatal(FATAL_GENERIC);
}
