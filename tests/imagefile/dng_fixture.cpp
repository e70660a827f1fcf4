#include "tests/imagefile/dng_fixture.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <jpeglib.h>

namespace testsupport {

namespace {

// A small grey JPEG stream for the preview directory.
std::vector<unsigned char> GreyJpeg(int width, int height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace

bool WriteDng(const std::string& path, const DNG_FIXTURE& f)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    const std::uint8_t version[4] = {1, 4, 0, 0};
    const std::uint16_t repeat[2] = {2, 2};
    const std::uint8_t pattern[4] = {0, 1, 1, 2}; // R G / G B
    // Camera colour = diag(neutral) x sRGB-to-XYZ inverse: a camera whose white response is
    // the neutral, expressed as the XYZ-to-camera matrix DNG stores (D65).
    const double xyzToSrgb[9] = {3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                                 0.0415560, 0.0556434,  -0.2040259, 1.0572252};
    float colorMatrix[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            colorMatrix[r * 3 + c] = static_cast<float>(f.neutral[r] * xyzToSrgb[r * 3 + c]);
    const float neutral[3] = {static_cast<float>(f.neutral[0]), static_cast<float>(f.neutral[1]),
                              static_cast<float>(f.neutral[2])};
    const float blackLevel[1] = {static_cast<float>(f.black)};
    const std::uint32_t whiteLevel[1] = {f.white};

    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, f.orientation);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.height);
    TIFFSetField(tif, TIFFTAG_MAKE, f.make.c_str());
    TIFFSetField(tif, TIFFTAG_MODEL, f.model.c_str());
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, (f.make + " " + f.model).c_str());
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, blackLevel);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, whiteLevel);

    std::vector<std::uint16_t> row(static_cast<std::size_t>(f.width));
    bool ok = true;
    for (int y = 0; y < f.height && ok; ++y) {
        for (int x = 0; x < f.width; ++x) {
            double rgb[3] = {0.18, 0.18, 0.18};
            if (f.scene)
                f.scene(x, y, rgb);
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            const double level = std::clamp(rgb[channel] * f.neutral[channel], 0.0, 1.0);
            row[static_cast<std::size_t>(x)] =
                static_cast<std::uint16_t>(std::lround(f.black + level * (f.white - f.black)));
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tif);

    if (ok && f.preview != DNG_FIXTURE::NO_PREVIEW) {
        const int pw = std::max(1, f.width / 2), ph = std::max(1, f.height / 2);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pw);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ph);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ph);
        if (f.preview == DNG_FIXTURE::RGB_PREVIEW) {
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            std::vector<unsigned char> rgb(static_cast<std::size_t>(pw) * 3, 128);
            for (int y = 0; y < ph && ok; ++y)
                ok = TIFFWriteScanline(tif, rgb.data(), static_cast<std::uint32_t>(y), 0) >= 0;
        } else {
            // An old-style JPEG strip: the whole stream as one raw strip (compression 7).
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            const std::vector<unsigned char> jpeg = GreyJpeg(pw, ph);
            ok = TIFFWriteRawStrip(tif, 0, const_cast<unsigned char*>(jpeg.data()),
                                   static_cast<tmsize_t>(jpeg.size())) >= 0;
        }
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

} // namespace testsupport
