// The image editor's side of a filter plug-in, as far as our plug-in uses it: the records the
// host hands to the plug-in's entry, the procedures it offers through them, and the constants
// both sides agree on. The host loads the plug-in library, reads its property list through
// `MorvanePluginResource`, finds the entry named there and calls it once per step (selector)
// of a run: parameters (only when the user is to see the dialog), prepare, start, continue,
// finish; the about box is a call of its own with selector 0.
//
// Rules both sides keep:
// - Every record and procedure is the host's; the plug-in only reads and writes the fields
//   named here and calls the procedures on the host's thread, inside a call of the entry.
// - Rectangles are top, left, bottom, right with bottom and right exclusive; points are
//   vertical then horizontal. The 16-bit forms are always filled; a host with big-document
//   data also fills the 32-bit forms, which the plug-in then uses (it sets the flag).
// - After the plug-in has set the rectangles and plane ranges it wants, advanceState makes the
//   host deliver them: inData/outData/maskData point to the first pixel of the requested
//   rectangle, planes interleaved (only the requested planes), rows `...RowBytes` apart.
//   Asking for an empty rectangle releases the buffers. 16-bit samples run from 0 to 32768.
// - Codes are 16-bit: 0 success, negative for the host's own (-128 the user cancelled).
// - Four-character codes are 32-bit numbers whose first character is the highest byte; in
//   the plug-in's resources they are stored in host byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace filterhost {

using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(const char (&code)[5])
{
    return FourCC(std::uint8_t(code[0])) << 24 | FourCC(std::uint8_t(code[1])) << 16 |
           FourCC(std::uint8_t(code[2])) << 8 | FourCC(std::uint8_t(code[3]));
}

enum Selector : std::int16_t {
    kSelectorAbout = 0,
    kSelectorParameters = 1,
    kSelectorPrepare = 2,
    kSelectorStart = 3,
    kSelectorContinue = 4,
    kSelectorFinish = 5,
};

// Image modes of the host.
enum ImageMode : std::int16_t {
    kModeGrayScale = 1,
    kModeRGB = 3,
    kModeGray16 = 10,
    kModeRGB48 = 11,
};

// Filter cases: what the layer is and whether a selection limits the filter.
enum FilterCase : std::int16_t {
    kCaseFlatImageNoSelection = 1,
    kCaseFlatImageWithSelection = 2,
    kCaseFloatingSelection = 3,
    kCaseEditableTransparencyNoSelection = 4,
    kCaseEditableTransparencyWithSelection = 5,
    kCaseProtectedTransparencyNoSelection = 6,
    kCaseProtectedTransparencyWithSelection = 7,
};

// Play-info and record-info of scripted runs.
enum DialogRule : std::int16_t {
    kDialogDontDisplay = 0,
    kDialogDisplay = 1,
    kDialogSilent = 2,
    kDialogOptional = 0, // record-info: the dialog may be skipped on replay
};

constexpr std::int32_t kFixedOne = 0x10000; // 1.0 in the host's fixed point

struct Rect16 {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};
struct Rect32 {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};
struct Point16 {
    std::int16_t v = 0, h = 0;
};
struct Point32 {
    std::int32_t v = 0, h = 0;
};

// A block of memory owned by the host, reached only through the handle procedures.
struct HostHandleRecord;
using HostHandle = HostHandleRecord*;

struct HandleProcs {
    HostHandle (*newHandle)(std::int32_t size) = nullptr;
    void (*disposeHandle)(HostHandle handle) = nullptr;
    std::int32_t (*getSize)(HostHandle handle) = nullptr;
    // The block's bytes, fixed in place until unlockHandle; null when it cannot be locked.
    void* (*lockHandle)(HostHandle handle, bool moveHigh) = nullptr;
    void (*unlockHandle)(HostHandle handle) = nullptr;
};

// Properties of the host and the document, by signature, key and index. A property is a
// number (simple) or a new handle that the caller disposes of (complex: texts are UTF-16).
struct PropertyProcs {
    std::int16_t (*getProperty)(FourCC signature, FourCC key, std::int32_t index, std::intptr_t* simple,
                                HostHandle* complex) = nullptr;
    std::int16_t (*setProperty)(FourCC signature, FourCC key, std::int32_t index, std::intptr_t simple,
                                HostHandle complex) = nullptr;
};

// Suites of further procedures, by name and version.
struct BasicSuite {
    std::int32_t (*acquireSuite)(const char* name, std::int32_t version, const void** suite) = nullptr;
    std::int32_t (*releaseSuite)(const char* name, std::int32_t version) = nullptr;
};

// Scripting parameters: a descriptor is a set of values by key; the host keeps a run's values
// as a handle and turns it into a descriptor and back.
struct DescriptorRecord;
using Descriptor = DescriptorRecord*;

inline constexpr const char* kDescriptorSuiteName = "df135115-c769-11d0-8079-00c04fd7ec47";
constexpr std::int32_t kDescriptorSuiteVersion = 3;

struct DescriptorSuite {
    std::int32_t (*make)(Descriptor* descriptor) = nullptr;
    std::int32_t (*free)(Descriptor descriptor) = nullptr;
    std::int32_t (*handleToDescriptor)(HostHandle handle, Descriptor* descriptor) = nullptr;
    std::int32_t (*asHandle)(Descriptor descriptor, HostHandle* handle) = nullptr;
    std::int32_t (*hasKey)(Descriptor descriptor, FourCC key, bool* has) = nullptr;
    std::int32_t (*getDataLength)(Descriptor descriptor, FourCC key, std::int32_t* length) = nullptr;
    std::int32_t (*getData)(Descriptor descriptor, FourCC key, void* data) = nullptr;
    std::int32_t (*putData)(Descriptor descriptor, FourCC key, std::int32_t length, const void* data) = nullptr;
};

struct DescriptorParameters {
    std::int16_t playInfo = kDialogDontDisplay; // whether a replay shows the dialog
    std::int16_t recordInfo = kDialogDontDisplay;
    HostHandle descriptor = nullptr; // the run's values; the plug-in replaces it in finish
};

// The host's main window: a window id of the desktop (an X window), 0 for none.
struct PlatformData {
    std::uintptr_t hostWindow = 0;
};

struct BigDocumentData {
    std::int32_t using32BitCoordinates = 0; // set by the plug-in that reads the forms below
    Point32 imageSize32;
    Rect32 filterRect32;
    Rect32 inRect32;
    Rect32 outRect32;
    Rect32 maskRect32;
};

struct AboutRecord {
    PlatformData* platformData = nullptr;
    BasicSuite* basicSuite = nullptr;
};

struct FilterRecord {
    FourCC hostSignature = 0;
    PlatformData* platformData = nullptr;
    BasicSuite* basicSuite = nullptr;
    HandleProcs* handleProcs = nullptr;
    PropertyProcs* propertyProcs = nullptr;
    DescriptorParameters* descriptorParameters = nullptr;
    BigDocumentData* bigDocumentData = nullptr;

    bool (*abortProc)() = nullptr; // true once the user asked to stop
    void (*progressProc)(std::int32_t done, std::int32_t total) = nullptr;
    std::int16_t (*advanceState)() = nullptr;

    HostHandle parameters = nullptr; // the plug-in's own saved values of the last run

    std::int16_t imageMode = 0;
    std::int16_t depth = 0; // bits per sample, 8 or 16
    std::int16_t planes = 0;
    bool inTransparencyMask = false; // the layer has a transparency plane after its colour planes
    bool haveMask = false;           // the host can deliver a selection or layer mask
    std::int16_t filterCase = 0;
    Point16 imageSize;
    Rect16 filterRect;

    std::int32_t inputRate = 0;
    std::int32_t maskRate = 0;

    Rect16 inRect;
    std::int16_t inLoPlane = 0, inHiPlane = 0;
    Rect16 outRect;
    std::int16_t outLoPlane = 0, outHiPlane = 0;
    Rect16 maskRect;

    const void* inData = nullptr;
    std::int32_t inRowBytes = 0;
    void* outData = nullptr;
    std::int32_t outRowBytes = 0;
    const void* maskData = nullptr;
    std::int32_t maskRowBytes = 0;

    bool canUseICCProfiles = false;
    HostHandle iccProfileData = nullptr;
    std::int32_t iccProfileSize = 0;
};

// The entry every filter plug-in exports under the name its property list gives. `record` is
// the AboutRecord for selector 0 and the FilterRecord otherwise; `data` is the plug-in's slot
// that the host keeps between calls.
using PluginEntry = void (*)(std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result);

// The plug-in's resources: the bytes of the resource of that type and id (null when there is
// none), their count in `size`. Exported as "MorvanePluginResource".
using PluginResourceFunction = const void* (*)(FourCC type, std::int32_t id, std::size_t* size);

inline constexpr FourCC kResourcePropertyList = MakeFourCC("PIPL");
inline constexpr FourCC kResourceTerminology = MakeFourCC("AETE");

} // namespace filterhost
