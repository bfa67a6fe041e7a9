// TIFF files whose directories claim huge images over a few bytes of strips or tiles.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "DecoderMemoryTestSupport.h"
#include "TiffTestSupport.h"

namespace decodermemory {
namespace {

using namespace tifftest;

// 20000 x 20000 in one strip of 1000 bytes: CMYK (the RGBA route) or grey (the own route).
Bytes TiffHugeStrip(uint16_t compression, uint16_t photometric, uint16_t samples) {
    std::vector<TiffField> fields = {
        {256, kTiffLong, 1, 20000},        {257, kTiffLong, 1, 20000},
        {258, kTiffShort, 1, 8},           {259, kTiffShort, 1, compression},
        {262, kTiffShort, 1, photometric}, {273, kTiffLong, 1, 8},
        {277, kTiffShort, 1, samples},     {278, kTiffLong, 1, 20000},
        {279, kTiffLong, 1, 1000},
    };
    return Tiff(fields, 1000);
}

// 20000 x 20000 grey in 4096 x 4096 tiles of 40 bytes each.
Bytes TiffHugeTiles() {
    const uint32_t tiles = 5 * 5;
    Bytes arrays;  // tile offsets, then byte counts, placed after 40 bytes of tile data
    for (uint32_t i = 0; i < tiles; ++i) codectest::Put32(arrays, 8);
    for (uint32_t i = 0; i < tiles; ++i) codectest::Put32(arrays, 40);
    std::vector<TiffField> fields = {
        {256, kTiffLong, 1, 20000},  {257, kTiffLong, 1, 20000},
        {258, kTiffShort, 1, 8},     {259, kTiffShort, 1, 8},
        {262, kTiffShort, 1, 1},     {277, kTiffShort, 1, 1},
        {322, kTiffLong, 1, 4096},   {323, kTiffLong, 1, 4096},
        {324, kTiffLong, tiles, 48}, {325, kTiffLong, tiles, 48 + 4 * tiles},
    };
    Bytes b = Tiff(fields, 40 + static_cast<uint32_t>(arrays.size()));
    std::copy(arrays.begin(), arrays.end(), b.begin() + 48);
    return b;
}

constexpr const char* kTiffCorrupt = "Corrupted TIFF file!";

}  // namespace

const std::vector<BombCase> kTiffBombs = {
    {"TiffCmykStrip", FORMAT_TIF, [] { return TiffHugeStrip(5, 5, 4); }, kTiffCorrupt},
    {"TiffGreyDeflateStrip", FORMAT_TIF, [] { return TiffHugeStrip(8, 1, 1); }, kTiffCorrupt},
    {"TiffGreyRawStrip", FORMAT_TIF, [] { return TiffHugeStrip(1, 1, 1); }, kTiffCorrupt},
    {"TiffGreyTiles", FORMAT_TIF, TiffHugeTiles, kTiffCorrupt},
};

}  // namespace decodermemory
