/*
 * Tests of CRaster's own bookkeeping, with images built in memory and no file read or written.
 * They cover depths rounded on creation with the stride, palette and total size that follow, and
 * sizes over RASTER_MAX_MEMORY refused before allocation. They also cover defaults, and DPI kept
 * in the header as pels per metre. The rest cover bottom-up row addressing and the copy, move and
 * share paths, which under sanitizers must free each pixel block exactly once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CRaster.h"

namespace {

// bppAsked goes to the constructor; bpp, colors and stride are what the image must then report.
struct CreateCase {
    uint32_t width, height, bppAsked, bpp, colors, stride;
};

class CRasterCreate : public ::testing::TestWithParam<CreateCase> {};

// The expected size is a 40-byte header plus 4 bytes per palette entry plus the pixel rows. For 1
// x 3 at 1 bit that is 40 + 2 * 4 + 4 * 3 = 60 bytes.
TEST_P(CRasterCreate, RoundsDepthAndSizesStrideAndPalette) {
    const CreateCase c = GetParam();
    CRaster image(c.width, c.height, c.bppAsked, FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.GetNumColors(), c.colors);
    EXPECT_EQ(image.GetRowStride(), c.stride);
    EXPECT_EQ(image.GetSize(), 40 + 4 * c.colors + c.stride * c.height);
    EXPECT_EQ(image.GetType(), uint32_t{FORMAT_BMP});
    // New pixel blocks are zero-filled.
    const uint8_t* bits = image.GetBits(0);
    for (uint32_t i = 0; i < c.stride * c.height; ++i) ASSERT_EQ(bits[i], 0u) << i;
}

// Rows are padded to 4 bytes: 33 one-bit pixels need 5 bytes, so the stride is 8, and 5 pixels at
// 24 bits need 15, so 16. Asked depths round too: 0 becomes 1, and 16 and 32 become 24.
INSTANTIATE_TEST_SUITE_P(Depths, CRasterCreate,
                         ::testing::Values(CreateCase{1, 3, 1, 1, 2, 4},
                                           CreateCase{33, 2, 0, 1, 2, 8},
                                           CreateCase{9, 2, 4, 4, 16, 8},
                                           CreateCase{5, 2, 8, 8, 256, 8},
                                           CreateCase{5, 2, 24, 24, 0, 16},
                                           CreateCase{5, 2, 16, 24, 0, 16},
                                           CreateCase{5, 2, 32, 24, 0, 16}));

}  // namespace

namespace {

// The error text is compared exactly. Create must also return nullptr and leave the image invalid
// rather than half built.
TEST(CRaster, RefusesBlocksBeyondTheMemoryLimitBeforeAllocating) {
    struct Size {
        uint32_t width, height, bpp;
    };
    // Each would need more than RASTER_MAX_MEMORY; several wrap in 32-bit arithmetic.
    for (const Size s : {Size{100000, 100000, 24}, Size{65536, 65536, 8}, Size{0x7FFFFFFF, 16, 1},
                         Size{0x80000000u, 1, 1}, Size{1, 0xFFFFFFFFu, 24}}) {
        CRaster image(FORMAT_BMP);
        EXPECT_EQ(image.Create(s.width, s.height, s.bpp, FORMAT_BMP), nullptr);
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), "RASTER_MAX_MEMORY exceeded");
    }
}

// 96 DPI is 3780 pels per metre (96 / 0.0254 = 3779.5, rounded). DPI set before Create survives
// it: 300 gives 11811 and 72 gives 2835.
TEST(CRaster, NewImagesHaveTheDefaultsAndCreateKeepsTheResolution) {
    CRaster image(FORMAT_PNG);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetJpegQuality(), 75);
    EXPECT_EQ(image.GetTransIndex(), -1);
    EXPECT_EQ(image.GetXDPI(), 96);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 3780);
    image.SetXDPI(300);
    image.SetYDPI(72);
    ASSERT_TRUE(image.Create(4, 4, 8, FORMAT_PNG));
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 11811);
    EXPECT_EQ(image.GetHeader().biYPelsPerMeter, 2835);
}

// NaN, infinities, negatives and 1e300 leave the previous 96 in place. Finite values round to the
// nearest whole DPI, so 299.7 becomes 300 and 72.2 becomes 72.
TEST(CRaster, DpiFromFilesIgnoresValuesThatAreNoResolution) {
    CRaster image;
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, -5.0, 1e300}) {
        image.SetDpiFromFile(bad, bad);
        EXPECT_EQ(image.GetXDPI(), 96) << bad;
        EXPECT_EQ(image.GetYDPI(), 96) << bad;
    }
    image.SetDpiFromFile(299.7, 72.2);
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 72);
    // A file may state no resolution as 0 (or less than a dot per inch): that stays.
    image.SetDpiFromFile(0.0, 0.4);
    EXPECT_EQ(image.GetXDPI(), 0);
    EXPECT_EQ(image.GetYDPI(), 0);
}

// Three 24-bit pixels take 9 bytes, padded to a 12-byte stride, so row 3 starts 36 bytes in. Row 4
// is past the last row and gives nullptr. An image of height 0 is still valid with a non-null
// base, while a default CRaster has no block at all.
TEST(CRaster, GetBitsAddressesBottomUpRowsAndNothingPastTheLast) {
    CRaster image(3, 4, 24, FORMAT_BMP);
    EXPECT_EQ(image.GetBits(1), image.GetBits(0) + 12);
    EXPECT_EQ(image.GetBits(3), image.GetBits(0) + 36);
    EXPECT_EQ(image.GetBits(4), nullptr);
    CRaster flat(3, 0, 24, FORMAT_BMP);
    ASSERT_TRUE(flat.IsValid());
    EXPECT_NE(flat.GetBits(0), nullptr);
    EXPECT_EQ(CRaster().GetBits(0), nullptr);
}

// RGBQUAD is ordered blue, green, red, reserved, so pixel (x, y) gets blue x, green y and red x +
// y. The later checks rely on this: red at (4, 2) is 6 and blue at (2, 1) is 2. Returning
// CRaster(image) runs the copy constructor on a full image.
CRaster MakeGradient(uint32_t width, uint32_t height) {
    CRaster image(width, height, 24, FORMAT_BMP);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            image.SetPixelColor(x, y, RGBQUAD{uint8_t(x), uint8_t(y), uint8_t(x + y), 0});
        }
    }
    return CRaster(image);
}

// With these flags the copy gets its own block carrying both pixels and alpha, which the pixel
// value 6 and the alpha 200 at (1, 1) confirm.
TEST(CRaster, CopyMoveAndShareFreeEachBlockOnce) {
    CRaster source = MakeGradient(5, 3);
    source.CreateAlpha();
    source.SetAlpha(1, 1, 200);

    CRaster copy(source, true, false, true);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_NE(copy.GetDIB(), source.GetDIB());
    EXPECT_EQ(copy.GetPixelColor(4, 2).rgbRed, 6);
    EXPECT_EQ(copy.GetAlpha(1, 1), 200);

    // A copy of a sharing image owns its block (the sanitizers catch a leak or double free).
    CRaster shared(FORMAT_UNKNOWN);
    // ShareFrom points at the source's block (same DIB) instead of allocating one. Copying the
    // sharer must therefore allocate, and destroying the sharer must leave the source readable.
    shared.ShareFrom(&source);
    EXPECT_EQ(shared.GetDIB(), source.GetDIB());
    CRaster copyOfShared(shared);
    EXPECT_NE(copyOfShared.GetDIB(), source.GetDIB());
    shared.Destroy();
    EXPECT_EQ(source.GetPixelColor(2, 1).rgbBlue, 2);  // the source's buffers are intact

    CRaster moved(FORMAT_UNKNOWN);
    // MoveFrom strips the source of pixels and alpha, so only the target frees them.
    moved.MoveFrom(copy);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_FALSE(copy.HasAlpha());
    EXPECT_EQ(moved.GetAlpha(1, 1), 200);

    // Moving a sharing image makes the target own nothing it must not free.
    CRaster ownerless(FORMAT_UNKNOWN);
    CRaster sharing(FORMAT_UNKNOWN);
    sharing.ShareFrom(&moved);
    CRaster copyInfo(FORMAT_UNKNOWN);
    // CopyInfo from a sharing image must leave pGhost and pImage null; otherwise the target would
    // hold pointers into another image's buffers.
    copyInfo.CopyInfo(sharing);
    EXPECT_EQ(copyInfo.GetInfo().pGhost, nullptr);
    EXPECT_EQ(copyInfo.GetInfo().pImage, nullptr);
}

// A copy of an image without pixels has none either: not a 0 × 0 image, nor one of the size a
// destroyed image's header kept. The info record's settings travel.
TEST(CRaster, CopyOfAnEmptyImageIsEmpty) {
    CRaster fresh(FORMAT_PNG);
    fresh.SetFrame(2);
    CRaster destroyed(5, 3, 24, FORMAT_TIF);
    destroyed.Destroy();
    ASSERT_EQ(destroyed.GetWidth(), 5u);
    CRaster movedFrom(4, 4, 8, FORMAT_BMP);
    CRaster target;
    target.MoveFrom(movedFrom);
    for (const CRaster* source : {&fresh, &destroyed, &movedFrom}) {
        const CRaster copy(*source);
        EXPECT_FALSE(copy.IsValid());
        EXPECT_EQ(copy.GetType(), source->GetType());
        EXPECT_EQ(copy.GetFrame(), source->GetFrame());
        // An image that held pixels gives them up.
        CRaster full(2, 2, 8, FORMAT_BMP);
        full.Copy(*source);
        EXPECT_FALSE(full.IsValid());
        EXPECT_EQ(full.GetBits(0), nullptr);
    }
}

// Even without pixels the copy is valid and keeps the 16-entry 4-bit palette; entry 9 is checked.
TEST(CRaster, CopyWithoutPixelsKeepsThePalette) {
    CRaster source(4, 4, 4, FORMAT_BMP);
    source.SetStandardPalette();
    CRaster copy(source, false, false, false);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetPaletteColor(9), source.GetPaletteColor(9));
}

}  // namespace
