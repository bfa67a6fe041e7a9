// Resolutions at the ends of what each format's fields hold, read and written by every format
// that carries one: each arrives as a whole DPI the format's reader defines, and a DPI beyond
// what a format's field holds is written as the nearest value it holds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "TiffTestSupport.h"

namespace {

using codectest::Bytes;
using tifftest::TiffField;

// A small picture as the library writes it in the format, at 72 DPI.
Bytes Written(uint32_t format) {
    CRaster image(4, 4, 24, format);
    codectest::PaintPattern(image);
    image.SetXDPI(72);
    image.SetYDPI(72);
    return codectest::EncodeToBytes(image, format);
}

void Store32LE(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void Store32BE(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A BMP whose info header states these pixels per metre in both axes.
Bytes BmpPels(int32_t pels) {
    Bytes b = Written(FORMAT_BMP);
    Store32LE(b, 38, uint32_t(pels));
    Store32LE(b, 42, uint32_t(pels));
    return b;
}

// A PNG whose pHYs chunk states these pixels per unit in both axes (unit 1: metre).
Bytes PngPhys(uint32_t perUnit, uint8_t unit) {
    Bytes b = Written(FORMAT_PNG);
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t length =
            uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        if (std::memcmp(&b[at + 4], "pHYs", 4) == 0 && length == 9) {
            Store32BE(b, at + 8, perUnit);
            Store32BE(b, at + 12, perUnit);
            b[at + 16] = unit;
            Store32BE(b, at + 17, uint32_t(crc32(0, &b[at + 4], 4 + length)));
            break;
        }
        at += 12 + length;
    }
    return b;
}

constexpr uint16_t kRational = 5, kSignedRational = 10, kDouble = 12;
constexpr uint16_t kPerInch = 2, kPerCentimetre = 3;

Bytes TiffValue(uint16_t type, double v) {
    if (type == kDouble) {
        Bytes b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    }
    Bytes b = Le32(type == kSignedRational ? uint32_t(int32_t(v)) : uint32_t(v));
    codectest::Append(b, Le32(1));
    return b;
}

// A one-pixel grey TIFF whose X and Y resolution are `value`, stored as the type, per unit.
Bytes TiffResolution(uint16_t type, double value, uint16_t unit) {
    Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0, 0x80, 0, 0, 0};
    codectest::Append(b, TiffValue(type, value));
    codectest::Append(b, TiffValue(type, value));
    tifftest::AppendTiffDirectory(b, {{256, tifftest::kTiffLong, 1, 1},
                                      {257, tifftest::kTiffLong, 1, 1},
                                      {258, tifftest::kTiffShort, 1, 8},
                                      {262, tifftest::kTiffShort, 1, 1},
                                      {273, tifftest::kTiffLong, 1, 8},
                                      {277, tifftest::kTiffShort, 1, 1},
                                      {278, tifftest::kTiffLong, 1, 1},
                                      {279, tifftest::kTiffLong, 1, 1},
                                      {282, type, 1, 12},
                                      {283, type, 1, 20},
                                      {296, tifftest::kTiffShort, 1, unit}});
    return b;
}

// A JPEG whose JFIF header states this density in both axes, per unit (2: per centimetre).
Bytes JpegDensity(uint16_t density, uint8_t unit) {
    Bytes b = Written(FORMAT_JPG);
    b[13] = unit;
    for (const size_t at : {size_t{14}, size_t{16}}) {
        b[at] = uint8_t(density >> 8);
        b[at + 1] = uint8_t(density);
    }
    return b;
}

// A JPEG with an Exif block whose X and Y resolution are numerator / denominator of the type
// (5 or 10; both read as signed 32-bit values), with the resolution unit given.
Bytes JpegExif(uint16_t type, uint32_t numerator, uint32_t denominator, uint16_t unit) {
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    const uint32_t data = 8 + 2 + 3 * 12 + 4;
    auto entry = [&exif](uint16_t tag, uint16_t fieldType, uint32_t value) {
        codectest::Put16(exif, tag);
        codectest::Put16(exif, fieldType);
        codectest::Put32(exif, 1);
        codectest::Put32(exif, value);
    };
    entry(282, type, data);
    entry(283, type, data + 8);
    entry(296, 3, unit);
    codectest::Put32(exif, 0);
    for (int i = 0; i < 2; ++i) {
        codectest::Put32(exif, numerator);
        codectest::Put32(exif, denominator);
    }
    Bytes b = Written(FORMAT_JPG);
    const uint32_t length = uint32_t(exif.size()) + 2;
    Bytes app1 = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    codectest::Append(app1, exif);
    b.insert(b.begin() + 2, app1.begin(), app1.end());
    return b;
}

struct ReadCase {
    const char* name;
    uint32_t format;
    Bytes (*build)();
    int32_t dpi;       // as read
    int32_t dpiAgain;  // as read again after the image is written in the same format
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// BMP: floor(pels x 0.0254 + 0.5), which any 32-bit count gives as an int; written back as the
// file states it. PNG and TIFF: a resolution beyond a million DPI, or below 0, is none (96);
// below a dot per inch, 0. JPEG: JFIF densities per centimetre rounded; Exif resolutions
// truncated, and like PNG's and TIFF's none (96) beyond a million DPI or below 0.
const ReadCase kReadCases[] = {
    {"BmpPelsIntMax", FORMAT_BMP, [] { return BmpPels(INT32_MAX); }, 54546085, 54546085},
    {"BmpPelsMinusOne", FORMAT_BMP, [] { return BmpPels(-1); }, 0, 0},
    {"BmpPelsIntMin", FORMAT_BMP, [] { return BmpPels(INT32_MIN); }, -54546085, -54546085},
    {"PngPhysMaxPerMetre", FORMAT_PNG, [] { return PngPhys(0xFFFFFFFF, 1); }, 96, 96},
    {"PngPhysMaxWithoutUnit", FORMAT_PNG, [] { return PngPhys(0xFFFFFFFF, 0); }, 96, 96},
    {"TiffRational4e9PerInch", FORMAT_TIF, [] { return TiffResolution(kRational, 4e9, kPerInch); },
     96, 96},
    {"TiffDouble4e9PerInch", FORMAT_TIF, [] { return TiffResolution(kDouble, 4e9, kPerInch); }, 96,
     96},
    {"TiffDouble4e9PerCentimetre", FORMAT_TIF,
     [] { return TiffResolution(kDouble, 4e9, kPerCentimetre); }, 96, 96},
    {"TiffDouble1e-12PerInch", FORMAT_TIF, [] { return TiffResolution(kDouble, 1e-12, kPerInch); },
     0, 0},
    {"TiffDouble1e-12PerCentimetre", FORMAT_TIF,
     [] { return TiffResolution(kDouble, 1e-12, kPerCentimetre); }, 0, 0},
    {"TiffNegativePerInch", FORMAT_TIF,
     [] { return TiffResolution(kSignedRational, -300, kPerInch); }, 96, 96},
    {"TiffNegativeDoublePerCentimetre", FORMAT_TIF,
     [] { return TiffResolution(kDouble, -4e9, kPerCentimetre); }, 96, 96},
    // The writer's JFIF density holds 16 bits.
    {"JfifMaxPerCentimetre", FORMAT_JPG, [] { return JpegDensity(65535, 2); }, 166459, 65535},
    {"JfifMaxPerInch", FORMAT_JPG, [] { return JpegDensity(65535, 1); }, 65535, 65535},
    {"ExifIntMaxPerInch", FORMAT_JPG, [] { return JpegExif(kRational, 0x7FFFFFFF, 1, 2); }, 96, 96},
    {"ExifIntMaxPerCentimetre", FORMAT_JPG, [] { return JpegExif(kRational, 0x7FFFFFFF, 1, 3); },
     96, 96},
    {"ExifTinyPerInch", FORMAT_JPG, [] { return JpegExif(kRational, 1, 0x7FFFFFFF, 2); }, 0, 0},
    {"ExifIntMinPerInch", FORMAT_JPG, [] { return JpegExif(kSignedRational, 0x80000000, 1, 2); },
     96, 96},
};

class ResolutionRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ResolutionRead, ArrivesAsTheFormatsDpiAndIsWrittenAgain) {
    const ReadCase& c = GetParam();
    CRaster image;
    ASSERT_TRUE(codectest::DecodeBytes(image, c.build(), c.format)) << image.GetLastError();
    EXPECT_EQ(image.GetXDPI(), c.dpi);
    EXPECT_EQ(image.GetYDPI(), c.dpi);
    CRaster again;
    ASSERT_TRUE(codectest::DecodeBytes(again, codectest::EncodeToBytes(image, c.format), c.format))
        << again.GetLastError();
    EXPECT_EQ(again.GetXDPI(), c.dpiAgain);
    EXPECT_EQ(again.GetYDPI(), c.dpiAgain);
}

INSTANTIATE_TEST_SUITE_P(Formats, ResolutionRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

struct WriteCase {
    int32_t dpi;
    int32_t bmp, png, tif, pcx, jpg;  // the DPI each format reads back
};

// BMP holds the pixels per metre of ±54.5 million DPI, PCX and JPEG 16-bit DPI, PNG and TIFF
// no negative resolution; PNG and TIFF read more than a million DPI as none (96).
const WriteCase kWriteCases[] = {
    {INT32_MAX, 54546085, 96, 96, 65535, 65535},
    {54546085, 54546085, 96, 96, 65535, 65535},
    {-1, -1, 0, 0, 0, 0},
    {INT32_MIN, -54546085, 0, 0, 0, 0},
};

TEST(ResolutionWrite, DpiBeyondAFormatsFieldIsWrittenAsItsNearestValue) {
    const uint32_t formats[] = {FORMAT_BMP, FORMAT_PNG, FORMAT_TIF, FORMAT_PCX, FORMAT_JPG};
    for (const WriteCase& c : kWriteCases) {
        const int32_t expected[] = {c.bmp, c.png, c.tif, c.pcx, c.jpg};
        for (size_t f = 0; f < std::size(formats); ++f) {
            CRaster image(4, 4, 24, formats[f]);
            codectest::PaintPattern(image);
            image.SetXDPI(c.dpi);
            image.SetYDPI(c.dpi);
            CRaster back;
            ASSERT_TRUE(codectest::DecodeBytes(back, codectest::EncodeToBytes(image, formats[f]),
                                               formats[f]))
                << c.dpi << " " << formats[f] << " " << back.GetLastError();
            EXPECT_EQ(back.GetXDPI(), expected[f]) << c.dpi << " " << formats[f];
            EXPECT_EQ(back.GetYDPI(), expected[f]) << c.dpi << " " << formats[f];
        }
    }
}

// The header's pixels per metre stop at the ends of their 32-bit field.
TEST(ResolutionWrite, PixelsPerMetreSaturate) {
    const struct {
        int32_t dpi, pels;
    } cases[] = {{54546084, 2147483622},   {54546085, INT32_MAX},  {INT32_MAX, INT32_MAX},
                 {-54546084, -2147483622}, {-54546085, INT32_MIN}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        CRaster image;
        image.SetXDPI(c.dpi);
        image.SetYDPI(c.dpi);
        EXPECT_EQ(image.GetHeader().biXPelsPerMeter, c.pels) << c.dpi;
        EXPECT_EQ(image.GetHeader().biYPelsPerMeter, c.pels) << c.dpi;
    }
}

}  // namespace
