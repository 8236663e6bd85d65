/*
 * Holds the hook table; posting without a hook answers 0.
 */
#include "vm/vm_hooks.h"

constinit VmHooks vmHooks;

int vmPostProgramEvent(int32_t target, int32_t code, int32_t p1, int32_t p2) {
    auto post = vmHooks.postProgramEvent;
    return post ? post(target, code, p1, p2) : 0;
}
