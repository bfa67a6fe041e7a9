#pragma once
// TIFF files built by hand for the decoder tests: directories of chosen fields over chosen data.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CRaster.h"
#include "CRasterMemoryStream.h"
#include "CodecTestSupport.h"
#include "UserInterface.h"

namespace tifftest {

using codectest::Bytes;

struct TiffField {
    uint16_t tag, type;
    uint32_t count, value;
};

constexpr uint16_t kTiffShort = 3, kTiffLong = 4;

// Appends one directory (fields sorted by tag; short values of count 1 sit in the value field)
// to a little-endian file and points the header at it.
inline void AppendTiffDirectory(Bytes& b, std::vector<TiffField> fields) {
    std::sort(fields.begin(), fields.end(),
              [](const TiffField& x, const TiffField& y) { return x.tag < y.tag; });
    const auto at = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(at >> (8 * i));
    codectest::Put16(b, static_cast<uint32_t>(fields.size()));
    for (const TiffField& f : fields) {
        codectest::Put16(b, f.tag);
        codectest::Put16(b, f.type);
        codectest::Put32(b, f.count);
        codectest::Put32(b, f.value);
    }
    codectest::Put32(b, 0);
}

// A little-endian file: `dataBytes` bytes of noise at offset 8, then one directory.
inline Bytes Tiff(const std::vector<TiffField>& fields, uint32_t dataBytes) {
    Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<uint8_t>(i * 37 + 11));
    AppendTiffDirectory(b, fields);
    return b;
}

// The fields of a contiguous picture in strips of `rows` rows, or in tiles of `rows` x `rows`.
inline std::vector<TiffField> TiffPictureFields(uint32_t width, uint32_t height, uint16_t samples,
                                                uint16_t bits, uint16_t photometric,
                                                uint16_t compression, uint32_t rows, bool tiled) {
    std::vector<TiffField> fields = {
        {256, kTiffLong, 1, width},        {257, kTiffLong, 1, height},
        {258, kTiffShort, 1, bits},        {259, kTiffShort, 1, compression},
        {262, kTiffShort, 1, photometric}, {277, kTiffShort, 1, samples},
    };
    if (tiled) {
        fields.push_back({322, kTiffLong, 1, rows});
        fields.push_back({323, kTiffLong, 1, rows});
    } else {
        fields.push_back({278, kTiffLong, 1, rows});
    }
    return fields;
}

// A file holding the blocks (strips, or tiles) from offset 8, then their offsets and byte
// counts, then the directory. An empty block is left out, at offset 0; with `shareEqual` a block
// equal to the one before it points at that one's bytes.
inline Bytes TiffOfBlocks(std::vector<TiffField> fields, const std::vector<Bytes>& blocks,
                          bool tiled, bool shareEqual = false) {
    Bytes b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    Bytes offsets, counts;
    uint32_t at = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Bytes& block = blocks[i];
        const bool shared = shareEqual && i > 0 && block == blocks[i - 1];
        if (!shared) at = block.empty() ? 0 : static_cast<uint32_t>(b.size());
        codectest::Put32(offsets, at);
        codectest::Put32(counts, static_cast<uint32_t>(block.size()));
        if (!shared) codectest::Append(b, block);
    }
    const auto n = static_cast<uint32_t>(blocks.size());
    // A single offset or byte count sits in the field itself; longer arrays follow the blocks.
    auto place = [&b, n](const Bytes& array) -> uint32_t {
        if (n == 1) return array[0] | array[1] << 8 | array[2] << 16 | uint32_t{array[3]} << 24;
        const auto at = static_cast<uint32_t>(b.size());
        codectest::Append(b, array);
        return at;
    };
    fields.push_back({uint16_t(tiled ? 324 : 273), kTiffLong, n, place(offsets)});
    fields.push_back({uint16_t(tiled ? 325 : 279), kTiffLong, n, place(counts)});
    AppendTiffDirectory(b, fields);
    return b;
}

// Decodes the bytes from memory; no bytes are a stream without a buffer.
inline bool DecodeFromMemory(CRaster& image, std::vector<uint8_t> bytes, uint32_t id = FORMAT_TIF) {
    CRasterMemoryStream stream(bytes.empty() ? nullptr : bytes.data(),
                               static_cast<long>(bytes.size()));
    return image.Decode(&stream, id);
}

// Records every message box instead of showing it.
class CRecordingUi final : public ui::CUserInterface {
public:
    ui::Answer MessageBox(const std::string& text, ui::Buttons, ui::Icon icon) override {
        texts.push_back(text);
        icons.push_back(icon);
        return ui::Answer::Ok;
    }
    bool EscapePressed() override { return false; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // The libtiff messages of a kind (" Warning" or " Error" behind the caption's module).
    int Count(const char* kind) const {
        const std::string caption = std::string(kind) + "\n";
        return static_cast<int>(std::count_if(
            texts.begin(), texts.end(),
            [&](const std::string& t) { return t.find(caption) != std::string::npos; }));
    }

    std::vector<std::string> texts;
    std::vector<ui::Icon> icons;
};

struct ScopedUi {
    explicit ScopedUi(ui::CUserInterface* ui) { ui::Install(ui); }
    ~ScopedUi() { ui::Install(nullptr); }
};

}  // namespace tifftest
