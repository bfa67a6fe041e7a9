/*
 * Tests the PCX reader and writer of CRaster against hand-built files, direct checks of the
 * run-length coder, encode and round-trip checks, and comparisons with ImageMagick and Pillow when
 * they are installed. BuildPcx writes a header and every line byte as a literal, using Value() for
 * each pixel, and the decode tests call Value() again to get the expected pixels, so nothing is
 * stored twice. Refusal cases change one byte of a valid 8-bit file and expect an exact error
 * text. Writer tests look at the raw output bytes (header fields, pad bytes, palette trailer) or
 * decode them again and compare top-down RGBA.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CRasterPCX.h"
#include "CodecTestSupport.h"
#include "TempDir.h"

using namespace codectest;

namespace {

// The header map used by hand-built files: 16 distinct colours.
std::vector<uint8_t> TestColorMap() {
    // Sixteen RGB triples that fill the header map at offset 16; entry 3, for example, is (48,
    // 231, 16), so every entry differs in all three channels.
    std::vector<uint8_t> map(48);
    for (int i = 0; i < 16; ++i) {
        map[3 * i] = uint8_t(i * 16);
        map[3 * i + 1] = uint8_t(255 - i * 8);
        map[3 * i + 2] = uint8_t(i * 5 + 1);
    }
    return map;
}

// Pixel value of hand-built files: an index below 2^(bits × planes), or a channel value.
uint8_t Value(uint32_t x, uint32_t y, int plane, int levels) {
    // The 7 * plane term makes each plane's value differ at the same pixel; for example Value(2,
    // 1, 0, 4) = (2 + 3 + 0) % 4 = 1.
    return uint8_t((x + 3 * y + 7 * plane) % levels);
}

// A PCX file built byte by byte: every line byte coded as a literal (escaped when ≥ 0xC0).
std::vector<uint8_t> BuildPcx(int bits, int planes, uint32_t width, uint32_t height,
                              uint32_t bytesPerLine, bool trailer = true) {
    // The header starts zeroed, so xmin and ymin (bytes 4 to 7) are 0 and xmax and ymax carry
    // width - 1 and height - 1.
    std::vector<uint8_t> f(128, 0);
    // Bytes 0 and 2 are the values the refusal cases alter: 10 passes the file check and 1 selects
    // run-length coding.
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = uint8_t(bits);
    f[8] = uint8_t((width - 1) & 0xFF);
    f[9] = uint8_t((width - 1) >> 8);
    f[10] = uint8_t((height - 1) & 0xFF);
    f[11] = uint8_t((height - 1) >> 8);
    // Low bytes of the horizontal and vertical resolution fields, which the layout test expects
    // back as 72 and 150.
    f[12] = 72;
    f[14] = 150;
    const std::vector<uint8_t> map = TestColorMap();
    std::memcpy(f.data() + 16, map.data(), 48);
    // Byte 65 is the plane count and bytes 66 to 67 the little-endian byte count of each plane's
    // line; lines may be longer than the row needs.
    f[65] = uint8_t(planes);
    f[66] = uint8_t(bytesPerLine & 0xFF);
    f[67] = uint8_t(bytesPerLine >> 8);
    // Each file row holds one line per plane in plane order, and rows run top-down.
    for (uint32_t y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            std::vector<uint8_t> line(bytesPerLine, 0);
            for (uint32_t x = 0; x < width; ++x) {
                if (bits == 8 && planes == 1) {
                    line[x] = Value(x, y, 0, 256);
                } else if (bits == 8) {
                    // Channel values are scaled by 41 and wrap in 8 bits to reach the whole byte
                    // range, e.g. Value 7 gives 287, stored as 31.
                    line[x] = uint8_t(Value(x, y, p, 256) * 41);
                } else if (planes == 1) {
                    // Packed pixels fill each byte from the top bit down; with 2 bits and x = 5,
                    // bit is 10, so the value lands in byte 1 shifted left by 4.
                    const uint32_t bit = x * bits;
                    const uint8_t v = Value(x, y, 0, 1 << bits);
                    line[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
                } else if ((Value(x, y, 0, 1 << planes) >> p) & 1) {
                    line[x / 8] |= uint8_t(0x80 >> (x % 8));
                }
            }
            // A byte of 0xC0 or more would be read as a run count, so it goes out as a run of one
            // (0xC1) followed by the byte; the zero padding past the width is written too.
            for (uint8_t b : line) {
                if (b >= 0xC0) f.push_back(0xC1);
                f.push_back(b);
            }
        }
    }
    // Only 8-bit single-plane files get the marker 12 and a 256-entry palette; entry i is (i, i /
    // 2, ~i), which the layout test checks as red = index and blue = ~index.
    if (bits == 8 && planes == 1 && trailer) {
        f.push_back(12);
        for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(i / 2), uint8_t(~i)});
    }
    return f;
}

struct LayoutCase {
    const char* name;
    int bits, planes;
    uint32_t width, bytesPerLine;
    uint32_t bpp;  // of the decoded image
};

// Runs DecodesHandBuiltFile once for each LayoutCase listed below.
class PcxLayout : public ::testing::TestWithParam<LayoutCase> {};

// Every layout the reader holds, including 2 and 3 planes of 1 bit (which need 4 bits per
// pixel) and lines longer than the row needs.
TEST_P(PcxLayout, DecodesHandBuiltFile) {
    const LayoutCase c = GetParam();
    const uint32_t height = 3;
    CRaster image;
    ASSERT_TRUE(
        DecodeBytes(image, BuildPcx(c.bits, c.planes, c.width, height, c.bytesPerLine), FORMAT_PCX))
        << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), height);
    ASSERT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.GetType(), uint32_t{FORMAT_PCX});
    EXPECT_EQ(image.GetXDPI(), 72);
    EXPECT_EQ(image.GetYDPI(), 150);
    // Only four planes of 8 bits carry alpha; three planes decode to plain 24-bit colour.
    EXPECT_EQ(image.HasAlpha(), c.planes == 4 && c.bits == 8);
    const std::vector<uint8_t> map = TestColorMap();
    for (uint32_t t = 0; t < height; ++t) {
        // The file's row t is compared with CRaster row height - 1 - t, since CRaster row 0 is the
        // bottom row.
        const int32_t y = int32_t(height - 1 - t);  // file rows run top-down
        for (uint32_t x = 0; x < c.width; ++x) {
            const RGBQUAD got = image.GetPixelColor(int32_t(x), y);
            // Planes 0 to 2 become red, green and blue, and a fourth plane becomes the alpha
            // value.
            if (c.bits == 8 && c.planes >= 3) {
                EXPECT_EQ(got.rgbRed, uint8_t(Value(x, t, 0, 256) * 41));
                EXPECT_EQ(got.rgbGreen, uint8_t(Value(x, t, 1, 256) * 41));
                EXPECT_EQ(got.rgbBlue, uint8_t(Value(x, t, 2, 256) * 41));
                if (c.planes == 4) {
                    EXPECT_EQ(image.GetAlpha(int32_t(x), y), uint8_t(Value(x, t, 3, 256) * 41));
                }
                continue;
            }
            // For 1-bit planes, bits × planes equals planes, so this matches the builder's 1 <<
            // planes; for packed layouts it is 1 << bits.
            const uint8_t index = Value(x, t, 0, 1 << (c.bits * c.planes));
            ASSERT_EQ(image.GetPixelIndex(int32_t(x), y), index) << x << "," << t;
            if (c.bits == 8) {
                EXPECT_EQ(got.rgbRed, index);
                EXPECT_EQ(got.rgbBlue, uint8_t(~index));
            } else if (c.bits == 1 && c.planes == 1) {
                EXPECT_EQ(got.rgbGreen, index ? 255 : 0);
            } else {
                // Other indexed layouts take their colours from the 16-entry header map.
                EXPECT_EQ(got.rgbRed, map[3 * index]);
                EXPECT_EQ(got.rgbGreen, map[3 * index + 1]);
                EXPECT_EQ(got.rgbBlue, map[3 * index + 2]);
            }
        }
    }
}

// Cases whose line is longer than the row (packed8 with 5 pixels in 6 bytes, rgba with 3 in 4)
// check that padding is skipped; cases of 2 or 3 planes of 1 bit decode to 4 bpp.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PcxLayout,
    ::testing::Values(LayoutCase{"mono", 1, 1, 13, 2, 1}, LayoutCase{"cga", 2, 1, 5, 2, 4},
                      LayoutCase{"packed4", 4, 1, 7, 4, 4}, LayoutCase{"packed8", 8, 1, 5, 6, 8},
                      LayoutCase{"planes2", 1, 2, 10, 2, 4}, LayoutCase{"planes3", 1, 3, 9, 2, 4},
                      LayoutCase{"planes4", 1, 4, 17, 4, 4}, LayoutCase{"rgb", 8, 3, 5, 6, 24},
                      LayoutCase{"rgba", 8, 4, 3, 4, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// The resolution is the header's as it stands, 0 (none given) included, and is written back.
TEST(CRasterPCX, ResolutionIsTheHeaders) {
    // The pairs cover 0 and both bytes of the field, up to 65535.
    for (const auto& [xDpi, yDpi] : {std::pair{0, 0}, std::pair{1, 65535}}) {
        SCOPED_TRACE(xDpi);
        std::vector<uint8_t> file = BuildPcx(8, 1, 5, 3, 6);
        for (const auto& [at, dpi] : {std::pair{12, xDpi}, std::pair{14, yDpi}}) {
            // Overwrites the little-endian resolution fields at 12 and 14 of an 8-bit file.
            file[size_t(at)] = uint8_t(dpi);
            file[size_t(at) + 1] = uint8_t(dpi >> 8);
        }
        CRaster image;
        ASSERT_TRUE(DecodeBytes(image, file, FORMAT_PCX)) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), xDpi);
        EXPECT_EQ(image.GetYDPI(), yDpi);
        const std::vector<uint8_t> again = EncodeToBytes(image, FORMAT_PCX);
        ASSERT_GE(again.size(), 128u);
        // Bytes 12 to 15 of the re-encoded header must equal the decoded file's resolution fields.
        EXPECT_TRUE(std::equal(again.begin() + 12, again.begin() + 16, file.begin() + 12));
    }
}

struct RefusalCase {
    const char* name;
    long offset;  // byte to change; negative counts from the end
    uint8_t value;
    const char* error;
};

class PcxRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PcxRefusal, FailsWithText) {
    const RefusalCase c = GetParam();
    std::vector<uint8_t> file = BuildPcx(8, 1, 5, 3, 6);
    // A negative offset is added to the file size; -769 reaches the byte just before the 768-byte
    // palette, its marker 12.
    file[size_t(c.offset < 0 ? long(file.size()) + c.offset : c.offset)] = c.value;
    CRaster image;
    EXPECT_FALSE(DecodeBytes(image, file, FORMAT_PCX));
    EXPECT_STREQ(image.GetLastError(), c.error);
    EXPECT_FALSE(image.IsValid());
}

INSTANTIATE_TEST_SUITE_P(
    Header, PcxRefusal,
    ::testing::Values(RefusalCase{"manufacturer", 0, 11, "Error: Not a PCX file"},
                      RefusalCase{"encoding", 2, 0, "PCX file has unknown encoding scheme"},
                      RefusalCase{"xmaxBelowXmin", 4, 9, "Error: Not a PCX file"},
                      RefusalCase{"ymaxBelowYmin", 6, 3, "Error: Not a PCX file"},
                      RefusalCase{"noPlanes", 65, 0, "Error: Not a PCX file"},
                      RefusalCase{"negativePlanes", 65, 0xFF, "Error: Not a PCX file"},
                      RefusalCase{"fivePlanes", 65, 5,
                                  "Can't handle image with more than 4 planes"},
                      RefusalCase{"twoPlanesOf8", 65, 2, "Can't handle more than 1 bit per pixel"},
                      RefusalCase{"shortLines", 66, 4, "Error: Not a PCX file"},
                      RefusalCase{"threeBits", 3, 3, "PCX file has unsupported bits per pixel"},
                      RefusalCase{"paletteMarker", -769, 0, "bad color map signature"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CRasterPCX, RefusesLayoutsItCannotHold) {
    CRaster image;
    // Four bits in two planes gives the same refusal text as two planes of 8 bits.
    std::vector<uint8_t> twoPlanesOf4 = BuildPcx(4, 1, 4, 2, 2);
    twoPlanesOf4[65] = 2;
    EXPECT_FALSE(DecodeBytes(image, twoPlanesOf4, FORMAT_PCX));
    EXPECT_STREQ(image.GetLastError(), "Can't handle more than 1 bit per pixel");
}

TEST(CRasterPCX, DamagedDataFailsCleanly) {
    // Every truncated prefix of small valid files fails, whatever layout it has.
    for (const auto& file :
         {BuildPcx(8, 1, 5, 3, 6), BuildPcx(8, 4, 3, 2, 4), BuildPcx(1, 4, 9, 2, 2)}) {
        ASSERT_NO_FATAL_FAILURE(ExpectEveryPrefixFails(file, FORMAT_PCX));
    }
    // A run past the end of the image.
    std::vector<uint8_t> file = BuildPcx(8, 3, 2, 1, 2);
    // Keeps only the header of a 2 × 1 file with 3 planes of 2 bytes, 6 image bytes; the two runs
    // of 5 (count byte 0xC5, value 7) need 10, so the second run crosses the end.
    file.resize(128);
    file.insert(file.end(), {0xC5, 7, 0xC5, 7});
    CRaster image;
    EXPECT_FALSE(DecodeBytes(image, file, FORMAT_PCX));
    EXPECT_STREQ(image.GetLastError(), "repeat count spans end of image");
    // A header that promises a huge image over a few bytes is refused before it is allocated.
    file = BuildPcx(8, 3, 2, 1, 2);
    // xmax and ymax become 0xFFFE and the line length 0xFFFF, a 65535 × 65535 image of 3 planes
    // over a few data bytes.
    file[8] = file[10] = 0xFE;
    file[9] = file[11] = 0xFF;
    file[66] = file[67] = 0xFF;
    EXPECT_FALSE(DecodeBytes(image, file, FORMAT_PCX));
    EXPECT_STREQ(image.GetLastError(), "corrupted PCX");
}

struct RleCase {
    const char* name;
    std::vector<int> input;  // bytes, then the end-of-line value
    std::vector<uint8_t> coded;
};

class PcxRleWriter : public ::testing::TestWithParam<RleCase> {};

TEST_P(PcxRleWriter, CodesRuns) {
    const RleCase& c = GetParam();
    CRasterMemoryStream out;
    ASSERT_TRUE(out.Open());
    CRasterPCX::RleState state;
    // PutRleByte is fed one value at a time; the state carries the open run between calls and the
    // final end value closes it.
    for (int v : c.input) ASSERT_TRUE(CRasterPCX::PutRleByte(v, state, out));
    const uint8_t* buffer = out.GetBuffer(false);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + out.Size()), c.coded);

    // The whole-buffer coder gives the same bytes for the same data (without the padding).
    std::vector<uint8_t> data;
    for (int v : c.input) {
        if (v >= 0) data.push_back(uint8_t(v));
    }
    CRasterMemoryStream line;
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(CRasterPCX::WriteRleLine(data.data(), data.size(), line));
    std::vector<uint8_t> expected = c.coded;
    // The cases ending in kRleEndOdd expect a trailing 0 pad byte from PutRleByte, which
    // WriteRleLine does not write, so it is dropped here.
    if (c.input.back() == CRasterPCX::kRleEndOdd) expected.pop_back();
    EXPECT_EQ(std::vector<uint8_t>(line.GetBuffer(false), line.GetBuffer(false) + line.Size()),
              expected);
}

// Builds count copies of value followed by the end value.
std::vector<int> Repeat(int value, int count, int end) {
    std::vector<int> v(size_t(count), value);
    v.push_back(end);
    return v;
}

// A run holds at most 63 bytes (count byte 0xFF): 64 bytes of 0xC5 give a run of 63 and an escaped
// single, 64 bytes of 0x10 give a run and a bare literal, and 126 bytes give two full runs.
INSTANTIATE_TEST_SUITE_P(
    Runs, PcxRleWriter,
    ::testing::Values(
        RleCase{"run64high", Repeat(0xC5, 64, CRasterPCX::kRleEndEven), {0xFF, 0xC5, 0xC1, 0xC5}},
        RleCase{"run64low", Repeat(0x10, 64, CRasterPCX::kRleEndEven), {0xFF, 0x10, 0x10}},
        RleCase{"singleHigh", Repeat(0xC5, 1, CRasterPCX::kRleEndOdd), {0xC1, 0xC5, 0x00}},
        RleCase{
            "mixed", {1, 1, 2, 0xC0, 3, CRasterPCX::kRleEndOdd}, {0xC2, 1, 2, 0xC1, 0xC0, 3, 0}},
        RleCase{"run126", Repeat(7, 126, CRasterPCX::kRleEndEven), {0xFF, 7, 0xFF, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CRasterPCX, OddWidthRowsEndWithPadByte) {
    CRaster image;
    FillPattern(image, 3, 2, 8);
    CRasterMemoryStream out;
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(image.Encode(&out, FORMAT_PCX));
    const uint8_t* f = out.GetBuffer(false);
    EXPECT_EQ(f[3], 8);
    EXPECT_EQ(f[65], 1);
    // The 3-byte row is rounded up to an even 4 bytes per line.
    EXPECT_EQ(f[66] | (f[67] << 8), 4);
    // Indices of the pattern stay below 0xC0, so each row is 3 literals and a 0.
    std::vector<uint8_t> rows(f + 128, f + 136);
    std::vector<uint8_t> expected;
    // The writer stores rows top-down, so the expected bytes start at CRaster row 1.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) expected.push_back(image.GetPixelIndex(x, y));
        expected.push_back(0);
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(f[136], 12);
    // 128 header bytes, 8 row bytes, the marker byte and 768 palette bytes.
    EXPECT_EQ(out.Size(), 128 + 8 + 1 + 768);
}

// The header holds x max, y max and the bytes per line in 16 bits each: sides up to 65536 and
// lines up to 65534 bytes (the count is rounded up to even) are written and read back; one more
// is refused rather than written with a wrapped field.
TEST(CRasterPCX, WritesSidesUpToItsHeaderFields) {
    struct Case {
        uint32_t width, height, bpp;
        bool fits;
    };
    // A 1-bit row of 65536 pixels needs 8192 bytes and xmax 65535, so it fits; 8-bit and 24-bit
    // widths of 65535 round up to 65536 bytes per line and are refused, while a height of 65536
    // fits as ymax 65535.
    for (const Case& c :
         {Case{65536, 1, 1, true}, Case{65537, 1, 1, false}, Case{1, 65536, 1, true},
          Case{1, 65537, 1, false}, Case{65534, 2, 8, true}, Case{65535, 2, 8, false},
          Case{65534, 1, 24, true}, Case{65535, 1, 24, false}, Case{3, 65536, 24, true},
          Case{3, 65537, 24, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bpp));
        CRaster image;
        FillPattern(image, c.width, c.height, c.bpp);
        const std::vector<uint8_t> file = EncodeToBytes(image, FORMAT_PCX);
        if (!c.fits) {
            // A refused encode leaves no bytes and sets the error text.
            EXPECT_TRUE(file.empty());
            EXPECT_STREQ(image.GetLastError(), "Can't save this image as PCX");
            continue;
        }
        ASSERT_FALSE(file.empty()) << image.GetLastError();
        CRaster back;
        ASSERT_TRUE(DecodeBytes(back, file, FORMAT_PCX)) << back.GetLastError();
        EXPECT_EQ(back.GetWidth(), c.width);
        EXPECT_EQ(back.GetHeight(), c.height);
        EXPECT_EQ(TopDownRgba(back), TopDownRgba(image));
    }
}

struct RoundTripCase {
    const char* name;
    uint32_t width, height, bpp;
    bool alpha;
};

class PcxRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PcxRoundTrip, SaveLoadKeepsPixels) {
    const RoundTripCase c = GetParam();
    TempDir dir;
    CRaster image;
    FillPattern(image, c.width, c.height, c.bpp, c.alpha);
    image.SetXDPI(300);
    const std::string file = dir.File("image.pcx");
    ASSERT_TRUE(image.Save(file.c_str(), FORMAT_PCX)) << image.GetLastError();
    // The file is also loaded with FORMAT_UNKNOWN, and it must still report FORMAT_PCX and the
    // same pixels.
    for (uint32_t id : {uint32_t{FORMAT_PCX}, uint32_t{FORMAT_UNKNOWN}}) {
        CRaster back;
        ASSERT_TRUE(back.Load(file.c_str(), id)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), c.bpp);
        EXPECT_EQ(back.GetType(), uint32_t{FORMAT_PCX});
        EXPECT_EQ(back.GetXDPI(), 300);
        EXPECT_EQ(back.HasAlpha(), c.alpha);
        EXPECT_EQ(TopDownRgba(back), TopDownRgba(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PcxRoundTrip,
                         ::testing::Values(RoundTripCase{"bpp1", 13, 5, 1, false},
                                           RoundTripCase{"bpp4", 9, 4, 4, false},
                                           RoundTripCase{"bpp8", 7, 3, 8, false},
                                           RoundTripCase{"bpp24", 5, 4, 24, false},
                                           RoundTripCase{"bpp24alpha", 6, 3, 24, true},
                                           RoundTripCase{"wide", 300, 2, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CRasterPCX, InvertedMonochromePaletteKeepsPictureAndCallerImage) {
    CRaster image;
    FillPattern(image, 11, 3, 1);
    // Swapping the palette makes index 0 white; the decoded file must still show the same picture
    // with the black-then-white map, and the caller's bits must be unchanged after Encode.
    image.SetPaletteColor(0, 255, 255, 255);
    image.SetPaletteColor(1, 0, 0, 0);
    const std::vector<uint8_t> bitsBefore(image.GetBits(0),
                                          image.GetBits(0) + image.GetHeader().biSizeImage);
    CRasterMemoryStream out;
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(image.Encode(&out, FORMAT_PCX));
    EXPECT_EQ(
        std::vector<uint8_t>(image.GetBits(0), image.GetBits(0) + image.GetHeader().biSizeImage),
        bitsBefore);
    std::vector<uint8_t> bytes(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
    CRaster back;
    ASSERT_TRUE(DecodeBytes(back, bytes, FORMAT_PCX));
    EXPECT_EQ(back.GetPaletteColor(0), (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(back.GetPaletteColor(1), (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(TopDownRgba(back), TopDownRgba(image));
}

TEST(CRasterPCX, FailedWriteIsFailedSave) {
    for (uint32_t bpp : {1u, 8u, 24u}) {
        CRaster image;
        FillPattern(image, 9, 4, bpp);
        // Limits below 128 stop inside the header; 128 and 129 let the header through and stop in
        // the image data.
        for (size_t limit : {size_t{0}, size_t{127}, size_t{128}, size_t{129}}) {
            CLimitedStream stream(limit);
            EXPECT_FALSE(image.Encode(&stream, FORMAT_PCX)) << bpp << " " << limit;
            EXPECT_STREQ(image.GetLastError(),
                         limit < 128 ? "cannot write PCX header" : "cannot write PCX image");
        }
    }
    // An image with no pixels fails before anything is written.
    CRaster empty;
    CLimitedStream stream(1000);
    EXPECT_FALSE(empty.Encode(&stream, FORMAT_PCX));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
}

// Interoperability: files written here decode to the same pixels in the tools, and files the
// tools write decode here to the pixels the tools see.
class PcxInterop : public ::testing::TestWithParam<Tool> {};

TEST_P(PcxInterop, ToolsReadOurFiles) {
    const Tool tool = GetParam();
    // Each tool case is skipped, not failed, when the tool is absent.
    if (!HaveTool(tool)) GTEST_SKIP() << ToolName(tool) << " not installed";
    TempDir dir;
    for (const RoundTripCase& c :
         {RoundTripCase{"bpp1", 13, 5, 1, false}, RoundTripCase{"bpp4", 9, 4, 4, false},
          RoundTripCase{"bpp8", 7, 3, 8, false}, RoundTripCase{"bpp24", 5, 4, 24, false},
          RoundTripCase{"bpp24alpha", 6, 3, 24, true}}) {
        // Pillow reads no fourth plane; ImageMagick 6 shows monochrome files with bit 1 black,
        // unlike Pillow and the format's black-and-white map that this reader follows.
        if (c.alpha && tool == Tool::Pillow) continue;
        if (c.bpp == 1 && tool == Tool::ImageMagick) continue;
        CRaster image;
        FillPattern(image, c.width, c.height, c.bpp, c.alpha);
        const std::string file = dir.File(std::string(c.name) + ".pcx");
        std::vector<uint8_t> rgba;
        // The tool's reading of our file is returned as top-down RGBA and compared with our own
        // pixels.
        ASSERT_TRUE(SaveAndReadWithTool(tool, dir.Path().string(), image, file, FORMAT_PCX, rgba))
            << c.name;
        EXPECT_EQ(rgba, TopDownRgba(image)) << c.name;
    }
}

TEST_P(PcxInterop, WeReadToolFiles) {
    const Tool tool = GetParam();
    if (!HaveTool(tool)) GTEST_SKIP() << ToolName(tool) << " not installed";
    TempDir dir;
    struct Fixture {
        const char* name;
        uint32_t width, height, colours;
        std::string options;  // for the tool at hand
        uint32_t bpp;
    };
    std::vector<Fixture> fixtures;
    std::vector<uint8_t> rgbaAlpha;
    if (tool == Tool::ImageMagick) {
        fixtures = {{"palette8", 21, 9, 40, "-type palette", 8},
                    {"rgb24", 19, 7, 0, "-type truecolor", 24},
                    {"rgba", 9, 5, 0, "-type truecoloralpha", 24}};
    } else {
        fixtures = {{"mono1", 21, 9, 2, "im = im.convert('1', dither=Image.Dither.NONE)", 1},
                    {"grey8", 13, 5, 30, "im = im.convert('L')", 8},
                    {"palette8", 17, 6, 40,
                     "im = im.convert('RGB').quantize(64, dither=Image.Dither.NONE)", 8},
                    {"rgb24", 19, 7, 0, "im = im.convert('RGB')", 24}};
    }
    for (const Fixture& f : fixtures) {
        // Fixtures with a colour count start from a few-colour picture; those with 0 use a 24-bit
        // pattern, with alpha only for rgba.
        std::vector<uint8_t> source = f.colours
                                          ? FewColourRgba(f.width, f.height, f.colours, f.bpp == 1)
                                          : std::vector<uint8_t>();
        if (!f.colours) {
            CRaster pattern;
            FillPattern(pattern, f.width, f.height, 24, f.name == std::string("rgba"));
            source = TopDownRgba(pattern);
        }
        const std::string file = dir.File(std::string(f.name) + ".pcx");
        ASSERT_TRUE(
            RgbaToTool(tool, dir.Path().string(), source, f.width, f.height, f.options, file))
            << f.name;
        std::vector<uint8_t> theirs;
        uint32_t w = 0, h = 0;
        // The tool's own reading of its file is the reference the reader must match.
        ASSERT_TRUE(ToolToRgba(tool, dir.Path().string(), file, 0, theirs, w, h));
        CRaster image;
        ASSERT_TRUE(image.Load(file.c_str(), FORMAT_PCX)) << f.name << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), f.bpp) << f.name;
        EXPECT_EQ(TopDownRgba(image), theirs) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, PcxInterop, ::testing::Values(Tool::ImageMagick, Tool::Pillow),
                         [](const auto& info) { return std::string(ToolName(info.param)); });

// Both tools read the 2- and 4-plane files as the reader sees them. The width is a multiple of
// 16: Pillow assumes planes (w + 7) / 8 bytes apart and misreads padded lines.
TEST(CRasterPCX, PlanarFilesMatchTools) {
    TempDir dir;
    for (const Tool tool : {Tool::ImageMagick, Tool::Pillow}) {
        // A missing tool only drops its cases here, with no skip message.
        if (!HaveTool(tool)) continue;
        for (int planes : {2, 4}) {
            const std::string file = dir.File("planes" + std::to_string(planes) + ".pcx");
            // A width of 16 fills exactly 2 bytes per plane line, so the lines carry no padding.
            ASSERT_TRUE(WriteFile(file, BuildPcx(1, planes, 16, 4, 2)));
            std::vector<uint8_t> theirs;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(ToolToRgba(tool, dir.Path().string(), file, 0, theirs, w, h));
            CRaster image;
            ASSERT_TRUE(image.Load(file.c_str(), FORMAT_PCX));
            EXPECT_EQ(TopDownRgba(image), theirs) << ToolName(tool) << " " << planes;
        }
    }
}

// Valid files near the run-length bound (a run of 63 bytes in two, so 31.5 image bytes per
// byte): uniform pictures of about 24 megapixels from the library whose rows are whole runs,
// odd sizes whose rows end in a short run and a pad byte, and the tools' uniform pictures (the
// ratio is the row's, whatever the height).
class PcxNearBound : public ::testing::TestWithParam<NearBoundFile> {};

TEST_P(PcxNearBound, ReadsBackAtItsSizeAndColour) {
    // Skipped when the writer of this case is not installed.
    if (!HaveWriter(GetParam().writer)) GTEST_SKIP() << "tool not installed";
    TempDir dir;
    ExpectNearBoundFileReadsBack(GetParam(), dir.Path().string(), FORMAT_PCX, ".pcx");
}

INSTANTIATE_TEST_SUITE_P(
    Uniform, PcxNearBound,
    ::testing::Values(NearBoundFile{"Library8", Writer::Library, 6048, 4000, 8, "", 8},
                      NearBoundFile{"Library24", Writer::Library, 6048, 4000, 24, "", 24},
                      NearBoundFile{"Library1Odd", Writer::Library, 6001, 4001, 1, "", 1},
                      NearBoundFile{"Library4Odd", Writer::Library, 6001, 4001, 4, "", 4},
                      NearBoundFile{"ImageMagick24", Writer::ImageMagick, 6000, 1000, 24, "", 24},
                      NearBoundFile{"PillowGrey", Writer::Pillow, 6048, 1000, 8,
                                    "im = im.convert('L')", 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
