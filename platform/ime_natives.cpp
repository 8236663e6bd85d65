// Natives of org.kwis.msp.lcdui.InputMethodHandler over the input method (platform/ime.h).
// Their names are the class's own, misspellings included.
#include <algorithm>

#include "platform/ime.h"
#include "platform/lcdui_natives.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/nativestack.h"

namespace {

using lcdui::NativeArgs;

// The Java key types: KEY_PRESSED 1 and KEY_RELEASED 2 become the engine's 2 and 3; the others
// pass as they are.
int32_t engineType(int32_t javaType) {
    if (javaType == 1) return kImePressed;
    if (javaType == 2) return kImeReleased;
    return javaType;
}

struct KeyArrays {
    int32_t* lengths;
    uint32_t lengthCount;
    uint8_t* complete;
    uint32_t completeCount;
    uint8_t* compose;
    uint32_t composeCount;
    bool refused;
};

// Throws and answers false when an array is missing or of another kind.
bool resolve(Ref array, int typeCode, uint8_t** data, uint32_t* count) {
    *data = lcdui::primitiveArray(array, typeCode, count);
    if (*data) return true;
    lcdui::throwPreallocated(array ? PRE_ARRAY_STORE : PRE_NULL_POINTER);
    return false;
}

// The engine's outcome may happen only when the arrays hold all it copies.
bool arraysHold(const ImeOutcome& out, void* context) {
    auto* a = static_cast<KeyArrays*>(context);
    if (out.answer == 0) return true;
    if (a->lengthCount < 2 || a->completeCount < uint32_t(out.committedLength) ||
        a->composeCount < uint32_t(out.pendingLength)) {
        lcdui::throwPreallocated(PRE_ARRAY_INDEX);
        a->refused = true;
        return false;
    }
    return true;
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_lcdui_InputMethodHandler_getSurpportModeCount) {
    NativeArgs a(0, true);
    nativePush(Slot(imeGetModeCount()));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_InputMethodHandler_getSurpportModes) {
    NativeArgs a(0, true);
    const char* const* names = imeGetModeNames();
    volatile Ref array = rvk_newArray(vmClassStringArray, kImeModeCount);
    for (int32_t i = 0; array && i < kImeModeCount; i++) {
        Ref name = rvk_newString(names[i], 4);
        if (!name)
            array = 0;
        else
            arrayElements<Ref>(array)[i] = name;
    }
    if (!array) {
        lcdui::throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(array);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_InputMethodHandler_setCurrentMode0) {
    NativeArgs a(1, true);
    nativePush(Slot(imeSetMode(a.i(0))));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_InputMethodHandler_getCurrentMode0) {
    NativeArgs a(0, true);
    nativePush(Slot(imeGetMode()));
}

// handleKeyInput(key, type, lengths, complete, compose): the arrays are checked before the
// engine moves, so a refusal leaves the composition and every array as they were.
HM_NATIVE(Java_org_kwis_msp_lcdui_InputMethodHandler_handleKeyInput) {
    NativeArgs a(5, true);
    const int32_t key = a.i(0);
    const int32_t type = engineType(a.i(1));
    KeyArrays arrays{};
    uint8_t* lengths;
    if (!resolve(a.ref(2), lcdui::kIntArray, &lengths, &arrays.lengthCount) ||
        !resolve(a.ref(3), lcdui::kByteArray, &arrays.complete, &arrays.completeCount) ||
        !resolve(a.ref(4), lcdui::kByteArray, &arrays.compose, &arrays.composeCount)) {
        return;
    }
    arrays.lengths = reinterpret_cast<int32_t*>(lengths);
    ImeOutcome out = imeHandleKeyIf(key, type, arraysHold, &arrays);
    if (arrays.refused) return;
    if (out.answer != 0) {
        arrays.lengths[0] = out.committedLength;
        arrays.lengths[1] = out.pendingLength;
        std::copy_n(out.committed, out.committedLength, arrays.complete);
        std::copy_n(out.pending, out.pendingLength, arrays.compose);
    }
    nativePush(Slot(out.answer));
}
