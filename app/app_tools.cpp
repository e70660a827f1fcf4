// The application's image tools and its picture caches.
#include <utility>

#include "app/morvane_app.h"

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
    m_pairBrush->m_previewCallback = &CMVMorvaneApp::ApplyPairBrush;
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
