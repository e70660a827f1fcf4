// One filter run and the about box: the start step's order, the program's start, the wait
// that keeps the editor's thread alive, progress and cancel, and the result.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "filterplugin/filter_plugin.h"
#include "foundation/xml_file.h"
#include "platform/ipc/named_mutex.h"
#include "platform/process/process.h"
#include "platform/system/debug_output.h"

namespace NS_PSFILTER {

using namespace filterhost;

namespace {

void SleepOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The program's exit status as a result code. An exit status carries 8 bits here, so the
// program's 16-bit codes arrive cut to their low byte: read as a signed byte that gives
// 0, -128 (0xFF80) and 100 to 109 unchanged. A program killed by a signal never answered:
// its run failed.
std::int16_t ResultOfExit(int exitCode)
{
    if (exitCode < 0)
        return kErrorProcessImage;
    return static_cast<std::int16_t>(static_cast<std::int8_t>(exitCode & 0xFF));
}

} // namespace

std::int16_t FilterPlugin::Start()
{
    FilterRecord& record = *filterRecord_;
    std::int16_t result = kResultOk;
    if (record.depth == 0)
        record.depth = 8;
    const std::int16_t mode = record.imageMode;
    if ((mode != kModeGrayScale && mode != kModeRGB && mode != kModeGray16 && mode != kModeRGB48) ||
        (record.depth != 8 && record.depth != 16) || record.planes < 1)
        result = kErrorColorMode;

    if (result == kResultOk) {
        imageWidth_ = record.imageSize.h;
        imageHeight_ = record.imageSize.v;
        filterLeft_ = record.filterRect.left;
        filterTop_ = record.filterRect.top;
        filterRight_ = record.filterRect.right;
        filterBottom_ = record.filterRect.bottom;
        if (BigDocumentData* big = record.bigDocumentData) {
            big->using32BitCoordinates = 1;
            imageWidth_ = big->imageSize32.h;
            imageHeight_ = big->imageSize32.v;
            filterLeft_ = big->filterRect32.left;
            filterTop_ = big->filterRect32.top;
            filterRight_ = big->filterRect32.right;
            filterBottom_ = big->filterRect32.bottom;
        }
        // The colour planes only: a grayscale layer has one, a colour layer three; a
        // transparency plane after them travels in its own block.
        const std::int16_t colourPlanes = mode == kModeGrayScale || mode == kModeGray16 ? 1 : 3;
        planeCount_ = std::min<std::int32_t>(record.planes, colourPlanes);
        record.inputRate = kFixedOne;
        record.maskRate = kFixedOne;

        TransferNames();
        result = TransferColorProfile();
    }
    if (result == kResultOk)
        result = TransferHostData();
    if (result == kResultOk && parametersFromScripting_ && params_ != nullptr) {
        std::string text;
        params_->ToText(text);
        if (!paramIn_.Create(Name("param_in"), static_cast<std::uint32_t>(text.size() + 1)))
            result = kErrorTransferAppData;
        else
            std::copy(text.c_str(), text.c_str() + text.size() + 1, paramIn_.Payload());
    }
    if (result == kResultOk)
        result = CreateImageOut();
    if (result == kResultOk)
        result = LaunchApp();
    if (result == kResultOk && showDialog_ && params_ != nullptr) {
        const XmlElementPtr root = LoadXmlRootElement(filterParamFile_);
        if (root)
            params_->FromElement(root.get());
    }
    if (result == kResultOk)
        result = CopyImageOutToHost();

    CloseBlocks();
    ReleaseHostBuffers();
    return result;
}

bool FilterPlugin::Abort() const
{
    return filterRecord_ != nullptr && filterRecord_->abortProc != nullptr && filterRecord_->abortProc();
}

std::int16_t FilterPlugin::LaunchApp()
{
    std::string windowText;
    if (GetHostWindow(&windowText) == 0)
        return kErrorNotCompatible;
    const bool about = aboutRecord_ != nullptr;
    const char* mode = about ? "pa" : showDialog_ ? "pn" : "ps";
    char hostId[16];
    std::snprintf(hostId, sizeof(hostId), "%.8x", static_cast<unsigned>(hostProcessId_));
    const std::string commandLine = std::string(mode) + "|" + kProgramVersionText + "|" + hostId + "|" + windowText;

    platform::Process program;
    program.SetWorkingFolder(programFolder_);
    if (!program.Start(programPath_, {commandLine}, platform::ProcessOutput::Discard))
        return kErrorLaunchFailed;

    if (about) {
        while (program.Running())
            SleepOneMillisecond();
        return kResultOk;
    }

    programPid_ = program.Id();
    programWindowKnown_ = false;
    currentStage_ = stageCount_ = 1;
    cancelSent_ = false;
    const std::string startedName = Name("mtx_app_started");
    const std::string programWindow = Name("msgwnd_app");
    bool started = false;
    bool exitSeen = false;
    const platform::MessageEndpoint::Handler handler = [this](const platform::EndpointMessage& message, int sender) {
        // Only the program of this run speaks to the plug-in.
        if (sender == programPid_)
            HandleMessage(message.message, message.wParam, message.lParam);
        return std::int64_t(0);
    };
    while (program.Running()) {
        if (!started) {
            if (!platform::NamedMutex::Exists(startedName)) {
                SleepOneMillisecond();
                continue;
            }
            started = true;
            platform::WriteDebugOutput("[FilterPlugin::LaunchApp] App Started.\n");
            // The program holds its own mappings now; the names go.
            imageIn_.Close();
            maskTransparency_.Close();
            maskSelection_.Close();
            paramIn_.Close();
            programWindowKnown_ = platform::EndpointExists(programWindow);
        }
        if (!exitSeen && !platform::NamedMutex::Exists(startedName)) {
            exitSeen = true;
            platform::WriteDebugOutput("[FilterPlugin::LaunchApp] App Exited.\n");
        }
        if (!programWindowKnown_)
            programWindowKnown_ = platform::EndpointExists(programWindow);
        if (!endpoint_.IsOpen() || endpoint_.DispatchPending(handler) == 0)
            SleepOneMillisecond();
    }
    // Messages the program posted just before it ended still count.
    if (endpoint_.IsOpen())
        endpoint_.DispatchPending(handler);
    programWindowKnown_ = false;
    const int exitCode = program.ExitCode();
    programPid_ = 0;

    if (Abort())
        return kResultCancelled;
    return ResultOfExit(exitCode);
}

void FilterPlugin::ReportProgress(std::int32_t done, std::int32_t total)
{
    if (filterRecord_ != nullptr && filterRecord_->progressProc != nullptr)
        filterRecord_->progressProc(done, total);
}

void FilterPlugin::AfterProgress()
{
    if (!programWindowKnown_ || cancelSent_ || !Abort())
        return;
    platform::PostEndpointMessage(Name("msgwnd_app"), {kMessagePluginCancel, 0, 0});
    cancelSent_ = true;
}

void FilterPlugin::HandleMessage(std::uint32_t message, std::int64_t wParam, std::int64_t lParam)
{
    // Both values travel as signed 32-bit numbers.
    const std::int32_t first = static_cast<std::int32_t>(wParam);
    const std::int32_t second = static_cast<std::int32_t>(lParam);
    if (message == kMessagePluginStage) {
        const std::int32_t count = std::max(second, 1);
        stageCount_ = count;
        currentStage_ = std::clamp(first, 1, count);
        ReportProgress(currentStage_ - 1, count);
        AfterProgress();
    } else if (message == kMessagePluginProgress) {
        const std::int32_t total = std::max(second, 1);
        const std::int32_t done = std::clamp(first, 0, total);
        const std::int64_t allDone = std::int64_t(currentStage_ - 1) * total + done;
        const std::int64_t allTotal = std::int64_t(total) * stageCount_;
        ReportProgress(static_cast<std::int32_t>(std::min<std::int64_t>(allDone, INT32_MAX)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(allTotal, INT32_MAX)));
        AfterProgress();
    }
}

} // namespace NS_PSFILTER
