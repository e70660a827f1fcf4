#include "foundation/selected_region.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/blob_fields.h"

namespace {

std::uint16_t ValueAt(const CSelectedRegion& region, std::int32_t x, std::int32_t y)
{
    const IntRect box = region.GetRect();
    if (x < box.left || y < box.top || x >= box.right || y >= box.bottom)
        return 0;
    const unsigned char* row = region.mask.GetData() + static_cast<std::size_t>(y - region.y) * region.mask.stride;
    return reinterpret_cast<const std::uint16_t*>(row)[x - region.x];
}

void SetValue(CSelectedRegion& region, std::int32_t x, std::int32_t y, std::uint16_t value)
{
    unsigned char* row = region.mask.GetData() + static_cast<std::size_t>(y - region.y) * region.mask.stride;
    reinterpret_cast<std::uint16_t*>(row)[x - region.x] = value;
}

bool Combine(CSelectedRegion& target, std::vector<const CSelectedRegion*> list, std::int32_t mode)
{
    return target.CombineRegions(list.data(), static_cast<std::int32_t>(list.size()), mode);
}

TEST(SelectedRegion, CreateFillsEveryWordAndClearEmpties)
{
    CSelectedRegion region;
    EXPECT_FALSE(region.IsValid());
    ASSERT_TRUE(region.Create(3, -2, 5, 4, 1234));
    EXPECT_EQ(region.GetRect(), (IntRect{3, -2, 8, 2}));
    const auto* words = reinterpret_cast<const std::uint16_t*>(region.mask.GetData());
    for (std::int32_t i = 0; i < region.mask.stride / 2 * region.mask.height; ++i)
        ASSERT_EQ(words[i], 1234);
    EXPECT_EQ(region.mask.channels, 1);
    EXPECT_EQ(region.mask.bytesPerChannel, 2);
    region.Clear();
    EXPECT_FALSE(region.IsValid());
    EXPECT_EQ(region.x, 0);
    EXPECT_EQ(region.mask.width, 0);
}

TEST(SelectedRegion, SetMaskHandsBackTheFormerMask)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(0, 0, 2, 2, 7));
    CImageDataInfo image;
    EXPECT_FALSE(region.SetMask(5, 5, image));
    ASSERT_TRUE(image.NewMask(9, 3));
    ASSERT_TRUE(region.SetMask(5, 6, image));
    EXPECT_EQ(region.GetRect(), (IntRect{5, 6, 14, 9}));
    EXPECT_EQ(image.width, 2);
}

TEST(SelectedRegion, TrimShrinksToNonZeroValues)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(10, 20, 8, 6, 0));
    SetValue(region, 12, 21, 9);
    SetValue(region, 15, 23, 8);
    ASSERT_TRUE(region.Trim());
    EXPECT_EQ(region.GetRect(), (IntRect{12, 21, 16, 24}));
    EXPECT_EQ(ValueAt(region, 12, 21), 9);
    EXPECT_EQ(ValueAt(region, 15, 23), 8);
    EXPECT_EQ(ValueAt(region, 13, 22), 0);

    CSelectedRegion zero;
    ASSERT_TRUE(zero.Create(5, 7, 4, 4, 0));
    ASSERT_TRUE(zero.Trim());
    EXPECT_EQ(zero.GetRect(), (IntRect{5, 7, 6, 8}));
    EXPECT_EQ(ValueAt(zero, 5, 7), 0);
}

// Masks of several megabytes are scanned and copied by the strip threads: spots in the first,
// a middle and the last rows, alone or together, give the same box, values and zeroed padding.
TEST(SelectedRegion, TrimOfALargeMaskFindsSpotsInEveryStrip)
{
    struct Spot {
        std::int32_t x, y;
    };
    const struct {
        std::vector<Spot> spots;
        IntRect box;
    } cases[] = {
        {{{700, 0}}, {700, 0, 701, 1}},
        {{{2099, 1099}, {1, 555}, {600, 1}}, {1, 1, 2100, 1100}},
        {{{40, 1000}, {1500, 2}, {900, 530}}, {40, 2, 1501, 1001}},
        {{}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        CSelectedRegion region;
        ASSERT_TRUE(region.Create(0, 0, 2100, 1100, 0));
        ASSERT_GE(static_cast<std::size_t>(region.mask.stride) * region.mask.height, std::size_t{4} << 20);
        std::uint16_t value = 100;
        for (const Spot& s : c.spots)
            SetValue(region, s.x, s.y, value++);
        ASSERT_TRUE(region.Trim());
        EXPECT_EQ(region.GetRect(), c.box);
        value = 100;
        for (const Spot& s : c.spots)
            EXPECT_EQ(ValueAt(region, s.x, s.y), value++);
        for (std::int32_t y = 0; y < region.mask.height; ++y) {
            const unsigned char* row = region.mask.GetData() + static_cast<std::size_t>(y) * region.mask.stride;
            for (std::int32_t b = region.mask.width * 2; b < region.mask.stride; ++b)
                ASSERT_EQ(row[b], 0) << y;
        }
    }
}

// Combinations of masks of several megabytes are made by the strip threads: every mode gives
// its value at pixels all over the box, with the row padding zero.
TEST(CombineRegions, LargeMasksCombineInEveryMode)
{
    CSelectedRegion a, b;
    ASSERT_TRUE(a.Create(0, 0, 2100, 1100, 0));
    ASSERT_TRUE(b.Create(300, 200, 2100, 1100, 0));
    const auto valueA = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint16_t>((x * 31 + y * 17) % 50000 + 1); };
    const auto valueB = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint16_t>((x * 13 + y * 29) % 40000 + 1); };
    for (std::int32_t y = 0; y < 1100; ++y)
        for (std::int32_t x = 0; x < 2100; ++x) {
            SetValue(a, x, y, valueA(x, y));
            SetValue(b, 300 + x, 200 + y, valueB(300 + x, 200 + y));
        }
    const struct {
        std::int32_t mode;
        IntRect box;
        int (*value)(int a, int b);
    } cases[] = {
        {CSelectedRegion::COMBINE_SUM, {0, 0, 2400, 1300}, [](int p, int q) { return std::min(p + q, 65535); }},
        {CSelectedRegion::COMBINE_SUBTRACT, {0, 0, 2100, 1100}, [](int p, int q) { return std::max(p - q, 0); }},
        {CSelectedRegion::COMBINE_MINIMUM, {300, 200, 2100, 1100}, [](int p, int q) { return std::min(p, q); }},
    };
    for (const auto& c : cases) {
        CSelectedRegion combined;
        ASSERT_TRUE(Combine(combined, {&a, &b}, c.mode));
        EXPECT_EQ(combined.GetRect(), c.box) << c.mode;
        for (std::int32_t y = 250; y < 1100; y += 97)
            for (std::int32_t x = 310; x < 2100; x += 101)
                ASSERT_EQ(ValueAt(combined, x, y), c.value(valueA(x, y), valueB(x, y))) << c.mode << " " << x << "," << y;
        for (std::int32_t y = 0; y < combined.mask.height; ++y) {
            const unsigned char* row = combined.mask.GetData() + static_cast<std::size_t>(y) * combined.mask.stride;
            for (std::int32_t i = combined.mask.width * 2; i < combined.mask.stride; ++i)
                ASSERT_EQ(row[i], 0) << c.mode << " " << y;
        }
    }
}

TEST(SelectedRegion, ClipToCutsToTheImage)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(-10, 90, 20, 20, 0));
    SetValue(region, 0, 90, 1);
    SetValue(region, 9, 99, 2);
    ASSERT_TRUE(region.ClipTo(100, 100));
    EXPECT_EQ(region.GetRect(), (IntRect{0, 90, 10, 100}));
    EXPECT_EQ(ValueAt(region, 0, 90), 1);
    EXPECT_EQ(ValueAt(region, 9, 99), 2);

    CSelectedRegion away;
    ASSERT_TRUE(away.Create(200, 0, 5, 5, 1));
    EXPECT_FALSE(away.ClipTo(100, 100));
    EXPECT_EQ(away.GetRect(), (IntRect{200, 0, 205, 5}));
    EXPECT_FALSE(away.ClipTo(0, 100));
}

TEST(CombineRegions, OneRegionGivesATrimmedCopyInTheFirstThreeModes)
{
    CSelectedRegion source;
    ASSERT_TRUE(source.Create(4, 4, 6, 6, 0));
    SetValue(source, 6, 7, 500);
    for (std::int32_t mode : {0, 1, 2}) {
        CSelectedRegion target;
        ASSERT_TRUE(Combine(target, {&source}, mode)) << mode;
        EXPECT_EQ(target.GetRect(), (IntRect{6, 7, 7, 8})) << mode;
        EXPECT_EQ(ValueAt(target, 6, 7), 500) << mode;
    }
}

TEST(CombineRegions, PixelRulesOfEachMode)
{
    struct Case {
        std::int32_t mode;
        std::vector<std::uint16_t> values;
        std::uint16_t expected;
    } cases[] = {
        {0, {65535, 65535}, 65535}, {0, {100, 200, 300}, 600},       {1, {30000, 20000, 20000}, 0},
        {1, {30000, 20000}, 10000}, {2, {500, 300, 900}, 300},         {3, {1, 2}, 2},
        {3, {1, 4}, 2},             {3, {65535, 65535, 65535}, 65535}, {7, {500, 300}, 300},
    };
    for (const Case& c : cases) {
        std::vector<CSelectedRegion> regions(c.values.size());
        std::vector<const CSelectedRegion*> list;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            ASSERT_TRUE(regions[i].Create(2, 3, 1, 1, c.values[i]));
            list.push_back(&regions[i]);
        }
        CSelectedRegion target;
        ASSERT_TRUE(Combine(target, list, c.mode));
        EXPECT_EQ(ValueAt(target, 2, 3), c.expected) << "mode " << c.mode << " first " << c.values[0];
    }
}

TEST(CombineRegions, BoxesFollowTheMode)
{
    CSelectedRegion a, b;
    ASSERT_TRUE(a.Create(0, 0, 4, 4, 100));
    ASSERT_TRUE(b.Create(2, 2, 4, 4, 50));

    CSelectedRegion sum;
    ASSERT_TRUE(Combine(sum, {&a, &b}, 0));
    EXPECT_EQ(sum.GetRect(), (IntRect{0, 0, 6, 6}));
    EXPECT_EQ(ValueAt(sum, 3, 3), 150);
    EXPECT_EQ(ValueAt(sum, 5, 5), 50);
    EXPECT_EQ(ValueAt(sum, 5, 0), 0);

    CSelectedRegion minimum;
    ASSERT_TRUE(Combine(minimum, {&a, &b}, 2));
    EXPECT_EQ(minimum.GetRect(), (IntRect{2, 2, 4, 4}));
    EXPECT_EQ(ValueAt(minimum, 2, 2), 50);

    CSelectedRegion subtract;
    ASSERT_TRUE(Combine(subtract, {&a, &b}, 1));
    EXPECT_EQ(subtract.GetRect(), (IntRect{0, 0, 4, 4}));
    EXPECT_EQ(ValueAt(subtract, 0, 0), 100);
    EXPECT_EQ(ValueAt(subtract, 3, 3), 50);

    // The list may hold the target itself.
    ASSERT_TRUE(Combine(a, {&a, &b}, 3));
    EXPECT_EQ(ValueAt(a, 3, 3), 75);
    EXPECT_EQ(ValueAt(a, 0, 0), 50);
}

TEST(CombineRegions, WhenTheTargetIsCleared)
{
    CSelectedRegion a, b, empty;
    ASSERT_TRUE(a.Create(0, 0, 2, 2, 9));
    ASSERT_TRUE(b.Create(10, 10, 2, 2, 9));

    CSelectedRegion target;
    ASSERT_TRUE(target.Create(1, 1, 1, 1, 1));
    EXPECT_TRUE(Combine(target, {&a, &b}, 2)) << "disjoint minimum";
    EXPECT_FALSE(target.IsValid());

    ASSERT_TRUE(target.Create(1, 1, 1, 1, 1));
    EXPECT_FALSE(Combine(target, {&empty, &a}, 0)) << "empty first entry";
    EXPECT_FALSE(target.IsValid());

    ASSERT_TRUE(target.Create(1, 1, 1, 1, 1));
    EXPECT_TRUE(Combine(target, {&a, nullptr, &empty}, 0)) << "later invalid entries are skipped";
    EXPECT_EQ(target.GetRect(), a.GetRect());

    EXPECT_FALSE(target.CombineRegions(nullptr, 2, 0));
    EXPECT_FALSE(target.IsValid());
}

TEST(RegionBlob, RoundTripKeepsPositionHeaderAndValues)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(-7, 12, 9, 5, 0));
    SetValue(region, -7, 12, 1);
    SetValue(region, 1, 16, 65535);
    std::vector<unsigned char> blob;
    ASSERT_TRUE(region.SaveToBlob(blob));
    ASSERT_EQ(blob.size(), 15u + 31u + 5u * region.mask.stride);
    EXPECT_EQ(ReadBlobU32(blob.data() + 3), blob.size());
    EXPECT_EQ(ReadBlobU32(blob.data() + 18), blob.size() - 15);

    CSelectedRegion loaded;
    ASSERT_TRUE(loaded.LoadFromBlob(blob.data(), blob.size()));
    EXPECT_EQ(loaded.GetRect(), region.GetRect());
    EXPECT_EQ(loaded.mask.stride, region.mask.stride);
    EXPECT_EQ(ValueAt(loaded, -7, 12), 1);
    EXPECT_EQ(ValueAt(loaded, 1, 16), 65535);
}

TEST(RegionBlob, DamagedOrForeignBlobsClearTheRegion)
{
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(1, 2, 3, 4, 5));
    std::vector<unsigned char> good;
    ASSERT_TRUE(region.SaveToBlob(good));

    // An "rgn" whose mask is a three-channel 8-bit image of the right sizes.
    CImageDataInfo colour(3, 4, 3, 1);
    std::vector<unsigned char> foreign(15 + colour.GetBlobSize(true));
    std::copy(good.begin(), good.begin() + 15, foreign.begin());
    WriteBlobU32(foreign.data() + 3, static_cast<std::uint32_t>(foreign.size()));
    colour.WriteBlob(foreign.data() + 15);

    std::vector<unsigned char> wrongTotal = good;
    WriteBlobU32(wrongTotal.data() + 3, static_cast<std::uint32_t>(good.size() + 1));

    const std::vector<std::vector<unsigned char>> bad = {
        foreign, wrongTotal, std::vector<unsigned char>(good.begin(), good.end() - 1),
        std::vector<unsigned char>(good.begin(), good.begin() + 15)};
    for (const auto& blob : bad) {
        CSelectedRegion target;
        ASSERT_TRUE(target.Create(0, 0, 2, 2, 1));
        EXPECT_FALSE(target.LoadFromBlob(blob.data(), blob.size()));
        EXPECT_FALSE(target.IsValid());
    }
}

} // namespace
