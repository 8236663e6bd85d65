/*
 * Runs cmdlineRead over a table of argument lists and compares the status, the settings and the
 * library name with what each row expects. A helper builds an argv like the one main receives and
 * returns the result together with the settings that call filled. Refused command lines have their
 * settings checked too, so the table also shows what a failed read leaves behind. Two smaller
 * tests cover the flag that marks a given heap size and the option scan, which returns the index
 * of the main class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset/startup.h"

namespace {

struct Parsed {
    CmdlineResult result;
    StartupSettings settings;
};

// Takes the arguments by value, so argv can point at writable strings that live for the whole
// call. The settings are new each time, so one row cannot influence the next.
Parsed parse(std::vector<std::string> args) {
    // The program name takes index 0, so the arguments under test begin at 1.
    args.insert(args.begin(), "Handemu");
    std::vector<char*> argv;
    // The loop must go by reference: pointers into copies would dangle. args is not resized after
    // this, so the pointers stay valid.
    for (std::string& a : args) argv.push_back(a.data());
    // Closes the list as main's argv is closed; the count passed below leaves it out.
    argv.push_back(nullptr);
    Parsed p;
    p.result = cmdlineRead(static_cast<int>(args.size()), argv.data(), p.settings);
    return p;
}

// One command line with the outcome expected of it. The name appears in the trace when a check
// fails.
struct Case {
    const char* name;
    std::vector<std::string> args;
    CmdlineStatus status;
    // argumentText is what follows the main class joined with single spaces, less a -TCKREPEAT in
    // last place.
    std::string mainClass, classPath, argumentText;
    // In bytes, while the option is in KB: 90 becomes 90 * 1024 = 92160. The default is 524288,
    // which a refused size leaves in place.
    int32_t heapSize;
    std::string skinPath;
    std::string dll; // "" when none
};

const std::string kDefaultSkin = "./WIPISkines/default.skin";

// The limits are tested from both sides. Heap sizes of 90 and 1228 KB pass, 89 and 1229 do not.
// For the arguments, 255 characters fit, while 128 + 1 for the space + 127 = 256 are refused.
// Options may stand after the main class: they are then applied and also remain in the argument
// text, as -HEAPSIZE=600 shows.
const Case kCases[] = {
    {"no arguments open the launcher",
     {},
     CmdlineStatus::Launcher,
     "",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"a single argument is ignored",
     {"Main"},
     CmdlineStatus::Launcher,
     "",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"class path and main class",
     {"-classpath", "app.jar", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "app.jar",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"the class path may begin with a dash",
     {"-classpath", "-odd.jar", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "-odd.jar",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"a trailing -TCKREPEAT is dropped",
     {"Main", "a", "b", "-TCKREPEAT"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "a b",
     524288,
     kDefaultSkin,
     ""},
    {"the first plain argument is the main class",
     {"x", "Main", "-TCKREPEAT"},
     CmdlineStatus::Ok,
     "x",
     "",
     "Main",
     524288,
     kDefaultSkin,
     ""},
    {"-TCKREPEAT alone after the main class",
     {"Main", "-TCKREPEAT"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"-TCKREPEAT elsewhere is an argument",
     {"Main", "-TCKREPEAT", "z"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "-TCKREPEAT z",
     524288,
     kDefaultSkin,
     ""},
    {"an option after the main class is applied and passed on",
     {"Main", "-HEAPSIZE=600", "x"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "-HEAPSIZE=600 x",
     600 * 1024,
     kDefaultSkin,
     ""},
    {"90 KB is accepted",
     {"-HEAPSIZE=90", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     92160,
     kDefaultSkin,
     ""},
    {"89 KB is refused",
     {"-HEAPSIZE=89", "Main"},
     CmdlineStatus::HeapTooSmall,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"the last heap size wins",
     {"-HEAPSIZE=600", "-HEAPSIZE=700", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     700 * 1024,
     kDefaultSkin,
     ""},
    {"every heap size is checked",
     {"-HEAPSIZE=89", "-HEAPSIZE=700", "Main"},
     CmdlineStatus::HeapTooSmall,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"a heap size without digits is 0",
     {"-HEAPSIZE=abc", "Main"},
     CmdlineStatus::HeapTooSmall,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"a negative heap size is refused",
     {"-HEAPSIZE=-600", "Main"},
     CmdlineStatus::HeapTooSmall,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"the leading number counts",
     {"-HEAPSIZE=+100KB", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     102400,
     kDefaultSkin,
     ""},
    {"the largest heap the array holds",
     {"-HEAPSIZE=1228", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     1228 * 1024,
     kDefaultSkin,
     ""},
    {"a heap above the array is refused",
     {"-HEAPSIZE=1229", "Main"},
     CmdlineStatus::HeapTooLarge,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"a huge heap does not wrap",
     {"-HEAPSIZE=99999999999999999999", "Main"},
     CmdlineStatus::HeapTooLarge,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"the first skin wins",
     {"-SKIN=a.skin", "Main", "-SKIN=b.skin"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "-SKIN=b.skin",
     524288,
     "a.skin",
     ""},
    {"the first library counts",
     {"-DLL=one.so", "-DLL=two.so", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     "one.so"},
    {"prefixes are case-sensitive",
     {"-heapsize=10", "-skin=x", "Main"},
     CmdlineStatus::Ok,
     "Main",
     "",
     "",
     524288,
     kDefaultSkin,
     ""},
    {"no main class",
     {"-HEAPSIZE=600", "-SKIN=x.skin"},
     CmdlineStatus::NoMainClass,
     "",
     "",
     "",
     600 * 1024,
     "x.skin",
     ""},
    {"-classpath without its value",
     {"-SKIN=x.skin", "-classpath"},
     CmdlineStatus::NoMainClass,
     "",
     "",
     "",
     524288,
     "x.skin",
     ""},
    {"255 characters of arguments fit",
     {"Main", std::string(255, 'a')},
     CmdlineStatus::Ok,
     "Main",
     "",
     std::string(255, 'a'),
     524288,
     kDefaultSkin,
     ""},
    {"256 characters of arguments are refused",
     {"Main", std::string(128, 'a'), std::string(127, 'b')},
     CmdlineStatus::ArgumentsTooLong,
     "Main",
     "",
     std::string(128, 'a') + " " + std::string(127, 'b'),
     524288,
     kDefaultSkin,
     ""},
    {"a skin path of 256 characters is refused",
     {"-SKIN=" + std::string(256, 's'), "Main"},
     CmdlineStatus::SkinPathTooLong,
     "Main",
     "",
     "",
     524288,
     std::string(256, 's'),
     ""},
};

TEST(Cmdline, ReadsEveryCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result.status, c.status);
        // Launcher mode must go with the Launcher status and no other, so a refused command line
        // does not open the launcher.
        EXPECT_EQ(p.settings.launcherMode, c.status == CmdlineStatus::Launcher);
        EXPECT_EQ(p.settings.mainClass, c.mainClass);
        EXPECT_EQ(p.settings.classPath, c.classPath);
        // For the other statuses the argument text is left unchecked, so the empty string in those
        // rows is no promise about it.
        if (c.status == CmdlineStatus::Ok || c.status == CmdlineStatus::ArgumentsTooLong) {
            EXPECT_EQ(p.settings.argumentText, c.argumentText);
        }
        // With 89 followed by 700 the value stays 524288: a valid size after a refused one is not
        // applied. A missing main class, by contrast, keeps the 600 KB that was read.
        EXPECT_EQ(p.settings.heapSize, c.heapSize);
        // A path that is too long is still stored, as the row with 256 characters expects.
        EXPECT_EQ(p.settings.skinPath, c.skinPath);
        EXPECT_EQ(p.result.hasDll, !c.dll.empty());
        EXPECT_EQ(p.result.dllName, c.dll);
    }
}

// The size alone cannot tell a default from a request, since -HEAPSIZE=512 would also give 524288;
// the flag can.
TEST(Cmdline, HeapOptionMarksTheHeapAsGiven) {
    EXPECT_TRUE(parse({"-HEAPSIZE=600", "Main"}).settings.heapSizeGiven);
    EXPECT_FALSE(parse({"-classpath", "a.jar", "Main"}).settings.heapSizeGiven);
}

TEST(Cmdline, ScanStopsAtTheMainClass) {
    // Main stands at index 4, counting the program name as 0. The unknown -X is passed over
    // without ending the scan.
    std::vector<std::string> args = {"Handemu", "-classpath", "a.jar", "-X",
                                     "Main",    "-classpath", "b.jar"};
    std::vector<char*> argv;
    // No closing null is added here, so argv.size() is itself the argument count.
    for (std::string& a : args) argv.push_back(a.data());
    StartupSettings s;
    EXPECT_EQ(cmdlineScanOptions(static_cast<int>(argv.size()), argv.data(), s), 4);
    EXPECT_EQ(s.classPath, "a.jar"); // a -classpath after the main class is the program's
}

} // namespace
