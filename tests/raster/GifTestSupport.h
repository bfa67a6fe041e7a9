/*
 * Builds GIF files byte by byte for the GIF tests and reads written GIF files back into their
 * blocks. PackCodes and Literals make an image's LZW data, and Gif chains the screen header,
 * control blocks, image blocks and raw bytes, then End adds the trailer. ParseLayout walks encoded
 * output, such as that of EncodeToBytes, block by block. Indices and Flat turn a decoded CRaster
 * into palette indices to compare.
 */
#pragma once
// GIF data built by hand for the GIF tests, and the blocks of a GIF file as written.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"

namespace giftest {

using namespace codectest;

// GIF data built by hand. Codes are packed with the widths an LZW decoder expects.
inline Bytes PackCodes(int minSize, const std::vector<int>& codes) {
    const int clear = 1 << minSize, end = clear + 1;
    int width = minSize + 1, next = clear + 2, top = 1 << width;
    bool first = true;
    Bytes bytes;
    uint32_t acc = 0;
    int bits = 0;
    // Codes go in least significant bit first. After each code the table count is advanced as a
    // decoder would: the first code after a clear adds no entry, and the width grows once the
    // count reaches the top. Example with minSize 2: clear 4 resets to width 3 and next 6; the
    // second data code makes next 7, the third makes it 8, so the fourth is written in 4 bits.
    for (int code : codes) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
        if (code == clear) {
            width = minSize + 1;
            next = clear + 2;
            top = 1 << width;
            first = true;
        } else if (code != end && !first && next < top) {
            if (++next >= top && width < 12) {
                top <<= 1;
                ++width;
            }
        } else {
            first = false;
        }
    }
    // Leftover bits are zero-padded into a final byte.
    if (bits > 0) bytes.push_back(uint8_t(acc));
    Bytes out;
    out.push_back(uint8_t(minSize));
    // The data is split into sub-blocks of at most 255 bytes, each led by its length: 300 bytes
    // become 255 and 45. A zero length ends the run.
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

// Literal codes of the pixels, framed by a clear and an end code.
inline std::vector<int> Literals(int minSize, const std::vector<int>& pixels) {
    // Pixels must be below the clear code to count as literals.
    std::vector<int> codes{1 << minSize};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back((1 << minSize) + 1);
    return codes;
}

struct Gif {
    Bytes data;
    // The version must have six characters.
    Gif(int width, int height, int globalColors, const char* version = "GIF89a") {
        data.insert(data.end(), version, version + 6);
        Put16(data, width);
        Put16(data, height);
        // The table size field is the smallest bits with 2 << bits at least globalColors: 5 colors
        // give bits 2 and 8 entries. Zero colors give no table.
        int bits = 0;
        while ((2 << bits) < globalColors) ++bits;
        data.push_back(globalColors ? uint8_t(0x80 | bits) : 0);
        data.push_back(0);
        data.push_back(0);
        for (int i = 0; i < (globalColors ? (2 << bits) : 0); ++i) {
            // Entry colors wrap modulo 256 through the uint8_t casts.
            data.insert(data.end(), {uint8_t(i * 10), uint8_t(i * 20), uint8_t(i * 30)});
        }
    }
    Gif& Control(int disposal, int transIndex, int delay = 0) {
        data.insert(data.end(), {0x21, 0xF9, 4});
        // The transparency flag is set only for an index of zero or more. Otherwise the index byte
        // written below is -1 cast to 255.
        data.push_back(uint8_t((disposal << 2) | (transIndex >= 0 ? 1 : 0)));
        Put16(data, delay);
        data.insert(data.end(), {uint8_t(transIndex), 0});
        return *this;
    }
    Gif& Image(int left, int top, int width, int height, const Bytes& lzw, uint8_t flags = 0,
               const Bytes& localTable = {}) {
        data.push_back(0x2C);
        Put16(data, left);
        Put16(data, top);
        Put16(data, width);
        Put16(data, height);
        data.push_back(flags);
        Append(data, localTable);
        Append(data, lzw);
        return *this;
    }
    Gif& Raw(const Bytes& bytes) {
        Append(data, bytes);
        return *this;
    }
    Bytes End() const {
        // A copy, so the builder can keep growing for another variant.
        Bytes out = data;
        out.push_back(';');
        return out;
    }
};

// Top-down rows of palette indices.
inline std::vector<std::vector<int>> Indices(const CRaster& image) {
    std::vector<std::vector<int>> rows;
    // Starts at the last stored row, so each call to GetPixelIndex runs from the image's top
    // downward.
    for (int32_t y = int32_t(image.GetHeight()) - 1; y >= 0; --y) {
        rows.emplace_back();
        for (int32_t x = 0; x < int32_t(image.GetWidth()); ++x) {
            rows.back().push_back(image.GetPixelIndex(x, y));
        }
    }
    return rows;
}

inline std::vector<int> Rgb(const RGBQUAD& c) { return {c.rgbRed, c.rgbGreen, c.rgbBlue}; }

inline bool DecodeFrame(CRaster& image, const Bytes& data, int frame = 0) {
    // The frame is chosen before decoding.
    image.SetFrame(frame);
    return DecodeBytes(image, data, FORMAT_GIF);
}

// The blocks of a GIF file as written: screen flags, and per image block its descriptor and
// minimum code size and the offset of the data behind it, and per graphic control block its
// flags and index.
struct GifLayout {
    int screenFlags = -1;
    struct Block {
        int left, top, width, height, flags, minCodeSize;
        size_t dataOffset;
    };
    std::vector<Block> images;
    std::vector<std::pair<int, int>> controls;
    bool trailer = false;
};

inline GifLayout ParseLayout(const Bytes& d) {
    GifLayout layout;
    if (d.size() < 13) return layout;
    layout.screenFlags = d[10];
    // Byte 10 holds the screen flags. A global table of 3 * (2 << size) bytes follows the 13
    // header bytes when bit 0x80 is set.
    size_t p = 13 + ((d[10] & 0x80) ? 3 * (2u << (d[10] & 7)) : 0);
    auto skipSubBlocks = [&] {
        while (p < d.size() && d[p] != 0) p += d[p] + 1;
        ++p;
    };
    while (p < d.size()) {
        const uint8_t b = d[p++];
        if (b == ';') {
            layout.trailer = true;
            break;
        }
        if (b == 0x21) {
            // With p on the label, p + 2 is the packed flags and p + 5 the transparent index,
            // after the size byte and the two delay bytes.
            if (d[p] == 0xF9) layout.controls.emplace_back(d[p + 2], d[p + 5]);
            ++p;
            skipSubBlocks();
        } else if (b == 0x2C) {
            auto u16 = [&](size_t at) { return d[at] | (d[at + 1] << 8); };
            // Descriptor fields are read low byte first.
            GifLayout::Block block{u16(p), u16(p + 2), u16(p + 4), u16(p + 6), d[p + 8], 0, 0};
            p += 9 + ((block.flags & 0x80) ? 3 * (2u << (block.flags & 7)) : 0);
            block.minCodeSize = d[p++];
            // dataOffset is the first sub-block's length byte.
            block.dataOffset = p;
            layout.images.push_back(block);
            skipSubBlocks();
        } else {
            // An unknown byte stops the walk, leaving trailer false.
            break;
        }
    }
    return layout;
}

inline Bytes EncodeToBytes(CRaster& image) {
    CRasterMemoryStream stream;
    EXPECT_TRUE(stream.Open());
    // A failed encode is reported, but the buffer is still copied.
    EXPECT_TRUE(image.Encode(&stream, FORMAT_GIF)) << image.GetLastError();
    return Bytes(stream.GetBuffer(false), stream.GetBuffer(false) + stream.Size());
}

// Top-down indices of every row, one after the other.
inline std::vector<int> Flat(const CRaster& image) {
    std::vector<int> all;
    for (const auto& row : Indices(image)) all.insert(all.end(), row.begin(), row.end());
    return all;
}

}  // namespace giftest
