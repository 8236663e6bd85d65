// Test natives of serial.Probe: what the Java test programs see of the serial layer, and the
// slots through which the programs of a test hand each other values.
#pragma once

#include <cstdint>

namespace serial_test {

// Binds serial.Probe's natives (on the VM thread, after the boot).
void bindProbe();
extern int32_t probeShared[8];

} // namespace serial_test
