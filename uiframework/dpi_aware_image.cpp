#include "uiframework/dpi_aware_image.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imaging/codecs/codec.h"
#include "uiframework/ui_metrics.h"

namespace CVCTRL {

namespace {

constexpr int kResourceBitmapId = 3001;

CImageCache* g_skinCache = nullptr;
CImageCache* g_iconCache = nullptr;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The first frame of a PNG resource; the one animated picture is stored as a PNG of its
// first frame, the only one the program draws.
std::shared_ptr<platform::BitmapSource> DecodeFirstFrame(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    namespace codecs = platform::codecs;
    std::unique_ptr<codecs::ImageDecoder> decoder;
    if (Failed(codecs::OpenDecoder(codecs::Container::Png, std::move(bytes), decoder)))
        return nullptr;
    std::unique_ptr<codecs::FrameDecoder> frame;
    if (Failed(decoder->GetFrame(0, frame)))
        return nullptr;
    return std::shared_ptr<platform::BitmapSource>(std::move(frame));
}

// "<name>[<dpi>]"; false when it does not fit.
bool StepResourceName(const std::string& name, unsigned dpi, char (&resourceName)[300])
{
    const int length = std::snprintf(resourceName, sizeof resourceName, "%s[%u]", name.c_str(), dpi);
    return length >= 0 && length < int(sizeof resourceName);
}

} // namespace

bool CDpiAwareImage::Decoded(unsigned dpi) const
{
    const auto found = steps.find(dpi);
    if (found == steps.end())
        return false;
    if (found->second)
        return true;
    if (auto step = LoadDpiAwareBitmap(name, dpi)) {
        found->second = std::move(step);
        return true;
    }
    steps.erase(found);
    return false;
}

__DPIAWAREBITMAP* CDpiAwareImage::Find(unsigned dpi) const
{
    while (!steps.empty()) {
        auto above = steps.upper_bound(dpi);
        const unsigned chosen = above == steps.begin() ? above->first : std::prev(above)->first;
        if (Decoded(chosen))
            return steps.at(chosen).get();
    }
    return nullptr;
}

__DPIAWAREBITMAP* CDpiAwareImage::Get(unsigned dpi) const
{
    return Decoded(dpi) ? steps.at(dpi).get() : nullptr;
}

SIZE CDpiAwareImage::GetSize(unsigned dpi) const
{
    while (!steps.empty() && !Decoded(steps.begin()->first)) {
    }
    if (steps.empty())
        return {0, 0};
    const CWICBitmap& smallest = steps.begin()->second->bitmap;
    return {ScaleValue(static_cast<int>(smallest.width), dpi), ScaleValue(static_cast<int>(smallest.height), dpi)};
}

const std::map<unsigned, std::unique_ptr<__DPIAWAREBITMAP>>& CDpiAwareImage::GetSteps() const
{
    for (auto step = steps.begin(); step != steps.end();) {
        const unsigned dpi = (step++)->first; // the next one stays put when this one is dropped
        Decoded(dpi);
    }
    return steps;
}

std::unique_ptr<__DPIAWAREBITMAP> LoadDpiAwareBitmap(const std::string& name, unsigned dpi)
{
    char resourceName[300];
    if (!StepResourceName(name, dpi, resourceName))
        return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!platform::appkit::LoadNamedResource(platform::appkit::AfxGetResourceHandle(), resourceName, bytes))
        return nullptr;
    const auto frame = DecodeFirstFrame(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    if (!frame)
        return nullptr;
    auto step = std::make_unique<__DPIAWAREBITMAP>();
    if (Failed(step->bitmap.CreateConverted(frame)) || !step->bitmap)
        return nullptr;
    if (Failed(step->bitmap.LockRect(step->lock)) || !step->lock.data)
        return nullptr;
    step->gdiBitmap = std::make_shared<platform::gdiplus::Bitmap>(
        static_cast<int>(step->lock.width), static_cast<int>(step->lock.height), static_cast<int>(step->lock.stride),
        platform::gdiplus::PixelFormat32bppARGB, step->lock.data);
    if (step->gdiBitmap->GetLastStatus() != platform::gdiplus::Status::Ok)
        return nullptr;
    return step;
}

CDpiAwareImage* LoadDpiAwareImage(CImageCache* cache, const std::string& name)
{
    if (!cache)
        return nullptr;
    const std::string key = Lower(name);
    if (const auto found = cache->find(key); found != cache->end())
        return found->second.get();
    auto image = std::make_unique<CDpiAwareImage>(name);
    for (const unsigned dpi : kImageDpiSteps) {
        char resourceName[300];
        if (StepResourceName(name, dpi, resourceName) &&
            !platform::appkit::FindNamedResource(platform::appkit::AfxGetResourceHandle(), resourceName).empty())
            image->AddPending(dpi);
    }
    // The smallest step sets the size, so it is decoded now; a picture none of whose steps
    // decodes is not cached.
    image->GetSize(96);
    if (image->GetCount() == 0)
        return nullptr;
    CDpiAwareImage* kept = image.get();
    (*cache)[key] = std::move(image);
    return kept;
}

void SetImageCaches(CImageCache* skins, CImageCache* icons)
{
    g_skinCache = skins;
    g_iconCache = icons;
}

CImageCache* GetSkinCache() { return g_skinCache; }
CImageCache* GetIconCache() { return g_iconCache; }

CDpiAwareImage* GetSkinImage(const std::string& name) { return LoadDpiAwareImage(g_skinCache, "skin_" + name); }

void GetButtonIcons(const std::string& name, CDpiAwareImage*& normal, CDpiAwareImage*& hot)
{
    normal = LoadDpiAwareImage(g_iconCache, "icon_btn_" + name);
    hot = LoadDpiAwareImage(g_iconCache, "icon_btn_" + name + "_hot");
}

CDpiAwareImage* GetCheckedButtonIcon(const std::string& name)
{
    if (CDpiAwareImage* checked = LoadDpiAwareImage(g_iconCache, "icon_btn_" + name + "_chk"))
        return checked;
    return LoadDpiAwareImage(g_iconCache, "icon_btn_" + name + "_hot");
}

void ClearImageCache(CImageCache& cache) { cache.clear(); }

bool LoadResourceBitmap(CImageDataInfo& image, platform::appkit::HINSTANCE module)
{
    namespace gdiplus = platform::gdiplus;
    image.Empty();
    const std::unique_ptr<gdiplus::Bitmap> bitmap = platform::appkit::LoadBitmapResource(module, kResourceBitmapId);
    if (!bitmap || bitmap->RotateFlip(gdiplus::RotateFlipType::RotateNoneFlipY) != gdiplus::Status::Ok)
        return false;
    gdiplus::BitmapData data;
    if (bitmap->LockBits(nullptr, gdiplus::ImageLockModeRead, bitmap->GetPixelFormat(), &data) != gdiplus::Status::Ok)
        return false;
    const int channels = gdiplus::BytesPerPixel(data.PixelFormat);
    if (image.New(data.Width, data.Height, channels, 1)) {
        for (int y = 0; y < data.Height; ++y)
            std::memcpy(image.GetPixelPtr(0, y), data.Scan0 + static_cast<std::ptrdiff_t>(y) * data.Stride,
                        static_cast<std::size_t>(data.Width) * channels);
    }
    bitmap->UnlockBits(&data);
    return image.IsValid();
}

} // namespace CVCTRL
