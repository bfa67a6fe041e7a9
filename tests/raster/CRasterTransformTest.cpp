/*
 * Tests CRaster's geometry operations (flip, mirror, both rotations, crop), its depth reduction
 * ReduceBpp, its alpha and selection plane copies, and how the resolution is kept through
 * operations and file formats. Deterministic pictures come from Pattern and PhotoLike, and
 * SamePixels compares them colour by colour. The ReduceBppPixels cases let ReduceBpp set the
 * depth, palette and important-colour count first. ReduceByHand then redoes the pixel pass on a
 * copy through the per-pixel accessors, and both the indices and the encoded GIF bytes must match.
 * The resolution tests save each format into a TempDir and, when ImageMagick or Pillow is
 * installed, have that tool read back the stated resolution.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CColorQuantizer.h"
#include "CRaster.h"
#include "CodecTestSupport.h"
#include "TempDir.h"

namespace {

// RGBQUAD holds blue, green, red and a reserved byte in that order, so the arguments are stored
// reversed and the reserved byte is 0.
RGBQUAD Rgb(uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; }

// A w × h image whose every pixel differs from its neighbours, at any depth.
CRaster Pattern(uint32_t w, uint32_t h, uint32_t bpp) {
    CRaster image(w, h, bpp, FORMAT_BMP);
    if (bpp <= 8) {
        image.SetGrayPalette();
        // The modulo below keeps each index below the palette size, so the same formula serves 1,
        // 4 and 8 bits; at (2, 1) it gives 6 + 5 + 2 = 13, which is index 13 at 4 bits and 1 at 1
        // bit.
        const uint32_t colors = image.GetNumColors();
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                image.SetPixelIndex(x, y, (x * 3 + y * 5 + x * y) % colors);
        }
    } else {
        for (uint32_t y = 0; y < h; ++y) {
            // For the 13 × 7 pictures used here, x * y is at most 72, so nothing wraps, and red =
            // x with green = y makes every pixel distinct.
            for (uint32_t x = 0; x < w; ++x) image.SetPixelColor(x, y, Rgb(x, y, x * y));
        }
    }
    return CRaster(image);
}

// Returns false when width, height or depth differ, and otherwise compares every pixel's resolved
// colour. Two palette images with different indices but equal colours therefore count as the same,
// and alpha is not looked at.
bool SamePixels(const CRaster& a, const CRaster& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.GetBpp() != b.GetBpp()) {
        return false;
    }
    for (int32_t y = 0; y < int32_t(a.GetHeight()); ++y) {
        for (int32_t x = 0; x < int32_t(a.GetWidth()); ++x) {
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
        }
    }
    return true;
}

// The parameter is the bit depth; the suite is instantiated for 1, 4, 8 and 24 bits.
class Geometry : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Geometry, FlipAndMirrorMapPixelsAndRestoreWhenRepeated) {
    const uint32_t bpp = GetParam();
    const CRaster original = Pattern(13, 7, bpp);
    CRaster image(original);
    image.CreateAlpha();
    // A single marked alpha value shows whether the alpha plane moves with the pixels: with height
    // 7, Flip sends row 1 to row 5, and with width 13, Mirror sends column 2 to column 10.
    image.SetAlpha(2, 1, 77);

    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(image.GetPixelColor(4, 0).rgbRed, original.GetPixelColor(4, 6).rgbRed);
    EXPECT_EQ(image.GetAlpha(2, 5), 77);
    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(image.GetAlpha(2, 1), 77);

    ASSERT_TRUE(image.Mirror());
    EXPECT_EQ(image.GetPixelColor(0, 3).rgbRed, original.GetPixelColor(12, 3).rgbRed);
    EXPECT_EQ(image.GetAlpha(10, 1), 77);
    ASSERT_TRUE(image.Mirror());
    image.DeleteAlpha();
    // Two flips and two mirrors must bring back every pixel of the original.
    EXPECT_TRUE(SamePixels(image, original));
}

TEST_P(Geometry, RotationsMapPixelsAndUndoEachOther) {
    const uint32_t bpp = GetParam();
    const CRaster original = Pattern(13, 7, bpp);
    CRaster image(original);
    ASSERT_TRUE(image.RotateLeft());
    ASSERT_EQ(image.GetWidth(), 7u);
    // The 13 × 7 picture turns into 7 × 13.
    ASSERT_EQ(image.GetHeight(), 13u);
    // New (j, i) is old (i, h - 1 - j).
    for (int32_t j = 0; j < 7; ++j) {
        for (int32_t i = 0; i < 13; ++i) {
            // Traced: j = 0, i = 0 reads the original at (0, 6).
            ASSERT_EQ(image.GetPixelColor(j, i), original.GetPixelColor(i, 6 - j)) << j << "," << i;
        }
    }
    ASSERT_TRUE(image.RotateRight());
    EXPECT_TRUE(SamePixels(image, original));

    CRaster target;
    ASSERT_TRUE(image.RotateRight(&target));
    EXPECT_TRUE(SamePixels(image, original));  // the source stays when a target is given
    // Rotating right, the new (0, 0) comes from the old column 12, row 0.
    EXPECT_EQ(target.GetPixelColor(0, 0), original.GetPixelColor(12, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, Geometry, ::testing::Values(1u, 4u, 8u, 24u));

// The 1-bit rotation must give the same indices as rotating a 4-bit image that holds the same 0/1
// indices.
TEST(RotateOneBit, MatchesTheGeneralPath) {
    const CRaster bits = Pattern(13, 7, 1);
    CRaster four(13, 7, 4, FORMAT_BMP);
    four.SetPaletteColor(1, 255, 255, 255);
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 13; ++x) four.SetPixelIndex(x, y, bits.GetPixelIndex(x, y));
    }
    for (bool left : {true, false}) {
        CRaster a(bits), b(four);
        ASSERT_TRUE(left ? a.RotateLeft() : a.RotateRight());
        ASSERT_TRUE(left ? b.RotateLeft() : b.RotateRight());
        // Only indices are compared, so the 4-bit palette need not match the 1-bit one.
        for (int32_t y = 0; y < 13; ++y) {
            for (int32_t x = 0; x < 7; ++x) {
                ASSERT_EQ(a.GetPixelIndex(x, y), b.GetPixelIndex(x, y)) << left << x << "," << y;
            }
        }
    }
}

TEST(Crop, TakesTheRectangleCountedFromTheTopAndResetsTheInfo) {
    CRaster image = Pattern(100, 100, 24);
    image.SetXDPI(300);
    image.SetJpegQuality(90);
    image.CreateAlpha();
    image.SetAlpha(10, 99 - 20, 55);  // top-left of the crop in top-down rows
    const CRaster original(image);

    // The corners come in reverse order: 50 and 10 give width 40, and 80 and 20 give height 60.
    // Top-down rows 20..79 are bottom-up rows 20..79 as well, since 99 - 79 = 20.
    ASSERT_TRUE(image.Crop(50, 80, 10, 20));
    ASSERT_EQ(image.GetWidth(), 40u);
    ASSERT_EQ(image.GetHeight(), 60u);
    // Bottom-up row 0 of the result is top-down row 79 of the original.
    EXPECT_EQ(image.GetPixelColor(0, 0), original.GetPixelColor(10, 20));
    EXPECT_EQ(image.GetPixelColor(39, 59), original.GetPixelColor(49, 79));
    // The marked alpha at bottom-up row 79 lies at the crop's top-left, which is column 0 and row
    // 59 of the 60-row result.
    EXPECT_EQ(image.GetAlpha(0, 59), 55);
    // Cropping in place resets the resolution to 96 DPI and the JPEG quality to 75.
    EXPECT_EQ(image.GetXDPI(), 96);
    EXPECT_EQ(image.GetJpegQuality(), 75);

    CRaster whole(original);
    // A rectangle reaching past every edge is clipped to the image, so the whole picture stays.
    ASSERT_TRUE(whole.Crop(-5, -5, 500, 500));
    EXPECT_EQ(whole.GetWidth(), 100u);
    EXPECT_EQ(whole.GetPixelColor(3, 4), original.GetPixelColor(3, 4));
}

TEST(Crop, PaletteImagesKeepPaletteAndTransparency) {
    CRaster image = Pattern(13, 7, 4);
    image.SetTransIndex(3);
    CRaster cropped;
    // With a target, the 9-column slice goes into cropped, which takes the palette and the
    // transparent index.
    ASSERT_TRUE(image.Crop(3, 1, 12, 6, &cropped));
    EXPECT_EQ(image.GetWidth(), 13u);  // the source stays when a target is given
    EXPECT_EQ(cropped.GetWidth(), 9u);
    EXPECT_EQ(cropped.GetTransIndex(), 3);
    EXPECT_EQ(cropped.GetPixelIndex(0, 0), image.GetPixelIndex(3, 1));
    EXPECT_EQ(cropped.GetPaletteColor(7), image.GetPaletteColor(7));
}

// Every operation that fails leaves the image exactly as it was.
TEST(GeometryFailures, LeaveTheImageUnchanged) {
    const CRaster original = Pattern(10, 10, 8);
    CRaster image(original);
    // A zero-width rectangle (10 to 10) fails, and the next call's zero-height one (5 to 5) fails
    // too.
    EXPECT_FALSE(image.Crop(10, 10, 10, 50));
    EXPECT_FALSE(image.Crop(0, 5, 10, 5));
    // Raising an 8-bit image to 24 bits is refused, with or without a colour count.
    EXPECT_FALSE(image.ReduceBpp(24));
    EXPECT_FALSE(image.ReduceBpp(24, false, nullptr, 5));
    EXPECT_TRUE(SamePixels(image, original));
    // Beyond equal colours, every byte of the pixel block must be unchanged.
    EXPECT_EQ(std::memcmp(image.GetDIB(), original.GetDIB(), original.GetSize()), 0);

    // A default-constructed image has no pixels, and every operation on it fails.
    CRaster empty;
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.Mirror());
    EXPECT_FALSE(empty.RotateLeft());
    EXPECT_FALSE(empty.RotateRight());
    EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
    EXPECT_FALSE(empty.ReduceBpp(8));
    EXPECT_FALSE(empty.IsValid());

    CRaster four = Pattern(4, 4, 4);
    // Going from 4 to 8 bits is an increase and is refused; the depth stays 4.
    EXPECT_FALSE(four.ReduceBpp(8));
    EXPECT_EQ(four.GetBpp(), 4u);
}

TEST(ReduceBpp, SameDepthWithoutColourCountChangesNothing) {
    CRaster rgb = Pattern(4, 4, 24);
    const void* before = rgb.GetDIB();
    EXPECT_TRUE(rgb.ReduceBpp(24));
    // Keeping the same depth without a colour count returns true and keeps the very same pixel
    // block pointer, so no new block is allocated.
    EXPECT_EQ(rgb.GetDIB(), before);
    CRaster eight = Pattern(4, 4, 8);
    before = eight.GetDIB();
    EXPECT_TRUE(eight.ReduceBpp(8));
    EXPECT_EQ(eight.GetDIB(), before);
}

TEST(ReduceBpp, MapsToThePaletteWithTheInfoRecordKept) {
    RGBQUAD palette[256] = {};
    palette[0] = Rgb(0, 0, 0);
    palette[1] = Rgb(255, 0, 0);
    palette[2] = Rgb(0, 0, 255);
    CRaster image(3, 1, 24, FORMAT_JPG);
    image.SetXDPI(200);
    image.SetPixelColor(0, 0, Rgb(250, 10, 0));
    image.SetPixelColor(1, 0, Rgb(5, 0, 240));
    image.SetPixelColor(2, 0, Rgb(1, 2, 3));
    // Only 3 palette entries count. Each pixel maps to the nearest of them: (250, 10, 0) to red at
    // 1, (5, 0, 240) to blue at 2 and (1, 2, 3) to black at 0. The result keeps the count as
    // biClrImportant, the resolution and the FORMAT_JPG type.
    ASSERT_TRUE(image.ReduceBpp(8, false, palette, 3));
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(image.GetHeader().biClrImportant, 3u);
    EXPECT_EQ(image.GetXDPI(), 200);
    EXPECT_EQ(image.GetType(), uint32_t{FORMAT_JPG});
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 2);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
}

TEST(ReduceBpp, UniformColourInThePaletteDiffusesNoError) {
    RGBQUAD palette[256] = {};
    // Entry 40 is exactly (40, 215, 7), the image's colour, so every pixel matches with zero error
    // and diffusion has nothing to spread.
    for (int i = 0; i < 256; ++i) palette[i] = Rgb(i, 255 - i, 7);
    CRaster image(6, 5, 24, FORMAT_BMP);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) image.SetPixelColor(x, y, Rgb(40, 215, 7));
    }
    ASSERT_TRUE(image.ReduceBpp(8, true, palette, 256));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) ASSERT_EQ(image.GetPixelIndex(x, y), 40);
    }
}

TEST(ReduceBpp, ErrorDiffusionCarriesTheErrorToLaterPixels) {
    // Grey 100 between black and white: with diffusion some pixels turn white, without none.
    CRaster plain(8, 8, 24, FORMAT_BMP);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) plain.SetPixelColor(x, y, Rgb(100, 100, 100));
    }
    CRaster diffused(plain);
    // Without a palette, reducing to 1 bit uses black at 0 and white at 1, so summing the indices
    // counts the white pixels. Grey 100 is nearer black, so without diffusion none turn white.
    ASSERT_TRUE(plain.ReduceBpp(1));
    ASSERT_TRUE(diffused.ReduceBpp(1, true));
    int whitePlain = 0, whiteDiffused = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            whitePlain += plain.GetPixelIndex(x, y);
            whiteDiffused += diffused.GetPixelIndex(x, y);
        }
    }
    EXPECT_EQ(whitePlain, 0);
    // 100/255 of 64 pixels would be 25; the weights sum to 14/16, so a little less arrives.
    EXPECT_GT(whiteDiffused, 12);
    EXPECT_LT(whiteDiffused, 32);
    EXPECT_EQ(diffused.GetPaletteColor(1), Rgb(255, 255, 255));
}

// A photograph-like picture from integer arithmetic only (the same on every compiler):
// gradients, a bright patch, a texture and noise.
CRaster PhotoLike(uint32_t w, uint32_t h) {
    CRaster image(w, h, 24, FORMAT_BMP);
    uint32_t seed = 7;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = image.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the pseudo-random sequence is the same on every run.
            // noise then lies in -12..12.
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 25) - 12;
            const int dx = int(x) - int(w * 3 / 5), dy = int(y) - int(h * 2 / 5);
            // The bright patch peaks at 255 at (3w/5, 2h/5) and falls with the squared distance.
            // For w = 53 it reaches 0 once the squared distance passes 255 · 2809 / 400 ≈ 1791,
            // about 42 pixels away.
            const int spot = std::max(0, 255 - (dx * dx + dy * dy) * 400 / int(w * w));
            auto clamp = [](int c) { return uint8_t(std::clamp(c, 0, 255)); };
            // The row bytes are written directly, three per pixel. Byte 0 is blue, byte 1 green
            // and byte 2 red, the order FillUniform in the support header also writes.
            row[3 * x + 0] =
                clamp(30 + int(150 * y / h) + spot / 2 + int((x / 7 + y / 5) % 9) * 6 + noise);
            row[3 * x + 1] = clamp(60 + int(120 * x / w) + spot / 3 + noise);
            row[3 * x + 2] =
                clamp(220 - int(170 * y / h) + spot / 4 + int((x * y / 13) % 11) * 4 + noise);
        }
    }
    return image;
}

// The 256-colour palette the document's GIF save builds for an image.
std::vector<RGBQUAD> OctreePalette(const CRaster& image) {
    CColorQuantizer quantizer(256, 7);
    quantizer.AddImage(image.GetDIB());
    std::vector<RGBQUAD> palette(256, RGBQUAD{0, 0, 0, 0});
    // Entries that the quantizer leaves unwritten stay zero from the initialisation.
    quantizer.WritePalette(palette.data());
    return palette;
}

// A copy with the important-colour count, which a plain copy takes from the header stored in
// the pixel block and so loses.
CRaster CopyOf(const CRaster& image) {
    CRaster copy(image);
    copy.SetImportantColors(image.GetHeader().biClrImportant);
    return copy;
}

// The reduction's pixel pass done by hand through the accessors, whose SetPixelColor picks the
// nearest entry by the plain search over the palette: source is reduced into result, which
// already has the depth, palette and important-colour count that ReduceBpp gave it.
void ReduceByHand(const CRaster& original, CRaster& result, bool errorDiffusion) {
    // The error is spread into a private copy, so the caller's source stays untouched while later
    // pixels of the copy carry the accumulated error.
    CRaster source = CopyOf(original);
    const int32_t w = int32_t(source.GetWidth()), h = int32_t(source.GetHeight());
    // Each triple is {dx, dy, weight} over 16: right 7, lower-left 2, below 4, lower-right 1. Rows
    // are visited in increasing y, so y + 1 is always a row not yet reduced.
    const int kWeights[4][3] = {{1, 0, 7}, {-1, 1, 2}, {0, 1, 4}, {1, 1, 1}};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const RGBQUAD c = source.GetPixelColor(x, y);
            result.SetPixelColor(x, y, c);
            if (!errorDiffusion) continue;
            // Reading back gives the palette colour that was chosen, so c - q is the per-channel
            // quantisation error.
            const RGBQUAD q = result.GetPixelColor(x, y);
            for (const auto& [dx, dy, weight] : kWeights) {
                // A neighbour outside the image is skipped, and its share of the error is dropped.
                if (!source.IsInside(x + dx, y + dy)) continue;
                RGBQUAD n = source.GetPixelColor(x + dx, y + dy);
                auto spread = [&](uint8_t& channel, int error) {
                    // Integer division truncates toward zero: an error of -20 at weight 7 adds
                    // -140 / 16 = -8, not -9. The sum is clamped to 0..255 before it is stored.
                    channel = uint8_t(std::clamp(channel + error * weight / 16, 0, 255));
                };
                spread(n.rgbRed, c.rgbRed - q.rgbRed);
                spread(n.rgbGreen, c.rgbGreen - q.rgbGreen);
                spread(n.rgbBlue, c.rgbBlue - q.rgbBlue);
                source.SetPixelColor(x + dx, y + dy, n);
            }
        }
    }
}

struct ReduceCase {
    const char* name;
    uint32_t sourceBpp;  // 24, or 8 for the picture first reduced to 64 of its octree colours
    uint32_t bpp;
    bool errorDiffusion;
    const char* palette;  // "octree", "doubled" (8 colours each twice) or "none"
    uint32_t colorCount;
};

void PrintTo(const ReduceCase& c, std::ostream* os) { *os << c.name; }

std::vector<RGBQUAD> CasePalette(const ReduceCase& c, const CRaster& source) {
    // Every name other than "octree", "none" included, gets the doubled table; for "none" the
    // table is built but nullptr is passed to ReduceBpp.
    if (std::string(c.palette) == "octree") return OctreePalette(source);
    std::vector<RGBQUAD> doubled(256, RGBQUAD{0, 0, 0, 0});
    for (uint8_t i = 0; i < 8; ++i) {
        // Entries i and i + 8 are equal, so a nearest-colour search meets two equal candidates and
        // must pick the same one the plain search picks.
        doubled[i] = doubled[i + 8] = Rgb(uint8_t(i * 37), uint8_t(255 - i * 13), uint8_t(i * i));
    }
    return doubled;
}

class ReduceBppPixels : public ::testing::TestWithParam<ReduceCase> {};

// The reduced indices and the GIF file written from them equal those of the plain per-pixel
// reduction, for every depth, palette source and important-colour count.
TEST_P(ReduceBppPixels, EqualThePlainPerPixelReduction) {
    const ReduceCase& c = GetParam();
    CRaster source = PhotoLike(53, 41);
    // For 8-bit sources the picture is first reduced to 64 colours with diffusion; this reduction
    // is the source, not the subject.
    if (c.sourceBpp == 8) {
        // All 256 entries are set, the first 64 are used.
        ASSERT_TRUE(source.ReduceBpp(8, true, OctreePalette(source).data(), 64));
    }
    const std::vector<RGBQUAD> palette = CasePalette(c, source);
    CRaster reduced = CopyOf(source);
    ASSERT_TRUE(reduced.ReduceBpp(c.bpp, c.errorDiffusion,
                                  std::string(c.palette) == "none" ? nullptr : palette.data(),
                                  c.colorCount));
    ASSERT_EQ(reduced.GetBpp(), c.bpp);
    // expected takes its depth, palette and important-colour count from the reduced image, and
    // ReduceByHand then overwrites every pixel.
    CRaster expected = CopyOf(reduced);
    ReduceByHand(source, expected, c.errorDiffusion);
    for (int32_t y = 0; y < int32_t(source.GetHeight()); ++y) {
        for (int32_t x = 0; x < int32_t(source.GetWidth()); ++x) {
            ASSERT_EQ(reduced.GetPixelIndex(x, y), expected.GetPixelIndex(x, y)) << x << "," << y;
        }
    }
    // The GIF bytes also depend on the palette and the important-colour count, so they must agree
    // as well, not just the indices.
    EXPECT_EQ(codectest::EncodeToBytes(reduced, FORMAT_GIF),
              codectest::EncodeToBytes(expected, FORMAT_GIF));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReduceBppPixels,
    ::testing::Values(ReduceCase{"GifSave", 24, 8, true, "octree", 256},
                      ReduceCase{"GifSaveWithoutDiffusion", 24, 8, false, "octree", 256},
                      ReduceCase{"FirstHundredColours", 24, 8, true, "octree", 100},
                      ReduceCase{"DuplicateEntries", 24, 4, true, "doubled", 0},
                      ReduceCase{"BlackAndWhite", 24, 1, true, "none", 0},
                      ReduceCase{"PaletteSourceToFourBits", 8, 4, true, "doubled", 16},
                      ReduceCase{"PaletteSourceAgain", 8, 8, true, "octree", 48}),
    [](const auto& info) { return std::string(info.param.name); });

// FNV-1a: a short fingerprint of a file's bytes.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // Each byte is XORed in and then multiplied by the 64-bit FNV prime, wrapping modulo 2^64.
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The document's GIF save of a fixed picture keeps its bytes, with and without error diffusion.
TEST(ReduceBpp, GifOfTheDocumentSaveKeepsItsBytes) {
    // The expected values pin the exact file bytes: any change in the octree palette, the
    // reduction or the GIF writer shows up as a mismatch.
    for (const auto& [errorDiffusion, fingerprint] :
         {std::pair{false, 2944068273988872780ull}, std::pair{true, 12421234636520738945ull}}) {
        CRaster image = PhotoLike(120, 90);
        const std::vector<RGBQUAD> palette = OctreePalette(image);
        ASSERT_TRUE(image.ReduceBpp(8, errorDiffusion, palette.data(), 256));
        EXPECT_EQ(Fingerprint(codectest::EncodeToBytes(image, FORMAT_GIF)), fingerprint)
            << errorDiffusion;
    }
}

TEST(Planes, AlphaAndSelectionCopiesNeedEqualSizes) {
    CRaster a(4, 3, 24, FORMAT_BMP), b(4, 2, 24, FORMAT_BMP), c(4, 3, 24, FORMAT_BMP);
    a.CreateAlpha();
    a.FillAlpha(9);
    a.SetAlphaMax(100);
    // A 4 × 2 image refuses the alpha of a 4 × 3 one and gains no alpha plane.
    EXPECT_FALSE(b.CopyAlphaFrom(a));
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_TRUE(c.CopyAlphaFrom(a));
    EXPECT_EQ(c.GetAlpha(3, 2), 9);
    EXPECT_EQ(c.GetAlphaMax(), 100);
    // Column 4 is past the width of 4, so the read gives 0.
    EXPECT_EQ(c.GetAlpha(4, 2), 0);  // outside
    // a has no selection, so there is nothing to copy.
    EXPECT_FALSE(c.CopySelectionFrom(a));
    EXPECT_TRUE(c.DeleteSelection());
    const RECT box = c.GetSelectionBox();
    // After DeleteSelection the box has left equal to the width and bottom equal to the height.
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.bottom, 3);
    // b has no alpha plane, so flipping or mirroring alpha fails.
    EXPECT_FALSE(b.FlipAlpha());
    EXPECT_FALSE(b.MirrorAlpha());
}

}  // namespace

namespace {

// The formats that store a resolution: BMP and PNG in pixels per metre, the others in DPI.
struct ResolutionFormat {
    uint32_t id;
    const char* extension;
    bool palette;  // JPEG takes no colour palette image
};
// Images reduced to 8 bits or fewer skip the entries whose palette flag is false (JPEG) in the
// resolution test.
const ResolutionFormat kResolutionFormats[] = {{FORMAT_BMP, "bmp", true},
                                               {FORMAT_PNG, "png", true},
                                               {FORMAT_JPG, "jpg", false},
                                               {FORMAT_TIF, "tif", true},
                                               {FORMAT_PCX, "pcx", true}};

// The resolution each file states, read by an independent tool, one "x y" line per file.
std::vector<std::pair<double, double>> ToolResolutions(codectest::Tool tool, const TempDir& dir,
                                                       const std::vector<std::string>& files) {
    const std::string out = dir.File("dpi.txt");
    bool ok = false;
    if (tool == codectest::Tool::ImageMagick) {
        // identify prints one "x y" line per file, converted to pixels per inch.
        std::string command = external::kIdentify + " -units PixelsPerInch -format '%x %y\\n'";
        for (const std::string& file : files) command += " " + codectest::Quote(file);
        ok = external::System(command + " > " + codectest::Quote(out) + " 2>/dev/null") == 0;
    } else {
        std::vector<std::string> args = {out};
        args.insert(args.end(), files.begin(), files.end());
        ok = codectest::RunPillow(dir.Path().string(),
                                  "import sys\nfrom PIL import Image\n"
                                  "with open(sys.argv[1], 'w') as out:\n"
                                  "    for f in sys.argv[2:]:\n"
                                  "        x, y = Image.open(f).info.get('dpi', (0, 0))\n"
                                  "        out.write('%f %f\\n' % (x, y))\n",
                                  args);
    }
    std::vector<std::pair<double, double>> values;
    // On failure the result is empty, which the size check of the caller then reports.
    if (!ok) return values;
    std::istringstream lines(TempDir::ReadText(out));
    double x, y;
    while (lines >> x >> y) values.emplace_back(x, y);
    return values;
}

}  // namespace

// Every operation keeps the image's resolution, and every format that stores one writes the
// same value whether it takes the header's pixels per metre (BMP, PNG) or the DPI (others).
TEST(Resolution, SurvivesEveryOperationAndEveryFormatThatStoresIt) {
    const struct {
        const char* name;
        std::function<bool(CRaster&)> run;
    } operations[] = {
        {"copy",
         [](CRaster& i) {
             CRaster copy(i);
             // Copy construction followed by MoveFrom must carry the resolution over.
             i.MoveFrom(copy);
             return true;
         }},
        {"flip", [](CRaster& i) { return i.Flip(); }},
        {"mirror", [](CRaster& i) { return i.Mirror(); }},
        {"rotate left", [](CRaster& i) { return i.RotateLeft(); }},
        {"rotate right into another image",
         [](CRaster& i) {
             CRaster turned;
             // Rotating into a separate image and moving it back checks the target path too.
             if (!i.RotateRight(&turned)) return false;
             i.MoveFrom(turned);
             return true;
         }},
        {"reduce to 8 bits", [](CRaster& i) { return i.ReduceBpp(8, true); }},
        {"reduce to 1 bit", [](CRaster& i) { return i.ReduceBpp(1); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        TempDir dir;
        std::vector<std::string> files;
        for (const ResolutionFormat& format : kResolutionFormats) {
            SCOPED_TRACE(format.extension);
            CRaster image = Pattern(9, 5, 24);
            image.SetXDPI(300);
            image.SetYDPI(300);
            ASSERT_TRUE(op.run(image));
            EXPECT_EQ(image.GetXDPI(), 300);
            // After a reduction to a palette depth JPEG is skipped, and its file is not listed, so
            // the tool's lines still pair with files.
            if (image.GetBpp() <= 8 && !format.palette) continue;
            files.push_back(dir.File(std::string("image.") + format.extension));
            ASSERT_TRUE(image.Save(files.back().c_str(), format.id)) << image.GetLastError();
            CRaster loaded;
            ASSERT_TRUE(loaded.Load(files.back().c_str(), format.id)) << loaded.GetLastError();
            EXPECT_EQ(loaded.GetXDPI(), 300);
            EXPECT_EQ(loaded.GetYDPI(), 300);
        }
        for (codectest::Tool tool : {codectest::Tool::ImageMagick, codectest::Tool::Pillow}) {
            // A tool that is not installed is skipped rather than failed.
            if (!codectest::HaveTool(tool)) continue;
            SCOPED_TRACE(codectest::ToolName(tool));
            const auto values = ToolResolutions(tool, dir, files);
            // One line per saved file, in the same order as files.
            ASSERT_EQ(values.size(), files.size());
            // Pixels per metre give 299.999... dots per inch.
            for (size_t k = 0; k < files.size(); ++k) {
                EXPECT_NEAR(values[k].first, 300, 0.01) << files[k];
                EXPECT_NEAR(values[k].second, 300, 0.01) << files[k];
            }
        }
    }
}

// A BMP file without a resolution (0 pixels per metre) reads as 0 DPI, as a PNG file without
// one does, and every writer then stores none: BMP, PNG, JPEG and PCX read back 0, and the
// TIFF file's resolution tags hold 0.
TEST(Resolution, AFileWithoutOneIsWrittenWithoutOne) {
    TempDir dir;
    const std::string source = dir.File("none.bmp");
    CRaster image = Pattern(9, 5, 24);
    ASSERT_TRUE(image.Save(source.c_str(), FORMAT_BMP));
    std::vector<uint8_t> bytes = TempDir::ReadBytes(source);
    // In a BMP file the 14-byte file header is followed by the info header, whose horizontal and
    // vertical pixels-per-metre fields take bytes 38..45.
    std::fill(bytes.begin() + 38, bytes.begin() + 46, 0);  // pixels per metre, x and y
    TempDir::WriteBytes(source, bytes);
    CRaster read;
    ASSERT_TRUE(read.Load(source.c_str(), FORMAT_BMP));
    ASSERT_EQ(read.GetXDPI(), 0);
    ASSERT_EQ(read.GetYDPI(), 0);
    for (const ResolutionFormat& format : kResolutionFormats) {
        SCOPED_TRACE(format.extension);
        const std::string path = dir.File(std::string("out.") + format.extension);
        ASSERT_TRUE(read.Save(path.c_str(), format.id));
        if (format.id == FORMAT_TIF) {
            TIFF* tif = TIFFOpen(path.c_str(), "r");
            ASSERT_NE(tif, nullptr);
            // Starting from -1 shows whether TIFFGetField wrote anything. It returns 1 when the
            // tag is present, so the tags must exist and hold exactly 0.
            float x = -1, y = -1;
            EXPECT_EQ(TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x), 1);
            EXPECT_EQ(TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y), 1);
            TIFFClose(tif);
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(y, 0.0f);
            continue;
        }
        CRaster loaded;
        ASSERT_TRUE(loaded.Load(path.c_str(), format.id));
        EXPECT_EQ(loaded.GetXDPI(), 0);
        EXPECT_EQ(loaded.GetYDPI(), 0);
    }
}
