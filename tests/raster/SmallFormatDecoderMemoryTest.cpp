// BMP, GIF, TGA, PCX, WBMP and ICO files claiming huge images, and files on the lines of their
// readers' bounds.
#include <cstdint>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "DecoderMemoryTestSupport.h"

namespace decodermemory {
namespace {

// A BMP info header of the given size and depth with a 256-entry grey palette, then `data`.
Bytes BmpClaiming(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                  const Bytes& data) {
    const uint32_t palette = bits <= 8 ? 4u << bits : 0;
    Bytes b = {'B', 'M'};
    codectest::Put32(b, 14 + 40 + palette + static_cast<uint32_t>(data.size()));
    codectest::Put32(b, 0);
    codectest::Put32(b, 14 + 40 + palette);
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) codectest::Put32(b, v);
    codectest::Put16(b, 1);
    codectest::Put16(b, bits);
    for (uint32_t v : {compression, 0u, 3780u, 3780u, 0u, 0u}) codectest::Put32(b, v);
    for (uint32_t i = 0; i < palette / 4; ++i)
        codectest::Append(b, {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    codectest::Append(b, data);
    return b;
}

// 45000 x 45000 in 130 KB of run-length codes that end lines: a code of two bytes skips a row
// of 45000 pixels without giving one.
Bytes BmpRunLengthOfLineEnds() {
    Bytes codes;
    while (codes.size() < 130000) codectest::Append(codes, {0, 0});
    return BmpClaiming(45000, 45000, 8, 1, codes);
}

// A 1-bit-table GIF screen and frame of the given size whose image data is a few codes.
Bytes GifClaiming(uint16_t width, uint16_t height, bool trailer) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    codectest::Put16(b, width);
    codectest::Put16(b, height);
    codectest::Append(b, {0x80, 0, 0, 0, 0, 0, 255, 255, 255, ','});
    for (uint32_t v : {0u, 0u, uint32_t(width), uint32_t(height)}) codectest::Put16(b, v);
    codectest::Append(b, {0, 2, 2, 0x44, 0x01, 0});
    if (trailer) b.push_back(';');
    return b;
}

// An 18-byte TGA header for 60000 x 60000 pixels of the given type and depth, then 64 bytes.
Bytes TgaClaiming(uint8_t type, uint8_t bits) {
    Bytes b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    codectest::Put16(b, 60000);
    codectest::Put16(b, 60000);
    codectest::Append(b, {bits, 0});
    codectest::Append(b, Bytes(64, 0x81));
    return b;
}

// A 128-byte PCX header for 60000 x 60000 pixels in three 8-bit planes, then 64 bytes of runs.
Bytes PcxClaiming() {
    Bytes b = {10, 5, 1, 8};
    for (uint32_t v : {0u, 0u, 59999u, 59999u, 72u, 72u}) codectest::Put16(b, v);
    b.resize(65, 0);
    b.push_back(3);
    codectest::Put16(b, 60000);
    codectest::Put16(b, 1);
    b.resize(128, 0);
    for (int i = 0; i < 32; ++i) codectest::Append(b, {0xFF, 0x00});
    return b;
}

// A WBMP of 60000 x 60000 (multi-byte sizes) with 64 bytes of pixels.
Bytes WbmpClaiming() {
    Bytes b = {0, 0, 0x83, 0xD4, 0x60, 0x83, 0xD4, 0x60};
    codectest::Append(b, Bytes(64, 0xAA));
    return b;
}

// An icon whose one entry's bitmap header claims 60000 x 60000 (twice the height, with mask).
Bytes IcoClaiming() {
    Bytes b = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 24, 0};
    codectest::Put32(b, 40 + 64);
    codectest::Put32(b, 22);
    for (uint32_t v : {40u, 60000u, 120000u}) codectest::Put32(b, v);
    codectest::Put16(b, 1);
    codectest::Put16(b, 24);
    for (int i = 0; i < 6; ++i) codectest::Put32(b, 0);
    codectest::Append(b, Bytes(64, 0x11));
    return b;
}

// A 24-bit BMP five pixels wide (16-byte rows) with four rows on file, claiming the most rows a
// cut file may (rows of 16 times the bytes after the info header, plus 1 MiB) and `extraRows`
// more.
Bytes BmpCutShort(int32_t extraRows) {
    return BmpClaiming(5, 4 * 16 + 65536 + extraRows, 24, 0, Bytes(4 * 16, 0x42));
}

// An RLE8 BMP 256 pixels wide of runs of 255 pixels and an end of bitmap, `extraRows` rows
// beyond what the bound allows (256 pixels per byte after the info header, plus 1 Mi pixels).
Bytes BmpRunLengthAtBound(int32_t extraRows) {
    Bytes codes;
    for (int i = 0; i < 100; ++i) codectest::Append(codes, {255, 9});
    codectest::Append(codes, {0, 1});
    const int32_t rows = int32_t(1024 + codes.size()) + 4096 + extraRows;
    return BmpClaiming(256, rows, 8, 1, codes);
}

// A GIF without a global table whose first frame, of four data bytes, makes the screen of
// width x height one 24-bit mosaic: a 1 x 1 frame, smaller than the screen both ways, or the
// first 17 x 15 tile of a 24-bit picture as Encode writes it (a 256-entry local table after a
// graphic control block of delay 0).
Bytes GifMosaic(uint16_t width, uint16_t height, bool writerTile) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    codectest::Put16(b, width);
    codectest::Put16(b, height);
    codectest::Append(b, {0x00, 0, 0});
    if (writerTile) codectest::Append(b, {0x21, 0xF9, 4, 0, 0, 0, 0xFF, 0});
    b.push_back(',');
    for (uint32_t v : {0u, 0u, writerTile ? 17u : 1u, writerTile ? 15u : 1u})
        codectest::Put16(b, v);
    b.push_back(writerTile ? 0x87 : 0);
    if (writerTile) b.resize(b.size() + 768, 0);
    codectest::Append(b, {2, 2, 0x44, 0x01, 0, ';'});
    return b;
}

// A GIF whose frame of 4096 x `rows` pixels has four data bytes: a frame may claim 4096 pixels
// per data byte beyond 1 Mi pixels, 260 rows of 4096. As the first tile of a 24-bit picture the
// frame makes the screen a 24-bit mosaic, bound the same way.
Bytes GifAtBound(uint16_t rows, bool mosaic) {
    if (mosaic) return GifMosaic(4096, rows, true);
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    codectest::Put16(b, 4096);
    codectest::Put16(b, rows);
    codectest::Append(b, {0x80, 0, 0, 0, 0, 0, 255, 255, 255, ','});
    for (uint32_t v : {0u, 0u, 4096u, uint32_t(rows)}) codectest::Put16(b, v);
    codectest::Append(b, {0, 2, 2, 0x44, 0x01, 0, ';'});
    return b;
}

// The bound's 1 Mi + 4 x 4096 pixels are 4096 x 260; a screen of 39443 x 27 is one pixel more.
constexpr uint16_t kGifPastBoundWidth = 39443, kGifPastBoundHeight = 27;

// An 8-bit grey run-length TGA of 128 x `rows`, one repeat packet of 128 pixels (two bytes) per
// row: 64 pixels per byte, right on the bound; `cut` bytes are taken off its end.
Bytes TgaRunLengthRows(uint16_t rows, size_t cut) {
    Bytes b = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    codectest::Put16(b, 128);
    codectest::Put16(b, rows);
    codectest::Append(b, {8, 0});
    for (uint32_t y = 0; y < rows; ++y) codectest::Append(b, {0xFF, 0x7F});
    b.resize(b.size() - cut);
    return b;
}

// An uncompressed 8-bit grey TGA of 60 x 60 with `cut` bytes taken off its end.
Bytes TgaRawCut(size_t cut) {
    Bytes b = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    codectest::Put16(b, 60);
    codectest::Put16(b, 60);
    codectest::Append(b, {8, 0});
    b.resize(b.size() + 60 * 60 - cut, 0x33);
    return b;
}

// An 8-bit PCX 126 pixels wide coded as two runs of 63 per row (31.5 bytes per byte) with its
// palette, 2000 rows on file; the header claims `claimedRows`.
Bytes PcxRunsOf63(uint16_t claimedRows) {
    Bytes b = {10, 5, 1, 8};
    for (uint32_t v : {0u, 0u, 125u, uint32_t(claimedRows) - 1, 72u, 72u}) codectest::Put16(b, v);
    b.resize(65, 0);
    b.push_back(1);
    codectest::Put16(b, 126);
    b.resize(128, 0);
    for (int i = 0; i < 2 * 2000; ++i) codectest::Append(b, {0xFF, 0x21});
    b.push_back(12);
    b.resize(b.size() + 768, 0x21);
    return b;
}

// Rows on file of PcxRunsOf63 whose image bytes are 32 times the bytes after the header.
constexpr uint16_t kPcxRowsAtBound = (2 * 2000 * 2 + 769) * 32 / 126;

// A WBMP of 200 x 100 (multi-byte width) with `cut` bytes taken off its end.
Bytes WbmpCut(size_t cut) {
    Bytes b = {0, 0, 0x81, 0x48, 100};
    b.resize(b.size() + 25 * 100 - cut, 0xF0);
    return b;
}

constexpr const char* kBmpData = "Error reading BMP data";
constexpr const char* kBmpInfo = "Error reading BMP info";
constexpr const char* kGifLarge = "GIF image too large";
constexpr const char* kTgaCorrupt = "corrupted TGA";
constexpr const char* kPcxCorrupt = "corrupted PCX";
constexpr const char* kWbmpCorrupt = "Corrupted WBMP";

}  // namespace

const std::vector<BombCase> kSmallFormatBombs = {
    {"BmpRunLengthLineEnds", FORMAT_BMP, BmpRunLengthOfLineEnds, "Error reading BMP info", 140000},
    {"BmpImageSize", FORMAT_BMP, [] { return BmpClaiming(60000, 60000, 24, 0, Bytes(64, 7)); },
     "Error reading BMP data"},
    {"GifImageSize", FORMAT_GIF, [] { return GifClaiming(60000, 60000, true); },
     "GIF image too large"},
    {"GifCutImageSize", FORMAT_GIF, [] { return GifClaiming(60000, 60000, false); },
     "GIF image too large"},
    {"GifPixelMosaicSize", FORMAT_GIF, [] { return GifMosaic(26000, 26000, false); },
     "GIF image too large"},
    {"GifTileMosaicSize", FORMAT_GIF, [] { return GifMosaic(26000, 26000, true); },
     "GIF image too large"},
    {"TgaImageSize", FORMAT_TGA, [] { return TgaClaiming(2, 24); }, "corrupted TGA"},
    {"TgaRunLengthImageSize", FORMAT_TGA, [] { return TgaClaiming(10, 24); }, "corrupted TGA"},
    {"PcxImageSize", FORMAT_PCX, PcxClaiming, "corrupted PCX"},
    {"WbmpImageSize", FORMAT_WBMP, WbmpClaiming, "Corrupted WBMP"},
    {"IcoImageSize", FORMAT_ICO, IcoClaiming, "Unsupported icon image"},
};

const std::vector<BoundLine> kSmallFormatBoundLines = {
    {"BmpSixteenthOfRows", FORMAT_BMP, [] { return BmpCutShort(0); }, Side::Loads, kBmpData},
    {"BmpLessThanASixteenth", FORMAT_BMP, [] { return BmpCutShort(1); }, Side::Past, kBmpData},
    {"BmpRunLengthAtBound", FORMAT_BMP, [] { return BmpRunLengthAtBound(0); }, Side::Loads,
     kBmpInfo},
    {"BmpRunLengthPastBound", FORMAT_BMP, [] { return BmpRunLengthAtBound(1); }, Side::Past,
     kBmpInfo},
    {"GifFrameAtBound", FORMAT_GIF, [] { return GifAtBound(260, false); }, Side::Loads, kGifLarge},
    {"GifFramePastBound", FORMAT_GIF, [] { return GifAtBound(261, false); }, Side::Past, kGifLarge},
    {"GifMosaicAtBound", FORMAT_GIF, [] { return GifAtBound(260, true); }, Side::Loads, kGifLarge},
    {"GifMosaicPastBound", FORMAT_GIF, [] { return GifAtBound(261, true); }, Side::Past, kGifLarge},
    {"GifPixelMosaicAtBound", FORMAT_GIF, [] { return GifMosaic(4096, 260, false); }, Side::Loads,
     kGifLarge},
    {"GifPixelMosaicPastBound", FORMAT_GIF,
     [] { return GifMosaic(kGifPastBoundWidth, kGifPastBoundHeight, false); }, Side::Past,
     kGifLarge},
    {"GifTileMosaicPastBound", FORMAT_GIF,
     [] { return GifMosaic(kGifPastBoundWidth, kGifPastBoundHeight, true); }, Side::Past,
     kGifLarge},
    {"TgaRunLengthAtBound", FORMAT_TGA, [] { return TgaRunLengthRows(1000, 0); }, Side::Loads,
     kTgaCorrupt},
    {"TgaRunLengthPastBound", FORMAT_TGA, [] { return TgaRunLengthRows(1000, 1); }, Side::Past,
     kTgaCorrupt},
    {"TgaAllPixels", FORMAT_TGA, [] { return TgaRawCut(0); }, Side::Loads, kTgaCorrupt},
    {"TgaOnePixelShort", FORMAT_TGA, [] { return TgaRawCut(1); }, Side::Past, kTgaCorrupt},
    {"PcxRunsOf63", FORMAT_PCX, [] { return PcxRunsOf63(2000); }, Side::Loads, kPcxCorrupt, 10000},
    {"PcxPastRunBound", FORMAT_PCX, [] { return PcxRunsOf63(kPcxRowsAtBound + 1); }, Side::Past,
     kPcxCorrupt, 10000},
    {"WbmpAllRows", FORMAT_WBMP, [] { return WbmpCut(0); }, Side::Loads, kWbmpCorrupt},
    {"WbmpOneByteShort", FORMAT_WBMP, [] { return WbmpCut(1); }, Side::Past, kWbmpCorrupt},
};

}  // namespace decodermemory
