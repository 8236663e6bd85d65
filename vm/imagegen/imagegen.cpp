// The image tool: loads the compiled classlib/ classes with the VM's own loader and resolver,
// quickens their code against compacted constant pools and writes the class image as C++,
// plus a de-quickened listing of every method (tests compare it with javap).
//
//   imagegen <classes dir> <output .cpp> <listing file>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vm/bytecode.h"
#include "vm/class_parser.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/java_string.h"
#include "vm/loader.h"
#include "vm/native.h"
#include "vm/resolve.h"

namespace fs = std::filesystem;

namespace {

std::string classesDir;

const char* readClassFile(const char* name, std::vector<uint8_t>* bytes) {
    std::ifstream in(classesDir + "/" + name + ".class", std::ios::binary);
    if (!in) {
        return "java/lang/ClassNotFoundException";
    }
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return nullptr;
}

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "imagegen: %s\n", why.c_str());
    std::exit(1);
}

std::string cString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Java-style text of a String constant for the listing.
std::string javaText(const std::vector<uint16_t>& c) {
    uint32_t count = uint32_t(c.size());
    std::string out;
    for (uint32_t i = 0; i < count; i++) {
        uint16_t ch = c[i];
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\t')
            out += "\\t";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '"')
            out += "\\\"";
        else if (ch == '\\')
            out += "\\\\";
        else if (ch >= 32 && ch < 127)
            out += char(ch);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        }
    }
    return out;
}

std::vector<uint16_t> stringChars(Ref str) {
    uint32_t* body = bodyOf(str);
    const uint16_t* c = arrayElements<uint16_t>(body[1]);
    return std::vector<uint16_t>(c, c + body[3]);
}

struct PoolEntry {
    uint8_t tag;
    uint32_t value = 0; // Integer, Float, halves
    ClassSlot* cls = nullptr;
    FieldRecord* field = nullptr;
    MethodRecord* method = nullptr;
    int string = -1; // index into the image strings
};

// What the listing prints for a quickened instruction.
struct SideInfo {
    std::string text;
};

struct ImageBuilder {
    std::vector<ClassSlot*> classes;
    std::map<ClassSlot*, uint32_t> classIndex;
    std::map<std::vector<uint16_t>, int> stringIds;
    std::vector<std::vector<uint16_t>> strings;
    std::map<const ClassSlot*, std::vector<PoolEntry>> pools;
    std::map<const MethodRecord*, std::vector<uint8_t>> code;
    std::map<const MethodRecord*, std::map<uint32_t, std::string>> side;
    // Each method's quick field sites, in the order its code names them.
    std::map<const MethodRecord*, std::vector<const FieldRecord*>> fieldSites;
    std::set<std::string> texts;

    int stringId(Ref str) {
        auto chars = stringChars(str);
        auto it = stringIds.find(chars);
        if (it != stringIds.end()) {
            return it->second;
        }
        int id = int(strings.size());
        strings.push_back(chars);
        stringIds[chars] = id;
        return id;
    }

    bool hasClinit(ClassSlot* c) {
        for (uint32_t i = 0; i < c->info->methodCount; i++) {
            if (std::strcmp(c->info->methods[i]->key, "()V+<clinit>") == 0) {
                return true;
            }
        }
        return false;
    }

    bool needsInit(ClassSlot* c) {
        if (c->info->elementClass) {
            return needsInit(c->info->elementClass);
        }
        for (ClassSlot* s = c; s; s = s->info->super) {
            if (hasClinit(s)) {
                return true;
            }
        }
        return false;
    }

    static std::string memberText(const char* refClass, const char* key) {
        const char* plus = std::strchr(key, '+');
        return std::string(refClass) + "." + (plus + 1) + ":" + std::string(key, plus);
    }

    void quicken(ClassSlot* cls) {
        ConstantPool* pool = cls->info->constantPool;
        // Resolution overwrites entries; the listing needs the names as the class file has them.
        const std::vector<CpEntry> orig(pool->entries, pool->entries + pool->count);
        std::vector<PoolEntry>& out = pools[cls];
        out.push_back(PoolEntry{0});
        std::map<std::pair<int, const void*>, uint32_t> refIndex;
        std::map<std::pair<int, uint64_t>, uint32_t> valueIndex;
        auto addRef = [&](int kind, const void* p, PoolEntry e) {
            auto key = std::make_pair(kind, p);
            auto it = refIndex.find(key);
            if (it != refIndex.end()) {
                return it->second;
            }
            uint32_t i = uint32_t(out.size());
            out.push_back(e);
            refIndex[key] = i;
            return i;
        };
        auto addConstant = [&](uint32_t oldIndex) -> uint32_t {
            uint8_t tag = pool->tags[oldIndex] & 0x7F;
            if (tag == CP_STRING) {
                PoolEntry e{uint8_t(CP_STRING | kCpResolved)};
                e.string = stringId(pool->entries[oldIndex].string);
                return addRef(CP_STRING, reinterpret_cast<const void*>(uintptr_t(e.string + 1)), e);
            }
            uint64_t v = pool->entries[oldIndex].value;
            if (tag == CP_LONG || tag == CP_DOUBLE) {
                v = v << 32 | pool->entries[oldIndex + 1].value;
            }
            auto key = std::make_pair(int(tag), v);
            auto it = valueIndex.find(key);
            if (it != valueIndex.end()) {
                return it->second;
            }
            uint32_t i = uint32_t(out.size());
            PoolEntry e{tag};
            e.value = pool->entries[oldIndex].value;
            out.push_back(e);
            if (tag == CP_LONG || tag == CP_DOUBLE) {
                PoolEntry low{0};
                low.value = pool->entries[oldIndex + 1].value;
                out.push_back(low);
            }
            valueIndex[key] = i;
            return i;
        };
        auto addClass = [&](ClassSlot* c) {
            PoolEntry e{uint8_t(CP_CLASS | kCpResolved)};
            e.cls = c;
            return addRef(CP_CLASS, c, e);
        };
        // ldc takes a one-byte index: give its constants the lowest indexes.
        for (uint32_t m = 0; m < cls->info->methodCount; m++) {
            MethodRecord* method = cls->info->methods[m];
            for (uint32_t pc = 0; method->code && pc < method->codeLength;
                 pc += instructionLength(method->code, method->codeLength, pc)) {
                if (pairedLoad(method->code[pc]) == OP_LDC) {
                    addConstant(method->code[pc + 1]);
                }
            }
        }
        if (out.size() > 256) {
            die(std::string("too many ldc constants in ") + cls->info->name);
        }
        for (uint32_t m = 0; m < cls->info->methodCount; m++) {
            MethodRecord* method = cls->info->methods[m];
            if (!method->code) {
                continue;
            }
            std::vector<uint8_t> q(method->code, method->code + method->codeLength);
            auto& notes = side[method];
            auto fail = [&](const char* what, uint32_t pc) {
                die(std::string(what) + " in " + cls->info->name + "." + method->key + " at " +
                    std::to_string(pc));
            };
            auto quickenAt = [&](uint32_t at, const QuickFacts& facts) {
                if (!quickenInstruction(q.data() + at, facts)) {
                    fail("operand too large", at);
                }
            };
            auto put16 = [&](uint32_t at, uint32_t v) {
                if (v > 0xFFFF) {
                    fail("operand too large", at);
                }
                q[at] = uint8_t(v >> 8);
                q[at + 1] = uint8_t(v);
            };
            for (uint32_t pc = 0; pc < method->codeLength;
                 pc += instructionLength(method->code, method->codeLength, pc)) {
                uint8_t op = pairedLoad(method->code[pc]);
                uint32_t idx = pc + 2 < method->codeLength ? readU16(method->code + pc + 1) : 0;
                const char* refClass = nullptr;
                if (op >= OP_GETSTATIC && op <= OP_INVOKEINTERFACE) {
                    refClass = orig[orig[idx].refIndexes >> 16].name;
                }
                switch (op) {
                case OP_LDC: q[pc + 1] = uint8_t(addConstant(method->code[pc + 1])); break;
                case OP_LDC_W:
                case OP_LDC2_W: put16(pc + 1, addConstant(idx)); break;
                case OP_GETSTATIC:
                case OP_PUTSTATIC:
                case OP_GETFIELD:
                case OP_PUTFIELD: {
                    FieldRecord* f = nullptr;
                    if (resolveFieldRef(&f, method, idx, op)) {
                        fail("unresolvable field", pc);
                    }
                    QuickFacts facts{.wide = f->key[0] == 'J' || f->key[0] == 'D',
                                     .initialised = !needsInit(f->cls)};
                    if (op == OP_GETSTATIC || op == OP_PUTSTATIC) {
                        PoolEntry e{uint8_t(CP_FIELDREF | kCpResolved)};
                        e.field = f;
                        facts.operand = addRef(CP_FIELDREF, f, e);
                    } else {
                        facts.operand = uint32_t(fieldSites[method].size());
                        fieldSites[method].push_back(f);
                    }
                    quickenAt(pc, facts);
                    notes[pc] = memberText(refClass, orig[orig[idx].refIndexes & 0xFFFF].name);
                    break;
                }
                case OP_INVOKEVIRTUAL:
                case OP_INVOKESPECIAL:
                case OP_INVOKESTATIC:
                case OP_INVOKEINTERFACE: {
                    MethodRecord* target = nullptr;
                    if (resolveMethodRef(&target, method, idx, op == OP_INVOKESTATIC)) {
                        fail("unresolvable method", pc);
                    }
                    uint8_t tag = op == OP_INVOKEINTERFACE ? CP_INTERFACE_METHODREF : CP_METHODREF;
                    PoolEntry e{uint8_t(tag | kCpResolved)};
                    e.method = target;
                    QuickFacts facts{.initialised = !needsInit(target->cls),
                                     .argBytes = target->argBytes,
                                     .vtableIndex = target->vtableIndex};
                    // The pool gets an entry only where the quick form names one.
                    if (op != OP_INVOKEVIRTUAL ||
                        !vtableOperandsFit(target->argBytes, target->vtableIndex)) {
                        facts.operand = addRef(tag, target, e);
                    }
                    quickenAt(pc, facts);
                    notes[pc] = memberText(refClass, orig[orig[idx].refIndexes & 0xFFFF].name);
                    break;
                }
                case OP_NEW:
                case OP_ANEWARRAY:
                case OP_CHECKCAST:
                case OP_INSTANCEOF:
                case OP_MULTIANEWARRAY: {
                    ClassSlot* c = nullptr;
                    if (resolveClassRef(&c, pool, idx, cls)) {
                        fail("unresolvable class", pc);
                    }
                    ClassSlot* array = nullptr;
                    if (op == OP_ANEWARRAY && arrayClassOf(&array, c)) {
                        fail("array class", pc);
                    }
                    quickenAt(pc, QuickFacts{.initialised = !needsInit(c), .operand = addClass(c)});
                    notes[pc] = c->info->name;
                    break;
                }
                case OP_JSR:
                case OP_JSR_W:
                case OP_RET: fail("subroutine (compile with -inlineJSR)", pc); break;
                default: break;
                }
            }
            for (uint32_t h = 0; h < method->exceptionCount; h++) {
                ExceptionEntry* e = method->exceptionTable[h];
                if (e->catchType) {
                    ClassSlot* c = nullptr;
                    if (resolveClassRef(&c, pool, e->catchType, cls)) {
                        fail("unresolvable catch class", 0);
                    }
                    e->catchType = addClass(c);
                }
            }
            code[method] = q;
        }
    }
};

// The load step: every class file of the folder, parsed, linked and resolved by the VM's own
// loader, and each class's code quickened against its compacted pool.
ImageBuilder loadClasses() {
    setHeapSize(4u << 20);
    rvk_heapInit();
    internInit(nullptr, nullptr);
    classTableReset(nullptr, 0);
    systemClassTable = hashSetNew(hashText, compareText, 32, classNameKey);
    vmLoaderHooks.readClass = readClassFile;

    std::vector<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(classesDir)) {
        if (entry.path().extension() == ".class") {
            std::string rel = fs::relative(entry.path(), classesDir).generic_string();
            names.push_back(rel.substr(0, rel.size() - 6));
        }
    }
    std::sort(names.begin(), names.end());
    ImageBuilder b;
    auto load = [&](const std::string& name) {
        ClassSlot* c = nullptr;
        if (const char* err = rvk_loadClass(&c, name.c_str())) {
            die("cannot load " + name + ": " + err + " " + classFileError());
        }
        return c;
    };
    for (const char* core : {"java/lang/Object", "java/lang/String", "java/lang/Class"}) {
        load(core);
    }
    for (auto& n : names) {
        load(n);
    }
    for (uint32_t t = kFirstArrayType; t <= kLastArrayType; t++) {
        load(kPrimitiveArrayNames[t]);
    }
    load("[Ljava/lang/String;");
    // Quickening resolves (and may create array classes); collect classes afterwards.
    std::vector<ClassSlot*> parsed;
    for (uint32_t i = 0; i < vmClassCount; i++) {
        if (!isArrayClass(classAt(i))) {
            parsed.push_back(classAt(i));
        }
    }
    for (ClassSlot* c : parsed) {
        b.quicken(c);
    }
    return b;
}

// What the layout step decides: the image's objects (Class objects, then the String
// constants with their char arrays) as arena words from offset 8, and the statics' places.
struct ImageLayout {
    std::vector<uint32_t> words;
    std::vector<Ref> classObjects;
    std::vector<Ref> stringRefs;
    std::vector<std::string> staticInit, wideInit; // initial values of the two static areas
    std::map<const FieldRecord*, std::string> staticPlace;
};

// The layout step: classes by name, so that the image does not depend on load order, then
// the image's objects and the statics.
ImageLayout layOut(ImageBuilder& b) {
    ImageLayout l;
    // Image order: classes by name, so that the image does not depend on load order.
    for (uint32_t i = 0; i < vmClassCount; i++) {
        b.classes.push_back(classAt(i));
    }
    // The primitive-array classes come first, in newarray type-code order, so that the
    // interpreter knows their headers as constants (vm/core.h's primitiveArrayShape).
    auto rank = [](const ClassSlot* c) {
        for (uint32_t t = kFirstArrayType; t <= kLastArrayType; t++) {
            if (std::strcmp(c->info->name, kPrimitiveArrayNames[t]) == 0) {
                return t - kFirstArrayType;
            }
        }
        return kLastArrayType;
    };
    std::sort(b.classes.begin(), b.classes.end(), [&](ClassSlot* x, ClassSlot* y) {
        uint32_t rx = rank(x), ry = rank(y);
        return rx != ry ? rx < ry : std::strcmp(x->info->name, y->info->name) < 0;
    });
    for (uint32_t i = 0; i < b.classes.size(); i++) {
        b.classIndex[b.classes[i]] = i;
    }
    // Image objects: Class objects first (16 bytes each), then the strings.
    uint32_t classClassIndex = 0, stringClassIndex = 0, charArrayIndex = 0;
    for (uint32_t i = 0; i < b.classes.size(); i++) {
        std::string n = b.classes[i]->info->name;
        if (n == "java/lang/Class") classClassIndex = i;
        if (n == "java/lang/String") stringClassIndex = i;
        if (n == "[C") charArrayIndex = i;
    }
    std::vector<uint32_t>& words = l.words;
    auto offsetNow = [&] { return uint32_t(8 + words.size() * 4); };
    l.classObjects.resize(b.classes.size());
    std::vector<Ref>& classObjects = l.classObjects;
    for (uint32_t i = 0; i < b.classes.size(); i++) {
        Ref r = offsetNow();
        classObjects[i] = r;
        words.insert(words.end(), {r + 8, 0, makeHeader(classClassIndex, KIND_INSTANCE), i});
    }
    // String constants of static fields that no code loads are image strings too.
    for (ClassSlot* c : b.classes) {
        for (uint32_t i = 0; i < c->info->fieldCount; i++) {
            const FieldRecord* f = c->info->fields[i];
            if ((f->accessFlags & ACC_STATIC) && f->key[0] == 'L' && f->address[0]) {
                b.stringId(f->address[0]);
            }
        }
    }
    l.stringRefs.resize(b.strings.size());
    std::vector<Ref>& stringRefs = l.stringRefs;
    for (size_t s = 0; s < b.strings.size(); s++) {
        auto& chars = b.strings[s];
        Ref array = offsetNow();
        uint32_t count = uint32_t(chars.size());
        words.insert(words.end(),
                     {array + 8, 0, makeHeader(charArrayIndex, KIND_PRIMITIVE_ARRAY), count});
        for (uint32_t c = 0; c < count; c += 2) {
            uint32_t lo = chars[c], hi = c + 1 < count ? chars[c + 1] : 0;
            words.push_back(lo | hi << 16);
        }
        if (words.size() % 2) {
            words.push_back(0); // keep handles 8-aligned
        }
        Ref str = offsetNow();
        stringRefs[s] = str;
        words.insert(words.end(),
                     {str + 8, 0, makeHeader(stringClassIndex, KIND_INSTANCE), array, 0, count});
    }

    // Statics.
    std::vector<std::string>& staticInit = l.staticInit;
    std::vector<std::string>& wideInit = l.wideInit;
    std::map<const FieldRecord*, std::string>& staticPlace = l.staticPlace;
    auto staticValue = [&](const FieldRecord* f, uint32_t word) -> uint32_t {
        uint32_t v = f->address[word];
        if (f->key[0] == 'L' && v) {
            // A String constant: map the tool's object to the image's.
            Ref tool = v;
            return stringRefs[size_t(b.stringId(tool))];
        }
        return v;
    };
    for (ClassSlot* c : b.classes) {
        for (uint32_t i = 0; i < c->info->fieldCount; i++) {
            FieldRecord* f = c->info->fields[i];
            if (!(f->accessFlags & ACC_STATIC)) {
                continue;
            }
            if (f->key[0] == 'J' || f->key[0] == 'D') {
                staticPlace[f] = "&W[" + std::to_string(wideInit.size()) + "]";
                wideInit.push_back(std::to_string(f->address[0]) + "u");
                wideInit.push_back(std::to_string(f->address[1]) + "u");
            } else {
                staticPlace[f] = "&V[" + std::to_string(staticInit.size()) + "]";
                staticInit.push_back(std::to_string(staticValue(f, 0)) + "u");
            }
        }
    }
    if (b.strings.size() != stringRefs.size()) {
        die("a static String constant outside the pools");
    }

    return l;
}

// The emit step: the class image as C++.
std::string emitImage(ImageBuilder& b, const ImageLayout& l) {
    const std::vector<uint32_t>& words = l.words;
    const std::vector<Ref>& classObjects = l.classObjects;
    const std::vector<Ref>& stringRefs = l.stringRefs;
    const std::vector<std::string>& staticInit = l.staticInit;
    const std::vector<std::string>& wideInit = l.wideInit;
    const std::map<const FieldRecord*, std::string>& staticPlace = l.staticPlace;
    auto classRef = [&](const ClassSlot* c) {
        return "&S[" + std::to_string(b.classIndex.at(const_cast<ClassSlot*>(c))) + "]";
    };

    // Texts: every name and key the records hold.
    std::map<std::string, int> textIds;
    std::vector<std::string> textList;
    auto text = [&](const char* t) -> std::string {
        if (!t) {
            return "nullptr";
        }
        auto it = textIds.find(t);
        if (it == textIds.end()) {
            it = textIds.emplace(t, int(textList.size())).first;
            textList.push_back(t);
        }
        return "T" + std::to_string(it->second);
    };
    std::set<std::string> nameTexts, keyTexts;

    std::ostringstream o;
    o << "// Generated by imagegen from classlib/. Do not edit.\n"
         "#include \"vm/class_table.h\"\n#include \"vm/hashset.h\"\n\n";
    // Natives.
    std::map<std::string, const MethodRecord*> natives;
    for (ClassSlot* c : b.classes) {
        for (uint32_t i = 0; i < c->info->methodCount; i++) {
            MethodRecord* m = c->info->methods[i];
            if (m->accessFlags & ACC_NATIVE) {
                natives[buildNativeSymbol(m)] = m;
            }
        }
    }
    for (auto& [name, m] : natives) {
        o << "extern \"C\" void " << name << "();\n";
    }
    o << "\nnamespace hm_image {\n";
    o << "extern ClassSlot S[" << b.classes.size() << "];\n";
    // Method and field records, one array each, in class order.
    std::map<const MethodRecord*, uint32_t> methodIndex;
    std::map<const FieldRecord*, uint32_t> fieldIndex;
    for (ClassSlot* c : b.classes) {
        for (uint32_t i = 0; i < c->info->methodCount; i++) {
            methodIndex[c->info->methods[i]] = uint32_t(methodIndex.size());
        }
        for (uint32_t i = 0; i < c->info->fieldCount; i++) {
            fieldIndex[c->info->fields[i]] = uint32_t(fieldIndex.size());
        }
    }
    o << "extern MethodRecord M[" << std::max<size_t>(1, methodIndex.size()) << "];\n";
    o << "extern FieldRecord F[" << std::max<size_t>(1, fieldIndex.size()) << "];\n";
    o << "Slot V[" << std::max<size_t>(1, staticInit.size()) << "];\n";
    o << "Slot W[" << std::max<size_t>(1, wideInit.size()) << "];\n";
    auto methodRef = [&](const MethodRecord* m) {
        return "&M[" + std::to_string(methodIndex.at(m)) + "]";
    };
    auto fieldRef = [&](const FieldRecord* f) {
        return "&F[" + std::to_string(fieldIndex.at(f)) + "]";
    };

    std::ostringstream body;
    // Per class: code, pools, exception tables, pointer arrays, vtables, interfaces.
    for (uint32_t ci = 0; ci < b.classes.size(); ci++) {
        ClassSlot* c = b.classes[ci];
        ClassInfo* info = c->info;
        std::string id = std::to_string(ci);
        nameTexts.insert(info->name);
        if (info->package) {
            nameTexts.insert(info->package);
        }
        if (auto it = b.pools.find(c); it != b.pools.end()) {
            auto& entries = it->second;
            body << "uint8_t CT" << id << "[] = {";
            for (auto& e : entries) body << unsigned(e.tag) << ",";
            body << "};\nCpEntry CE" << id << "[] = {";
            for (auto& e : entries) {
                uint8_t t = e.tag & 0x7F;
                if (t == CP_CLASS)
                    body << "{.cls = " << classRef(e.cls) << "},";
                else if (t == CP_FIELDREF)
                    body << "{.field = " << fieldRef(e.field) << "},";
                else if (t == CP_METHODREF || t == CP_INTERFACE_METHODREF)
                    body << "{.method = " << methodRef(e.method) << "},";
                else if (t == CP_STRING)
                    body << "{.string = " << stringRefs[size_t(e.string)] << "u},";
                else
                    body << "{.value = " << e.value << "u},";
            }
            body << "};\nConstantPool CP" << id << " = {" << entries.size() << ", CT" << id
                 << ", CE" << id << "};\n";
        }
        for (uint32_t mi = 0; mi < info->methodCount; mi++) {
            MethodRecord* m = info->methods[mi];
            keyTexts.insert(m->key);
            std::string mid = std::to_string(methodIndex.at(m));
            if (!m->code) {
                continue;
            }
            auto& q = b.code.at(m);
            body << "alignas(4) uint8_t C" << mid << "[] = {";
            for (uint8_t byte : q) body << unsigned(byte) << ",";
            body << "};\n";
            if (auto sites = b.fieldSites.find(m); sites != b.fieldSites.end()) {
                body << "FieldSite FS" << mid << "[] = {";
                for (const FieldRecord* f : sites->second)
                    body << "{kNoClassYet, " << f->offset << ", kNoClassYet, 0},";
                body << "};\nFieldRecord* FF" << mid << "[] = {";
                for (const FieldRecord* f : sites->second) body << fieldRef(f) << ",";
                body << "};\n";
            }
            if (m->exceptionCount) {
                body << "ExceptionEntry E" << mid << "[] = {";
                for (uint32_t h = 0; h < m->exceptionCount; h++) {
                    ExceptionEntry* e = m->exceptionTable[h];
                    body << "{C" << mid << " + " << (e->start - m->code) << ", C" << mid << " + "
                         << (e->end - m->code) << ", C" << mid << " + " << (e->handler - m->code)
                         << ", " << e->catchType << "},";
                }
                body << "};\nExceptionEntry* EP" << mid << "[] = {";
                for (uint32_t h = 0; h < m->exceptionCount; h++)
                    body << "&E" << mid << "[" << h << "],";
                body << "};\n";
            }
        }
        if (info->methodCount) {
            body << "MethodRecord* MP" << id << "[] = {";
            for (uint32_t mi = 0; mi < info->methodCount; mi++)
                body << methodRef(info->methods[mi]) << ",";
            body << "};\n";
        }
        if (info->fieldCount) {
            body << "FieldRecord* FP" << id << "[] = {";
            for (uint32_t fi = 0; fi < info->fieldCount; fi++) {
                body << fieldRef(info->fields[fi]) << ",";
                keyTexts.insert(info->fields[fi]->key);
            }
            body << "};\n";
        }
        if (info->vtableSize) {
            body << "MethodRecord* VT" << id << "[] = {";
            for (uint32_t v = 0; v < info->vtableSize; v++)
                body << methodRef(info->vtable[v]) << ",";
            body << "};\n";
        }
        if (info->interfaceCount) {
            body << "InterfaceRef IF" << id << "[] = {";
            for (uint32_t k = 0; k < info->interfaceCount; k++) {
                if (!info->interfaces[k].cls)
                    die(std::string("unloaded interface in ") + info->name);
                body << "{" << classRef(info->interfaces[k].cls) << ", "
                     << text(info->interfaces[k].name) << "},";
            }
            body << "};\n";
        }
    }
    // Records.
    std::ostringstream records;
    records << "MethodRecord M[] = {\n";
    for (ClassSlot* c : b.classes) {
        for (uint32_t mi = 0; mi < c->info->methodCount; mi++) {
            MethodRecord* m = c->info->methods[mi];
            std::string mid = std::to_string(methodIndex.at(m));
            records << "{" << (m->code ? "C" + mid : "nullptr") << ", "
                    << ((m->accessFlags & ACC_NATIVE) ? "&" + buildNativeSymbol(m) : "nullptr")
                    << ", nullptr, " << m->maxLocals << ", " << m->argBytes << ", " << m->maxStack
                    << ", " << m->codeLength << ", " << (m->exceptionCount ? "EP" + mid : "nullptr")
                    << ", " << m->exceptionCount << ", " << classRef(m->cls) << ", " << text(m->key)
                    << ", " << m->accessFlags << ", " << m->vtableIndex << ", 0, nullptr, nullptr, "
                    << (b.fieldSites.count(m) ? "FS" + mid + ", FF" + mid : "nullptr, nullptr")
                    << ", " << (b.fieldSites.count(m) ? b.fieldSites.at(m).size() : 0) << "},\n";
        }
    }
    records << "};\nFieldRecord F[] = {\n";
    for (ClassSlot* c : b.classes) {
        for (uint32_t fi = 0; fi < c->info->fieldCount; fi++) {
            FieldRecord* f = c->info->fields[fi];
            bool isStatic = f->accessFlags & ACC_STATIC;
            records << "{" << (isStatic ? 0 : f->offset) << ", "
                    << (isStatic ? staticPlace.at(f) : "nullptr") << ", " << classRef(f->cls)
                    << ", " << text(f->key) << ", " << f->accessFlags << "},\n";
        }
    }
    records << "};\nClassInfo I[] = {\n";
    for (uint32_t ci = 0; ci < b.classes.size(); ci++) {
        ClassSlot* c = b.classes[ci];
        ClassInfo* info = c->info;
        std::string id = std::to_string(ci);
        bool hasPool = b.pools.count(c) != 0;
        records << "{" << text(info->name) << ", " << text(info->package) << ", "
                << (hasPool ? "&CP" + id : "nullptr") << ", "
                << (info->methodCount ? "MP" + id : "nullptr") << ", "
                << (info->fieldCount ? "FP" + id : "nullptr") << ", "
                << (info->elementClass ? classRef(info->elementClass) : "nullptr") << ", "
                << info->cpCount << ", " << info->fieldCount << ", " << info->methodCount << ", "
                << info->instanceSize << ", " << info->vtableSize << ", "
                << (info->vtableSize ? "VT" + id : "nullptr") << ", "
                << (info->super ? classRef(info->super) : "nullptr") << ", "
                << text(info->superName) << ", " << (info->interfaceCount ? "IF" + id : "nullptr")
                << ", " << info->interfaceCount << ", " << info->accessFlags << "},\n";
    }
    records << "};\nClassSlot S[] = {\n";
    for (uint32_t ci = 0; ci < b.classes.size(); ci++) {
        ClassSlot* c = b.classes[ci];
        uint32_t state =
            b.needsInit(c) ? CLASS_LINKED : (CLASS_PERMANENT | CLASS_INITIALIZED | CLASS_LINKED);
        records << "{" << state << "u, " << classObjects[ci] << "u, " << ci << ", &I[" << ci
                << "]},\n";
    }
    records << "};\nClassSlot* const ST[] = {";
    for (uint32_t ci = 0; ci < b.classes.size(); ci++) records << "&S[" << ci << "],";
    records << "};\n";

    // Hash sets laid out by the VM's own probe, so run-time lookups find them.
    auto emitSet = [&](const char* symbol, int32_t minSize,
                       const std::vector<std::string>& elements, bool classes) {
        int32_t size = minSize;
        while (int64_t(elements.size()) * 5 >= int64_t(size) * 4) size *= 2;
        HashSet* set = hashSetNew(hashText, compareText, size, keyIsElement);
        std::vector<char*> copies;
        for (auto& e : elements) {
            copies.push_back(strdup(e.c_str()));
            hashSetAdd(set, copies.back());
        }
        if (set->size != size) die("image hash set grew");
        std::ostringstream s;
        s << "void* " << symbol << "E[] = {";
        for (int32_t i = 0; i < set->size; i++) {
            auto* e = static_cast<const char*>(set->entries[i]);
            if (!e) {
                s << "nullptr,";
            } else if (classes) {
                for (uint32_t ci = 0; ci < b.classes.size(); ci++) {
                    if (std::strcmp(b.classes[ci]->info->name, e) == 0) s << "&S[" << ci << "],";
                }
            } else {
                s << "(void*)" << text(e) << ",";
            }
        }
        s << "};\nHashSet " << symbol << " = {" << symbol << "E, " << set->count << ", "
          << set->size << ", hashText, compareText, " << (classes ? "classNameKey" : "keyIsElement")
          << ", false};\n";
        for (char* c : copies) free(c);
        hashSetFree(set);
        return s.str();
    };
    std::vector<std::string> classNames;
    for (ClassSlot* c : b.classes) classNames.push_back(c->info->name);
    std::string sets =
        emitSet("classSet", 512, classNames, true) +
        emitSet("nameSet", 512, std::vector<std::string>(nameTexts.begin(), nameTexts.end()),
                false) +
        emitSet("keySet", 4096, std::vector<std::string>(keyTexts.begin(), keyTexts.end()), false);

    for (size_t t = 0; t < textList.size(); t++) {
        o << "const char T" << t << "[] = " << cString(textList[t]) << ";\n";
    }
    o << body.str() << records.str() << sets;
    o << "const Slot VI[] = {";
    for (auto& v : staticInit) o << v << ",";
    o << (staticInit.empty() ? "0" : "") << "};\nconst Slot WI[] = {";
    for (auto& v : wideInit) o << v << ",";
    o << (wideInit.empty() ? "0" : "") << "};\nconst uint32_t OW[] = {";
    for (uint32_t w : words) o << w << "u,";
    o << "};\nconst NativeEntry N[] = {";
    for (auto& [name, m] : natives) o << "{\"" << name << "\", &" << name << "},";
    o << (natives.empty() ? "{nullptr, nullptr}" : "") << "};\n";
    o << "const ClassImage image = {ST, " << b.classes.size() << ", OW, " << words.size()
      << ", &classSet, &nameSet, &keySet, V, VI, " << staticInit.size() << ", W, WI, "
      << wideInit.size() << ", N, " << natives.size() << "};\n}  // namespace hm_image\n\n"
      << "const ClassImage& builtinClassImage() { return hm_image::image; }\n";

    return o.str();
}

// The de-quickened listing of every method, in image order.
std::string emitListing(ImageBuilder& b) {
    std::ostringstream listing;
    static const char* const kArrayTypes[] = {
        "", "", "", "", "boolean", "char", "float", "double", "byte", "short", "int", "long"};
    for (ClassSlot* c : b.classes) {
        if (isArrayClass(c)) continue;
        ClassInfo* info = c->info;
        listing << "class " << info->name << "\n";
        auto& entries = b.pools.at(c);
        for (uint32_t mi = 0; mi < info->methodCount; mi++) {
            MethodRecord* m = info->methods[mi];
            const char* plus = std::strchr(m->key, '+');
            listing << "  method " << (plus + 1) << std::string(m->key, plus) << "\n";
            if (!m->code) continue;
            auto& q = b.code.at(m);
            auto& notes = b.side[m];
            for (uint32_t pc = 0; pc < q.size();
                 pc += instructionLength(q.data(), uint32_t(q.size()), pc)) {
                uint8_t op = pairedLoad(q[pc]);
                const uint8_t* p = q.data() + pc;
                listing << "    " << pc << ": " << opcodeName(standardOpcode(op));
                auto cp = [&](uint32_t i) -> PoolEntry& {
                    if (i >= entries.size()) die("listing: bad pool index");
                    return entries[i];
                };
                switch (op) {
                case OP_LDC:
                case OP_LDC_W:
                case OP_LDC2_W: {
                    PoolEntry& e = cp(op == OP_LDC ? p[1] : readU16(p + 1));
                    uint8_t t = e.tag & 0x7F;
                    char buf[64];
                    if (t == CP_STRING)
                        listing << " String " << javaText(b.strings[size_t(e.string)]);
                    else if (t == CP_INTEGER)
                        listing << " int " << int32_t(e.value);
                    else if (t == CP_FLOAT) {
                        std::snprintf(buf, sizeof buf, " float 0x%08x", e.value);
                        listing << buf;
                    } else {
                        uint64_t v = uint64_t(e.value) << 32 |
                                     cp((op == OP_LDC ? p[1] : readU16(p + 1)) + 1).value;
                        if (t == CP_LONG)
                            listing << " long " << int64_t(v);
                        else {
                            std::snprintf(buf, sizeof buf, " double 0x%016" PRIx64, v);
                            listing << buf;
                        }
                    }
                    break;
                }
                case OP_GETFIELD_QUICK:
                case OP_GETFIELD2_QUICK:
                case OP_PUTFIELD_QUICK:
                case OP_PUTFIELD2_QUICK:
                case OP_INVOKEVIRTUAL_QUICK: listing << " " << notes.at(pc); break;
                case OP_GETSTATIC_QUICK:
                case OP_GETSTATIC2_QUICK:
                case OP_GETSTATIC_QUICK_INIT:
                case OP_GETSTATIC2_QUICK_INIT:
                case OP_PUTSTATIC_QUICK:
                case OP_PUTSTATIC2_QUICK:
                case OP_PUTSTATIC_QUICK_INIT:
                case OP_PUTSTATIC2_QUICK_INIT: {
                    PoolEntry& e = cp(readQuickU16(p + 1));
                    if ((e.tag & 0x7F) != CP_FIELDREF) die("listing: static without a field");
                    listing << " " << notes.at(pc);
                    break;
                }
                case OP_INVOKEVIRTUAL_QUICK_W:
                case OP_INVOKESPECIAL_QUICK:
                case OP_INVOKESTATIC_QUICK:
                case OP_INVOKESTATIC_QUICK_INIT:
                case OP_INVOKEINTERFACE_QUICK: {
                    PoolEntry& e = cp(readQuickU16(p + 1));
                    if (!e.method) die("listing: invoke without a method");
                    listing << " " << notes.at(pc);
                    if (op == OP_INVOKEINTERFACE_QUICK) listing << ", " << unsigned(p[3]);
                    break;
                }
                case OP_NEW_QUICK:
                case OP_NEW_QUICK_INIT:
                case OP_ANEWARRAY_QUICK:
                case OP_CHECKCAST_QUICK:
                case OP_INSTANCEOF_QUICK:
                case OP_MULTIANEWARRAY_QUICK: {
                    PoolEntry& e = cp(readQuickU16(p + 1));
                    if (!e.cls) die("listing: class instruction without a class");
                    listing << " " << e.cls->info->name;
                    if (op == OP_MULTIANEWARRAY_QUICK) listing << ", " << unsigned(p[3]);
                    break;
                }
                case 16: listing << " " << int(int8_t(p[1])); break;
                case 17: listing << " " << readS16(p + 1); break;
                case 21:
                case 22:
                case 23:
                case 24:
                case 25:
                case 54:
                case 55:
                case 56:
                case 57:
                case 58:
                case OP_RET: listing << " " << unsigned(p[1]); break;
                case OP_IINC: listing << " " << unsigned(p[1]) << ", " << int(int8_t(p[2])); break;
                case OP_NEWARRAY: listing << " " << kArrayTypes[p[1]]; break;
                case OP_GOTO_W:
                case OP_JSR_W: listing << " " << (int64_t(pc) + readS32(p + 1)); break;
                case OP_TABLESWITCH: {
                    uint32_t base = switchOperands(pc);
                    int32_t low = readS32(q.data() + base + 4), high = readS32(q.data() + base + 8);
                    for (int64_t k = 0; k <= int64_t(high) - low; k++)
                        listing << " " << (low + k) << ":"
                                << (int64_t(pc) + readS32(q.data() + base + 12 + k * 4));
                    listing << " default:" << (int64_t(pc) + readS32(q.data() + base));
                    break;
                }
                case OP_LOOKUPSWITCH: {
                    uint32_t base = switchOperands(pc);
                    int32_t pairs = readS32(q.data() + base + 4);
                    for (int32_t k = 0; k < pairs; k++)
                        listing << " " << readS32(q.data() + base + 8 + k * 8) << ":"
                                << (int64_t(pc) + readS32(q.data() + base + 12 + k * 8));
                    listing << " default:" << (int64_t(pc) + readS32(q.data() + base));
                    break;
                }
                default:
                    if ((op >= 153 && op <= 168) || op == 198 || op == 199)
                        listing << " " << (int64_t(pc) + readS16(p + 1));
                    break;
                }
                listing << "\n";
            }
        }
    }
    return listing.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: imagegen <classes dir> <output .cpp> <listing>\n");
        return 2;
    }
    classesDir = argv[1];
    try {
        ImageBuilder b = loadClasses();
        ImageLayout layout = layOut(b);
        std::ofstream(argv[2]) << emitImage(b, layout);
        std::ofstream(argv[3]) << emitListing(b);
    } catch (const VmFatalError& e) {
        die("fatal error " + std::to_string(e.code));
    }
    return 0;
}
