#include "nivra/face_engine.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "nivra/hog_detector.h"
#include "nivra/landmark_file.h"
#include "tests/nivra/nivra_test_photos.h"
#include "tests/support/test_support.h"

namespace {

using nivra::Shape68;
using nivra::ShapePoint;
using nivra::Distance;
namespace s68 = nivra::shape68;

constexpr const char* kModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The files the build converts the models into, beside the test program.
std::filesystem::path BuiltFile(const char* name)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}
const std::filesystem::path kFlatModel = BuiltFile("nivra_landmarks.bin");
const std::filesystem::path kDetectorFile = BuiltFile("nivra_detector.bin");

// The engine tests share one engine: reading the landmark model is the slow part.
nivra::FaceEngine& Engine()
{
    static nivra::FaceEngine engine(kModel);
    return engine;
}

// The same models from the files the build converted them into.
nivra::FaceEngine& ConvertedEngine()
{
    static nivra::FaceEngine engine(kFlatModel.string(), kDetectorFile.string());
    return engine;
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ExpectSameShape(const Shape68& found, const Shape68& expected)
{
    for (int i = 0; i < nivra::SHAPE_POINT_COUNT; ++i)
        EXPECT_TRUE(found[i].x == expected[i].x && found[i].y == expected[i].y)
            << "model point " << i << ": " << found[i].x << "," << found[i].y << " instead of " << expected[i].x
            << "," << expected[i].y;
}

// The converted files give the faces and points of dlib's own, to the bit: detection on the
// photos, and fits in boxes on and off the face, on a face and on a photo without one.
TEST(ConvertedModel, FindsAndFitsExactlyAsDlibsOwnFiles)
{
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"}) {
        SCOPED_TRACE(name);
        const auto photo = nivratest::LoadDetectionPhoto(name);
        const auto expected = Engine().Detect(photo.View(), true);
        const auto found = ConvertedEngine().Detect(photo.View(), true);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t f = 0; f < found.size(); ++f) {
            EXPECT_EQ(found[f].box, expected[f].box);
            ExpectSameShape(found[f].shape, expected[f].shape);
        }
        const dlib::rectangle boxes[] = {
            dlib::rectangle(270, 115, 427, 271), dlib::rectangle(235, 107, 329, 201), dlib::rectangle(10, 10, 60, 60),
            dlib::rectangle(100, 200, 400, 500), dlib::rectangle(-40, -40, 120, 120),
        };
        for (const dlib::rectangle& box : boxes) {
            SCOPED_TRACE(box);
            Shape68 expectedShape{}, foundShape{};
            ASSERT_EQ(ConvertedEngine().Fit(photo.View(), box, foundShape), Engine().Fit(photo.View(), box, expectedShape));
            ExpectSameShape(foundShape, expectedShape);
        }
    }
}

// The detector file is only quicker: missing, cut short or damaged, the engine unpacks dlib's own
// copy and finds the same faces.
TEST(ConvertedModel, ADetectorFileThatCannotBeReadGivesWayToDlibsOwnDetector)
{
    testsupport::TempDir dir;
    const std::string whole = Contents(kDetectorFile);
    ASSERT_GT(whole.size(), 1000u);
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x20;
    Write(dir / "truncated.bin", whole.substr(0, whole.size() / 3));
    Write(dir / "flipped.bin", flipped);
    const auto photo = nivratest::LoadDetectionPhoto("astronaut.png");
    nivra::HogDetector builtIn;
    ASSERT_TRUE(builtIn.Load(""));
    const auto expected = builtIn.Find(photo.View(), -0.5);
    ASSERT_FALSE(expected.empty());
    for (const std::filesystem::path& file :
         {kDetectorFile, dir / "missing.bin", dir / "truncated.bin", dir / "flipped.bin"}) {
        SCOPED_TRACE(file.filename());
        nivra::HogDetector detector;
        ASSERT_TRUE(detector.Load(file.string()));
        EXPECT_EQ(detector.LoadedFromFile(), file == kDetectorFile);
        const auto found = detector.Find(photo.View(), -0.5);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].box, expected[i].box);
            EXPECT_EQ(found[i].confidence, expected[i].confidence);
        }
    }
}

// The resident KiB of the process's mappings of the file.
long ResidentKiBOf(const std::filesystem::path& file)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inFile = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' '))
            inFile = line.size() >= file.string().size() &&
                     line.compare(line.size() - file.string().size(), std::string::npos, file.string()) == 0;
        else if (inFile && line.rfind("Rss:", 0) == 0)
            kib += std::stol(line.substr(4));
    }
    return kib;
}

// A photo's fits are done when it has opened: the flat model's file, tens of MiB, stays
// resident neither after a detection with shapes nor after a fit, and fits alike afterwards.
TEST(ConvertedModel, KeepsNoneOfItsFileResidentBetweenFits)
{
    const auto photo = nivratest::LoadDetectionPhoto("astronaut.png");
    ASSERT_TRUE(ConvertedEngine().Ready());
    const auto first = ConvertedEngine().Detect(photo.View(), true);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LT(ResidentKiBOf(kFlatModel), 1024) << "after a detection with shapes";
    Shape68 fitted{};
    ASSERT_TRUE(ConvertedEngine().Fit(photo.View(), first[0].box, fitted));
    EXPECT_LT(ResidentKiBOf(kFlatModel), 1024) << "after a fit";
    ExpectSameShape(fitted, first[0].shape);
    const auto again = ConvertedEngine().Detect(photo.View(), true);
    ASSERT_EQ(again.size(), 1u);
    ExpectSameShape(again[0].shape, first[0].shape);
}

TEST(FaceEngine, FindsTheOneFaceOfAPortraitAndNoneElsewhere)
{
    const struct {
        const char* photo;
        size_t faces;
    } cases[] = {{"astronaut.png", 1}, {"chelsea.png", 0}, {"coffee.png", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photo);
        const auto photo = nivratest::LoadDetectionPhoto(c.photo);
        const auto faces = Engine().Detect(photo.View(), true);
        ASSERT_EQ(faces.size(), c.faces);
        if (c.faces == 0)
            continue;
        // Features measured on the photo by eye; the model's points land within a few pixels.
        const Shape68& shape = faces[0].shape;
        ASSERT_TRUE(faces[0].hasShape);
        const struct {
            int point;
            ShapePoint photoPosition;
        } features[] = {
            {s68::LEFT_EYE + 0, {193, 101}},   {s68::LEFT_EYE + 3, {210.5, 103}},
            {s68::RIGHT_EYE + 0, {235.5, 103.5}}, {s68::RIGHT_EYE + 3, {258.5, 103.5}},
            {s68::OUTER_LIPS + 0, {203, 140}}, {s68::OUTER_LIPS + 6, {244.5, 141}},
            {s68::JAW_CHIN, {224, 178}},
        };
        for (const auto& f : features) {
            const ShapePoint found = (1 / photo.scale) * shape[f.point];
            EXPECT_LT(Distance(found, f.photoPosition), 5.0) << "model point " << f.point;
        }
        EXPECT_TRUE(faces[0].box.contains(dlib::point(shape[s68::NOSE_TIP].x, shape[s68::NOSE_TIP].y)));
    }
}

// Boxes that frame the face their own way (from the eyes down to above the chin, too wide, beside
// the face) give the points the detector's box gives, within a pixel or two.
TEST(FaceEngine, FitsInsideBoxesThatFrameTheFaceDifferently)
{
    const auto photo = nivratest::LoadDetectionPhoto("astronaut.png");
    const auto faces = Engine().Detect(photo.View(), true);
    ASSERT_EQ(faces.size(), 1u);
    const dlib::rectangle detected = faces[0].box;
    const dlib::point centre = dlib::center(detected);
    const dlib::rectangle boxes[] = {
        detected,
        dlib::rectangle(235, 107, 329, 201), // eye line less an eye width, down to above the chin
        dlib::rectangle(232, 124, 327, 217), // eyes to chin
        dlib::centered_rect(centre, 90, 90),
        dlib::centered_rect(centre, 250, 250),
        dlib::grow_rect(detected, 25),
        dlib::translate_rect(detected, 25, -20),
        dlib::translate_rect(detected, -30, 25),
    };
    for (const dlib::rectangle& box : boxes) {
        SCOPED_TRACE(box);
        Shape68 fitted{};
        ASSERT_TRUE(Engine().Fit(photo.View(), box, fitted));
        double worst = 0;
        for (int i = 0; i < nivra::SHAPE_POINT_COUNT; ++i)
            worst = std::max(worst, Distance(fitted[i], faces[0].shape[i]));
        EXPECT_LT(worst, 4.0);
    }
    Shape68 untouched{};
    EXPECT_FALSE(Engine().Fit(photo.View(), dlib::rectangle(5000, 5000, 5100, 5100), untouched));
    EXPECT_FALSE(Engine().Fit(photo.View(), dlib::rectangle(), untouched));
}

// The library starts reading when the program binds it, and the program detects as soon as a
// photo is read: calls that come during the read wait for it and then answer as an engine that
// had finished reading does.
TEST(FaceEngine, CallsDuringThePreloadWaitForItAndAnswerAsAfterIt)
{
    const auto photo = nivratest::LoadDetectionPhoto("astronaut.png");
    const auto expected = Engine().Detect(photo.View(), true);
    ASSERT_EQ(expected.size(), 1u);
    Shape68 expectedFit{};
    ASSERT_TRUE(Engine().Fit(photo.View(), dlib::grow_rect(expected[0].box, 25), expectedFit));

    nivra::FaceEngine engine(kModel);
    engine.Preload();
    engine.Preload();
    std::vector<nivra::DetectedFace> found[2];
    Shape68 fitted{};
    bool fit = false;
    std::thread other([&] { found[1] = engine.Detect(photo.View(), true); });
    found[0] = engine.Detect(photo.View(), true);
    fit = engine.Fit(photo.View(), dlib::grow_rect(expected[0].box, 25), fitted);
    other.join();
    for (const auto& faces : found) {
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].box, expected[0].box);
        for (int i = 0; i < nivra::SHAPE_POINT_COUNT; ++i)
            EXPECT_TRUE(faces[0].shape[i].x == expected[0].shape[i].x && faces[0].shape[i].y == expected[0].shape[i].y)
                << "model point " << i;
    }
    ASSERT_TRUE(fit);
    for (int i = 0; i < nivra::SHAPE_POINT_COUNT; ++i)
        EXPECT_TRUE(fitted[i].x == expectedFit[i].x && fitted[i].y == expectedFit[i].y) << "model point " << i;
}

// With or without the preload, and whether a call comes during it or the engine goes before it
// ends, a model that cannot be read leaves the engine without faces.
TEST(FaceEngine, WithoutAUsableModelFindsNothingAndFitsNothing)
{
    testsupport::TempDir dir;
    {
        // The first two megabytes of the real model: a download cut short.
        std::ifstream real(kModel, std::ios::binary);
        std::vector<char> head(2 << 20);
        real.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir / "truncated.dat", std::ios::binary).write(head.data(), real.gcount());
        std::ofstream(dir / "text.dat") << "not a model\n";
        std::ofstream(dir / "empty.dat");
        // The converted file cut short, with its counts changed, with a feature pixel outside
        // the shape, and its header alone.
        const std::string flat = Contents(kFlatModel);
        ASSERT_GT(flat.size(), sizeof(nivra::landmarkfile::Header));
        Write(dir / "truncated.bin", flat.substr(0, flat.size() - 4096));
        nivra::landmarkfile::Header header{};
        std::memcpy(&header, flat.data(), sizeof header);
        nivra::landmarkfile::Layout layout;
        ASSERT_TRUE(nivra::landmarkfile::LayoutOf(header, layout));
        std::string recounted = flat;
        const std::uint32_t cascades = header.cascades - 1;
        std::memcpy(recounted.data() + offsetof(nivra::landmarkfile::Header, cascades), &cascades, sizeof cascades);
        Write(dir / "recounted.bin", recounted);
        std::string stray = flat;
        const std::uint32_t outside = header.points;
        std::memcpy(stray.data() + layout.anchorsOffset + 40, &outside, sizeof outside);
        Write(dir / "stray.bin", stray);
        Write(dir / "header.bin", flat.substr(0, sizeof header));
    }
    const auto photo = nivratest::LoadDetectionPhoto("astronaut.png");
    for (const char* name : {"missing.dat", "truncated.dat", "text.dat", "empty.dat", "truncated.bin", "recounted.bin",
                             "stray.bin", "header.bin"}) {
        for (const bool preload : {false, true}) {
            SCOPED_TRACE(std::string(name) + (preload ? " preloaded" : ""));
            nivra::FaceEngine engine((dir / name).string());
            if (preload)
                engine.Preload();
            EXPECT_TRUE(engine.Detect(photo.View(), true).empty());
            Shape68 shape{};
            EXPECT_FALSE(engine.Fit(photo.View(), dlib::rectangle(270, 115, 427, 271), shape));
            EXPECT_FALSE(engine.Ready());
        }
        {
            // Gone while its read may still run: the engine waits for it.
            nivra::FaceEngine gone((dir / name).string());
            gone.Preload();
        }
    }
}

} // namespace
