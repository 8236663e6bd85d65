// Test natives of net.Probe: what the Java test programs see of the socket layer.
#pragma once

#include <cstdint>
#include <string>

#include "tests/vm/vm_run.h"

namespace net_test {

// Binds net.Probe's natives (on the VM thread, after the boot).
void bindProbe();
// The bytes Probe.take was handed since the last call, and the slots of put/get.
std::string probeTaken();
extern int32_t probeShared[8];

// Runs a program of the tests' classes (a folder or the archive with the test Clet) with
// net.Probe bound; the test Jlet when mainClass is empty ("cnet.NetJlet" + arguments).
VmRunResult runNetProgram(const std::string& classPath, const std::string& mainClass,
                          const std::string& arguments, uint32_t heapBytes = 512 * 1024);

} // namespace net_test
