#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CRasterTIF.h"
#include "CodecTestSupport.h"
#include "ExternalTools.h"
#include "TempDir.h"
#include "TiffTestSupport.h"
#include "UserInterface.h"

namespace {

using codectest::Fill;
using codectest::TopDownRgba;

using tifftest::CRecordingUi;
using tifftest::ScopedUi;

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

bool DecodeFromMemory(CRaster& image, std::vector<uint8_t> bytes, uint32_t id = FORMAT_TIF) {
    CRasterMemoryStream stream(bytes.empty() ? nullptr : bytes.data(),
                               static_cast<long>(bytes.size()));
    return image.Decode(&stream, id);
}

struct DepthCase {
    const char* name;
    uint32_t bpp;
    bool grey;
    bool alpha;
    uint32_t compression;  // codec option; 0 = the writer's choice by depth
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

class TifRoundTrip : public ::testing::TestWithParam<DepthCase> {
protected:
    void MakeImage(CRaster& image) {
        const DepthCase& c = GetParam();
        Fill(image, 37, 21, c.bpp, c.grey, c.alpha);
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

TEST_P(TifRoundTrip, PixelsPaletteAndDpiSurviveTheDispatch) {
    const DepthCase& c = GetParam();
    CRaster image;
    MakeImage(image);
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
        if (c.bpp > 1) {
            for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
                ASSERT_EQ(loaded.GetPaletteColor(static_cast<uint8_t>(i)),
                          image.GetPaletteColor(static_cast<uint8_t>(i)))
                    << i;
            }
        }
    }
}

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
    if (!external::HaveImageMagick() && external::PillowPython().empty()) {
        GTEST_SKIP() << "no independent reader installed";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TifRoundTrip, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields the writer chooses, read back by Pillow.
TEST(TifWriter, ChoosesCompressionByDepthAndStoresInchResolution) {
    if (external::PillowPython().empty()) GTEST_SKIP() << "Pillow not installed";
    TempDir dir;
    struct {
        uint32_t bpp;
        const char* compression;
    } cases[] = {{1, "group4"}, {4, "raw"}, {8, "packbits"}, {24, "jpeg"}};
    for (const auto& c : cases) {
        CRaster image;
        Fill(image, 16, 8, c.bpp, false);
        image.SetXDPI(300);
        image.SetYDPI(300);
        image.SetJpegQuality(60);
        const std::string file = dir.File("w.tif");
        ASSERT_TRUE(image.Save(file.c_str(), FORMAT_TIF));
        const std::string out = dir.File("info.txt");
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

TEST(TifWriter, AppendsPagesAndReadsTheRequestedOne) {
    TempDir dir;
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
    const auto* data = static_cast<const uint8_t*>(stream.GetBuffer(false));
    const std::vector<uint8_t> bytes(data, data + stream.Size());
    for (int i = 0; i < 3; ++i) {
        CRaster page;
        page.SetFrame(i);
        ASSERT_TRUE(DecodeFromMemory(page, bytes)) << page.GetLastError();
        EXPECT_EQ(page.GetNumFrames(), 3);
        EXPECT_EQ(TopDownRgba(page), TopDownRgba(pages[i])) << i;
    }
    CRaster missing;
    missing.SetFrame(3);
    EXPECT_FALSE(DecodeFromMemory(missing, bytes));
    EXPECT_STREQ(missing.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(missing.GetNumFrames(), 3);

    if (external::HaveImageMagick()) {
        const std::string file = dir.File("pages.tif");
        codectest::WriteFile(file, bytes);
        const std::string out = dir.File("n.txt");
        ASSERT_TRUE(external::Run(external::kIdentify + " -format '%n\\n' " + file + " > " + out +
                                  " 2>/dev/null; true"));
        const std::vector<uint8_t> text = codectest::ReadFile(out);
        EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 2), "3\n");
    }
}

// Top-down test pattern of 8-bit samples (1 or 3 per pixel).
std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, uint32_t channels) {
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c)
                samples.push_back(static_cast<uint8_t>(x * 9 + y * 5 + c * 80));
    return samples;
}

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

TEST_P(TifFromTools, DecodesAsWritten) {
    if (!external::HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    const ToolCase& c = GetParam();
    TempDir dir;
    const uint32_t w = 41, h = 19, channels = c.colour ? 3 : 1;
    const std::vector<uint8_t> samples = Pattern(w, h, channels);
    codectest::WriteFile(dir.File("in.pnm"), codectest::Netpbm(w, h, c.colour, samples));
    const std::string file = dir.File("out.tif");
    ASSERT_TRUE(external::Run(external::kConvert + " " + dir.File("in.pnm") + " " + c.options +
                              " " + file));
    CRaster image;
    ASSERT_TRUE(image.Load(file.c_str(), FORMAT_TIF)) << image.GetLastError();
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
    EXPECT_EQ(image.GetPaletteColor(0), (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(image.GetPaletteColor(1), (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(TopDownRgba(image), ToRgba(samples, 1));

    // Orientations 2..8 come out as the tool shows them upright, grey and colour alike.
    codectest::WriteFile(dir.File("in.ppm"), codectest::Netpbm(w, h, true, Pattern(w, h, 3)));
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

// A small baseline file built byte by byte: little-endian, one strip of 8-bit samples.
struct TiffBuilder {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<Entry> entries;
    std::vector<uint8_t> data;  // placed at offset 8

    void Add(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        entries.push_back({tag, type, count, value});
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = {'I', 'I', 42, 0};
        auto u16 = [&](uint32_t v) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        u32(static_cast<uint32_t>(8 + data.size()));
        out.insert(out.end(), data.begin(), data.end());
        u16(static_cast<uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            u16(e.tag);
            u16(e.type);
            u32(e.count);
            if (e.type == 3 && e.count == 1) {
                u16(e.value);
                u16(0);
            } else {
                u32(e.value);
            }
        }
        u32(0);
        return out;
    }
};

// 4 × 3 grey, 8 bits, rows per strip as given; entries sorted by tag.
TiffBuilder GreyFile(uint32_t bits = 8, uint32_t rowsPerStrip = 3, uint32_t photometric = 1) {
    TiffBuilder b;
    for (int i = 0; i < 12; ++i) b.data.push_back(static_cast<uint8_t>(i * 20));
    b.Add(256, 3, 1, 4);
    b.Add(257, 3, 1, 3);
    b.Add(258, 3, 1, bits);
    b.Add(259, 3, 1, 1);
    b.Add(262, 3, 1, photometric);
    b.Add(273, 4, 1, 8);
    b.Add(277, 3, 1, 1);
    b.Add(278, 4, 1, rowsPerStrip);
    b.Add(279, 4, 1, 12);
    return b;
}

TEST(TifDecoder, ReadsABuiltFileAndSurvivesEveryTruncation) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    const std::vector<uint8_t> bytes = GreyFile().Bytes();
    CRaster image;
    ASSERT_TRUE(DecodeFromMemory(image, bytes)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(image.GetPixelIndex(0, 2), 0);  // file row 0 is the top row
    EXPECT_EQ(image.GetPixelIndex(3, 0), 220);
    EXPECT_EQ(image.GetXDPI(), 96);
    for (size_t n = 0; n < bytes.size(); ++n) {
        CRaster cut;
        EXPECT_FALSE(DecodeFromMemory(cut, {bytes.begin(), bytes.begin() + n})) << n;
        EXPECT_STRNE(cut.GetLastError(), "");
    }
}

// Writers leave the strips and tiles they have nothing for without bytes (offset and byte count
// 0); libtiff refuses to read those, the decoder reads them as zero samples.
TEST(TifDecoder, StripsAndTilesWithoutBytesReadAsZeroSamples) {
    for (const bool tiled : {false, true}) {
        TempDir dir;
        const std::string path = dir.File("sparse.tif");
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 64);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        std::vector<uint8_t> block(64 * 16, 200);
        if (tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
            TIFFWriteEncodedTile(tif, 0, block.data(), 256);  // x 0-15, rows 0-15
            TIFFWriteEncodedTile(tif, 5, block.data(), 256);  // x 16-31, rows 16-31
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
            TIFFWriteEncodedStrip(tif, 2, block.data(), tmsize_t(block.size()));  // rows 32-47
        }
        TIFFClose(tif);

        CRecordingUi recorder;
        ScopedUi scoped(&recorder);
        CRaster image;
        ASSERT_TRUE(image.Load(path.c_str(), FORMAT_TIF)) << tiled << image.GetLastError();
        for (uint32_t row = 0; row < 64; ++row) {
            for (uint32_t x = 0; x < 64; ++x) {
                const bool written = tiled ? (row < 16 && x < 16) || (row / 16 == 1 && x / 16 == 1)
                                           : row / 16 == 2;
                ASSERT_EQ(image.GetPixelIndex(x, 63 - row), written ? 200 : 0)
                    << tiled << " " << x << "," << row;
            }
        }
        EXPECT_TRUE(recorder.texts.empty()) << recorder.texts.front();
    }
}

TEST(TifDecoder, RefusesFieldsItsRoutesCannotHold) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    TiffBuilder palette16 = GreyFile(16, 3, 3);
    palette16.data.resize(24);
    const uint32_t mapOffset = 8 + static_cast<uint32_t>(palette16.data.size());
    palette16.data.resize(palette16.data.size() + 6 * 65536, 0x12);
    palette16.entries[8].value = 24;  // strip byte count of 16-bit samples
    palette16.Add(320, 3, 3 * 65536, mapOffset);
    struct {
        const char* name;
        TiffBuilder file;
    } cases[] = {
        {"2-bit grey", GreyFile(2)},
        {"rgb below 8 bits", GreyFile(4, 3, 2)},
        {"16-bit palette", palette16},
        {"rows per strip 0", GreyFile(8, 0)},
    };
    for (auto& c : cases) {
        CRaster image;
        EXPECT_FALSE(DecodeFromMemory(image, c.file.Bytes())) << c.name;
        EXPECT_STRNE(image.GetLastError(), "") << c.name;
    }
}

// Floating-point samples would go through the integer routes as garbage: every width is refused
// with a text that says why.
TEST(TifDecoder, RefusesFloatingPointSamples) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    struct {
        uint32_t bits, samples, photometric;
    } cases[] = {{16, 1, 1}, {16, 3, 2}, {32, 1, 1}, {64, 1, 1}};
    for (const auto& c : cases) {
        TiffBuilder file = GreyFile(c.bits, 3, c.photometric);
        file.entries[6].value = c.samples;  // samples per pixel
        file.Add(339, 3, 1, 3);             // sample format: IEEE floating point
        CRaster image;
        EXPECT_FALSE(DecodeFromMemory(image, file.Bytes())) << c.bits << " " << c.samples;
        EXPECT_STREQ(image.GetLastError(), "TIFF floating-point samples are not supported");
    }
}

TEST(TifDecoder, GarbageAndOtherFormatsFailWithoutMessages) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    std::vector<uint8_t> noise(300);
    uint32_t seed = 12345;
    for (auto& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    CRaster image;
    EXPECT_FALSE(DecodeFromMemory(image, noise));
    EXPECT_STREQ(image.GetLastError(), "Error encountered while opening TIFF file");
    EXPECT_TRUE(recorder.texts.empty());

    // Noise behind a valid header: libtiff's complaints go to the message function, the first
    // warning and the first error of each file only.
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> bytes = GreyFile().Bytes();
        for (size_t i = 4; i < bytes.size(); i += 1 + (seed = seed * 1103515245 + 12345) % 7)
            bytes[i] = static_cast<uint8_t>(seed >> 16);
        const size_t before = recorder.texts.size();
        CRaster damaged;
        DecodeFromMemory(damaged, bytes);
        int warnings = 0, errors = 0;
        for (size_t i = before; i < recorder.texts.size(); ++i) {
            const std::string& text = recorder.texts[i];
            const bool error = text.find(" Error\n") != std::string::npos;
            EXPECT_TRUE(error || text.find(" Warning\n") != std::string::npos) << text;
            (error ? errors : warnings)++;
        }
        EXPECT_LE(warnings, 1) << round;
        EXPECT_LE(errors, 1) << round;
    }
    EXPECT_FALSE(recorder.texts.empty());
}

// A BMP header can give a negative resolution; libtiff refuses one, so it is written as 0.
TEST(TifEncoder, NegativeResolutionIsWrittenAsZeroWithoutAMessage) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    CRaster image(4, 4, 8, FORMAT_BMP);
    image.SetGrayPalette();
    image.SetXDPI(-3780);
    image.SetYDPI(72);
    CRasterMemoryStream stream;
    stream.Open();
    ASSERT_TRUE(image.Encode(&stream, FORMAT_TIF)) << image.GetLastError();
    EXPECT_TRUE(recorder.texts.empty()) << recorder.texts.front();
    std::vector<uint8_t> bytes(stream.GetBuffer(false), stream.GetBuffer(false) + stream.Size());
    CRaster loaded;
    ASSERT_TRUE(DecodeFromMemory(loaded, bytes)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetXDPI(), 0);
    EXPECT_EQ(loaded.GetYDPI(), 72);
}

TEST(TifEncoder, RefusesMissingStreamAndImage) {
    CRaster empty;
    CRasterMemoryStream stream(nullptr, 0);
    stream.Open();
    EXPECT_FALSE(empty.Encode(&stream, FORMAT_TIF));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    CRaster image(4, 4, 8);
    EXPECT_FALSE(image.Encode(static_cast<CRasterStream*>(nullptr), FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "null file handler");
}

TEST(TifEncoder, ShortWriteFails) {
    CRaster image;
    Fill(image, 64, 64, 24, false);
    image.SetCodecOption(1);
    codectest::CLimitedStream stream(200);
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    EXPECT_FALSE(image.Encode(&stream, FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "Error saving TIFF file");
}

// ---- colour layouts, orientation, resolution units and the grey test of the writer ---------

// A small file written with libtiff: `values` holds the samples of each pixel side by side,
// top-down; the file stores them side by side or in a plane each, with an optional alpha kind
// for the last sample, an orientation and a resolution.
struct LibtiffFile {
    uint32_t width = 24, height = 16;
    uint16_t samples = 3, bits = 8, photometric = PHOTOMETRIC_RGB;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t alpha = 0;  // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA; 0: none
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t resolutionUnit = RESUNIT_NONE;  // with resolutions 0: none written
    float xResolution = 0, yResolution = 0;
    std::vector<uint16_t> values;

    bool Write(const std::string& path) const {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        if (!tif) return false;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        if (compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        if (alpha) {
            const uint16_t extra[1] = {alpha};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (xResolution > 0) {
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, resolutionUnit);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, xResolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
        }
        const uint32_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        const uint32_t perPixel = samples / planes;
        std::vector<uint8_t> row(size_t{width} * perPixel * 2);
        bool ok = true;
        for (uint32_t plane = 0; plane < planes; ++plane) {
            for (uint32_t y = 0; ok && y < height; ++y) {
                for (uint32_t i = 0; i < width * perPixel; ++i) {
                    const uint32_t sample = planes == 1 ? i % samples : plane;
                    const uint16_t v =
                        values[(size_t{y} * width + i / perPixel) * samples + sample];
                    if (bits == 16) {
                        std::memcpy(row.data() + 2 * i, &v, 2);
                    } else {
                        row[i] = static_cast<uint8_t>(v);
                    }
                }
                ok = TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(plane)) >= 0;
            }
        }
        TIFFClose(tif);
        return ok;
    }
};

// A picture whose samples differ along both axes and between samples.
std::vector<uint16_t> VariedSamples(uint32_t width, uint32_t height, uint32_t samples) {
    std::vector<uint16_t> values;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t s = 0; s < samples; ++s)
                values.push_back(static_cast<uint16_t>((x * 9 + y * 23 + s * 61) % 256));
    return values;
}

bool LoadFile(CRaster& image, const LibtiffFile& file, const TempDir& dir) {
    const std::string path = dir.File("file.tif");
    return file.Write(path) && image.Load(path.c_str(), FORMAT_TIF);
}

struct SampleCase {
    const char* name;
    uint16_t photometric;
    uint16_t bits;
    uint16_t alpha;
    std::vector<uint16_t> pixel;  // as stored
    std::array<uint8_t, 4> read;  // red, green, blue, alpha as decoded
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }

// Unassociated alpha leaves the colours as they are (libtiff's RGBA reader would give 0, 29, 59
// for the first one); associated alpha keeps the colours the file multiplied. 16-bit RGB
// samples are scaled as that reader scales them, (v + 128) / 257: 0xC000 gives 191, where grey
// keeps the high byte, 192.
const SampleCase kSamples[] = {
    {"Rgb8", PHOTOMETRIC_RGB, 8, 0, {0, 50, 100}, {0, 50, 100, 255}},
    {"RgbUnassociatedAlpha8",
     PHOTOMETRIC_RGB,
     8,
     EXTRASAMPLE_UNASSALPHA,
     {0, 50, 100, 150},
     {0, 50, 100, 150}},
    {"RgbAssociatedAlpha8",
     PHOTOMETRIC_RGB,
     8,
     EXTRASAMPLE_ASSOCALPHA,
     {0, 29, 59, 150},
     {0, 29, 59, 150}},
    {"Rgb16", PHOTOMETRIC_RGB, 16, 0, {0xC000, 0x3280, 0xFFFF}, {191, 50, 255, 255}},
    {"RgbUnassociatedAlpha16",
     PHOTOMETRIC_RGB,
     16,
     EXTRASAMPLE_UNASSALPHA,
     {0xC000, 0x3280, 0x6480, 0xC000},
     {191, 50, 100, 191}},
    {"RgbAssociatedAlpha16",
     PHOTOMETRIC_RGB,
     16,
     EXTRASAMPLE_ASSOCALPHA,
     {0xC000, 0x3280, 0x6480, 0xC000},
     {191, 50, 100, 191}},
    {"GreyAlpha8", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA, {90, 150}, {90, 90, 90, 150}},
    {"GreyAlpha16",
     PHOTOMETRIC_MINISBLACK,
     16,
     EXTRASAMPLE_UNASSALPHA,
     {0xC000, 0x9680},
     {192, 192, 192, 150}},
};

class TifSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(TifSamples, DecodeAlikeSideBySideAndInPlanes) {
    const SampleCase& c = GetParam();
    TempDir dir;
    for (uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
        LibtiffFile file;
        file.width = 5;
        file.height = 3;
        file.samples = static_cast<uint16_t>(c.pixel.size());
        file.photometric = c.photometric;
        file.bits = c.bits;
        file.alpha = c.alpha;
        file.planar = planar;
        for (uint32_t i = 0; i < file.width * file.height; ++i) {
            file.values.insert(file.values.end(), c.pixel.begin(), c.pixel.end());
        }
        CRaster image;
        ASSERT_TRUE(LoadFile(image, file, dir)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.photometric == PHOTOMETRIC_RGB ? 24u : 8u);
        EXPECT_EQ(image.HasAlpha(), c.alpha != 0);
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < file.width * file.height; ++i) {
            expected.insert(expected.end(), c.read.begin(), c.read.end());
        }
        EXPECT_EQ(TopDownRgba(image), expected) << "planar configuration " << planar;
        // Pillow, too, leaves the colours under an unassociated alpha as they are.
        if (c.photometric == PHOTOMETRIC_RGB && c.alpha == EXTRASAMPLE_UNASSALPHA && c.bits == 8 &&
            !external::PillowPython().empty()) {
            EXPECT_EQ(codectest::PillowRgba(dir.File("file.tif"), dir.File("p.rgba")), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, TifSamples, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture a file shows upright when its stored rows (top-down RGBA, width x height) carry
// the orientation: the column and row of each stored pixel in the picture.
std::vector<uint8_t> Upright(const std::vector<uint8_t>& stored, uint32_t w, uint32_t h,
                             uint16_t orientation) {
    const bool turned = orientation >= ORIENTATION_LEFTTOP;
    const uint32_t uprightWidth = turned ? h : w;
    std::vector<uint8_t> upright(stored.size());
    for (uint32_t r = 0; r < h; ++r) {
        for (uint32_t c = 0; c < w; ++c) {
            const uint32_t places[8][2] = {
                {c, r}, {w - 1 - c, r}, {w - 1 - c, h - 1 - r}, {c, h - 1 - r},
                {r, c}, {h - 1 - r, c}, {h - 1 - r, w - 1 - c}, {r, w - 1 - c}};
            const uint32_t* at = places[orientation - 1];
            std::memcpy(&upright[(size_t{at[1]} * uprightWidth + at[0]) * 4],
                        &stored[(size_t{r} * w + c) * 4], 4);
        }
    }
    return upright;
}

struct OrientedLayout {
    const char* name;
    uint16_t samples, photometric, planar, alpha, compression;
};

void PrintTo(const OrientedLayout& c, std::ostream* out) { *out << c.name; }

// Grey and RGB go through the decoder's own reading, the others through libtiff's RGBA reader.
const OrientedLayout kOrientedLayouts[] = {
    {"Grey", 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE},
    {"Rgb", 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE},
    {"RgbPlanes", 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 0, COMPRESSION_NONE},
    {"RgbaPlanes", 4, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, EXTRASAMPLE_UNASSALPHA,
     COMPRESSION_NONE},
    {"RgbAssociatedAlpha", 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, EXTRASAMPLE_ASSOCALPHA,
     COMPRESSION_NONE},
    {"YCbCrJpeg", 3, PHOTOMETRIC_YCBCR, PLANARCONFIG_CONTIG, 0, COMPRESSION_JPEG},
    {"Cmyk", 4, PHOTOMETRIC_SEPARATED, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE},
    {"CmykPlanes", 4, PHOTOMETRIC_SEPARATED, PLANARCONFIG_SEPARATE, 0, COMPRESSION_NONE},
};

class TifOrientation : public ::testing::TestWithParam<OrientedLayout> {};

TEST_P(TifOrientation, EveryOrientationComesOutUpright) {
    const OrientedLayout& c = GetParam();
    TempDir dir;
    LibtiffFile file;
    file.samples = c.samples;
    file.photometric = c.photometric;
    file.planar = c.planar;
    file.alpha = c.alpha;
    file.compression = c.compression;
    file.values = VariedSamples(file.width, file.height, c.samples);
    CRaster asStored;
    ASSERT_TRUE(LoadFile(asStored, file, dir)) << asStored.GetLastError();
    const std::vector<uint8_t> stored = TopDownRgba(asStored);
    for (uint16_t orientation = ORIENTATION_TOPRIGHT; orientation <= ORIENTATION_LEFTBOT;
         ++orientation) {
        file.orientation = orientation;
        CRaster image;
        ASSERT_TRUE(LoadFile(image, file, dir)) << image.GetLastError();
        const bool turned = orientation >= ORIENTATION_LEFTTOP;
        EXPECT_EQ(image.GetWidth(), turned ? file.height : file.width) << orientation;
        EXPECT_EQ(TopDownRgba(image), Upright(stored, file.width, file.height, orientation))
            << "orientation " << orientation;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TifOrientation, ::testing::ValuesIn(kOrientedLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// A resolution per centimetre is converted to dots per inch and rounded; per inch or without a
// unit it is truncated. Below a dot per inch it is 0, as the file says.
TEST(TifDecoder, ResolutionPerCentimetreBecomesDotsPerInch) {
    struct {
        uint16_t unit;
        float x, y;
        int32_t xDpi, yDpi;
    } cases[] = {{RESUNIT_CENTIMETER, 118.11f, 59.055f, 300, 150},
                 {RESUNIT_CENTIMETER, 47.24f, 0.5f, 120, 1},
                 {RESUNIT_INCH, 299.9f, 72.0f, 299, 72},
                 {RESUNIT_INCH, 0.5f, 0.0f, 0, 0},
                 {RESUNIT_CENTIMETER, 0.1f, 0.0f, 0, 0},
                 {RESUNIT_NONE, 118.11f, 1.0f, 118, 1}};
    TempDir dir;
    for (const auto& c : cases) {
        LibtiffFile file;
        file.samples = 1;
        file.photometric = PHOTOMETRIC_MINISBLACK;
        file.values = VariedSamples(file.width, file.height, 1);
        file.resolutionUnit = c.unit;
        file.xResolution = c.x;
        file.yResolution = c.y;
        CRaster image;
        ASSERT_TRUE(LoadFile(image, file, dir)) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.xDpi) << c.unit << " " << c.x;
        EXPECT_EQ(image.GetYDPI(), c.yDpi) << c.unit << " " << c.y;
    }
}

// Black-is-zero is written only for the palette the decoder rebuilds from it, the ramp of
// 255 / (2^bits - 1) steps: (i, i, i) at 8 bits, 17 x i at 4. A 4-bit (i, i, i) palette is
// written as a palette; as black-is-zero every reader would show it as the brighter ramp.
TEST(TifWriter, WritesBlackIsZeroOnlyForTheRampItsDecoderRebuilds) {
    struct {
        const char* name;
        uint32_t bpp;
        uint32_t step;  // entry i is (step x i, step x i, step x i)
        uint16_t photometric;
    } cases[] = {{"8-bit (i, i, i)", 8, 1, PHOTOMETRIC_MINISBLACK},
                 {"4-bit ramp", 4, 17, PHOTOMETRIC_MINISBLACK},
                 {"4-bit (i, i, i)", 4, 1, PHOTOMETRIC_PALETTE},
                 {"8-bit ramp of 2", 8, 2, PHOTOMETRIC_PALETTE}};
    TempDir dir;
    for (const auto& c : cases) {
        CRaster image;
        Fill(image, 16, 8, c.bpp, true);
        for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
            const auto v = static_cast<uint8_t>(c.step * i);
            image.SetPaletteColor(static_cast<uint8_t>(i), v, v, v);
        }
        const std::string path = dir.File("grey.tif");
        ASSERT_TRUE(image.Save(path.c_str(), FORMAT_TIF)) << image.GetLastError();
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint16_t photometric = 0;
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFClose(tif);
        EXPECT_EQ(photometric, c.photometric) << c.name;
        CRaster loaded;
        ASSERT_TRUE(loaded.Load(path.c_str(), FORMAT_TIF)) << loaded.GetLastError();
        EXPECT_EQ(TopDownRgba(loaded), TopDownRgba(image)) << c.name;
        if (!external::PillowPython().empty()) {
            EXPECT_EQ(codectest::PillowRgba(path, dir.File("p.rgba")), TopDownRgba(image))
                << c.name;
        }
    }
}

// ---- valid files near the size bound -----------------------------------------------------
// The best-compressing files: uniform pictures of about 24 megapixels, most of them ending in a
// short strip or in partial tiles.

constexpr uint8_t kGrey = 90;
constexpr uint8_t kRgb[3] = {10, 200, 30};

// A uniform picture, grey at 8 bits or colour at 24; a near-uniform one has one pixel in 1009
// changed.
void FillUniform(CRaster& image, uint32_t width, uint32_t height, uint32_t bpp,
                 bool nearUniform = false) {
    image.Create(width, height, bpp, FORMAT_UNKNOWN);
    if (bpp == 8) image.SetGrayPalette();
    std::vector<uint8_t> row(image.GetRowStride(), kGrey);
    for (size_t x = 0; bpp == 24 && x < width; ++x) {
        for (int c = 0; c < 3; ++c) row[3 * x + c] = kRgb[2 - c];
    }
    for (uint32_t y = 0; y < height; ++y) {
        std::copy(row.begin(), row.end(), image.GetBits(y));
        for (uint32_t x = (1009 - y * 13 % 1009) % 1009; nearUniform && x < width; x += 1009) {
            image.GetBits(y)[bpp / 8 * x] ^= 0x40;
        }
    }
}

// Largest channel difference between the image and top-down RGB bytes of its size.
int MaxDifferenceFromRgb(const CRaster& image, const std::vector<uint8_t>& rgb) {
    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    if (rgb.size() != size_t{width} * height * 3) return 256;
    const bool palette = image.GetBpp() == 8;
    uint8_t colours[256][3] = {};
    for (uint32_t i = 0; palette && i < 256; ++i) {
        const RGBQUAD c = image.GetPaletteColor(static_cast<uint8_t>(i));
        colours[i][0] = c.rgbRed;
        colours[i][1] = c.rgbGreen;
        colours[i][2] = c.rgbBlue;
    }
    int worst = 0;
    for (uint32_t top = 0; top < height; ++top) {
        const uint8_t* row = image.GetBits(height - 1 - top);
        const uint8_t* want = rgb.data() + size_t{top} * width * 3;
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const uint8_t got = palette ? colours[row[x]][c] : row[3 * x + 2 - c];
                worst = std::max(worst, std::abs(got - want[3 * x + c]));
            }
        }
    }
    return worst;
}

// The uniform picture of the image's size and depth as top-down RGB bytes.
std::vector<uint8_t> UniformRgb(const CRaster& image) {
    std::vector<uint8_t> rgb(size_t{image.GetWidth()} * image.GetHeight() * 3, kGrey);
    for (size_t i = 0; image.GetBpp() == 24 && i < rgb.size(); ++i) rgb[i] = kRgb[i % 3];
    return rgb;
}

struct OwnFileCase {
    const char* name;
    uint32_t width, height, bpp;
    uint32_t compression;  // codec option; 0 = the writer's choice by depth
    int tolerance;         // largest channel error after the round trip
};

void PrintTo(const OwnFileCase& c, std::ostream* out) { *out << c.name; }

// The writer's strips hold about 8 KiB, at least a row (JPEG strips a multiple of 8 rows): but
// for Rgb24Deflate, whose strips are single rows, these sizes leave a short last strip. JPEG keeps
// a uniform colour within 2.
const OwnFileCase kOwnFiles[] = {
    {"Grey8PackBits", 4000, 4501, 8, 0, 0},  // 2 rows a strip
    {"Grey8None", 4000, 4501, 8, 1, 0},     {"Grey8Lzw", 3000, 7999, 8, 5, 0},
    {"Rgb24Jpeg", 6000, 4001, 24, 0, 2},    {"Rgb24None", 1360, 17647, 24, 1, 0},  // 2 rows a strip
    {"Rgb24Deflate", 6000, 4001, 24, 8, 0},
};

class TifNearBoundOwn : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(TifNearBoundOwn, UniformPictureReadsBack) {
    const OwnFileCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.File("uniform.tif");
    CRaster image;
    FillUniform(image, c.width, c.height, c.bpp);
    image.SetCodecOption(c.compression);
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    CRaster loaded;
    ASSERT_TRUE(loaded.Load(file.c_str(), FORMAT_TIF)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetWidth(), c.width);
    EXPECT_EQ(loaded.GetHeight(), c.height);
    EXPECT_EQ(loaded.GetBpp(), c.bpp);
    EXPECT_LE(MaxDifferenceFromRgb(loaded, UniformRgb(loaded)), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Uniform, TifNearBoundOwn, ::testing::ValuesIn(kOwnFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToolFileCase {
    const char* name;
    uint32_t width, height, bpp;  // of the source picture
    bool nearUniform;
    bool magick;          // written by ImageMagick's convert, else by tiffcp
    const char* options;  // turning the uncompressed source into the file read
};

void PrintTo(const ToolFileCase& c, std::ostream* out) { *out << c.name; }

const ToolFileCase kToolFiles[] = {
    {"MagickRgbNoneRows7", 3000, 2000, 24, false, true,
     "-compress none -define tiff:rows-per-strip=7"},
    {"RgbNoneRows8", 3000, 1999, 24, false, false, "-c none -r 8"},
    {"GreyNoneRows2", 4000, 4501, 8, false, false, "-c none -r 2"},
    {"GreyNonePartialTiles", 4000, 4501, 8, false, false, "-c none -t -w 256 -l 256"},
    {"GreyPackBitsRows7", 12800, 2000, 8, false, false, "-c packbits -r 7"},  // 64:1
    {"GreyLzwRows4000", 6000, 4001, 8, false, false, "-c lzw -r 4000"},
    {"RgbLzwPartialTiles", 6000, 4001, 24, false, false, "-c lzw -t -w 512 -l 512"},
    {"RgbDeflateRows4000", 6000, 4001, 24, false, false, "-c zip:p9 -r 4000"},
    {"GreyDeflateNearUniform", 6000, 4001, 8, true, false, "-c zip:p9 -r 4000"},
    {"MagickRgbDeflatePartialTiles", 6000, 4001, 24, false, true,
     "-compress zip -quality 95 -define tiff:tile-geometry=512x512"},
    {"GreyJpegRows4000", 6000, 4001, 8, false, false, "-c jpeg -r 4000"},
    {"RgbJpegPartialTiles", 6000, 4001, 24, false, false, "-c jpeg -t -w 512 -l 512"},
    {"GreyLzmaRows4000", 6000, 4001, 8, false, false, "-c lzma:p9 -r 4000"},
    {"GreyZstdRows4000", 6000, 4001, 8, false, false, "-c zstd -r 4000"},
};

class TifNearBoundTools : public ::testing::TestWithParam<ToolFileCase> {};

// Compared with ImageMagick's reading of the file, or, for codecs ImageMagick refuses, of the
// uncompressed copy tiffcp decodes.
TEST_P(TifNearBoundTools, ReadsWhatTheToolsDecode) {
    if (!external::HaveImageMagick() || !external::CommandExists("tiffcp")) {
        GTEST_SKIP() << "ImageMagick or tiffcp not installed";
    }
    const ToolFileCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.File("source.tif"), file = dir.File("file.tif");
    CRaster picture;
    FillUniform(picture, c.width, c.height, c.bpp, c.nearUniform);
    picture.SetCodecOption(1);
    ASSERT_TRUE(picture.Save(source.c_str(), FORMAT_TIF)) << picture.GetLastError();
    ASSERT_TRUE(
        external::Run(c.magick ? external::kConvert + " " + source + " " + c.options + " " + file
                               : "tiffcp " + std::string(c.options) + " " + source + " " + file));
    std::vector<uint8_t> expected = codectest::MagickRgb(file, dir.File("m.rgb"));
    if (expected.empty()) {
        const std::string copy = dir.File("copy.tif");
        ASSERT_TRUE(external::Run("tiffcp -c none " + file + " " + copy));
        expected = codectest::MagickRgb(copy, dir.File("m.rgb"));
    }

    CRaster image;
    ASSERT_TRUE(image.Load(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(MaxDifferenceFromRgb(image, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, TifNearBoundTools, ::testing::ValuesIn(kToolFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bilevel pages near the fax bound --------------------------------------------------------
// A 1000 x 140000 page as tiffcp codes it with group 3 or 4, in strips or in tiles narrower or
// wider than the page. Blank pages are the best coding, a bit a row; marked ones show where the
// pixels of each tile land.

struct FaxFileCase {
    const char* name;
    const char* options;  // tiffcp's
    bool marked;
};

void PrintTo(const FaxFileCase& c, std::ostream* out) { *out << c.name; }

const FaxFileCase kFaxFiles[] = {
    {"G4TilesWiderThanThePage", "-c g4 -t -w 1024 -l 4096", false},
    {"G4MarkedTilesWiderThanThePage", "-c g4 -t -w 1024 -l 4096", true},
    {"G4TilesTwiceThePageWide", "-c g4 -t -w 2048 -l 2048", true},
    {"G4NarrowTiles", "-c g4 -t -w 16 -l 4096", false},
    {"G4MarkedNarrowTiles", "-c g4 -t -w 16 -l 1024", true},
    {"G4SquareTiles", "-c g4 -t -w 256 -l 256", false},
    {"G4OneStrip", "-c g4 -r 140000", false},
    {"G4MarkedStrips", "-c g4", true},
    {"G3TilesWiderThanThePage", "-c g3 -t -w 1024 -l 4096", false},
    {"G3TwoDimensionalMarkedNarrowTiles", "-c g3:2d -t -w 16 -l 4096", true},
    {"G3TwoDimensionalOneStrip", "-c g3:2d:fill -r 140000", false},
};

class TifFaxNearBound : public ::testing::TestWithParam<FaxFileCase> {};

TEST_P(TifFaxNearBound, ReadsWhatPillowDecodes) {
    if (external::PillowPython().empty() || !external::CommandExists("tiffcp")) {
        GTEST_SKIP() << "Pillow or tiffcp not installed";
    }
    const FaxFileCase& c = GetParam();
    constexpr uint32_t kWidth = 1000, kHeight = 140000;
    TempDir dir;
    const std::string source = dir.File("source.tif"), file = dir.File("file.tif");
    {
        CRaster page;
        page.Create(kWidth, kHeight, 1, FORMAT_UNKNOWN);
        page.SetPaletteColor(0, 255, 255, 255);
        page.SetPaletteColor(1, 0, 0, 0);
        for (uint32_t y = 0; c.marked && y < kHeight; y += 1000) {
            for (uint32_t x : {0u, y / 1000 * 131 % kWidth, kWidth - 1}) {
                page.SetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(y), 1);
            }
        }
        page.SetCodecOption(1);
        ASSERT_TRUE(page.Save(source.c_str(), FORMAT_TIF)) << page.GetLastError();
    }
    ASSERT_TRUE(external::Run("tiffcp " + std::string(c.options) + " " + source + " " + file));
    // Pillow's reading as rows of packed bits, a set bit white.
    const std::string bits = dir.File("bits.raw");
    ASSERT_TRUE(codectest::RunPillow(dir.Path().string(),
                                     "import sys\nfrom PIL import Image\n"
                                     "Image.MAX_IMAGE_PIXELS = None\n"
                                     "im = Image.open(sys.argv[1]).convert('1')\n"
                                     "open(sys.argv[2], 'wb').write(im.tobytes())\n",
                                     {file, bits}));
    const std::vector<uint8_t> theirs = codectest::ReadFile(bits);
    constexpr size_t kRowBytes = kWidth / 8;
    ASSERT_EQ(theirs.size(), kRowBytes * kHeight);

    CRaster image;
    ASSERT_TRUE(image.Load(file.c_str(), FORMAT_TIF)) << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), kWidth);
    ASSERT_EQ(image.GetHeight(), kHeight);
    ASSERT_EQ(image.GetBpp(), 1u);
    const uint8_t invert = image.GetPaletteColor(0).rgbRed == 255 ? 0xFF : 0x00;
    uint32_t rowsDiffering = 0;
    for (uint32_t top = 0; top < kHeight; ++top) {
        const uint8_t* row = image.GetBits(kHeight - 1 - top);
        const uint8_t* want = theirs.data() + size_t{top} * kRowBytes;
        for (size_t i = 0; i < kRowBytes; ++i) {
            if ((row[i] ^ invert) != want[i]) {
                ++rowsDiffering;
                break;
            }
        }
    }
    EXPECT_EQ(rowsDiffering, 0u);
}

INSTANTIATE_TEST_SUITE_P(Tiffcp, TifFaxNearBound, ::testing::ValuesIn(kFaxFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
