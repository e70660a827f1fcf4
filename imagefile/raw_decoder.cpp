#include "imagefile/raw_decoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <rapidjson/document.h>

#include "foundation/diagnostics.h"
#include "foundation/files.h"
#include "foundation/image_data_info.h"
#include "foundation/strings.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/if_configs.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "platform/parallel/parallel_for.h"

namespace ImageFile {

namespace {

constexpr std::uint16_t kDngIlluminantD65 = 21;

// Tags the intermediate takes from the RAW file: all but orientation, sizes and colour space,
// which describe the intermediate itself.
const char* const kIntermediateTagArguments[] = {"-all",          "--Orientation",      "--ImageWidth",
                                                 "--ImageHeight", "--ExifImageWidth",   "--ExifImageHeight",
                                                 "--ColorSpace"};

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A unique name in the temp folder; false when there is none.
bool NewTempName(std::filesystem::path& out, const char* suffix)
{
    try {
        return GetUniqueFileName(out, RequireTempFolder(), suffix);
    } catch (const NoTempFolder&) {
        return false;
    }
}

void RemoveQuietly(const std::filesystem::path& path)
{
    std::error_code error;
    if (!path.empty())
        std::filesystem::remove(path, error);
}

// The XYZ-to-camera matrix a DNG carries when LibRaw lists no matrix for the camera: the one
// for D65 of the file's two, else the first that has one.
const float (*DngColorMatrix(const LibRawEx& decoder))[3]
{
    const auto& dng = decoder.imgdata.color.dng_color;
    const float(*found)[3] = nullptr;
    for (const auto& entry : dng) {
        if (std::fabs(entry.colormatrix[0][0]) <= 1e-12f)
            continue;
        if (entry.illuminant == kDngIlluminantD65)
            return entry.colormatrix;
        if (found == nullptr)
            found = entry.colormatrix;
    }
    return found;
}

// The settings of a linear, un-white-balanced camera-colour decode.
void SetLinearDecodeParameters(LibRawEx& decoder)
{
    const IFConfigs* configs = GetIFConfigs();
    auto& params = decoder.imgdata.params;
    params.user_qual = configs != nullptr ? configs->demosaic : 11;
    params.highlight = 1;
    params.use_camera_wb = 1;
    params.gamm[0] = 1.0;
    params.gamm[1] = 1.0;
    params.no_auto_bright = 1;
    params.output_bps = 16;
    params.output_color = 0;
    params.output_tiff = 1;

    const std::string key = std::string(decoder.imgdata.idata.make) + " " + decoder.imgdata.idata.model;
    if (configs != nullptr) {
        const auto entry = configs->cameras.find(key);
        if (entry != configs->cameras.end() && entry->second.demosaic >= 0)
            params.user_qual = entry->second.demosaic;
    }
    const std::int32_t saturation =
        RawSaturationFor(key, decoder.imgdata.rawdata.color.black, decoder.imgdata.rawdata.color.maximum);
    if (saturation >= 0)
        params.user_sat = saturation;
}

} // namespace

std::int32_t RawSaturationFor(const std::string& cameraKey, std::int64_t black, std::int64_t maximum)
{
    const IFConfigs* configs = GetIFConfigs();
    if (configs != nullptr) {
        const auto entry = configs->cameras.find(cameraKey);
        if (entry != configs->cameras.end())
            return entry->second.whiteLevel > black ? static_cast<std::int32_t>(entry->second.whiteLevel - black) : -1;
    }
    if (maximum == 1023 || maximum == 4095 || maximum == 16383 || maximum == 65535)
        return static_cast<std::int32_t>(std::round(0.97 * static_cast<double>(maximum) - static_cast<double>(black)));
    return -1;
}

std::unique_ptr<LibRawEx> LibRawEx::Create()
{
    const MorvaneLibRawFunctions* functions = LibRawModule();
    libraw_data_t* data = functions != nullptr ? functions->create() : nullptr;
    return data != nullptr ? std::unique_ptr<LibRawEx>(new LibRawEx(*functions, *data)) : nullptr;
}

LibRawEx::~LibRawEx() { functions.destroy(&imgdata); }

void LibRawEx::undoPreMul()
{
    CFunctionTimeCost timing("ImageFile::LibRawEx::undoPreMul");
    const int n = std::clamp(imgdata.idata.colors, 0, 4);
    const float* pre = imgdata.color.pre_mul;
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float largest = 0.0f;
    for (int c = 0; c < n; ++c) {
        if (!(pre[c] > 1e-12f))
            return;
        largest = std::max(largest, pre[c]);
    }
    for (int c = 0; c < n; ++c)
        factor[c] = largest / pre[c];
    const int width = imgdata.sizes.width, height = imgdata.sizes.height;
    auto* image = imgdata.image;
    if (image == nullptr || width <= 0 || height <= 0)
        return;
    auto scaleRow = [&](std::size_t y) {
        ushort(*row)[4] = image + y * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < n; ++c) {
                const float v = std::round(static_cast<float>(row[x][c]) * factor[c]);
                row[x][c] = static_cast<ushort>(std::min(v, 65535.0f));
            }
    };
    if (height > 1)
        platform::ParallelFor(0, static_cast<std::size_t>(height), scaleRow);
    else
        scaleRow(0);
}

void FillRawBaseInfo(const LibRawEx& decoder, RAW_BASE_INFO& info)
{
    const auto& d = decoder.imgdata;
    info.rawWidth = d.sizes.raw_width;
    info.rawHeight = d.sizes.raw_height;
    info.width = d.sizes.iwidth;
    info.height = d.sizes.iheight;
    info.thumbWidth = d.thumbnail.twidth;
    info.thumbHeight = d.thumbnail.theight;
    if (d.sizes.flip > 3) {
        std::swap(info.rawWidth, info.rawHeight);
        std::swap(info.width, info.height);
        std::swap(info.thumbWidth, info.thumbHeight);
    }
    const float* multipliers = d.rawdata.color.cam_mul[0] > 0.0f ? d.rawdata.color.cam_mul : d.rawdata.color.pre_mul;
    for (int c = 0; c < 4; ++c)
        info.multipliers[c] = multipliers[c] > 0.0f ? multipliers[c] : 1.0;
    const float(*matrix)[3] = std::fabs(d.color.cam_xyz[0][0]) > 1e-12f ? d.color.cam_xyz : DngColorMatrix(decoder);
    if (matrix != nullptr) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                info.camXyz[r][c] = matrix[r][c];
    } else {
        info.camXyz[0][0] = info.camXyz[1][1] = info.camXyz[2][2] = 1.0;
    }
    info.captureTime = static_cast<std::int64_t>(d.other.timestamp);
    info.reserved = 0;
}

bool LibRawExtractImage(std::string& output, const std::string& path, RAW_BASE_INFO* info)
{
    if (path.empty())
        return false;
    if (info != nullptr)
        *info = RAW_BASE_INFO();
    if (!FileExists(path))
        return false;
    std::filesystem::path tiffPath;
    if (!NewTempName(tiffPath, ".tif"))
        return false;
    // The intermediate goes with every failure; on success the caller owns it.
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() { RemoveQuietly(path); }
    } cleanup{tiffPath};
    try {
        CImageDataInfo buffer;
        {
            const std::unique_ptr<LibRawEx> decoder = LibRawEx::Create();
            if (!decoder)
                return false;
            int code = decoder->open_file(path.c_str());
            if (code != LIBRAW_SUCCESS) {
                TraceStub("[LibRawExtractImage] open_file failed: '%s'", decoder->strerror(code));
                return false;
            }
            if ((code = decoder->unpack()) != LIBRAW_SUCCESS) {
                TraceStub("[LibRawExtractImage] unpack failed: '%s'", decoder->strerror(code));
                return false;
            }
            SetLinearDecodeParameters(*decoder);
            if ((code = decoder->dcraw_process()) != LIBRAW_SUCCESS) {
                TraceStub("[LibRawExtractImage] dcraw_process failed: '%s'", decoder->strerror(code));
                return false;
            }
            decoder->undoPreMul();
            int width = 0, height = 0, colors = 0, bits = 0;
            decoder->get_mem_image_format(&width, &height, &colors, &bits);
            if (!buffer.New(width, height, colors, bits / 8))
                return false;
            if ((code = decoder->copy_mem_image(buffer.GetData(), buffer.stride, 0)) != LIBRAW_SUCCESS) {
                TraceStub("[LibRawExtractImage] copy_mem_image failed: '%s'", decoder->strerror(code));
                return false;
            }
            if (info != nullptr)
                FillRawBaseInfo(*decoder, *info);
        }
        if (saveImageDataToTiffFile(buffer, tiffPath.string()) < 0)
            return false;
        ExifToolCopyTags(path, tiffPath, kIntermediateTagArguments,
                         static_cast<int>(std::size(kIntermediateTagArguments)));
        if (!FileExists(tiffPath.string()))
            return false;
    } catch (...) {
        return false;
    }
    output = tiffPath.string();
    cleanup.path.clear();
    return true;
}

bool LibRawBaseInfo(const std::string& path, RAW_BASE_INFO* info)
{
    if (path.empty() || info == nullptr)
        return false;
    try {
        const std::unique_ptr<LibRawEx> decoder = LibRawEx::Create();
        if (!decoder)
            return false;
        const int code = decoder->open_file(path.c_str());
        if (code != LIBRAW_SUCCESS) {
            TraceStub("[LibRawBaseInfo] open_file failed: '%s'", decoder->strerror(code));
            return false;
        }
        FillRawBaseInfo(*decoder, *info);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Whether a JPEG preview's tags say Adobe RGB, as the camera writes them.
bool PreviewIsAdobeRgb(const std::string& rawPath)
{
    const char* const tags[] = {"ColorSpace", "InteropIndex"};
    std::string json;
    if (!ExifToolReadTagsJson(rawPath, tags, 2, json))
        return false;
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError() || !document.IsObject())
        return false;
    const auto space = document.FindMember("ColorSpace");
    if (space == document.MemberEnd() || !space->value.IsString())
        return false;
    const std::string value = space->value.GetString();
    if (value == "Adobe RGB")
        return true;
    const auto interop = document.FindMember("InteropIndex");
    return value == "Uncalibrated" && interop != document.MemberEnd() && interop->value.IsString() &&
           std::string(interop->value.GetString()).compare(0, 3, "R03") == 0;
}

} // namespace

bool LibRawExtractPreview(std::string& output, const std::string& path)
{
    if (!FileExists(path))
        return false;
    std::filesystem::path written;
    struct Cleanup {
        std::filesystem::path* path;
        ~Cleanup()
        {
            if (path != nullptr)
                RemoveQuietly(*path);
        }
    } cleanup{&written};
    try {
        const std::unique_ptr<LibRawEx> decoder = LibRawEx::Create();
        if (!decoder || decoder->open_file(path.c_str()) != LIBRAW_SUCCESS)
            return false;
        bool haveThumbnail = false;
        if (decoder->unpack_thumb() == LIBRAW_SUCCESS) {
            const bool jpeg = decoder->imgdata.thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG;
            if (!NewTempName(written, jpeg ? ".jpg" : ".ppm"))
                return false;
            haveThumbnail = decoder->dcraw_thumb_writer(written.c_str()) == LIBRAW_SUCCESS;
            if (haveThumbnail && jpeg && PreviewIsAdobeRgb(path)) {
                const char* const tags[] = {"-ColorSpace", "-InteropIndex"};
                ExifToolCopyTags(path, written, tags, 2);
            }
            if (!haveThumbnail)
                RemoveQuietly(written);
        }
        if (!haveThumbnail) {
            if (!NewTempName(written, ".tif"))
                return false;
            auto& params = decoder->imgdata.params;
            params.half_size = 1;
            params.use_camera_wb = 1;
            params.highlight = 0;
            params.output_color = 2;
            params.output_tiff = 1;
            if (decoder->unpack() != LIBRAW_SUCCESS || decoder->dcraw_process() != LIBRAW_SUCCESS ||
                decoder->dcraw_ppm_tiff_writer(written.c_str()) != LIBRAW_SUCCESS)
                return false;
        }
    } catch (...) {
        return false;
    }
    if (!FileExists(written.string()))
        return false;
    output = written.string();
    cleanup.path = nullptr;
    return true;
}

} // namespace ImageFile
