// The differential suite: every program under java/diff runs from the same class files on
// the VM and on the JDK's interpreter (java -Xint), and prints the same text.
//
// Intended differences, which the programs stay clear of:
// - a static initialiser that failed runs again at the next use here; the JDK throws
//   NoClassDefFoundError instead (and wraps non-Error failures in ExceptionInInitializerError,
//   where this VM throws a java/lang/Error);
// - the VM traces every exception on the console (removed by programOutput), the JDK prints
//   uncaught ones to standard error;
// - Object.hashCode and identityHashCode are the reference itself;
// - Double.toString and Float.toString write twenty decimals or a padded exponent form (the
//   programs print the bits of doubles instead); String.indexOf of an empty string from the
//   end or beyond answers -1, and String.getChars into a short array throws
//   ArrayIndexOutOfBoundsException (tests/vm/thread_test.cpp checks those answers);
// - exception messages are not compared (the natives' exceptions have none);
// - time zones know their current rules only, so the programs use dates under them;
//   Character knows ISO Latin-1 and the handset's common blocks, not all of Unicode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/vm/vm_run.h"

namespace {

struct JdkRun {
    std::string output;
    int status = -1; // as pclose answers it: 0 when java ended normally with 0
};

JdkRun runJdk(const std::string& classesDir, const std::string& mainClass) {
    // The handset's default zone; English names of days and months in both runs.
    std::string command = std::string(JAVA_BINARY) +
                          " -Xint -Duser.timezone=Asia/Seoul -Duser.language=en"
                          " -Duser.country=US -cp " +
                          classesDir + " " + mainClass;
    JdkRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        run.output = "(java did not start)";
        return run;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
        run.output.append(buffer, n);
    }
    run.status = pclose(p);
    // The VM's console drops empty lines; so does the comparison.
    run.output = programOutput(run.output);
    return run;
}

void expectSameOutput(const std::string& classesDir, const char* program) {
    std::string mainClass = std::string("diff.") + program;
    // A JDK that failed (a program it cannot run, an uncaught exception) makes no reference.
    JdkRun jdk = runJdk(classesDir, mainClass);
    ASSERT_EQ(jdk.status, 0) << jdk.output;
    const std::string& expected = jdk.output;
    ASSERT_FALSE(expected.empty());
    VmRunOptions options;
    options.classPath = classesDir;
    options.mainClass = mainClass;
    options.heapBytes = 512 * 1024;
    VmRunResult run = runVm(options);
    ASSERT_TRUE(run.booted) << run.console;
    EXPECT_EQ(programOutput(run.console), expected);
}

class Differential : public ::testing::TestWithParam<const char*> {};

TEST_P(Differential, SameOutputAsTheJdkInterpreter) {
    expectSameOutput(JAVA_CLASSES_DIR, GetParam());
}

// The same programs compiled with finally blocks as jsr/ret subroutines.
class DifferentialSubroutines : public ::testing::TestWithParam<const char*> {};

TEST_P(DifferentialSubroutines, SameOutputAsTheJdkInterpreter) {
    expectSameOutput(JSR_CLASSES_DIR, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Programs, Differential,
                         ::testing::Values("IntArith", "LongArith", "FloatConv", "Switches",
                                           "Finally", "Arrays", "Dispatch", "ClinitOrder",
                                           "SyncExceptions", "Recursion", "Monitors", "Wide",
                                           "Evolved", "StringOps", "StringBufferOps", "NumberOps",
                                           "CharacterOps", "MathOps", "VectorOps", "HashtableOps",
                                           "RandomOps", "CalendarOps", "DateOps", "StreamOps",
                                           "ThreadOps", "ArrayClasses", "Paired"));
INSTANTIATE_TEST_SUITE_P(Programs, DifferentialSubroutines,
                         ::testing::Values("Finally", "SyncExceptions"));

} // namespace
