// TIFF round trips through the writer and the reader, pages, and files the tools write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CRasterTIF.h"
#include "CodecTestSupport.h"
#include "ExternalTools.h"
#include "TempDir.h"
#include "TiffTestSupport.h"

namespace {

using codectest::Fill;
using codectest::MaxDifference;
using codectest::TopDownRgba;

using tifftest::DecodeFromMemory;

// One round-trip case. Alpha is separate from bpp, so the two Rgba32 cases use bpp 24 with alpha
// true. The case names pair option 5 with LZW, 8 with Deflate and 1 with none, matching TIFF's
// Compression tag values.
struct DepthCase {
    const char* name;
    uint32_t bpp;
    // For 1-bit images, false makes MakeImage reverse the palette so that index 0 is white.
    bool grey;
    bool alpha;
    uint32_t compression;  // codec option; 0 = the writer's choice by depth
    // Every lossless case allows 0; only the JPEG case allows more.
    int tolerance;         // largest channel error allowed after the round trip
};

// JPEG (the writer's choice for colour) is lossy; at quality 75 this pattern, whose channels
// wrap around in sharp steps, stays within 32.
const DepthCase kDepths[] = {
    {"Bilevel", 1, true, false, 0, 0},      {"BilevelWhiteFirst", 1, false, false, 0, 0},
    {"Grey4", 4, true, false, 0, 0},        {"Palette4", 4, false, false, 0, 0},
    {"Grey8", 8, true, false, 0, 0},        {"Palette8", 8, false, false, 0, 0},
    {"Grey8Alpha", 8, true, true, 0, 0},    {"Palette8Alpha", 8, false, true, 0, 0},
    {"Rgb24Lzw", 24, false, false, 5, 0},   {"Rgb24Deflate", 24, false, false, 8, 0},
    {"Rgb24Jpeg", 24, false, false, 0, 32}, {"Rgba32Lzw", 24, false, true, 5, 0},
    {"Rgba32None", 24, false, true, 1, 0},
    // LZW at every depth: horizontal differencing only where samples fill whole bytes.
    {"BilevelLzw", 1, true, false, 5, 0},   {"Grey4Lzw", 4, true, false, 5, 0},
    {"Palette8Lzw", 8, false, false, 5, 0},
};

// The fixture builds each case's 37 x 21 image and gives each test its own directory for the saved
// file.
class TifRoundTrip : public ::testing::TestWithParam<DepthCase> {
protected:
    // X and Y DPI differ (300 and 150), so a reader that swapped them or stored only one value
    // would fail the checks.
    void MakeImage(CRaster& image) {
        const DepthCase& c = GetParam();
        Fill(image, 37, 21, c.bpp, c.grey, c.alpha);
        // The white-first palette is the reverse of black-first bilevel. The writer must store
        // these rows so they read back with the same colours without disturbing the caller's
        // image.
        if (c.bpp == 1 && !c.grey) {
            image.SetPaletteColor(0, 255, 255, 255);
            image.SetPaletteColor(1, 0, 0, 0);
        }
        image.SetCodecOption(c.compression);
        image.SetXDPI(300);
        image.SetYDPI(150);
    }
    TempDir dir;
};

// The file is loaded twice, first as FORMAT_TIF and then as FORMAT_UNKNOWN. The second load must
// detect TIFF itself, and both must reproduce size, depth, alpha, DPI, a single frame, pixels
// within tolerance and the palette.
TEST_P(TifRoundTrip, PixelsPaletteAndDpiSurviveTheDispatch) {
    const DepthCase& c = GetParam();
    CRaster image;
    MakeImage(image);
    // The snapshot is taken before Save. It serves both as the reference pixels and as proof that
    // Save did not alter the image.
    const std::vector<uint8_t> before = TopDownRgba(image);
    const std::string file = dir.File("image.tif");
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    // The caller's image is left as it was, also for the inverted 1-bit rows.
    EXPECT_EQ(TopDownRgba(image), before);

    for (uint32_t id : {uint32_t{FORMAT_TIF}, uint32_t{FORMAT_UNKNOWN}}) {
        CRaster loaded;
        ASSERT_TRUE(loaded.Load(file.c_str(), id)) << loaded.GetLastError();
        EXPECT_EQ(loaded.GetType(), uint32_t{FORMAT_TIF});
        EXPECT_EQ(loaded.GetWidth(), 37u);
        EXPECT_EQ(loaded.GetHeight(), 21u);
        EXPECT_EQ(loaded.GetBpp(), c.bpp);
        EXPECT_EQ(loaded.HasAlpha(), c.alpha);
        EXPECT_EQ(loaded.GetXDPI(), 300);
        EXPECT_EQ(loaded.GetYDPI(), 150);
        EXPECT_EQ(loaded.GetNumFrames(), 1);
        EXPECT_LE(MaxDifference(TopDownRgba(loaded), before), c.tolerance);
        // Palette entries are compared up to the saved image's colour count. 1-bit images are
        // skipped here; their colours already show in the pixel comparison.
        if (c.bpp > 1) {
            for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
                ASSERT_EQ(loaded.GetPaletteColor(static_cast<uint8_t>(i)),
                          image.GetPaletteColor(static_cast<uint8_t>(i)))
                    << i;
            }
        }
    }
}

// Demanding a difference of 0 holds even for JPEG, because the readers are compared with this
// decoder's output on the same file, not with the source pattern.
TEST_P(TifRoundTrip, IndependentReadersSeeTheSamePixels) {
    CRaster image;
    MakeImage(image);
    const std::string file = dir.File("image.tif");
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    CRaster loaded;
    ASSERT_TRUE(loaded.Load(file.c_str(), FORMAT_TIF));
    // Compared with what this decoder reads: both sides decode the same (maybe lossy) file.
    const std::vector<uint8_t> ours = TopDownRgba(loaded);
    if (external::HaveImageMagick()) {
        EXPECT_EQ(MaxDifference(codectest::MagickRgba(file, dir.File("m.rgba")), ours), 0);
    }
    if (!external::PillowPython().empty()) {
        EXPECT_EQ(MaxDifference(codectest::PillowRgba(file, dir.File("p.rgba")), ours), 0);
    }
    // The skip comes after both checks, so it is reached only when neither reader ran; one
    // installed reader is enough to test.
    if (!external::HaveImageMagick() && external::PillowPython().empty()) {
        GTEST_SKIP() << "no independent reader installed";
    }
}

// The name generator gives each instance its case name, for example a suffix of Rgb24Jpeg.
INSTANTIATE_TEST_SUITE_P(Depths, TifRoundTrip, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields the writer chooses, read back by Pillow.
TEST(TifWriter, ChoosesCompressionByDepthAndStoresInchResolution) {
    if (external::PillowPython().empty()) GTEST_SKIP() << "Pillow not installed";
    TempDir dir;
    // These are the compression names Pillow reports when the codec option is left at 0, one per
    // depth.
    struct {
        uint32_t bpp;
        const char* compression;
    } cases[] = {{1, "group4"}, {4, "raw"}, {8, "packbits"}, {24, "jpeg"}};
    for (const auto& c : cases) {
        CRaster image;
        Fill(image, 16, 8, c.bpp, false);
        image.SetXDPI(300);
        image.SetYDPI(300);
        // The quality matters only in the 24-bit case, which is written as JPEG.
        image.SetJpegQuality(60);
        const std::string file = dir.File("w.tif");
        ASSERT_TRUE(image.Save(file.c_str(), FORMAT_TIF));
        const std::string out = dir.File("info.txt");
        // The script prints Pillow's compression name, then tags 296 (ResolutionUnit), 282 and 283
        // (X and Y resolution). The expected "2" is the TIFF unit for inches.
        const std::string script =
            "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "t = im.tag_v2; open(sys.argv[2], 'w').write('%s %d %d %d' % "
            "(im.info['compression'], t[296], int(t[282]), int(t[283])))";
        ASSERT_TRUE(
            external::Run(external::PillowPython() + " -c \"" + script + "\" " + file + " " + out));
        const std::vector<uint8_t> text = codectest::ReadFile(out);
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string(c.compression) + " 2 300 300")
            << c.bpp;
    }
}

// One CRasterTIF encodes three pages into one stream: 8-bit, 24-bit LZW and 1-bit grey. Encode is
// passed true for pages 0 and 1 and false for the last, and the result must read back as exactly
// three pages.
TEST(TifWriter, AppendsPagesAndReadsTheRequestedOne) {
    TempDir dir;
    // The stream starts empty and is opened before the writer appends to it.
    CRasterMemoryStream stream(nullptr, 0);
    stream.Open();
    CRaster pages[3];
    Fill(pages[0], 10, 6, 8, false);
    Fill(pages[1], 12, 5, 24, false);
    Fill(pages[2], 9, 9, 1, true);
    pages[1].SetCodecOption(5);
    {
        CRasterTIF writer;
        for (int i = 0; i < 3; ++i) {
            writer.ShareFrom(&pages[i]);
            ASSERT_TRUE(writer.Encode(&stream, i < 2)) << writer.GetLastError();
        }
    }
    // GetBuffer(false) supplies a pointer, and Size() bytes from it are copied so the pages decode
    // from a stable vector.
    const auto* data = static_cast<const uint8_t*>(stream.GetBuffer(false));
    const std::vector<uint8_t> bytes(data, data + stream.Size());
    for (int i = 0; i < 3; ++i) {
        CRaster page;
        // SetFrame before decoding selects the page; GetNumFrames then reports every page in the
        // file, not just the one read.
        page.SetFrame(i);
        ASSERT_TRUE(DecodeFromMemory(page, bytes)) << page.GetLastError();
        EXPECT_EQ(page.GetNumFrames(), 3);
        EXPECT_EQ(TopDownRgba(page), TopDownRgba(pages[i])) << i;
    }
    // Page 3 is past the last index, 2. Decoding must fail with this exact text while still
    // reporting 3 pages.
    CRaster missing;
    missing.SetFrame(3);
    EXPECT_FALSE(DecodeFromMemory(missing, bytes));
    EXPECT_STREQ(missing.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(missing.GetNumFrames(), 3);

    if (external::HaveImageMagick()) {
        const std::string file = dir.File("pages.tif");
        codectest::WriteFile(file, bytes);
        const std::string out = dir.File("n.txt");
        // identify prints the frame count once per frame, so the output starts with "3\n". stderr
        // is discarded and "; true" keeps the command's exit status from failing the test.
        ASSERT_TRUE(external::Run(external::kIdentify + " -format '%n\\n' " + file + " > " + out +
                                  " 2>/dev/null; true"));
        const std::vector<uint8_t> text = codectest::ReadFile(out);
        EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 2), "3\n");
    }
}

// Top-down test pattern of 8-bit samples (1 or 3 per pixel).
std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, uint32_t channels) {
    // Each sample is x * 9 + y * 5 + c * 80 truncated to a byte, so values wrap in sharp steps.
    // For example, x = 30, y = 0, c = 0 gives 270, stored as 14.
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c)
                samples.push_back(static_cast<uint8_t>(x * 9 + y * 5 + c * 80));
    return samples;
}

// Samples are expanded to RGBA with alpha 255. With one channel, the grey value is repeated as
// red, green and blue.
std::vector<uint8_t> ToRgba(const std::vector<uint8_t>& samples, uint32_t channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < samples.size(); i += channels) {
        for (uint32_t c = 0; c < 3; ++c) out.push_back(samples[i + (channels == 3 ? c : 0)]);
        out.push_back(255);
    }
    return out;
}

struct ToolCase {
    const char* name;
    bool colour;
    const char* options;  // ImageMagick options for writing the TIFF
    uint32_t bpp;         // depth the decoder gives
    // Where ImageMagick picks the palette or the reduced levels itself, its own reading is the
    // reference instead of the pattern.
    int tolerance;        // largest channel error against the source pattern; -1: compare
                          // with ImageMagick's own reading (it chooses the palette)
};

// JPEG at quality 95 on this pattern stays within 8; 16 bits round-trip through the high byte.
const ToolCase kToolCases[] = {
    {"RgbNone", true, "-compress none", 24, 0},
    {"RgbLzw", true, "-compress lzw", 24, 0},
    {"RgbDeflate", true, "-compress zip", 24, 0},
    {"RgbJpeg", true, "-compress jpeg -quality 95", 24, 8},
    {"Rgb16", true, "-depth 16 -compress zip", 24, 0},
    {"RgbTiled", true, "-define tiff:tile-geometry=16x16", 24, 0},
    {"RgbPlanesTiled", true, "-interlace plane -define tiff:tile-geometry=16x16", 24, 0},
    {"Rgb16Planes", true, "-depth 16 -interlace plane -compress zip", 24, 0},
    {"GreyLzw", false, "-compress lzw", 8, 0},
    {"GreyTiled", false, "-define tiff:tile-geometry=16x16 -compress zip", 8, 0},
    {"Grey16", false, "-depth 16", 8, 0},
    {"Grey4", false, "-depth 4", 4, -1},
    {"Grey16Tiled", false, "-depth 16 -define tiff:tile-geometry=32x16", 8, 0},
    {"GreyRowsPerStrip3", false, "-define tiff:rows-per-strip=3", 8, 0},
    {"PaletteLzw", true, "-type palette -compress lzw", 8, -1},
    {"PaletteTiled", true, "-type palette -define tiff:tile-geometry=16x16", 8, -1},
};

class TifFromTools : public ::testing::TestWithParam<ToolCase> {};

// The pattern goes through Netpbm and then ImageMagick with the case's options. The resulting TIFF
// must load at the expected depth with pixels matching the source or ImageMagick.
TEST_P(TifFromTools, DecodesAsWritten) {
    if (!external::HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    const ToolCase& c = GetParam();
    TempDir dir;
    // 41 x 19 fits no tile or strip size evenly. With 16 x 16 tiles, for example, there are 3 x 2
    // tiles, and the edge ones are only 9 wide and 3 tall in use.
    const uint32_t w = 41, h = 19, channels = c.colour ? 3 : 1;
    const std::vector<uint8_t> samples = Pattern(w, h, channels);
    codectest::WriteFile(dir.File("in.pnm"), codectest::Netpbm(w, h, c.colour, samples));
    const std::string file = dir.File("out.tif");
    ASSERT_TRUE(external::Run(external::kConvert + " " + dir.File("in.pnm") + " " + c.options +
                              " " + file));
    CRaster image;
    ASSERT_TRUE(image.Load(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    // Sixteen-bit input comes out at 8 bits per channel, and planar input comes out interleaved at
    // 24.
    EXPECT_EQ(image.GetBpp(), c.bpp);
    if (c.tolerance < 0) {
        EXPECT_EQ(TopDownRgba(image), codectest::MagickRgba(file, dir.File("m.rgba")));
    } else {
        EXPECT_LE(MaxDifference(TopDownRgba(image), ToRgba(samples, channels)), c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, TifFromTools, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TifFromTools, BilevelWhiteIsZeroAndOrientation) {
    if (!external::HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    TempDir dir;
    const uint32_t w = 21, h = 11;
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) samples.push_back((x + 2 * y) % 3 ? 255 : 0);
    codectest::WriteFile(dir.File("in.pgm"), codectest::Netpbm(w, h, false, samples));

    const std::string bilevel = dir.File("bilevel.tif");
    ASSERT_TRUE(external::Run(external::kConvert + " " + dir.File("in.pgm") +
                              " -type bilevel -compress group4 " + bilevel));
    CRaster image;
    ASSERT_TRUE(image.Load(bilevel.c_str(), FORMAT_TIF)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 1u);
    // RGBQUAD is blue, green, red, reserved: index 0 must be white and index 1 black, as for a
    // white-is-zero file.
    EXPECT_EQ(image.GetPaletteColor(0), (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(image.GetPaletteColor(1), (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(TopDownRgba(image), ToRgba(samples, 1));

    // Orientations 2..8 come out as the tool shows them upright, grey and colour alike.
    codectest::WriteFile(dir.File("in.ppm"), codectest::Netpbm(w, h, true, Pattern(w, h, 3)));
    // Each grey and colour source is written with each of the seven non-default orientations.
    // ImageMagick's own upright rendering is then compared byte for byte with the decoder's
    // top-down RGBA.
    for (const char* source : {"in.pgm", "in.ppm"})
        for (const char* orient : {"TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop",
                                   "RightBottom", "LeftBottom"}) {
            const std::string file = dir.File("o.tif");
            ASSERT_TRUE(external::Run(external::kConvert + " " + dir.File(source) + " -orient " +
                                      orient + " " + file));
            ASSERT_TRUE(external::Run(external::kConvert + " " + file +
                                      " -auto-orient -depth 8 rgba:" + dir.File("upright.rgba")));
            CRaster oriented;
            ASSERT_TRUE(oriented.Load(file.c_str(), FORMAT_TIF)) << oriented.GetLastError();
            EXPECT_EQ(TopDownRgba(oriented), codectest::ReadFile(dir.File("upright.rgba")))
                << source << " " << orient;
        }
}

// The file holds an 8 x 4 RGB page and a 5 x 7 grey page. Frame 1 must give the grey page and a
// count of 2. Frame 3 must fail to load yet still report 2 pages.
TEST(TifFromTools, MultiPageFileGivesEachPageAndTheCount) {
    if (!external::HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    TempDir dir;
    const std::vector<uint8_t> first = Pattern(8, 4, 3), second = Pattern(5, 7, 1);
    codectest::WriteFile(dir.File("a.ppm"), codectest::Netpbm(8, 4, true, first));
    codectest::WriteFile(dir.File("b.pgm"), codectest::Netpbm(5, 7, false, second));
    const std::string file = dir.File("multi.tif");
    ASSERT_TRUE(external::Run(external::kConvert + " " + dir.File("a.ppm") + " " +
                              dir.File("b.pgm") + " -compress lzw " + file));
    CRaster page;
    page.SetFrame(1);
    ASSERT_TRUE(page.Load(file.c_str(), FORMAT_TIF)) << page.GetLastError();
    EXPECT_EQ(page.GetNumFrames(), 2);
    EXPECT_EQ(TopDownRgba(page), ToRgba(second, 1));
    CRaster missing;
    missing.SetFrame(3);
    EXPECT_FALSE(missing.Load(file.c_str(), FORMAT_TIF));
    EXPECT_EQ(missing.GetNumFrames(), 2);
}

}  // namespace
