// The frontal template table in face/ is the generator's output, unedited.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

TEST(FaceTemplateGenerator, TheCheckedInTableIsItsOutput)
{
    const std::filesystem::path python = "/usr/bin/python3";
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "no python3 to run the generator";
    const std::filesystem::path root = testsupport::SourceDir();
    std::string generated;
    ASSERT_EQ(testsupport::RunProgram(python, {(root / "tools/face_templates/generate_frontal_templates.py").string()},
                                      &generated),
              0)
        << generated;
    std::ifstream file(root / "face/face_templates_frontal.cpp", std::ios::binary);
    std::stringstream checkedIn;
    checkedIn << file.rdbuf();
    EXPECT_EQ(generated, checkedIn.str());
}

} // namespace
