// Native methods. A built-in native is a C function with no arguments that pops its Java
// arguments from vmSp and pushes its result. Define one with HM_NATIVE and the export name of
// its method ("Java_" + mangled class + "_" + mangled method [+ "__" + mangled descriptor when
// overloaded]); the class image refers to it by that symbol, so a native method whose
// function is missing fails the link. Adding a native is one HM_NATIVE in the subsystem that
// owns the class.
#pragma once

#include <string>

struct MethodRecord;

#define HM_NATIVE(exportName) extern "C" void exportName()

// The export name of a native method (also how applet-library natives are looked up).
std::string buildNativeSymbol(const MethodRecord* method);
// '/' '_', ';' 'a', '$' 'b', '[' 'c', '_' "_1".
std::string mangleJniName(const char* name);
