// The TIFF decoder's bound on what a directory may claim, each codec's from both sides, and the
// tiles that must not take more memory than their own bytes can fill. Peak memory is counted
// (AllocationMeter), never timed.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationMeter.h"
#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"
#include "JpegTestSupport.h"
#include "TempDir.h"
#include "TiffTestSupport.h"
#include "UserInterface.h"

namespace {

using codectest::Bytes;
using codectest::JpegCoding;
using namespace tifftest;

// For every codec's bound, the best-compressing valid file real encoders write loads, and a file
// whose data falls just short of what its directory claims is refused before the image is
// allocated. Valid files are uniform pictures: every sample 0x5A, bilevel ones all white.

constexpr const char* kTiffDataShort = "Corrupted TIFF file!";
constexpr uint8_t kTiffSample = 0x5A;
// A refusal holds little more than the directory, far below the 16 MiB and more each file claims.
constexpr uint64_t kTiffRefusalBudget = uint64_t{1} << 20;

// Photometric of the uniform pictures: white-is-zero for one bit, RGB for three samples.
uint16_t TiffPhotometric(uint16_t samples, uint16_t bits) {
    return bits == 1      ? PHOTOMETRIC_MINISWHITE
           : samples == 3 ? PHOTOMETRIC_RGB
                          : PHOTOMETRIC_MINISBLACK;
}

// A uniform picture as libtiff writes it at the codec's tightest settings, in strips of `rows`
// rows or in tiles `rows` long and `tileWidth` (or else `rows`) wide; group 3 fax codes with
// `group3Options`.
Bytes LibtiffUniform(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits,
                     uint16_t compression, uint32_t rows, bool tiled = false,
                     uint32_t tileWidth = 0, uint32_t group3Options = 0) {
    TempDir dir;
    const std::string path = dir.File("uniform.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, TiffPhotometric(samples, bits));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
    if (compression == COMPRESSION_WEBP) TIFFSetField(tif, TIFFTAG_WEBP_LOSSLESS, 1);
    if (group3Options) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, group3Options);
    const uint8_t value = bits == 1 ? 0 : kTiffSample;
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileWidth ? tileWidth : rows);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, rows);
        Bytes tile(static_cast<size_t>(TIFFTileSize(tif)), value);
        for (uint32_t t = 0; ok && t < TIFFNumberOfTiles(tif); ++t) {
            ok = TIFFWriteEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())) >= 0;
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        Bytes strip(static_cast<size_t>(TIFFStripSize(tif)), value);
        for (uint32_t row = 0; ok && row < height; row += rows) {
            const tstrip_t s = TIFFComputeStrip(tif, row, 0);
            const tmsize_t bytes = TIFFVStripSize(tif, std::min(rows, height - row));
            ok = TIFFWriteEncodedStrip(tif, s, strip.data(), bytes) >= 0;
        }
    }
    TIFFClose(tif);
    return ok ? codectest::ReadFile(path) : Bytes{};
}

// Uniform blocks of raw samples or PackBits runs, as above, with one byte less in the last one.
Bytes TiffBlocksOneByteShort(uint32_t width, uint32_t height, uint16_t samples,
                             uint16_t compression, uint32_t rows, bool tiled) {
    const uint32_t blockWidth = tiled ? rows : width;
    Bytes row(size_t{blockWidth} * samples, kTiffSample);
    if (compression == COMPRESSION_PACKBITS) {
        row.clear();  // a code of -127 repeats the next byte 128 times
        for (uint32_t x = 0; x < width; x += 128) codectest::Append(row, {0x81, kTiffSample});
    }
    std::vector<Bytes> blocks;
    const uint32_t across = tiled ? (width + rows - 1) / rows : 1;
    for (uint32_t top = 0; top < height; top += rows) {
        const uint32_t n = tiled ? rows : std::min(rows, height - top);
        for (uint32_t i = 0; i < across; ++i) {
            blocks.emplace_back();
            for (uint32_t k = 0; k < n; ++k) codectest::Append(blocks.back(), row);
        }
    }
    blocks.back().pop_back();
    return TiffOfBlocks(TiffPictureFields(width, height, samples, 8, TiffPhotometric(samples, 8),
                                          compression, rows, tiled),
                        blocks, tiled);
}

// `rows` rows of `width` samples 0x5A in PackBits runs: codes of -127 repeat the next byte 128
// times, a last code the rest of the row.
Bytes PackBitsUniformRows(uint32_t width, uint32_t rows) {
    Bytes row;
    for (uint32_t x = 0; x < width; x += 128) {
        const uint32_t run = std::min<uint32_t>(128, width - x);
        codectest::Append(row, {static_cast<uint8_t>(257 - run), kTiffSample});
    }
    Bytes strip;
    for (uint32_t k = 0; k < rows; ++k) codectest::Append(strip, row);
    return strip;
}

// One strip of `stored` bytes of noise whose height claims a row more than `ratio` times that.
Bytes TiffStripPastRatio(uint16_t compression, uint32_t width, uint16_t bits, uint32_t stored,
                         uint64_t ratio) {
    const uint64_t rowBytes = (uint64_t{width} * bits + 7) / 8;
    const auto height = static_cast<uint32_t>(stored * ratio / rowBytes + 1);
    Bytes strip(stored);
    for (uint32_t i = 0; i < stored; ++i) strip[i] = static_cast<uint8_t>(i * 37 + 11);
    return TiffOfBlocks(TiffPictureFields(width, height, 1, bits, TiffPhotometric(1, bits),
                                          compression, height, false),
                        {strip}, false);
}

// Bilevel tiles of fax codes holding a bit for every row of every tile, the least a row takes,
// but for one byte less in the last tile.
Bytes TiffFaxTilesOneByteShort(uint16_t compression, uint32_t width, uint32_t height,
                               uint32_t tileWidth, uint32_t tileLength) {
    std::vector<TiffField> fields = TiffPictureFields(width, height, 1, 1, PHOTOMETRIC_MINISWHITE,
                                                      compression, tileLength, true);
    for (TiffField& f : fields) {
        if (f.tag == 322) f.value = tileWidth;
    }
    const uint32_t tiles =
        (width + tileWidth - 1) / tileWidth * ((height + tileLength - 1) / tileLength);
    std::vector<Bytes> blocks(tiles, Bytes(tileLength / 8, 0x80));
    blocks.back().pop_back();
    return TiffOfBlocks(fields, blocks, true);
}

// Blank rows of one-dimensional fax codes at their best, a white run of 1664 pixels in six bits:
// rows of 24 such runs and the code ending the row (a run of 0), each row starting on a byte.
Bytes TiffRleBestRuns(uint32_t height) {
    const uint32_t width = 24 * 1664;
    Bytes row;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t code, int length) {
        acc = acc << length | code;
        for (bits += length; bits >= 8; bits -= 8) row.push_back(uint8_t(acc >> (bits - 8)));
    };
    for (int run = 0; run < 24; ++run) put(0b011000, 6);
    put(0b00110101, 8);
    if (bits > 0) row.push_back(uint8_t(acc << (8 - bits)));
    Bytes strip;
    for (uint32_t y = 0; y < height; ++y) codectest::Append(strip, row);
    return TiffOfBlocks(TiffPictureFields(width, height, 1, 1, PHOTOMETRIC_MINISWHITE,
                                          COMPRESSION_CCITTRLE, height, false),
                        {strip}, false);
}

// A 1000 x 40000 bilevel page in group 4 tiles of 32768 x 8192 pixels, 32 MiB each: tiles wider
// than the page, each large enough to be held to its own bytes. A blank tile codes each row in
// a bit and ends with two end-of-line codes; `tiles` maps every tile to what it stores.
Bytes TiffWideFaxTiles(const std::vector<Bytes>& tiles, bool shareEqual) {
    std::vector<TiffField> fields = TiffPictureFields(1000, 40000, 1, 1, PHOTOMETRIC_MINISWHITE,
                                                      COMPRESSION_CCITTFAX4, 8192, true);
    for (TiffField& f : fields) {
        if (f.tag == 322) f.value = 32768;
    }
    return TiffOfBlocks(fields, tiles, true, shareEqual);
}

Bytes BlankFaxTile(uint32_t rowBytes = 8192 / 8) {
    Bytes tile(rowBytes, 0xFF);
    codectest::Append(tile, {0x00, 0x10, 0x01});
    return tile;
}

// A 6000 x 4001 uniform JPEG as the one strip of a grey file. With `samplesPerByte` the file
// claims one row more than that many samples for each stored byte; with `claimedSize` it claims
// that square.
// Coded as tightly as libjpeg codes it: with Huffman tables made for it (sequential, or
// progressive in one DC and one AC scan), or with arithmetic coding.
Bytes TiffJpeg(JpegCoding coding, uint64_t samplesPerByte = 0, uint32_t claimedSize = 0) {
    const uint32_t width = 6000;
    const Bytes stream = codectest::EncodeRawJpeg(width, 4001, 1, JCS_GRAYSCALE,
                                                  Bytes(size_t{width} * 4001, kTiffSample), coding);
    uint32_t claimedWidth = width, height = 4001;
    if (samplesPerByte) height = static_cast<uint32_t>(stream.size() * samplesPerByte / width + 1);
    if (claimedSize) claimedWidth = height = claimedSize;
    return TiffOfBlocks(
        TiffPictureFields(claimedWidth, height, 1, 8, 1, COMPRESSION_JPEG, height, false), {stream},
        false);
}

struct TiffLineCase {
    const char* name;
    Bytes (*build)();
    const char* error;  // the last-error text of the refusal; null: the file loads
    uint32_t width = 0, height = 0;
};

void PrintTo(const TiffLineCase& c, std::ostream* out) { *out << c.name; }

const TiffLineCase kTiffLines[] = {
    // Uncompressed: the data is the picture. The last strip holds the 5 rows left.
    {"RawStrips", [] { return LibtiffUniform(3000, 2000, 3, 8, COMPRESSION_NONE, 7); }, nullptr,
     3000, 2000},
    {"RawStripsOneByteShort",
     [] { return TiffBlocksOneByteShort(3000, 2000, 3, COMPRESSION_NONE, 7, false); },
     kTiffDataShort},
    // Tiles at the right and bottom edges are stored whole.
    {"RawPartialTiles",
     [] { return LibtiffUniform(4000, 4501, 1, 8, COMPRESSION_NONE, 256, true); }, nullptr, 4000,
     4501},
    {"RawTilesOneByteShort",
     [] { return TiffBlocksOneByteShort(4000, 4501, 1, COMPRESSION_NONE, 256, true); },
     kTiffDataShort},
    // PackBits: rows of 100 runs of 128 bytes reach 64:1 exactly.
    {"PackBitsRuns", [] { return LibtiffUniform(12800, 2000, 1, 8, COMPRESSION_PACKBITS, 7); },
     nullptr, 12800, 2000},
    {"PackBitsRunsOneByteShort",
     [] { return TiffBlocksOneByteShort(12800, 2000, 1, COMPRESSION_PACKBITS, 7, false); },
     kTiffDataShort},
    // LZW: libtiff's codes reach about 1300:1, well inside 3640:1.
    {"Lzw", [] { return LibtiffUniform(6000, 4001, 1, 8, COMPRESSION_LZW, 4000); }, nullptr, 6000,
     4001},
    {"LzwPastItsRatio",
     [] { return TiffStripPastRatio(COMPRESSION_LZW, 6000, 8, 5000, 4096 * 8 / 9); },
     kTiffDataShort},
    // Deflate at level 9 comes within 1 % of 1032:1.
    {"Deflate", [] { return LibtiffUniform(6000, 4001, 1, 8, COMPRESSION_ADOBE_DEFLATE, 4000); },
     nullptr, 6000, 4001},
    {"DeflatePastItsRatio",
     [] { return TiffStripPastRatio(COMPRESSION_ADOBE_DEFLATE, 6000, 8, 17000, 1032); },
     kTiffDataShort},
    // Huffman tables made for the picture: two bits a block, 255 of at most 256 samples a byte.
    {"JpegHuffman", [] { return TiffJpeg(JpegCoding::Optimized); }, nullptr, 6000, 4001},
    {"JpegHuffmanPastItsRatio", [] { return TiffJpeg(JpegCoding::Optimized, 256); },
     kTiffDataShort},
    // A DC scan and one AC scan: a bit a block, 508 of at most 512 samples a byte.
    {"JpegProgressive", [] { return TiffJpeg(JpegCoding::DcScanFirst); }, nullptr, 6000, 4001},
    {"JpegProgressivePastItsRatio", [] { return TiffJpeg(JpegCoding::DcScanFirst, 512); },
     kTiffDataShort},
    // The frame that sets the ratio is the first one stored, after strips without bytes.
    {"JpegProgressiveAfterAnEmptyStrip",
     [] {
         const Bytes stream = codectest::EncodeRawJpeg(6000, 4001, 1, JCS_GRAYSCALE,
                                                       Bytes(size_t{6000} * 4001, kTiffSample),
                                                       JpegCoding::DcScanFirst);
         return TiffOfBlocks(TiffPictureFields(6000, 8002, 1, 8, 1, COMPRESSION_JPEG, 4001, false),
                             {{}, stream}, false);
     },
     nullptr, 6000, 8002},
    // Arithmetic coding holds 24 million samples in about 130 bytes: only the memory cap
    // bounds it, as it bounds WebP, LERC and JBIG.
    {"JpegArithmetic", [] { return TiffJpeg(JpegCoding::Arithmetic); }, nullptr, 6000, 4001},
    {"JpegArithmeticPastTheCap", [] { return TiffJpeg(JpegCoding::Arithmetic, 0, 46341); },
     "CRasterTIF can't create image"},
    // Strips without bytes read as zero samples beside one that holds bytes: only the cap bounds
    // the blank picture's size. Without any that holds a byte the file holds no picture at all.
    {"EmptyStripsBesideAStoredOne",
     [] {
         return TiffOfBlocks(
             TiffPictureFields(6000, 4000, 1, 8, 1, COMPRESSION_PACKBITS, 1000, false),
             {{}, {}, PackBitsUniformRows(6000, 1000), {}}, false);
     },
     nullptr, 6000, 4000},
    {"EmptyStrips",
     [] {
         return TiffOfBlocks(
             TiffPictureFields(6000, 4000, 1, 8, 1, COMPRESSION_PACKBITS, 1000, false),
             {{}, {}, {}, {}}, false);
     },
     kTiffDataShort},
    {"EmptyStripsPastTheCap",
     [] {
         return TiffOfBlocks(
             TiffPictureFields(46341, 46341, 1, 8, 1, COMPRESSION_PACKBITS, 46341, false), {{}},
             false);
     },
     kTiffDataShort},
    {"EmptyTiles",
     [] {
         return TiffOfBlocks(TiffPictureFields(4096, 4096, 3, 8, PHOTOMETRIC_RGB,
                                               COMPRESSION_ADOBE_DEFLATE, 2048, true),
                             {{}, {}, {}, {}}, true);
     },
     kTiffDataShort},
    {"WebpLossless", [] { return LibtiffUniform(3000, 2000, 3, 8, COMPRESSION_WEBP, 1999); },
     nullptr, 3000, 2000},
    {"Lerc", [] { return LibtiffUniform(6000, 4001, 1, 8, COMPRESSION_LERC, 4000); }, nullptr, 6000,
     4001},
    {"JbigBlank", [] { return LibtiffUniform(40000, 4000, 1, 1, COMPRESSION_JBIG, 4000); }, nullptr,
     40000, 4000},
    // Group 4 codes a blank row in one bit, whatever its width.
    {"Fax4BlankWideRows",
     [] { return LibtiffUniform(40000, 4000, 1, 1, COMPRESSION_CCITTFAX4, 4000); }, nullptr, 40000,
     4000},
    {"Fax4PastOneBitARow",
     [] { return TiffStripPastRatio(COMPRESSION_CCITTFAX4, 40000, 1, 503, 40000); },
     kTiffDataShort},
    // In tiles a row is as wide as the tile, here wider than the page: 35 tiles of 4096 rows
    // in 515 bytes each, where the bound asks for 512.
    {"Fax4BlankTilesWiderThanThePage",
     [] { return LibtiffUniform(1000, 140000, 1, 1, COMPRESSION_CCITTFAX4, 4096, true, 1024); },
     nullptr, 1000, 140000},
    {"Fax4TilesWiderThanThePageOneByteShort",
     [] { return TiffFaxTilesOneByteShort(COMPRESSION_CCITTFAX4, 1000, 140000, 1024, 4096); },
     kTiffDataShort},
    {"Fax3NarrowTilesOneByteShort",
     [] { return TiffFaxTilesOneByteShort(COMPRESSION_CCITTFAX3, 1000, 140000, 16, 4096); },
     kTiffDataShort},
    // One-dimensional codes take a bit for 277 pixels at best, whatever the row's width; libtiff
    // codes blank rows in runs of 2560 pixels, 213 a bit.
    {"Fax3OneDimensionalBlankWideRows",
     [] { return LibtiffUniform(40000, 4000, 1, 1, COMPRESSION_CCITTFAX3, 4000); }, nullptr, 40000,
     4000},
    // With two-dimensional codes a row may repeat the one above in a bit again.
    {"Fax3TwoDimensionalBlankWideRows",
     [] {
         return LibtiffUniform(40000, 4000, 1, 1, COMPRESSION_CCITTFAX3, 4000, false, 0,
                               GROUP3OPT_2DENCODING);
     },
     nullptr, 40000, 4000},
    {"RleBlankWideRows",
     [] { return LibtiffUniform(40000, 4000, 1, 1, COMPRESSION_CCITTRLE, 4000); }, nullptr, 40000,
     4000},
    {"RleBestRuns", [] { return TiffRleBestRuns(4000); }, nullptr, 24 * 1664, 4000},
    {"RlePastItsRatio",
     [] { return TiffStripPastRatio(COMPRESSION_CCITTRLE, 24 * 1664, 1, 19 * 4000, 278); },
     kTiffDataShort},
    // Tiles of 32 MiB: libtiff stores each in its own bytes, a writer may store one blank tile
    // for all and leave tiles empty. One tile short of its own bytes is refused, even where
    // another holds more than it needs.
    {"Fax4WideTiles",
     [] { return LibtiffUniform(1000, 40000, 1, 1, COMPRESSION_CCITTFAX4, 8192, true, 32768); },
     nullptr, 1000, 40000},
    {"Fax4WideTilesSharedAndEmpty",
     [] {
         return TiffWideFaxTiles({BlankFaxTile(), BlankFaxTile(), {}, BlankFaxTile(), {}}, true);
     },
     nullptr, 1000, 40000},
    {"Fax4WideTileShortOfItsOwnBytes",
     [] {
         return TiffWideFaxTiles({BlankFaxTile(2048), BlankFaxTile(1020), BlankFaxTile(),
                                  BlankFaxTile(), BlankFaxTile()},
                                 false);
     },
     kTiffDataShort},
    // Zstandard: runs of 128 KiB in 4 bytes, about 30000:1 of at most 32768:1.
    {"Zstd", [] { return LibtiffUniform(6000, 4001, 1, 8, COMPRESSION_ZSTD, 4000); }, nullptr, 6000,
     4001},
    {"ZstdPastItsRatio", [] { return TiffStripPastRatio(COMPRESSION_ZSTD, 6000, 8, 600, 32768); },
     kTiffDataShort},
};

// Decodes the bytes as TIFF; `peak` gets the most memory held meanwhile.
bool DecodeMetered(Bytes& bytes, CRaster& image, uint64_t& peak) {
    CRasterMemoryStream stream(bytes.data(), static_cast<long>(bytes.size()));
    AllocationMeter meter;
    const bool loaded = image.Decode(&stream, FORMAT_TIF);
    peak = meter.PeakBytes();
    return loaded;
}

class TiffLine : public ::testing::TestWithParam<TiffLineCase> {};

TEST_P(TiffLine, ValidFileInsideItsBoundLoadsFilePastItFailsWithinTheBudget) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const TiffLineCase& c = GetParam();
    Bytes bytes = c.build();
    ASSERT_FALSE(bytes.empty());
    CRaster image;
    uint64_t peak = 0;
    const bool loaded = DecodeMetered(bytes, image, peak);
    if (c.error) {
        EXPECT_FALSE(loaded);
        EXPECT_STREQ(image.GetLastError(), c.error);
        EXPECT_LE(peak, kTiffRefusalBudget);
    } else {
        ASSERT_TRUE(loaded) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_LE(peak, RASTER_MAX_MEMORY);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffLine, ::testing::ValuesIn(kTiffLines),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a file found by fuzzing ----------------------------------------------------------------

Bytes ReadTestFile(const std::string& name) {
    std::ifstream in(std::string(TESSELO_TEST_DATA) + "/tiff/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file with its tile width set: its one directory's field 322 (a long) gets the value.
Bytes WithTileWidth(Bytes file, uint32_t width) {
    const uint32_t at = file[4] | file[5] << 8 | file[6] << 16 | uint32_t{file[7]} << 24;
    const uint32_t fields = file[at] | file[at + 1] << 8;
    for (uint32_t i = 0; i < fields; ++i) {
        const uint32_t entry = at + 2 + 12 * i;
        if ((file[entry] | file[entry + 1] << 8) != 322) continue;
        for (int k = 0; k < 4; ++k) file[entry + 8 + k] = static_cast<uint8_t>(width >> (8 * k));
    }
    return file;
}

// Its tiles, 1.29 GB each, all point at the 358 bytes of the file. With any tile width up to a
// tile of 2 GiB, the largest block the decoder makes, it is refused before a tile is read, in
// little memory and with one message of each kind at most.
TEST(TiffWideFaxTiles, TheFileAndItsKinAreRefusedBeforeATileIsMade) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const Bytes fixture = ReadTestFile("wide-fax-tiles.tif");
    ASSERT_EQ(fixture.size(), 358u);
    for (const uint32_t width : {0u, 1024u, 33024u, 1000000u, 12000000u, 16777200u, 16777216u}) {
        Bytes bytes = width ? WithTileWidth(fixture, width) : fixture;
        CRecordingUi messages;
        ScopedUi scoped(&messages);
        CRaster image;
        uint64_t peak = 0;
        const bool loaded = DecodeMetered(bytes, image, peak);
        EXPECT_FALSE(loaded) << width;
        EXPECT_STREQ(image.GetLastError(), kTiffDataShort) << width;
        EXPECT_LE(peak, kTiffRefusalBudget) << width;
        EXPECT_LE(messages.Count(" Warning"), 1) << width;
        EXPECT_LE(messages.Count(" Error"), 1) << width;
    }
}

// Files of a few hundred bytes whose strips hold no byte at all: 26700 x 26700 RGB in two strips
// of 1.07 GB, and 40000 x 40000 grey in two of 800 MB. They hold no picture and are refused
// before the image or a strip's buffer is made.
TEST(TiffEmptyStrips, FilesWhoseStripsHoldNoByteAreRefusedBeforeTheImageIsMade) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    for (const char* name : {"empty-strips-26700-rgb.tif", "empty-strips-40000-grey.tif"}) {
        Bytes bytes = ReadTestFile(name);
        ASSERT_FALSE(bytes.empty()) << name;
        CRecordingUi messages;
        ScopedUi scoped(&messages);
        CRaster image;
        uint64_t peak = 0;
        EXPECT_FALSE(DecodeMetered(bytes, image, peak)) << name;
        EXPECT_STREQ(image.GetLastError(), kTiffDataShort) << name;
        EXPECT_FALSE(image.IsValid()) << name;
        EXPECT_LE(peak, kTiffRefusalBudget) << name;
    }
}

// Opened as a file, the TIFF reader refuses it and detection reads it again: libtiff's
// complaints still show once.
TEST(TiffWideFaxTiles, OpeningTheFileShowsOneMessageOfEachKind) {
    CRecordingUi messages;
    ScopedUi scoped(&messages);
    CRaster image;
    const std::string path = std::string(TESSELO_TEST_DATA) + "/tiff/wide-fax-tiles.tif";
    EXPECT_FALSE(image.Load(path.c_str(), FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), kTiffDataShort);
    EXPECT_EQ(messages.Count(" Warning"), 1);
    EXPECT_EQ(messages.Count(" Error"), 1);
}

}  // namespace
