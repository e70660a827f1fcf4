#include "filterplugin/filter_plugin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "foundation/xml_file.h"
#include "platform/appkit/system_error_box.h"
#include "platform/process/current_process.h"
#include "platform/shell/folders.h"
#include "platform/system/xml_text.h"

namespace NS_PSFILTER {

namespace fs = std::filesystem;
using namespace filterhost;

namespace {

std::mutex errorBoxLock;
ErrorBox& CurrentErrorBox()
{
    static ErrorBox box;
    return box;
}

// The host's descriptor suite, acquired once and kept while the library is loaded.
BasicSuite* libraryBasicSuite = nullptr;
const DescriptorSuite* descriptorSuite = nullptr;

const DescriptorSuite* GetDescriptorSuite()
{
    if (descriptorSuite != nullptr)
        return descriptorSuite;
    if (libraryBasicSuite == nullptr || libraryBasicSuite->acquireSuite == nullptr)
        throw PluginError{static_cast<std::int32_t>(MakeFourCC("Parm"))};
    const void* suite = nullptr;
    const std::int32_t error = libraryBasicSuite->acquireSuite(kDescriptorSuiteName, kDescriptorSuiteVersion, &suite);
    if (error != 0)
        throw PluginError{error};
    if (suite == nullptr)
        throw PluginError{static_cast<std::int32_t>(MakeFourCC("Parm"))};
    descriptorSuite = static_cast<const DescriptorSuite*>(suite);
    return descriptorSuite;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

const char* ErrorKey(std::int16_t code)
{
    switch (code) {
    case kErrorUnknown: return "IDS_MSG_UNKNOWN_ERROR";
    case kErrorNotCompatible: return "IDS_PLUGIN_ERROR_NOT_COMPATIBAL";
    case kErrorColorMode: return "IDS_PLUGIN_ERROR_NOT_SUPPORT_COLOR_MODE";
    case kErrorLaunchFailed: return "IDS_PLUGIN_ERROR_LAUNCH_FAILED";
    case kErrorFetchData: return "IDS_PLUGIN_ERROR_FETCH_DATA_FAILED";
    case kErrorTransferAppData: return "IDS_PLUGIN_ERROR_TRANSFER_APP_DATA_FAILED";
    case kErrorTransferHostData: return "IDS_PLUGIN_ERROR_TRANSFER_HOST_DATA_FAILED";
    case kErrorProcessImage: return "IDS_PLUGIN_ERROR_PROCESS_IMAGE";
    case kErrorVersionMismatch: return "IDS_PLUGIN_ERROR_VERSION_MISMATCH";
    default: return nullptr;
    }
}

std::string BuiltInErrorText(std::int16_t code)
{
    if (code == kErrorUnknown)
        return "Unknown Error!";
    if (code == kErrorNotInstalled)
        return "The plug-in & program is not properly installed!";
    char text[50];
    std::snprintf(text, sizeof(text), "Failed launching plug-in.\nError Code: %d", code);
    return text;
}

} // namespace

// ---- The error box ----

ErrorBox SetErrorBox(ErrorBox box)
{
    std::lock_guard hold(errorBoxLock);
    return std::exchange(CurrentErrorBox(), std::move(box));
}

void ShowErrorBox(std::string_view text, std::uintptr_t owner)
{
    ErrorBox box;
    {
        std::lock_guard hold(errorBoxLock);
        box = CurrentErrorBox();
    }
    if (box)
        box(kPluginTitle, text, owner);
    else
        platform::ShowSystemErrorBox(kPluginTitle, text);
}

// ---- The installation record ----

bool IsTrustedFile(const fs::path& path)
{
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool ReadAppInfo(const fs::path& path, AppInfo& info)
{
    if (!IsTrustedFile(path))
        return false;
    const XmlElementPtr root = LoadXmlRootElement(path);
    if (!root || root->ValueStr() != "appinfo")
        return false;
    const TiXmlElement* folder = root->FirstChildElement("path");
    const TiXmlElement* version = root->FirstChildElement("version");
    if (folder == nullptr || version == nullptr)
        return false;
    std::string folderText;
    GetXmlElementText(folderText, folder);
    GetXmlElementText(info.version, version);
    info.programFolder = fs::path(folderText);
    return true;
}

// ---- Filter parameters ----

std::unique_ptr<TiXmlElement> FilterParams::ToElement() const
{
    auto root = std::make_unique<TiXmlElement>("filter_param");
    root->LinkEndChild(NewXmlIntElement(version_, "version").release());
    AddElements(*root);
    return root;
}

void FilterParams::ToText(std::string& text) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document.LinkEndChild(ToElement().release());
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    text = printer.CStr();
}

bool FilterParams::FromElement(const TiXmlElement* element)
{
    if (element == nullptr || element->ValueStr() != "filter_param")
        return false;
    const std::int32_t version = GetXmlElementInt(element->FirstChildElement("version"), 0, INT32_MIN, INT32_MAX);
    if (version <= 0)
        return false;
    return ReadElements(*element, version);
}

bool FilterParams::FromText(const std::string& text)
{
    TiXmlDocument document;
    platform::ParseXmlText(document, text);
    if (document.Error())
        return false;
    const TiXmlElement* root = document.FirstChildElement("filter_param");
    return root != nullptr && FromElement(root);
}

// ---- The plug-in object ----

FilterPlugin::FilterPlugin() = default;

FilterPlugin::~FilterPlugin()
{
    endpoint_.Close();
    CloseBlocks();
}

std::string FilterPlugin::GetErrorText(std::int16_t code) const
{
    const char* key = ErrorKey(code);
    if (key != nullptr && !dictionary_.empty()) {
        const char* text = dictionary_.GetText(key);
        if (text != nullptr && std::strcmp(text, key) != 0)
            return text;
    }
    return BuiltInErrorText(code);
}

std::uintptr_t FilterPlugin::GetHostWindow(std::string* hexText) const
{
    std::uintptr_t window = 0;
    if (aboutRecord_ != nullptr) {
        if (aboutRecord_->platformData != nullptr)
            window = aboutRecord_->platformData->hostWindow;
    } else if (filterRecord_ != nullptr && filterRecord_->platformData != nullptr) {
        window = filterRecord_->platformData->hostWindow;
    }
    if (hexText != nullptr) {
        char text[16];
        std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(window & 0xFFFFFFFFu));
        *hexText = text;
    }
    return window;
}

bool FilterPlugin::SetupFolders()
{
    dataFolder_ = platform::DataFolder();
    if (dataFolder_.empty())
        return false;
    filterParamFile_ = dataFolder_ / "filter_param.xml";

    AppInfo info;
    if (!ReadAppInfo(dataFolder_ / "appinfo.xml", info))
        return false;
    std::string folder = info.programFolder.string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    programFolder_ = folder;
    if (!programFolder_.is_absolute())
        return false; // a relative folder would depend on the host's current folder
    programPath_ = programFolder_ / kProgramFileName;
    dictFolder_ = programFolder_ / "dict";

    std::error_code error;
    if (!fs::is_directory(programFolder_, error) || !IsTrustedFile(programPath_) ||
        access(programPath_.c_str(), X_OK) != 0)
        return false;

    const bool common = dictionary_.Load(dictFolder_ / "com.lc", false) || dictionary_.Load(dictFolder_ / "en_com.lc", false);
    const bool own = dictionary_.Load(dictFolder_ / "app.lc", false) || dictionary_.Load(dictFolder_ / "en.lc", false);
    return common && own;
}

std::int16_t FilterPlugin::CheckHost()
{
    // An editor signed '8BIM' whose process name holds "photoshop" must offer the property
    // procedures and be of version 8 or later; other editors pass without a version test.
    const std::string name = LowerAscii(platform::CurrentProcessFileName());
    hostIsVersionChecked_ = filterRecord_->hostSignature == MakeFourCC("8BIM") && name.size() > 8 &&
                       name.find("photoshop") != std::string::npos;
    if (!hostIsVersionChecked_)
        return kResultOk;
    const PropertyProcs* procs = filterRecord_->propertyProcs;
    if (procs == nullptr || procs->getProperty == nullptr || procs->setProperty == nullptr)
        return kErrorNotCompatible;
    std::intptr_t version = 0;
    if (procs->getProperty(MakeFourCC("8BIM"), MakeFourCC("vers"), 0, &version, nullptr) != 0 || version < 0x80000)
        return kErrorNotCompatible;
    return kResultOk;
}

std::int16_t FilterPlugin::Setup(std::int16_t selector, void* record)
{
    if (record == nullptr)
        return kErrorUnknown;
    if (selector == kSelectorAbout) {
        aboutRecord_ = static_cast<AboutRecord*>(record);
        libraryBasicSuite = aboutRecord_->basicSuite;
    } else {
        filterRecord_ = static_cast<FilterRecord*>(record);
        libraryBasicSuite = filterRecord_->basicSuite;
    }
    if (platform::ModuleOfAddress(reinterpret_cast<const void*>(&GetDescriptorSuite)).empty())
        return kErrorUnknown;
    if (!SetupFolders())
        return kErrorNotInstalled;
    if (filterRecord_ != nullptr) {
        const std::int16_t check = CheckHost();
        if (check != kResultOk)
            return check;
    }
    hostProcessId_ = platform::CurrentProcessId();
    // The program's stage and progress messages come here; without the endpoint a run still
    // works, it only shows no progress.
    endpoint_.Create(Name("msgwnd_plugin"));
    setUp_ = true;
    return kResultOk;
}

std::int16_t FilterPlugin::Dispatch(std::int16_t selector, void* record, std::intptr_t* /*data*/)
{
    if (!setUp_)
        return kErrorUnknown;
    try {
        if (selector == kSelectorAbout) {
            aboutRecord_ = static_cast<AboutRecord*>(record);
            const std::int16_t result = LaunchApp();
            // The about record belongs to this call only; a later filter step must not see it.
            aboutRecord_ = nullptr;
            return result;
        }
        aboutRecord_ = nullptr;
        filterRecord_ = static_cast<FilterRecord*>(record);
        if (filterRecord_ == nullptr)
            return kErrorUnknown;
        switch (selector) {
        case kSelectorParameters:
            parametersFromScripting_ = false;
            showDialog_ = true;
            return kResultOk;
        case kSelectorPrepare:
            ReadSavedParameters();
            return kResultOk;
        case kSelectorStart:
            return Start();
        case kSelectorContinue:
            ReleaseHostBuffers();
            return kResultOk;
        case kSelectorFinish:
            Finish();
            return kResultOk;
        default:
            return kResultOk;
        }
    } catch (const PluginError& error) {
        if (error.code >= INT16_MIN && error.code <= INT16_MAX)
            return static_cast<std::int16_t>(error.code);
        return kErrorUnknown;
    } catch (...) {
        return kErrorUnknown;
    }
}

bool FilterPlugin::HandleProcsComplete() const
{
    const HandleProcs* procs = filterRecord_ != nullptr ? filterRecord_->handleProcs : nullptr;
    return procs != nullptr && procs->newHandle != nullptr && procs->disposeHandle != nullptr &&
           procs->lockHandle != nullptr && procs->unlockHandle != nullptr;
}

void FilterPlugin::ReadSavedParameters()
{
    DescriptorParameters* scripting = filterRecord_->descriptorParameters;
    if (scripting != nullptr && scripting->descriptor != nullptr) {
        if (scripting->playInfo == kDialogDisplay)
            showDialog_ = true;
        if (ReadDescriptorParameters())
            parametersFromScripting_ = true;
        else
            showDialog_ = true;
        return;
    }
    if (filterRecord_->parameters == nullptr)
        return;
    if (!HandleProcsComplete()) {
        showDialog_ = true;
        return;
    }
    const HandleProcs& procs = *filterRecord_->handleProcs;
    const void* bytes = procs.lockHandle(filterRecord_->parameters, false);
    if (bytes == nullptr) {
        showDialog_ = true;
        return;
    }
    bool read = true;
    if (params_ != nullptr) {
        const std::int32_t size = procs.getSize != nullptr ? procs.getSize(filterRecord_->parameters) : 0;
        const char* text = static_cast<const char*>(bytes);
        read = size > 0 && params_->FromText(std::string(text, strnlen(text, static_cast<std::size_t>(size))));
    }
    procs.unlockHandle(filterRecord_->parameters);
    if (read)
        parametersFromScripting_ = true;
    else
        showDialog_ = true;
}

bool FilterPlugin::ReadDescriptorParameters()
{
    DescriptorParameters* scripting = filterRecord_->descriptorParameters;
    if (libraryBasicSuite == nullptr || scripting == nullptr || scripting->descriptor == nullptr)
        return false;
    const DescriptorSuite* suite = GetDescriptorSuite();
    Descriptor descriptor = nullptr;
    if (suite->handleToDescriptor == nullptr || suite->handleToDescriptor(scripting->descriptor, &descriptor) != 0 ||
        descriptor == nullptr)
        return false;
    bool read = false;
    bool has = false;
    std::int32_t length = 0;
    if (suite->hasKey != nullptr && suite->hasKey(descriptor, descriptorKey_, &has) == 0 && has &&
        suite->getDataLength != nullptr && suite->getDataLength(descriptor, descriptorKey_, &length) == 0 &&
        length >= 2 && suite->getData != nullptr) {
        std::string data(static_cast<std::size_t>(length), '\0');
        if (suite->getData(descriptor, descriptorKey_, data.data()) == 0) {
            data.resize(static_cast<std::size_t>(length) - 1);
            read = params_ == nullptr || params_->FromText(data);
        }
    }
    if (suite->free != nullptr)
        suite->free(descriptor);
    return read;
}

void FilterPlugin::Finish()
{
    std::string text;
    if (params_ != nullptr)
        params_->ToText(text);

    if (filterRecord_->parameters != nullptr && HandleProcsComplete()) {
        filterRecord_->handleProcs->disposeHandle(filterRecord_->parameters);
        filterRecord_->parameters = nullptr;
    }
    if (HandleProcsComplete()) {
        const HandleProcs& procs = *filterRecord_->handleProcs;
        HostHandle handle = procs.newHandle(static_cast<std::int32_t>(text.size() + 1));
        void* bytes = handle != nullptr ? procs.lockHandle(handle, false) : nullptr;
        if (bytes != nullptr) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            procs.unlockHandle(handle);
        } else if (handle != nullptr) {
            procs.disposeHandle(handle);
            handle = nullptr;
        }
        filterRecord_->parameters = handle;
    } else {
        filterRecord_->parameters = nullptr;
    }

    DescriptorParameters* scripting = filterRecord_->descriptorParameters;
    if (libraryBasicSuite == nullptr || scripting == nullptr)
        return;
    if (scripting->descriptor != nullptr && HandleProcsComplete()) {
        filterRecord_->handleProcs->disposeHandle(scripting->descriptor);
        scripting->descriptor = nullptr;
    }
    const DescriptorSuite* suite = GetDescriptorSuite();
    Descriptor descriptor = nullptr;
    if (suite->make == nullptr || suite->make(&descriptor) != 0 || descriptor == nullptr)
        return;
    if (suite->putData != nullptr &&
        suite->putData(descriptor, descriptorKey_, static_cast<std::int32_t>(text.size() + 1), text.c_str()) == 0) {
        HostHandle handle = nullptr;
        if (suite->asHandle != nullptr && suite->asHandle(descriptor, &handle) == 0) {
            scripting->descriptor = handle;
            scripting->recordInfo = kDialogOptional;
        }
    }
    if (suite->free != nullptr)
        suite->free(descriptor);
}

// ---- The entry ----

namespace {

FilterPlugin* libraryObject = nullptr;

// An editor may unload the library while the object lives (after the about box, or without a
// finish step): its message endpoint and any blocks go with it.
__attribute__((destructor)) void DeleteLibraryObject()
{
    delete libraryObject;
    libraryObject = nullptr;
}

} // namespace

} // namespace NS_PSFILTER

extern "C" __attribute__((visibility("default"))) void PluginMain(std::int16_t selector, void* record,
                                                                  std::intptr_t* data, std::int16_t* result)
{
    using namespace NS_PSFILTER;
    if (result == nullptr)
        return;
    try {
        if (libraryObject == nullptr) {
            libraryObject = new MVMorvaneFilter();
            *result = libraryObject->Setup(selector, record);
        }
        if (*result == kResultOk)
            *result = libraryObject->Dispatch(selector, record, data);
        if (*result > 0) {
            const std::uintptr_t owner = libraryObject->GetHostWindow();
            ShowErrorBox(libraryObject->GetErrorText(*result), owner);
        }
        if (selector == filterhost::kSelectorFinish || *result != kResultOk) {
            delete libraryObject;
            libraryObject = nullptr;
        }
    } catch (...) {
        // Nothing may leave the entry into the host.
        *result = kErrorUnknown;
        delete libraryObject;
        libraryObject = nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) const void* MorvanePluginResource(filterhost::FourCC type,
                                                                                  std::int32_t id, std::size_t* size)
{
    return NS_PSFILTER::PluginResource(type, id, size);
}

// Lets a host that wants to see the errors itself (a test host) take the error box; null
// gives the desktop's own box back.
extern "C" __attribute__((visibility("default"))) void MorvanePluginSetErrorBox(
    void (*box)(const char* title, const char* text, std::uintptr_t owner))
{
    if (box == nullptr) {
        NS_PSFILTER::SetErrorBox({});
        return;
    }
    NS_PSFILTER::SetErrorBox([box](std::string_view title, std::string_view text, std::uintptr_t owner) {
        box(std::string(title).c_str(), std::string(text).c_str(), owner);
    });
}
