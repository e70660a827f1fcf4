// Reading and writing a 6000 x 4000 JPEG through the codec stand-in, against libjpeg-turbo's
// own djpeg and cjpeg on the same file (same quality, same DCT, output thrown away for
// djpeg). The target is a time ratio of at most 1.1 for each direction.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <benchmark/benchmark.h>

#include "platform/imaging/codecs/codec.h"

namespace {

using namespace platform::codecs;
namespace fs = std::filesystem;

constexpr std::uint32_t kWidth = 6000, kHeight = 4000;

struct Fixture {
    fs::path folder;
    fs::path jpeg;
    fs::path ppm;
    std::vector<std::uint8_t> bgr; // tight rows

    Fixture()
    {
        folder = fs::temp_directory_path() / ("morvane-bench-jpeg-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        jpeg = folder / "photo.jpg";
        ppm = folder / "photo.ppm";
        // A photo-like picture: smooth gradients with fine noise.
        bgr.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
        std::mt19937 random(7);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                int noise = static_cast<int>(random() % 9) - 4;
                p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(x * 255 / kWidth) + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(y * 255 / kHeight) + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>((x + y) % 256) + noise, 0, 255));
            }
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        std::vector<std::uint8_t> row(kWidth * 3);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            const std::uint8_t* s = &bgr[static_cast<std::size_t>(y) * kWidth * 3];
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                row[3 * x] = s[3 * x + 2];
                row[3 * x + 1] = s[3 * x + 1];
                row[3 * x + 2] = s[3 * x];
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        out.close();
        Write(jpeg);
    }
    ~Fixture() { fs::remove_all(folder); }

    bool Write(const fs::path& path) const
    {
        std::unique_ptr<OutputStream> stream;
        std::unique_ptr<ImageEncoder> encoder;
        std::unique_ptr<FrameEncoder> frame;
        std::unique_ptr<EncoderOptions> options;
        if (Failed(CreateFileStream(path, stream)) || Failed(CreateEncoder(Container::Jpeg, encoder)) ||
            Failed(encoder->Initialize(std::move(stream))) || Failed(encoder->CreateNewFrame(frame, options)) ||
            Failed(options->Write("ImageQuality", platform::PropVariant::Float(0.9f))) ||
            Failed(frame->Initialize(options.get())) || Failed(frame->SetSize(kWidth, kHeight)))
            return false;
        PixelFormat format = PixelFormat::Format24bppBGR;
        if (Failed(frame->SetPixelLayout(format)))
            return false;
        const std::uint32_t stride = kWidth * 3;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            if (Failed(frame->WritePixels(1, stride, stride, &bgr[static_cast<std::size_t>(y) * stride])))
                return false;
        return Succeeded(frame->Commit()) && Succeeded(encoder->Commit());
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

void ReadStandIn(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::uint32_t stride = (kWidth * 3 + 31) / 32 * 32 + 32;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * kHeight);
    for (auto _ : state) {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::unique_ptr<ImageDecoder> decoder;
        std::unique_ptr<FrameDecoder> frame;
        if (Failed(ReadFileBytes(f.jpeg, bytes)) || Failed(OpenDecoder(Container::Jpeg, bytes, decoder)) ||
            Failed(decoder->GetFrame(0, frame)) ||
            Failed(frame->CopyPixels(nullptr, stride, static_cast<std::uint32_t>(pixels.size()), pixels.data()))) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

void ReadDjpeg(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!HaveTool("djpeg")) {
        state.SkipWithError("djpeg is not installed (libjpeg-turbo-progs)");
        return;
    }
    const std::string command = "djpeg -outfile /dev/null '" + f.jpeg.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
}

void WriteStandIn(benchmark::State& state)
{
    Fixture& f = Shared();
    const fs::path out = f.folder / "ours.jpg";
    for (auto _ : state)
        if (!f.Write(out)) {
            state.SkipWithError("encoding failed");
            break;
        }
}

void WriteCjpeg(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!HaveTool("cjpeg")) {
        state.SkipWithError("cjpeg is not installed (libjpeg-turbo-progs)");
        return;
    }
    const std::string command =
        "cjpeg -quality 90 -outfile '" + (f.folder / "theirs.jpg").string() + "' '" + f.ppm.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cjpeg failed");
            break;
        }
}

BENCHMARK(ReadStandIn)->Name("Jpeg6000x4000/Read/StandIn")->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(ReadDjpeg)->Name("Jpeg6000x4000/Read/djpeg")->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(WriteStandIn)->Name("Jpeg6000x4000/Write/StandIn")->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(WriteCjpeg)->Name("Jpeg6000x4000/Write/cjpeg")->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
