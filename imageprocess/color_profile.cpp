#include "imageprocess/color_profile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/diagnostics.h"
#include "foundation/locks.h"
#include "foundation/wic_wrappers.h"
#include "imageprocess/color_transforms.h"
#include "platform/color/builtin_profiles.h"

namespace ImageProcess::ColorProfile {

constinit Profile CameraRGBProfile;
constinit Profile LinearCameraRGBProfile;
const WorkingTransform SRGBToCameraRGB;
ProfileList StandardProfiles;
ProfileList SystemProfiles;

namespace {

constexpr int kProPhotoIndex = 3;

// Set once Initialize has made the working spaces.
std::atomic<bool> g_workingSpacesMade{false};

// The thread that makes the start-up transforms, waited for when the process ends so that it
// never runs into the transform cache's destruction (made before it, so destroyed after).
struct TransformMaker {
    std::thread thread;
    ~TransformMaker()
    {
        if (thread.joinable())
            thread.join();
    }
};

void MakeStartTransforms()
{
    // The photo's conversion into the working space needs the first soonest.
    Transforms::Get(GetStandardProfile(0), CameraRGBProfile, nullptr);
    Transforms::Get(CameraRGBProfile, GetStandardProfile(0), nullptr);
}

// Descriptions compare ignoring ASCII case only, whatever the process locale.
int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a);
        const auto cb = static_cast<unsigned char>(*b);
        const int la = (ca >= 'A' && ca <= 'Z') ? ca + ('a' - 'A') : ca;
        const int lb = (cb >= 'A' && cb <= 'Z') ? cb + ('a' - 'A') : cb;
        if (la != lb || ca == 0)
            return la - lb;
    }
}

// Little CMS writes into the profile it serialises, so no two serialisations may run at once.
win32_lock& SerialisationLock()
{
    static win32_lock lock;
    return lock;
}

cmsHPROFILE OpenBuiltin(int index)
{
    const auto bytes = platform::BuiltinProfileBytes(index);
    if (bytes.empty())
        return nullptr;
    return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

void PrintLittleCmsError(cmsContext, cmsUInt32Number code, const char* text)
{
    DebugPrint("[LCMS Error] Code: %d, %s\n", static_cast<int>(code), text ? text : "");
}

} // namespace

Profile::~Profile() { Close(); }

void Profile::Close()
{
    if (handle != nullptr)
        cmsCloseProfile(handle);
    handle = nullptr;
    description[0] = '\0';
}

int Profile::Attach(cmsHPROFILE profile)
{
    if (profile == nullptr)
        return 0;
    char text[sizeof(description)] = {};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, text, sizeof(text)) == 0)
        return 0;
    Close();
    handle = profile;
    std::memcpy(description, text, sizeof(description));
    description[sizeof(description) - 1] = '\0';
    return 1;
}

int Profile::AttachOpened(cmsHPROFILE opened)
{
    if (opened == nullptr)
        return 0;
    if (Attach(opened))
        return 1;
    cmsCloseProfile(opened);
    return 0;
}

int Profile::OpenFromFile(const char* path)
{
    if (path == nullptr)
        return 0;
    Close();
    return AttachOpened(cmsOpenProfileFromFile(path, "r"));
}

int Profile::OpenFromMemory(const void* bytes, std::uint32_t size)
{
    if (bytes == nullptr || size == 0)
        return 0;
    Close();
    return AttachOpened(cmsOpenProfileFromMem(bytes, size));
}

int Profile::IsValid() const { return handle != nullptr && description[0] != '\0' ? 1 : 0; }

bool Profile::IsSame(const Profile& other) const
{
    const bool valid = IsValid();
    if (valid != static_cast<bool>(other.IsValid()))
        return false;
    return !valid || CompareNoCase(description, other.description) == 0;
}

void Profile::Swap(Profile& other)
{
    std::swap(handle, other.handle);
    std::swap(description, other.description);
}

std::uint32_t Profile::SaveToMemory(std::vector<std::uint8_t>& out) const
{
    out.clear();
    if (handle == nullptr)
        return 0;
    life_lock hold(SerialisationLock());
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0)
        return 0;
    out.resize(size);
    cmsIOHANDLER* stream = cmsOpenIOhandlerFromMem(nullptr, out.data(), size, "w");
    bool ok = stream != nullptr && cmsSaveProfileToIOhandler(handle, stream) != 0;
    if (stream != nullptr)
        ok = cmsCloseIOhandler(stream) && ok;
    if (!ok) {
        out.clear();
        return 0;
    }
    return size;
}

HRESULT Profile::ToWICColorContext(CWICColorContext& context) const
{
    std::vector<std::uint8_t> bytes;
    if (SaveToMemory(bytes) == 0) {
        context.Release();
        return E_FAIL;
    }
    return context.CreateFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

Profile& Profile::Assign(const Profile& source)
{
    if (&source == this)
        return *this;
    Close();
    if (!source.IsValid())
        return *this;
    std::vector<std::uint8_t> bytes;
    if (source.SaveToMemory(bytes) != 0)
        OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return *this;
}

Profile& GetStandardProfile(int index)
{
    struct BuiltinSet {
        std::array<Profile, kStandardProfileCount> profiles;
        std::array<std::atomic<bool>, kStandardProfileCount> opened{};
        std::mutex openLock;
        Profile empty;
    };
    static BuiltinSet set;
    if (index < 0 || index >= kStandardProfileCount)
        return set.empty;

    // A profile is published through its flag only once it is whole; a thread that finds the
    // flag clear opens it under the lock, so no one sees it half open or opens it twice.
    Profile& profile = set.profiles[index];
    if (set.opened[index].load(std::memory_order_acquire))
        return profile;
    std::lock_guard<std::mutex> hold(set.openLock);
    if (!set.opened[index].load(std::memory_order_relaxed)) {
        if (cmsHPROFILE handle = OpenBuiltin(index)) {
            if (profile.Attach(handle))
                set.opened[index].store(true, std::memory_order_release);
            else
                cmsCloseProfile(handle);
        }
    }
    return profile;
}

int LoadStandardProfiles()
{
    StandardProfiles.clear();
    for (int i = 0; i < kStandardProfileCount; ++i)
        StandardProfiles.emplace_back().Assign(GetStandardProfile(i));
    return static_cast<int>(StandardProfiles.size());
}

int EnumSystemProfiles(const platform::ColorProfileFilter* filter)
{
    SystemProfiles.clear();
    if (filter == nullptr)
        return 0;
    for (const auto& path : platform::EnumColorProfiles(*filter)) {
        Profile candidate;
        if (!candidate.OpenFromFile(path.c_str()))
            continue;
        bool builtin = false;
        for (int i = 0; i < kStandardProfileCount && !builtin; ++i)
            builtin = std::strcmp(candidate.GetDescription(), GetStandardProfile(i).GetDescription()) == 0;
        if (!builtin)
            SystemProfiles.emplace_back().Swap(candidate);
    }
    SystemProfiles.sort([](const Profile& a, const Profile& b) {
        return CompareNoCase(a.GetDescription(), b.GetDescription()) < 0;
    });
    return static_cast<int>(SystemProfiles.size());
}

Profile* FindProfileByName(ProfileList& list, const char* name)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    for (auto& profile : list) {
        if (CompareNoCase(profile.GetDescription(), name) == 0)
            return &profile;
    }
    return nullptr;
}

Profile* FindProfileByWideName(ProfileList& list, const std::string& name)
{
    return FindProfileByName(list, name.c_str());
}

void CreateCameraRGBProfile(bool linear, std::vector<std::uint8_t>& out)
{
    out.clear();
    static constexpr cmsCIExyY kD50 = {0.34567, 0.35851, 1.0};
    static constexpr cmsCIExyYTRIPLE kRommPrimaries = {
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};

    cmsHPROFILE srgb = OpenBuiltin(0);
    auto* srgbCurve = srgb ? static_cast<cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag)) : nullptr;
    cmsToneCurve* gamma1 = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curve = linear ? gamma1 : srgbCurve;

    cmsHPROFILE profile = nullptr;
    if (curve != nullptr) {
        cmsToneCurve* curves[3] = {curve, curve, curve};
        profile = cmsCreateRGBProfile(&kD50, &kRommPrimaries, curves);
    }
    if (srgb != nullptr)
        cmsCloseProfile(srgb);
    if (gamma1 != nullptr)
        cmsFreeToneCurve(gamma1);

    if (profile != nullptr) {
        const char* name = linear ? "Linear CameraRGB" : "CameraRGB";
        if (platform::WriteProfileText(profile, cmsSigProfileDescriptionTag, name) &&
            platform::WriteProfileText(profile, cmsSigCopyrightTag, "No copyright, use freely")) {
            cmsUInt32Number size = 0;
            if (cmsSaveProfileToMem(profile, nullptr, &size) && size != 0) {
                out.resize(size);
                if (!cmsSaveProfileToMem(profile, out.data(), &size))
                    out.clear();
            }
        }
        cmsCloseProfile(profile);
    }
    if (out.empty()) {
        const auto bytes = platform::BuiltinProfileBytes(kProPhotoIndex);
        out.assign(bytes.begin(), bytes.end());
    }
}

void Initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CFunctionTimeCost timing("ImageProcess::ColorProfile::Initialize");
        cmsSetLogErrorHandler(PrintLittleCmsError);

        CameraRGBProfile.Close();
        LinearCameraRGBProfile.Close();
        std::vector<std::uint8_t> bytes;
        CreateCameraRGBProfile(false, bytes);
        CameraRGBProfile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        CreateCameraRGBProfile(true, bytes);
        LinearCameraRGBProfile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));

        g_workingSpacesMade.store(true, std::memory_order_release);

        // Whatever the thread uses is made before it, so that the process's end destroys it
        // only after the thread is waited for.
        Transforms::Instance();
        GetStandardProfile(0);
        static TransformMaker maker;
        try {
            maker.thread = std::thread(MakeStartTransforms);
        } catch (const std::system_error&) {
            // No thread to be had: the first use makes them.
        }
    });
}

WorkingTransform::operator const TRANSFORM_ENTRY*() const
{
    if (!g_workingSpacesMade.load(std::memory_order_acquire))
        return nullptr;
    return Transforms::Get(GetStandardProfile(0), CameraRGBProfile, nullptr);
}

} // namespace ImageProcess::ColorProfile
