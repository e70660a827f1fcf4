#include "app/morvane_app.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

#include "app/batch_features.h"
#include "app/preset.h"
#include "face/face_step_image.h"
#include "platform/window/window.h"
#include "uiframework/progress_wnd.h"

namespace {

std::mutex g_factoryMutex;
MainWindowFactory& Factory()
{
    static auto* factory = new MainWindowFactory; // lives until the process ends
    return *factory;
}

std::atomic<CMVMorvaneApp*> g_morvaneApp{nullptr};

constexpr const char* kDisplayModes[] = {"simple", "lbra", "ubda"};

void Add(TiXmlElement* parent, XmlElementPtr child)
{
    if (child)
        parent->LinkEndChild(child.release());
}

// The number a text begins with (after blanks); false when it has none.
bool ReadNumber(const std::string& text, double& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start;
}

// A side of a custom crop ratio as the settings file keeps it: six decimals ("%f"), and a
// float in the crop tool. The side is taken as its six-decimal text reads, so that what is
// read is what the next save writes; none when that is not positive or no float holds it.
std::optional<double> StorableRatioSide(double side)
{
    if (!(side > 0) || side > std::numeric_limits<float>::max())
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%f", side);
    const double stored = std::strtod(text, nullptr);
    return stored > 0 ? std::optional<double>(stored) : std::nullopt;
}

void ReadBrushSet(const TiXmlElement* element, PAIR_BRUSH_SETTINGS& set)
{
    if (!element)
        return;
    set.size = GetXmlElementInt(element->FirstChildElement("size"), set.size, 1, 100);
    set.feather = GetXmlElementInt(element->FirstChildElement("feather"), set.feather, 0, 100);
    set.flow = GetXmlElementInt(element->FirstChildElement("flow"), set.flow, 1, 100);
    set.opacity = GetXmlElementInt(element->FirstChildElement("opacity"), set.opacity, 0, 100);
    set.autoMask = GetXmlElementBool(element->FirstChildElement("auto_mask"), set.autoMask != 0) ? 1 : 0;
}

XmlElementPtr WriteBrushSet(const char* name, const PAIR_BRUSH_SETTINGS& set)
{
    auto element = std::make_unique<TiXmlElement>(name);
    Add(element.get(), NewXmlIntElement(set.size, "size"));
    Add(element.get(), NewXmlIntElement(set.feather, "feather"));
    Add(element.get(), NewXmlIntElement(set.flow, "flow"));
    Add(element.get(), NewXmlIntElement(set.opacity, "opacity"));
    Add(element.get(), NewXmlBoolElement(set.autoMask != 0, "auto_mask"));
    return element;
}

} // namespace

CMVMorvaneApp* GetMorvaneApp() { return g_morvaneApp.load(); }

void AddProgramProcessObjects(ProcessObjects& objects, std::unique_ptr<CMVMorvaneApp>& app)
{
    objects.Add("application", [&app] { app = std::make_unique<CMVMorvaneApp>(); }, [&app] { app.reset(); });
    AddFoundationProcessObjects(objects);
}

CMVMorvaneApp::CMVMorvaneApp()
    : CCalveroApp("Orvessa", "MV Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013)
{
    // A run that ends before the filter exchange finished reports a cancel.
    m_exitCode = -128;
    for (UINT command : kToggleCommands)
        m_toggleCommands[static_cast<std::uint16_t>(command)] = 0;
    m_brushSets[1].erase = 1;
    presets = std::make_unique<CPresets>();
    m_makeover.values.Reset();
    // This program's batch has neither the mode choice nor the basic and metadata edits.
    CVCTRL::SetBatchFeatures(CVCTRL::BATCH_FEATURE_NO_MODE | CVCTRL::BATCH_FEATURE_NO_BASIC_EDIT |
                             CVCTRL::BATCH_FEATURE_NO_METADATA);
    g_morvaneApp.store(this);
    SetStepImageHook([](std::int32_t step) -> const CImageDataInfo* {
        CMVMorvaneApp* app = GetMorvaneApp();
        if (!app || step < 0 || step > 3)
            return nullptr;
        const CImageDataInfo* image = app->GetStepImage(step);
        return image && image->IsValid() ? image : nullptr;
    });
}

CMVMorvaneApp::~CMVMorvaneApp()
{
    // A window left by a run that never reached ExitInstance goes first, as there: its views'
    // tools point into the faces. The pictures' caches are this object's and are let go with it.
    if (m_mainWindow) {
        SetMainWnd(nullptr);
        m_mainWindow.reset();
    }
    ReleaseImageCaches();
    m_workThread.Stop();
    SetStepImageHook(nullptr);
    CloseDocumentForExit();
    CMVMorvaneApp* self = this;
    g_morvaneApp.compare_exchange_strong(self, nullptr);
}

void CMVMorvaneApp::CloseDocumentForExit()
{
    for (std::int32_t index = 0; index < 4; ++index)
        DeleteSpillFile(index);
    m_faceData.clear();
    m_faces.RemoveAll();
}

void CMVMorvaneApp::SetMainWindowFactory(MainWindowFactory factory)
{
    std::lock_guard<std::mutex> hold(g_factoryMutex);
    Factory() = std::move(factory);
}

void CMVMorvaneApp::SetupFolders()
{
    CCalveroApp::SetupFolders();
    m_presetExtension = ".mvqp";
    extension = m_presetExtension;
    if (m_userDataFolder.empty())
        return;
    m_presetsFolder = m_userDataFolder / "presets";
    folder = m_presetsFolder;
    std::error_code error;
    std::filesystem::create_directories(m_presetsFolder, error);
    std::filesystem::create_directories(m_batchPresetsFolder, error);
    m_batchSettingsPath = m_userDataFolder / "batch.xml";
}

void CMVMorvaneApp::LoadPresets()
{
    if (presets && !m_presetsFolder.empty())
        presets->LoadPresets(m_presetsFolder, m_presetExtension);
}

void CMVMorvaneApp::SetupTitle()
{
    m_localAppName.clear();
    m_localTitle.clear();
    std::string text;
    if (!DictionaryDefines("IDS_LOCAL_APPNAME", text))
        return;
    m_localAppName = text;
    if (DictionaryDefines("IDS_LOCAL_EDITION_ZENTOR", text))
        m_localTitle = m_localAppName + " - " + text;
}

bool CMVMorvaneApp::InitLibraries()
{
    // Bound first: binding starts the library reading its models on a thread of its own, the
    // longest part of the way to a photo's faces, while the other libraries start. Without the
    // face library detection finds nothing; the program runs all the same.
    LoadNivraLibrary(m_faceScale);
    return CCalveroApp::InitLibraries();
}

// Accelerators -----------------------------------------------------------------------------

void CMVMorvaneApp::LoadAccelerators()
{
    using platform::ACCEL;
    using platform::FCONTROL;
    using platform::FSHIFT;
    using platform::FVIRTKEY;
    const auto add = [this](std::uint8_t flags, UINT key, UINT command) {
        m_accelerators.push_back(ACCEL{static_cast<std::uint8_t>(FVIRTKEY | flags), static_cast<std::uint16_t>(key),
                                       static_cast<std::uint16_t>(command)});
    };
    const bool filterRun = m_filterMode == kFilterRun;
    add(0, VK_F1, 400);
    if (!filterRun)
        add(FCONTROL, 'O', 100);
    if (m_step > 0) {
        if (filterRun) {
            add(FCONTROL, 'S', 108);
            add(FCONTROL | FSHIFT, 'S', 108);
            add(0, VK_RETURN, 108);
            add(0, VK_ESCAPE, 109);
        } else {
            add(FCONTROL, 'S', 102);
            add(FCONTROL | FSHIFT, 'S', 103);
        }
    }
    if (m_step == 3 || m_step == 4) {
        add(FCONTROL, 'Z', 200);
        add(FCONTROL, 'Y', 201);
        add(0, VK_F5, 202);
        add(0, 'P', 204);
        add(FCONTROL, 'P', 205);
    }
    if (m_step == 3) {
        add(0, 'B', 211);
        add(0, 'E', 212);
        add(0, 'S', 213);
    }
}

void CMVMorvaneApp::ReleaseOtherToggles(UINT command)
{
    const HWND main = GetMainHwnd();
    if (!main)
        return;
    // In command order, so that the windows see the same sequence every time.
    std::vector<std::uint16_t> on;
    for (const auto& [id, value] : m_toggleCommands)
        if (value != 0 && id != command)
            on.push_back(id);
    std::sort(on.begin(), on.end());
    for (std::uint16_t id : on)
        platform::SendMessage(main, WM_COMMAND, id, 0);
}

void CMVMorvaneApp::OnDisplayCommand(UINT command)
{
    IMainWindow* window = m_mainWindow.get();
    if (!window || !window->HasZoomableView())
        return;
    if (command <= 302) {
        const int layout = static_cast<int>(command - 300);
        if (window->GetDisplayLayout() != layout)
            window->SetDisplayLayout(layout);
    } else if (command <= 305) {
        window->SetViewZoom(static_cast<int>(command - 303));
    } else {
        window->ZoomViewStep(command == 306);
    }
}

bool CMVMorvaneApp::OpenFromOtherInstance(const CVCTRL::CommandLine& commandLine)
{
    const HWND main = GetMainHwnd();
    const auto plugInForm = [](const std::string& text) { return text.find('|') != std::string::npos; };
    if (!main || !platform::IsWindow(main) || m_filterMode != 0 || plugInForm(commandLine.text) ||
        (commandLine.arguments && std::any_of(commandLine.arguments->begin(), commandLine.arguments->end(), plugInForm)))
        return false;
    if (!platform::IsIconic(main))
        platform::ShowWindow(main, SW_MINIMIZE);
    platform::ShowWindow(main, SW_RESTORE);
    if (platform::IsWindowEnabled(main)) {
        std::vector<std::string> tokens, files;
        CCalveroApp::ReadCommandLine(tokens, files, commandLine, m_startFolder);
        // The open (and its question about unsaved changes) once the second start has its
        // answer. Further files are left: the program edits one photo at a time.
        RunAfterAnswer([this, tokens = std::move(tokens), files = std::move(files)] {
            m_tokenList = tokens;
            m_fileList = files;
            const HWND window = GetMainHwnd();
            if (!m_fileList.empty() && window && platform::IsWindow(window))
                platform::SendMessage(window, WM_APP_OPEN_FIRST_FILE, 0, 0);
        });
    }
    return true;
}

// Main window ------------------------------------------------------------------------------

bool CMVMorvaneApp::CreateMainWindow()
{
    CreateTools();
    LoadPresets();
    LoadSettings();
    if (const int result = Begin(m_versionText, m_userDataFolder, m_lpCmdLine); result != NS_PSFILTER::kResultOk) {
        m_exitCode = static_cast<std::int16_t>(result);
        return false;
    }
    if (m_filterMode == NS_PSFILTER::kModeAbout) {
        // The host's window is not one of ours, so the box stands on its own; the run ends
        // when it closes.
        ShowAbout(0);
        m_exitCode = 0;
        return false;
    }
    if (m_filterMode == kFilterRun && !m_hostDocName.empty())
        m_documentName = m_hostDocName;
    MainWindowFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_factoryMutex);
        factory = Factory();
    }
    if (!factory)
        return false;
    HandSettingsToTools();
    m_mainWindow = factory(m_filterMode != kFilterRun);
    if (!m_mainWindow || !m_mainWindow->GetWnd())
        return false;
    m_mainWindow->SetPreviewFunction(m_viewPreviewFunction);
    SetMainWnd(m_mainWindow->GetWnd());
    if (!m_mainWindow->CreateMainWnd(m_mainWndRect, m_productName, 0))
        return false;
    UpdateCaption(m_documentName, false);
    if (m_filterMode == kFilterRun)
        StartFilterDocument();
    else
        ShowMainWindow();
    return true;
}

int CMVMorvaneApp::DestroyMainWindow()
{
    if (m_mainWindow) {
        SetMainWnd(nullptr);
        m_mainWindow.reset();
    }
    DestroyTools();
    // The exchange delivers only a result the user confirmed (exit code 0).
    const std::int16_t result = End(m_exitCode == 0);
    if (m_exitCode == 0)
        m_exitCode = result;
    // The cancel code is the plug-in's to read; a run of the program's own that had its main
    // window ends in order with 0, which is what a launcher or a script takes for success.
    if (m_filterMode == NS_PSFILTER::kModeNone && m_mainWindowCreated)
        m_exitCode = 0;
    return result;
}

// Settings keys of the program -------------------------------------------------------------

bool CMVMorvaneApp::LoadConfig(const TiXmlElement* settings)
{
    m_batchSettings = m_batchSettingsPath.empty() ? nullptr : LoadXmlRootElement(m_batchSettingsPath);

    m_lastOpenFolder = m_picturesFolder.empty() ? m_desktopFolder : m_picturesFolder;
    m_displayMode = 0;
    m_bottomPanelHeight = 120;
    m_bottomPanelDock = 1;
    m_saveColorSpace = "sRGB IEC61966-2.1";
    m_browserFolders.clear();
    if (!settings)
        return false;

    std::string text;
    std::error_code error;
    if (GetXmlElementText(text, settings->FirstChildElement("last_open_path")) && !text.empty() &&
        std::filesystem::exists(text, error))
        m_lastOpenFolder = text;
    ReadSaveOptions(settings);
    m_dontAskOverwrite = GetXmlElementBool(settings->FirstChildElement("save_dont_ask_overwrite"), false) ? 1 : 0;
    m_dontAskPngMetadataLoss =
        GetXmlElementBool(settings->FirstChildElement("save_dont_ask_png_metadata_loss"), false) ? 1 : 0;
    m_displayMode = 0;
    if (GetXmlElementText(text, settings->FirstChildElement("display_mode")))
        for (int mode = 1; mode < 3; ++mode)
            if (text == kDisplayModes[mode])
                m_displayMode = mode;
    m_bottomPanelHeight = GetXmlElementInt(settings->FirstChildElement("bottom_panel_height"), 120, 120, 200);
    m_bottomPanelDock = GetXmlElementBool(settings->FirstChildElement("bottom_panel_dock"), true) ? 1 : 0;

    if (const TiXmlElement* ratios = settings->FirstChildElement("crop_custom_ratios")) {
        for (const TiXmlElement* ratio = ratios->FirstChildElement("ratio"); ratio;
             ratio = ratio->NextSiblingElement("ratio")) {
            if (!GetXmlElementText(text, ratio))
                continue;
            const auto colon = text.find(':');
            double width = 0, height = 0;
            if (colon == std::string::npos || !ReadNumber(text.substr(0, colon), width) ||
                !ReadNumber(text.substr(colon + 1), height))
                continue;
            const std::optional<double> storedWidth = StorableRatioSide(width);
            const std::optional<double> storedHeight = StorableRatioSide(height);
            if (!storedWidth || !storedHeight)
                continue;
            // As the crop tool takes a ratio: one it does not know goes to the front.
            const std::pair<double, double> pair{*storedWidth, *storedHeight};
            if (std::find(m_cropRatios.begin(), m_cropRatios.end(), pair) == m_cropRatios.end())
                m_cropRatios.insert(m_cropRatios.begin(), pair);
        }
    }

    if (const TiXmlElement* folders = settings->FirstChildElement("browser_folders"))
        for (const TiXmlElement* folder = folders->FirstChildElement("folder"); folder;
             folder = folder->NextSiblingElement("folder"))
            if (GetXmlElementText(text, folder))
                m_browserFolders.push_back(text);
    if (m_browserFolders.empty())
        m_browserFolders.push_back(m_lastOpenFolder.string());

    // The default preset, forgotten when it names no preset of the folder.
    ReadSettings(*settings);

    if (const TiXmlElement* host = settings->FirstChildElement("last_host_doc_info")) {
        const char* name = host->Attribute("name");
        m_lastHostDocName = name ? name : "";
        int value = 0;
        m_lastHostDocWidth = host->QueryIntAttribute("width", &value) == TIXML_SUCCESS ? value : 0;
        value = 0;
        m_lastHostDocHeight = host->QueryIntAttribute("height", &value) == TIXML_SUCCESS ? value : 0;
    }

    if (const TiXmlElement* tools = settings->FirstChildElement("tool_options")) {
        m_brushSets[0].autoMask = 1;
        m_brushSets[1].autoMask = 1;
        if (const TiXmlElement* brush = tools->FirstChildElement("skin_brush")) {
            ReadBrushSet(brush->FirstChildElement("brush"), m_brushSets[0]);
            ReadBrushSet(brush->FirstChildElement("eraser"), m_brushSets[1]);
        }
    }
    return true;
}

bool CMVMorvaneApp::SaveConfig(TiXmlElement* settings)
{
    if (!settings)
        return false;
    TakeSettingsFromTools();
    Add(settings, NewXmlTextElementW(m_lastOpenFolder.c_str(), "last_open_path"));
    WriteSaveOptions(settings);
    Add(settings, NewXmlBoolElement(m_dontAskOverwrite != 0, "save_dont_ask_overwrite"));
    Add(settings, NewXmlBoolElement(m_dontAskPngMetadataLoss != 0, "save_dont_ask_png_metadata_loss"));
    const int mode = m_displayMode == 1 || m_displayMode == 2 ? m_displayMode : 0;
    Add(settings, NewXmlTextElement(kDisplayModes[mode], "display_mode"));
    Add(settings, NewXmlBoolElement(m_bottomPanelDock != 0, "bottom_panel_dock"));
    Add(settings, NewXmlIntElement(m_bottomPanelHeight, "bottom_panel_height"));
    if (!m_cropRatios.empty()) {
        auto ratios = std::make_unique<TiXmlElement>("crop_custom_ratios");
        // From the last to the first, so that reading them back keeps their order.
        for (auto it = m_cropRatios.rbegin(); it != m_cropRatios.rend(); ++it) {
            char text[96];
            std::snprintf(text, sizeof text, "%f:%f", it->first, it->second);
            Add(ratios.get(), NewXmlTextElement(text, "ratio"));
        }
        Add(settings, std::move(ratios));
    }
    if (!m_browserFolders.empty()) {
        auto folders = std::make_unique<TiXmlElement>("browser_folders");
        for (const std::string& folder : m_browserFolders)
            Add(folders.get(), NewXmlTextElementW(folder.c_str(), "folder"));
        Add(settings, std::move(folders));
    }
    WriteSettings(*settings);
    if (m_filterMode == kFilterRun) {
        auto host = std::make_unique<TiXmlElement>("last_host_doc_info");
        host->SetAttribute("name", m_lastHostDocName.c_str());
        host->SetAttribute("width", m_lastHostDocWidth);
        host->SetAttribute("height", m_lastHostDocHeight);
        Add(settings, std::move(host));
    }
    auto tools = std::make_unique<TiXmlElement>("tool_options");
    auto brush = std::make_unique<TiXmlElement>("skin_brush");
    Add(brush.get(), WriteBrushSet("brush", m_brushSets[0]));
    Add(brush.get(), WriteBrushSet("eraser", m_brushSets[1]));
    Add(tools.get(), std::move(brush));
    Add(settings, std::move(tools));
    return true;
}
