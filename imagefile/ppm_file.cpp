#include "imagefile/ppm_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/diagnostics.h"
#include "imageprocess/color_profile.h"

namespace ImageFile {

namespace {

// No photo is larger; anything beyond is a damaged or hostile header.
constexpr std::int64_t kMaxSide = std::int64_t{1} << 20;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t maxValue = 0;
    std::size_t dataStart = 0;
};

void SkipComments(const std::vector<char>& bytes, std::size_t& at)
{
    while (at < bytes.size() && bytes[at] == '#') {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        at = end < bytes.size() ? end + 1 : end;
    }
}

// A header number: at most 10 characters up to and including its end character, taken as
// the C library's decimal conversion takes it (its leading digits; none give 0). A number
// whose end character does not come within 10 characters reads as 0.
std::int64_t ReadNumber(const std::vector<char>& bytes, std::size_t& at, char end)
{
    std::size_t limit = std::min(bytes.size(), at + 10);
    std::size_t stop = at;
    while (stop < limit && bytes[stop] != end)
        ++stop;
    if (stop == limit) {
        at = limit;
        return 0;
    }
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(stop));
    at = stop + 1;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Null when the header reads, else why it does not.
const char* ParseHeader(const std::vector<char>& bytes, Header& h)
{
    if (bytes.size() < 3)
        return "the header is cut off";
    std::size_t at = 3; // "P6" and one separator
    SkipComments(bytes, at);
    h.width = ReadNumber(bytes, at, ' ');
    h.height = ReadNumber(bytes, at, '\n');
    SkipComments(bytes, at);
    h.maxValue = ReadNumber(bytes, at, '\n');
    if (h.maxValue != 255)
        return "only 8-bit samples (maximum value 255) are read";
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
        h.width * h.height > kMaxPixels)
        return "the header gives no usable width and height";
    const std::uint64_t samples = static_cast<std::uint64_t>(h.width) * 3 * static_cast<std::uint64_t>(h.height);
    // Samples may begin with a "#" byte: they are only taken for a comment when the bytes
    // after the maximum value are not exactly the samples.
    if (at <= bytes.size() && bytes.size() - at != samples)
        SkipComments(bytes, at);
    if (at > bytes.size() || bytes.size() - at != samples)
        return "the samples do not fill the file exactly";
    h.dataStart = at;
    return nullptr;
}

} // namespace

bool IsPPMFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {0, 0};
    return file && file.read(magic, 2) && magic[0] == 'P' && magic[1] == '6';
}

ERR_CODE ReadPPMFile(const std::string& path, CImageDataInfo& image)
{
    if (!IsPPMFile(path))
        return ERR_FORMAT_NOT_SUPPORTED;
    image.FreeData();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return ERR_UNEXPECTED;
    std::vector<char> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    if (file.bad())
        return ERR_UNEXPECTED;

    Header h;
    if (const char* reason = ParseHeader(bytes, h)) {
        ReportError("ImageFile::ReadPPMFile", "%s", reason);
        return ERR_FORMAT_NOT_SUPPORTED;
    }
    const auto width = static_cast<std::int32_t>(h.width);
    const auto height = static_cast<std::int32_t>(h.height);
    if (!image.New(width, height, 3, 1))
        return ERR_OUT_OF_MEMORY;
    const auto* samples = reinterpret_cast<const std::uint8_t*>(bytes.data() + h.dataStart);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = samples + static_cast<std::size_t>(y) * width * 3;
        std::uint8_t* out = image.GetData() + static_cast<std::size_t>(y) * image.stride;
        for (std::int32_t x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return ERR_OK;
}

ERR_CODE IMAGE_FILE_DATA::LoadPPM(CImageDataInfo& image, const std::string& filePath)
{
    Reset();
    if (!IsPPMFile(filePath))
        return ERR_FORMAT_NOT_SUPPORTED;
    if (!TakeFileStamp(filePath))
        return ERR_FILE_NOT_ACCESSIBLE;
    ERR_CODE result = ReadPPMFile(filePath, image);
    if (result != ERR_OK)
        return result;
    containerFormat = GUID_ContainerFormatPpm;
    pixelFormat = GUID_WICPixelFormat24bppBGR;
    path = filePath;
    width = image.width;
    height = image.height;
    profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(0));
    return ERR_OK;
}

} // namespace ImageFile
