#include "uiframework/fixed_preset_panel.h"

#include "foundation/dictionary.h"
#include "platform/appkit/menu.h"
#include "platform/window/window.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : key;
}

} // namespace

std::string PresetMenuText(const std::string& name, bool isDefault)
{
    std::string text = isDefault ? "* " : "  ";
    for (char c : name) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}

CFixedPresetPanel::CFixedPresetPanel(IFixedPresetSource* source) : source(source) {}

int CFixedPresetPanel::GetHeight(const UI_METRICS* m) { return m->ScaleX(kIconButtonSize) + 2 * m->margin; }

bool CFixedPresetPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kStripColor;
    const int side = metrics->ScaleX(kIconButtonSize);
    const RECT square{0, 0, side, side};
    bool made = applyButton.Create(Text("IDS_APPLY_PRESET"), square, m_hWnd, kApplyId);
    made = createButton.Create("preset_create", square, m_hWnd, kCreateId) && made;
    made = manageButton.Create("preset_manage", square, m_hWnd, kManageId) && made;
    made = resetButton.Create("preset_reset", square, m_hWnd, kResetId) && made;
    if (!made)
        return false;
    CBaseButton::SetToolTipText(&createButton, createTipPrefix + Text("IDS_PRESETSPANEL_TOOLTIP_CREATE"));
    CBaseButton::SetToolTipText(&manageButton, manageTipPrefix + Text("IDS_MANAGE_PRESETS"));
    CBaseButton::SetToolTipText(&resetButton, resetTipPrefix + Text("IDS_PRESETSPANEL_TOOLTIP_RESET"));
    applyButton.dropMenu = 1;
    EnableApply(source && !source->GetSortedPresets().empty());
    return true;
}

void CFixedPresetPanel::EnableApply(bool enable)
{
    if (applyButton.m_hWnd)
        platform::EnableWindow(applyButton.m_hWnd, enable);
}

void CFixedPresetPanel::OnLayout(int width, int height, const UI_METRICS* m)
{
    UpdateHeight(m);
    CFixedHeightPanel::OnLayout(width, height, m);
    const int side = m->ScaleX(kIconButtonSize);
    const int top = m->margin;
    int x = width - m->margin - side;
    for (CImagePushButton* button : {&resetButton, &manageButton, &createButton}) {
        if (button->m_hWnd)
            platform::MoveWindow(button->m_hWnd, x, top, side, side, true);
        x -= m->gap + side;
    }
    if (applyButton.m_hWnd) {
        const int applyWidth = width - 3 * side - 3 * m->gap - 2 * m->margin;
        platform::MoveWindow(applyButton.m_hWnd, m->margin, top, applyWidth > 0 ? applyWidth : 1, side, true);
    }
}

void CFixedPresetPanel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                       const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CFixedHeightPanel::FillBackground(dc, width, height, update, metrics, scheme);
    FillFrameRects(this, dc, width, height, SchemeColor(scheme, kFrameColor),
                   SchemeColor(scheme, std::size_t(kStripColor)));
}

void CFixedPresetPanel::FillPresetMenu(platform::appkit::CMenu& menu)
{
    menu.SetMenuStyle(MNS_NOCHECK);
    if (!source)
        return;
    const UniqueID defaultId = source->GetDefaultPresetId();
    UINT id = 1;
    for (const IFixedPresetSource::PRESET_ENTRY& preset : source->GetSortedPresets())
        menu.AppendMenu(MF_STRING, id++, PresetMenuText(preset.name, preset.id == defaultId));
}

void CFixedPresetPanel::ApplyMenuItem(UINT id)
{
    if (!source || id == 0)
        return;
    // The presets may have changed since the menu was filled: the position counts in the
    // list as it is now, and a position past its end applies nothing.
    const std::vector<IFixedPresetSource::PRESET_ENTRY> presets = source->GetSortedPresets();
    if (id <= presets.size())
        source->ApplyPreset(presets[id - 1].id);
}

LRESULT CFixedPresetPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgDropMenuFill:
        if (auto* menu = reinterpret_cast<platform::appkit::CMenu*>(lParam))
            FillPresetMenu(*menu);
        return 0;
    case kMsgDropMenuChosen: ApplyMenuItem(static_cast<UINT>(wParam)); return 0;
    case WM_COMMAND:
        if (!source)
            break;
        switch (LOWORD(wParam)) {
        case kCreateId: source->NewPreset(); return 0;
        case kManageId: source->ManagePresets(); return 0;
        case kResetId: source->ApplyDefaultPreset(); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
