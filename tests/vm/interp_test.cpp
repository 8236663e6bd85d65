// Whole programs on the interpreter: the emulator's class path, the exception traces and their
// texts, class initialisation failures, stack exhaustion and invalid code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/interp.h"
#include "vm/loader.h"
#include "vm/nativestack.h"
#include "vm/resolve.h"
#include "vm/thread.h"

namespace {

// Runs a class from the compiled test classes, by default with a heap of 8 MiB. A failed boot is
// not reported here: callers check booted or compare the output. Tests that need a hook or another
// class path fill in VmRunOptions themselves.
VmRunResult run(const std::string& mainClass, const std::string& arguments = "",
                uint32_t heapBytes = 8u << 20) {
    VmRunOptions options;
    options.classPath = JAVA_CLASSES_DIR;
    options.mainClass = mainClass;
    options.arguments = arguments;
    options.heapBytes = heapBytes;
    return runVm(options);
}

// Answers what the command wrote to its standard output; error output is included only when the
// command redirects it. A pipe that cannot be opened gives an empty text, and the exit status is
// dropped, so callers judge a run by its text alone.
std::string runProcess(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    // Reads until the pipe is at its end, so the whole output is there before pclose waits for the
    // command. The count from fread is used because the buffer is not zero-terminated.
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0) {
        out.append(buffer, n);
    }
    if (p) {
        pclose(p);
    }
    return out;
}

TEST(Emulator, RunsTheMainClassOfADirectoryClassPath) {
    // The offscreen platform lets Qt start without a display. The paths are pasted into the shell
    // command as literals without quotes, so they must not contain blanks.
    std::string out = runProcess("cd /tmp && QT_QPA_PLATFORM=offscreen " HANDEMU_BINARY
                                 " -classpath " JAVA_CLASSES_DIR " interp.Hello one two 2>&1");
    EXPECT_NE(out.find("hello from 2 arguments\narg one\narg two\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Total Memory : 524284\n"), std::string::npos) << out;
}

TEST(Emulator, RunsTheMainClassOfAnArchive) {
    std::string out = runProcess("cd /tmp && QT_QPA_PLATFORM=offscreen " HANDEMU_BINARY
                                 " -classpath " JAVA_CLASSES_JAR " interp.Hello jar 2>&1");
    EXPECT_NE(out.find("hello from 1 arguments\narg jar\n"), std::string::npos) << out;
}

TEST(Emulator, AMissingArchiveFailsTheBoot) {
    VmRunOptions options;
    options.classPath = "/nonexistent/program.jar";
    options.mainClass = "interp.Hello";
    VmRunResult r = runVm(options);
    EXPECT_FALSE(r.booted);
    EXPECT_NE(r.console.find("open fail /nonexistent/program.jar\n"), std::string::npos);
}

TEST(Emulator, EmptyClassPathRunsImageClassesOnly) {
    VmRunOptions options;
    options.mainClass = "interp.Hello";
    VmRunResult r = runVm(options);
    EXPECT_FALSE(r.booted);
    // The class is asked for in its internal form, with slashes in place of the dots of mainClass.
    EXPECT_NE(r.console.find("not found interp/Hello\n"), std::string::npos) << r.console;
}

TEST(Exceptions, EveryThrowIsTracedAndCaughtOnesSayWhere) {
    VmRunResult r = run("interp.Traces");
    ASSERT_TRUE(r.booted);
    // programOutput leaves the program's own lines, so the traces below are searched in the raw
    // console text.
    EXPECT_EQ(programOutput(r.console), "caught\ncaught negative\ncaught from a native\n"
                                        "iastore same true, fastore same false\nmain goes on\n");
    // The argument values: positive in hex, negative in decimal, a long by its low word.
    EXPECT_TRUE(std::regex_search(
        r.console, std::regex("\nExeption java/lang/NullPointerException\n"
                              "#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in thrower\\(I=0x5, J=0x7, \\) "
                              "at interp/Traces : \\(pc=3\\)\n"
                              "#01 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in main\\(\\[java/lang/String=0x"
                              "[0-9a-f]+, \\) at interp/Traces : \\(pc=[0-9]+\\)\n"
                              "CATCHED BY interp/Traces \\(\\[Ljava/lang/String;\\)V\\+main "
                              "\\(pc = [0-9]+\\)\n")))
        << r.console;
    EXPECT_NE(r.console.find("in negative(I=-3, ) at interp/Traces"), std::string::npos);
    EXPECT_NE(r.console.find("\nExeption java/lang/StringIndexOutOfBoundsException\n"),
              std::string::npos);
    // The uncaught one ends only its thread.
    EXPECT_TRUE(
        std::regex_search(r.console, std::regex("\nExeption interp/Traces\\$Boom\n"
                                                "#00 .* in run\\(\\) at interp/Traces\\$1 "
                                                ": \\(pc=[0-9]+\\)\n"
                                                "exception : interp/Traces\\$Boom\n"
                                                "#00 .* in run\\(\\) at interp/Traces\\$1")))
        << r.console;
}

TEST(Exceptions, AHandlerWhoseCatchClassIsMissingCatchesNothing) {
    VmRunResult r = run("interp.CatchMissing");
    // The exception has to pass the handler with the missing class and reach the outer one. The
    // later lines show that such a handler does no harm where nothing is thrown, and that the
    // program runs to its end.
    EXPECT_EQ(programOutput(r.console), "caught outside\nno throw\ndone\n");
}

TEST(ClassInit, AFailingInitialiserGivesTheOneErrorAndRunsAgainLater) {
    VmRunResult r = run("interp.ClinitRetry");
    // The second thread must see the Error of the failed first use, while the third use gets a
    // value, which takes an initialiser that was run again and completed.
    EXPECT_EQ(programOutput(r.console),
              "first use failed\nthread: the same Error\nthird use: value 42 after 3\n");
}

TEST(Stack, RecursionWithoutEndThrowsOutOfMemoryAtTheCall) {
    // The 256 KiB heap makes the recursion run out early. The second "out of memory" line shows
    // that the program could go on and recurse again after the first.
    VmRunResult r = run("interp.DeepRecursion", "", 256 * 1024);
    EXPECT_EQ(programOutput(r.console), "start\nout of memory\ndeep enough\nout of memory again\n");
    // The frame line directly after the exception's name shows that a trace is still printed when
    // memory has run out.
    EXPECT_NE(r.console.find("Exeption java/lang/OutOfMemoryError\n#00 "), std::string::npos);
}

TEST(Stack, TenThousandFramesKeepTheirObjectsThroughACollectionInTheDeepest) {
    VmRunResult r = run("interp.ManyFrames");
    EXPECT_EQ(programOutput(r.console), "intact 10000\n");
    // The collector's overflow message must be absent as well: intact objects alone would not show
    // that the collection managed without it.
    EXPECT_EQ(r.console.find("gc op stack overflow"), std::string::npos);
}

TEST(Heap, ComesBackAfterOutOfMemoryAndDroppedGarbage) {
    struct Case {
        const char* program;
        const char* firstLine;
    };
    for (const Case& c : {Case{"interp.OomRecursion", "deep true allocated 64"},
                          Case{"interp.OomCaught", "failures 40 allocated 100"},
                          Case{"interp.DroppedList", "held true"}}) {
        // Names the program in each failure message, since the three cases share the same checks.
        SCOPED_TRACE(c.program);
        VmRunOptions options;
        options.classPath = JAVA_CLASSES_DIR;
        options.mainClass = c.program;
        options.heapBytes = 512 * 1024;
        VmRunResult r = runVm(options);
        // The program prints its result line first, then a word followed by the free heap before
        // and after. The first line is taken whole by getline, because it contains blanks itself;
        // the rest is read word by word.
        std::istringstream out(programOutput(r.console));
        std::string first, word;
        long long before = 0, after = 0;
        std::getline(out, first);
        EXPECT_EQ(first, c.firstLine) << r.console;
        EXPECT_TRUE(out >> word >> before >> after) << r.console;
        // The free heap after a collection is back within 5 % of what it was before.
        EXPECT_GT(before, 100000);
        // The division rounds down: with 400000 bytes free before, at least 380000 must be free
        // after. The lower bound on the first number keeps this from passing on two figures near
        // zero.
        EXPECT_GE(after, before - before / 20) << before << " " << after;
    }
}

// Whether a field site of the image's code names a class the image does not have (one
// loaded since the boot).
bool imageSiteNamesALoadedClass() {
    const ClassImage& image = *vmClassImage;
    for (uint32_t c = 0; c < image.classCount; c++) {
        const ClassInfo* info = image.classes[c]->info;
        for (uint32_t m = 0; m < info->methodCount; m++) {
            const MethodRecord* method = info->methods[m];
            for (uint32_t s = 0; s < method->fieldSiteCount; s++) {
                // A site remembers up to two classes, and a loaded class in either place counts.
                for (uint32_t index :
                     {method->fieldSites[s].lastClass, method->fieldSites[s].otherClass}) {
                    // The image's classes have the indexes below classCount and loaded classes
                    // those from there on. An entry still at kNoClassYet names no class, so it is
                    // left out before the range is tested.
                    if (index != kNoClassYet && index >= image.classCount) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Class indexes start again at each boot: an image site that still named a loaded class of
// the last one would admit whatever class has its index now.
TEST(FieldSites, TheImageSitesForgetTheLastBootsLoadedClasses) {
    VmRunResult first = run("interp.SubVector");
    ASSERT_EQ(programOutput(first.console), "size 5 e3\n") << first.console;
    // Without an image site left pointing at a loaded class by the first run, the check after the
    // second boot would pass without proving anything.
    ASSERT_TRUE(imageSiteNamesALoadedClass());
    VmRunOptions options;
    options.classPath = JAVA_CLASSES_DIR;
    options.mainClass = "interp.Hello";
    // Starts as true so that the test also fails if the hook is never called.
    bool named = true;
    // The hook runs after the boot and before the program, so it sees the sites as the boot left
    // them. A look after the run could find loaded classes that the second program itself put
    // there. It captures by reference, which is fine because runVm calls it before returning.
    options.beforeRun = [&named] { named = imageSiteNamesALoadedClass(); };
    VmRunResult second = runVm(options);
    ASSERT_TRUE(second.booted) << second.console;
    EXPECT_FALSE(named);
}

TEST(InvalidCode, AnUnassignedOpcodeEndsTheProgram) {
    VmRunOptions options;
    options.classPath = JAVA_CLASSES_DIR;
    options.mainClass = "interp.Bad";
    options.beforeRun = [] {
        ClassSlot* bad = nullptr;
        // A null answer means that the load succeeded; the class itself comes back through the
        // first argument. A failed ASSERT here leaves only the hook, not the test, so the checks
        // after the run are still reached.
        ASSERT_EQ(rvk_loadClass(&bad, "interp/Bad"), nullptr);
        MethodRecord* m = rvk_findMethod(bad, "()V+run");
        ASSERT_NE(m, nullptr);
        // Overwrites the first instruction in the loaded method, after the loader has accepted the
        // class. The opcode therefore reaches the interpreter, which has to name 253 in its
        // message.
        m->code[0] = 253;
    };
    VmRunResult r = runVm(options);
    // The system program's end stops the VM.
    EXPECT_EQ(r.interpretResult, 0);
    // Only the line printed ahead of the bad method may appear; a further line would mean that
    // execution went on behind the invalid opcode.
    EXPECT_EQ(programOutput(r.console), "before\n");
    EXPECT_NE(r.console.find("before\nINVALID BYTECODE : 253\nabort : invalid byte code\n"
                             "MV_commProgramExit\nTotal Memory"),
              std::string::npos)
        << r.console;
}

TEST(ForgedReferences, LoadedCodeReachesNoPrivateFieldAndExtendsNoFinalClass) {
    VmRunResult r = run("interp.Reach");
    // The message names the member by its key, the descriptor, a plus sign and the name, followed
    // by the class that owns it.
    EXPECT_NE(r.console.find("IllegalAccessError:I+secret Class:interp/Sealed"), std::string::npos);
    EXPECT_NE(r.console.find("field refused\nlink error in interp/Reach$Sub"), std::string::npos)
        << r.console;
    // Finding the link error does not rule out that the subclass was made anyway, so its success
    // line must be absent too.
    EXPECT_EQ(r.console.find("subclass made"), std::string::npos);
}

TEST(ForgedReferences, AProgramClassInAnImagePackageGetsNoneOfItsPackagePrivateMembers) {
    // This class comes from the class path but bears the package name of an image class. The field
    // and the method must both be refused, while "own 7" shows that the class still reaches its
    // own members. Each line is searched separately, so their order is not checked.
    VmRunResult r = run("org.kwis.msp.lcdui.Claimed");
    for (const char* line :
         {"IllegalAccessError:Lorg/kwis/msp/lcdui/ImageElement;+playing "
          "Class:org/kwis/msp/lcdui/Image",
          "\nfield refused\n",
          "IllegalAccessError:(I)V+removeAllImage Class:org/kwis/msp/lcdui/Image",
          "\nmethod refused\n", "\nown 7\n"})
        EXPECT_NE(r.console.find(line), std::string::npos) << line << "\n" << r.console;
}

// Replaces every `from` in bytes by `to` (same length); answers how many there were.
int patchBytes(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& from,
               const std::vector<uint8_t>& to) {
    int n = 0;
    // The search resumes behind the bytes just written, so matches do not overlap and a
    // replacement is not matched again. The copy writes in place without growing the vector, which
    // is why `to` must be no longer than `from`; `from` must not be empty.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end(); n++) {
        at = std::copy(to.begin(), to.end(), at);
    }
    return n;
}

// Copies the class files of `dir`/interp whose names start with `prefix` into a folder of
// the test's own, through `patch`.
std::string
patchedClasses(const std::string& dir, const std::string& prefix,
               const std::function<void(const std::string&, std::vector<uint8_t>&)>& patch,
               const std::string& folder = "") {
    namespace fs = std::filesystem;
    // Without a folder name the prefix serves as one, so a call with an empty prefix has to give
    // its own folder. Calls that share a folder write over each other's files of the same name.
    fs::path out = fs::path(testing::TempDir()) / (folder.empty() ? prefix : folder);
    fs::create_directories(out / "interp");
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "interp")) {
        std::string name = entry.path().filename().string();
        // True for names that do not start with the prefix; an empty prefix lets every file
        // through. A class name as prefix also takes in its nested classes, whose file names
        // continue with a dollar sign.
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // The patch works on the bytes in place and is told the file name, so it can leave other
        // classes as they are; those are still copied, because the program may need them.
        patch(name, bytes);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the VM opens it.
        std::ofstream(out / "interp" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return out.string();
}

TEST(ForgedReferences, ARetGoesOnlyToAReturnPointAtItsDepth) {
    // viaFinally's finally is a subroutine ending in ret 2; as ret 0 it takes the method's int
    // argument for its return address, which the checker cannot tell from one.
    VmRunOptions options;
    options.classPath = patchedClasses(
        JSR_CLASSES_DIR, "ForgeRet", [](const std::string&, std::vector<uint8_t>& bytes) {
            // A9 is ret and the byte after it the local variable it reads. The count of exactly
            // one makes sure that no other place in the file happened to match and was changed
            // too.
            ASSERT_EQ(patchBytes(bytes, {0xA9, 0x02}, {0xA9, 0x00}), 1);
        });
    options.mainClass = "interp.ForgeRet";
    VmRunResult r = runVm(options);
    std::string output = programOutput(r.console);
    // 1 is inside an instruction; 23 follows a jsr at the same depth: the code goes on there.
    EXPECT_NE(
        output.find("ret: operand of the wrong kind\nret -> VirtualMachineError\nret -> 26\n"),
        std::string::npos)
        << output;
}

// Hands the program the reference of the running thread's first stack chunk as an int. The native
// has no arguments, so it only pushes its result. The program can then try to read, write and use
// the chunk as an object, although it is a real reference and not an invented number.
extern "C" void stackChunkNative() {
    nativePush(vmCurrentThread->firstChunk);
}

TEST(ForgedReferences, EveryUseOfAReferenceMadeFromAnIntFailsSafely) {
    // interp.Forge's forge methods (aconst_null, areturn) become iload_0, areturn and its
    // address method (iconst_0, ireturn) aload_0, ireturn: code the loader accepts, since it
    // does not check types.
    std::string dir = patchedClasses(
        JAVA_CLASSES_DIR, "Forge", [](const std::string& name, std::vector<uint8_t>& bytes) {
            if (name == "Forge.class") {
                // The four bytes in front are the code length, 2, which stands directly before the
                // instructions in a class file. They tie the match to whole methods of two bytes,
                // so the same opcodes inside longer code stay untouched. Old and new instructions
                // are equally long, so no length or offset has to change.
                ASSERT_EQ(patchBytes(bytes, {0, 0, 0, 2, 0x01, 0xB0}, {0, 0, 0, 2, 0x1A, 0xB0}), 7);
                ASSERT_EQ(patchBytes(bytes, {0, 0, 0, 2, 0x03, 0xAC}, {0, 0, 0, 2, 0x2A, 0xAC}), 1);
            }
        });
    VmRunOptions options;
    options.classPath = dir;
    options.mainClass = "interp.Forge";
    options.beforeRun = [] {
        // Bound in the hook because the class has to be loadable by then and the program must not
        // have called the method yet.
        ASSERT_TRUE(bindTestNative("interp/Forge", "()I+stackChunk", stackChunkNative));
    };
    VmRunResult r = runVm(options);
    std::string outcomes;
    std::istringstream lines(programOutput(r.console));
    for (std::string line; std::getline(lines, line);) {
        // Keeps just the outcome lines, so other prints of the program do not matter. The outcomes
        // are then compared as one text, which makes a missing, extra or reordered line fail as
        // well.
        if (line.find(" -> ") != std::string::npos) {
            outcomes += line + "\n";
        }
    }
    // A method of the receiver's own class with the same arguments is memory-safe to run.
    EXPECT_EQ(outcomes, "number as int[] -> VirtualMachineError\n"
                        "null as int[] -> NullPointerException\n"
                        "misaligned handle -> VirtualMachineError\n"
                        "byte[] as int[] -> VirtualMachineError\n"
                        "int[] as long[] -> VirtualMachineError\n"
                        "int[] as Object[] -> VirtualMachineError\n"
                        "Object[] as int[] -> VirtualMachineError\n"
                        "instance length -> VirtualMachineError\n"
                        "array as instance -> VirtualMachineError\n"
                        "smaller instance -> VirtualMachineError\n"
                        "vtable too short -> VirtualMachineError\n"
                        "other arguments -> VirtualMachineError\n"
                        "same arguments -> 42\n"
                        "number thrown -> VirtualMachineError\n"
                        "instance thrown -> VirtualMachineError\n"
                        "number locked -> VirtualMachineError\n"
                        "number cast -> VirtualMachineError\n"
                        "number stored -> VirtualMachineError\n"
                        "number called -> VirtualMachineError\n"
                        "int[] as String receiver -> VirtualMachineError\n"
                        "int[] as String argument -> VirtualMachineError\n"
                        "number to a native -> VirtualMachineError\n"
                        "stack chunk written -> VirtualMachineError\n"
                        "stack chunk read -> VirtualMachineError\n"
                        "stack chunk as instance -> VirtualMachineError\n"
                        "free handle -> VirtualMachineError\n"
                        "genuine round trip -> 11\n"
                        "scan -> true\n");
    // The message has to name the instruction and the forged value, which shows that the store was
    // refused by the reference check itself.
    EXPECT_NE(r.console.find("iastore: 0x12344 is not a reference"), std::string::npos);
}

// Gives the bare characters, without a length or a terminating zero, so a pattern also matches
// inside a longer constant such as a descriptor.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(HostileClasses, EachGivesItsJavaErrorAndTheVmGoesOn) {
    // Renames of equal length in the class files, and the forge methods made to answer their
    // argument (see Hostile.java).
    const std::vector<std::tuple<std::string, std::string, std::string>> renames = {
        {"Hostile.class", "interp/LikeStrngBuffer", "java/lang/StringBuffer"},
        {"Hostile.class", "interp/LikeStrng", "java/lang/String"},
        {"Hostile.class", "interp/LikeThred", "java/lang/Thread"},
        {"Hostile.class", "interp/LikeKwisLcduiImag", "org/kwis/msp/lcdui/Image"},
        {"Hostile.class", "interp/ConcreteOne", "interp/IfaceNumOne"},
        {"Hostile.class", "interp/ConcreteTwo", "interp/AbstractTwo"},
        {"ImplementsCls.class", "interp/ShapeIfc", "interp/ShapeCls"},
        {"SelfSupr.class", "interp/SuperOfS", "interp/SelfSupr"},
        {"CycleB.class", "interp/CycleZ", "interp/CycleA"},
        {"IfaceSuper.class", "interp/ClassSupr", "interp/IfaceSupr"},
    };
    VmRunOptions options;
    // The empty prefix copies all the class files, since the program uses many classes besides the
    // patched ones; that is why a folder is named at the end of the call.
    options.classPath = patchedClasses(
        JAVA_CLASSES_DIR, "",
        [&](const std::string& name, std::vector<uint8_t>& bytes) {
            // The order of the table matters: "interp/LikeStrng" is also the start of
            // "interp/LikeStrngBuffer". With the shorter name first, the longer one would already
            // be changed and its own rename would find nothing. Equal lengths are needed because
            // the length stored in front of each constant is not rewritten.
            for (const auto& [file, from, to] : renames) {
                if (name == file) {
                    // At least one match is enough, as a name may stand in several constants,
                    // alone or within descriptors. EXPECT lets the remaining renames go on, so one
                    // run reports every name that was not found.
                    EXPECT_GE(patchBytes(bytes, bytesOf(from), bytesOf(to)), 1) << from;
                }
            }
            if (name == "Hostile.class") {
                // The same two patterns as in the test of forged references, again tied to methods
                // of two bytes. The argument comes back unchanged under another type, which gives
                // the program its mistyped references.
                EXPECT_EQ(patchBytes(bytes, {0, 0, 0, 2, 0x01, 0xB0}, {0, 0, 0, 2, 0x1A, 0xB0}), 9);
                EXPECT_EQ(patchBytes(bytes, {0, 0, 0, 2, 0x03, 0xAC}, {0, 0, 0, 2, 0x2A, 0xAC}), 1);
            }
        },
        "hostile");
    options.mainClass = "interp.Hostile";
    options.heapBytes = 1u << 20;
    VmRunResult r = runVm(options);
    std::string outcomes;
    std::istringstream lines(programOutput(r.console));
    for (std::string line; std::getline(lines, line);) {
        // The last line has no arrow and is kept by its beginning: it shows that the VM still
        // works after all the refused classes and accesses.
        if (line.find(" -> ") != std::string::npos || line.rfind("still running", 0) == 0) {
            outcomes += line + "\n";
        }
    }
    EXPECT_EQ(outcomes, "own putfield on String -> VirtualMachineError\n"
                        "own getfield on String -> VirtualMachineError\n"
                        "own putfield on StringBuffer -> VirtualMachineError\n"
                        "own putfield on Thread -> VirtualMachineError\n"
                        "own getfield on Image -> VirtualMachineError\n"
                        "own putfield on Image -> VirtualMachineError\n"
                        "foreign putfield on String -> Error\n"
                        "foreign getfield on StringBuffer -> Error\n"
                        "foreign putfield on Thread -> Error\n"
                        "foreign putfield on Image -> Error\n"
                        "new of an interface -> InstantiationError\n"
                        "new of an abstract class -> InstantiationError\n"
                        "an interface that is a class -> "
                        "IncompatibleClassChangeError\n"
                        "invokeinterface on a non-implementer -> "
                        "IncompatibleClassChangeError\n"
                        "superclass itself -> VirtualMachineError\n"
                        "superclass cycle -> VirtualMachineError\n"
                        "interface as superclass -> IncompatibleClassChangeError\n"
                        "Class.forName of a name with a NUL -> ClassNotFoundException\n"
                        "still running 7 abc\n")
        << r.console;
}

} // namespace
