#pragma once
// The rows of the tables in DecoderMemoryTest.cpp, which each format family adds from its own
// file, and the helpers the families share in building them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "CodecTestSupport.h"

namespace decodermemory {

using codectest::Bytes;

// What a decoder may hold at once for a file of a few kilobytes: a few hundred megabytes is
// the contract; the refusals measured here stay far below this.
constexpr uint64_t kBudget = uint64_t{128} << 20;
constexpr size_t kFewKilobytes = 4096;

inline void PutBe16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void PutBe32(Bytes& b, uint32_t v) {
    PutBe16(b, v >> 16);
    PutBe16(b, v & 0xFFFF);
}
inline void PutText(Bytes& b, const char* text) {
    b.insert(b.end(), text, text + std::strlen(text));
}

struct BombCase {
    const char* name;
    uint32_t format;
    Bytes (*build)();
    const char* error;  // the last-error text of the refusal
    size_t maxFileSize = kFewKilobytes;
};

inline void PrintTo(const BombCase& c, std::ostream* out) { *out << c.name; }

// For each bound, a file just inside it (a valid one where valid files reach it) and a crafted
// one just past it. Inside, the file loads, or fails on its data with another text; past it,
// it is refused with the bound's text. Either side stays within the budget.
enum class Side { Loads, Inside, Past };

struct BoundLine {
    const char* name;
    uint32_t format;
    Bytes (*build)();
    Side side;
    const char* text;  // the bound's refusal
    size_t maxFileSize = kFewKilobytes;
};

inline void PrintTo(const BoundLine& c, std::ostream* out) { *out << c.name; }

// Each family's rows of the two tables, in the order the tables list the families.
extern const std::vector<BombCase> kPngBombs, kTiffBombs, kJasPerBombs, kSmallFormatBombs,
    kJpegBombs;
extern const std::vector<BoundLine> kPngBoundLines, kJasPerBoundLines, kSmallFormatBoundLines;

}  // namespace decodermemory
