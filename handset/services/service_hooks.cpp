#include "handset/services/service_hooks.h"

constinit ServiceHooks serviceHooks;
