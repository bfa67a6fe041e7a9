// Colour layouts, orientation and resolution units of TIFF files libtiff writes, and the grey
// test of the writer.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "ExternalTools.h"
#include "TempDir.h"

namespace {

using codectest::Fill;
using codectest::TopDownRgba;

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
}  // namespace
