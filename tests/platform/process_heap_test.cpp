// The process's heap: what threads allocate and free goes back to the system with a trim.
#include <unistd.h>

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/system/large_pages.h"

namespace {

#if !defined(__SANITIZE_ADDRESS__)
double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
#endif

// Worker threads of a make-over each fill their scratch with blocks below the mapping
// threshold and free them again. Once they are done and the heap is trimmed, none of it may
// stay resident: a heap of a thread's own kept its free top, and each photo opened after the
// work found it still there. Under the address sanitizer its own allocator serves every
// block, so there is nothing to see.
TEST(ProcessHeap, BlocksThatThreadsFreedGoBackWithATrim)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    platform::MapLargeBlocksFromSystem(platform::kLargePageAdviceMinimum);
    constexpr int kThreads = 8;
    constexpr int kBlocks = 24;
    constexpr std::size_t kBlock = std::size_t{1} << 20; // below the mapping threshold
    platform::ReturnFreeMemoryToSystem();
    const double before = ResidentMiB();
    std::barrier allHold(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<void*> blocks;
            for (int i = 0; i < kBlocks; ++i) {
                blocks.push_back(std::malloc(kBlock));
                if (blocks.back() != nullptr)
                    std::memset(blocks.back(), 1, kBlock);
            }
            allHold.arrive_and_wait(); // every thread holds its blocks at once
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
        });
    for (std::thread& thread : threads)
        thread.join();
    platform::ReturnFreeMemoryToSystem();
    // The threads held 192 MiB; a few MiB may stay with blocks the test framework holds.
    EXPECT_LT(ResidentMiB() - before, 16.0);
#endif
}

} // namespace
