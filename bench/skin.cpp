// The skin stages on a 2000 x 2000 16-bit face crop (face size 400), each against our own
// Gaussian blur of the same crop at radius 400 in the same run: skin retouch should cost at most
// 8 blurs, the red and yellow reduction 6 and the texture 2.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "face/skin_red_yellow.h"
#include "face/skin_retouch.h"
#include "face/skin_texture.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/library_startup.h"
#include "yardstick.h"

namespace {

constexpr int kSide = 2000;
constexpr float kFaceSize = 400.0f;

const CImageDataInfo& Crop()
{
    static const CImageDataInfo crop = [] {
        CImageDataInfo image;
        const CImageDataInfo& picture = yardstick::OurPicture();
        image.New(kSide, kSide, 3, 2);
        picture.CopyRect(image, 0, 0, 1000, 1000, kSide, kSide);
        return image;
    }();
    return crop;
}

const CSelectedRegion& Face()
{
    static const CSelectedRegion face = [] {
        CSelectedRegion region;
        region.Create(200, 200, 1600, 1600, 65535);
        region.FastGaussianBlur(40.0, false);
        return region;
    }();
    return face;
}

void Blur(benchmark::State& state)
{
    CImageDataInfo out(kSide, kSide, 3, 2);
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(Crop(), out, 0, 0, 400.0, nullptr))
            state.SkipWithError("blur failed");
}

void Retouch(benchmark::State& state)
{
    CImageDataInfo out(kSide, kSide, 3, 2);
    const double anchors[2] = {0.35, 0.7};
    for (auto _ : state)
        if (!ImageProcess::SkinRetouch(out, Crop(), 60, -50, 50, 0, kFaceSize, 10, 10, 10, anchors, &Face(), &Face(),
                                       nullptr))
            state.SkipWithError("retouch failed");
}

// The same retouch with its blurs made a band of rows at a time, as large work areas make them.
void RetouchInBands(benchmark::State& state)
{
    const std::int32_t before = ImageProcess::SetSkinRetouchBandRowsForTesting(512);
    Retouch(state);
    ImageProcess::SetSkinRetouchBandRowsForTesting(before);
}

void RedYellow(benchmark::State& state)
{
    CImageDataInfo out(kSide, kSide, 3, 2);
    const double reference[3] = {60.0, 12.0, 14.0};
    for (auto _ : state)
        if (!ImageProcess::SkinReduceRedYellow(out, Crop(), 60, 60, 40, reference, kFaceSize, &Face(), nullptr))
            state.SkipWithError("reduction failed");
}

void Texture(benchmark::State& state)
{
    CImageDataInfo image(kSide, kSide, 3, 2);
    for (auto _ : state) {
        state.PauseTiming();
        image = Crop();
        state.ResumeTiming();
        if (!ImageProcess::AddSkinTexture(image, Face(), kFaceSize, 50, 0, nullptr))
            state.SkipWithError("texture failed");
    }
}

class StageReporter : public yardstick::RatioReporter {
public:
    // Also keeps each benchmark's median process CPU time (every thread of the process): on a
    // shared machine it moves less than the wall time.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                cpuTimes[run.run_name.str()] = run.GetAdjustedCPUTime();
    }

    void PrintStageRatios() const
    {
        const auto blur = FirstBlur(times);
        const auto blurCpu = FirstBlur(cpuTimes);
        if (blur == times.end() || blurCpu == cpuTimes.end())
            return;
        std::printf("\nstage / blur at radius 400 (median wall time; median process CPU time)\n");
        for (const auto& [name, time] : times) {
            const auto cpu = cpuTimes.find(name);
            std::printf("  %-40s %6.2f   (%.2f ms)   CPU %6.2f\n", name.c_str(), time / blur->second, time,
                        cpu != cpuTimes.end() ? cpu->second / blurCpu->second : 0.0);
        }
    }

private:
    static std::map<std::string, double>::const_iterator FirstBlur(const std::map<std::string, double>& by)
    {
        auto blur = by.begin();
        while (blur != by.end() && blur->first.rfind("Blur", 0) != 0)
            ++blur;
        return blur;
    }

    std::map<std::string, double> cpuTimes;
};

} // namespace

int main(int argc, char** argv)
{
    ImageProcess::IPConfigs configs;
    ImageProcess::Initialize(&configs);
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> stages[] = {{"Blur", Blur}, {"Retouch", Retouch},
                                                   {"RetouchInBands", RetouchInBands}, {"RedYellow", RedYellow},
                                                   {"Texture", Texture}};
    for (const auto& [name, body] : stages)
        benchmark::RegisterBenchmark(name, body)->Apply(yardstick::Configure)->MeasureProcessCPUTime();
    benchmark::Initialize(&argc, argv);
    // The crop and the face region are made before the first timing.
    (void)Crop();
    (void)Face();
    StageReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintStageRatios();
    benchmark::Shutdown();
    ImageProcess::Release();
    return 0;
}
