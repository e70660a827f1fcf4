// The astronaut's photo (8-bit, as read) with its one face found by the face library and
// fitted, for the tests of the per-face drivers (each suite that derives from it keeps its own
// photo and face), and where two results differ.
#pragma once

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "face/face_model.h"
#include "tests/face/astronaut_face.h"
#include "tests/face/healing_images.h"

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
        if (FixturesFound()) {
            ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(Photo(), Face()));
        }
    }
    // Run from another folder without MORVANE_SOURCE_DIR there is no photo: each test is
    // skipped, saying why.
    void SetUp() override { MORVANE_SKIP_WITHOUT_FIXTURES(); }
    static bool FixturesFound() { return testsupport::FixturesMissingReason().empty(); }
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
