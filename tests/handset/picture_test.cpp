// Handset pictures: 24-bit BMPs read as the BMP Suite's reference renders them, everything else
// refused without a fault, and our writer read back unchanged.
#include "handset/skin_picture.h"
#include "tests/handset/scratch_dir.h"
#include "tests/support/needs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Decodes BMP files through bmpReadFile into a SkinPicture and holds the result against an image
// loaded by Qt, against what the file's name promises, or against the pixels given to
// bmpWriteFile. The two tests over the suite go through HM_NEED before they touch its folder,
// while the round trip makes its own file in a ScratchDir. Pixels are 32-bit words with alpha on
// top, stored row by row from the top of the picture.
const fs::path kSuite = fs::path(HANDEMU_TESTDATA) / "bmpsuite";

// A size mismatch leaves this function at once, so the loops index both images within the same
// bounds. Alpha is masked off, and differing pixels are counted to give one failure instead of
// thousands.
void expectLooksLikeReference(const SkinPicture& picture, const QImage& reference) {
    ASSERT_EQ(picture.width, reference.width());
    ASSERT_EQ(picture.height, reference.height());
    int differing = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixels[y * picture.width + x] & 0xFFFFFF) !=
                (reference.pixel(x, y) & 0xFFFFFF))
                ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(SkinPicture, BmpSuite24BitFilesMatchTheReference) {
    HM_NEED(fs::exists(kSuite), "no BMP Suite at " << kSuite);
    QImage reference(QString::fromStdString((kSuite / "reference/rgb24.png").string()));
    ASSERT_FALSE(reference.isNull());
    // The same picture with a palette before the pixels, a larger palette, and colour profiles.
    for (const char* name : {"g/rgb24.bmp", "g/rgb24pal.bmp", "q/rgb24largepal.bmp",
                             "q/rgb24prof.bmp", "q/rgb24lprof.bmp"}) {
        SCOPED_TRACE(name);
        SkinPicture picture;
        ASSERT_TRUE(bmpReadFile((kSuite / name).string().c_str(), picture));
        expectLooksLikeReference(picture, reference);
    }
}

TEST(SkinPicture, EverythingElseIsRefused) {
    HM_NEED(fs::exists(kSuite), "no BMP Suite at " << kSuite);
    int read = 0, refused = 0;
    for (const char* dir : {"g", "q", "b"}) {
        for (const auto& entry : fs::directory_iterator(kSuite / dir)) {
            std::string name = entry.path().filename().string();
            SkinPicture picture;
            bool ok = bmpReadFile(entry.path().string().c_str(), picture);
            // rfind with position 0 matches a prefix only: "rgb24pal.bmp" counts as readable,
            // while an rgb24 name that mentions jpeg, png or rle must be refused.
            bool rgb24 = name.rfind("rgb24", 0) == 0 && name.find("jpeg") == std::string::npos &&
                         name.find("png") == std::string::npos &&
                         name.find("rle") == std::string::npos;
            // Files in "b" must be refused even under an rgb24 name.
            if (std::string(dir) == "b") rgb24 = false;
            EXPECT_EQ(ok, rgb24) << dir << "/" << name;
            (ok ? read : refused)++;
        }
    }
    // The lower bounds keep the test from passing on empty folders, where the loop would check
    // nothing.
    EXPECT_GT(refused, 50);
    EXPECT_GE(read, 6);
}

TEST(SkinPicture, WriterAndReaderAgree) {
    SkinPicture picture;
    picture.width = 5; // rows of 15 bytes need padding
    picture.height = 3;
    // The largest product, 14 x 0x0A1B2C = 0x8D7C68, stays below the alpha byte. The three colour
    // bytes differ, so swapped channels would show.
    for (int i = 0; i < 15; ++i) picture.pixels.push_back(0xFF000000u | uint32_t(i) * 0x0A1B2Cu);
    ScratchDir dir;
    fs::path file = dir / "roundtrip.bmp";
    ASSERT_TRUE(bmpWriteFile(file.string().c_str(), picture));
    SkinPicture back;
    ASSERT_TRUE(bmpReadFile(file.string().c_str(), back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(back.pixels[i], picture.pixels[i] | 0xFF000000u);
    EXPECT_FALSE(bmpReadFile("/nonexistent/picture.bmp", back));
}

} // namespace
