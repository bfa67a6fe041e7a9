// PNG files claiming huge chunks or images, and files on the lines of the PNG reader's bounds.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "CRaster.h"
#include "CodecTestSupport.h"
#include "DecoderMemoryTestSupport.h"

namespace decodermemory {
namespace {

Bytes Deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// A chunk with its checksum; a claimed length above the data's makes a chunk the file cuts off.
void PutPngChunk(Bytes& png, const char* type, const Bytes& data, uint32_t claimed) {
    PutBe32(png, claimed);
    const size_t start = png.size();
    PutText(png, type);
    codectest::Append(png, data);
    if (claimed == data.size()) {
        PutBe32(png, static_cast<uint32_t>(crc32(0, png.data() + start, uInt(png.size() - start))));
    }
}

Bytes PngHeader(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth = 8) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    codectest::Append(ihdr, {bitDepth, colourType, 0, 0, 0});
    PutPngChunk(png, "IHDR", ihdr, 13);
    return png;
}

// 48 bytes: a 1 x 1 grey header and a chunk of the type claiming 2 GiB, of which 3 bytes follow.
Bytes PngChunkClaiming2GiB(const char* type) {
    Bytes png = PngHeader(1, 1, 0);
    PutPngChunk(png, type, {'a', 'b', 'c'}, 0x7FFFFFFF);
    return png;
}

// An ICC profile chunk whose compressed profile says it is 2 GiB long.
Bytes PngProfileClaiming2GiB() {
    Bytes profile(132, 0);
    profile[0] = 0x7F;
    profile[1] = profile[2] = profile[3] = 0xFF;
    Bytes data = {'i', 'c', 'c', 0, 0};
    codectest::Append(data, Deflated(profile));
    Bytes png = PngHeader(1, 1, 0);
    PutPngChunk(png, "iCCP", data, static_cast<uint32_t>(data.size()));
    return png;
}

// A 20000 x 20000 colour header whose image data holds two rows.
Bytes PngHugeImage() {
    Bytes png = PngHeader(20000, 20000, 2);
    const Bytes idat = Deflated(Bytes(2 * (1 + 3 * 20000), 0));
    PutPngChunk(png, "IDAT", idat, static_cast<uint32_t>(idat.size()));
    return png;
}

// A grey PNG whose image data is zlib's best coding of `rows` rows of `width` zero pixels,
// under a header claiming width × height at the bit depth.
Bytes PngOfZeroRows(uint32_t width, uint32_t rows, uint32_t height, uint8_t bitDepth = 8) {
    Bytes png = PngHeader(width, height, 0, bitDepth);
    const size_t rowBytes = 1 + (size_t{width} * bitDepth + 7) / 8;
    const Bytes idat = Deflated(Bytes(rowBytes * rows, 0));
    PutPngChunk(png, "IDAT", idat, static_cast<uint32_t>(idat.size()));
    PutPngChunk(png, "IEND", {}, 0);
    return png;
}

// Bytes after the image data's chunk header, which the deflate bound weighs.
uint32_t PngDataBytes(const Bytes& png) { return static_cast<uint32_t>(png.size() - 33 - 8); }

// The zero rows of a 2000 x 2000 picture under a header of one row as long as the bound allows
// (1032 bytes of rows per byte), or one byte longer.
Bytes PngRowAtDeflateBound(uint32_t beyond) {
    Bytes png = PngOfZeroRows(2000, 2000, 2000);
    const uint32_t width = 1032 * PngDataBytes(png) - 1 + beyond;
    for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20] = png[21] = png[22] = 0;
    png[23] = 1;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

constexpr const char* kPngCut = "Read Error";  // the skipped chunk runs past the file's end
constexpr const char* kPngShort = "PNG file too short for its image size";
constexpr const char* kRowsOverCap = "RASTER_MAX_MEMORY exceeded";
// The rows of a 1-bit picture this wide need more than the memory cap: 24 bytes a pixel.
constexpr uint32_t kPngWidthOverCap = 89478470;

}  // namespace

const std::vector<BombCase> kPngBombs = {
    {"PngTextChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("tEXt"); }, kPngCut},
    {"PngCompressedTextChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("zTXt"); }, kPngCut},
    {"PngInternationalTextChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("iTXt"); }, kPngCut},
    {"PngScaleChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("sCAL"); }, kPngCut},
    {"PngCalibrationChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("pCAL"); }, kPngCut},
    {"PngSuggestedPaletteChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("sPLT"); }, kPngCut},
    {"PngExifChunk", FORMAT_PNG, [] { return PngChunkClaiming2GiB("eXIf"); }, kPngCut},
    {"PngColourProfile", FORMAT_PNG, PngProfileClaiming2GiB, kPngCut},
    {"PngImageSize", FORMAT_PNG, PngHugeImage, kPngShort},
};

const std::vector<BoundLine> kPngBoundLines = {
    {"PngBestDeflate", FORMAT_PNG, [] { return PngOfZeroRows(2000, 2000, 2000); }, Side::Loads,
     kPngShort},
    {"PngAtDeflateBound", FORMAT_PNG, [] { return PngRowAtDeflateBound(0); }, Side::Inside,
     kPngShort},
    {"PngPastDeflateBound", FORMAT_PNG, [] { return PngRowAtDeflateBound(1); }, Side::Past,
     kPngShort},
    // Inside this bound the rows alone take nearly 2 GiB; the files of PngNearBound with rows
    // and columns beyond a megapixel stand for that side.
    {"PngRowsPastMemoryCap", FORMAT_PNG, [] { return PngOfZeroRows(kPngWidthOverCap, 1, 1, 1); },
     Side::Past, kRowsOverCap, 12000},
};

}  // namespace decodermemory
