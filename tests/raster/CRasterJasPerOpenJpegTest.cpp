// JP2 files and code streams that only OpenJPEG's own tools write: high-throughput code blocks,
// and components of fewer than 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "ExternalTools.h"
#include "TempDir.h"

using namespace codectest;

namespace {

uint32_t Be32At(const Bytes& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

void PutBe32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

std::string DataFile(const std::string& name) {
    return std::string(TESSELO_TEST_DATA) + "/jpeg2000/" + name;
}

// The code stream in a JP2 file: signature, file type, header (image header with the code
// stream's size, components and depth; sRGB or grey) and the code-stream box.
Bytes InJp2Box(const Bytes& stream) {
    const uint32_t width = Be32At(stream, 8) - Be32At(stream, 16);
    const uint32_t height = Be32At(stream, 12) - Be32At(stream, 20);
    const uint8_t components = stream[41], depth = stream[42];
    Bytes b = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    PutBe32(b, 20);
    PutText(b, "ftypjp2 ");
    PutBe32(b, 0);
    PutText(b, "jp2 ");
    PutBe32(b, 8 + 22 + 15);
    PutText(b, "jp2h");
    PutBe32(b, 22);
    PutText(b, "ihdr");
    PutBe32(b, height);
    PutBe32(b, width);
    Append(b, {0, components, depth, 7, 0, 0});
    PutBe32(b, 15);
    PutText(b, "colr");
    Append(b, {1, 0, 0});
    PutBe32(b, components == 3 ? 16u : 17u);
    PutBe32(b, 8 + static_cast<uint32_t>(stream.size()));
    PutText(b, "jp2c");
    Append(b, stream);
    return b;
}

// A code stream found by fuzzing: one of its high-throughput code blocks makes the system's
// OpenJPEG fail an assertion, which ends the process that decodes it. Read as a code stream, in
// a JP2 file and through auto-detection, it is refused like any damaged file.
TEST(JasPerHighThroughput, CodeBlockFailingOpenJpegsAssertionIsRefused) {
    const std::vector<uint8_t> stream = ReadFile(DataFile("htj2k-mel-assert.j2k"));
    ASSERT_EQ(stream.size(), 570u);
    TempDir dir;
    const std::string j2k = dir.File("damaged.j2k"), jp2 = dir.File("damaged.jp2");
    ASSERT_TRUE(WriteFile(j2k, stream));
    ASSERT_TRUE(WriteFile(jp2, InJp2Box(stream)));
    const struct {
        std::string file;
        uint32_t id;
        const char* error;
    } cases[] = {{j2k, FORMAT_JPC, "error: cannot load image data"},
                 {jp2, FORMAT_JP2, "error: cannot load image data"},
                 {j2k, FORMAT_UNKNOWN, "Decode: Unknown or wrong format"},
                 {jp2, FORMAT_UNKNOWN, "Decode: Unknown or wrong format"}};
    for (const auto& c : cases) {
        CRaster image;
        EXPECT_FALSE(image.Load(c.file.c_str(), c.id)) << c.file << " " << c.id;
        EXPECT_STREQ(image.GetLastError(), c.error) << c.file << " " << c.id;
        EXPECT_FALSE(image.IsValid());
    }
    for (uint32_t id : {uint32_t{FORMAT_JPC}, uint32_t{FORMAT_UNKNOWN}}) {
        CRaster image;
        EXPECT_FALSE(DecodeBytes(image, stream, id)) << id;
    }
}

// A photo-like picture: smooth gradients with grain, as 8-bit grey or red-green-blue samples.
std::vector<uint8_t> PhotoSamples(uint32_t width, uint32_t height, int channels) {
    std::vector<uint8_t> samples;
    samples.reserve(size_t{width} * height * channels);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int k = 0; k < channels; ++k) {
                noise = noise * 1103515245u + 12345u;
                const int grain = static_cast<int>((noise >> 16) % 17) - 8;
                const int v = static_cast<int>((x * (3 + k) + y * (5 - k)) % 256) / 2 + 64 + grain;
                samples.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
            }
        }
    }
    return samples;
}

struct HighThroughputCase {
    const char* name;
    bool colour;
    const char* options;  // of ojph_compress
    bool lossless;
};

const HighThroughputCase kHighThroughputCases[] = {
    {"RgbLossless", true, "-reversible true", true},
    {"GreyLossless", false, "-reversible true", true},
    {"RgbLossy", true, "-qstep 0.02", false},
    {"TilesAndSmallBlocks", true,
     "-reversible true -tile_size '{128,96}' -block_size '{16,32}' -num_decomps 3", true},
    {"PrecinctsCprl", false,
     "-reversible true -prog_order CPRL -precincts '{32,32},{64,64}' -num_decomps 4", true},
};

class JasPerHighThroughputFile : public ::testing::TestWithParam<HighThroughputCase> {};

// Valid high-throughput code streams, as OpenJPH writes them, load as a code stream, in a JP2
// file and through auto-detection: lossless ones with the picture's own samples, all as
// ImageMagick reads them.
TEST_P(JasPerHighThroughputFile, LoadsWithItsPixels) {
    if (!external::CommandExists("ojph_compress")) GTEST_SKIP() << "OpenJPH's tools not installed";
    const HighThroughputCase& c = GetParam();
    constexpr uint32_t kWidth = 301, kHeight = 203;
    TempDir dir;
    const std::vector<uint8_t> samples = PhotoSamples(kWidth, kHeight, c.colour ? 3 : 1);
    const std::string in = dir.File(c.colour ? "in.ppm" : "in.pgm");
    const std::string j2k = dir.File("ht.j2c"), jp2 = dir.File("ht.jp2");
    ASSERT_TRUE(WriteFile(in, Netpbm(kWidth, kHeight, c.colour, samples)));
    ASSERT_TRUE(external::Run("ojph_compress -i " + in + " -o " + j2k + " " + c.options));
    ASSERT_TRUE(WriteFile(jp2, InJp2Box(ReadFile(j2k))));
    std::vector<uint8_t> expected;
    if (c.lossless)
        for (uint8_t v : samples) expected.insert(expected.end(), c.colour ? 1 : 3, v);
    if (external::HaveImageMagick()) {
        const std::vector<uint8_t> magick = MagickRgb("j2k:" + j2k, dir.File("m.rgb"));
        if (c.lossless) {
            EXPECT_EQ(magick, expected);
        } else {
            expected = magick;
        }
    }
    const std::pair<std::string, uint32_t> reads[] = {
        {j2k, FORMAT_JPC}, {jp2, FORMAT_JP2}, {j2k, FORMAT_UNKNOWN}, {jp2, FORMAT_UNKNOWN}};
    for (const auto& [file, id] : reads) {
        CRaster image;
        ASSERT_TRUE(image.Load(file.c_str(), id)) << file << " " << id << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), kWidth);
        EXPECT_EQ(image.GetHeight(), kHeight);
        EXPECT_EQ(image.GetBpp(), c.colour ? 24u : 8u);
        if (!expected.empty()) {
            EXPECT_EQ(TopDownRgb(image), expected) << file << " " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OpenJph, JasPerHighThroughputFile,
                         ::testing::ValuesIn(kHighThroughputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Three components of 1 or 4 bits are scaled to 0..255, as ImageMagick reads them: a 1-bit
// white (1, 1, 1) is white, not the samples taken as they are, almost black.
TEST(JasPerDecoder, ThreeSmallComponentsSpanTheFullRange) {
    if (!external::CommandExists("opj_compress")) GTEST_SKIP() << "OpenJPEG's tools not installed";
    constexpr uint32_t kWidth = 16, kHeight = 8;
    for (uint32_t bits : {1u, 4u}) {
        const uint32_t maxval = (1u << bits) - 1;
        TempDir dir;
        std::vector<uint8_t> planes, expected(size_t{kWidth} * kHeight * 3);
        for (uint32_t k = 0; k < 3; ++k) {
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const uint32_t v = (x * 7 + y * 3 + k * 5) % (maxval + 1);
                    planes.push_back(static_cast<uint8_t>(v));
                    expected[(size_t{y} * kWidth + x) * 3 + k] =
                        static_cast<uint8_t>(v * 255 / maxval);
                }
            }
        }
        const std::string raw = dir.File("planes.raw"), file = dir.File("small.j2k");
        ASSERT_TRUE(WriteFile(raw, planes));
        ASSERT_TRUE(external::Run("opj_compress -n 2 -F 16,8,3," + std::to_string(bits) + ",u -i " +
                                  raw + " -o " + file));
        CRaster image;
        ASSERT_TRUE(image.Load(file.c_str(), FORMAT_JPC)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), 24u);
        EXPECT_EQ(TopDownRgb(image), expected) << bits;
        if (external::HaveImageMagick()) {
            EXPECT_EQ(MagickRgb(file, dir.File("m.rgb")), expected) << bits;
        }
    }
}

// A code stream of an 8-bit and a smaller component reads as two grey frames. A component of
// 1, 4 or 8 bits fills the grey palette of its depth with its samples as they are; one of 2, 3,
// 5, 6 or 7 bits gets the palette of the next of those depths, and its samples are scaled to
// span it, so that its white is white (taken as they are, 2-bit samples would end at entry 3 of
// 16, a dark grey).
TEST(JasPerDecoder, SmallComponentsSpanTheirFramesPalette) {
    if (!external::CommandExists("opj_compress")) GTEST_SKIP() << "OpenJPEG's tools not installed";
    constexpr uint32_t kWidth = 16, kHeight = 8;
    const struct {
        uint32_t bits, bpp;
    } cases[] = {{1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {7, 8}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const uint32_t maxval = (1u << c.bits) - 1;
        auto sample = [&](uint32_t x, uint32_t y) { return (x + 3 * y) % (maxval + 1); };
        // opj_compress writes two 8-bit components; the second's precision in the size marker is
        // then lowered. A reversible stream stores samples less half their range, so that the
        // second component's are written shifted by 128 - 2^(bits - 1) to decode as they are.
        Bytes planes;
        for (uint32_t k = 0; k < 2; ++k) {
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    planes.push_back(static_cast<uint8_t>(
                        k == 0 ? x * 16 + y : sample(x, y) + 128 - (1u << (c.bits - 1))));
                }
            }
        }
        TempDir dir;
        const std::string raw = dir.File("planes.raw"), file = dir.File("two.j2k");
        ASSERT_TRUE(WriteFile(raw, planes));
        ASSERT_TRUE(external::Run("opj_compress -n 2 -F 16,8,2,8,u -i " + raw + " -o " + file));
        Bytes stream = ReadFile(file);
        ASSERT_GE(stream.size(), 48u);
        ASSERT_EQ(Be32At(stream, 0), 0xFF4FFF51u);
        ASSERT_EQ(stream[41], 2);  // components
        ASSERT_EQ(stream[45], 7);  // the second's precision less 1
        stream[45] = static_cast<uint8_t>(c.bits - 1);

        for (int32_t frame : {0, 1}) {
            SCOPED_TRACE(frame);
            CRaster image;
            image.SetFrame(frame);
            // The frame reaches the reader through auto-detection.
            ASSERT_TRUE(DecodeBytes(image, stream, FORMAT_UNKNOWN)) << image.GetLastError();
            EXPECT_EQ(image.GetNumFrames(), 2);
            ASSERT_EQ(image.GetBpp(), frame == 0 ? 8u : c.bpp);
            const uint32_t levels = image.GetNumColors() - 1;
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const uint32_t index =
                        frame == 0 ? x * 16 + y : (sample(x, y) * levels + maxval / 2) / maxval;
                    ASSERT_EQ(image.GetPixelIndex(int32_t(x), int32_t(kHeight - 1 - y)), index)
                        << x << "," << y;
                }
            }
            if (frame == 1) {
                EXPECT_EQ(image.GetPaletteColor(uint8_t(levels)), (RGBQUAD{255, 255, 255, 0}));
            }
        }
    }
}

}  // namespace
