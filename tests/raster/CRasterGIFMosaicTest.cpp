// True-colour GIFs that other programs cut into tiles: no global table, tiles of 16 x 16 from
// the top left, each with a 256-entry table of its own. They read as one 24-bit picture of the
// screen, as ImageMagick flattens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CodecTestSupport.h"
#include "GifTestSupport.h"
#include "TempDir.h"

using namespace codectest;
using namespace giftest;

namespace {

constexpr int kTile = 16;
const std::vector<int> kMagenta = {255, 0, 255};

struct TileLayout {
    int screenWidth, screenHeight;
    int control = -1;          // graphic control block before each tile: -1 none, else its disposal
    bool transparent = false;  // each tile has a transparent index, magenta in its table
    bool interlaced = false;
    bool lastTileLeftOut = false;
    int globalColors = 0;
};

// A tiled file and what it holds: the picture a flattening reader shows (top-down RGB, white
// where no tile lies), each tile's top-down indices and table, and where each tile's data starts
// (after its minimum code size) and its block ends.
struct TiledGif {
    Bytes file;
    Bytes rgb;
    std::vector<std::vector<std::vector<int>>> indices;
    std::vector<Bytes> tables;
    std::vector<size_t> dataStarts, ends;
    std::vector<std::array<int, 4>> rects;  // left, top, width, height
};

// A tile's table of 256 colours whose green is never 0, so that none but the transparent
// entry (transIndex, unless -1) is magenta.
Bytes TileTable(std::mt19937& random, int transIndex) {
    Bytes table;
    for (int i = 0; i < 256; ++i) {
        Append(table, {uint8_t(random()), uint8_t(random() | 1), uint8_t(random())});
    }
    if (transIndex >= 0) {
        table[3 * size_t(transIndex)] = 255;
        table[3 * size_t(transIndex) + 1] = 0;
        table[3 * size_t(transIndex) + 2] = 255;
    }
    return table;
}

TiledGif MakeTiledGif(const TileLayout& layout, uint32_t seed) {
    std::mt19937 random(seed);
    TiledGif t;
    Gif gif(layout.screenWidth, layout.screenHeight, layout.globalColors);
    t.rgb.assign(size_t(layout.screenWidth) * size_t(layout.screenHeight) * 3, 255);
    for (int top = 0; top < layout.screenHeight; top += kTile) {
        for (int left = 0; left < layout.screenWidth; left += kTile) {
            const int w = std::min(kTile, layout.screenWidth - left);
            const int h = std::min(kTile, layout.screenHeight - top);
            if (layout.lastTileLeftOut && left + w == layout.screenWidth &&
                top + h == layout.screenHeight) {
                continue;
            }
            const int k = int(t.tables.size());
            const int transIndex = (k * 37 + 11) % 256;
            const Bytes table = TileTable(random, layout.transparent ? transIndex : -1);
            std::vector<std::vector<int>> rows(size_t(h), std::vector<int>(size_t(w), 0));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int v = int(random() % 256);
                    if (layout.transparent && (x + y) % 5 == 0) v = transIndex;
                    rows[size_t(y)][size_t(x)] = v;
                    const size_t at =
                        size_t(top + y) * size_t(layout.screenWidth) + size_t(left + x);
                    for (size_t c = 0; c < 3; ++c) t.rgb[3 * at + c] = table[3 * size_t(v) + c];
                }
            }
            // Lines go on file top-down, or in the passes of an interlaced image.
            std::vector<std::pair<int, int>> passes = {{0, 1}};
            if (layout.interlaced) passes = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            std::vector<int> flat;
            for (const auto& [first, step] : passes) {
                for (int y = first; y < h; y += step) {
                    flat.insert(flat.end(), rows[size_t(y)].begin(), rows[size_t(y)].end());
                }
            }
            if (layout.control >= 0)
                gif.Control(layout.control, layout.transparent ? transIndex : -1);
            gif.Image(left, top, w, h, PackCodes(8, Literals(8, flat)),
                      uint8_t(layout.interlaced ? 0xC7 : 0x87), table);
            t.ends.push_back(gif.data.size());
            t.indices.push_back(rows);
            t.tables.push_back(table);
            t.rects.push_back({left, top, w, h});
        }
    }
    t.file = gif.End();
    for (const auto& block : ParseLayout(t.file).images) t.dataStarts.push_back(block.dataOffset);
    return t;
}

// ImageMagick's flattening of every frame onto the background (white unless `options` set
// another) as top-down bytes of `map`, written through rawOut; empty on failure.
Bytes MagickFlattened(const std::string& file, const std::string& rawOut,
                      const std::string& options, const std::string& map) {
    if (!external::Run(external::kConvert + " '" + file + "' " + options + " -flatten -depth 8 " +
                       map + ":'" + rawOut + "'")) {
        return {};
    }
    return ReadFile(rawOut);
}

// Top-down RGBA of a picture whose pixels of its transparent colour are transparent; the colour
// of a transparent pixel is not compared.
Bytes RgbaByTransparentColour(const Bytes& rgb, const std::vector<int>& transparent) {
    Bytes rgba;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const bool clear = rgb[i] == transparent[0] && rgb[i + 1] == transparent[1] &&
                           rgb[i + 2] == transparent[2];
        if (clear) {
            Append(rgba, {0, 0, 0, 0});
        } else {
            Append(rgba, {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        }
    }
    return rgba;
}

// RGBA with the colour of transparent pixels left out of the comparison.
Bytes ClearedTransparent(Bytes rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    }
    return rgba;
}

// Tiles cut at the right and bottom edges, with graphic control blocks or without, interlaced,
// with a transparent index or one left out: one 24-bit picture of the screen, every tile's
// pixels at its place in its own table's colours and white where no tile lies. A transparent
// index keeps its colour there; the last tile's transparent colour is the picture's.
TEST(CRasterGIF, TiledTrueColourPicturesReadAsOnePicture) {
    struct Case {
        const char* name;
        TileLayout layout;
    };
    const Case cases[] = {
        {"graphic control before each tile", {45, 38, 0}},
        {"no graphic control", {45, 38, -1}},
        {"transparent index in every tile", {45, 38, 0, true}},
        {"interlaced tiles", {45, 38, -1, false, true}},
        {"last tile left out", {45, 38, 0, false, false, true}},
        {"screen a pixel over one tile", {17, 17, 2}},
    };
    TempDir dir;
    const std::string path = dir.File("tiles.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TiledGif tiled = MakeTiledGif(c.layout, 5);
        const int tiles = int(tiled.tables.size());
        for (int frame : {0, tiles - 1}) {
            CRaster image;
            ASSERT_TRUE(DecodeFrame(image, tiled.file, frame)) << image.GetLastError();
            EXPECT_EQ(image.GetBpp(), 24u);
            EXPECT_EQ(image.GetWidth(), uint32_t(c.layout.screenWidth));
            EXPECT_EQ(image.GetHeight(), uint32_t(c.layout.screenHeight));
            EXPECT_EQ(image.GetNumFrames(), tiles);
            EXPECT_EQ(image.GetFrame(), tiles - 1);  // every tile is read
            EXPECT_EQ(TopDownRgb(image), tiled.rgb);
            EXPECT_EQ(image.GetTransIndex(), c.layout.transparent ? 0 : -1);
            if (c.layout.transparent) {
                EXPECT_EQ(Rgb(image.GetTransparentColor()), kMagenta);
            }
        }
        if (!external::HaveImageMagick()) continue;
        ASSERT_TRUE(WriteFile(path, tiled.file));
        if (c.layout.transparent) {
            EXPECT_EQ(ClearedTransparent(MagickFlattened(path, dir.File("tiles.rgba"),
                                                         "-background none", "rgba")),
                      RgbaByTransparentColour(tiled.rgb, kMagenta));
        } else {
            EXPECT_EQ(MagickFlattened(path, dir.File("tiles.rgb"), "", "rgb"), tiled.rgb);
        }
    }
}

// A first tile that fills the screen in one direction, or a file with a global table, leaves
// an animation: frame 0 is the first tile alone.
TEST(CRasterGIF, TilesFillingTheScreenOneWayOrWithAGlobalTableAreFrames) {
    struct Case {
        const char* name;
        TileLayout layout;
    };
    const Case cases[] = {
        {"one tile wide", {16, 38, 0}},
        {"one tile high", {45, 16, -1}},
        {"global table", {45, 38, 0, false, false, false, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TiledGif tiled = MakeTiledGif(c.layout, 9);
        for (int frame : {0, 1}) {
            CRaster image;
            ASSERT_TRUE(DecodeFrame(image, tiled.file, frame)) << image.GetLastError();
            EXPECT_EQ(image.GetBpp(), 8u);
            EXPECT_EQ(image.GetNumFrames(), int(tiled.tables.size()));
            EXPECT_EQ(Indices(image), tiled.indices[size_t(frame)]);
            const Bytes& table = tiled.tables[size_t(frame)];
            EXPECT_EQ(Rgb(image.GetPaletteColor(200)),
                      (std::vector<int>{table[600], table[601], table[602]}));
        }
    }
}

// Every prefix of a tiled file either fails with a text or is the picture of the screen: the
// tiles read whole are in place, a tile cut short shows its pixels up to the cut and entry 0
// of its table after it, and the tiles not begun leave white.
TEST(CRasterGIF, CutTiledFilesShowWhatTheyHold) {
    const TiledGif tiled = MakeTiledGif({20, 18, 0, true}, 3);
    ASSERT_EQ(tiled.tables.size(), 4u);
    const int width = 20;
    size_t lastRight = 0;
    for (size_t n = 0; n < tiled.file.size(); ++n) {
        CRaster image;
        const bool ok = DecodeFrame(image, Bytes(tiled.file.begin(), tiled.file.begin() + n));
        ASSERT_EQ(ok, n >= tiled.dataStarts[0]) << n << " " << image.GetLastError();
        if (!ok) {
            ASSERT_STRNE(image.GetLastError(), "") << n;
            ASSERT_FALSE(image.IsValid()) << n;
            continue;
        }
        ASSERT_EQ(image.GetBpp(), 24u) << n;
        ASSERT_EQ(image.GetWidth(), 20u) << n;
        ASSERT_EQ(image.GetHeight(), 18u) << n;
        const Bytes got = TopDownRgb(image);
        size_t right = 0;
        for (size_t k = 0; k < tiled.tables.size(); ++k) {
            const auto [left, top, w, h] = tiled.rects[k];
            for (int y = top; y < top + h; ++y) {
                for (int x = left; x < left + w; ++x) {
                    const size_t at = (size_t(y) * width + size_t(x)) * 3;
                    const Bytes pixel(got.begin() + long(at), got.begin() + long(at) + 3);
                    const Bytes wanted(tiled.rgb.begin() + long(at),
                                       tiled.rgb.begin() + long(at) + 3);
                    const Bytes first(tiled.tables[k].begin(), tiled.tables[k].begin() + 3);
                    right += pixel == wanted;
                    if (n >= tiled.ends[k]) {
                        ASSERT_EQ(pixel, wanted) << n << " at " << x << "," << y;
                    } else if (n >= tiled.dataStarts[k]) {
                        ASSERT_TRUE(pixel == wanted || pixel == first)
                            << n << " at " << x << "," << y;
                    } else {
                        ASSERT_EQ(pixel, Bytes(3, 255)) << n << " at " << x << "," << y;
                    }
                }
            }
        }
        ASSERT_GE(right, lastRight) << n;
        lastRight = right;
    }
    EXPECT_EQ(lastRight, tiled.rgb.size() / 3);
}

}  // namespace
