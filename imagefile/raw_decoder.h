// Camera RAW files on LibRaw: a linear, un-white-balanced 16-bit red-green-blue TIFF
// intermediate with the camera's base information (the photo reader develops it), the base
// information alone, and the embedded preview (or a quick half-size decode) for the browser.
// Every call makes its own decoder and releases it before it returns. LibRaw is reached through
// the program's module (libraw_module.h), loaded with the first decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagefile/libraw_module.h"

namespace ImageFile {

// A RAW file's sizes, multipliers and camera matrix. Sizes are as shown: a file turned by a
// quarter has each pair exchanged. multipliers and camXyz are the sixteen development numbers.
struct RAW_BASE_INFO {
    std::int32_t rawWidth = 0;
    std::int32_t rawHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t thumbWidth = 0;
    std::int32_t thumbHeight = 0;
    double multipliers[4] = {};
    double camXyz[4][3] = {};
    std::int64_t captureTime = 0;
    std::int32_t reserved = 0;
};

// The LibRaw decoder with the step that takes the camera white balance out again. Its calls are
// LibRaw's own, with its result codes.
class LibRawEx {
public:
    // A decoder with no options; null when the module or memory is missing.
    static std::unique_ptr<LibRawEx> Create();
    ~LibRawEx();
    LibRawEx(const LibRawEx&) = delete;
    LibRawEx& operator=(const LibRawEx&) = delete;

    int open_file(const char* path) { return functions.openFile(&imgdata, path); }
    int unpack() { return functions.unpack(&imgdata); }
    int dcraw_process() { return functions.process(&imgdata); }
    void get_mem_image_format(int* width, int* height, int* colors, int* bits)
    {
        functions.memImageFormat(&imgdata, width, height, colors, bits);
    }
    int copy_mem_image(void* scan0, int stride, int bgr) { return functions.copyMemImage(&imgdata, scan0, stride, bgr); }
    int unpack_thumb() { return functions.unpackThumb(&imgdata); }
    int dcraw_thumb_writer(const char* path) { return functions.thumbWriter(&imgdata, path); }
    int dcraw_ppm_tiff_writer(const char* path) { return functions.ppmTiffWriter(&imgdata, path); }
    const char* strerror(int code) const { return functions.errorText(code); }

    // Divides out what processing multiplied by the pre-multipliers, keeping LibRaw's scaling
    // to the full 16-bit range. Skipped when a used pre-multiplier is not positive.
    void undoPreMul();

    libraw_data_t& imgdata;

private:
    LibRawEx(const MorvaneLibRawFunctions& functions, libraw_data_t& data) : imgdata(data), functions(functions) {}

    const MorvaneLibRawFunctions& functions;
};

// The saturation level the decoder is told for this camera: the configured white level less
// black when listed and larger than black, else 0.97 x maximum - black for the usual
// full-scale maxima; -1 keeps LibRaw's own.
std::int32_t RawSaturationFor(const std::string& cameraKey, std::int64_t black, std::int64_t maximum);

// Fills `info` from an opened or processed decoder.
void FillRawBaseInfo(const LibRawEx& decoder, RAW_BASE_INFO& info);

// On success `output` is the path of the TIFF intermediate in the temp folder, which the
// caller reads and deletes; on failure nothing is left behind. `info` may be null.
bool LibRawExtractImage(std::string& output, const std::string& path, RAW_BASE_INFO* info);
// Opens the file only to fill `info` (not cleared first).
bool LibRawBaseInfo(const std::string& path, RAW_BASE_INFO* info);
// On success `output` is a temp ".jpg", ".ppm" or ".tif" preview that the caller reads and deletes.
bool LibRawExtractPreview(std::string& output, const std::string& path);

} // namespace ImageFile
