// The astronaut portrait with its one face detected by the face library and fitted, for the
// tests of what is built on a fitted face.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace facetest {

// Reads the photo and fits its face; a step that fails fails the test (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
inline void FitAstronaut(CImageDataInfo& photo, CFace& face)
{
    FACE_DETECT_SCALE scale;
    ForgetNivraLibraryForTesting();
    LoadNivraLibrary(scale);
    ASSERT_NE(GetFaceDetectorFuncs().Detect, nullptr);
    ASSERT_TRUE(LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
    std::vector<FACE_DETECT_RESULT> faces;
    ASSERT_EQ(DetectFaces(scale, photo, ImageProcess::ColorProfile::GetStandardProfile(0), faces), 1);
    ForgetNivraLibraryForTesting();
    ASSERT_EQ(face.InitFromLandmarks(faces[0].points, photo), 1);
    ASSERT_EQ(face.profile, 0);
}

} // namespace facetest
