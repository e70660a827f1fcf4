#include "platform/system/processor.h"

#include <gtest/gtest.h>

namespace {

using platform::CpuidLeaves;
using platform::FeatureMaskFromCpuid;

constexpr std::uint32_t kAvxBit = 1u << 28;
constexpr std::uint32_t kOsxsaveBit = 1u << 27;
constexpr std::uint32_t kSse41Bit = 1u << 19;
constexpr std::uint32_t kFmaBit = 1u << 12;

struct FeatureCase {
    const char* what;
    CpuidLeaves leaves;
    std::uint32_t expected;
};

TEST(ProcessorFeatures, AvxCountsOnlyWhenTheSystemSavesItsRegisters)
{
    const FeatureCase cases[] = {
        {"no leaf 1", {0, kAvxBit | kOsxsaveBit, 0, 0, true}, 0},
        {"avx with system support", {1, kAvxBit | kOsxsaveBit | kSse41Bit, 0, 0, true},
         platform::kFeatureAVX | platform::kFeatureSSE41},
        {"avx without osxsave", {1, kAvxBit | kSse41Bit, 0, 0, true}, platform::kFeatureSSE41},
        {"avx with osxsave but no ymm state", {1, kAvxBit | kOsxsaveBit | kFmaBit, 0, 0, false}, 0},
        {"avx2 and fma follow avx", {7, kAvxBit | kOsxsaveBit | kFmaBit, 0, 1u << 5, true},
         platform::kFeatureAVX | platform::kFeatureAVX2 | platform::kFeatureFMA},
        {"avx-512 when the system saves the zmm state", {7, kAvxBit | kOsxsaveBit, 0, 1u << 16, true, true},
         platform::kFeatureAVX | platform::kFeatureAVX512F},
        {"avx-512 without the zmm state", {7, kAvxBit | kOsxsaveBit, 0, 1u << 16, true, false}, platform::kFeatureAVX},
        {"avx-512 bw beside the foundation", {7, kAvxBit | kOsxsaveBit, 0, (1u << 16) | (1u << 30), true, true},
         platform::kFeatureAVX | platform::kFeatureAVX512F | platform::kFeatureAVX512BW},
        {"avx-512 bw without the zmm state", {7, kAvxBit | kOsxsaveBit, 0, (1u << 16) | (1u << 30), true, false},
         platform::kFeatureAVX},
        {"avx-512 bw without the ymm state", {7, kAvxBit | kOsxsaveBit, 0, (1u << 16) | (1u << 30), false, true}, 0},
        {"avx-512 vl and vnni", {7, kAvxBit | kOsxsaveBit, 0, (1u << 16) | (1u << 31), true, true, 1u << 11},
         platform::kFeatureAVX | platform::kFeatureAVX512F | platform::kFeatureAVX512VL | platform::kFeatureAVX512VNNI},
        {"avx-512 vl and vnni without the zmm state", {7, kAvxBit | kOsxsaveBit, 0, (1u << 16) | (1u << 31), true, false, 1u << 11},
         platform::kFeatureAVX},
        {"leaf 7 unread below 7", {6, kOsxsaveBit, 0, 1u << 5, true}, 0},
        {"edx features", {1, 0, (1u << 23) | (1u << 25) | (1u << 26), 0, false},
         platform::kFeatureMMX | platform::kFeatureSSE | platform::kFeatureSSE2},
    };
    for (const FeatureCase& c : cases)
        EXPECT_EQ(FeatureMaskFromCpuid(c.leaves), c.expected) << c.what;
}

TEST(ProcessorFeatures, ThisMachineHasTheBaseline)
{
    // The build requires SSE4.1; a machine running the tests has it.
    EXPECT_NE(platform::ProcessorFeatures() & platform::kFeatureSSE41, 0u);
    const std::uint32_t forced = platform::kFeatureSSE41;
    platform::SetProcessorFeaturesForTesting(&forced);
    EXPECT_EQ(platform::ProcessorFeatures(), forced);
    platform::SetProcessorFeaturesForTesting(nullptr);
}

TEST(ProcessorCount, IsPositiveAndCanBeOverridden)
{
    const int real = platform::ProcessorCount();
    EXPECT_GE(real, 1);
    platform::SetProcessorCountForTesting(3);
    EXPECT_EQ(platform::ProcessorCount(), 3);
    platform::SetProcessorCountForTesting(0);
    EXPECT_EQ(platform::ProcessorCount(), real);
}

TEST(MemoryStatus, ReportsFreeMemory)
{
    platform::MemoryStatus status;
    ASSERT_TRUE(platform::GetMemoryStatus(status));
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_GT(status.availableVirtual, 0u);
}

} // namespace
