/*
 * Prints Java stacks to the console and records the trace of a new throwable. Each walk starts at
 * a thread's top frame, live for the running thread and saved for the others, and follows the
 * previous links until the thread-exit return or the program's sentinel. Argument types come from
 * the descriptor in the method key, which sigEle reads one type at a time. Traces are stored as
 * pairs of method index and code offset and turned into text only when printed.
 */
#include "vm/dump.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vm/interp.h"
#include "vm/invoke.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

// pc as an offset in m's code; -1 for a pseudo-instruction.
int codeOffset(const MethodRecord* m, const uint8_t* pc) {
    if (!pc || pc < m->code || pc >= m->code + m->codeLength) {
        return -1;
    }
    return int(pc - m->code);
}

// The key holds the descriptor first and the name after the last plus sign; a key without one is
// returned whole.
const char* methodName(const MethodRecord* m) {
    const char* plus = std::strrchr(m->key, '+');
    return plus ? plus + 1 : m->key;
}

void appendBounded(std::string& text, const char* more, size_t limit) {
    // A text already past the limit gets room 0, where the unsigned subtraction would wrap around.
    size_t room = limit > text.size() ? limit - text.size() : 0;
    text.append(more, std::min(room, std::strlen(more)));
}

void printStack(ThreadRecord* t);

} // namespace

// On failure neither the cursor nor text is written, so a caller must stop instead of trying
// again. The L and the semicolon of a class type are dropped: [Ljava/lang/String; gives
// [java/lang/String.
int sigEle(const char** cursor, char* text, unsigned size) {
    const char* p = *cursor;
    std::string out;
    int words = 0;
    while (*p == '[') {
        out += '[';
        p++;
    }
    bool array = !out.empty();
    switch (*p) {
    case 'B':
    case 'C':
    case 'F':
    case 'I':
    case 'S':
    case 'Z': out += *p++; break;
    case 'D':
    case 'J':
        out += *p++;
        // An array of long or double is itself a one-word reference.
        words = array ? 0 : 1;
        break;
    case 'L': {
        const char* end = std::strchr(p, ';');
        if (!end) {
            osDepPrintf("sigEle\n");
            return -1;
        }
        out.append(p + 1, end);
        p = end + 1;
        break;
    }
    default: osDepPrintf("sigEle\n"); return -1;
    }
    if (size > 0) {
        size_t n = std::min<size_t>(out.size(), size - 1);
        std::memcpy(text, out.data(), n);
        text[n] = 0;
    }
    *cursor = p;
    return words;
}

void rvk_threadList() {
    int number = 1;
    for (ThreadRecord* t = vmAllThreads.allNext; t && t != &vmAllThreads;
         t = t->allNext, number++) {
        std::string status;
        if (t->flags & THREAD_ALIVE) {
            status += "alive,";
        }
        if (t->flags & THREAD_BLOCKED) {
            status += "suspend,";
        }
        osDepPrintf("%c%2.2d : 0x%x, priority %d, used time(ms) %d, stat(%s)  prg(0x%x)\n",
                    t == vmCurrentThread ? '*' : ' ', number, arenaOffset(t), t->slice, 0,
                    status.c_str(), unsigned(t->program ? programIndex(t->program) : 0));
        // The running thread's own registers: its saved ones date from its last switch.
        bool current = t == vmCurrentThread;
        JavaFrame* f = current ? vmFrame : t->savedFrame;
        if (!f) {
            continue;
        }
        MethodRecord* m = frameMethod(f);
        const uint8_t* pc = current ? vmPc : t->savedPc;
        osDepPrintf("\t%s.%s  pc = %d[%d]\n", m->cls->info->name, m->key, codeOffset(m, pc),
                    pc ? *pc : 0);
        uint32_t sentinel = t->program->frameSentinel;
        // The frame at f is already printed, so the loop checks that a caller exists before
        // following the link. The caller's pc is the return address kept in the frame it called.
        while (f->returnPc != kReturnToThreadExit && f->previous != sentinel) {
            const uint8_t* returnPc = frameReturnPc(f);
            f = frameAt(f->previous);
            m = frameMethod(f);
            osDepPrintf("\t%s.%s  pc = %d\n", m->cls->info->name, m->key, codeOffset(m, returnPc));
        }
    }
}

void rvk_jwhere(ThreadRecord* t) {
    if (!t) {
        t = vmCurrentThread;
    }
    if (!t || t == &vmIdleThread) {
        osDepPrintf("All Thread Wait For Event\n");
        return;
    }
    printStack(t);
}

void rvk_jwhereAll() {
    ThreadRecord* t = vmCurrentThread;
    if (t && t != &vmIdleThread) {
        printStack(t);
        return;
    }
    // Nothing runs: every thread waits where it last was.
    osDepPrintf("All Thread Wait For Event\n");
    int number = 1;
    for (t = vmAllThreads.allNext; t && t != &vmAllThreads; t = t->allNext, number++) {
        osDepPrintf(" %2.2d : 0x%x\n", number, arenaOffset(t));
        printStack(t);
    }
}

namespace {

void printStack(ThreadRecord* t) {
    bool current = t == vmCurrentThread;
    JavaFrame* f = current ? vmFrame : t->savedFrame;
    const uint8_t* pc = current ? vmPc : t->savedPc;
    uint32_t sentinel = t->program->frameSentinel;
    for (int number = 0; f && frameOffset(f) != sentinel; number++) {
        MethodRecord* m = frameMethod(f);
        std::string text = methodName(m);
        text += "(";
        const char* sig = m->key + 1;
        Slot* locals = frameLocals(f, m);
        // Local 0 of an instance method is the receiver, which is not listed. Locals lie at
        // descending addresses, hence the negative indexes.
        int local = (m->accessFlags & ACC_STATIC) ? 0 : 1;
        while (*sig && *sig != ')') {
            char type[128];
            int words = sigEle(&sig, type, sizeof type);
            // sigEle left the cursor where it was, so going on would loop forever.
            if (words < 0) {
                break;
            }
            char value[32];
            // A long or double takes two locals, of which the one at the lower address is shown:
            // with local at 1, locals[-2] is printed and the next argument is at 3.
            if (words == 1) {
                std::snprintf(value, sizeof value, "0x%x", locals[-(local + 1)]);
                local += 2;
            } else {
                int32_t v = int32_t(locals[-local]);
                std::snprintf(value, sizeof value, v < 0 ? "%d" : "0x%x", v);
                local += 1;
            }
            appendBounded(text, type, 511);
            appendBounded(text, "=", 511);
            appendBounded(text, value, 511);
            appendBounded(text, ", ", 511);
        }
        appendBounded(text, ") at ", 511);
        appendBounded(text, m->cls->info->name, 511);
        char line[924];
        std::snprintf(line, sizeof line, "#%-2.2d 0x%x(0x%x) in %s : (pc=%d)\n", number,
                      frameOffset(f), f->chunk, text.c_str(), codeOffset(m, pc));
        osDepPrintf("%s", line);
        if (f->returnPc == kReturnToThreadExit) {
            break;
        }
        // Read before f moves on: the callee's frame holds the pc at which its caller resumes.
        pc = frameReturnPc(f);
        f = frameAt(f->previous);
    }
}

} // namespace

// Each recorded frame fills two words, so words needs room for twice maxFrames. The result counts
// frames while rvk_printTrace takes a count of words: 3 frames are 6 words.
uint32_t rvk_traceFrames(Ref throwable, int32_t* words, uint32_t maxFrames) {
    if (!vmCurrentThread || vmCurrentThread == &vmIdleThread || !vmFrame) {
        return 0;
    }
    uint32_t sentinel = vmCurrentThread->program->frameSentinel;
    JavaFrame* f = vmFrame;
    const uint8_t* pc = vmPc;
    uint32_t n = 0;
    bool ownConstructors = true;
    for (; f && frameOffset(f) != sentinel && n < maxFrames;) {
        MethodRecord* m = frameMethod(f);
        const char* name = methodName(m);
        // Once a frame fails this test the flag stays false, so constructors of other objects
        // further down are kept. When foo creates an exception, the constructor frames of its
        // class and superclasses are passed over and foo becomes the first entry. The name is
        // compared first, so local 0 is read only in constructors, which have a receiver there.
        ownConstructors = ownConstructors && std::strcmp(name, "<init>") == 0 &&
                          frameLocals(f, m)[0] == throwable;
        if (!ownConstructors) {
            words[2 * n] = int32_t(methodIndexOf(m));
            words[2 * n + 1] = codeOffset(m, pc);
            n++;
        }
        if (f->returnPc == kReturnToThreadExit) {
            break;
        }
        pc = frameReturnPc(f);
        f = frameAt(f->previous);
    }
    return n;
}

void rvk_printTrace(const int32_t* words, uint32_t count) {
    // An odd last word has no partner and is ignored.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        if (!methodIndexValid(uint32_t(words[i]))) {
            return;
        }
        MethodRecord* m = methodAt(uint32_t(words[i]));
        std::string types;
        for (const char* sig = m->key + 1; *sig && *sig != ')';) {
            char type[128];
            if (sigEle(&sig, type, sizeof type) < 0) {
                break;
            }
            appendBounded(types, types.empty() ? "" : ", ", 511);
            appendBounded(types, type, 511);
        }
        osDepPrintf("#%-2.2u in %s(%s) at %s : (pc=%d)\n", i / 2, methodName(m), types.c_str(),
                    m->cls->info->name, words[i + 1]);
    }
}

void serveDumpRequests() {
    // Cleared before the flags are taken, so a request bit raised during the dumps survives for
    // the next call; clearing it last would lose it.
    vmRequestClear(VMREQ_DUMPS);
    if (vmThreadListRequested.exchange(false)) {
        rvk_threadList();
    }
    if (vmStackDumpRequested.exchange(false)) {
        rvk_jwhereAll();
    }
}
