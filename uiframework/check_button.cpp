#include "uiframework/check_button.h"

#include <climits>

#include "imageprocess/d2d_factory.h"
#include "platform/gfx/text_flags.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/display_context.h"
#include "uiframework/image_button.h"
#include "uiframework/push_button.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

using platform::gfx::RectF;

namespace {

constexpr UINT kToggleStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr char kImageRadioSource[] = "CVCTRL::CImageRadioButton::CreateDeviceResources";

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

bool HasGroupStyle(HWND window) { return (platform::GetWindowLongPtr(window, GWL_STYLE) & WS_GROUP) != 0; }

// A radio toggle's object behind a sibling window; null for any other window.
CCheckButton* RadioSibling(HWND window)
{
    auto* toggle = dynamic_cast<CCheckButton*>(platform::appkit::CWnd::FromHandlePermanent(window));
    return toggle && toggle->radio ? toggle : nullptr;
}

void Repaint(HWND window)
{
    platform::InvalidateRect(window, nullptr, false);
    platform::UpdateWindow(window);
}

} // namespace

CCheckButton::CCheckButton(bool isRadio, bool hover, bool checkedBackground)
    : radio(isRadio), hoverFill(hover), checkedFill(checkedBackground)
{
}

bool CCheckButton::Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id)
{
    return CreateWndEx(kToggleStyle, 0, rect, text, parent, id);
}

bool CCheckButton::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    checked = 0;
    return true;
}

void CCheckButton::OnLayout(int width, int height, const UI_METRICS* /*metrics*/)
{
    if (toolTip.m_hWnd)
        toolTip.SetToolRect(this, 1, RECT{0, 0, width, height});
}

void CCheckButton::OnMouseEnter(WPARAM /*keys*/, POINT /*point*/) { Repaint(m_hWnd); }

bool CCheckButton::GetCheck() { return checked != 0; }

bool CCheckButton::SetCheck(bool state)
{
    const bool old = checked != 0;
    if (state == old)
        return old;
    checked = state;
    Repaint(m_hWnd);
    if (radio && state) {
        // The rest of the group: the following siblings up to the next group start ...
        for (HWND next = platform::GetWindow(m_hWnd, GW_HWNDNEXT); next && !HasGroupStyle(next);
             next = platform::GetWindow(next, GW_HWNDNEXT))
            if (CCheckButton* toggle = RadioSibling(next))
                toggle->SetCheck(false);
        // ... and the preceding ones back to the group's start.
        for (HWND at = m_hWnd; !HasGroupStyle(at);) {
            at = platform::GetWindow(at, GW_HWNDPREV);
            if (!at)
                break;
            if (CCheckButton* toggle = RadioSibling(at))
                toggle->SetCheck(false);
        }
    }
    return old;
}

LRESULT CCheckButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The base takes the focus when focusable and asks the parent for its default control
        // otherwise.
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        if (radio) {
            if (checked)
                return result;
            SetCheck(true);
        } else {
            SetCheck(!checked);
        }
        // The parent may have destroyed the toggle while it redrew.
        if (m_hWnd && platform::IsWindow(m_hWnd)) {
            const auto id = static_cast<std::uint16_t>(GetDlgCtrlID());
            platform::SendMessage(platform::GetParent(m_hWnd), WM_COMMAND, static_cast<WPARAM>(id),
                                  static_cast<LPARAM>(m_hWnd));
        }
        return result;
    }
    case WM_SETCURSOR:
        platform::SetCursor(platform::LoadCursor(IDC_HAND));
        return 1;
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        lastMousePos = {INT_MAX, INT_MAX};
        mouseInside = 0;
        Repaint(m_hWnd);
        return result;
    }
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

void CCheckButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                  const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    disabledLook = InDisabledChain();
    if (!brush)
        return;
    const float s = float(ScaledPixel(metrics ? metrics->dpiX : 96));
    const float w = float(width), h = float(height);
    if (checkedFill && checked) {
        if (disabledLook) {
            brush->SetColor(Entry(scheme, 43));
            dc->DrawRectangle({s / 2, s / 2, w - s / 2, h - s / 2}, *brush, s);
        } else {
            brush->SetColor(Entry(scheme, 41));
            dc->FillRectangle({0, 0, w, h}, *brush);
        }
    }
    if (hoverFill && mouseInside) {
        brush->SetColor(Entry(scheme, 35));
        dc->FillRectangle({0, 0, w, h}, *brush);
    }
}

// ---- Image radio button ----------------------------------------------------------------

CImageRadioButton::CImageRadioButton() : CCheckButton(true, false, false) { dimWhenDisabled = 1; }

bool CImageRadioButton::CreateWithImage(const std::string& name, const RECT& rect, HWND parent, std::intptr_t id)
{
    GetButtonIcons(name, image, hotImage);
    checkedImage = GetCheckedButtonIcon(name);
    return Create(name, rect, parent, id);
}

HRESULT CImageRadioButton::CreateDeviceResources()
{
    if (HRESULT hr = CCheckButton::CreateDeviceResources(); Failed(hr))
        return ReportButtonFailure(kImageRadioSource, hr, "super");
    if (HRESULT hr = CreateButtonRenderer(device, imgRenderer, drawingContext_); Failed(hr))
        return ReportButtonFailure(kImageRadioSource, hr, "imgRenderer");
    const DISPLAY_CONTEXT* display = GetContextInUse();
    SetButtonRendererColor(imgRenderer, display && display->profile ? &display->profile->colorContext : nullptr);
    return S_OK;
}

void CImageRadioButton::DiscardDeviceResources()
{
    imgRenderer.DiscardDeviceResources();
    drawingContext_.reset();
    CCheckButton::DiscardDeviceResources();
}

void CImageRadioButton::OnColorContextChanged(const CWICColorContext* displayContext)
{
    SetButtonRendererColor(imgRenderer, displayContext);
}

void CImageRadioButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                       const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CCheckButton::FillBackground(dc, width, height, update, metrics, scheme);
    CDpiAwareImage* picture = image;
    if (platform::IsWindowEnabled(m_hWnd)) {
        if (checked)
            picture = checkedImage;
        else if (mouseInside)
            picture = hotImage;
    }
    DrawButtonImage(dc, imgRenderer, picture, width, height, metrics ? metrics->dpiX : 96, checkedShift && checked);
}

// ---- Text radio button -----------------------------------------------------------------

CTextRadioButton::CTextRadioButton(bool hover, bool checkedBackground) : CCheckButton(true, hover, checkedBackground)
{
}

std::uint32_t CTextRadioButton::GetDrawTextFlags()
{
    std::uint32_t flags = DT_CENTER | DT_END_ELLIPSIS;
    if (!prefix)
        flags |= DT_NOPREFIX;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    return flags;
}

SIZE CTextRadioButton::GetHorzPadding(const UI_METRICS* metrics)
{
    if (!hoverFill && !checkedFill)
        return {0, 0};
    const int margin = metrics ? metrics->margin : 6;
    return {margin, margin};
}

void CTextRadioButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                      const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CCheckButton::FillBackground(dc, width, height, update, metrics, scheme);
    const std::string caption = GetWindowText();
    if (caption.empty() || !metrics)
        return;
    ColorF color;
    bool plain = disabledLook != 0;
    if (disabledLook) {
        color = Entry(scheme, 43);
    } else if (checked) {
        // On the checked fill the text takes the background's colour.
        color = checkedFill ? GetBackgroundColor() : Entry(scheme, 42);
        plain = checkedFill != 0;
    } else {
        color = Entry(scheme, mouseInside ? 42 : 41);
    }
    const RectF box{0, 0, float(width), float(height)};
    if (plain)
        layoutCache.DrawWithColor(dc, caption.c_str(), fontIndex, GetDrawTextFlags(), box, color, metrics, false);
    else
        DrawTextInRectWithColor(layoutCache, dc, caption.c_str(), fontIndex, GetDrawTextFlags(), box, color, metrics,
                                scheme);
}

// ---- Text check button -----------------------------------------------------------------

CTextCheckButton::CTextCheckButton() : CCheckButton(false, false, false) {}

int CTextCheckButton::BoxSize(const UI_METRICS* metrics) { return metrics ? metrics->ScaleX(12) : 12; }

std::uint32_t CTextCheckButton::GetDrawTextFlags()
{
    std::uint32_t flags = DT_END_ELLIPSIS;
    if (!prefix)
        flags |= DT_NOPREFIX;
    if (!boxLeft)
        flags |= DT_RIGHT;
    flags |= multiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    return flags;
}

SIZE CTextCheckButton::GetHorzPadding(const UI_METRICS* metrics)
{
    const int side = BoxSize(metrics) + (metrics ? metrics->gap : 4);
    return boxLeft ? SIZE{side, 0} : SIZE{0, side};
}

void CTextCheckButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                      const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CCheckButton::FillBackground(dc, width, height, update, metrics, scheme);
    if (!brush || !metrics)
        return;
    const bool disabled = disabledLook != 0;
    const ColorF textColor = disabled ? Entry(scheme, 43) : Entry(scheme, mouseInside ? 42 : 41);
    const ColorF markColor = disabled ? Entry(scheme, 41) : Entry(scheme, 42);
    const int si = ScaledPixel(metrics->dpiX);
    const float s = float(si);
    const int b = BoxSize(metrics);
    const float y = float((height - b) / 2 + si);
    const float x = boxLeft ? 0.0f : float(width - b);
    const RectF box{x + s / 2, y + s / 2, x + float(b) - s / 2, y + float(b) - s / 2};
    if (!disabled) {
        brush->SetColor(Entry(scheme, 44));
        dc->DrawRectangle({box.left + s, box.top + s, box.right + s, box.bottom + s}, *brush, s);
    }
    brush->SetColor(textColor);
    dc->DrawRectangle(box, *brush, s);

    if (checked) {
        platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
        if (!checkStroke && factory) {
            using platform::gfx::CapStyle;
            // Without the style the mark is drawn with the default stroke.
            factory->CreateStrokeStyle(
                {CapStyle::Round, CapStyle::Round, CapStyle::Flat, platform::gfx::LineJoin::Miter, 10.0f}, checkStroke);
        }
        std::shared_ptr<platform::gfx::PathGeometry> mark;
        std::shared_ptr<platform::gfx::GeometrySink> sink;
        if (factory && Succeeded(factory->CreatePathGeometry(mark)) && Succeeded(mark->Open(sink))) {
            const float fb = float(b);
            sink->BeginFigure({box.left + 0.25f * fb, box.top + 0.5f * fb}, platform::gfx::FigureBegin::Hollow);
            sink->AddLine({box.left + 0.5f * fb, box.top + 0.65f * fb});
            sink->AddLine({box.left + 0.7f * fb, box.top + 0.2f * fb});
            sink->EndFigure(platform::gfx::FigureEnd::Open);
            if (Succeeded(sink->Close())) {
                brush->SetColor(markColor);
                dc->DrawGeometry(*mark, *brush, float(metrics->ScaleX(2)), checkStroke.get());
            }
        }
    }

    const float gap = float(metrics->gap);
    const RectF text = boxLeft ? RectF{float(b) + gap, 0, float(width), float(height)}
                               : RectF{0, 0, float(width) - gap - float(b), float(height)};
    const std::string caption = GetWindowText();
    if (caption.empty())
        return;
    if (disabled)
        layoutCache.DrawWithColor(dc, caption.c_str(), fontIndex, GetDrawTextFlags(), text, textColor, metrics, false);
    else
        DrawTextInRectWithColor(layoutCache, dc, caption.c_str(), fontIndex, GetDrawTextFlags(), text, textColor,
                                metrics, scheme);
}

} // namespace CVCTRL
