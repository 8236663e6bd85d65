// encodeImage writes BMP files that ImageMagick opens with the pixels getRGBPixels reads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/lcdui_natives.h"
#include "tests/platform/bmp_check.h"
#include "tests/vm/vm_run.h"

namespace {

struct Encoded {
    std::vector<uint8_t> bmp;
    int32_t width, height;
    std::vector<uint32_t> rgb;
};
// The map is keyed by the name the Java program passes, so a second call with the same name
// replaces the first entry. The count of two checked after the run therefore also demands two
// different names.
std::map<std::string, Encoded> files;

void nativeFile() {
    // The five slots follow the signature bound below: name, BMP bytes, width, height and pixels.
    lcdui::NativeArgs a(5, false);
    char name[32];
    Ref bmp = a.ref(1), rgb = a.ref(4);
    Encoded e{{}, a.i(2), a.i(3), {}};
    // A null array leaves e.bmp empty, and the check after the run then gets no bytes.
    if (bmp)
        e.bmp.assign(arrayElements<uint8_t>(bmp), arrayElements<uint8_t>(bmp) + arrayLength(bmp));
    e.rgb.assign(arrayElements<uint32_t>(rgb), arrayElements<uint32_t>(rgb) + arrayLength(rgb));
    files[rvk_stringToCString(a.ref(0), name, sizeof name)] = e;
}

TEST(EncodeImage, ImageMagickOpensTheFilesWithTheSamePixels) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui.Encode";
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("lcdui/Encode", "(Ljava/lang/String;[BII[I)V+file", nativeFile));
    };
    VmRunResult r = runVm(o);
    // Without this count, a run that never reached the native would pass with an empty loop.
    ASSERT_EQ(files.size(), 2u) << r.console;
    for (const auto& [name, e] : files) {
        SCOPED_TRACE(name);
        expectBmpOpensWith(std::string(TEST_OUTPUT_DIR) + "/encoded_" + name + ".bmp", e.bmp,
                           e.width, e.height, e.rgb);
    }
}

} // namespace
