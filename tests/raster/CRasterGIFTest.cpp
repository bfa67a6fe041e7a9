#include <gtest/gtest.h>

#include <array>
#include <random>

#include "CRasterGIF.h"
#include "CodecTestSupport.h"
#include "GifTestSupport.h"
#include "TempDir.h"

using namespace codectest;
using namespace giftest;

namespace {

TEST(CRasterGIF, DecodesVersionsAndRefusesOtherSignatures) {
    for (const char* version : {"GIF87a", "GIF89a"}) {
        CRaster image;
        ASSERT_TRUE(DecodeFrame(
            image,
            Gif(3, 1, 4, version).Image(0, 0, 3, 1, PackCodes(2, Literals(2, {1, 2, 3}))).End()))
            << version << image.GetLastError();
        EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{1, 2, 3}}));
        EXPECT_EQ(image.GetBpp(), 4u);  // a 4-entry table needs 4 bits
        EXPECT_EQ(image.GetNumFrames(), 1);
        EXPECT_EQ(image.GetType(), uint32_t{FORMAT_GIF});
        const RGBQUAD c = image.GetPaletteColor(2);
        EXPECT_EQ((std::vector<int>{c.rgbRed, c.rgbGreen, c.rgbBlue}),
                  (std::vector<int>{20, 40, 60}));
    }
    CRaster image;
    Bytes png = Gif(3, 1, 4).End();
    png[3] = '9';
    EXPECT_FALSE(DecodeFrame(image, png));
    EXPECT_STREQ(image.GetLastError(), "Not a GIF file");
}

TEST(CRasterGIF, InterlacedRowsLandInPassOrder) {
    for (int height = 1; height <= 17; ++height) {
        SCOPED_TRACE(height);
        // Lines on file come in pass order; each line's pixel is its own row number.
        std::vector<int> order;
        for (int r = 0; r < height; r += 8) order.push_back(r);
        for (int r = 4; r < height; r += 8) order.push_back(r);
        for (int r = 2; r < height; r += 4) order.push_back(r);
        for (int r = 1; r < height; r += 2) order.push_back(r);
        CRaster image;
        ASSERT_TRUE(
            DecodeFrame(image, Gif(1, height, 256)
                                   .Image(0, 0, 1, height, PackCodes(8, Literals(8, order)), 0x40)
                                   .End()));
        for (int r = 0; r < height; ++r) EXPECT_EQ(Indices(image)[r][0], r);
    }
}

TEST(CRasterGIF, ExtraLinesAreDroppedAndIndicesMasked) {
    // Four 4-bit pixels on 2 × 1 pixels: the second line must not overwrite the first.
    CRaster image;
    ASSERT_TRUE(DecodeFrame(
        image,
        Gif(2, 1, 16).Image(0, 0, 2, 1, PackCodes(8, Literals(8, {0xF3, 0x25, 7, 7}))).End()));
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{3, 5}}));
    // 1-bit rows: 2 stays 0, 3 becomes 1, neighbours untouched.
    ASSERT_TRUE(DecodeFrame(
        image, Gif(4, 1, 2).Image(0, 0, 4, 1, PackCodes(2, Literals(2, {1, 2, 3, 0}))).End()));
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{1, 0, 1, 0}}));
}

TEST(CRasterGIF, LzwFaults) {
    struct Case {
        const char* name;
        int minSize;
        std::vector<int> codes;
        std::vector<int> row;  // decoded pixels of the frame, one row as wide as this
    };
    const Case cases[] = {
        {"clear then end", 2, {4, 5}, {0, 0, 0, 0}},
        {"code past the next free slot", 2, {4, 1, 7, 2}, {1, 1, 1, 2}},
        {"table linked into a loop", 2, {4, 1, 7, 2, 7, 3, 5}, {1, 1, 1, 2, 0, 0, 0, 0}},
        {"first code after clear is no pixel", 2, {4, 6, 1, 2, 3, 5}, {0, 1, 2, 3}},
        {"first code after a later clear is no pixel", 2, {4, 1, 2, 4, 6, 3, 5}, {1, 2, 0, 3}},
        {"repeated string", 2, {4, 1, 6, 2}, {1, 1, 1, 2}},
        {"no end code", 2, {4, 1, 2}, {1, 2, 0, 0}},
        {"minimum code size 9", 9, {512, 1, 2, 3, 513}, {1, 2, 3, 0}},
        {"minimum code size 10", 10, {1024, 1, 2, 1025}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRaster image;
        const int width = int(c.row.size());
        ASSERT_TRUE(DecodeFrame(
            image, Gif(width, 1, 256).Image(0, 0, width, 1, PackCodes(c.minSize, c.codes)).End()))
            << image.GetLastError();
        EXPECT_EQ(Indices(image)[0], c.row);
    }
}

TEST(CRasterGIF, FramesCompositeWithDisposalOne) {
    const Bytes frame0 = PackCodes(2, Literals(2, {1, 1, 1, 1}));
    const Bytes frame1 = PackCodes(2, Literals(2, {2, 3}));  // 2 × 1 at (1, 0), 3 transparent
    const Bytes frame2 = PackCodes(2, Literals(2, {0}));     // 1 × 1 at (0, 1)
    const Bytes file = Gif(2, 2, 4)
                           .Image(0, 0, 2, 2, frame0)
                           .Control(1, 3, 7)
                           .Image(0, 0, 2, 1, frame1)
                           .Control(1, 3)
                           .Image(0, 1, 1, 1, frame2)
                           .End();
    CRaster image;
    ASSERT_TRUE(DecodeFrame(image, file, 2)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 3);
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{2, 1}, {0, 1}}));
    ASSERT_TRUE(DecodeFrame(image, file, 1));
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{2, 1}, {1, 1}}));
    EXPECT_EQ(image.GetFrameDelay(), 7u);
    // The first frame's transparency is the counting pass's no more.
    ASSERT_TRUE(DecodeFrame(image, file, 0));
    EXPECT_EQ(image.GetTransIndex(), -1);

    CRaster outside;
    outside.SetFrame(3);
    TempDir dir;
    WriteFile(dir.File("anim.gif"), file);
    EXPECT_FALSE(outside.Load(dir.File("anim.gif").c_str(), FORMAT_GIF));
    EXPECT_EQ(outside.GetNumFrames(), 3);
    EXPECT_STREQ(outside.GetLastError(), "GIF frame not found");
}

// The frame count is the file's number of image blocks, as Pillow counts them; decoding passes
// over the empty ones and those reaching past the screen.
TEST(CRasterGIF, PassesOverEmptyAndOffScreenFrames) {
    const Bytes file = Gif(2, 1, 4)
                           .Image(1, 0, 2, 1, PackCodes(2, Literals(2, {3, 3})), 0x81,
                                  Bytes(12, 9))  // reaches past the screen, local table
                           .Image(0, 0, 0, 1, PackCodes(2, Literals(2, {})))
                           .Image(0, 0, 2, 1, PackCodes(2, Literals(2, {2, 1})))
                           .End();
    for (int frame : {0, 2}) {
        CRaster image;
        ASSERT_TRUE(DecodeFrame(image, file, frame)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 3);
        EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{2, 1}}));
    }
    CRaster image;
    EXPECT_FALSE(DecodeFrame(image, file, 3));
    EXPECT_EQ(image.GetNumFrames(), 3);
    EXPECT_STREQ(image.GetLastError(), "GIF frame not found");

    // Nothing on the screen: no frame to show, though the file has two.
    const Bytes none = Gif(2, 1, 4)
                           .Image(0, 0, 0, 1, PackCodes(2, Literals(2, {})))
                           .Image(0, 1, 2, 1, PackCodes(2, Literals(2, {2, 1})))
                           .End();
    EXPECT_FALSE(DecodeFrame(image, none));
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_STREQ(image.GetLastError(), "GIF frame not found");
}

// Sub-blocks after a frame's end code (padding some writers leave) are passed over up to the
// frame's zero-length sub-block: read as blocks, their bytes would start frames the file does
// not have. Pillow and ImageMagick read two frames here too.
TEST(CRasterGIF, PassesOverDataAfterTheEndCode) {
    Bytes padded = PackCodes(2, Literals(2, {1, 2}));
    padded.pop_back();
    Append(padded, {3, ',', '!', ';', 0});
    const Bytes file = Gif(2, 1, 4)
                           .Image(0, 0, 2, 1, padded)
                           .Image(0, 0, 2, 1, PackCodes(2, Literals(2, {3, 0})))
                           .End();
    const std::vector<std::vector<int>> frames[] = {{{1, 2}}, {{3, 0}}};
    for (int frame : {0, 1}) {
        CRaster image;
        ASSERT_TRUE(DecodeFrame(image, file, frame)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 2);
        EXPECT_EQ(Indices(image), frames[frame]);
    }
}

TEST(CRasterGIF, LocalTableServesOnlyItsFrame) {
    Bytes red(12, 0);
    red[3] = 255;  // entry 1 red
    const Bytes file = Gif(1, 1, 4)
                           .Image(0, 0, 1, 1, PackCodes(2, Literals(2, {1})), 0x81, red)
                           .Image(0, 0, 1, 1, PackCodes(2, Literals(2, {1})))
                           .End();
    CRaster image;
    ASSERT_TRUE(DecodeFrame(image, file, 0));
    EXPECT_EQ(Rgb(image.GetPixelColor(0, 0)), (std::vector<int>{255, 0, 0}));
    ASSERT_TRUE(DecodeFrame(image, file, 1));
    EXPECT_EQ(Rgb(image.GetPixelColor(0, 0)), (std::vector<int>{10, 20, 30}));
}

// Pillow's frame count of a file, or -1 without Pillow.
int PillowFrameCount(const std::string& file, const std::string& out) {
    const std::string script =
        "import sys; from PIL import Image; "
        "open(sys.argv[2], 'w').write(str(Image.open(sys.argv[1]).n_frames))";
    if (external::PillowPython().empty() ||
        !external::Run(external::PillowPython() + " -c \"" + script + "\" '" + file + "' '" + out +
                       "'")) {
        return -1;
    }
    const Bytes text = ReadFile(out);
    return std::stoi(std::string(text.begin(), text.end()));
}

// Animations without a global table whose frames have local tables and whose first frame fills
// the screen in one direction are read frame by frame; so are files laid out almost as the
// 24-bit tiles Encode writes. Only that layout itself is one picture.
TEST(CRasterGIF, AnimationsAreReadAsFrames) {
    struct Frame {
        int left, top, width, height;
    };
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        std::vector<Frame> frames;
        uint8_t flags;  // the local table's
        int control;    // graphic control block before each frame: -1 none, else its delay
        int disposal = 0;
    };
    const Case cases[] = {
        {"side by side", 20, 10, {{0, 0, 10, 10}, {10, 0, 10, 10}}, 0x81, 5},
        {"one under the other", 10, 20, {{0, 0, 10, 10}, {0, 10, 10, 10}}, 0x81, 0},
        {"full-width strips", 20, 30, {{0, 0, 20, 10}, {0, 10, 20, 10}, {0, 20, 20, 10}}, 0x81, 8},
        {"in place on a taller screen",
         10,
         20,
         {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
         0x81,
         0,
         1},
        {"tile-sized frames, delay 4", 17, 30, {{0, 0, 17, 15}, {0, 15, 17, 15}}, 0x87, 4},
        {"tile-sized frames, 16-entry tables", 17, 30, {{0, 0, 17, 15}, {0, 15, 17, 15}}, 0x83, 0},
        {"tile-sized frames, no graphic control",
         40,
         15,
         {{0, 0, 17, 15}, {17, 0, 17, 15}},
         0x87,
         -1},
        {"tile-sized frames, disposal 2", 40, 15, {{0, 0, 17, 15}, {17, 0, 17, 15}}, 0x87, 0, 2},
        {"tile-sized frames, bottom first", 17, 30, {{0, 15, 17, 15}, {0, 0, 17, 15}}, 0x87, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int colours = 2 << (c.flags & 7);
        const int minSize = std::max(2, (c.flags & 7) + 1);
        Bytes table;
        for (int i = 0; i < colours; ++i) Append(table, {uint8_t(i * 7), uint8_t(i * 13), 99});
        // Frame k's pixel (x, y) is (k + x + 2y) modulo the table's size.
        auto pixels = [&](size_t k) {
            std::vector<std::vector<int>> rows(size_t(c.frames[k].height));
            for (int y = 0; y < c.frames[k].height; ++y) {
                for (int x = 0; x < c.frames[k].width; ++x) {
                    rows[size_t(y)].push_back(int(k + x + 2 * y) % colours);
                }
            }
            return rows;
        };
        Gif gif(c.screenWidth, c.screenHeight, 0);
        for (size_t k = 0; k < c.frames.size(); ++k) {
            std::vector<int> flat;
            for (const auto& row : pixels(k)) flat.insert(flat.end(), row.begin(), row.end());
            const Frame& f = c.frames[k];
            if (c.control >= 0) gif.Control(c.disposal, -1, c.control);
            gif.Image(f.left, f.top, f.width, f.height, PackCodes(minSize, Literals(minSize, flat)),
                      c.flags, table);
        }
        const Bytes file = gif.End();
        const std::string path = dir.File("anim.gif");
        ASSERT_TRUE(WriteFile(path, file));
        const int pillowCount = PillowFrameCount(path, dir.File("count.txt"));
        if (pillowCount >= 0) {
            EXPECT_EQ(pillowCount, int(c.frames.size()));
        }
        for (size_t k = 0; k < c.frames.size(); ++k) {
            SCOPED_TRACE(k);
            CRaster image;
            ASSERT_TRUE(DecodeFrame(image, file, int(k))) << image.GetLastError();
            EXPECT_EQ(image.GetNumFrames(), int(c.frames.size()));
            EXPECT_EQ(image.GetBpp(), colours <= 16 ? 4u : 8u);
            EXPECT_EQ(Indices(image), pixels(k));
            EXPECT_EQ(image.GetFrameDelay(), uint32_t(std::max(0, c.control)));
        }
    }

    // The tiles as Encode writes them: one 24-bit picture of the screen, white where no tile lies.
    const Bytes grey = PackCodes(8, Literals(8, std::vector<int>(255, 5)));
    Bytes table(768, 0);
    table[15] = table[16] = table[17] = 77;
    const Bytes tiles = Gif(40, 15, 0)
                            .Control(0, -1)
                            .Image(0, 0, 17, 15, grey, 0x87, table)
                            .Control(0, -1)
                            .Image(17, 0, 17, 15, grey, 0x87, table)
                            .End();
    CRaster picture;
    ASSERT_TRUE(DecodeFrame(picture, tiles)) << picture.GetLastError();
    EXPECT_EQ(picture.GetBpp(), 24u);
    EXPECT_EQ(picture.GetWidth(), 40u);
    EXPECT_EQ(picture.GetHeight(), 15u);
    EXPECT_EQ(Rgb(picture.GetPixelColor(33, 0)), (std::vector<int>{77, 77, 77}));
    EXPECT_EQ(Rgb(picture.GetPixelColor(34, 0)), (std::vector<int>{255, 255, 255}));
}

// Extensions are read up to their zero-length sub-block. An empty comment and application data
// that ends at once, as some writers write them, end at that sub-block: the byte after it
// begins the next block, and ImageMagick reads the frame there.
TEST(CRasterGIF, ExtensionsAreReadAndBadOnesEndTheFile) {
    const Bytes netscape = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    auto with = [](Bytes head, const Bytes& tail) {
        Append(head, tail);
        return head;
    };
    struct Case {
        const char* name;
        Bytes extension;
    };
    const Case cases[] = {
        {"comment", {0x21, 0xFE, 2, 'h', 'i', 0}},
        {"comment of two sub-blocks", {0x21, 0xFE, 1, 'h', 1, 'i', 0}},
        {"empty comment", {0x21, 0xFE, 0}},
        {"application data", with(netscape, {3, 1, 0, 0, 0})},
        {"empty application data", with(netscape, {0})},
        {"unknown label", {0x21, 0x01, 1, 9, 0}},
    };
    const std::vector<std::vector<int>> frames[] = {{{1, 2}}, {{3, 0}}};
    TempDir dir;
    const std::string path = dir.File("extensions.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Gif(2, 1, 4)
                               .Raw(c.extension)
                               .Image(0, 0, 2, 1, PackCodes(2, Literals(2, {1, 2})))
                               .Raw(c.extension)
                               .Image(0, 0, 2, 1, PackCodes(2, Literals(2, {3, 0})))
                               .End();
        ASSERT_TRUE(WriteFile(path, file));
        for (int frame : {0, 1}) {
            CRaster image;
            ASSERT_TRUE(DecodeFrame(image, file, frame)) << image.GetLastError();
            EXPECT_EQ(image.GetNumFrames(), 2);
            EXPECT_EQ(Indices(image), frames[frame]);
            if (external::HaveImageMagick()) {
                EXPECT_EQ(MagickRgb(path, dir.File("extensions.rgb"), frame), TopDownRgb(image));
            }
        }
    }

    const Bytes pixels = PackCodes(2, Literals(2, {1}));
    // A graphic control block of 5 bytes before the first image: nothing to show.
    const Bytes bad =
        Gif(1, 1, 4).Raw({0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}).Image(0, 0, 1, 1, pixels).End();
    CRaster image;
    EXPECT_FALSE(DecodeFrame(image, bad));
    EXPECT_STREQ(image.GetLastError(), "Error reading GIF data");
    // After the first image it ends the file there. Its four bytes are read whatever the size
    // byte says, and the count goes on behind them: the image block that its 15 bytes hold is
    // cut there, and the file has two frames, as Pillow counts them.
    const Bytes late = Gif(1, 1, 4)
                           .Image(0, 0, 1, 1, pixels)
                           .Raw({0x21, 0xF9, 15, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0})
                           .Image(0, 0, 1, 1, PackCodes(2, Literals(2, {2})))
                           .End();
    ASSERT_TRUE(DecodeFrame(image, late, 1)) << image.GetLastError();
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{1}}));
}

// Headers claiming far more pixels than their data can describe fail before the image is made,
// whether the file is whole or cut short.
TEST(CRasterGIF, RefusesLyingFrameSizes) {
    const Bytes few = PackCodes(2, {4, 1, 5});
    Gif huge = Gif(60000, 60000, 4).Image(0, 0, 60000, 60000, few);
    // Frames that each claim a megapixel with a few bytes: the slack is shared, not per frame.
    Gif many(1024, 1024, 4);
    for (int i = 0; i < 3; ++i) many.Control(1, -1).Image(0, 0, 1024, 1024, few);
    // The first two 24-bit tiles, as Encode writes them, of a picture of 60000 × 60000.
    const Bytes table(768, 0);
    Gif mosaic = Gif(60000, 60000, 0)
                     .Control(0, -1)
                     .Image(0, 0, 17, 15, few, 0x87, table)
                     .Control(0, -1)
                     .Image(17, 0, 17, 15, few, 0x87, table);
    // A mosaic of 1 × 1 tiles on a screen of 60000 × 60000.
    Gif pixels = Gif(60000, 60000, 0).Image(0, 0, 1, 1, few).Image(1, 0, 1, 1, few);
    struct Case {
        const char* name;
        Bytes file;
        int frame;
    };
    const Case cases[] = {
        {"whole", huge.End(), 0},
        {"cut", Bytes(huge.data.begin(), huge.data.end() - 2), 0},
        {"many frames", many.End(), 2},
        {"mosaic", mosaic.End(), 0},
        {"mosaic of pixels", pixels.End(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRaster image;
        EXPECT_FALSE(DecodeFrame(image, c.file, c.frame));
        EXPECT_STREQ(image.GetLastError(), "GIF image too large");
        EXPECT_FALSE(image.IsValid());
    }
    CRaster first;
    EXPECT_TRUE(DecodeFrame(first, many.End(), 0)) << first.GetLastError();
}

Bytes SmallAnimation() {
    return Gif(3, 2, 4)
        .Raw({0x21, 0xFE, 1, 'x', 0})
        .Control(1, 0, 5)
        .Image(0, 0, 3, 2, PackCodes(2, Literals(2, {1, 2, 3, 3, 2, 1})))
        .Control(1, 0)
        .Image(1, 0, 2, 2, PackCodes(2, Literals(2, {0, 1, 2, 0})), 0xC1, Bytes(12, 7))
        .End();
}

TEST(CRasterGIF, SurvivesDamagedFiles) {
    std::mt19937 random(11);
    CRaster written(23, 19, 8, FORMAT_GIF);
    PaintPattern(written);
    CRasterMemoryStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(written.Encode(&stream, FORMAT_GIF));
    const Bytes encoded(stream.GetBuffer(false), stream.GetBuffer(false) + stream.Size());
    for (const Bytes& full : {SmallAnimation(), encoded}) {
        for (int round = 0; round < 2000; ++round) {
            Bytes damaged = full;
            for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = uint8_t(random());
            CRaster image;
            if (!DecodeFrame(image, damaged, round % 3)) {
                EXPECT_STRNE(image.GetLastError(), "");
            }
        }
    }
}

// A file cut short shows what its data holds: the pixels decoded up to the cut as in the whole
// file, the rest 0. A file cut before its first frame's code size has nothing to show.
TEST(CRasterGIF, CutFilesShowWhatTheyHold) {
    for (uint32_t bpp : {4u, 8u}) {
        for (uint32_t option : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::to_string(bpp) + " bits, option " + std::to_string(option));
            CRaster written(23, 19, bpp, FORMAT_GIF);
            PaintPattern(written, 3);
            written.SetCodecOption(option);
            const Bytes full = EncodeToBytes(written);
            const std::vector<int> all = Flat(written);
            const size_t dataOffset = ParseLayout(full).images.at(0).dataOffset;
            size_t lastShown = 0;
            for (size_t n = 0; n < full.size(); ++n) {
                CRaster image;
                const bool ok = DecodeFrame(image, Bytes(full.begin(), full.begin() + n));
                ASSERT_EQ(ok, n >= dataOffset) << n << " " << image.GetLastError();
                if (!ok) continue;
                const std::vector<int> got = Flat(image);
                ASSERT_EQ(got.size(), all.size());
                const size_t shown =
                    std::mismatch(got.begin(), got.end(), all.begin()).first - got.begin();
                ASSERT_TRUE(std::all_of(got.begin() + shown, got.end(), [](int v) {
                    return v == 0;
                })) << n;
                ASSERT_GE(shown, lastShown) << n;
                // Past the first sub-block, some of the picture shows.
                if (n > dataOffset + 257) {
                    ASSERT_GT(shown, 0u) << n;
                }
                lastShown = shown;
            }
            // Only the trailer missing: the whole picture.
            EXPECT_EQ(lastShown, all.size());
        }
    }
    // A 24-bit picture cut before its second tile: the first tile, the rest white.
    CRaster colour(40, 20, 24, FORMAT_GIF);
    PaintPattern(colour);
    const Bytes tiles = EncodeToBytes(colour);
    const size_t secondTile = ParseLayout(tiles).images.at(1).dataOffset;
    CRaster cutColour;
    ASSERT_TRUE(DecodeFrame(cutColour, Bytes(tiles.begin(), tiles.begin() + secondTile - 1)));
    ASSERT_EQ(cutColour.GetWidth(), 40u);
    ASSERT_EQ(cutColour.GetHeight(), 20u);
    for (int32_t t = 0; t < 20; ++t) {
        for (int32_t x = 0; x < 40; ++x) {
            const RGBQUAD expected =
                x < 17 && t < 15 ? colour.GetPixelColor(x, 19 - t) : RGBQUAD{255, 255, 255, 0};
            ASSERT_EQ(Rgb(cutColour.GetPixelColor(x, 19 - t)), Rgb(expected)) << x << "," << t;
        }
    }
    // An animation cut inside its second frame's header has one frame; cut inside its data,
    // the second frame is drawn over the first as far as it goes.
    const Bytes anim = SmallAnimation();
    const GifLayout layout = ParseLayout(anim);
    ASSERT_EQ(layout.images.size(), 2u);
    for (size_t n = layout.images[0].dataOffset; n < anim.size(); ++n) {
        const Bytes cut(anim.begin(), anim.begin() + n);
        CRaster image;
        ASSERT_TRUE(DecodeFrame(image, cut, 0)) << n;
        const bool second = n >= layout.images[1].dataOffset;
        EXPECT_EQ(DecodeFrame(image, cut, 1), second) << n;
        EXPECT_EQ(image.GetNumFrames(), second ? 2 : 1) << n;
        if (!second) {
            EXPECT_STREQ(image.GetLastError(), "GIF frame not found");
        }
    }
    CRaster image;
    ASSERT_TRUE(DecodeFrame(image, Bytes(anim.begin(), anim.end() - 1), 1));
    EXPECT_EQ(Indices(image), (std::vector<std::vector<int>>{{1, 2, 1}, {3, 2, 1}}));
}

// Files the tools write decode here as the tools decode them.
TEST(CRasterGIF, ReadsFilesTheToolsWrite) {
    if (!external::HaveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    TempDir dir;
    const std::string source = dir.File("source.png");
    ASSERT_TRUE(
        external::Run(external::kConvert + " -seed 3 -size 37x23 plasma:fractal '" + source + "'"));
    for (const char* options : {"-colors 200", "-colors 12", "-colors 2",
                                "-colors 200 -interlace GIF", "-colors 5 -interlace GIF"}) {
        SCOPED_TRACE(options);
        const std::string file = dir.File("tool.gif");
        ASSERT_TRUE(
            external::Run(external::kConvert + " '" + source + "' " + options + " '" + file + "'"));
        CRaster image;
        ASSERT_TRUE(image.Load(file.c_str(), FORMAT_GIF)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 37u);
        EXPECT_EQ(TopDownRgb(image), MagickRgb(file, dir.File("tool.rgb")));
    }

    // An animation of three full frames: each frame decodes to the tool's frame.
    const std::string anim = dir.File("anim.gif");
    ASSERT_TRUE(external::Run(external::kConvert + " -delay 20 '" + source + "' '(' '" + source +
                              "' -negate ')' '(' '" + source + "' -flop ')' -colors 64 '" + anim +
                              "'"));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        CRaster image;
        image.SetFrame(frame);
        ASSERT_TRUE(image.Load(anim.c_str(), FORMAT_GIF)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 3);
        EXPECT_EQ(image.GetFrameDelay(), 20u);
        EXPECT_EQ(TopDownRgb(image), MagickRgb(anim, dir.File("anim.rgb"), frame));
    }

    // Pillow: frames of one palette, later ones partly transparent over the earlier ones
    // (disposal method 1); the composite is what Pillow shows for that frame.
    if (external::PillowPython().empty()) return;
    const std::string layered = dir.File("layered.gif");
    const std::string script =
        "from PIL import Image\n"
        "base = Image.open('" +
        source +
        "').convert('RGB').quantize(64)\n"
        "frames = [base]\n"
        "for k in (1, 2):\n"
        "    f = base.copy()\n"
        "    px = f.load()\n"
        "    for y in range(f.height):\n"
        "        for x in range(f.width):\n"
        "            px[x, y] = 63 if (x + y * k) % 3 else (px[x, y] + 7 * k) % 60\n"
        "    frames.append(f)\n"
        "base.save('" +
        layered +
        "', save_all=True, append_images=frames[1:], disposal=1,\n"
        "          transparency=63, optimize=False, duration=50)\n";
    WriteFile(dir.File("make.py"), Bytes(script.begin(), script.end()));
    ASSERT_TRUE(external::Run(external::PillowPython() + " '" + dir.File("make.py") + "'"));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        CRaster image;
        image.SetFrame(frame);
        ASSERT_TRUE(image.Load(layered.c_str(), FORMAT_GIF)) << image.GetLastError();
        EXPECT_EQ(image.GetNumFrames(), 3);
        EXPECT_EQ(TopDownRgb(image), PillowRgb(layered, dir.File("l.rgb"), frame));
    }
}

// Valid files near the bound of 4096 pixels per data byte: uniform pictures of about 24
// megapixels, from each compressor of the library and from the tools (LZW coders that clear
// their full table, as these do, reach about 1450 pixels a byte on them; 12-bit codes of the
// longest strings, 4091 pixels, never give more than 2728). The longest strings come with the
// 2-bit minimum code size of 1-bit pictures. Interlaced files and mosaics end in a short row
// group or short tiles.
class GifNearBound : public ::testing::TestWithParam<NearBoundFile> {};

TEST_P(GifNearBound, ReadsBackAtItsSizeAndColour) {
    if (!HaveWriter(GetParam().writer)) GTEST_SKIP() << "tool not installed";
    TempDir dir;
    ExpectNearBoundFileReadsBack(GetParam(), dir.Path().string(), FORMAT_GIF, ".gif");
}

constexpr uint32_t kRunLength = 0, kLzw = 2;
INSTANTIATE_TEST_SUITE_P(
    Uniform, GifNearBound,
    ::testing::Values(
        NearBoundFile{"LibraryRunLength8", Writer::Library, 6000, 4000, 8, "", 8, kRunLength},
        NearBoundFile{"LibraryLzw8", Writer::Library, 6000, 4000, 8, "", 8, kLzw},
        NearBoundFile{"LibraryLzw1Odd", Writer::Library, 6001, 4001, 1, "", 1, kLzw},
        NearBoundFile{"LibraryMosaicOdd", Writer::Library, 1001, 601, 24, "", 24, kLzw},
        NearBoundFile{"ImageMagick", Writer::ImageMagick, 6000, 4000, 8, "", 1},
        NearBoundFile{"ImageMagickInterlacedOdd", Writer::ImageMagick, 6000, 4001, 8,
                      "-interlace GIF", 1},
        NearBoundFile{"PillowGrey", Writer::Pillow, 6000, 4000, 8, "im = im.convert('L')", 4},
        NearBoundFile{"PillowBilevel", Writer::Pillow, 6001, 4001, 1, "im = im.convert('1')", 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
