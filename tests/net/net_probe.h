// Test natives of net.Probe: what the Java test programs see of the socket layer.
#pragma once

#include <cstdint>
#include <string>

namespace net_test {

// Binds net.Probe's natives (on the VM thread, after the boot).
void bindProbe();
// The bytes Probe.take was handed since the last call, and the slots of put/get.
std::string probeTaken();
extern int32_t probeShared[8];

} // namespace net_test
