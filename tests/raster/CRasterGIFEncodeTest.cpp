/*
 * Encodes CRaster images of 1, 4, 8 and 24 bits to GIF and checks the written blocks, the sizes
 * each compressor option produces, the errors on refused or failed writes, and that pictures read
 * back unchanged. The byte-level tests encode through EncodeToBytes and read the blocks through
 * ParseLayout; the round trips go through Save and Load or DecodeFrame. A 24-bit picture is
 * written as tiles of at most 17 by 15, each with its own 256-entry table, so it reads back at 24
 * bits unless one tile covers it, which comes back as that 8-bit tile. The checks against
 * ImageMagick and Pillow run only where those tools are installed.
 */
#include <gtest/gtest.h>

#include <array>

#include "CRasterGIF.h"
#include "CodecTestSupport.h"
#include "GifTestSupport.h"
#include "TempDir.h"

using namespace codectest;
using namespace giftest;

namespace {

TEST(CRasterGIF, WritesTheLayoutOfEachDepth) {
    struct Case {
        uint32_t bpp;
        int screenFlags, minCodeSize;
    };
    // In the GIF screen flags the high bit marks a global table and the low three bits give its
    // size as 2^(n+1): 0x80 gives 2 entries, 0xB3 gives 16 and 0xF7 gives 256. The minimum code
    // size follows the depth, but GIF allows no less than 2, so 1 bit gives 2.
    for (const Case& c : {Case{1, 0x80, 2}, Case{4, 0xB3, 4}, Case{8, 0xF7, 8}}) {
        CRaster image(5, 3, c.bpp, FORMAT_GIF);
        PaintPattern(image);
        const GifLayout layout = ParseLayout(EncodeToBytes(image));
        EXPECT_EQ(layout.screenFlags, c.screenFlags);
        ASSERT_EQ(layout.images.size(), 1u);
        EXPECT_EQ(layout.images[0].minCodeSize, c.minCodeSize);
        // Flags 0 mean the image uses the global table and is not interlaced.
        EXPECT_EQ(layout.images[0].flags, 0);
        EXPECT_TRUE(layout.trailer);
        // Without transparent index: flags bit 0 clear and index byte 0xFF.
        ASSERT_EQ(layout.controls.size(), 1u);
        EXPECT_EQ(layout.controls[0], std::make_pair(0, 0xFF));
    }
    CRaster transparent(5, 3, 8, FORMAT_GIF);
    // With a transparent index set, the control block has bit 0 set and carries index 9.
    transparent.SetTransIndex(9);
    EXPECT_EQ(ParseLayout(EncodeToBytes(transparent)).controls[0], std::make_pair(1, 9));
}

TEST(CRasterGIF, WritesTrueColourAsTiles) {
    CRaster image(40, 20, 24, FORMAT_GIF);
    PaintPattern(image);
    const GifLayout layout = ParseLayout(EncodeToBytes(image));
    // The screen has no global table, so its high bit is clear.
    EXPECT_EQ(layout.screenFlags, 0x11);
    // Tiles of 17 by 15 go left to right, then top to bottom, over a 40 by 20 screen: columns
    // start at 0, 17 and 34, the last 6 wide; rows start at 0 and 15, the last 5 high.
    const std::vector<std::array<int, 4>> expected = {{0, 0, 17, 15},  {17, 0, 17, 15},
                                                      {34, 0, 6, 15},  {0, 15, 17, 5},
                                                      {17, 15, 17, 5}, {34, 15, 6, 5}};
    ASSERT_EQ(layout.images.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const GifLayout::Block& b = layout.images[i];
        EXPECT_EQ((std::array<int, 4>{b.left, b.top, b.width, b.height}), expected[i]) << i;
        // 0x87 is a local table of 256 entries with no interlacing, one table per tile.
        EXPECT_EQ(b.flags, 0x87);
        EXPECT_EQ(b.minCodeSize, 8);
    }
}

// Every 24-bit picture comes back pixel for pixel with each compressor, on both sides of a
// tile's width and height and larger: one tile as that 8-bit tile, more as a 24-bit picture. A
// transparent colour comes back too.
TEST(CRasterGIF, TrueColourPicturesReadBackAtAnySize) {
    // The sizes sit on both sides of the 17 by 15 tile, for example 16 by 16 is one pixel too high
    // and 18 by 14 one too wide, and 100 by 73 needs many tiles.
    const std::array<uint32_t, 2> sizes[] = {{1, 1},   {16, 14}, {17, 15}, {16, 16},
                                             {18, 14}, {18, 16}, {1, 40},  {17, 40},
                                             {40, 1},  {40, 15}, {100, 73}};
    for (const auto& [width, height] : sizes) {
        for (uint32_t option : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", option " +
                         std::to_string(option));
            CRaster image(width, height, 24, FORMAT_GIF);
            PaintPattern(image, 7 + option);
            image.SetCodecOption(option);
            const bool transparent = option == 1;
            // Option 1 also makes the colour of pixel (0, 0) transparent at index 0; the other
            // options must report index -1.
            const RGBQUAD clear = image.GetPixelColor(0, 0);
            if (transparent) {
                image.SetTransIndex(0);
                image.SetTransColor(clear);
            }
            CRaster back;
            ASSERT_TRUE(DecodeFrame(back, EncodeToBytes(image))) << back.GetLastError();
            EXPECT_EQ(back.GetWidth(), width);
            EXPECT_EQ(back.GetHeight(), height);
            // A picture within one tile, such as 16 by 14, is a single frame and comes back at 8
            // bits; 18 by 14 needs two tiles and comes back at 24 bits.
            EXPECT_EQ(back.GetBpp(), width <= 17 && height <= 15 ? 8u : 24u);
            EXPECT_EQ(TopDownRgb(back), TopDownRgb(image));
            EXPECT_EQ(back.GetTransIndex(), transparent ? 0 : -1);
            if (transparent) {
                EXPECT_EQ(Rgb(back.GetTransparentColor()), Rgb(clear));
            }
        }
    }
}

TEST(CRasterGIF, RunLengthCodesShrinkRunsOnly) {
    CRaster uniform(100, 100, 8, FORMAT_GIF);
    uniform.Clear(7);
    uniform.SetCodecOption(1);
    const size_t plain = EncodeToBytes(uniform).size();
    uniform.SetCodecOption(0);
    // For a single-colour picture, option 0 must write less than a tenth of what option 1 writes.
    EXPECT_LT(EncodeToBytes(uniform).size() * 10, plain);
    // Neighbouring pixels that always differ: one 9-bit code per pixel (the run-length coder
    // clears before the width grows), a clear code every 254 codes, 255-byte sub-blocks.
    CRaster noisy(100, 100, 8, FORMAT_GIF);
    for (int32_t y = 0; y < 100; ++y) {
        // The index is x + 3y truncated to a byte, so horizontal neighbours always differ by 1 and
        // no run forms.
        for (int32_t x = 0; x < 100; ++x) noisy.SetPixelIndex(x, y, uint8_t(x + y * 3));
    }
    noisy.SetCodecOption(0);
    // Fixed bytes: 13 for the header and screen, 768 for the 256-colour global table, 8 for the
    // control block, 10 for the image descriptor, then one each for the minimum code size, the
    // block terminator and the trailer.
    const double header = 13 + 768 + 8 + 10 + 1 + 1 + 1;
    // 10000 pixel codes plus one clear code for every 254 of them.
    const double codes = 10000 * 255.0 / 254.0;
    // 1 %: the last sub-block and the few codes around the clears are not counted exactly.
    EXPECT_NEAR(double(EncodeToBytes(noisy).size()), header + codes * 9 / 8 * 256 / 255,
                codes * 9 / 8 * 0.01);
}

TEST(CRasterGIF, RefusesWhatItCannotWrite) {
    // 70000 does not fit the 16-bit width field of a GIF.
    CRaster wide(70000, 1, 1, FORMAT_GIF);
    CRasterMemoryStream stream;
    ASSERT_TRUE(stream.Open());
    EXPECT_FALSE(wide.Encode(&stream, FORMAT_GIF));
    EXPECT_STREQ(wide.GetLastError(), "GIF image too large");
    CRaster empty;
    EXPECT_FALSE(empty.Encode(&stream, FORMAT_GIF));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
}

TEST(CRasterGIF, FailedWriteFailsTheEncode) {
    for (uint32_t bpp : {8u, 24u}) {
        for (uint32_t option : {0u, 1u, 2u}) {
            CRaster image(40, 30, bpp, FORMAT_GIF);
            PaintPattern(image);
            image.SetCodecOption(option);
            // Each limit is smaller than the file for every depth and option, so a write fails at
            // some point, from the very first byte (0) to well into the image data (1500).
            for (size_t room : {0u, 12u, 800u, 1500u}) {
                CLimitedStream stream(room);
                EXPECT_FALSE(image.Encode(&stream, FORMAT_GIF))
                    << bpp << " " << option << " " << room;
                EXPECT_STREQ(image.GetLastError(), "Write Error in GIF file");
            }
        }
    }
}

struct RoundTripCase {
    uint32_t bpp, width, height, option;
};

class CRasterGIFRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CRasterGIFRoundTrip, ThroughTheDispatch) {
    const RoundTripCase c = GetParam();
    TempDir dir;
    const std::string file = dir.File("round.gif");
    // The image is made with no format, so the format passed to Save decides the output.
    CRaster image(c.width, c.height, c.bpp, FORMAT_UNKNOWN);
    PaintPattern(image, c.option + 2);
    image.SetCodecOption(c.option);
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_GIF)) << image.GetLastError();
    // The file is loaded once with the format named and once left for Load to detect, and both
    // must report GIF.
    for (uint32_t id : {uint32_t{FORMAT_GIF}, uint32_t{FORMAT_UNKNOWN}}) {
        CRaster back;
        ASSERT_TRUE(back.Load(file.c_str(), id)) << back.GetLastError();
        EXPECT_EQ(back.GetType(), uint32_t{FORMAT_GIF});
        EXPECT_EQ(back.GetWidth(), c.width);
        EXPECT_EQ(back.GetHeight(), c.height);
        // A 24-bit image of one tile is one frame: it comes back as that 8-bit tile.
        const bool oneTile = c.bpp == 24 && c.width <= 17 && c.height <= 15;
        EXPECT_EQ(back.GetBpp(), oneTile ? 8u : c.bpp);
        EXPECT_EQ(TopDownRgb(back), TopDownRgb(image));
        // Indexed images must also keep their palette indices, not just their colours.
        if (c.bpp <= 8) {
            EXPECT_EQ(Indices(back), Indices(image));
        }
    }
}

// The 24-bit pictures of 10 × 40 and 45 × 9 have a first tile as wide or as high as the screen:
// they are mosaics all the same.
INSTANTIATE_TEST_SUITE_P(
    DepthsAndCompressors, CRasterGIFRoundTrip,
    ::testing::Values(RoundTripCase{1, 13, 7, 0}, RoundTripCase{1, 13, 7, 1},
                      RoundTripCase{1, 13, 7, 2}, RoundTripCase{4, 13, 7, 0},
                      RoundTripCase{4, 13, 7, 1}, RoundTripCase{4, 13, 7, 2},
                      RoundTripCase{8, 97, 71, 0}, RoundTripCase{8, 97, 71, 1},
                      RoundTripCase{8, 97, 71, 2}, RoundTripCase{24, 40, 20, 0},
                      RoundTripCase{24, 40, 20, 2}, RoundTripCase{24, 10, 40, 1},
                      RoundTripCase{24, 45, 9, 0}, RoundTripCase{24, 17, 15, 0}));

// Pillow's palette indices of a file's first frame, or empty on failure.
Bytes PillowIndices(const std::string& file, const std::string& rawOut) {
    // Pillow's assertion that the image is paletted makes the run fail when it is not, so the
    // function returns empty bytes and the comparison fails.
    const std::string script = "from PIL import Image; im = Image.open('" + file +
                               "'); assert im.mode == 'P', im.mode; open('" + rawOut +
                               "', 'wb').write(im.tobytes())";
    if (!external::Run(external::PillowPython() + " -c \"" + script + "\"")) return {};
    return ReadFile(rawOut);
}

class CRasterGIFTools : public ::testing::TestWithParam<RoundTripCase> {};

// Each compressor writes files that giflib-compatible readers decode to the same indices and
// colours; 24-bit mosaics composite to the same picture.
TEST_P(CRasterGIFTools, ReadWhatIsWritten) {
    const bool magick = external::HaveImageMagick();
    const bool pillow = !external::PillowPython().empty();
    // With neither tool installed, nothing can be checked and the test is skipped.
    if (!magick && !pillow) GTEST_SKIP() << "neither ImageMagick nor Pillow installed";
    const RoundTripCase c = GetParam();
    TempDir dir;
    const std::string file = dir.File("ours.gif");
    CRaster image(c.width, c.height, c.bpp, FORMAT_UNKNOWN);
    PaintPattern(image, 5);
    image.SetCodecOption(c.option);
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_GIF));
    // Indexed files are one frame: compare the indices and the colours directly.
    if (c.bpp <= 8) {
        if (pillow) {
            Bytes indices;
            for (const auto& row : Indices(image))
                indices.insert(indices.end(), row.begin(), row.end());
            EXPECT_EQ(PillowIndices(file, dir.File("p.idx")), indices);
            EXPECT_EQ(PillowRgb(file, dir.File("p.rgb")), TopDownRgb(image));
        }
        if (magick) {
            EXPECT_EQ(MagickRgb(file, dir.File("m.rgb")), TopDownRgb(image));
        }
        return;
    }
    if (magick) {
        // -flatten composites every tile onto one picture, which must equal the whole 24-bit
        // image.
        ASSERT_TRUE(external::Run(external::kConvert + " '" + file + "' -flatten -depth 8 rgb:'" +
                                  dir.File("m.rgb") + "'"));
        EXPECT_EQ(ReadFile(dir.File("m.rgb")), TopDownRgb(image));
    }
    if (pillow) {
        // The test expects the last frame, converted to RGB, to hold the whole composited picture.
        const std::string script = "from PIL import Image; im = Image.open('" + file +
                                   "'); im.seek(im.n_frames - 1); open('" + dir.File("p.rgb") +
                                   "', 'wb').write(im.convert('RGB').tobytes())";
        ASSERT_TRUE(external::Run(external::PillowPython() + " -c \"" + script + "\""));
        EXPECT_EQ(ReadFile(dir.File("p.rgb")), TopDownRgb(image));
    }
}

// The 24-bit sizes 17 by 40 and 40 by 15 have a first tile as wide or as high as the screen, like
// 10 by 40 and 45 by 9 in the round trips.
INSTANTIATE_TEST_SUITE_P(
    DepthsAndCompressors, CRasterGIFTools,
    ::testing::Values(RoundTripCase{1, 13, 7, 0}, RoundTripCase{1, 13, 7, 1},
                      RoundTripCase{1, 13, 7, 2}, RoundTripCase{4, 13, 7, 0},
                      RoundTripCase{4, 13, 7, 1}, RoundTripCase{4, 13, 7, 2},
                      RoundTripCase{8, 150, 90, 0}, RoundTripCase{8, 150, 90, 1},
                      RoundTripCase{8, 150, 90, 2}, RoundTripCase{24, 40, 20, 0},
                      RoundTripCase{24, 40, 20, 1}, RoundTripCase{24, 40, 20, 2},
                      RoundTripCase{24, 17, 40, 0}, RoundTripCase{24, 40, 15, 2}));

}  // namespace
