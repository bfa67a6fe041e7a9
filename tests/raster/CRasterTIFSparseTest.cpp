// TIFF files whose writer left strips or tiles without bytes (offset and byte count 0), as GDAL
// does for blocks it has nothing for: they read as zero samples, pixel for pixel as GDAL reads
// them, and take no buffer of their own.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AllocationMeter.h"
#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"
#include "TempDir.h"
#include "TiffTestSupport.h"

namespace {

using codectest::Bytes;
using namespace tifftest;

Bytes TiffTestFile(const std::string& name) {
    return codectest::ReadFile(std::string(TESSELO_TEST_DATA) + "/tiff/" + name);
}

struct GdalSparseCase {
    const char* file;      // written by GDAL with SPARSE_OK
    const char* expected;  // GDAL's reading of it: top row first, grey or RGB bytes
    uint32_t width, height, samples;
};

const GdalSparseCase kGdalSparse[] = {
    // 48 x 40 grey in 16 x 16 tiles, only the middle tile written.
    {"sparse-tiled-one-tile.tif", "sparse-tiled-one-tile.gdal.raw", 48, 40, 1},
    // 40 x 48 RGB in deflated strips of 8 rows, only rows 16 to 31 written.
    {"sparse-striped-deflate-rgb.tif", "sparse-striped-deflate-rgb.gdal.raw", 40, 48, 3},
};

TEST(TifSparse, GdalsSparseFilesLoadAsGdalReadsThem) {
    for (const GdalSparseCase& c : kGdalSparse) {
        CRecordingUi messages;
        ScopedUi scoped(&messages);
        const std::string path = std::string(TESSELO_TEST_DATA) + "/tiff/" + c.file;
        CRaster image;
        ASSERT_TRUE(image.Load(path.c_str(), FORMAT_TIF)) << c.file << image.GetLastError();
        ASSERT_EQ(image.GetWidth(), c.width) << c.file;
        ASSERT_EQ(image.GetHeight(), c.height) << c.file;
        const Bytes gdal = TiffTestFile(c.expected);
        ASSERT_EQ(gdal.size(), size_t{c.width} * c.height * c.samples) << c.file;
        Bytes expected;
        for (const uint8_t v : gdal) {
            expected.insert(expected.end(), c.samples == 1 ? 3 : 1, v);
        }
        EXPECT_EQ(codectest::TopDownRgb(image), expected) << c.file;
        EXPECT_TRUE(messages.texts.empty()) << c.file << messages.texts.front();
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

// A 20000 x 20000 grey page of one stored row among empty strips of a row each, or of one
// stored 256 x 256 tile among empty ones: the picture is 400 MB, and the blocks without bytes
// take nothing beside it, no buffer of theirs made or cleared.
TEST(TifSparse, BlocksWithoutBytesTakeNoMemoryBesideThePicture) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    constexpr uint32_t kSide = 20000;
    constexpr uint64_t kPicture = uint64_t{kSide} * kSide;
    // Beyond the picture: libtiff's arrays of 20000 offsets and byte counts, the band of 256
    // rows the stored tile is read into, and small buffers.
    constexpr uint64_t kBeyond = uint64_t{8} << 20;
    for (const bool tiled : {false, true}) {
        const uint32_t rows = tiled ? 256 : 1;
        const uint32_t across = tiled ? (kSide + rows - 1) / rows : 1;
        const uint32_t down = (kSide + rows - 1) / rows;
        std::vector<Bytes> blocks(size_t{across} * down);
        const Bytes stored(tiled ? size_t{rows} * rows : kSide, 0x5A);
        blocks[blocks.size() / 2] = stored;
        Bytes bytes = TiffOfBlocks(TiffPictureFields(kSide, kSide, 1, 8, PHOTOMETRIC_MINISBLACK,
                                                     COMPRESSION_NONE, rows, tiled),
                                   blocks, tiled);
        CRaster image;
        uint64_t peak = 0;
        {
            CRasterMemoryStream stream(bytes.data(), static_cast<long>(bytes.size()));
            AllocationMeter meter;
            ASSERT_TRUE(image.Decode(&stream, FORMAT_TIF)) << tiled << image.GetLastError();
            peak = meter.PeakBytes();
        }
        EXPECT_LE(peak, kPicture + kBeyond) << tiled;
        // The stored block in the middle, zeros around it.
        const uint32_t top = tiled ? (down / 2) * rows : kSide / 2;
        const uint32_t left = tiled ? (across / 2) * rows : 0;
        EXPECT_EQ(image.GetPixelIndex(left, kSide - 1 - top), 0x5A) << tiled;
        EXPECT_EQ(image.GetPixelIndex(left, kSide - top), 0) << tiled;
        EXPECT_EQ(image.GetPixelIndex(0, 0), 0) << tiled;
        EXPECT_EQ(image.GetPixelIndex(kSide - 1, kSide - 1), 0) << tiled;
    }
}

}  // namespace
