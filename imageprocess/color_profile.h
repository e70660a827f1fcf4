// ICC colour profiles over Little CMS: the profile object, the seven built-in standard
// profiles, the working spaces "CameraRGB" (ProPhoto primaries, D50 white, the sRGB tone
// curve) and "Linear CameraRGB", and the two lists the save and batch dialogs offer.
//
// Profiles are told apart by their description: two profiles are the same profile when
// their descriptions are equal ignoring ASCII case. A profile is never shared by handle;
// Assign makes an independent copy. Results of type int are 1 for success and 0 for failure.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/color/builtin_profiles.h"
#include "platform/color/system_profiles.h"
#include "platform/result.h"

class CWICColorContext;

namespace ImageProcess::ColorProfile {

struct TRANSFORM_ENTRY;

class Profile {
public:
    constexpr Profile() = default;
    virtual ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    void Close();
    // Takes the handle when its description tag reads as ASCII; otherwise the profile stays
    // empty and the caller keeps the handle.
    int Attach(cmsHPROFILE profile);
    // The path is UTF-8, handed to the file system as it is.
    int OpenFromFile(const char* path);
    // Null bytes or size 0 leave the profile as it was.
    int OpenFromMemory(const void* bytes, std::uint32_t size);
    // The handle is set and the description is not empty.
    int IsValid() const;
    bool IsSame(const Profile& other) const;
    void Swap(Profile& other);
    // The ICC bytes of the profile; 0 and an empty vector when it is empty or cannot be written.
    std::uint32_t SaveToMemory(std::vector<std::uint8_t>& out) const;
    // Initialises the colour context from the profile's bytes and returns its result; E_FAIL,
    // with the context emptied, when the profile cannot be serialised.
    HRESULT ToWICColorContext(CWICColorContext& context) const;
    // Closes this profile and, when the source is valid, makes it an independent copy.
    Profile& Assign(const Profile& source);

    cmsHPROFILE GetHandle() const { return handle; }
    const char* GetDescription() const { return description; }

private:
    // Attach for a handle this profile opened itself: one that is refused is closed.
    int AttachOpened(cmsHPROFILE opened);

    cmsHPROFILE handle = nullptr;
    char description[260] = {};
};

// Lists keep their profiles in place, so a pointer into a list stays good while it lives.
using ProfileList = std::list<Profile>;

// Number of built-in profiles: 0 "sRGB IEC61966-2.1", 1 "Adobe RGB (1998)", 2 "Display P3",
// 3 "ProPhoto RGB", 4 "Apple RGB", 5 "ColorMatch RGB", 6 "Wide Gamut RGB".
constexpr int kStandardProfileCount = platform::kBuiltinProfileCount;

// The built-in profile of the index, opened on first use (any thread); any other index gives
// one shared empty profile. Callers never close or change the profile they get.
Profile& GetStandardProfile(int index);

// The working spaces, filled by Initialize; empty before.
extern Profile CameraRGBProfile;
extern Profile LinearCameraRGBProfile;
// The cached transform from built-in profile 0 to CameraRGB, read as a pointer: null before
// Initialize, after it the entry, which the first reader waits for while Initialize's thread
// still makes it.
class WorkingTransform {
public:
    operator const TRANSFORM_ENTRY*() const;
};
extern const WorkingTransform SRGBToCameraRGB;
// What the dialogs offer. Filled and read on the window thread only.
extern ProfileList StandardProfiles;
extern ProfileList SystemProfiles;

// Replaces StandardProfiles with copies of the seven built-in profiles; returns the count.
int LoadStandardProfiles();
// Empties SystemProfiles; with a filter fills it with the installed profiles that match it,
// leaving out copies of the built-in profiles, sorted by description ignoring case.
int EnumSystemProfiles(const platform::ColorProfileFilter* filter);
// The first profile of the list whose description equals the name ignoring case; null for a
// null or empty name.
Profile* FindProfileByName(ProfileList& list, const char* name);
// The same for a name that came from wide text (UTF-8 here, as every string).
Profile* FindProfileByWideName(ProfileList& list, const std::string& name);

// The ICC bytes of CameraRGB, or of Linear CameraRGB when linear is set. Should the profile
// not build, out holds the built-in "ProPhoto RGB" instead.
void CreateCameraRGBProfile(bool linear, std::vector<std::uint8_t>& out);

// Library start-up: the Little CMS error hook and the working spaces, and a thread of its own
// that makes the transforms between sRGB and CameraRGB (Little CMS inverting tone curves, tens
// of milliseconds even with each layout on a thread of its own), so that the start goes on
// meanwhile; whoever asks for them first waits for it. Later calls do nothing.
void Initialize();

} // namespace ImageProcess::ColorProfile
