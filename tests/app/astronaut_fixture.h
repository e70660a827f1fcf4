// The astronaut's photo (8-bit, as read) with its one face found by the face library and
// fitted, for the tests of the per-face drivers (each suite that derives from it keeps its own
// photo and face), and where two results differ.
#pragma once

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "tests/face/healing_images.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace apptest {

// Pixels (x, y) where the two images differ in any channel.
inline std::vector<std::pair<int, int>> Differences(const CImageDataInfo& a, const CImageDataInfo& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < a.channels; ++c)
                if (healtest::Sample(a, x, y, c) != healtest::Sample(b, x, y, c)) {
                    out.emplace_back(x, y);
                    break;
                }
    return out;
}

template <typename Suite>
class OnTheAstronaut : public healtest::WithImageLibrary {
protected:
    static void SetUpTestSuite()
    {
        WithImageLibrary::SetUpTestSuite();
        ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), Photo()));
        FACE_DETECT_SCALE scale;
        ForgetNivraLibraryForTesting();
        LoadNivraLibrary(scale);
        std::vector<FACE_DETECT_RESULT> faces;
        const int found = DetectFaces(scale, Photo(), ImageProcess::ColorProfile::GetStandardProfile(0), faces);
        ForgetNivraLibraryForTesting();
        ASSERT_EQ(found, 1);
        ASSERT_EQ(Face().InitFromLandmarks(faces[0].points, Photo()), 1);
    }
    static CImageDataInfo& Photo()
    {
        static CImageDataInfo photo;
        return photo;
    }
    static CFace& Face()
    {
        static CFace face;
        return face;
    }
};

} // namespace apptest
