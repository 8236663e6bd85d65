// The java.lang natives of the class image. Until their own implementations land each one
// ends the calling program with a clear message instead of running with a corrupt stack.
#include "vm/fatal.h"
#include "vm/native.h"
#include "vm/vmlog.h"

namespace {
// Shared end of the stubs below. It is marked noreturn so that a stub needs no return value,
// whatever result its native is declared with.
[[noreturn]] void notBuilt(const char* name) {
    // The name is logged first because the abort message is the same for all the stubs and would
    // not tell which native was called.
    vmLog("native %s is not built yet\n", name);
    // This call must not come back: returning from a noreturn function is undefined behaviour.
    rvk_abort("native not built");
}
} // namespace

// Defines one native whose whole body is the call to notBuilt; its arguments are never looked at.
// #name turns the macro argument into text, so a call of String.length logs "native
// Java_java_lang_String_length is not built yet".
#define PENDING_NATIVE(name)                                                                       \
    HM_NATIVE(name) {                                                                              \
        notBuilt(#name);                                                                           \
    }

// Each line expands to a complete function definition, so it takes no semicolon. A native that
// gets a real body must leave this list, or its name would be defined twice. Overloads are told
// apart by a descriptor after two underscores, in the JNI escapes where _2 stands for a semicolon
// and _3 for an opening bracket. The return type is part of it here: indexOf__II takes an int and
// returns an int, and indexOf__III takes two.
PENDING_NATIVE(Java_java_lang_Class_forName)
PENDING_NATIVE(Java_java_lang_Class_getName)
PENDING_NATIVE(Java_java_lang_Class_isArray)
PENDING_NATIVE(Java_java_lang_Class_isAssignableFrom)
PENDING_NATIVE(Java_java_lang_Class_isInstance)
PENDING_NATIVE(Java_java_lang_Class_isInterface)
PENDING_NATIVE(Java_java_lang_Class_newInstance)
PENDING_NATIVE(Java_java_lang_Object_getClass)
PENDING_NATIVE(Java_java_lang_Object_hashCode)
PENDING_NATIVE(Java_java_lang_Object_notify)
PENDING_NATIVE(Java_java_lang_Object_notifyAll)
PENDING_NATIVE(Java_java_lang_Object_wait__JV)
PENDING_NATIVE(Java_java_lang_StringBuffer_append__Ljava_lang_String_2Ljava_lang_StringBuffer_2)
PENDING_NATIVE(Java_java_lang_StringBuffer_append___3CLjava_lang_StringBuffer_2)
PENDING_NATIVE(Java_java_lang_StringBuffer_capacity)
PENDING_NATIVE(Java_java_lang_StringBuffer_copy)
PENDING_NATIVE(Java_java_lang_StringBuffer_expandCapacity)
PENDING_NATIVE(Java_java_lang_StringBuffer_getChars)
PENDING_NATIVE(Java_java_lang_StringBuffer_length)
PENDING_NATIVE(Java_java_lang_StringBuffer_rvkSetNullString)
PENDING_NATIVE(Java_java_lang_StringBuffer_toString)
PENDING_NATIVE(Java_java_lang_String_charAt)
PENDING_NATIVE(Java_java_lang_String_compareTo)
PENDING_NATIVE(Java_java_lang_String_concat)
PENDING_NATIVE(Java_java_lang_String_endsWith)
PENDING_NATIVE(Java_java_lang_String_equals)
PENDING_NATIVE(Java_java_lang_String_getChars)
PENDING_NATIVE(Java_java_lang_String_hashCode)
PENDING_NATIVE(Java_java_lang_String_indexOf__II)
PENDING_NATIVE(Java_java_lang_String_indexOf__III)
PENDING_NATIVE(Java_java_lang_String_indexOf__Ljava_lang_String_2I)
PENDING_NATIVE(Java_java_lang_String_indexOf__Ljava_lang_String_2II)
PENDING_NATIVE(Java_java_lang_String_length)
PENDING_NATIVE(Java_java_lang_String_replace)
PENDING_NATIVE(Java_java_lang_String_startsWith__Ljava_lang_String_2IZ)
PENDING_NATIVE(Java_java_lang_String_startsWith__Ljava_lang_String_2Z)
PENDING_NATIVE(Java_java_lang_String_substring__IILjava_lang_String_2)
PENDING_NATIVE(Java_java_lang_String_substring__ILjava_lang_String_2)
PENDING_NATIVE(Java_java_lang_String_toCharArray)
PENDING_NATIVE(Java_java_lang_String_toString)
PENDING_NATIVE(Java_java_lang_String_trim)
PENDING_NATIVE(Java_java_lang_String_valueOf___3CIILjava_lang_String_2)
PENDING_NATIVE(Java_java_lang_String_valueOf___3CLjava_lang_String_2)
PENDING_NATIVE(Java_java_lang_System_arraycopy)
PENDING_NATIVE(Java_java_lang_System_currentTimeMillis)
PENDING_NATIVE(Java_java_lang_System_getProperty0)
PENDING_NATIVE(Java_java_lang_System_identityHashCode)
PENDING_NATIVE(Java_java_lang_Thread_activeCount)
PENDING_NATIVE(Java_java_lang_Thread_currentThread)
PENDING_NATIVE(Java_java_lang_Thread_isAlive)
PENDING_NATIVE(Java_java_lang_Thread_setPriority0)
PENDING_NATIVE(Java_java_lang_Thread_sleep)
PENDING_NATIVE(Java_java_lang_Thread_start)
PENDING_NATIVE(Java_java_lang_Thread_yield)
