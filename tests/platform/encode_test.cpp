// encodeImage writes BMP files that ImageMagick opens with the pixels getRGBPixels reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/lcdui_natives.h"
#include "tests/vm/vm_run.h"

namespace {

struct Encoded {
    std::vector<uint8_t> bmp;
    int32_t width, height;
    std::vector<uint32_t> rgb;
};
std::map<std::string, Encoded> files;

void nativeFile() {
    lcdui::NativeArgs a(5, false);
    char name[32];
    Ref bmp = a.ref(1), rgb = a.ref(4);
    Encoded e{{}, a.i(2), a.i(3), {}};
    if (bmp)
        e.bmp.assign(arrayElements<uint8_t>(bmp), arrayElements<uint8_t>(bmp) + arrayLength(bmp));
    e.rgb.assign(arrayElements<uint32_t>(rgb), arrayElements<uint32_t>(rgb) + arrayLength(rgb));
    files[rvk_stringToCString(a.ref(0), name, sizeof name)] = e;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    if (p) pclose(p);
    return out;
}

TEST(EncodeImage, ImageMagickOpensTheFilesWithTheSamePixels) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui.Encode";
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("lcdui/Encode", "(Ljava/lang/String;[BII[I)V+file", nativeFile));
    };
    VmRunResult r = runVm(o);
    ASSERT_EQ(files.size(), 2u) << r.console;
    for (const auto& [name, e] : files) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TEST_OUTPUT_DIR) + "/encoded_" + name + ".bmp";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(e.bmp.data()), std::streamsize(e.bmp.size()));
        const size_t rowBytes = (3 * size_t(e.width) + 3) & ~size_t(3);
        EXPECT_EQ(e.bmp.size(), 54 + rowBytes * e.height);
        // A Windows 3 bitmap (40-byte information header) of the area.
        EXPECT_EQ(run("identify -format '%m %wx%h' " + path),
                  "BMP3 " + std::to_string(e.width) + "x" + std::to_string(e.height));
        const std::string raw = run("convert " + path + " -depth 8 rgb:-");
        ASSERT_EQ(raw.size(), size_t(e.width) * e.height * 3);
        for (size_t i = 0; i < e.rgb.size(); i++) {
            const uint32_t got = uint32_t(uint8_t(raw[3 * i])) << 16 |
                                 uint32_t(uint8_t(raw[3 * i + 1])) << 8 | uint8_t(raw[3 * i + 2]);
            ASSERT_EQ(got, e.rgb[i]) << "pixel " << i % e.width << "," << i / e.width;
        }
    }
}

} // namespace
