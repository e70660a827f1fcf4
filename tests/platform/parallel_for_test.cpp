#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "platform/parallel/parallel_for.h"

namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndWaitsForAll)
{
    struct Case {
        std::size_t begin;
        std::size_t end;
    };
    for (const Case c : {Case{0, 0}, Case{5, 3}, Case{0, 1}, Case{7, 1000}}) {
        std::vector<std::atomic<int>> calls(1000);
        platform::ParallelFor(c.begin, c.end, [&](std::size_t i) { calls[i].fetch_add(1); });
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].load(), (i >= c.begin && i < c.end) ? 1 : 0) << c.begin << ".." << c.end << " at " << i;
    }
}

TEST(ParallelFor, ABodyThatThrowsReachesTheCaller)
{
    EXPECT_THROW(platform::ParallelFor(0, 64,
                                       [](std::size_t i) {
                                           if (i == 17)
                                               throw std::runtime_error("index 17");
                                       }),
                 std::runtime_error);
}

} // namespace
