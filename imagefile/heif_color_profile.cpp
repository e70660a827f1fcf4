// The colour profile of a HEIF image: NCLX colour descriptions become RGB profiles built
// with Little CMS from the file's own primaries and one of the transfer curves below; an
// embedded ICC profile is taken as it is.
#include <lcms2.h>

#include <cmath>
#include <string>
#include <vector>

#include "imagefile/heif_file.h"
#include "imagefile/heif_library.h"
#include "imageprocess/raw_tone_model.h"

namespace ImageFile {

namespace {

const char* PrimariesDescription(int code)
{
    switch (code) {
    case 1: return "ITU-R BT.709-5";
    case 4: return "ITU-R BT.470-6 System-M";
    case 5: return "ITU-R BT.470-6 System-B-G";
    case 6: return "ITU-R BT.601-6";
    case 7: return "SMPTE 240M";
    case 8: return "Generic Film";
    case 9: return "ITU-R BT.2020-2/2100-0";
    case 10: return "SMPTE ST 428-1";
    case 11: return "SMPTE RP 431-2";
    case 12: return "SMPTE EG 432-1";
    case 22: return "EBU Tech.3213-E";
    default: return nullptr;
    }
}

using CurveFunction = double (*)(double);

// A transfer curve: either a plain gamma or a function from the encoded value to linear light.
struct TRANSFER_CURVE {
    double gamma = 0.0;
    CurveFunction function = nullptr;
    const char* suffix = "";
    bool hdr = false;
};

double Bt709Inverse(double x)
{
    constexpr double a = 1.0992968268094385, b = 0.018053968510807;
    static const double knee = a * std::pow(b, 0.45) - (a - 1.0);
    return x >= knee ? std::pow((x + (a - 1.0)) / a, 1.0 / 0.45) : x / 4.5;
}

double Smpte240Inverse(double x)
{
    static const double knee = 1.1115 * std::pow(0.0228, 0.45) - 0.1115;
    return x >= knee ? std::pow((x + 0.1115) / 1.1115, 1.0 / 0.45) : x / 4.0;
}

double Log100(double x) { return std::pow(10.0, 2.0 * (x - 1.0)); }
double Log316(double x) { return std::pow(10.0, 2.5 * (x - 1.0)); }
double SrgbInverse(double x) { return ImageProcess::SRGBDecode(x); }

double PqEotf(double x)
{
    const double p = std::pow(x, 0.012683313515655966);
    return std::pow(std::max(0.0, p - 0.8359375) / (18.8515625 - 18.6875 * p), 6.277394636015326) * 10000.0;
}

double Smpte428(double x) { return std::min(1.0, std::pow(x, 2.6) * 52.37 / 48.0); }

double HlgInverse(double x)
{
    const double e = x >= 0.5 ? (std::exp((x - 0.55991073) / 0.17883277) + 0.28466892) / 12.0 : x * x / 3.0;
    return std::pow(e, 1.2) * 1000.0;
}

bool TransferCurveFor(int code, TRANSFER_CURVE& curve)
{
    switch (code) {
    case 1: case 6: case 12: case 14: case 15: curve.function = Bt709Inverse; return true;
    case 4: curve.gamma = 2.2; return true;
    case 5: curve.gamma = 2.8; return true;
    case 7: curve.function = Smpte240Inverse; return true;
    case 8: curve.gamma = 1.0; curve.suffix = " Linear"; return true;
    case 9: curve.function = Log100; return true;
    case 10: curve.function = Log316; return true;
    case 13: curve.function = SrgbInverse; return true;
    case 16: curve.function = PqEotf; curve.suffix = " PQ"; curve.hdr = true; return true;
    case 17: curve.function = Smpte428; return true;
    case 18: curve.function = HlgInverse; curve.suffix = " HLG"; curve.hdr = true; return true;
    default: return false;
    }
}

// Scene light of the HDR curves (in units of 100 cd/m²) rolled off into 0..1 with the filmic
// curve at its largest white point.
double ToneMapHdr(double v)
{
    const double a = 2.51f, b = 0.03f, c = 2.43f, d = 0.59f, e = 0.14f;
    v /= 100.0;
    return std::min(1.0, (a * v + b) * v / ((c * v + d) * v + e));
}

// A Little CMS context for one profile build, deleted with its owner.
struct LcmsContext {
    LcmsContext() : context(cmsCreateContext(nullptr, nullptr)) {}
    ~LcmsContext()
    {
        if (context != nullptr)
            cmsDeleteContext(context);
    }
    cmsContext context;
};

// Builds the RGB profile in a context of its own and hands its bytes to `profile`, so that the
// profile kept outlives the context.
ERR_CODE BuildNclxProfile(const heif_color_profile_nclx& nclx, const std::string& description,
                          const TRANSFER_CURVE& transfer, ImageProcess::ColorProfile::Profile& profile)
{
    LcmsContext lcms;
    if (lcms.context == nullptr)
        return ERR_OUT_OF_MEMORY;
    cmsToneCurve* curve = nullptr;
    if (transfer.function == nullptr) {
        const double gamma = transfer.gamma;
        curve = cmsBuildParametricToneCurve(lcms.context, 1, &gamma);
    } else {
        std::vector<float> samples(2048);
        for (int i = 0; i < 2048; ++i) {
            double v = transfer.function(i / 2047.0);
            if (transfer.hdr)
                v = ToneMapHdr(v);
            samples[i] = static_cast<float>(v);
        }
        curve = cmsBuildTabulatedToneCurveFloat(lcms.context, 2048, samples.data());
    }
    if (curve == nullptr)
        return ERR_OUT_OF_MEMORY;
    const cmsCIExyY white{nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{{nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
                                    {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
                                    {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE built = cmsCreateRGBProfileTHR(lcms.context, &white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (built == nullptr)
        return ERR_FORMAT_NOT_SUPPORTED;
    cmsMLU* text = cmsMLUalloc(lcms.context, 1);
    const bool described = text != nullptr && cmsMLUsetASCII(text, "en", "US", description.c_str()) &&
                           cmsWriteTag(built, cmsSigProfileDescriptionTag, text);
    if (text != nullptr)
        cmsMLUfree(text);
    cmsUInt32Number size = 0;
    std::vector<std::uint8_t> bytes;
    if (described && cmsSaveProfileToMem(built, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(built, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(built);
    if (bytes.empty() || !profile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())))
        return ERR_FORMAT_NOT_SUPPORTED;
    return ERR_OK;
}

} // namespace

ERR_CODE ReadHeifColorProfile(heif_image_handle* handle, ImageProcess::ColorProfile::Profile& profile,
                              std::int32_t& hdr)
{
    if (handle == nullptr)
        return ERR_BAD_ARGUMENT;
    const heif_color_profile_type type = Heif().heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_nclx) {
        HeifNCLXProfile nclx;
        if (Heif().heif_image_handle_get_nclx_color_profile(handle, nclx.out()).code != heif_error_Ok || !nclx)
            return ERR_OK;
        if (nclx.get()->full_range_flag == 0)
            return ERR_FORMAT_NOT_SUPPORTED;
        // "Unspecified" primaries or transfer (code 2, what encoders write by default) describe
        // no colour: the photo opens with the record's default rather than not at all.
        if (nclx.get()->color_primaries == 2 || nclx.get()->transfer_characteristics == 2) {
            hdr = 0;
            return ERR_OK;
        }
        const char* primaries = PrimariesDescription(static_cast<int>(nclx.get()->color_primaries));
        if (primaries == nullptr)
            return ERR_FORMAT_NOT_SUPPORTED;
        hdr = 0;
        TRANSFER_CURVE transfer;
        if (!TransferCurveFor(static_cast<int>(nclx.get()->transfer_characteristics), transfer))
            return ERR_FORMAT_NOT_SUPPORTED;
        if (transfer.hdr)
            hdr = 1;
        return BuildNclxProfile(*nclx.get(), std::string(primaries) + transfer.suffix, transfer, profile);
    }
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = Heif().heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0)
            return ERR_FORMAT_NOT_SUPPORTED;
        std::vector<std::uint8_t> bytes(size);
        if (Heif().heif_image_handle_get_raw_color_profile(handle, bytes.data()).code != heif_error_Ok)
            return ERR_READ_IMAGE_DATA;
        profile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(size));
        return ERR_OK;
    }
    return ERR_OK;
}

} // namespace ImageFile
