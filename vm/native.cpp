/*
 * Builds the C symbol under which a native method's function is exported. buildNativeSymbol splits
 * the method key at '+' into descriptor and name, mangles the class name through mangleJniName,
 * and appends the descriptor only when the class has overloads.
 */
#include "vm/native.h"

#include <cstring>

#include "vm/class_records.h"

std::string mangleJniName(const char* name) {
    std::string out;
    for (const char* p = name; *p; p++) {
        switch (*p) {
        case '/': out += '_'; break;
        case ';': out += 'a'; break;
        case '$': out += 'b'; break;
        case '[': out += 'c'; break;
        case '_': out += "_1"; break;
        default: out += *p; break;
        }
    }
    return out;
}

std::string buildNativeSymbol(const MethodRecord* method) {
    const char* key = method->key;
    const char* plus = std::strchr(key, '+');
    std::string name(plus + 1);
    const ClassInfo* info = method->cls->info;
    // The method itself is counted too, so only a count above 1 means an overload. With key
    // "(J)V+wait" and several waits in java/lang/Object, the result is
    // Java_java_lang_Object_wait__JV.
    int sameName = 0;
    for (uint32_t i = 0; i < info->methodCount; i++) {
        const char* k = std::strchr(info->methods[i]->key, '+');
        if (name == k + 1) {
            sameName++;
        }
    }
    std::string out = "Java_" + mangleJniName(info->name) + "_";
    for (char c : name) {
        out += c == '<' ? 'A' : c == '>' ? 'Z' : c == '$' ? 'S' : c;
    }
    if (sameName > 1) {
        out += "__";
        for (const char* p = key + 1; p < plus; p++) {
            switch (*p) {
            case ')': break;
            case '[': out += "_3"; break;
            case ';': out += "_2"; break;
            case '_': out += "_1"; break;
            case '/': out += '_'; break;
            case '$': out += 'S'; break;
            default: out += *p; break;
            }
        }
    }
    return out;
}
