// Whole programs on the VM drawing through the Graphics natives into mutable images; what
// they drew is read back with getRGBPixels and printed by tests/platform/java/lcdui/Art.java
// (the box around what is not white, '#' black, '.' white, 'r' 'g' 'b' pure channels). Text is
// drawn with boxFont.so: 3 x 5 boxes (5 x 5 for Hangul), ascent 4, height 5.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "handset/services/fontlib.h"
#include "tests/platform/draw_cases.h"
#include "tests/vm/vm_run.h"

namespace {

// The sections of a program's output: "== name" lines followed by their text.
std::map<std::string, std::string> sections(const std::string& output) {
    std::map<std::string, std::string> out;
    std::istringstream in(output);
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            name = line.substr(3);
            out[name];
        } else if (!name.empty()) {
            out[name] += line + "\n";
        }
    }
    return out;
}

std::map<std::string, std::string> runSections(const std::string& mainClass) {
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = mainClass;
    o.heapBytes = 2u << 20;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    auto s = sections(programOutput(r.console));
    EXPECT_TRUE(s.count("end")) << r.console;
    return s;
}

TEST(GraphicsNatives, EveryPrimitiveAnchorClipAndTranslateCase) {
    auto s = runSections("lcdui.DrawCases");
    for (const draw_cases::Drawn& d : draw_cases::kDrawCases) {
        ASSERT_TRUE(s.count(d.name)) << d.name;
        EXPECT_EQ(s[d.name], d.art) << d.name;
    }
    // A negative extent is the same arc from its other end; an extent of Integer.MIN_VALUE
    // (which has no positive int) is a full turn.
    EXPECT_EQ(s["arc negative extent"], s["arc positive extent"]);
    EXPECT_EQ(s["arc min extent"], s["arc circle"]);
}

} // namespace
