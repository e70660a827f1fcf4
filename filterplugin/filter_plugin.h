// The filter plug-in "MV Morvane": an image editor loads it and calls its entry once per step
// of a filter run (host_api.h). The plug-in does no image work of its own: it finds the
// program through the "appinfo.xml" that the console companion writes into the data folder,
// hands it the layer, its masks and names through the exchange blocks
// (foundation/exchange_block.h), starts it, keeps the editor's thread alive while the user
// works, and copies the program's result back into the editor's output buffer.
//
// Rules of the folder:
// - Every step answers a 16-bit result code (ResultCode); positive codes come with an error
//   box over the editor's window, -128 (cancelled) with none.
// - The plug-in creates every named object of a run itself (exclusively, private to the user)
//   and removes every name it made on every path; it trusts nothing it reads back: not the
//   installation record, not the program's blocks, not messages from any process but the
//   program it started.
// - Everything runs on the editor's thread inside a call of the entry; the run polls in 1 ms
//   steps and never blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "filterplugin/host_api.h"
#include "foundation/dictionary.h"
#include "foundation/exchange_block.h"
#include "platform/ipc/message_endpoint.h"

class TiXmlElement;

namespace NS_PSFILTER {

using filterhost::FourCC;

enum ResultCode : std::int16_t {
    kResultOk = 0,
    kResultCancelled = -128,
    kErrorUnknown = 100,           // unexpected error, plug-in not set up
    kErrorNotCompatible = 101,     // the host check failed, or no host window
    kErrorNotInstalled = 102,      // plug-in and program not properly installed
    kErrorColorMode = 103,         // image mode or depth not supported
    kErrorLaunchFailed = 104,      // the program cannot be started or refused its command line
    kErrorFetchData = 105,         // the host delivered no data
    kErrorTransferAppData = 106,   // an exchange block cannot be made or read
    kErrorTransferHostData = 107,  // the program cannot write the result
    kErrorProcessImage = 108,      // the program failed to process the image
    kErrorVersionMismatch = 109,   // the program is of another version
};

// Messages of a run between the program and the plug-in's endpoint.
constexpr std::uint32_t kMessagePluginProgress = 0x0400 + 2; // program -> plug-in: done, total of the stage
constexpr std::uint32_t kMessagePluginStage = 0x0400 + 3;    // program -> plug-in: stage from 1, stage count
constexpr std::uint32_t kMessagePluginCancel = 0x0400 + 4;   // plug-in -> program

inline constexpr const char* kProgramVersionText = "6.0.1";
inline constexpr const char* kPluginTitle = "MV Morvane";
inline constexpr const char* kProgramFileName = "Morvane";
constexpr FourCC kDescriptorKey = filterhost::MakeFourCC("mvM0");

// A code thrown inside a selector; the entry answers it when it fits 16 bits, else 100.
struct PluginError {
    std::int32_t code;
};

struct AppInfo {
    std::filesystem::path programFolder;
    std::string version;
};

// Reads "appinfo.xml": root "appinfo" with the children "path" and "version". Refused (false)
// unless the file and the program it names are trusted (IsTrustedFile).
bool ReadAppInfo(const std::filesystem::path& path, AppInfo& info);
// A regular file owned by this user or by root that neither the group nor others may write.
bool IsTrustedFile(const std::filesystem::path& path);

// The plug-in's reading of the output block after the program wrote into it: the size field
// and the header must still describe exactly the block that was handed over (`handedOver`:
// the layer's width, height, planes, bytes per sample and the host's row stride), and then
// height rows of width × planes × bytes go into `outData`, rows `handedOver.stride` apart.
// False, with nothing copied, otherwise.
bool CopyImageOutRows(const ExchangeImage& block, const ImageHeader& handedOver, void* outData);

// The optional holder of filter parameters (text form: "filter_param" with "version" > 0).
// This plug-in never makes one; the paths that use it stay ready for one.
class FilterParams {
public:
    virtual ~FilterParams() = default;
    std::unique_ptr<TiXmlElement> ToElement() const;
    void ToText(std::string& text) const;
    bool FromElement(const TiXmlElement* element);
    bool FromText(const std::string& text);

protected:
    virtual void AddElements(TiXmlElement& root) const = 0;
    virtual bool ReadElements(const TiXmlElement& root, std::int32_t version) = 0;
    std::int32_t version_ = 1;
};

// How a positive result reaches the person: the title, the text and the host's window.
using ErrorBox = std::function<void(std::string_view title, std::string_view text, std::uintptr_t owner)>;
// Replaces the error box (an empty function restores the desktop's own); the previous one.
ErrorBox SetErrorBox(ErrorBox box);
void ShowErrorBox(std::string_view text, std::uintptr_t owner);

class FilterPlugin {
public:
    FilterPlugin();
    virtual ~FilterPlugin();
    FilterPlugin(const FilterPlugin&) = delete;
    FilterPlugin& operator=(const FilterPlugin&) = delete;

    std::int16_t Setup(std::int16_t selector, void* record);
    std::int16_t Dispatch(std::int16_t selector, void* record, std::intptr_t* data);
    virtual std::string GetErrorText(std::int16_t code) const;
    // The host's main window (the about record's while one is held, else the filter
    // record's), 0 for none; `hexText` gets its low 32 bits in lower-case hexadecimal.
    std::uintptr_t GetHostWindow(std::string* hexText = nullptr) const;

    // One run (start.cpp).
    std::int16_t Start();
    std::int16_t LaunchApp();
    // A message of the program's on the plug-in's endpoint.
    void HandleMessage(std::uint32_t message, std::int64_t wParam, std::int64_t lParam);

    // The host's buffers and the blocks (transfers.cpp).
    std::int16_t ReleaseHostBuffers();
    std::int16_t RequestInput(std::int32_t width, std::int32_t height, std::int32_t firstPlane,
                              std::int32_t lastPlane);
    std::int16_t RequestMask();
    std::int16_t TransferNames();
    std::int16_t TransferImageIn();
    std::int16_t TransferSelection();
    std::int16_t TransferHostData();
    std::int16_t TransferColorProfile();
    std::int16_t CreateImageOut();
    std::int16_t CopyImageOutToHost();
    void CloseBlocks();

    bool showDialog() const { return showDialog_; }
    bool parametersFromScripting() const { return parametersFromScripting_; }

private:
    void ReadSavedParameters();
    bool ReadDescriptorParameters();
    void Finish();
    bool SetupFolders();
    std::int16_t CheckHost();
    void SetRect(filterhost::Rect16& small, filterhost::Rect32* big, std::int32_t top, std::int32_t left,
                 std::int32_t bottom, std::int32_t right);
    std::string Name(std::string_view kind) const { return ExchangeName(hostProcessId_, kind); }
    bool HandleProcsComplete() const;
    bool Abort() const;
    void ReportProgress(std::int32_t done, std::int32_t total);
    void AfterProgress();

    FilterParams* params_ = nullptr;
    FourCC descriptorKey_ = kDescriptorKey;
    bool parametersFromScripting_ = false;
    std::filesystem::path filterParamFile_;
    localization::dictionary dictionary_;
    filterhost::FilterRecord* filterRecord_ = nullptr;
    filterhost::AboutRecord* aboutRecord_ = nullptr;
    bool setUp_ = false;
    bool hostIsVersionChecked_ = false;
    std::filesystem::path programFolder_;
    std::filesystem::path programPath_;
    std::filesystem::path dictFolder_;
    std::filesystem::path dataFolder_;
    std::uint32_t hostProcessId_ = 0;
    bool showDialog_ = false;

    ExchangeImage imageIn_, imageOut_;
    ExchangeMask maskTransparency_, maskSelection_;
    ExchangeObject docName_, layerName_, colorProfile_, paramIn_;

    std::int32_t imageWidth_ = 0, imageHeight_ = 0;
    std::int32_t planeCount_ = 0;
    std::int32_t filterLeft_ = 0, filterTop_ = 0, filterRight_ = 0, filterBottom_ = 0;
    std::uint32_t outStride_ = 0;

    platform::MessageEndpoint endpoint_; // the plug-in's message window
    int programPid_ = 0;                 // the program of the current run; its messages only
    bool programWindowKnown_ = false;
    std::int32_t currentStage_ = 1, stageCount_ = 1;
    bool cancelSent_ = false;
};

class MVMorvaneFilter : public FilterPlugin {
public:
    ~MVMorvaneFilter() override = default;
};

// The plug-in's resources (resources.cpp), in host byte order.
const void* PluginResource(FourCC type, std::int32_t id, std::size_t* size);

} // namespace NS_PSFILTER
