// The application's image tools, its picture caches and the photo it shows while the document
// has not arrived.
#include <new>
#include <utility>

#include "app/morvane_app.h"
#include "imagefile/photo_reader.h"
#include "uiframework/ui_texts.h"

namespace {

using CVCTRL::IMGWND_TOOL::CBrushTool;

void CopyBrushSet(const PAIR_BRUSH_SETTINGS& from, CBrushTool::BRUSHSETTING& to)
{
    to.size = from.size;
    to.feather = from.feather;
    to.opacity = from.opacity;
    to.flow = from.flow;
    to.auto_mask = from.autoMask;
    to.erase = from.erase;
}

void CopyBrushSet(const CBrushTool::BRUSHSETTING& from, PAIR_BRUSH_SETTINGS& to)
{
    to.size = from.size;
    to.feather = from.feather;
    to.opacity = from.opacity;
    to.flow = from.flow;
    to.autoMask = from.auto_mask;
    to.erase = from.erase;
}

} // namespace

void CMVMorvaneApp::CreateTools()
{
    using namespace CVCTRL::IMGWND_TOOL;
    m_beforeNavigator = std::make_unique<CNavigator>();
    m_afterNavigator = std::make_unique<CNavigator>();
    m_croper = std::make_unique<CCroper>();
    m_keyPointTool = std::make_unique<CKeyPointTool>();
    m_magnifier = std::make_unique<CMagnifier>();
    m_blemishTool = std::make_unique<CBlemishTool>();
    m_pairBrush = std::make_unique<CPairBrushTool>();
    // The brush starts with its paint set, the eraser set marked as erasing.
    m_pairBrush->m_paintSetting = {};
    m_pairBrush->m_eraserSetting = {};
    m_pairBrush->m_eraserSetting.erase = 1;
    m_pairBrush->UsePaintBrush();
}

void CMVMorvaneApp::DestroyTools()
{
    m_beforeNavigator.reset();
    m_afterNavigator.reset();
    m_croper.reset();
    m_keyPointTool.reset();
    m_magnifier.reset();
    m_blemishTool.reset();
    m_pairBrush.reset();
}

void CMVMorvaneApp::HandSettingsToTools()
{
    if (m_croper) {
        // A ratio the tool does not know goes first: from the oldest to the newest keeps the
        // order the settings were read in.
        for (auto it = m_cropRatios.rbegin(); it != m_cropRatios.rend(); ++it)
            m_croper->SetAspectRatio(static_cast<float>(it->first), static_cast<float>(it->second));
    }
    if (m_pairBrush) {
        CopyBrushSet(m_brushSets[0], m_pairBrush->m_paintSetting);
        CopyBrushSet(m_brushSets[1], m_pairBrush->m_eraserSetting);
        m_pairBrush->UsePaintBrush();
    }
}

void CMVMorvaneApp::TakeSettingsFromTools()
{
    if (m_croper) {
        std::vector<CVCTRL::IMGWND_TOOL::CCroper::Ratio> ratios;
        m_croper->GetRatios(ratios);
        m_cropRatios.clear();
        for (const auto& [a, b] : ratios)
            m_cropRatios.emplace_back(a, b);
    }
    if (m_pairBrush) {
        CopyBrushSet(m_pairBrush->m_paintSetting, m_brushSets[0]);
        CopyBrushSet(m_pairBrush->m_eraserSetting, m_brushSets[1]);
    }
}

void CMVMorvaneApp::SetupImageCaches() { CVCTRL::SetImageCaches(&m_skinCache, &m_iconCache); }

void CMVMorvaneApp::ReleaseImageCaches()
{
    if (CVCTRL::GetSkinCache() == &m_skinCache)
        CVCTRL::SetImageCaches(nullptr, nullptr);
    CVCTRL::ClearImageCache(m_skinCache);
    CVCTRL::ClearImageCache(m_iconCache);
}

// The document's stand-ins ------------------------------------------------------------------

bool CMVMorvaneApp::OpenImage(const std::string& path, bool /*fromBrowser*/)
{
    IMainWindow* window = GetMainWindow();
    if (!window || path.empty())
        return false;
    CloseImage();
    ImageFile::ERR_CODE result = ImageFile::ERR_UNEXPECTED;
    try {
        CImageDataInfo alpha; // the photo is shown without its transparency
        result = ImageFile::LoadPhotoByKind(m_shownPhotoData, m_shownPhoto, path, &alpha);
    } catch (const std::bad_alloc&) {
        // The allocation failure handler has told the user already.
        m_shownPhoto = CImageDataInfo();
        return false;
    } catch (const std::exception&) {
        result = ImageFile::ERR_READ_IMAGE_DATA;
    }
    if (result != ImageFile::ERR_OK || !m_shownPhoto.IsValid()) {
        m_shownPhoto = CImageDataInfo();
        ShowMessage(CVCTRL::GetErrorText(result == ImageFile::ERR_OK ? ImageFile::ERR_READ_IMAGE_DATA : result, true),
                    CVCTRL::kMbIconHand);
        return false;
    }
    const auto* profile = m_shownPhotoData.profile.IsValid() ? &m_shownPhotoData.profile : nullptr;
    for (CVCTRL::CImageWnd* view : {window->GetAfterView(), window->GetBeforeView()})
        if (view)
            view->SetColorProfile(profile);
    window->SetEmpty(false);
    // The photo can be zoomed and moved while nothing else works on it.
    if (CVCTRL::CImageWnd* view = window->GetAfterView(); view && m_afterNavigator)
        view->AddTool(m_afterNavigator.get());
    if (CVCTRL::CImageWnd* view = window->GetBeforeView(); view && m_beforeNavigator)
        view->AddTool(m_beforeNavigator.get());
    if (!window->SetImages(&m_shownPhoto, &m_shownPhoto, &m_shownPhoto, nullptr)) {
        CloseImage();
        ShowMessage(CVCTRL::GetErrorText(ImageFile::ERR_FORMAT_NOT_SUPPORTED, true), CVCTRL::kMbIconHand);
        return false;
    }
    m_documentName = path;
    UpdateCaption(m_documentName, false);
    AddToRecentFileList(path);
    return true;
}

void CMVMorvaneApp::CloseImage()
{
    if (IMainWindow* window = GetMainWindow()) {
        if (CVCTRL::CImageWnd* view = window->GetAfterView(); view && m_afterNavigator)
            view->RemoveTool(m_afterNavigator.get());
        if (CVCTRL::CImageWnd* view = window->GetBeforeView(); view && m_beforeNavigator)
            view->RemoveTool(m_beforeNavigator.get());
        window->ClearImages();
        window->SetEmpty(true);
    }
    m_shownPhoto = CImageDataInfo();
    m_documentName.clear();
    UpdateCaption(m_documentName, false);
}
