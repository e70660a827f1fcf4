// The program's application object: the framework application with the program's identity,
// folders, libraries, settings keys, accelerators and main window; the one open document
// (four step images, the faces with one record each, the live retouch records, the undo
// histories and the steps), the work thread that does the document's long work, the
// manager of the adjustment presets, and the program's side of a filter run (FilterApp).
// The tools join it as they arrive.
//
// The document belongs to the window thread. The work thread touches it only while the window
// thread waits for one of its requests; the image view's preview thread reads the faces,
// their view copies and the live records (these only through their locks) while no request
// runs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/adjust_param.h"
#include "app/filter_app.h"
#include "app/history.h"
#include "app/main_window.h"
#include "app/plugin_data.h"
#include "app/presets_manager.h"
#include "app/work_thread.h"
#include "face/face_array.h"
#include "face/face_detection.h"
#include "face/step_callback.h"
#include "foundation/process_objects.h"
#include "foundation/selected_region.h"
#include "foundation/xml_file.h"
#include "imagefile/image_file.h"
#include "imageprocess/color_profile.h"
#include "imageview/face_point_tool.h"
#include "imageview/blemish_tool.h"
#include "imageview/croper.h"
#include "imageview/key_point_tool.h"
#include "imageview/magnifier.h"
#include "imageview/navigator.h"
#include "imageview/pair_brush_tool.h"
#include "uiframework/calvero_app.h"
#include "uiframework/dpi_aware_image.h"

namespace CVCTRL {
class CProgressWnd;
}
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

class CMVMorvaneApp : public CVCTRL::CCalveroApp, public CAdjustmentPresetsManager, public NS_PSFILTER::FilterApp {
public:
    // One face's record, parallel to the face list (index i belongs to face i).
    struct FACEDATA {
        FACEDATA();
        ~FACEDATA();
        // 1 once the user painted this face's mask; its face region is then never rebuilt.
        std::int32_t maskEdited = 0;
        // The face scaled by min(1, view zoom); it carries the factor it was made at.
        CFace viewFace;
        HISTORY_LIST makeoverHistory;
        HISTORY_LIST reshapeHistory;
        CVCTRL::IMGWND_TOOL::CFacePointTool facePointTool;
    };

    // Tool-toggle commands read by the document.
    static constexpr UINT kBlemishToggle = 211;
    static constexpr UINT kRedEyeToggle = 212;
    static constexpr UINT kSkinBrushToggle = 213;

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
    // A second start's command line: brings the main window forward and, once the second
    // start has its answer, has it open the first file named (WM_APP_OPEN_FIRST_FILE).
    // Refused without a main window, in a filter run, and for the filter plug-in's form ("|").
    bool OpenFromOtherInstance(const CVCTRL::CommandLine& commandLine) override;
    // The display went away: the photo's changes are let go unsaved (nothing may be written
    // over the user's photo unasked), so the close that ends the program asks nothing.
    void DropUnsavedChanges() override { ClearModified(); }
    void OnFileRenamed(const std::string& from, const std::string& to) override;
    // The open photo's file among the files to be turned: the question about its unsaved
    // changes, before the file changes. Yes saves them over the file as it still is (false when
    // that save did not happen), No lets them go, Cancel keeps document and files as they are
    // (false). Either way the read after the turn asks nothing again.
    bool OnFilesChanging(const std::vector<std::string>& paths) override;
    // The open photo's file among them: the document is read again from the file (the open's
    // question first when it has unsaved changes not asked about before the change). A
    // document that stays (Cancel, a work that has not settled) is never written over that
    // file: Save goes to a new file.
    void OnFilesChanged(const std::vector<std::string>& paths, bool readAgain) override;

    // The filter run's pixels: the host's layer into the imported image (in the working
    // profile, from the host's profile or sRGB), and the retouched result back into the output
    // block, only where it changed.
    bool ImportHostImage(const NS_PSFILTER::ExchangeImage& block, std::uint32_t profileSize,
                         const std::uint8_t* profile) override;
    bool ExportHostImage(NS_PSFILTER::ExchangeImage& block) override;

    // Switches off, by sending its command to the main window, every toggle that is on except
    // the given one (0: all of them).
    void ReleaseOtherToggles(UINT command);

    void SetupImageCaches() override;
    void ReleaseImageCaches() override;

    // The seven image tools, made once while the main window is made and deleted after it.
    virtual void CreateTools();
    virtual void DestroyTools();
    // The settings the tools keep (the crop ratios, the brush's two sets) handed to the tools
    // once the settings are read, and taken back before they are written.
    void HandSettingsToTools();
    void TakeSettingsFromTools();
    // The adjustment presets of the presets folder, loaded before the settings so that the
    // default preset they name can be checked against them.
    virtual void LoadPresets();

    // Save over the opened file (its own format), or Save As when it cannot be written back;
    // and the modified flag.
    virtual void SaveImage();
    virtual bool IsModified() const { return m_modified != 0; }
    // Before the photo goes (another photo opened, File > Close, the window closed): with
    // changes not saved, asks whether to save them. Yes saves, and true only when that save
    // left nothing unsaved; No lets the changes go (true); Cancel keeps everything (false).
    bool AskToSaveChanges();
    // The preview function the main window installs on its views while a photo is shown.
    CVCTRL::ImageWndPreviewFunc m_viewPreviewFunction = &CMVMorvaneApp::RenderViewRegion;

    // ---- the document: step images and faces ----

    // The step image (0..3), read back from its spill file first when it was spilled; any
    // thread while the window thread waits.
    CImageDataInfo* GetStepImage(std::int32_t index);
    // Step image 2 in step 4; else step image 1 when valid, else step image 0.
    CImageDataInfo* GetStepBaseImage(std::int32_t step);
    // Frees one step image the current step does not need by writing it to its spill file.
    bool SpillStepImages(std::size_t requested) override;
    bool SpillStepImage(std::int32_t index);
    void ReloadStepImage(std::int32_t index);
    void DeleteSpillFile(std::int32_t index);
    // Step image `index` (2 or 3) becomes `base` without a copy: it shares base's pixels
    // until one of them is written. Left as it was when base holds no pixels.
    CImageDataInfo& ShareStepImage(std::int32_t index, CImageDataInfo& base);
    std::filesystem::path SpillFilePath(std::int32_t index) const;
    // Hands images to the main window's display area; 0 without a main window or a valid
    // display image.
    int SetViewImages(CImageDataInfo* display, const CImageDataInfo* previewSource, const CImageDataInfo* before);
    void BuildFaces();
    // Builds one face from six key points; true when it was added.
    bool AddFaceFromKeyPoints(std::int32_t profile, std::int32_t mouthOpen, const LandmarkPoint* keyPoints);
    int SelectFace(std::int32_t index);
    void FocusFace(CFace* face);
    void DeleteCurrentFace();
    void CloseImage();
    CFace* GetCurrentFace() const;
    FACEDATA* GetCurrentFaceData() const;
    // The main image view's zoom (1 without one).
    double GetViewZoom();
    // Live records copied under both records' locks; single fields written under the live
    // record's lock.
    void CopyLiveMakeover(ADJUST_PARAM_MAKEOVER& target);
    void CopyLiveReshape(ADJUST_PARAM_RESHAPE& target);
    void SetMakeoverValues(const MAKEOVER_VALUES& values, std::int32_t controlId);
    void SetReshapeValues(const RESHAPE_VALUES& values, std::int32_t controlId);

    // ---- steps ----

    int PreviousStep(int skip);
    int NextStep(int skip);
    int GoToStep(int step);
    void LeaveStep();
    void EnterStep();
    // Marks the document modified (caption "*", top-bar buttons) when it is not and the step
    // is above minStep.
    void SetModified(int minStep = 0);
    void ClearModified();
    // The accelerator table of the current step and mode, made again.
    void RebuildAccelerators();

    // ---- work thread and progress ----

    CWorkThread& GetWorkThread() { return m_workThread; }
    void StartWorkThread() override;
    void StopWorkThread() override;
    virtual void ShowProgressAndWait();
    virtual void SetProgressStage(std::int32_t stage);
    virtual std::int32_t NextProgressStage();
    virtual void SetProgressPos(std::int32_t position, std::int32_t range);
    // Waits for `done`: blocks on it for up to `milliseconds`, then shows the progress window
    // (never without a main window) and keeps waiting.
    void WaitForWork(int milliseconds);
    // The plug-in data of a filter run in the data folder's "plugin-data": saved for the next
    // run on the same host document, loaded (false: no face came back).
    virtual bool SavePluginData();
    virtual bool LoadPluginData();
    // A face read back from the plug-in data, with its record; it becomes the current face.
    void AddLoadedFace(std::unique_ptr<CFace> face, const PLUGIN_FACE_RECORD& record);
    // The first document of a filter run: the earlier run's faces when the host document is
    // the same, else a detection on the host's layer; then step 2 (faces) or 1.
    void StartFilterDocument();

    // ---- processing ----

    bool OpenImage(const std::string& path, bool fromBrowser);
    // The open without its question about unsaved changes: the document goes, whatever it holds.
    bool ReadImage(const std::string& path, bool fromBrowser);
    // Whether the name ends in an extension the program opens.
    static bool IsOpenableName(const std::string& path);
    bool ExportImage(const char* path, const CVCTRL::SAVE_OPTIONS* options);
    // Step -1: the current step. False when the work failed (a temporary image could not be
    // made); the destination may then be partly written.
    bool ProcessImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t step, double scale,
                      std::int32_t x, std::int32_t y, bool withProgress);
    bool ApplyBlemishes(CImageDataInfo& destination, const CImageDataInfo& source, double scale, std::int32_t x,
                        std::int32_t y);
    // The image view's preview function and the skin-mask brush's drawing callback.
    static void RenderViewRegion(CVCTRL::CImageWnd* view, CImageDataInfo* destination, const CImageDataInfo* source,
                                 double scale, int x, int y, const CImageDataInfo* fullSource);
    static void ApplyPairBrush(CVCTRL::IMGWND_TOOL::CBrushTool* tool, CImageDataInfo* destination,
                               const CImageDataInfo* source, CSelectedRegion* region, int x, int y);
    // Runs the image view's preview once (when it shows an image and no request runs).
    void RunViewPreview();

    // ---- undo ----

    void PushHistory(std::int32_t step);
    bool CanUndo();
    bool CanRedo();
    void Undo();
    void Redo();

    // ---- presets ----

    int CreatePreset(const std::string& name, UniqueID* newId) override;
    bool EditPreset(CAdjustmentPreset& preset) override;
    int RemovePresets(const std::vector<UniqueID>& ids) override;
    int ImportPresets() override;
    bool ApplyPreset(const UniqueID& id) override;
    void ResetAdjustments() override;
    void UpdatePresetButtons();

    bool IsToggleOn(UINT command) const;

    // ---- commands ----

    // Every command of the program: refused while the view shows the unprocessed photo; the
    // main window takes the focus and the framework sees it first.
    void OnAppCommand(UINT command) override;
    void ToggleBlemishTool();
    void ToggleRedEyeTool();
    void ToggleSkinMaskBrush();
    void SoftenSkinMask();
    void RecalculateSkinMask();
    // Undo and redo while the skin-mask brush is on: the brush's mask and the copy from
    // before the last soften or recalculate change places.
    void SwapSkinMaskUndo();
    // The save options, then the file; the document takes the new file unless saved as a copy.
    // toNewFile (Save of a file that cannot take the retouched photo): the file dialog opens in
    // the photo's folder with a name not taken there.
    void SaveImageAs(bool toNewFile = false);
    // Whether Save As may write to the chosen path: always, unless it is the opened file and that
    // file would lose what it holds beyond the picture, or was changed on disk since it was
    // read; then the question saying what, with No as the default, answered Yes.
    bool MayWriteOverOpenedFile(const std::string& path);
    // The question before the photo is written to its file at `path` that changed on disk or is
    // gone since the photo was read; true when answered Yes.
    bool AskAboutFileSinceRead(ImageFile::FileSinceRead since, const std::string& path);
    // The local help page ("skin_mask": the skin-mask page), else the online help.
    void ShowHelp(const char* topic);
    // The batch dialog, with the files as its input list (null: none); its settings are
    // written to "batch.xml" whatever its answer.
    void RunBatch(const std::vector<std::string>* files);
    // The name Save As proposes: the document's file name without its extension, with the
    // options' prefix and suffix joined by "-".
    static std::string ProposeSaveName(const std::string& documentPath, const std::string& prefix,
                                       const std::string& suffix);
    // The overwrite question with its check box for not asking again (the flag).
    virtual int AskWithCheckBox(const std::string& text, UINT flags, std::int32_t* flag);
    // The size of the image the main view shows (the step's base image without a view).
    void ShownImageSize(std::int32_t& width, std::int32_t& height);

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
    // The question's own "Don't ask me again" of a save over a PNG that loses its metadata chunks.
    std::int32_t m_dontAskPngMetadataLoss = 0;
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
    // dialog.
    XmlElementPtr m_batchSettings;

    FACE_DETECT_SCALE m_faceScale;

    // The document.
    CImageDataInfo m_stepImages[4];
    std::int32_t m_spilled[4] = {};
    std::vector<FACE_DETECT_RESULT> m_detections;
    // The faces of m_detections fitted ahead with the photo read at start (the fit's result and
    // the face, one to a detection), taken by the next BuildFaces; empty otherwise.
    std::vector<std::pair<int, std::unique_ptr<CFace>>> m_prefittedFaces;
    CFaceArray m_faces;
    std::vector<std::unique_ptr<FACEDATA>> m_faceData;
    ADJUST_PARAM_MAKEOVER m_makeover;
    std::int32_t m_makeoverControl = 0;
    ADJUST_PARAM_RESHAPE m_reshape;
    std::int32_t m_reshapeControl = 0;
    std::int32_t m_profileFace = 0;
    ImageFile::IMAGE_FILE_DATA m_fileData;
    std::string m_lastSaveFolder;
    // The images of the export (the full output, its converted copy and the host input copy)
    // and the host's transparency mask are the filter exchange's (FilterApp).
    // The skin-mask brush's undo copy of the face mask (the brush commands keep it).
    CSelectedRegion m_skinMaskUndo;
    // The host document's colour profile in a filter run.
    ImageProcess::ColorProfile::Profile m_hostProfile;
    // A copy of step image 0 while the blemish tool is on; the copy of the face's skin region
    // the skin-mask brush edits.
    CImageDataInfo m_blemishImage;
    CSelectedRegion m_skinMaskRegion;
    // Set by the first save of the document; Save then no longer asks before overwriting.
    std::int32_t m_savedOnce = 0;
    // The document's path when its unsaved changes were asked about before its file was
    // changed (OnFilesChanging); the read that follows the change does not ask again.
    std::string m_askedBeforeChange;

    // Steps.
    std::int32_t m_previousStep = -1;
    std::int32_t m_highestStep = 0;
    std::int32_t m_modified = 0;
    std::int32_t m_stepLayout = 2;


    // The image tools (null outside the main window's life): the before and after views'
    // navigators, the crop tool (its ratio list), the key-point tool, the magnifier, the
    // blemish tool and the skin-mask brush.
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CNavigator> m_beforeNavigator;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CNavigator> m_afterNavigator;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CCroper> m_croper;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CKeyPointTool> m_keyPointTool;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CMagnifier> m_magnifier;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CBlemishTool> m_blemishTool;
    std::unique_ptr<CVCTRL::IMGWND_TOOL::CPairBrushTool> m_pairBrush;

    // The skin and icon pictures the windows draw, handed to the framework at start-up.
    CVCTRL::CImageCache m_skinCache;
    CVCTRL::CImageCache m_iconCache;

private:
    bool MakeoverFromArea(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                          const std::vector<CFace*>& faces, const std::vector<const ADJUST_PARAM_MAKEOVER*>& records,
                          StepCallback next, TileProgressCallback position);
    CVCTRL::CImageWnd* GetMainImageView() const;
    void MarkToolEntry(UINT command, bool check);
    void EnableAdjustSections(bool enable);
    void SetBlemishViewImages();
    void HandRegionToBrush(const CSelectedRegion& region);
    void CloseDocumentForExit();
    void ResetLiveRecords();
    void AddFaceRecord();
    void ReplaceMakeoverInStep4();
    void UpdateViewCopy(std::int32_t index, double factor);
    // Undo (-1) and redo (1): the current face's history of the step moved, the live record
    // and the step page following it.
    void MoveHistory(int delta);

    std::unique_ptr<IMainWindow> m_mainWindow;
    std::unique_ptr<CVCTRL::CProgressWnd> m_progressWnd;
    CWorkThread m_workThread{*this};

public:
    // The make-over of the faces' whole area, made once while a tiled request runs, so that
    // every tile takes its part of one result: the make-over reads around each face as far
    // as its stages need, which a tile's edge would otherwise cut (work thread only).
    struct MAKEOVER_AREA {
        bool active = false;
        bool made = false;
        IntRect rect;
        CImageDataInfo image;
    };
    MAKEOVER_AREA m_makeoverArea;
    // Set while a work request runs: previews wait for it.
    std::atomic<int> m_requestRunning{0};
};

// The progress callbacks handed to the processing routines: forward to the application.
void ReportProgressPos(std::uint32_t position, std::uint32_t range);
void ReportNextStage();

// The process's application (null while none lives).
CMVMorvaneApp* GetMorvaneApp();

// Adds the application object to the program's process-wide objects, ahead of the
// foundation's (which it adds after it): built into `app`, released by resetting it.
void AddProgramProcessObjects(ProcessObjects& objects, std::unique_ptr<CMVMorvaneApp>& app);
