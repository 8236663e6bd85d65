// What built-in natives use: popping their arguments from vmSp and pushing their result,
// and the fields of the java.lang objects they work on.
#pragma once

#include <cstdint>

#include "vm/interp.h"
#include "vm/object.h"

inline Slot nativePop() {
    return *vmSp++;
}
inline int32_t nativePopInt() {
    return int32_t(*vmSp++);
}
inline int64_t nativePopLong() {
    int64_t v = loadLong(vmSp);
    vmSp += 2;
    return v;
}
inline void nativePush(Slot v) {
    *--vmSp = v;
}
inline void nativePushLong(int64_t v) {
    vmSp -= 2;
    storeLong(vmSp, v);
}

// Instance field words: the value at body + 4 + offset.
inline uint32_t& fieldWord(Ref object, uint32_t offset) {
    return bodyOf(object)[1 + offset / 4];
}
