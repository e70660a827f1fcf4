// Shared by the benchmarks that hold our kernels against OpenCV: the test picture (6000 ×
// 4000, three 16-bit channels, the same noise for both) and a reporter that prints, after
// the usual table, the ratio of our time to OpenCV's for every pair of benchmarks whose
// names differ only in "Ours" / "OpenCV" (or another yardstick's name). OpenCV is a yardstick,
// never a dependency.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image_data_info.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace yardstick {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with noise on top, so that neither side sees a flat picture.
inline std::uint16_t Sample(int x, int y, int c, std::mt19937& random)
{
    const int base = (x * 7 + y * 5 + c * 9000) % 50000;
    return static_cast<std::uint16_t>(base + static_cast<int>(random() % 8000));
}

inline const CImageDataInfo& OurPicture()
{
    static const CImageDataInfo picture = [] {
        CImageDataInfo image(kWidth, kHeight, 3, 2);
        std::mt19937 random(1);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = Sample(x, y, c, random);
        }
        return image;
    }();
    return picture;
}

#ifdef MORVANE_HAVE_OPENCV
inline const cv::Mat& OpenCvPicture()
{
    static const cv::Mat picture = [] {
        const CImageDataInfo& ours = OurPicture();
        cv::Mat mat(kHeight, kWidth, CV_16UC3);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(mat.ptr(y), ours.GetData() + static_cast<std::ptrdiff_t>(y) * ours.stride,
                        static_cast<size_t>(kWidth) * 6);
        return mat;
    }();
    return picture;
}
#endif

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs "...Ours" with "...<yardstick>".
    explicit RatioReporter(std::string other = "OpenCV") : otherName(std::move(other)) {}

    // Keeps each benchmark's median over its repetitions (the machine may be shared).
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const
    {
        std::printf("\nratio ours / %s (median wall time; below 1 means ours is faster)\n", otherName.c_str());
        for (const auto& [name, time] : times) {
            const auto at = name.find("Ours");
            if (at == std::string::npos)
                continue;
            std::string other = name;
            other.replace(at, 4, otherName);
            const auto found = times.find(other);
            if (found != times.end())
                std::printf("  %-40s %6.2f   (%.2f ms vs %.2f ms)\n", name.c_str(), time / found->second, time,
                            found->second);
        }
    }

protected:
    std::string otherName;
    // Median wall time by benchmark name.
    std::map<std::string, double> times;
};

// Every benchmark of these programs: wall time in milliseconds, the median of five runs.
inline void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

inline int Main(int argc, char** argv, const std::string& other = "OpenCV")
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(other);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace yardstick
