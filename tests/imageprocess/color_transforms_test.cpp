#include "imageprocess/color_transforms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/imageprocess/color_test_profiles.h"

using namespace ImageProcess::ColorProfile;

namespace {

Profile& SRGB() { return GetStandardProfile(0); }
Profile& AdobeRGB() { return GetStandardProfile(1); }

void OpenHandle(Profile& profile, cmsHPROFILE handle)
{
    const auto bytes = colortest::ProfileBytes(handle);
    ASSERT_EQ(profile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
}

} // namespace

TEST(ColorTransforms, NoEntryWhenNothingNeedsConverting)
{
    Profile srgbLowerCase, empty;
    OpenHandle(srgbLowerCase, colortest::MakeRgbProfile("SRGB iec61966-2.1"));
    EXPECT_EQ(Transforms::Get(SRGB(), SRGB(), nullptr), nullptr);
    EXPECT_EQ(Transforms::Get(SRGB(), srgbLowerCase, nullptr), nullptr);
    EXPECT_EQ(Transforms::Get(SRGB(), empty, nullptr), nullptr);
    EXPECT_EQ(Transforms::Get(empty, SRGB(), nullptr), nullptr);
    EXPECT_EQ(Transforms::Get(SRGB(), AdobeRGB(), &empty), nullptr);
}

TEST(ColorTransforms, EqualKeysShareOneEntry)
{
    const TRANSFORM_ENTRY* plain = Transforms::Get(SRGB(), AdobeRGB(), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Transforms::Get(SRGB(), AdobeRGB(), nullptr), plain);
    EXPECT_EQ(Transforms::Get(SRGB(), AdobeRGB(), &SRGB()), plain) << "a proof equal to the source is no proof";
    EXPECT_EQ(plain->source, "sRGB IEC61966-2.1");
    EXPECT_EQ(plain->destination, "Adobe RGB (1998)");
    EXPECT_EQ(plain->intent, INTENT_RELATIVE_COLORIMETRIC);
    EXPECT_EQ(plain->flags, 0x04000040);
    EXPECT_EQ(plain->proofing, 0);

    const TRANSFORM_ENTRY* proofed = Transforms::Get(SRGB(), AdobeRGB(), &GetStandardProfile(3));
    ASSERT_NE(proofed, nullptr);
    EXPECT_NE(proofed, plain);
    EXPECT_EQ(proofed->proof, "ProPhoto RGB");
    EXPECT_EQ(proofed->proofing, 1);
    EXPECT_NE(Transforms::Get(AdobeRGB(), SRGB(), nullptr), plain) << "direction is part of the key";
}

TEST(ColorTransforms, ThreadsAskingForANewPairAtOnceGetOneEntry)
{
    const std::size_t before = Transforms::Instance().EntryCount();
    std::atomic<bool> go{false};
    std::vector<const TRANSFORM_ENTRY*> got(12);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            got[t] = Transforms::Get(GetStandardProfile(4), GetStandardProfile(6), nullptr);
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(got[0], nullptr);
    for (const auto* entry : got) {
        EXPECT_EQ(entry, got[0]);
        for (auto* transform : entry->transforms)
            EXPECT_NE(transform, nullptr) << "an entry is found only when whole";
    }
    EXPECT_EQ(Transforms::Instance().EntryCount(), before + 1);
}

// Pairs made at once, each by several threads, one refused (a grey profile takes no RGB), one
// already there: each pair gets one whole entry of its own, the refused one none.
TEST(ColorTransforms, ThreadsAskingForSeveralPairsAtOnceGetEachPairsOwnEntry)
{
    Profile grey;
    OpenHandle(grey, colortest::MakeGreyProfile("Grey 1.8"));
    const TRANSFORM_ENTRY* existing = Transforms::Get(SRGB(), AdobeRGB(), nullptr);
    ASSERT_NE(existing, nullptr);
    const struct {
        Profile* source;
        Profile* destination;
        bool made;
    } pairs[] = {
        {&GetStandardProfile(5), &GetStandardProfile(2), true},
        {&GetStandardProfile(2), &GetStandardProfile(5), true},
        {&GetStandardProfile(6), &GetStandardProfile(3), true},
        {&AdobeRGB(), &grey, false},
        {&SRGB(), &AdobeRGB(), true},
    };
    constexpr std::size_t kPairs = std::size(pairs), kThreadsPerPair = 4;
    const std::size_t before = Transforms::Instance().EntryCount();
    std::atomic<bool> go{false};
    std::vector<const TRANSFORM_ENTRY*> got(kPairs * kThreadsPerPair);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            got[t] = Transforms::Get(*pairs[t % kPairs].source, *pairs[t % kPairs].destination, nullptr);
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    for (std::size_t p = 0; p < kPairs; ++p) {
        SCOPED_TRACE(std::string(pairs[p].source->GetDescription()) + " to " + pairs[p].destination->GetDescription());
        const TRANSFORM_ENTRY* first = got[p];
        EXPECT_EQ(first != nullptr, pairs[p].made);
        for (std::size_t t = p; t < got.size(); t += kPairs)
            EXPECT_EQ(got[t], first);
        if (first == nullptr)
            continue;
        EXPECT_EQ(first->source, pairs[p].source->GetDescription());
        EXPECT_EQ(first->destination, pairs[p].destination->GetDescription());
        for (auto* transform : first->transforms)
            EXPECT_NE(transform, nullptr) << "an entry is found only when whole";
        for (std::size_t q = 0; q < p; ++q) {
            if (got[q] != nullptr) {
                EXPECT_NE(got[q], first);
            }
        }
    }
    EXPECT_EQ(got[kPairs - 1], existing);
    EXPECT_EQ(Transforms::Instance().EntryCount(), before + 3);
}

TEST(ColorTransforms, TransformLittleCmsRefusesLeavesNoEntry)
{
    // A grey profile cannot take RGB pixels.
    Profile grey;
    OpenHandle(grey, colortest::MakeGreyProfile("Grey 2.2"));

    const std::size_t before = Transforms::Instance().EntryCount();
    EXPECT_EQ(Transforms::Get(SRGB(), grey, nullptr), nullptr);
    EXPECT_EQ(Transforms::Instance().EntryCount(), before);
}

TEST(ColorTransforms, TransformRowsAgreesWithLittleCms)
{
    const TRANSFORM_ENTRY* entry = Transforms::Get(SRGB(), AdobeRGB(), nullptr);
    ASSERT_NE(entry, nullptr);
    // Two rows of five BGRA 16-bit pixels, 48 bytes apart.
    std::vector<std::uint16_t> source(2 * 24), ours(2 * 24, 0xABCD), theirs(2 * 24, 0xABCD);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint16_t>(i * 1361);
    ASSERT_TRUE(Transforms::TransformRows(entry, SLOT_BGRA_16, source.data(), ours.data(), 5, 2, 48));

    cmsHTRANSFORM reference = cmsCreateTransform(SRGB().GetHandle(), TYPE_BGRA_16, AdobeRGB().GetHandle(),
                                                 TYPE_BGRA_16, INTENT_RELATIVE_COLORIMETRIC,
                                                 TransformSlotFlags(SLOT_BGRA_16, kTransformFlags));
    cmsDoTransformLineStride(reference, source.data(), theirs.data(), 5, 2, 48, 48, 0, 0);
    cmsDeleteTransform(reference);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours[20], 0xABCD) << "the gap after a row's pixels is not written";
}

// Pairs of curve-and-matrix profiles convert 16-bit pixels from tables; the samples must be
// Little CMS's own, for tabulated destination curves and for formulas, inside and outside
// the destination's gamut, with and without alpha.
TEST(ColorTransforms, SixteenBitMatrixShaperPairsAgreeExactlyWithLittleCms)
{
    Initialize();
    struct Case {
        const char* what;
        const Profile& from;
        const Profile& to;
    } cases[] = {
        {"sRGB to CameraRGB", SRGB(), CameraRGBProfile},
        {"CameraRGB to sRGB", CameraRGBProfile, SRGB()},
        {"sRGB to Linear CameraRGB", SRGB(), LinearCameraRGBProfile},
        {"CameraRGB to Adobe RGB", CameraRGBProfile, AdobeRGB()},
    };
    std::mt19937 random(3);
    std::vector<std::uint16_t> source(4 * 4000);
    for (auto& sample : source)
        sample = static_cast<std::uint16_t>(random());
    const std::uint16_t extremes[] = {0, 1, 2, 255, 32768, 65534, 65535};
    for (std::size_t i = 0; i < 7 * 7 * 7; ++i)
        for (int c = 0; c < 4; ++c)
            source[i * 4 + static_cast<std::size_t>(c)] = extremes[(i / (c == 0 ? 1 : c == 1 ? 7 : 49)) % 7];

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRANSFORM_ENTRY* entry = Transforms::Get(c.from, c.to, nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->matrixShaper16, nullptr);
        for (const auto& [slot, format, channels] :
             {std::tuple{SLOT_BGR_16, TYPE_BGR_16, 3u}, std::tuple{SLOT_BGRA_16, TYPE_BGRA_16, 4u}}) {
            const std::uint32_t pixels = static_cast<std::uint32_t>(source.size()) / channels;
            std::vector<std::uint16_t> ours(source.size()), theirs(source.size());
            ASSERT_TRUE(Transforms::TransformRows(entry, slot, source.data(), ours.data(), pixels, 1, pixels * channels * 2));
            cmsHTRANSFORM reference = cmsCreateTransform(c.from.GetHandle(), format, c.to.GetHandle(), format,
                                                         INTENT_RELATIVE_COLORIMETRIC,
                                                         TransformSlotFlags(slot, kTransformFlags));
            cmsDoTransform(reference, source.data(), theirs.data(), pixels);
            cmsDeleteTransform(reference);
            EXPECT_EQ(ours, theirs) << channels << " channels";
        }
    }
}

TEST(ColorTransforms, TransformRowsWithoutEntryCopiesOnlyThePixels)
{
    std::vector<std::uint8_t> source(64), destination(64, 0xEE);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i);
    // Two rows of 3 BGR pixels, 32 bytes apart: the copy stops at 9 bytes a row.
    ASSERT_TRUE(Transforms::TransformRows(nullptr, SLOT_BGR_8, source.data(), destination.data(), 3, 2, 32));
    for (int i = 0; i < 64; ++i) {
        const bool inRow = (i % 32) < 9;
        EXPECT_EQ(destination[i], inRow ? source[i] : 0xEE) << i;
    }
}

TEST(ColorTransforms, TransformRowsRefusesBadArguments)
{
    std::vector<std::uint8_t> a(256), b(256);
    struct Case {
        const void* source;
        void* destination;
        int slot;
        std::uint32_t pixels, rows, stride;
    } cases[] = {
        {nullptr, b.data(), SLOT_BGR_8, 2, 1, 32},
        {a.data(), nullptr, SLOT_BGR_8, 2, 1, 32},
        {a.data(), b.data(), SLOT_BGR_8, 0, 1, 32},
        {a.data(), b.data(), SLOT_BGR_8, 2, 1, 2},
        {a.data(), b.data(), SLOT_BGR_8, 20, 2, 32}, // rows would overlap
        {a.data(), b.data(), SLOT_COUNT, 2, 1, 32},
        {a.data(), b.data(), -1, 2, 1, 32},
    };
    const TRANSFORM_ENTRY* entry = Transforms::Get(SRGB(), AdobeRGB(), nullptr);
    for (const auto& c : cases) {
        EXPECT_FALSE(Transforms::TransformRows(nullptr, c.slot, c.source, c.destination, c.pixels, c.rows, c.stride));
        EXPECT_FALSE(Transforms::TransformRows(entry, c.slot, c.source, c.destination, c.pixels, c.rows, c.stride));
    }
}

TEST(ColorTransforms, SlotFollowsDepthAndChannels)
{
    struct Case {
        int bytes, channels, slot;
    } cases[] = {{1, 1, 0}, {1, 3, 0}, {1, 4, 2}, {2, 3, 1}, {2, 4, 3}, {4, 3, 4}, {4, 4, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(TransformSlotFor(c.bytes, c.channels), c.slot) << c.bytes << "x" << c.channels;
}
