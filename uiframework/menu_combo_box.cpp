#include "uiframework/menu_combo_box.h"

#include <climits>

#include "platform/gfx/text_flags.h"
#include "platform/window/combo_box.h"
#include "platform/window/system_metrics.h"
#include "uiframework/dockable_panel.h"
#include "uiframework/sub_panel.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

using platform::gfx::RectF;

namespace {

constexpr UINT kBoxStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
// The least height of a box.
constexpr int kMinHeight = 10;

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

// Every "&" doubled, so the menu shows it rather than making a key of the next letter.
std::string DoubleAmpersands(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

} // namespace

CMenuComboBox::CMenuComboBox() = default;

bool CMenuComboBox::Create(const RECT& rect, HWND parent, std::intptr_t id)
{
    RECT placed = rect;
    if (placed.bottom < placed.top + kMinHeight)
        placed.bottom = placed.top + kMinHeight;
    return CreateWndEx(kBoxStyle, 0, placed, "", parent, id);
}

void CMenuComboBox::OnLayout(int /*width*/, int /*height*/, const UI_METRICS* metrics)
{
    if (metrics)
        arrowSize = metrics->ScaleX(3);
}

bool CMenuComboBox::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    groups.clear();
    selIndex = -1;
    selGroup = -1;
    // Inside a sub-panel or a docked panel the box takes that panel's own face.
    platform::appkit::CWnd* parent = platform::appkit::CWnd::FromHandlePermanent(platform::GetParent(m_hWnd));
    const std::int64_t face = dynamic_cast<CSubPanel*>(parent)       ? 20
                              : dynamic_cast<CDockablePanel*>(parent) ? 19
                                                                      : colorIndex;
    if (face != colorIndex) {
        colorIndex = face;
        platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    return true;
}

void CMenuComboBox::OnMouseEnter(WPARAM /*keys*/, POINT /*point*/)
{
    platform::InvalidateRect(m_hWnd, nullptr, false);
    platform::UpdateWindow(m_hWnd);
    for (IConnectedCtrl* link : links)
        link->SetHighlight(true);
}

std::uint32_t CMenuComboBox::GetDrawTextFlags()
{
    std::uint32_t flags = DT_RIGHT | DT_END_ELLIPSIS;
    if (!prefix)
        flags |= DT_NOPREFIX;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    return flags;
}

SIZE CMenuComboBox::GetHorzPadding(const UI_METRICS* metrics)
{
    return {0, GetArrowWidth(metrics) + (metrics ? metrics->gap : 0)};
}

void CMenuComboBox::SetHighlight(bool on)
{
    if (!TakeHighlight(on) || !m_hWnd)
        return;
    platform::InvalidateRect(m_hWnd, nullptr, false);
    platform::UpdateWindow(m_hWnd);
}

int CMenuComboBox::AddString(const std::string& text, int group, bool atFront)
{
    if (group < 0)
        return -1;
    if (groups.size() <= static_cast<std::size_t>(group))
        groups.resize(static_cast<std::size_t>(group) + 1);
    CComboBoxStringGroup& strings = groups[static_cast<std::size_t>(group)];
    // A further string's menu id would be that of a string of the next group.
    if (strings.size() >= static_cast<std::size_t>(kGroupSize))
        return -1;
    const bool wasEmpty = strings.empty();
    int index = 0;
    if (atFront) {
        strings.insert(strings.begin(), text);
        if (selGroup == group && selIndex >= 0)
            ++selIndex;
    } else {
        strings.push_back(text);
        index = static_cast<int>(strings.size()) - 1;
    }
    if ((selIndex < 0 || selGroup < 0) && wasEmpty) {
        selGroup = group;
        selIndex = 0;
        UpdateText();
    }
    return index;
}

int CMenuComboBox::GetArrowWidth(const UI_METRICS* metrics)
{
    if (!m_hWnd)
        return 0;
    return 2 * arrowSize + ScaledPixel(metrics ? metrics->dpiX : 96) + 1;
}

void CMenuComboBox::FitWidth(const UI_METRICS* metrics)
{
    if (!metrics)
        return;
    FitToText(metrics, fitAnchor != 0, GetArrowWidth(metrics) + metrics->gap, maxWidth);
}

void CMenuComboBox::SetAutoFit(bool anchorStart)
{
    if (autoFit && (fitAnchor != 0) == anchorStart)
        return;
    autoFit = 1;
    fitAnchor = anchorStart;
    if (m_hWnd)
        FitWidth(GetMetrics());
}

std::string CMenuComboBox::GetSelectedString() const
{
    if (selGroup < 0 || selIndex < 0 || static_cast<std::size_t>(selGroup) >= groups.size())
        return {};
    const CComboBoxStringGroup& strings = groups[static_cast<std::size_t>(selGroup)];
    return static_cast<std::size_t>(selIndex) < strings.size() ? strings[static_cast<std::size_t>(selIndex)]
                                                                : std::string();
}

void CMenuComboBox::UpdateText()
{
    if (!m_hWnd || frozen)
        return;
    platform::SetWindowText(m_hWnd, GetSelectedString());
    platform::InvalidateRect(m_hWnd, nullptr, false);
    if (autoFit)
        FitWidth(GetMetrics());
    if (!silent) {
        const auto id = static_cast<std::uint16_t>(GetDlgCtrlID());
        platform::SendMessage(platform::GetParent(m_hWnd), WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(id, static_cast<std::uint16_t>(CBN_SELCHANGE))),
                              static_cast<LPARAM>(m_hWnd));
    }
}

void CMenuComboBox::ShowMenu()
{
    if (focusable)
        platform::SetFocus(m_hWnd);
    else
        FocusDefaultCtrl();
    if (groups.empty() || menu)
        return;
    menu = std::make_unique<platform::appkit::CMenu>();
    menu->CreatePopupMenu();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t j = 0; j < groups[g].size(); ++j) {
            std::string text = DoubleAmpersands(groups[g][j]);
            AdjustItemText(&text);
            const bool selected = static_cast<std::int64_t>(g) == selGroup && static_cast<std::int64_t>(j) == selIndex;
            menu->AppendMenu(MF_STRING | (selected ? MF_CHECKED : MF_UNCHECKED), g * kGroupSize + j + 1, text);
        }
        if (g + 1 < groups.size())
            menu->AppendMenu(MF_SEPARATOR);
    }
    RECT rect{};
    platform::GetWindowRect(m_hWnd, rect);
    int result = 0;
    // In the lower half of the screen the menu opens upwards.
    if (rect.top > platform::GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2)
        result = menu->TrackPopupMenu(TPM_VERNEGANIMATION | TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_BOTTOMALIGN |
                                           TPM_RIGHTALIGN,
                                       rect.right, rect.top, this);
    else
        result = menu->TrackPopupMenu(TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_RIGHTALIGN, rect.right, rect.bottom,
                                      this);
    menu->DestroyMenu();
    menu.reset();
    if (result <= 0)
        return;
    const std::int64_t index = (result - 1) % kGroupSize;
    const std::int64_t group = (result - 1) / kGroupSize;
    if (!CanSelect(index, group))
        return;
    // A choice whose string has gone meanwhile is ignored.
    if (static_cast<std::size_t>(group) >= groups.size() ||
        static_cast<std::size_t>(index) >= groups[static_cast<std::size_t>(group)].size())
        return;
    if (index == selIndex && group == selGroup)
        return;
    selIndex = index;
    selGroup = group;
    UpdateText();
}

LRESULT CMenuComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        ShowMenu();
        return result;
    }
    case WM_SETCURSOR:
        if (menu)
            return CD2DBaseWnd::WindowProc(message, wParam, lParam);
        platform::SetCursor(platform::LoadCursor(IDC_HAND));
        return 1;
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        lastMousePos = {INT_MAX, INT_MAX};
        mouseInside = 0;
        platform::InvalidateRect(m_hWnd, nullptr, false);
        platform::UpdateWindow(m_hWnd);
        for (IConnectedCtrl* link : links)
            link->SetHighlight(false);
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

void CMenuComboBox::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                   const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const bool disabled = InDisabledChain();
    const ColorF textColor = Entry(scheme, disabled ? 43 : (mouseInside || highlight) ? 42 : 41);
    const int si = ScaledPixel(metrics->dpiX);
    const int arrowWidth = GetArrowWidth(metrics);

    std::string text = GetWindowText();
    AdjustItemText(&text);
    if (showText && !text.empty()) {
        const RectF box{0, 0, float(width - metrics->gap - arrowWidth), float(height)};
        if (disabled)
            layoutCache.DrawWithColor(dc, text.c_str(), fontIndex, GetDrawTextFlags(), box, textColor, metrics, false);
        else
            DrawTextInRectWithColor(layoutCache, dc, text.c_str(), fontIndex, GetDrawTextFlags(), box, textColor,
                                    metrics, scheme);
    }

    // The double arrow: an upward and a downward triangle, d apart.
    const int a = arrowSize, d = metrics->ScaleX(3), aw = 2 * a + 1;
    const float x0 = float(width - si - aw), y0 = float((height - (2 * a + d)) / 2 + si);
    const RectF up{x0, y0, x0 + float(aw), y0 + float(a)};
    const RectF down{x0, y0 + float(a + d), x0 + float(aw), y0 + float(2 * a + d)};
    if (!disabled) {
        D2DTransformScope shadow(dc, platform::gfx::Matrix3x2F::Translation(float(si), float(si)));
        brush->SetColor(Entry(scheme, 44));
        FillTriangle(dc, *brush, up, 2);
        FillTriangle(dc, *brush, down, 3);
        shadow.Restore();
    }
    brush->SetColor(textColor);
    FillTriangle(dc, *brush, up, 2);
    FillTriangle(dc, *brush, down, 3);
}

} // namespace CVCTRL
