// Feeds arbitrary bytes to the class-file parser and code checker.
#include <cstddef>
#include <cstdint>

#include "vm/class_parser.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/loader.h"

namespace {
// Starts above the limit, so the first input runs reset before newClassRecord is called.
int sinceReset = 1000;

void reset() {
    setHeapSize(256 * 1024);
    rvk_heapInit();
    internInit(nullptr, nullptr);
    classStoreReset();
    classTableReset(nullptr, 0);
    sinceReset = 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0;
    }
    classFileQuiet = true;
    // Up to 500 further inputs reuse the state left by one reset, and the 501st starts afresh, so
    // an outcome can depend on the inputs before it.
    if (++sinceReset > 500) {
        reset();
    }
    try {
        ClassSlot* cls = newClassRecord();
        parseClassFile(cls, data, uint32_t(size), nullptr);
    } catch (const VmFatalError&) {
        reset(); // the permanent space filled up
    }
    return 0;
}
