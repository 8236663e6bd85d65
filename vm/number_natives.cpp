// Natives of java.lang.Math, Float and Double, Runtime, and System.exit.
#include <bit>
#include <cmath>
#include <string>

#include "vm/class_table.h"
#include "vm/double_text.h"
#include "vm/exception.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/native.h"
#include "vm/nativestack.h"
#include "vm/program.h"

namespace {

double popDouble() {
    return std::bit_cast<double>(nativePopLong());
}
void pushDouble(double d) {
    nativePushLong(std::bit_cast<int64_t>(d));
}

void throwNew(const char* className) {
    rvk_throw(rvk_newThrowable(className));
}

} // namespace

HM_NATIVE(Java_java_lang_Math_ceil) {
    pushDouble(std::ceil(popDouble()));
}

HM_NATIVE(Java_java_lang_Math_floor) {
    pushDouble(std::floor(popDouble()));
}

HM_NATIVE(Java_java_lang_Float_floatToIntBits) {
    float f = std::bit_cast<float>(nativePop());
    nativePush(std::isnan(f) ? 0x7FC00000u : std::bit_cast<uint32_t>(f));
}

HM_NATIVE(Java_java_lang_Float_intBitsToFloat) {} // the bits are the float already

HM_NATIVE(Java_java_lang_Double_doubleToLongBits) {
    double d = popDouble();
    nativePushLong(std::isnan(d) ? 0x7FF8000000000000ll : std::bit_cast<int64_t>(d));
}

HM_NATIVE(Java_java_lang_Double_longBitsToDouble) {} // the bits are the double already

HM_NATIVE(Java_java_lang_Double_toString__DZLjava_lang_String_2) {
    nativePop(); // whether the value was a float: the text is the same
    std::string text = javaDoubleText(popDouble());
    Ref s = rvk_newString(text.data(), int32_t(text.size()));
    if (!s) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    nativePush(s);
}

HM_NATIVE(Java_java_lang_Double_parseDouble0) {
    Ref s = nativePop();
    if (!s) {
        throwNew("java/lang/NullPointerException");
        return;
    }
    // The whole text, however long: cutting it would change the number it names.
    uint32_t count = fieldWord(s, kStringCountOffset);
    const uint16_t* chars = arrayElements<uint16_t>(fieldWord(s, kStringValueOffset)) +
                            fieldWord(s, kStringOffsetOffset);
    std::string text;
    text.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        if (chars[i] >= 0x80) {
            // Only ASCII can be part of a number; a low byte alone could pass for a digit.
            throwNew("java/lang/NumberFormatException");
            return;
        }
        text += char(chars[i]);
    }
    std::optional<double> value = javaParseDouble(text.data(), text.size());
    if (!value) {
        throwNew("java/lang/NumberFormatException");
        return;
    }
    pushDouble(*value);
}

HM_NATIVE(Java_java_lang_Runtime_freeMemory) {
    nativePop();
    nativePushLong(int64_t(heapFreeBytes()));
}

HM_NATIVE(Java_java_lang_Runtime_totalMemory) {
    nativePop();
    nativePushLong(int64_t(vmHeap.usable));
}

HM_NATIVE(Java_java_lang_Runtime_gc) {
    nativePop();
    rvk_gc();
}

// System.exit has no native of its own on the handset; this one is the program manager's
// exit of the calling program.
HM_NATIVE(Java_java_lang_System_exit0) {
    MV_programExitCurrent(nativePopInt());
}
