// TIFF files built byte by byte, damaged or refused, and the encoder's failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"
#include "TiffTestSupport.h"

namespace {

using codectest::Fill;

using tifftest::CRecordingUi;
using tifftest::DecodeFromMemory;
using tifftest::ScopedUi;

// A small baseline file built byte by byte: little-endian, one strip of 8-bit samples.
struct TiffBuilder {
    // One 12-byte directory entry: tag, type and count, then a value that is either the data
    // itself or an offset to it. A single SHORT (type 3) is written into the first two bytes of
    // the value field.
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<Entry> entries;
    std::vector<uint8_t> data;  // placed at offset 8

    void Add(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        entries.push_back({tag, type, count, value});
    }
    // The layout is the "II" 42 header, the IFD offset, the data, the entry count, the entries,
    // and a zero next-IFD offset. Example: GreyFile's 12 data bytes put the IFD at 8 + 12 = 20.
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
            // The SHORT goes left-justified and is padded with two zero bytes. Any other type
            // writes value as a full 32-bit word.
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
    // The pixel samples are 0, 20, …, 220, four per row over three rows, in file order from top to
    // bottom.
    for (int i = 0; i < 12; ++i) b.data.push_back(static_cast<uint8_t>(i * 20));
    b.Add(256, 3, 1, 4);
    b.Add(257, 3, 1, 3);
    b.Add(258, 3, 1, bits);
    b.Add(259, 3, 1, 1);
    b.Add(262, 3, 1, photometric);
    // The strip starts where data is placed (offset 8). Its byte count of 12 is 4 × 3 samples of
    // one byte.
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
    // y counts from the bottom. Column 3 of file row 2 is sample 11, and 11 × 20 = 220.
    EXPECT_EQ(image.GetPixelIndex(3, 0), 220);
    // No resolution tag is written, yet 96 is expected.
    EXPECT_EQ(image.GetXDPI(), 96);
    // Every strict prefix, from the empty file up to one byte short, must fail and leave a
    // non-empty error text.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CRaster cut;
        EXPECT_FALSE(DecodeFromMemory(cut, {bytes.begin(), bytes.begin() + n})) << n;
        EXPECT_STRNE(cut.GetLastError(), "");
    }
}

TEST(TifDecoder, RefusesFieldsItsRoutesCannotHold) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    TiffBuilder palette16 = GreyFile(16, 3, 3);
    // 4 × 3 samples at 2 bytes each take 24 bytes, so the colour map starts at 8 + 24 = 32.
    palette16.data.resize(24);
    const uint32_t mapOffset = 8 + static_cast<uint32_t>(palette16.data.size());
    // A 16-bit map holds 3 × 65536 SHORTs, which is 6 × 65536 bytes.
    palette16.data.resize(palette16.data.size() + 6 * 65536, 0x12);
    // Index 8 is tag 279 in GreyFile's sorted list.
    palette16.entries[8].value = 24;  // strip byte count of 16-bit samples
    // Tag 320 comes after 279, so the entries stay in ascending order.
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
        // Index 6 is tag 277.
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
    // This linear congruential step makes the noise the same on every run. The seed carries on
    // into the rounds below.
    for (auto& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    CRaster image;
    EXPECT_FALSE(DecodeFromMemory(image, noise));
    EXPECT_STREQ(image.GetLastError(), "Error encountered while opening TIFF file");
    EXPECT_TRUE(recorder.texts.empty());

    // Noise behind a valid header: libtiff's complaints go to the message function, the first
    // warning and the first error of each file only.
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> bytes = GreyFile().Bytes();
        // Damage starts at byte 4, so the "II" 42 header survives and libtiff reaches the
        // directory. Steps of 1 to 7 bytes vary the damage between rounds.
        for (size_t i = 4; i < bytes.size(); i += 1 + (seed = seed * 1103515245 + 12345) % 7)
            bytes[i] = static_cast<uint8_t>(seed >> 16);
        const size_t before = recorder.texts.size();
        CRaster damaged;
        // Only the messages are checked here. The result may be either success or failure.
        DecodeFromMemory(damaged, bytes);
        int warnings = 0, errors = 0;
        for (size_t i = before; i < recorder.texts.size(); ++i) {
            const std::string& text = recorder.texts[i];
            // Each recorded text must be tagged as an error or a warning.
            const bool error = text.find(" Error\n") != std::string::npos;
            EXPECT_TRUE(error || text.find(" Warning\n") != std::string::npos) << text;
            (error ? errors : warnings)++;
        }
        EXPECT_LE(warnings, 1) << round;
        EXPECT_LE(errors, 1) << round;
    }
    // Across all 50 rounds, at least one message must have been recorded.
    EXPECT_FALSE(recorder.texts.empty());
}

// A BMP header can give a negative resolution; libtiff refuses one, so it is written as 0.
TEST(TifEncoder, NegativeResolutionIsWrittenAsZeroWithoutAMessage) {
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    // The X resolution is negative, and the Y resolution is positive so it can be told apart after
    // the round trip.
    CRaster image(4, 4, 8, FORMAT_BMP);
    image.SetGrayPalette();
    image.SetXDPI(-3780);
    image.SetYDPI(72);
    CRasterMemoryStream stream;
    stream.Open();
    ASSERT_TRUE(image.Encode(&stream, FORMAT_TIF)) << image.GetLastError();
    // No message may be recorded while the negative value is replaced.
    EXPECT_TRUE(recorder.texts.empty()) << recorder.texts.front();
    std::vector<uint8_t> bytes(stream.GetBuffer(false), stream.GetBuffer(false) + stream.Size());
    CRaster loaded;
    ASSERT_TRUE(DecodeFromMemory(loaded, bytes)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetXDPI(), 0);
    EXPECT_EQ(loaded.GetYDPI(), 72);
}

TEST(TifEncoder, RefusesMissingStreamAndImage) {
    CRaster empty;
    // An empty CRaster is encoded into a stream over a null buffer. The image check must be the
    // one that fails.
    CRasterMemoryStream stream(nullptr, 0);
    stream.Open();
    EXPECT_FALSE(empty.Encode(&stream, FORMAT_TIF));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    CRaster image(4, 4, 8);
    // The cast selects the stream overload of Encode with a null stream.
    EXPECT_FALSE(image.Encode(static_cast<CRasterStream*>(nullptr), FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "null file handler");
}

TEST(TifEncoder, ShortWriteFails) {
    CRaster image;
    Fill(image, 64, 64, 24, false);
    // Option 1 matches the "None" cases of the near-bound tests. 64 × 64 × 3 = 12288 bytes of
    // samples cannot fit in the 200-byte stream.
    image.SetCodecOption(1);
    codectest::CLimitedStream stream(200);
    CRecordingUi recorder;
    ScopedUi scoped(&recorder);
    // A short write must surface as a failed Encode, not as a truncated file.
    EXPECT_FALSE(image.Encode(&stream, FORMAT_TIF));
    EXPECT_STREQ(image.GetLastError(), "Error saving TIFF file");
}

}  // namespace
