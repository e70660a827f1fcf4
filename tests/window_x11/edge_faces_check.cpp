// For the window test of the zoom the program makes onto a face at the photo's edge.
//   edge_faces_check photo <portrait> <out.tif>
// writes a photo of two faces: the portrait enlarged by half, and beside it the enlarged
// portrait's left 435 columns, so that the second face lies at the photo's right edge.
//   edge_faces_check colours <xwd file> <left> <top> <width> <height>
// prints "colours <n>": how many different colours the rectangle of the screen dump holds (a
// view that shows only its plain background has one or two).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "imagefile/image_file.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/resize.h"
#include "tests/window_x11/xwd_image.h"

namespace {

int WritePhoto(const char* portrait, const char* out)
{
    ImageProcess::ColorProfile::Initialize();
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo photo, large, both;
    if (ImageFile::LoadImageFile(data, photo, portrait, 0, nullptr) != 0 || photo.channels < 3)
        return 3;
    const int width = photo.width * 3 / 2, height = photo.height * 3 / 2, kept = 435;
    if (!ImageProcess::ResizeImage(photo, large, width, height, ImageProcess::RESAMPLE_BILINEAR, nullptr) ||
        !both.New(width + kept, height, large.channels, large.bytesPerChannel))
        return 4;
    large.CopyRect(both, 0, 0, 0, 0, width, height);
    large.CopyRect(both, width, 0, 0, 0, kept, height);
    return ImageFile::saveImageDataToTiffFile(both, out) == 0 ? 0 : 5;
}

int CountColours(const char* dump, int left, int top, int width, int height)
{
    xwd::Image screen;
    if (!xwd::Read(dump, screen))
        return 4;
    std::set<std::uint32_t> colours;
    for (int y = std::max(top, 0); y < top + height && y < int(screen.height); ++y)
        for (int x = std::max(left, 0); x < left + width && x < int(screen.width); ++x)
            colours.insert(screen.At(std::uint32_t(x), std::uint32_t(y)));
    std::printf("colours %zu\n", colours.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "photo" && argc == 4)
        return WritePhoto(argv[2], argv[3]);
    if (mode == "colours" && argc == 7)
        return CountColours(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::cerr << "usage: edge_faces_check photo <portrait> <out.tif> | colours <xwd> <left> <top> <width> <height>\n";
    return 2;
}
