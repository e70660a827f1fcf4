// In-place subtraction and addition must give the regions CombineRegions gives, trim included.
#include "foundation/region_in_place.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

CSelectedRegion Noise(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::mt19937& random)
{
    CSelectedRegion region;
    region.Create(x, y, width, height, 0);
    for (std::int32_t j = 0; j < height; ++j) {
        auto* row = reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(0, j));
        for (std::int32_t i = 0; i < width; ++i)
            row[i] = random() % 3 == 0 ? 0 : static_cast<std::uint16_t>(random() % 65536);
    }
    return region;
}

void ExpectSame(const CSelectedRegion& a, const CSelectedRegion& b)
{
    ASSERT_EQ(a.GetRect(), b.GetRect());
    for (std::int32_t j = 0; j < a.mask.height; ++j)
        for (std::int32_t i = 0; i < a.mask.width; ++i)
            ASSERT_EQ(reinterpret_cast<const std::uint16_t*>(a.mask.GetPixelPtr(i, j))[0],
                      reinterpret_cast<const std::uint16_t*>(b.mask.GetPixelPtr(i, j))[0])
                << i << ", " << j;
}

TEST(RegionInPlace, SubtractingAndAddingMatchCombineRegions)
{
    std::mt19937 random(3);
    // The last round's masks are large enough for the joins to run in strips on several threads.
    for (int round = 0; round < 21; ++round) {
        SCOPED_TRACE(round);
        const std::int32_t k = round < 20 ? 1 : 40;
        const CSelectedRegion target = Noise(-5 * k, 4 * k, 40 * k, 30 * k, random);
        // Overlapping, sticking out, disjoint, and one wholly inside the target.
        const CSelectedRegion a = Noise(10 * k + 1, 0, 20 * k, 20 * k, random),
                              b = Noise(-20 * k, 20 * k - 3, 30 * k, 30 * k, random),
                              c = Noise(100 * k, 100 * k, 5 * k, 5 * k, random),
                              inside = Noise(0, 10 * k, 25 * k, 15 * k, random);
        const CSelectedRegion invalid;
        const std::vector<const CSelectedRegion*> others{&a, &invalid, &b, &c, &inside};

        std::vector<const CSelectedRegion*> all{&target};
        all.insert(all.end(), others.begin(), others.end());
        CSelectedRegion expected, got;
        got.CopyFrom(target);
        ASSERT_TRUE(expected.CombineRegions(all.data(), static_cast<std::int32_t>(all.size()),
                                            CSelectedRegion::COMBINE_SUBTRACT));
        ASSERT_TRUE(SubtractRegionsInPlace(got, others.data(), static_cast<std::int32_t>(others.size())));
        ExpectSame(got, expected);

        const CSelectedRegion* both[2] = {&inside, &target};
        got.CopyFrom(target);
        ASSERT_TRUE(expected.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM));
        ASSERT_TRUE(AddRegionInPlace(got, inside));
        ExpectSame(got, expected);

        for (const CSelectedRegion* other : {&a, &b, &invalid}) {
            const CSelectedRegion* pair[2] = {&target, other};
            got.CopyFrom(target);
            ASSERT_TRUE(expected.CombineRegions(pair, 2, CSelectedRegion::COMBINE_MINIMUM));
            ASSERT_TRUE(MinimumInPlace(got, *other));
            ExpectSame(got, expected);
        }
    }
}

TEST(RegionInPlace, AZeroRegionIsZeroInEveryWordOfItsMask)
{
    CSelectedRegion region;
    region.Create(0, 0, 3, 3, 7); // a region that had a mask before
    ASSERT_TRUE(CreateZeroRegion(region, -8, 5, 301, 77));
    EXPECT_EQ(region.GetRect(), (IntRect{-8, 5, 293, 82}));
    const auto* words = reinterpret_cast<const std::uint16_t*>(region.mask.GetData());
    const std::size_t count = static_cast<std::size_t>(region.mask.stride) / 2 * region.mask.height;
    EXPECT_EQ(std::count(words, words + count, std::uint16_t{0}), static_cast<std::ptrdiff_t>(count));
    EXPECT_FALSE(CreateZeroRegion(region, 0, 0, 0, 4));
    EXPECT_FALSE(region.IsValid());
}

TEST(RegionInPlace, AnEmptiedTargetTrimsLikeCombineRegionsAndRefusalsChangeNothing)
{
    CSelectedRegion target, whole, expected;
    target.Create(7, 9, 10, 10, 300);
    whole.Create(0, 0, 30, 30, 65535);
    const CSelectedRegion* list[2] = {&target, &whole};
    ASSERT_TRUE(expected.CombineRegions(list, 2, CSelectedRegion::COMBINE_SUBTRACT));
    ASSERT_TRUE(SubtractRegionsInPlace(target, list + 1, 1));
    ExpectSame(target, expected); // one zero pixel at the target's corner

    // The minimum with a region it does not meet clears it; one of zeros where they meet leaves
    // a zero pixel at the corner of the meeting.
    CSelectedRegion zeros, far;
    zeros.Create(0, 0, 12, 12, 0);
    far.Create(50, 50, 2, 2, 9);
    target.Create(5, 6, 10, 10, 300);
    ASSERT_TRUE(MinimumInPlace(target, zeros));
    EXPECT_EQ(target.GetRect(), (IntRect{5, 6, 6, 7}));
    EXPECT_TRUE(MinimumInPlace(target, far));
    EXPECT_FALSE(target.IsValid());

    // The target in its own list, a region reaching outside the target, an empty target.
    CSelectedRegion small, outside, empty;
    small.Create(0, 0, 4, 4, 100);
    outside.Create(2, 2, 4, 4, 100);
    const CSelectedRegion* self[1] = {&small};
    EXPECT_FALSE(SubtractRegionsInPlace(small, self, 1));
    EXPECT_FALSE(AddRegionInPlace(small, outside));
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(small.mask.GetPixelPtr(3, 3))[0], 100);
    EXPECT_FALSE(SubtractRegionsInPlace(empty, self, 1));
    EXPECT_FALSE(AddRegionInPlace(empty, small));
}

// Where large masks meet, the strip threads find the non-zero box inside the meeting alone:
// values of the target outside it must not widen the trim, wherever in the strips they lie.
TEST(RegionInPlace, TheMinimumOfLargeMasksTrimsToTheirMeeting)
{
    struct Spot {
        std::int32_t x, y; // image coordinates
        std::uint16_t value;
    };
    const std::vector<Spot> cases[] = {
        {{150, 70, 900}, {2150, 1150, 5}, {1000, 600, 77}},
        {{-25, 25, 9}, {2250, 1210, 9}, {1200, 1159, 400}, {100, 900, 3}},
        {{-25, 25, 9}, {2210, 600, 40}},
    };
    for (const auto& spots : cases) {
        CSelectedRegion target, other;
        ASSERT_TRUE(CreateZeroRegion(target, -30, 20, 2300, 1200));
        ASSERT_TRUE(other.Create(100, 60, 2100, 1100, 65535));
        for (const Spot& s : spots)
            reinterpret_cast<std::uint16_t*>(target.mask.GetPixelPtr(s.x - target.x, s.y - target.y))[0] = s.value;
        const CSelectedRegion* pair[2] = {&target, &other};
        CSelectedRegion expected;
        ASSERT_TRUE(expected.CombineRegions(pair, 2, CSelectedRegion::COMBINE_MINIMUM));
        ASSERT_TRUE(MinimumInPlace(target, other));
        ExpectSame(target, expected);
        for (std::int32_t y = 0; y < target.mask.height; ++y) {
            const unsigned char* row = target.mask.GetData() + static_cast<std::size_t>(y) * target.mask.stride;
            for (std::int32_t b = target.mask.width * 2; b < target.mask.stride; ++b)
                ASSERT_EQ(row[b], 0) << y;
        }
    }
}

} // namespace
