#include "imageprocess/kept_images.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace ImageProcess;

namespace {

// The store's bound for one test, given back after it; the store starts empty.
class KeptImagesTest : public ::testing::Test {
protected:
    void SetUp() override { previous = SetKeptImagesBoundForTesting(0); }
    void TearDown() override { SetKeptImagesBoundForTesting(previous); }

    static std::uint64_t Storage(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel)
    {
        return AlignedStride(static_cast<std::uint64_t>(bytesPerPixel), static_cast<std::uint64_t>(width)) *
               static_cast<std::uint64_t>(height);
    }

    std::uint64_t previous = 0;
};

// Fills image `index` of `set` (1024 rows of one 32-bit channel, a little over 4 MiB) with `mark`.
void Fill(CKeptImages& set, std::size_t index, std::int32_t width, unsigned char mark)
{
    ASSERT_TRUE(set.New(index, width, 1024, 1, 4));
    std::memset(set[index].GetData(), mark, static_cast<std::size_t>(set[index].stride) * 1024);
}

TEST_F(KeptImagesTest, AHolderHandsItsImagesBackOnEveryPathWithTheirSamples)
{
    SetKeptImagesBoundForTesting(kKeptImagesBound);
    const std::uint64_t size = Storage(1024, 1024, 4);
    // Leaving the scope, leaving it by an exception, and an image a caller swapped in.
    for (int path = 0; path < 3; ++path) {
        const unsigned char mark = static_cast<unsigned char>(0x40 + path);
        try {
            CKeptImages set(2);
            Fill(set, 0, 1024, path == 2 ? 0x11 : mark);
            if (path == 1)
                throw std::runtime_error("stage failed");
            if (path == 2) {
                CImageDataInfo own(1024, 1024, 1, 4);
                std::memset(own.GetData(), mark, size);
                set[0].Swap(own);
            }
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(KeptImagesBytes(), size) << "path " << path;
        CKeptImages again;
        ASSERT_TRUE(again.New(0, 1024, 1024, 1, 4));
        EXPECT_EQ(KeptImagesBytes(), 0u) << "path " << path;
        EXPECT_EQ(again[0].GetData()[0], mark) << "path " << path;
        EXPECT_EQ(again[0].GetData()[size - 1], mark) << "path " << path;
    }
    // A new size for an image of the set sends the old storage back.
    {
        CKeptImages set;
        Fill(set, 0, 1024, 1);
        Fill(set, 0, 1056, 2);
        EXPECT_EQ(KeptImagesBytes(), size);
        EXPECT_FALSE(set.New(1, 1024, 1024, 1, 4)) << "beyond the set's count";
    }
    EXPECT_EQ(KeptImagesBytes(), size + Storage(1056, 1024, 4));
}

TEST_F(KeptImagesTest, OneBoundHoldsAndTheLongestUnusedGoFirst)
{
    // Room for three of the four images; smaller than 4 MiB or larger than the bound is never kept.
    const std::int32_t widths[] = {1024, 1056, 1088, 1120};
    const std::uint64_t bound = Storage(1088, 1024, 4) + Storage(1120, 1024, 4) + Storage(1056, 1024, 4);
    SetKeptImagesBoundForTesting(bound);
    for (std::int32_t width : widths) {
        CKeptImages set;
        Fill(set, 0, width, 7);
    }
    EXPECT_EQ(KeptImagesBytes(), bound);
    {
        CKeptImages small, large;
        ASSERT_TRUE(small.New(0, 1000, 1000, 1, 4));
        ASSERT_TRUE(large.New(0, 4000, 1024, 1, 4));
    }
    EXPECT_EQ(KeptImagesBytes(), bound);
    // The first image went; the others are there to be taken (and go back as the newest).
    struct Case {
        std::int32_t width;
        bool kept;
    };
    for (const Case& c : {Case{1056, true}, Case{1088, true}, Case{1120, true}, Case{1024, false}}) {
        const std::uint64_t before = KeptImagesBytes();
        CKeptImages set;
        ASSERT_TRUE(set.New(0, c.width, 1024, 1, 4));
        EXPECT_EQ(before - KeptImagesBytes(), c.kept ? Storage(c.width, 1024, 4) : 0u) << c.width;
        if (c.kept) {
            EXPECT_EQ(set[0].GetData()[0], 7) << c.width;
        }
    }
    // A lower bound frees what no longer fits.
    SetKeptImagesBoundForTesting(Storage(1120, 1024, 4));
    EXPECT_LE(KeptImagesBytes(), Storage(1120, 1024, 4));
}

TEST_F(KeptImagesTest, SizesNotAskedForAgainAgeOutAndARelease)
{
    SetKeptImagesBoundForTesting(kKeptImagesBound);
    {
        CKeptImages once;
        Fill(once, 0, 1024, 3);
    }
    // Requests for a size that comes back each time (a preview's) keep that size and let the
    // one met once go when it has been passed by long enough.
    const std::uint64_t repeated = Storage(1056, 1024, 4);
    for (std::uint64_t request = 0; request <= kKeptImagesAge; ++request) {
        CKeptImages preview;
        ASSERT_TRUE(preview.New(0, 1056, 1024, 1, 4));
    }
    EXPECT_EQ(KeptImagesBytes(), repeated);
    {
        CKeptImages again;
        ASSERT_TRUE(again.New(0, 1056, 1024, 1, 4));
        EXPECT_EQ(KeptImagesBytes(), 0u) << "the repeated size is still there to be taken";
    }
    ReleaseKeptImages();
    EXPECT_EQ(KeptImagesBytes(), 0u);
    // Storage that comes back after a release is kept as before.
    {
        CKeptImages after;
        Fill(after, 0, 1024, 4);
    }
    EXPECT_EQ(KeptImagesBytes(), Storage(1024, 1024, 4));
}

} // namespace

namespace {

TEST_F(KeptImagesTest, BoundScopesThatOverlapPutTheBoundBackWhenTheLastGoes)
{
    SetKeptImagesBoundForTesting(kKeptImagesBound);
    {
        CKeptImages before;
        Fill(before, 0, 1024, 5);
    }
    ASSERT_GT(KeptImagesBytes(), 0u);
    // Two requests whose scopes end out of order, as two documents' work threads may.
    auto first = std::make_unique<CKeptImagesBoundScope>(0);
    EXPECT_EQ(KeptImagesBytes(), 0u) << "what was kept goes when the bound falls";
    auto second = std::make_unique<CKeptImagesBoundScope>(0);
    first.reset();
    EXPECT_EQ(KeptImagesBound(), 0u);
    {
        CKeptImages during;
        Fill(during, 0, 1024, 6);
    }
    EXPECT_EQ(KeptImagesBytes(), 0u) << "nothing is kept while a scope lives";
    second.reset();
    EXPECT_EQ(KeptImagesBound(), kKeptImagesBound);
}

} // namespace
