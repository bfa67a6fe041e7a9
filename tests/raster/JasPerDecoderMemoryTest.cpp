// The formats JasPer reads: JPEG 2000 code streams and JP2 files, PGX, PNM and Sun raster files
// claiming huge sizes. Decoding JPEG 2000 holds no more than the bound its headers give: valid
// files of every shape, the line of each bound and archival files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationMeter.h"
#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"
#include "DecoderMemoryTestSupport.h"
#include "ExternalTools.h"
#include "JasPerImage.h"
#include "TempDir.h"

namespace decodermemory {
namespace {

struct CodeStream {
    uint32_t width = 64, height = 64, tileWidth = 0, tileHeight = 0;  // tile 0: one tile
    uint16_t components = 1, layers = 1;
    uint8_t levels = 0, blockExponent = 6;  // code blocks of 2^exponent x 2^exponent
    int precinctExponent = -1;              // -1: the largest precincts
    uint8_t blockStyle = 0;                 // code-block style: 4 ends a segment with every pass
    bool everyTile = false;                 // a tile part for every tile, not only tile 0
    int transformSegments = 0;    // main-header component transform segments of 60000 bytes
    uint8_t paletteChannels = 0;  // JP2: a palette of that many channels over component 0
    // Not 0: one tile of one resolution level, precincts of one code block, and every packet
    // adds this many coding passes to its block, each segment empty.
    uint8_t passesPerPacket = 0;
};

// Packet headers as the decoder reads them: bits from the most significant on, seven bits in a
// byte after 0xFF, and a 0 byte after a header that ends with 0xFF.
class PacketBits {
public:
    explicit PacketBits(Bytes& out) : m_out(out) {}
    void Put(uint32_t value, int count) {
        while (count-- > 0) {
            if (m_free == 0) Emit();
            m_byte = static_cast<uint8_t>(m_byte | ((value >> count) & 1) << --m_free);
            m_pending = true;
        }
    }
    // The number of coding passes (1 to 164) as a packet header codes it.
    void Passes(uint32_t n) {
        if (n == 1) return Put(0, 1);
        if (n == 2) return Put(2, 2);
        if (n <= 5) return Put(0xC | (n - 3), 4);
        if (n <= 36) return Put(0x1E0 | (n - 6), 9);
        Put(0xFF80 | (n - 37), 16);
    }
    void End() {
        if (m_pending) Emit();
        if (m_out.back() == 0xFF) m_out.push_back(0);
    }

private:
    void Emit() {
        m_out.push_back(m_byte);
        m_free = m_byte == 0xFF ? 7 : 8;
        m_byte = 0;
        m_pending = false;
    }
    Bytes& m_out;
    uint8_t m_byte = 0;
    int m_free = 8;
    bool m_pending = false;
};

// The packets of a code stream with passesPerPacket set (and termination on each pass): in
// layer order, each including its precinct's block (no zero bit planes) with the passes, every
// segment of length 0 (three bits).
Bytes FullPackets(const CodeStream& s) {
    Bytes data;
    const uint32_t side = 1u << s.blockExponent;
    const uint32_t precincts = ((s.width + side - 1) / side) * ((s.height + side - 1) / side);
    for (uint32_t layer = 0; layer < s.layers; ++layer) {
        for (uint32_t p = 0; p < uint32_t{s.components} * precincts; ++p) {
            PacketBits bits(data);
            bits.Put(1, 1);  // not empty
            if (layer == 0) {
                bits.Put(3, 2);  // included, no zero bit plane
            } else {
                bits.Put(1, 1);  // included again
            }
            bits.Passes(s.passesPerPacket);
            bits.Put(0, 1);  // lengths of three bits
            for (uint32_t k = 0; k < s.passesPerPacket; ++k) bits.Put(0, 3);
            bits.End();
        }
    }
    return data;
}

// A reversible code stream with the main header described and one tile part of 8 data bytes
// (each an empty packet) for tile 0 or for every tile, or of full packets.
Bytes J2kCodeStream(const CodeStream& s) {
    Bytes b;
    PutBe16(b, 0xFF4F);
    PutBe16(b, 0xFF51);
    PutBe16(b, 38 + 3 * s.components);
    PutBe16(b, 0);
    for (uint32_t v : {s.width, s.height, 0u, 0u, s.tileWidth ? s.tileWidth : s.width,
                       s.tileHeight ? s.tileHeight : s.height, 0u, 0u})
        PutBe32(b, v);
    PutBe16(b, s.components);
    for (int c = 0; c < s.components; ++c) codectest::Append(b, {7, 1, 1});
    const int precinctExponent = s.passesPerPacket ? s.blockExponent : s.precinctExponent;
    const bool precincts = precinctExponent >= 0;
    PutBe16(b, 0xFF52);
    PutBe16(b, 12 + (precincts ? s.levels + 1 : 0));
    codectest::Append(b, {uint8_t(precincts ? 1 : 0), 0});
    PutBe16(b, s.layers);
    codectest::Append(b, {0, s.levels, uint8_t(s.blockExponent - 2), uint8_t(s.blockExponent - 2),
                          s.blockStyle, 1});
    for (int r = 0; precincts && r <= s.levels; ++r)
        b.push_back(static_cast<uint8_t>(precinctExponent * 0x11));
    PutBe16(b, 0xFF5C);
    PutBe16(b, 4 + 3 * s.levels);
    for (int i = 0; i < 2 + 3 * s.levels; ++i) b.push_back(0x40);
    for (int i = 0; i < s.transformSegments; ++i) {
        PutBe16(b, 0xFF74);
        PutBe16(b, 8 + 60000);
        PutBe16(b, 0);
        PutBe16(b, 0x0400 | i);  // record i of 32-bit floats
        PutBe16(b, 0);
        codectest::Append(b, Bytes(60000, 0));
    }
    const uint32_t tileW = s.tileWidth ? s.tileWidth : s.width;
    const uint32_t tileH = s.tileHeight ? s.tileHeight : s.height;
    const uint32_t tiles =
        s.everyTile ? ((s.width + tileW - 1) / tileW) * ((s.height + tileH - 1) / tileH) : 1;
    const Bytes packets = s.passesPerPacket ? FullPackets(s) : Bytes(8, 0);
    for (uint32_t t = 0; t < tiles; ++t) {
        PutBe16(b, 0xFF90);
        PutBe16(b, 10);
        PutBe16(b, t);
        PutBe32(b, 14 + static_cast<uint32_t>(packets.size()));
        codectest::Append(b, {0, 1});
        PutBe16(b, 0xFF93);
        codectest::Append(b, packets);
    }
    PutBe16(b, 0xFFD9);
    return b;
}

// The code stream in a JP2 file: signature, file type, header (image header, colour) and the
// code stream box.
Bytes Jp2File(const CodeStream& s) {
    Bytes b = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    PutBe32(b, 20);
    PutText(b, "ftypjp2 ");
    PutBe32(b, 0);
    PutText(b, "jp2 ");
    const uint32_t channels = s.paletteChannels;
    const uint32_t palette = channels ? 8 + 3 + 3 * channels + 8 + 4 * channels : 0;
    PutBe32(b, 8 + 22 + 15 + palette);
    PutText(b, "jp2h");
    PutBe32(b, 22);
    PutText(b, "ihdr");
    PutBe32(b, s.height);
    PutBe32(b, s.width);
    PutBe16(b, s.components);
    codectest::Append(b, {7, 7, 0, 0});
    PutBe32(b, 15);
    PutText(b, "colr");
    codectest::Append(b, {1, 0, 0});
    PutBe32(b, 17);
    if (channels) {
        // Two 8-bit entries per channel, every channel mapped from component 0.
        PutBe32(b, 8 + 3 + 3 * channels);
        PutText(b, "pclr");
        PutBe16(b, 2);
        b.push_back(static_cast<uint8_t>(channels));
        b.insert(b.end(), channels, 7);
        b.insert(b.end(), 2 * channels, 0x80);
        PutBe32(b, 8 + 4 * channels);
        PutText(b, "cmap");
        for (uint32_t i = 0; i < channels; ++i) codectest::Append(b, {0, 0, 1, uint8_t(i)});
    }
    const Bytes stream = J2kCodeStream(s);
    PutBe32(b, 8 + static_cast<uint32_t>(stream.size()));
    PutText(b, "jp2c");
    codectest::Append(b, stream);
    return b;
}

Bytes J2kFile(const CodeStream& s, uint32_t format) {
    return format == FORMAT_JP2 ? Jp2File(s) : J2kCodeStream(s);
}

// Decoding holds what the headers declare whatever data follows (a valid code stream of a
// uniform picture holds tens of thousands of pixels per byte), so its memory is bounded from
// the headers and set against the library's cap for one image.
constexpr const char* kJ2kNoMemory = "error: cannot allocate memory";
// A refusal reads the headers and nothing more.
constexpr uint64_t kJ2kRefusalBytes = uint64_t{1} << 20;

struct J2kDecoded {
    bool loaded = false;
    std::string error;
    uint64_t peak = 0;
};

J2kDecoded DecodeJ2kMetered(const Bytes& bytes, uint32_t format) {
    J2kDecoded result;
    CRaster image;
    // The decoder reads the bytes where they are: a refusal shows only what it allocates.
    CRasterMemoryStream stream(const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size()));
    {
        AllocationMeter meter;
        result.loaded = image.Decode(&stream, format);
        result.peak = meter.PeakBytes();
    }
    result.error = image.GetLastError();
    return result;
}

double J2kPeakBound(const Bytes& bytes, uint32_t format) {
    CRasterMemoryStream stream(const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size()));
    return jasper::DecodePeakBound(stream,
                                   format == FORMAT_JP2 ? jasper::Kind::Jp2 : jasper::Kind::Jpc);
}

struct J2kShape {
    const char* name;
    uint32_t format;
    CodeStream stream;
};

void PrintTo(const J2kShape& c, std::ostream* out) { *out << c.name; }

// Valid files of every shape the bound counts, each well inside it: they load, and what
// decoding holds at its peak stays within the bound taken from their headers (and so within
// the cap).
const J2kShape kJ2kShapes[] = {
    {"UniformPicture", FORMAT_JPC, {.width = 2000, .height = 1500, .components = 3, .levels = 5}},
    {"ManyTiles",
     FORMAT_JPC,
     {.width = 1020,
      .height = 510,
      .tileWidth = 4,
      .tileHeight = 4,
      .components = 3,
      .everyTile = true}},
    {"TinyCodeBlocks", FORMAT_JPC, {.width = 4096, .height = 4096, .blockExponent = 2}},
    {"TinyPrecincts", FORMAT_JPC, {.width = 1024, .height = 1024, .precinctExponent = 0}},
    {"ManyLayers",
     FORMAT_JPC,
     {.width = 1024, .height = 1024, .layers = 2000, .levels = 3, .precinctExponent = 4}},
    {"ManyComponents", FORMAT_JPC, {.width = 256, .height = 256, .components = 64, .levels = 2}},
    {"SegmentPerPass",
     FORMAT_JPC,
     {.width = 1024, .height = 1024, .layers = 100, .levels = 5, .blockStyle = 4}},
    {"TransformCopiedByEveryTile",
     FORMAT_JPC,
     {.width = 1000, .height = 1000, .tileWidth = 100, .tileHeight = 100, .transformSegments = 8}},
    {"PaletteChannels", FORMAT_JP2, {.width = 1000, .height = 1000, .paletteChannels = 40}},
    // Packet headers that touch 164 segments of every block in each of 40 layers.
    {"PacketsTouchingEverySegment",
     FORMAT_JPC,
     {.width = 512, .height = 512, .layers = 40, .blockStyle = 4, .passesPerPacket = 164}},
};

class J2kDecoderMemory : public ::testing::TestWithParam<J2kShape> {};

TEST_P(J2kDecoderMemory, LoadsWithinTheBoundOfItsHeaders) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const J2kShape& c = GetParam();
    const Bytes bytes = J2kFile(c.stream, c.format);
    const double bound = J2kPeakBound(bytes, c.format);
    ASSERT_LE(bound, static_cast<double>(RASTER_MAX_MEMORY));
    const J2kDecoded decoded = DecodeJ2kMetered(bytes, c.format);
    EXPECT_TRUE(decoded.loaded) << decoded.error;
    EXPECT_LE(static_cast<double>(decoded.peak), bound);
}

INSTANTIATE_TEST_SUITE_P(Shapes, J2kDecoderMemory, ::testing::ValuesIn(kJ2kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

struct J2kLine {
    const char* name;
    CodeStream inside, past;  // one shape just inside and just past the bound
    bool decodeInside;        // decoding the inside one is cheap enough to run here
};

void PrintTo(const J2kLine& c, std::ostream* out) { *out << c.name; }

// The line for each shape: one step (a row, a layer, a component) past the largest valid file
// that the cap allows is refused from its headers.
const J2kLine kJ2kLines[] = {
    {"ImageSize", {.width = 16384, .height = 16376}, {.width = 16384, .height = 16377}, true},
    {"TinyCodeBlocks",
     {.width = 4096, .height = 16326, .blockExponent = 2},
     {.width = 4096, .height = 16327, .blockExponent = 2},
     false},
    {"TinyPrecincts",
     {.width = 1024, .height = 2930, .precinctExponent = 0},
     {.width = 1024, .height = 2931, .precinctExponent = 0},
     false},
    {"ManyLayers",
     {.width = 256, .height = 256, .layers = 63110, .precinctExponent = 1},
     {.width = 256, .height = 256, .layers = 63111, .precinctExponent = 1},
     false},
    {"ManyTiles",
     {.width = 255, .height = 257, .tileWidth = 1, .tileHeight = 1, .components = 14},
     {.width = 255, .height = 257, .tileWidth = 1, .tileHeight = 1, .components = 15},
     false},
    // Packet headers touching 164 segments of each of 4096 blocks in every layer: one layer
    // more holds about 27 MB more in segment and chunk records.
    {"PacketsTouchingEverySegment",
     {.width = 4096, .height = 4096, .layers = 52, .blockStyle = 4, .passesPerPacket = 164},
     {.width = 4096, .height = 4096, .layers = 53, .blockStyle = 4, .passesPerPacket = 164},
     false},
};

class J2kMemoryLine : public ::testing::TestWithParam<J2kLine> {};

TEST_P(J2kMemoryLine, JustInsideLoadsAndJustPastIsRefusedFromTheHeaders) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const J2kLine& c = GetParam();
    const Bytes inside = J2kCodeStream(c.inside);
    EXPECT_LE(J2kPeakBound(inside, FORMAT_JPC), static_cast<double>(RASTER_MAX_MEMORY));
    if (c.decodeInside) {
        const J2kDecoded decoded = DecodeJ2kMetered(inside, FORMAT_JPC);
        EXPECT_TRUE(decoded.loaded) << decoded.error;
        EXPECT_LE(decoded.peak, RASTER_MAX_MEMORY);
    }
    const J2kDecoded past = DecodeJ2kMetered(J2kCodeStream(c.past), FORMAT_JPC);
    EXPECT_FALSE(past.loaded);
    EXPECT_EQ(past.error, kJ2kNoMemory);
    EXPECT_LE(past.peak, kJ2kRefusalBytes);
}

INSTANTIATE_TEST_SUITE_P(Bound, J2kMemoryLine, ::testing::ValuesIn(kJ2kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Archival files as opj_compress writes them of a photo-like picture: code-block styles that end
// segments early (bypass, termination on each pass) or reset and mark them, many quality layers
// down to a lossless one, precincts and tiles; among them the recipe of an archive at 12
// megapixels. Each loads with ImageMagick's pixels and holds no more than the bound of its
// headers, which lies below the cap.
struct J2kArchival {
    const char* name;
    uint32_t width, height;
    std::string options;
};

void PrintTo(const J2kArchival& c, std::ostream* out) { *out << c.name; }

// Quality layers at the given compression ratios, the last lossless.
std::string Layers(std::initializer_list<int> ratios) {
    std::string list;
    for (int r : ratios) list += std::to_string(r) + ",";
    return "-r " + list + "1";
}

std::string ManyLayers(int count) {
    std::string list = "-r ";
    for (int i = count - 1; i > 0; --i) list += std::to_string(2 * i) + ",";
    return list + "1";
}

const J2kArchival kJ2kArchival[] = {
    {"BypassRecipe", 4000, 3000,
     "-M 1 -n 6 " + Layers({320, 160, 80, 40, 20, 10, 8, 6, 4, 3, 2}) +
         " -p RPCL -c [256,256],[256,256],[128,128] -SOP -EPH"},
    {"TerminationOnEachPass", 640, 480,
     "-M 4 -n 6 " + Layers({320, 160, 80, 40, 20, 10, 8, 6, 4, 3, 2}) + " -p RPCL -c [128,128]"},
    {"BypassAndTerminationInTiles", 640, 480,
     "-M 5 -n 4 -t 256,256 " + Layers({100, 50, 20, 10, 5, 2}) + " -p LRCP"},
    {"TerminationSmallBlocksManyLayers", 320, 240, "-M 4 -n 4 -b 16,16 " + ManyLayers(31)},
    {"ResetsAndSegmentMarkers", 640, 480,
     "-M 58 -n 5 " + Layers({80, 40, 20, 10, 8, 6, 4, 3, 2}) + " -p PCRL -c [64,64]"},
};

// A photo-like picture: gradients with grain, as 8-bit red, green and blue samples.
Bytes PhotoRgb(uint32_t width, uint32_t height) {
    Bytes samples(size_t{width} * height * 3);
    uint32_t noise = 12345;
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t k = 0; k < 3; ++k) {
                noise = noise * 1103515245u + 12345u;
                const int grain = static_cast<int>((noise >> 16) % 9) - 4;
                const int v = static_cast<int>((x * (3 + k) + y * (5 - k)) / 7 % 256) / 2 + 64;
                samples[i++] = static_cast<uint8_t>(std::clamp(v + grain, 0, 255));
            }
        }
    }
    return samples;
}

// The top-down red, green and blue bytes of a 24-bit image.
Bytes RowsOfRgb(const CRaster& image) {
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    Bytes rgb(size_t{w} * h * 3);
    uint8_t* out = rgb.data();
    for (uint32_t t = 0; t < h; ++t) {
        const uint8_t* row = image.GetBits(h - 1 - t);
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
    }
    return rgb;
}

class J2kArchivalFile : public ::testing::TestWithParam<J2kArchival> {};

TEST_P(J2kArchivalFile, LoadsWithImageMagicksPixelsWithinItsBound) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    if (!external::HaveImageMagick() || !external::CommandExists("opj_compress"))
        GTEST_SKIP() << "ImageMagick or the OpenJPEG tools not installed";
    const J2kArchival& c = GetParam();
    TempDir dir;
    const std::string in = dir.File("in.ppm"), out = dir.File("archive.j2k");
    ASSERT_TRUE(codectest::WriteFile(
        in, codectest::Netpbm(c.width, c.height, true, PhotoRgb(c.width, c.height))));
    ASSERT_TRUE(external::Run("opj_compress -threads 4 -i " + in + " -o " + out + " " + c.options));
    std::filesystem::remove(in);
    const Bytes bytes = codectest::ReadFile(out);
    const double bound = J2kPeakBound(bytes, FORMAT_JPC);
    EXPECT_LE(bound, static_cast<double>(RASTER_MAX_MEMORY));
    CRaster image;
    uint64_t peak = 0;
    bool loaded = false;
    {
        AllocationMeter meter;
        loaded = codectest::DecodeBytes(image, bytes, FORMAT_JPC);
        peak = meter.PeakBytes();
    }
    ASSERT_TRUE(loaded) << image.GetLastError();
    EXPECT_LE(static_cast<double>(peak), bound);
    EXPECT_EQ(RowsOfRgb(image), codectest::MagickRgb(out, dir.File("m.rgb")));
}

INSTANTIATE_TEST_SUITE_P(OpjCompress, J2kArchivalFile, ::testing::ValuesIn(kJ2kArchival),
                         [](const auto& info) { return std::string(info.param.name); });

Bytes TextThenBytes(const char* text, size_t bytes) {
    Bytes b;
    PutText(b, text);
    b.resize(b.size() + bytes, 0x55);
    return b;
}

// A grey Sun raster header (8 bits, a map of `mapEntries` RGB entries) and the given data.
Bytes RasWith(uint32_t width, uint32_t height, uint32_t type, uint32_t mapEntries,
              const Bytes& data) {
    Bytes b;
    for (uint32_t v :
         {0x59A66A95u, width, height, 8u, 0u, type, mapEntries ? 1u : 0u, 3 * mapEntries})
        PutBe32(b, v);
    b.resize(b.size() + 3 * mapEntries, 0x40);
    codectest::Append(b, data);
    return b;
}

// Runs of 256 bytes of 0x11, three bytes each: the most bytes run-length codes give.
Bytes RasRuns(size_t runs) {
    Bytes codes;
    for (size_t i = 0; i < runs; ++i) codectest::Append(codes, {0x80, 0xFF, 0x11});
    return codes;
}

constexpr const char* kJasPerMemory = "error: cannot allocate memory";
constexpr const char* kJasPerData = "error: cannot load image data";

}  // namespace

const std::vector<BombCase> kJasPerBombs = {
    {"JpcImageSize", FORMAT_JPC, [] { return J2kCodeStream({.width = 23170, .height = 23170}); },
     kJasPerMemory},
    {"JpcManyLayers", FORMAT_JPC,
     [] {
         return J2kCodeStream(
             {.width = 1024, .height = 1024, .layers = 65535, .precinctExponent = 1});
     },
     kJasPerMemory},
    {"JpcManyTiles", FORMAT_JPC,
     [] {
         return J2kCodeStream(
             {.width = 4080, .height = 4080, .tileWidth = 16, .tileHeight = 16, .components = 64});
     },
     kJasPerMemory},
    {"Jp2ImageSize", FORMAT_JP2, [] { return Jp2File({.width = 23170, .height = 23170}); },
     kJasPerMemory},
    // Refused from the headers before any decoding, in this process or apart.
    {"JpcHighThroughputImageSize", FORMAT_JPC,
     [] { return J2kCodeStream({.width = 23170, .height = 23170, .blockStyle = 0x40}); },
     kJasPerMemory},
    {"JpcTransformCopiedByEveryTile", FORMAT_JPC,
     [] {
         return J2kCodeStream({.width = 255,
                               .height = 257,
                               .tileWidth = 1,
                               .tileHeight = 1,
                               .transformSegments = 2});
     },
     kJasPerMemory, 130000},
    {"Jp2PaletteChannels", FORMAT_JP2,
     [] { return Jp2File({.width = 4096, .height = 4096, .paletteChannels = 64}); }, kJasPerMemory},
    {"PgxImageSize", FORMAT_PGX, [] { return TextThenBytes("PG ML + 8 60000 60000\n", 64); },
     kJasPerData},
    {"PnmImageSize", FORMAT_PNM, [] { return TextThenBytes("P6 60000 60000 255\n", 64); },
     kJasPerData},
    {"PnmAsciiImageSize", FORMAT_PNM, [] { return TextThenBytes("P2 60000 60000 255\n", 64); },
     kJasPerData},
    {"RasRunLengthImageSize", FORMAT_RAS,
     [] {
         Bytes b;
         for (uint32_t v : {0x59A66A95u, 20000u, 20000u, 8u, 0u, 2u, 0u, 0u}) PutBe32(b, v);
         for (int i = 0; i < 300; ++i) codectest::Append(b, {0x80, 0xFF, 0x00});
         return b;
     },
     kJasPerData},
};

const std::vector<BoundLine> kJasPerBoundLines = {
    {"PgxAllSamples", FORMAT_PGX, [] { return TextThenBytes("PG ML + 8 60 60\n", 60 * 60); },
     Side::Loads, kJasPerData},
    {"PgxOneSampleShort", FORMAT_PGX,
     [] { return TextThenBytes("PG ML + 8 60 60\n", 60 * 60 - 1); }, Side::Past, kJasPerData},
    {"PnmAllSamples", FORMAT_PNM, [] { return TextThenBytes("P5 60 60 255\n", 60 * 60); },
     Side::Loads, kJasPerData},
    {"PnmOneSampleShort", FORMAT_PNM, [] { return TextThenBytes("P5 60 60 255\n", 60 * 60 - 1); },
     Side::Past, kJasPerData},
    {"PnmAsciiDigitPerPixel", FORMAT_PNM,
     [] {
         Bytes b;
         PutText(b, "P1 60 60\n");
         b.resize(b.size() + 60 * 60, '1');
         return b;
     },
     Side::Loads, kJasPerData},
    // The blank after the header counts as a byte of the pixels: two digits short passes it.
    {"PnmAsciiDigitsShort", FORMAT_PNM,
     [] {
         Bytes b;
         PutText(b, "P1 60 60\n");
         b.resize(b.size() + 60 * 60 - 2, '1');
         return b;
     },
     Side::Past, kJasPerData},
    {"RasAllRows", FORMAT_RAS, [] { return RasWith(60, 60, 1, 0, Bytes(60 * 60, 0x22)); },
     Side::Loads, kJasPerData},
    {"RasOneByteShort", FORMAT_RAS, [] { return RasWith(60, 60, 1, 0, Bytes(60 * 60 - 1, 0x22)); },
     Side::Past, kJasPerData},
    // 1000 runs give 256000 bytes; the bound lets 3000 bytes claim 259000.
    {"RasLongestRuns", FORMAT_RAS, [] { return RasWith(2, 128000, 2, 0, RasRuns(1000)); },
     Side::Loads, kJasPerData},
    {"RasPastRunBound", FORMAT_RAS, [] { return RasWith(2, 129501, 2, 0, RasRuns(1000)); },
     Side::Past, kJasPerData},
    // Runs that cover a colour-mapped picture, which is three components: 16384 x 10923 x 3
    // samples pass 2^29.
    {"RasMappedComponentsPastCap", FORMAT_RAS,
     [] { return RasWith(16384, 10923, 2, 2, RasRuns(699072)); }, Side::Past, kJasPerData, 2100000},
};

}  // namespace decodermemory
