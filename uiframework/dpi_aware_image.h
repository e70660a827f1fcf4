// Pictures of the user interface held in DPI steps, and the two process-wide caches that hand
// each one out once by name.
//
// A picture is a set of resources named "<name>[<dpi>]" for the steps 96, 120, 144, 168, 192,
// 240 and 288; any subset may exist. A window draws the step Find gives for its DPI at the
// size GetSize gives. A cached picture decodes its smallest step at once and each other step
// when it is first asked for, so a window at one DPI reads one or two steps, not seven. The caches belong to the application object, which hands them to the
// framework with SetImageCaches and empties them at shut-down; the images stay in their cache
// until then and callers only point to them. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/image_data_info.h"
#include "foundation/wic_wrappers.h"
#include "platform/appkit/resources.h"
#include "platform/system/rect.h"
#include "platform/window/gdiplus.h"

namespace CVCTRL {

// One step of a picture: its pixels as 32-bit premultiplied BGRA, and a bitmap of the second
// drawing library over the same pixels (they stay premultiplied), held while the lock holds
// the pixels in place.
struct __DPIAWAREBITMAP {
    CWICBitmap bitmap;
    CWICLockedBitmapData lock;
    std::shared_ptr<platform::gdiplus::Bitmap> gdiBitmap;
};

// Steps by DPI, each owned.
template <class T>
class CDpiAwareRes {
public:
    // Stores the step, replacing one of the same DPI.
    void Set(unsigned dpi, std::unique_ptr<T> step) { steps[dpi] = std::move(step); }
    std::size_t GetCount() const { return steps.size(); }
    const std::map<unsigned, std::unique_ptr<T>>& GetSteps() const { return steps; }

protected:
    // Mutable: a derived set may decode a step it knows of when it is first asked for.
    mutable std::map<unsigned, std::unique_ptr<T>> steps;
};

class CDpiAwareImage : public CDpiAwareRes<__DPIAWAREBITMAP> {
public:
    CDpiAwareImage() = default;
    // Steps of the picture's resources, decoded when first asked for (AddPending).
    explicit CDpiAwareImage(std::string resourceName) : name(std::move(resourceName)) {}

    // The step of the greatest DPI not above `dpi`; the smallest step when all lie above;
    // null for an image without steps. A step that cannot be decoded is dropped and the
    // next one taken.
    __DPIAWAREBITMAP* Find(unsigned dpi) const;
    // The step of exactly this DPI, or null.
    __DPIAWAREBITMAP* Get(unsigned dpi) const;
    // The smallest step's size (taken as the 96-DPI picture) scaled from 96 DPI to `dpi`.
    SIZE GetSize(unsigned dpi) const;
    // Every step, each decoded.
    const std::map<unsigned, std::unique_ptr<__DPIAWAREBITMAP>>& GetSteps() const;

    // A step whose resource exists, to decode on first request.
    void AddPending(unsigned dpi) { steps[dpi]; }

private:
    // The step decoded if it was pending; false (and the step dropped) when it cannot be.
    bool Decoded(unsigned dpi) const;

    std::string name;
};

// Images by lower-cased name.
using CImageCache = std::map<std::string, std::unique_ptr<CDpiAwareImage>>;

// The DPI steps pictures are made in, in loading order.
inline constexpr unsigned kImageDpiSteps[] = {96, 120, 144, 168, 192, 240, 288};

// The cached image of the name (any letter case), loading its steps on the first request;
// null when no step exists (nothing is cached then, so a later request tries again) or
// without a cache.
CDpiAwareImage* LoadDpiAwareImage(CImageCache* cache, const std::string& name);
// One step of a picture: the resource "<name>[<dpi>]" decoded; null when it is missing or
// cannot be decoded.
std::unique_ptr<__DPIAWAREBITMAP> LoadDpiAwareBitmap(const std::string& name, unsigned dpi);

// The caches the framework uses (null: none; lookups then give null).
void SetImageCaches(CImageCache* skins, CImageCache* icons);
CImageCache* GetSkinCache();
CImageCache* GetIconCache();

// "skin_<name>" from the skin cache.
CDpiAwareImage* GetSkinImage(const std::string& name);
// "icon_btn_<name>" and "icon_btn_<name>_hot" from the icon cache.
void GetButtonIcons(const std::string& name, CDpiAwareImage*& normal, CDpiAwareImage*& hot);
// "icon_btn_<name>_chk", or "icon_btn_<name>_hot" when that does not exist.
CDpiAwareImage* GetCheckedButtonIcon(const std::string& name);
// Destroys every image of the cache.
void ClearImageCache(CImageCache& cache);

// Bitmap resource 3001 of the module into the image buffer, 3 or 4 channels of one byte, its
// rows in the resource's bottom-up order (as device-independent bitmaps hold them). Returns
// whether the buffer is valid; it is empty when the resource is missing.
bool LoadResourceBitmap(CImageDataInfo& image, platform::appkit::HINSTANCE module);

} // namespace CVCTRL
