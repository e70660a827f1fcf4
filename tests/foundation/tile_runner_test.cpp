#include "foundation/tile_runner.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/selected_region.h"
#include "foundation/strip_threads.h"
#include "platform/system/processor.h"
#include "platform/thread/thread.h"
#include "platform/thread/thread_id.h"

namespace {

// What the workers of one test saw, strip by strip.
struct Seen {
    std::mutex mutex;
    std::vector<TILE_JOB2> jobs;
    std::vector<std::int32_t> numbers;
    std::vector<platform::ThreadId> threads;
    std::atomic<int> calls{0};
};

// Forces the processor count and whether the caller counts as the main thread.
class TileRunnerTest : public ::testing::Test {
protected:
    void Processors(int count, bool onMainThread = true)
    {
        platform::SetProcessorCountForTesting(count);
        SetMainThreadId(onMainThread ? platform::CurrentThreadId() : 0);
    }
    void TearDown() override
    {
        platform::SetProcessorCountForTesting(0);
        SetMainThreadId(savedMain);
    }
    platform::ThreadId savedMain = GetMainThreadId();
};

void Record(Seen& seen, std::int32_t number, const TILE_JOB2& job)
{
    std::lock_guard<std::mutex> hold(seen.mutex);
    seen.jobs.push_back(job);
    seen.numbers.push_back(number);
    seen.threads.push_back(platform::CurrentThreadId());
    seen.calls++;
}

bool RecordOne(std::int32_t number, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
               TileProgressCallback)
{
    TILE_JOB2 copy;
    static_cast<TILE_JOB&>(copy) = *job;
    Record(*static_cast<Seen*>(userData), number, copy);
    return true;
}

bool RecordTwo(std::int32_t number, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               unsigned char*, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    Record(*static_cast<Seen*>(userData), number, *job);
    return true;
}

// Adds 1 to every byte of its strip: a strip covered twice or not at all shows.
bool CountOverStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                    std::int32_t stride, unsigned char* pixels, void*, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback)
{
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y)
        for (std::int32_t x = job->strip.left * bytesPerPixel; x < job->strip.right * bytesPerPixel; ++x)
            ++pixels[static_cast<std::size_t>(y) * stride + x];
    return true;
}

bool ThrowOnStrip3(std::int32_t number, TILE_JOB*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback)
{
    static_cast<Seen*>(userData)->calls++;
    if (number == 3)
        throw std::runtime_error("strip 3");
    return true;
}

void NoProgress(std::uint32_t, std::uint32_t) {}

TEST(SplitRectIntoStrips, StripsLieOnTheSixteenPixelGrid)
{
    struct Case {
        IntRect rect;
        std::int32_t threads;
        bool byRows;
        std::vector<std::int32_t> bounds;
    } cases[] = {
        {{0, 0, 10, 100}, 8, true, {0, 16, 32, 48, 64, 80, 96, 100}},
        {{0, 0, 10, 40}, 3, true, {0, 16, 32, 40}},
        {{0, 0, 33, 10}, 4, false, {0, 16, 32, 33}},
        {{0, 5, 10, 15}, 8, true, {5, 15}},
    };
    for (const Case& c : cases) {
        std::vector<IntRect> strips;
        const std::int32_t n = SplitRectIntoStrips(c.rect, c.threads, true, strips, c.byRows);
        ASSERT_EQ(static_cast<std::size_t>(n) + 1, c.bounds.size());
        for (std::int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(c.byRows ? strips[i].top : strips[i].left, c.bounds[i]);
            EXPECT_EQ(c.byRows ? strips[i].bottom : strips[i].right, c.bounds[i + 1]);
        }
    }

    std::vector<IntRect> strips;
    ASSERT_EQ(SplitRectIntoStrips(IntRect{0, 0, 4, 1000}, 16, true, strips, true), 16);
    EXPECT_EQ(strips[0].bottom, 48);
    EXPECT_EQ(strips[1].bottom, 112);
    EXPECT_EQ(strips[2].bottom, 176);
    EXPECT_EQ(strips[14].bottom, 944);
    EXPECT_EQ(strips[15].bottom, 1000);
}

TEST_F(TileRunnerTest, EveryPixelIsVisitedOnceWhateverTheSplit)
{
    CImageDataInfo image(70, 50, 3, 1);
    for (int processors : {1, 2, 3, 8, 16, 32}) {
        for (bool byRows : {true, false}) {
            Processors(processors);
            std::memset(image.GetData(), 0, static_cast<std::size_t>(image.stride) * image.height);
            ASSERT_TRUE(RunTiled(CountOverStrip, byRows, image, nullptr, nullptr, nullptr));
            for (std::int32_t y = 0; y < image.height; ++y)
                for (std::int32_t x = 0; x < image.width * 3; ++x)
                    ASSERT_EQ(image.GetData()[y * image.stride + x], 1) << processors << " " << byRows;
        }
    }
}

TEST_F(TileRunnerTest, OneStripStillRunsOnItsOwnThreadUnlessTheThreadCountIsOne)
{
    CImageDataInfo image(10, 10, 4, 1);
    Seen seen;
    Processors(8);
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &seen, nullptr, NoProgress));
    ASSERT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.numbers[0], 1);
    EXPECT_NE(seen.threads[0], platform::CurrentThreadId());
    EXPECT_EQ(seen.jobs[0].progress, NoProgress);
    EXPECT_EQ(seen.jobs[0].strip, (IntRect{0, 0, 10, 10}));
    EXPECT_EQ(seen.jobs[0].bytesPerPixel, 4);

    Seen inline_;
    Processors(2, false); // 2 − 1 off the main thread
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &inline_, nullptr, NoProgress));
    ASSERT_EQ(inline_.calls.load(), 1);
    EXPECT_EQ(inline_.threads[0], platform::CurrentThreadId());
    EXPECT_EQ(inline_.jobs[0].progress, NoProgress);
}

TEST_F(TileRunnerTest, SerialScopesKeepEveryStripOnTheCallersThreadUntilTheOutermostEnds)
{
    CImageDataInfo image(64, 64, 1, 1);
    Processors(8);
    const auto onCaller = [&] {
        Seen seen;
        EXPECT_TRUE(RunTiled(RecordOne, true, image, &seen, nullptr, nullptr));
        return std::all_of(seen.threads.begin(), seen.threads.end(),
                           [](platform::ThreadId id) { return id == platform::CurrentThreadId(); });
    };
    {
        const CSerialTiles serial;
        EXPECT_TRUE(onCaller());
        {
            const CSerialTiles notSerial(false); // does not lift the outer scope
            EXPECT_TRUE(onCaller());
        }
        EXPECT_TRUE(onCaller());
    }
    EXPECT_FALSE(onCaller());
}

TEST_F(TileRunnerTest, SideBySideTasksRunOnceEachWithTheirRunsOnTheirOwnThreads)
{
    CImageDataInfo image(64, 64, 1, 1);
    for (const int processors : {8, 1})
        for (const int count : {0, 1, 3, 40}) {
            Processors(processors);
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            std::atomic<int> stripsOffTheirTask{0};
            std::mutex mutex;
            std::vector<platform::ThreadId> taskThreads;
            RunSideBySide(count, [&](std::int32_t i) {
                ++runs[static_cast<std::size_t>(i)];
                Seen seen;
                EXPECT_TRUE(RunTiled(RecordOne, true, image, &seen, nullptr, nullptr));
                for (const platform::ThreadId id : seen.threads)
                    if (id != platform::CurrentThreadId())
                        ++stripsOffTheirTask;
                const std::lock_guard<std::mutex> hold(mutex);
                taskThreads.push_back(platform::CurrentThreadId());
            });
            for (const std::atomic<int>& n : runs)
                EXPECT_EQ(n.load(), 1) << processors << " processors, " << count << " tasks";
            // A lone task is the caller's, its runs spread as usual; tasks side by side run on
            // the strip threads, their runs on their own.
            const bool sideBySide = processors > 1 && count > 1;
            EXPECT_EQ(stripsOffTheirTask.load() > 0, processors > 1 && count == 1);
            for (const platform::ThreadId id : taskThreads)
                EXPECT_EQ(id == platform::CurrentThreadId(), !sideBySide);
            // The caller's own runs spread over the strip threads again.
            Seen after;
            EXPECT_TRUE(RunTiled(RecordOne, true, image, &after, nullptr, nullptr));
            EXPECT_EQ(after.calls.load() > 1, processors > 1);
        }
}

TEST_F(TileRunnerTest, SideBySideTasksAllRunWhenThreadsCannotStartOrATaskThrows)
{
    Processors(8);
    for (const int after : {0, 2}) {
        std::atomic<int> runs{0};
        strip_threads::ReleaseIdle();
        platform::FailThreadCreationsForTesting(1, after);
        RunSideBySide(20, [&](std::int32_t) { ++runs; });
        platform::FailThreadCreationsForTesting(0);
        EXPECT_EQ(runs.load(), 20) << "threads started before the failure: " << after;
    }
    std::atomic<int> runs{0};
    EXPECT_THROW(RunSideBySide(20,
                               [&](std::int32_t i) {
                                   ++runs;
                                   if (i % 7 == 3)
                                       throw std::runtime_error("task");
                               }),
                 std::runtime_error);
    EXPECT_EQ(runs.load(), 20);
}

TEST_F(TileRunnerTest, OnlyTheLastStripCarriesProgress)
{
    CImageDataInfo image(8, 300, 1, 2);
    Seen seen;
    Processors(16);
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &seen, nullptr, NoProgress));
    ASSERT_EQ(seen.calls.load(), 16);
    for (std::size_t i = 0; i < seen.jobs.size(); ++i) {
        const bool last = seen.numbers[i] == 16;
        EXPECT_EQ(seen.jobs[i].progress, last ? NoProgress : nullptr);
        if (last) {
            EXPECT_EQ(seen.jobs[i].strip.bottom, 300);
        }
        EXPECT_EQ(seen.jobs[i].bytesPerPixel, 2);
    }
}

TEST_F(TileRunnerTest, RegionsLimitTheWorkArea)
{
    CImageDataInfo image(64, 64, 1, 1);
    Processors(4);
    CSelectedRegion outside;
    ASSERT_TRUE(outside.Create(100, 100, 5, 5, 65535));
    Seen none;
    EXPECT_TRUE(RunTiled(RecordOne, true, image, &none, &outside, nullptr));
    EXPECT_EQ(none.calls.load(), 0);

    CSelectedRegion invalid;
    EXPECT_FALSE(RunTiled(RecordOne, true, image, &none, &invalid, nullptr));
    EXPECT_EQ(none.calls.load(), 0);

    CSelectedRegion part;
    ASSERT_TRUE(part.Create(-5, 10, 20, 30, 65535));
    Seen seen;
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &seen, &part, nullptr));
    IntRect covered{64, 64, 0, 0};
    for (const TILE_JOB2& job : seen.jobs) {
        covered.left = std::min(covered.left, job.strip.left);
        covered.top = std::min(covered.top, job.strip.top);
        covered.right = std::max(covered.right, job.strip.right);
        covered.bottom = std::max(covered.bottom, job.strip.bottom);
        EXPECT_EQ(job.region, &part);
    }
    EXPECT_EQ(covered, (IntRect{0, 10, 15, 40}));
}

TEST_F(TileRunnerTest, AFailingStripFailsTheRunAfterEveryStripFinished)
{
    CImageDataInfo image(16, 128, 1, 1);
    Processors(8);
    Seen seen;
    EXPECT_FALSE(RunTiled(ThrowOnStrip3, true, image, &seen, nullptr, nullptr));
    EXPECT_EQ(seen.calls.load(), 8);
}

TEST_F(TileRunnerTest, AThreadThatCannotStartFailsTheRunWithoutHanging)
{
    CImageDataInfo image(16, 128, 1, 1);
    Processors(8);
    for (int after : {0, 3}) {
        Seen seen;
        strip_threads::ReleaseIdle(); // every strip needs a new thread, unless one has finished
        platform::FailThreadCreationsForTesting(1, after);
        EXPECT_FALSE(RunTiled(RecordOne, true, image, &seen, nullptr, nullptr));
        platform::FailThreadCreationsForTesting(0);
        // The strips started before the failure ran to their end (a strip thread that had
        // finished may have taken one more strip); none after it ran.
        EXPECT_GE(seen.calls.load(), after);
        EXPECT_LT(seen.calls.load(), after == 0 ? 1 : 8);
    }
}

bool RecordPriority(std::int32_t, TILE_JOB*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback)
{
    static_cast<std::atomic<int>*>(userData)->store(platform::CurrentThreadPriority());
    return true;
}

TEST_F(TileRunnerTest, StripThreadsAreReusedAndTakeTheCallersPriority)
{
    CImageDataInfo image(16, 64, 1, 1);
    Processors(4);
    strip_threads::ReleaseIdle();
    Seen first, second;
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &first, nullptr, nullptr));
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &second, nullptr, nullptr));
    ASSERT_EQ(second.calls.load(), 4);
    // A strip thread that finished early may have taken a second strip in the first run, which
    // then started fewer threads; the second run starts no more than the first left unstarted.
    const std::set<platform::ThreadId> before(first.threads.begin(), first.threads.end());
    std::set<platform::ThreadId> fresh;
    for (platform::ThreadId id : second.threads)
        if (!before.count(id))
            fresh.insert(id);
    EXPECT_LE(fresh.size() + before.size(), 4u);

    std::atomic<int> seen{99};
    platform::Thread caller;
    ASSERT_TRUE(caller.Start(
        [&] {
            RunTiled(RecordPriority, true, image, &seen, nullptr, nullptr);
            return 0u;
        },
        false, platform::kPriorityBelowNormal));
    caller.Wait(-1);
    EXPECT_EQ(seen.load(), platform::kPriorityBelowNormal);
}

// Runs that end as soon as they start: each run's records must outlive its strip threads'
// last touch of them, whichever side finishes first.
TEST_F(TileRunnerTest, ManyShortRunsInARow)
{
    CImageDataInfo image(16, 64, 1, 1);
    Processors(4);
    for (int run = 0; run < 2000; ++run) {
        Seen seen;
        ASSERT_TRUE(RunTiled(RecordOne, run % 2 == 0, image, &seen, nullptr, nullptr));
    }
}

// Two callers run back to back while idle threads are let go: threads hand over between runs
// and callers without a run lost or a strip covered twice.
TEST_F(TileRunnerTest, TwoCallersAtOnceWhileIdleThreadsAreReleased)
{
    Processors(6, false);
    constexpr int kRuns = 300;
    CImageDataInfo images[2] = {CImageDataInfo(24, 40, 1, 1), CImageDataInfo(40, 24, 1, 1)};
    std::atomic<int> failures{0};
    platform::Thread callers[2];
    for (int c = 0; c < 2; ++c) {
        std::memset(images[c].GetData(), 0, static_cast<std::size_t>(images[c].stride) * images[c].height);
        ASSERT_TRUE(callers[c].Start(
            [&, c] {
                for (int run = 0; run < kRuns; ++run)
                    if (!RunTiled(CountOverStrip, run % 2 == 0, images[c], nullptr, nullptr, nullptr))
                        ++failures;
                return 0u;
            },
            false, platform::CurrentThreadPriority()));
    }
    for (int release = 0; release < 20; ++release)
        strip_threads::ReleaseIdle();
    for (platform::Thread& caller : callers)
        caller.Wait(-1);
    EXPECT_EQ(failures.load(), 0);
    for (const CImageDataInfo& image : images)
        for (std::int32_t y = 0; y < image.height; ++y)
            for (std::int32_t x = 0; x < image.width; ++x)
                ASSERT_EQ(image.GetData()[static_cast<std::size_t>(y) * image.stride + x], kRuns % 256) << x << "," << y;
}

TEST_F(TileRunnerTest, TwoImageRunsPassBothImagesAndChecksFirstStride)
{
    CImageDataInfo a(32, 32, 4, 2), b(40, 40, 3, 4);
    Processors(2);
    Seen seen;
    ASSERT_TRUE(RunTiled2(RecordTwo, true, a, b, 3, 4, &seen, nullptr, 0, 0, nullptr));
    ASSERT_EQ(seen.calls.load(), 2);
    const TILE_JOB2& job = seen.jobs[0];
    EXPECT_EQ(job.bytesPerPixel, 8);
    EXPECT_EQ(job.bytesPerPixelB, 12);
    EXPECT_EQ(job.channelsB, 3);
    EXPECT_EQ(job.offsetX, 3);
    EXPECT_EQ(job.offsetY, 4);
    EXPECT_EQ(job.pixelsB, b.GetData());

    unsigned char* lastRow = b.GetData() + static_cast<std::size_t>(b.stride) * (b.height - 1);
    Seen bottomUp;
    EXPECT_TRUE(RunTiled8x8(RecordTwo, true, 32, 32, 4, a.stride, a.GetData(), 40, 40, 3, -b.stride, lastRow, 0, 0,
                            &bottomUp, nullptr, 0, 0, nullptr));
    EXPECT_EQ(bottomUp.jobs[0].strideB, -b.stride);
    EXPECT_FALSE(RunTiled8x8(RecordTwo, true, 32, 32, 4, -a.stride, a.GetData(), 40, 40, 3, b.stride, b.GetData(), 0,
                             0, &bottomUp, nullptr, 0, 0, nullptr));
}

TEST_F(TileRunnerTest, RunInRegionMeetsMaskAndImageAtTheRegionsPosition)
{
    CImageDataInfo image(50, 40, 3, 1);
    Processors(1);
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(10, 5, 20, 20, 65535));
    Seen seen;
    ASSERT_TRUE(RunTiledInRegion(RecordTwo, region, image, &seen, nullptr));
    ASSERT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.jobs[0].offsetX, 10);
    EXPECT_EQ(seen.jobs[0].offsetY, 5);
    EXPECT_EQ(seen.jobs[0].bytesPerPixel, 2);
    EXPECT_EQ(seen.jobs[0].pixels, region.mask.GetData());
    EXPECT_EQ(seen.jobs[0].strip, (IntRect{0, 0, 20, 20}));

    CSelectedRegion poking;
    ASSERT_TRUE(poking.Create(40, 5, 20, 20, 65535));
    EXPECT_FALSE(RunTiledInRegion(RecordTwo, poking, image, &seen, nullptr));
    CImageDataInfo empty;
    EXPECT_FALSE(RunTiledInRegion(RecordTwo, region, empty, &seen, nullptr));
    EXPECT_EQ(seen.calls.load(), 1);
}

TEST_F(TileRunnerTest, SharedRowsCallTheWorkerOncePerPieceOfTheArea)
{
    CImageDataInfo image(40, 100, 1, 1);
    CSelectedRegion region;
    ASSERT_TRUE(region.Create(5, 7, 30, 83, 65535)); // rows 7..89, not a whole number of pieces
    Processors(4);
    Seen seen;
    {
        const CSharedTileRows pieces(16);
        static std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
        reports.clear();
        ASSERT_TRUE(RunTiled(RecordOne, true, image, &seen, &region,
                             [](std::uint32_t done, std::uint32_t all) { reports.emplace_back(done, all); }));
        // One thread reports, its numbers rising to at most the whole area.
        ASSERT_FALSE(reports.empty());
        for (std::size_t k = 0; k < reports.size(); ++k) {
            EXPECT_EQ(reports[k].second, 83u);
            EXPECT_LE(reports[k].first, 83u);
            if (k > 0) {
                EXPECT_GT(reports[k].first, reports[k - 1].first);
            }
        }
    }
    std::vector<int> rows(100, 0);
    for (const TILE_JOB2& job : seen.jobs) {
        EXPECT_EQ(job.strip.left, 5);
        EXPECT_EQ(job.strip.right, 35);
        EXPECT_LE(job.strip.Height(), 16);
        EXPECT_EQ(job.progress, nullptr);
        for (std::int32_t y = job.strip.top; y < job.strip.bottom; ++y)
            ++rows[static_cast<std::size_t>(y)];
    }
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(rows[static_cast<std::size_t>(y)], y >= 7 && y < 90 ? 1 : 0) << "row " << y;
    EXPECT_EQ(seen.calls.load(), 6); // ceil(83 / 16)

    // Out of the scope, and for runs by columns inside it, each strip is one call again.
    Seen strips, columns;
    ASSERT_TRUE(RunTiled(RecordOne, true, image, &strips, nullptr, nullptr));
    {
        const CSharedTileRows pieces(16);
        ASSERT_TRUE(RunTiled(RecordOne, false, image, &columns, nullptr, nullptr));
    }
    EXPECT_EQ(strips.calls.load(), 4);
    EXPECT_EQ(columns.calls.load(), 3); // 40 columns on the 16-pixel grid
}

TEST(SharedRuns, EveryPieceGoesToOneTakerWhoeverAsks)
{
    struct Case {
        std::int32_t first, end, piece, threads;
    };
    for (const Case& c : {Case{0, 1000, 64, 6}, Case{-37, 50, 16, 3}, Case{5, 5, 8, 2}, Case{0, 7, 0, 2},
                          Case{2147483000, 2147483647, 100, 8}}) {
        CSharedRuns runs(c.first, c.end, c.piece);
        std::vector<std::atomic<int>> taken(static_cast<std::size_t>(c.end - c.first));
        std::atomic<bool> wrong{false};
        std::vector<std::thread> takers;
        for (std::int32_t t = 0; t < c.threads; ++t)
            takers.emplace_back([&] {
                for (std::int32_t from = 0, to = 0; runs.Take(from, to);) {
                    if (from < c.first || to > c.end || from >= to || to - from > std::max(c.piece, 1))
                        wrong = true;
                    for (std::int32_t i = from; i < std::min(to, c.end); ++i)
                        ++taken[static_cast<std::size_t>(i - c.first)];
                }
            });
        for (std::thread& t : takers)
            t.join();
        EXPECT_FALSE(wrong.load()) << c.first << ".." << c.end;
        for (const std::atomic<int>& n : taken)
            EXPECT_EQ(n.load(), 1) << c.first << ".." << c.end;
        std::int32_t from = 0, to = 0;
        EXPECT_FALSE(runs.Take(from, to)); // and stays done
    }
}

TEST(ProcessorFacts, FeatureTestAnswersAnyBitOfTheMask)
{
    const std::uint32_t sse41Only = platform::kFeatureSSE41 | platform::kFeatureSSE2;
    platform::SetProcessorFeaturesForTesting(&sse41Only);
    EXPECT_TRUE(IsCPUFeatureSupported(0xA0));
    EXPECT_FALSE(IsCPUFeatureSupported(0x80));
    platform::SetProcessorFeaturesForTesting(nullptr);
    EXPECT_GE(GetProcessorCount(), 1);
}

} // namespace
