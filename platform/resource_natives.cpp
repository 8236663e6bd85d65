// Natives of com.tolven.javax.microedition.io.resource: members of the calling program's
// archives (and the built-in images) in new byte arrays.
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/java_string.h"
#include "vm/native.h"
#include "vm/nativestack.h"
#include "vm/zipjar.h"

HM_NATIVE(Java_com_tolven_javax_microedition_io_resource_getResource) {
    Ref name = nativePop();
    if (!name) {
        rvk_throw(preallocatedExceptions[PRE_NULL_POINTER]);
        return;
    }
    // A longer name is in no archive; cutting it could name another member.
    char text[128];
    Ref array = 0;
    int32_t size = 0;
    if (fieldWord(name, kStringCountOffset) >= sizeof text ||
        JarFile_readEntry(rvk_stringToCString(name, text, sizeof text), &array, &size)) {
        array = 0;
    }
    nativePush(array);
}
