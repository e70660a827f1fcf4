// The damaged files that reach foundation's readers ("img" and "rgn" blobs, XML), and the
// region operations at the ends of the coordinate range.
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/blob_fields.h"
#include "foundation/scrambled_codec.h"
#include "foundation/selected_region.h"
#include "foundation/xml_file.h"
#include "tests/support/test_support.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(DamagedBlobs, ImgRowWiderThanItsStrideIsRefusedAndTheImageKept)
{
    const auto blob = testsupport::ReadDamagedFixture("img-blob-row-wider-than-stride.img");
    ASSERT_EQ(blob.size(), 63u);
    CImageDataInfo image(2, 2, 3, 1);
    ASSERT_TRUE(image.IsValid());
    EXPECT_FALSE(image.LoadFromBlob(blob.data(), blob.size()));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.channels, 3);
    EXPECT_TRUE(image.IsValid());
}

TEST(DamagedBlobs, RgnWhoseMaskLeavesTheCoordinateRangeIsRefused)
{
    const auto blob = testsupport::ReadDamagedFixture("rgn-blob-position-near-int-max.rgn");
    ASSERT_EQ(blob.size(), 110u);
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(3, 4, 2, 2, 7));
    EXPECT_FALSE(region.LoadFromBlob(blob.data(), blob.size()));
    EXPECT_FALSE(region.IsValid());

    // The same region one column further from the end loads, trims and saves again.
    std::vector<unsigned char> moved(blob);
    WriteBlobI32(moved.data() + 7, kMax - 2);
    ASSERT_TRUE(region.LoadFromBlob(moved.data(), moved.size()));
    ASSERT_TRUE(region.Trim());
    EXPECT_EQ(region.GetRect(), (IntRect{kMax - 1, 0, kMax, 1}));
    std::vector<unsigned char> saved;
    ASSERT_TRUE(region.SaveToBlob(saved));
    CSelectedRegion again;
    EXPECT_TRUE(again.LoadFromBlob(saved.data(), saved.size()));
}

TEST(RegionRangeEnds, RegionsThatWouldLeaveTheRangeAreNotMade)
{
    CSelectedRegion region;
    EXPECT_FALSE(region.Create(kMax - 1, 0, 2, 1, 1));
    EXPECT_FALSE(region.Create(0, kMax, 1, 1, 1));
    EXPECT_TRUE(region.Create(kMin, kMax - 1, 1, 1, 1));

    CSelectedRegionMask mask;
    ASSERT_TRUE(mask.NewMask(4, 1));
    EXPECT_FALSE(region.SetMask(kMax - 3, 0, mask));
    EXPECT_TRUE(mask.IsValid()) << "a refused mask stays with the caller";

    // A position set by hand past the range: the operations refuse instead of overflowing.
    ASSERT_TRUE(region.Create(0, 0, 4, 1, 0));
    region.x = kMax - 1;
    EXPECT_FALSE(region.Trim());
    EXPECT_FALSE(region.ClipTo(10, 10));
    EXPECT_EQ(region.x, kMax - 1);
}

TEST(RegionRangeEnds, ClipAndCombineAtBothEnds)
{
    CSelectedRegion low, high;
    ASSERT_TRUE(low.Create(kMin, kMin, 3, 3, 100));
    ASSERT_TRUE(high.Create(kMax - 3, kMax - 3, 3, 3, 200));
    EXPECT_FALSE(low.ClipTo(10, 10));
    EXPECT_FALSE(high.ClipTo(10, 10));

    CSelectedRegion target;
    const CSelectedRegion* both[] = {&low, &high};
    // Their box is wider than any mask can be: refused, with nothing overflowing on the way.
    EXPECT_FALSE(target.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM));
    EXPECT_TRUE(target.CombineRegions(both, 2, CSelectedRegion::COMBINE_MINIMUM));
    EXPECT_FALSE(target.IsValid()) << "disjoint regions have no minimum";

    const CSelectedRegion* highTwice[] = {&high, &high};
    ASSERT_TRUE(target.CombineRegions(highTwice, 2, CSelectedRegion::COMBINE_MEAN));
    EXPECT_EQ(target.GetRect(), (IntRect{kMax - 3, kMax - 3, kMax, kMax}));
    ASSERT_TRUE(target.CombineRegions(highTwice, 2, CSelectedRegion::COMBINE_SUBTRACT));
    EXPECT_EQ(target.GetRect(), (IntRect{kMax - 3, kMax - 3, kMax - 2, kMax - 2})) << "all zero: one pixel";
}

TEST(DamagedXml, TextEndingInALeadByteIsContainedPlainOrScrambled)
{
    const auto text = testsupport::ReadDamagedFixture("xml-utf8-lead-byte-at-end.xml");
    ASSERT_EQ(text.size(), 26u);
    testsupport::TempDir dir;
    std::vector<std::uint8_t> scrambled;
    ASSERT_TRUE(ScrambleData(scrambled, text.data(), text.size()));
    for (const bool isScrambled : {false, true}) {
        const auto& bytes = isScrambled ? scrambled : text;
        std::ofstream(dir / "settings.xml", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The element is never closed: refused, and read no further than the file.
        EXPECT_FALSE(LoadXmlRootElementEx(dir / "settings.xml", isScrambled)) << isScrambled;
    }
}

} // namespace
