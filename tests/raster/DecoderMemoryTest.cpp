// Tiny files whose headers claim huge images or chunks: every decoder either loads such a file
// or refuses it without asking for more than a small budget of memory. The memory is measured
// (AllocationMeter), never timed. Each format family adds its rows to the tables from its own
// file (PngDecoderMemoryTest.cpp and the others).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "AllocationMeter.h"
#include "CRaster.h"
#include "CodecTestSupport.h"
#include "DecoderMemoryTestSupport.h"

namespace decodermemory {
namespace {

// The families' rows in one table.
template <typename Row>
std::vector<Row> Joined(std::initializer_list<std::vector<Row>> families) {
    std::vector<Row> rows;
    for (const std::vector<Row>& family : families)
        rows.insert(rows.end(), family.begin(), family.end());
    return rows;
}

class DecoderMemory : public ::testing::TestWithParam<BombCase> {};

TEST_P(DecoderMemory, TinyFileClaimingHugeSizesFailsWithinTheBudget) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const BombCase& c = GetParam();
    const Bytes bytes = c.build();
    ASSERT_LE(bytes.size(), c.maxFileSize);
    CRaster image;
    bool loaded = false;
    uint64_t peak = 0, largest = 0;
    {
        AllocationMeter meter;
        loaded = codectest::DecodeBytes(image, bytes, c.format);
        peak = meter.PeakBytes();
        largest = meter.LargestBytes();
    }
    EXPECT_FALSE(loaded);
    EXPECT_STREQ(image.GetLastError(), c.error);
    EXPECT_LE(peak, kBudget) << "largest single block " << largest;
}

INSTANTIATE_TEST_SUITE_P(Bombs, DecoderMemory,
                         ::testing::ValuesIn(Joined({kPngBombs, kTiffBombs, kJasPerBombs,
                                                     kSmallFormatBombs, kJpegBombs})),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the line of each bound of the small formats -------------------------------------------

class BoundLines : public ::testing::TestWithParam<BoundLine> {};

TEST_P(BoundLines, InsideLoadsAndPastIsRefusedWithinTheBudget) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    const BoundLine& c = GetParam();
    const Bytes bytes = c.build();
    ASSERT_LE(bytes.size(), c.maxFileSize);
    CRaster image;
    bool loaded = false;
    uint64_t peak = 0;
    {
        AllocationMeter meter;
        loaded = codectest::DecodeBytes(image, bytes, c.format);
        peak = meter.PeakBytes();
    }
    switch (c.side) {
        case Side::Loads:
            EXPECT_TRUE(loaded) << image.GetLastError();
            break;
        case Side::Inside:
            if (!loaded) {
                EXPECT_STRNE(image.GetLastError(), c.text);
            }
            break;
        case Side::Past:
            EXPECT_FALSE(loaded);
            EXPECT_STREQ(image.GetLastError(), c.text);
            break;
    }
    EXPECT_LE(peak, kBudget);
}

INSTANTIATE_TEST_SUITE_P(SmallFormats, BoundLines,
                         ::testing::ValuesIn(Joined({kPngBoundLines, kJasPerBoundLines,
                                                     kSmallFormatBoundLines})),
                         [](const auto& info) { return std::string(info.param.name); });

// The meter sees what a decoder asks for: a plain allocation shows in full.
TEST(AllocationMeter, CountsPeakAndLargestBlock) {
    if (!AllocationMeter::Available()) GTEST_SKIP() << "allocations cannot be counted here";
    AllocationMeter meter;
    // Volatile, so that the compiler keeps the pair of calls.
    void* volatile a = std::malloc(3 << 20);
    void* volatile b = std::calloc(1, 5 << 20);
    std::free(a);
    std::free(b);
    EXPECT_GE(meter.PeakBytes(), uint64_t{8} << 20);
    EXPECT_LT(meter.PeakBytes(), uint64_t{9} << 20);
    EXPECT_GE(meter.LargestBytes(), uint64_t{5} << 20);
    EXPECT_LT(meter.LargestBytes(), uint64_t{6} << 20);
}

}  // namespace
}  // namespace decodermemory
