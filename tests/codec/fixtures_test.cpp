/*
 * Rebuilds each fixture in memory and compares it with the committed image, then decodes the
 * committed bytes and compares the whole result block with the golden file.
 */
#include "tests/codec/codec_harness.h"
#include "tests/codec/fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace codec_test;

// The committed images are what their generators make, and decode to the committed frames.
TEST(Fixtures, GeneratorsMakeTheCommittedFilesWhichDecodeToTheGoldenFrames) {
    for (const Fixture& f : fixtures()) {
        const Bytes committed = readFile(fixturePath(f.name));
        EXPECT_EQ(committed, f.bytes)
            << f.name << ": run codec_make_fixtures after changing its generator";
        Decoded d = decodeImage(committed, f.width, f.height);
        if (!f.decodes) {
            // An image that must fail has no golden frame, so the loop moves on before reading
            // one.
            EXPECT_EQ(d.open.result, 1) << f.name;
            EXPECT_EQ(d.result, 0) << f.name;
            continue;
        }
        EXPECT_GT(d.result, 0) << f.name;
        EXPECT_EQ(d.block, readFile(goldenPath(f.name))) << f.name;
    }
}

} // namespace
