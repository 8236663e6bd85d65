// Byte and character conversions of the class library in the default encoding (the EUC-KR
// natives) and in ISO-8859-1 (a reader and a writer a character at a time) on ASCII and
// Korean text, as the Java program bench.TextCodec measures them in the VM.
//
//   text_codec_bench
#include <cstdio>

#include "tests/vm/vm_run.h"

int main() {
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "bench.TextCodec";
    VmRunResult vm = runVm(options);
    std::fputs(programOutput(vm.console).c_str(), stdout);
    return vm.booted ? 0 : 1;
}
