#include "vm/gc.h"

int gcLockCount = 0;

void rvk_gc() {
    if (gcLockCount != 0) {
        return;
    }
}

void rvk_gcMarkRoot(uint32_t) {}
