// The program's application object: the framework application with the program's identity,
// folders, libraries, settings keys, accelerators and main window, and the program's side of
// a filter run (FilterApp). The document, the work thread, the tools and the presets join it
// as they arrive.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/filter_app.h"
#include "app/main_window.h"
#include "face/face_detection.h"
#include "foundation/process_objects.h"
#include "foundation/xml_file.h"
#include "imageprocess/color_profile.h"
#include "uiframework/calvero_app.h"

// The two setting sets of the skin-mask brush, as stored under "tool_options": size,
// feather, flow, opacity, auto-mask and the erase flag.
struct PAIR_BRUSH_SETTINGS {
    std::int32_t size = 20;
    std::int32_t feather = 100;
    std::int32_t flow = 100;
    std::int32_t opacity = 100;
    std::int32_t autoMask = 0;
    std::int32_t erase = 0;
    bool operator==(const PAIR_BRUSH_SETTINGS&) const = default;
};

class CMVMorvaneApp : public CVCTRL::CCalveroApp, public NS_PSFILTER::FilterApp {
public:
    // Commands of the three tools that stay on until switched off.
    static constexpr UINT kToggleCommands[] = {211, 212, 213};
    // The filter exchange's mode of a run with the program's window.
    static constexpr int kFilterRun = NS_PSFILTER::kModeFilter;

    CMVMorvaneApp();
    ~CMVMorvaneApp() override;

    // The main window's maker (set by the program before start-up).
    static void SetMainWindowFactory(MainWindowFactory factory);
    IMainWindow* GetMainWindow() { return m_mainWindow.get(); }

    bool CanUseFileCommands() override { return m_filterMode != kFilterRun; }
    bool CanInstallPlugin() override { return true; }
    bool CanRunBatch() override { return true; }
    bool LoadConfig(const TiXmlElement* settings) override;
    bool SaveConfig(TiXmlElement* settings) override;
    bool CreateMainWindow() override;
    int DestroyMainWindow() override;
    void SetupFolders() override;
    void SetupTitle() override;
    bool InitLibraries() override;
    void LoadAccelerators() override;
    void OnDisplayCommand(UINT command) override;
    // A second start's command line: brings the main window forward and has it open the first
    // file named (WM_APP_OPEN_FIRST_FILE, sent, so the second start waits for the open).
    // Refused without a main window, in a filter run, and for the filter plug-in's form ("|").
    bool OpenFromOtherInstance(const std::string& commandLine) override;

    // The filter run's pixels: the host's layer into the imported image (in the working
    // profile, from the host's profile or sRGB), and the retouched result back into the output
    // block, only where it changed.
    bool ImportHostImage(const NS_PSFILTER::ExchangeImage& block, std::uint32_t profileSize,
                         const std::uint8_t* profile) override;
    bool ExportHostImage(NS_PSFILTER::ExchangeImage& block) override;

    // Switches off, by sending its command to the main window, every toggle that is on except
    // the given one (0: all of them).
    void ReleaseOtherToggles(UINT command);

    // Seams of the parts still to come: the seven image tools and the two preset
    // collections (adjustment and batch presets).
    virtual void CreateTools() {}
    virtual void DestroyTools() {}
    virtual void LoadPresets() {}

    // The step (0 none, 1 key points, 2 face points, 3 make-over, 4 reshape).
    std::int32_t m_step = 0;
    std::string m_documentName;

    std::filesystem::path m_presetsFolder;
    std::string m_presetExtension;
    std::filesystem::path m_batchSettingsPath;

    // Settings of the program.
    std::filesystem::path m_lastOpenFolder;
    std::vector<std::string> m_browserFolders;
    std::int32_t m_dontAskOverwrite = 0;
    std::int32_t m_displayMode = 0;
    std::int32_t m_bottomPanelHeight = 120;
    std::int32_t m_bottomPanelDock = 1;
    std::string m_lastHostDocName;
    std::int32_t m_lastHostDocWidth = 0;
    std::int32_t m_lastHostDocHeight = 0;
    // The crop tool's custom ratios (width, height), the newest first, as the tool keeps them;
    // handed to the tool when it is made.
    std::vector<std::pair<double, double>> m_cropRatios;
    // The skin-mask brush's paint and eraser sets.
    std::array<PAIR_BRUSH_SETTINGS, 2> m_brushSets;
    // The root element of "batch.xml" as read at start (null without one), for the batch
    // dialog, and the preset keys of the settings as read, written back as they came until
    // the preset manager takes them.
    XmlElementPtr m_batchSettings;
    std::vector<XmlElementPtr> m_presetKeys;

    FACE_DETECT_SCALE m_faceScale;

    // The host document's colour profile in a filter run.
    ImageProcess::ColorProfile::Profile m_hostProfile;
    // The host's layer as imported: the document's first step image takes it.
    CImageDataInfo m_hostImportImage;

private:
    std::unique_ptr<IMainWindow> m_mainWindow;
};

// The process's application (null while none lives).
CMVMorvaneApp* GetMorvaneApp();

// Adds the application object to the program's process-wide objects, ahead of the
// foundation's (which it adds after it): built into `app`, released by resetting it.
void AddProgramProcessObjects(ProcessObjects& objects, std::unique_ptr<CMVMorvaneApp>& app);
