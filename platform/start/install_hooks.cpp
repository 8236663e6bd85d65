// Compiled into every program that links the class image (whose natives are the platform's),
// so the floors below are bound before main runs, whoever boots the VM afterwards.
#include "platform/platform_hooks.h"

namespace {

const bool installed = (platformInstallHooks(), true);

} // namespace
