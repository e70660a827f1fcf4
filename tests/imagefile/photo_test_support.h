// What the photo reading and writing tests share: a temp folder of their own for the file
// layer, images with a known pattern, and JPEG files whose pixels cannot be decoded (a read
// that succeeds on them never decoded the photo).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/image_data_info.h"
#include "imagefile/program_paths.h"
#include "tests/support/test_support.h"

namespace phototest {

class PhotoFolder : public ::testing::Test {
protected:
    void SetUp() override { ImageFile::SetTempFolder(dir / "temp"); }
    void TearDown() override { ImageFile::SetTempFolder({}); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The files left in the temp folder.
    std::vector<std::string> TempLeftovers() const;
    testsupport::TempDir dir;
};

// Settings for the metadata tool that a busy machine cannot outrun: time-outs are not under
// test where this is used. Ends a running driver first, so the next request starts one with them.
void PatientExifTool();

// The scripted stand-in for the metadata tool (fake_exiftool.pl beside this file), logging its
// runs to `folder`/tool.log and patient as PatientExifTool. Ends a running driver first.
void UseFakeExifTool(const std::filesystem::path& folder);

// How many maker-note tags the metadata tool reads in the file.
std::size_t MakerNoteTags(const std::string& path);

// A 3-channel image with a smooth pattern; 16-bit samples when bytes is 2.
CImageDataInfo PatternImage(std::int32_t width, std::int32_t height, std::int32_t bytes);

// A JPEG whose header says width × height, holding `thumbnail` (a JPEG file's bytes, may be
// empty) as its EXIF thumbnail and Orientation `orientation` (0: none), whose compressed data
// is cut off so that decoding its pixels fails.
std::vector<std::uint8_t> UndecodableJpeg(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& thumbnail, std::uint16_t orientation);

// Where the upright pixel (x, y) comes from in the stored w × h picture, by EXIF Orientation.
void StoredPosition(int orientation, int w, int h, int x, int y, int& sx, int& sy);

} // namespace phototest
