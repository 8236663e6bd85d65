// The bytecode interpreter's loop. Invocation, class initialisation and the native calling
// convention are in vm/invoke.h, which comes with this header.
#pragma once

#include "vm/invoke.h"

// Runs Java code until nothing is left to run (1) or the VM is left (0).
int rvk_interpret();
