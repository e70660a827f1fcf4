// libjpeg reports fatal errors by longjmp: the functions that set the jump point keep only
// trivially destructible locals, so nothing is skipped when it jumps.
#include "platform/imaging/codecs/jpeg_reduced.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/codecs/codec_internal.h"
#include "platform/imaging/imaging_factory.h"

namespace platform::codecs {

namespace {

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool damaged;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    // Made-up rows of a cut or broken file are a damaged file, not a picture.
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
        reinterpret_cast<Errors*>(info->err)->damaged = true;
}

struct Plan {
    std::uint32_t denominator = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool grey = false;
};

unsigned int ScaledSide(std::uint32_t side, std::uint32_t denominator)
{
    return (side + denominator - 1) / denominator;
}

// Reads the header and fixes the scale; false for damaged or non-colour, non-grey files.
bool PlanDecode(const std::vector<std::uint8_t>& jpeg, std::uint32_t minWidth, std::uint32_t minHeight, Plan& plan)
{
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    errors.damaged = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    const bool usable = info.num_components == 1 || info.num_components == 3;
    plan.grey = info.num_components == 1;
    plan.denominator = JpegReductionFor(info.image_width, info.image_height, minWidth, minHeight);
    plan.width = ScaledSide(info.image_width, plan.denominator);
    plan.height = ScaledSide(info.image_height, plan.denominator);
    jpeg_destroy_decompress(&info);
    return usable && !errors.damaged;
}

bool DecodeRows(const std::vector<std::uint8_t>& jpeg, const Plan& plan, std::uint32_t stride, std::uint8_t* pixels)
{
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    errors.damaged = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = plan.denominator;
    info.out_color_space = plan.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    bool complete = info.output_width == plan.width && info.output_height == plan.height;
    while (complete && info.output_scanline < info.output_height && !errors.damaged) {
        JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            complete = false;
    }
    complete = complete && info.output_scanline == info.output_height && !errors.damaged;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete && !errors.damaged;
}

} // namespace

std::uint32_t JpegReductionFor(std::uint32_t width, std::uint32_t height, std::uint32_t minWidth,
                               std::uint32_t minHeight)
{
    for (std::uint32_t denominator : {8u, 4u, 2u})
        if (ScaledSide(width, denominator) >= minWidth && ScaledSide(height, denominator) >= minHeight)
            return denominator;
    return 1;
}

HRESULT DecodeJpegReduced(const std::vector<std::uint8_t>& jpeg, std::uint32_t minWidth, std::uint32_t minHeight,
                          std::shared_ptr<Bitmap>& bitmap)
{
    bitmap.reset();
    Plan plan;
    if (jpeg.empty() || !PlanDecode(jpeg, minWidth, minHeight, plan)) {
        ReportCodecError(Container::Jpeg, "%s", "no reduced decode of this file");
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    }
    std::shared_ptr<Bitmap> made;
    const PixelFormat format = plan.grey ? PixelFormat::Format8bppGray : PixelFormat::Format24bppBGR;
    if (HRESULT hr = ImagingFactory::Instance().CreateBitmap(plan.width, plan.height, format, made); Failed(hr))
        return hr;
    if (!DecodeRows(jpeg, plan, made->Stride(), made->Pixels())) {
        ReportCodecError(Container::Jpeg, "%s", "the reduced rows could not be decoded");
        return WINCODEC_ERR_BADIMAGE;
    }
    bitmap = std::move(made);
    return S_OK;
}

} // namespace platform::codecs
