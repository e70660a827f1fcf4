#include "imageview/ida_panel.h"

#include <algorithm>
#include <cmath>

#include "foundation/diagnostics.h"
#include "foundation/dictionary.h"
#include "imageprocess/d2d_factory.h"
#include "imageview/image_display_area.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/static.h"
#include "platform/window/window.h"
#include "uiframework/connected_ctrl.h"

namespace CVCTRL {

using platform::gfx::Matrix3x2F;
using platform::gfx::PointF;
using platform::gfx::RectF;

namespace {

constexpr UINT kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr std::int64_t kBarColor = 20;
constexpr std::int32_t kBarFont = 2;
constexpr std::size_t kHoverColor = 42;
constexpr std::size_t kNormalColor = 41;
constexpr std::size_t kDisabledColor = 43;
constexpr std::size_t kShadowColor = 37;
constexpr char kBrushSource[] = "ImageProcess::D2D::SolidColorBrush::SolidColorBrush";

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

ColorF Entry(const COLOR_SCHEME* scheme, std::size_t index)
{
    if (!scheme || index >= scheme->entries.size())
        return ColorF{0, 0, 0, 1};
    return scheme->entries[index];
}

bool IsLive(const platform::appkit::CWnd& window) { return window.m_hWnd && platform::IsWindow(window.m_hWnd); }

// The brush a button paints with, made for this paint. A refused brush is reported and the
// glyph is left out: nothing is thrown through the message loop.
std::shared_ptr<platform::gfx::SolidColorBrush> PaintBrush(platform::gfx::RenderTarget* dc, const ColorF& color)
{
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    const HRESULT hr = dc->CreateSolidColorBrush(color, brush);
    if (Failed(hr) || !brush) {
        ReportError(kBrushSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(Failed(hr) ? hr : E_FAIL), "");
        return nullptr;
    }
    return brush;
}

// Whole numbers of a float, halves to even.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

void FillTriangle3(platform::gfx::RenderTarget* dc, platform::gfx::SolidColorBrush& brush, const float* xy)
{
    const float minX = std::min({xy[0], xy[2], xy[4]}), maxX = std::max({xy[0], xy[2], xy[4]});
    const float minY = std::min({xy[1], xy[3], xy[5]}), maxY = std::max({xy[1], xy[3], xy[5]});
    if (!(maxX > minX) || !(maxY > minY))
        return;
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    if (!factory || Failed(factory->CreatePathGeometry(geometry)) || !geometry)
        return;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Failed(geometry->Open(sink)) || !sink)
        return;
    const PointF points[3] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}};
    sink->BeginFigure(points[0], platform::gfx::FigureBegin::Filled);
    sink->AddLines(points + 1, 2);
    sink->EndFigure(platform::gfx::FigureEnd::Closed);
    sink->Close();
    const platform::gfx::AntialiasMode old = dc->GetAntialiasMode();
    dc->SetAntialiasMode(platform::gfx::AntialiasMode::PerPrimitive);
    dc->FillGeometry(*geometry, brush);
    dc->SetAntialiasMode(old);
}

// Draws with the transform moved by (u, u), then puts the transform back.
template <class Draw>
void Shadowed(platform::gfx::RenderTarget* dc, float u, Draw draw)
{
    const Matrix3x2F saved = dc->GetTransform();
    dc->SetTransform(Matrix3x2F::Translation(u, u) * saved);
    draw();
    dc->SetTransform(saved);
}

} // namespace

int IdaBarHeight(const UI_METRICS* metrics) { return metrics->ScaleY(36); }
int IdaControlHeight(const UI_METRICS* metrics) { return metrics->ScaleY(30); }
int IdaGap(const UI_METRICS* metrics) { return metrics->ScaleX(6); }
int IdaBeforeWidth(const UI_METRICS* metrics) { return metrics->ScaleX(300); }

// ---- layout buttons ----

CIDARadioButton::CIDARadioButton(int layoutKind) : CCheckButton(true, true, true), m_layoutKind(layoutKind) {}

bool CIDARadioButton::Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id)
{
    if (!CreateWndEx(kChildStyle, 0, rect, text, parent, id))
        return false;
    if (!text.empty())
        CBaseButton::SetToolTipText(this, text);
    return true;
}

CIDARadioButton::ICON CIDARadioButton::IconGeometry(int layoutKind, int width, int height, int u)
{
    ICON icon;
    const int o = RoundEven(std::min(width, height) * 0.4);
    const int t = RoundEven(o * 0.75);
    const int left = (width - 1) / 2 - o, top = (height - 1) / 2 - t;
    const int right = left + 2 * o, bottom = top + 2 * t;
    const float frame[4] = {float(left), float(top), float(right), float(bottom)};
    std::copy(frame, frame + 4, icon.frame);
    if (layoutKind == 1) {
        const float divider[4] = {float(left + o), float(top), float(left + o + u), float(bottom)};
        std::copy(divider, divider + 4, icon.divider);
        icon.hasDivider = true;
    } else if (layoutKind == 2) {
        const float divider[4] = {float(left), float(top + t), float(right), float(top + t + u)};
        std::copy(divider, divider + 4, icon.divider);
        icon.hasDivider = true;
    }
    return icon;
}

void CIDARadioButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                     const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CCheckButton::FillBackground(dc, width, height, update, metrics, scheme);
    if (!metrics)
        return;
    ColorF color;
    if (disabledLook) {
        color = Entry(scheme, kDisabledColor);
    } else if (checked) {
        // The icon shows in the bar's colour on the checked fill.
        auto* parent = dynamic_cast<CBaseWnd*>(platform::appkit::CWnd::FromHandlePermanent(platform::GetParent(m_hWnd)));
        color = parent ? parent->GetBackgroundColor() : Entry(scheme, kBarColor);
    } else {
        color = Entry(scheme, mouseInside ? kHoverColor : kNormalColor);
    }
    const int ui = ScaledPixel(metrics->dpiX);
    const float u = float(ui);
    const ICON icon = IconGeometry(m_layoutKind, width, height, ui);
    const RectF outline{icon.frame[0] + u / 2, icon.frame[1] + u / 2, icon.frame[2] - u / 2, icon.frame[3] - u / 2};
    const RectF divider{icon.divider[0], icon.divider[1], icon.divider[2], icon.divider[3]};
    const auto brush = PaintBrush(dc, color);
    if (!brush)
        return;
    const auto draw = [&] {
        dc->DrawRectangle(outline, *brush, u);
        if (icon.hasDivider)
            dc->FillRectangle(divider, *brush);
    };
    if (!checked && !disabledLook) {
        brush->SetColor(Entry(scheme, kShadowColor));
        Shadowed(dc, u, draw);
        brush->SetColor(color);
    }
    draw();
}

// ---- glyph buttons ----

CIDAPushButton::CIDAPushButton(int glyph) : CBaseButton(true), m_glyph(glyph) {}

bool CIDAPushButton::Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id)
{
    if (!CreateWndEx(kChildStyle, 0, rect, text, parent, id))
        return false;
    if (!text.empty())
        SetToolTipText(this, text);
    return true;
}

CIDAPushButton::BARS CIDAPushButton::BarGeometry(int glyph, int width, int height, bool pressed)
{
    BARS bars;
    if (glyph != 1 && glyph != 2)
        return bars;
    const int cx = width / 2, cy = height / 2 + (pressed ? 1 : 0);
    const int s = std::min(width, height);
    const int w = (3 * s + 2) / 5;
    int c = std::max(1, static_cast<int>(std::floor(0.1 * w)));
    if (c % 2)
        ++c;
    int l = w - 2 * c;
    if (l % 2)
        ++l;
    const float horizontal[4] = {float(cx - l / 2), float(cy - c / 2), float(cx - l / 2 + l), float(cy - c / 2 + c)};
    std::copy(horizontal, horizontal + 4, bars.rects[0]);
    bars.count = 1;
    if (glyph == 1) {
        const float vertical[4] = {float(cx - c / 2), float(cy - l / 2), float(cx - c / 2 + c), float(cy - l / 2 + l)};
        std::copy(vertical, vertical + 4, bars.rects[1]);
        bars.count = 2;
    }
    return bars;
}

CIDAPushButton::TRIANGLES CIDAPushButton::TriangleGeometry(int width, int height, bool pressed, int u)
{
    TRIANGLES glyph;
    const int cx = width / 2;
    const int b = height / 6, a = 7 * height / 30;
    const int x0 = cx - b, x1 = x0 + 2 * b + 1;
    const float mid = float(x0 + x1) / 2;
    const int lower = b + 2 * a;
    const float shift = pressed ? float(u) : 0.0f;
    const float up[6] = {mid, a + shift, float(x1), a + b + shift, float(x0), a + b + shift};
    const float down[6] = {float(x0), lower + shift, float(x1), lower + shift, mid, lower + b + shift};
    std::copy(up, up + 6, glyph.up);
    std::copy(down, down + 6, glyph.down);
    return glyph;
}

void CIDAPushButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                    const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CBaseButton::FillBackground(dc, width, height, update, metrics, scheme);
    if (!metrics || m_glyph < 0 || m_glyph > 2)
        return;
    const ColorF color = Entry(scheme, disabledLook ? kDisabledColor : mouseInside ? kHoverColor : kNormalColor);
    const int ui = ScaledPixel(metrics->dpiX);
    const auto brush = PaintBrush(dc, color);
    if (!brush)
        return;
    const auto draw = [&] {
        if (m_glyph == 0) {
            const TRIANGLES glyph = TriangleGeometry(width, height, pressedLook, ui);
            FillTriangle3(dc, *brush, glyph.up);
            FillTriangle3(dc, *brush, glyph.down);
        } else {
            const BARS bars = BarGeometry(m_glyph, width, height, pressedLook);
            for (int i = 0; i < bars.count; ++i)
                dc->FillRectangle({bars.rects[i][0], bars.rects[i][1], bars.rects[i][2], bars.rects[i][3]}, *brush);
        }
    };
    if (!disabledLook) {
        brush->SetColor(Entry(scheme, kShadowColor));
        Shadowed(dc, float(ui), draw);
        brush->SetColor(color);
    }
    draw();
}

// ---- the before button ----

CShowBeforeButton::CShowBeforeButton() { dimWhenDisabled = 1; }

void CShowBeforeButton::Release()
{
    if (pressState == 1) {
        pressState = 0;
        if (platform::IsWindowVisible(m_hWnd))
            platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    if (platform::GetCapture() == m_hWnd)
        platform::ReleaseCapture();
    if (m_targetView)
        m_targetView->ShowOriginal(0);
}

LRESULT CShowBeforeButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The base's press would move the keyboard focus: the view keeps it.
        if (m_targetView)
            m_targetView->ShowOriginal(1);
        if (pressState != 1) {
            pressState = 1;
            if (platform::IsWindowVisible(m_hWnd))
                platform::InvalidateRect(m_hWnd, nullptr, false);
        }
        platform::SetCapture(m_hWnd);
        return 0;
    case WM_LBUTTONUP: {
        const bool wasPressed = pressState == 1;
        Release();
        // The base's release: the focus goes back, and the bar hears of a release inside.
        const LRESULT result = CPushButton::WindowProc(message, wParam, lParam);
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wasPressed && point.x >= client.left && point.x < client.right && point.y >= client.top &&
            point.y < client.bottom)
            SendCommand();
        return result;
    }
    case WM_CAPTURECHANGED:
        if (static_cast<HWND>(lParam) != m_hWnd) {
            Release();
            FocusDefaultCtrl();
        }
        return 0;
    default: break;
    }
    return CPushButton::WindowProc(message, wParam, lParam);
}

// ---- the bar ----

CIDAPanel::CIDAPanel() : INavigatorCtrl(this) {}

CIDAPanel::~CIDAPanel()
{
    // While the children are whole.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CIDAPanel::Create(HWND parent, std::intptr_t id)
{
    const DISPLAY_CONTEXT* governing = GetDisplayContext(platform::appkit::CWnd::FromHandlePermanent(parent));
    const int hb = governing && governing->metrics ? IdaBarHeight(governing->metrics) : 36;
    RECT client{};
    platform::GetClientRect(parent, client);
    const RECT strip{client.left, client.bottom - hb, client.right, client.bottom};
    return CreateWndEx(kChildStyle, 0, strip, "IDAPanel", parent, id);
}

bool CIDAPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    if (colorIndex != kBarColor || fontIndex != kBarFont) {
        colorIndex = kBarColor;
        fontIndex = kBarFont;
        if (platform::IsWindowVisible(m_hWnd))
            platform::InvalidateRect(m_hWnd, nullptr, false);
    }
    const RECT box{0, 0, 1, 1};
    const std::string before = Text("IDS_BEFORE"), after = Text("IDS_AFTER");
    m_singleViewButton.Create(Text("IDS_IDAPANEL_TIP_SINGLE_VIEW"), box, m_hWnd, kIdaSingleViewId);
    m_leftRightButton.Create(
        localization::FormatText("%s|%s  %s|%s", {before, after, Text("IDS_LEFT"), Text("IDS_RIGHT")}), box, m_hWnd,
        kIdaLeftRightId);
    m_topBottomButton.Create(
        localization::FormatText("%s|%s  %s|%s", {before, after, Text("IDS_TOP"), Text("IDS_BOTTOM")}), box, m_hWnd,
        kIdaTopBottomId);
    m_zoomLabel.Create(Text("IDS_IDAPANEL_ZOOM") + ":", kChildStyle | SS_RIGHT | SS_CENTERIMAGE, box, m_hWnd,
                       kIdaZoomLabelId);
    m_fitButton.Create(Text("IDS_IMGWND_FIT"), box, m_hWnd, kIdaFitId);
    m_fillButton.Create(Text("IDS_IMGWND_FILL"), box, m_hWnd, kIdaFillId);
    m_oneToOneButton.Create("1:1", box, m_hWnd, kIdaOneToOneId);
    m_stepButton.Create(CImageWnd::GetZoomText(kZoomStepMode, m_selectedStep), box, m_hWnd, kIdaStepId);
    m_selectScaleButton.Create(Text("IDS_IDAPANEL_TIP_SELECT_SCALE"), box, m_hWnd, kIdaSelectScaleId);
    m_zoomInButton.Create(Text("IDS_IDAPANEL_TIP_ZOOM_IN"), box, m_hWnd, kIdaZoomInId);
    m_zoomOutButton.Create(Text("IDS_IDAPANEL_TIP_ZOOM_OUT"), box, m_hWnd, kIdaZoomOutId);
    m_showBeforeButton.Create(Text("IDS_IDAPANEL_SHOWBEFORE"), box, m_hWnd, kIdaShowBeforeId);
    CBaseButton::SetToolTipText(&m_fitButton, Text("IDS_IDAPANEL_TIP_FIT"));
    CBaseButton::SetToolTipText(&m_fillButton, Text("IDS_IDAPANEL_TIP_FILL"));
    CBaseButton::SetToolTipText(&m_oneToOneButton, Text("IDS_IDAPANEL_TIP_1_1"));
    CBaseButton::SetToolTipText(&m_showBeforeButton, Text("IDS_IDAPANEL_TIP_SHOWBEFORE"));

    if (CImageDisplayArea* area = ParentArea())
        m_showBeforeButton.m_targetView = &area->m_afterView;

    for (platform::appkit::CWnd* start : std::initializer_list<platform::appkit::CWnd*>{
             &m_singleViewButton, &m_zoomLabel, &m_zoomInButton, &m_showBeforeButton})
        if (start->m_hWnd)
            platform::SetWindowLongPtr(start->m_hWnd, GWL_STYLE,
                                       platform::GetWindowLongPtr(start->m_hWnd, GWL_STYLE) | WS_GROUP);

    m_scaleMenu.DestroyMenu();
    m_scaleMenu.CreatePopupMenu();
    for (int step = 0; step < kZoomStepCount; ++step)
        m_scaleMenu.AppendMenu(MF_STRING | (step == m_selectedStep ? MF_CHECKED : MF_UNCHECKED),
                               kIdaStepMenuFirst + static_cast<UINT>(step),
                               CImageWnd::GetZoomText(kZoomStepMode, step));
    return true;
}

void CIDAPanel::OnDestroyWnd()
{
    m_scaleMenu.DestroyMenu();
    CD2DBaseWnd::OnDestroyWnd();
}

CIDAPanel::ROW CIDAPanel::LayoutRow(int cx, const UI_METRICS* metrics, const int textWidths[5])
{
    ROW row;
    const int c = IdaControlHeight(metrics), g = IdaGap(metrics);
    const int hb = IdaBarHeight(metrics), sb = IdaBeforeWidth(metrics);
    const int r = 5 * c / 4;
    const int wl = textWidths[0], wFit = textWidths[1], wFill = textWidths[2], wOne = textWidths[3],
              wStep = textWidths[4];
    const int total = 3 * r + 2 * c + c / 2 + g + wl + wFit + wFill + wOne + wStep;
    const int m = (hb - c) / 2;
    const int free = cx - 2 * g - 2 * m - sb - total;
    int left = m, right = cx - m;
    if (free >= 1) {
        left = m + free / 2;
        right = cx - m - (free - free / 2);
    }
    row.top = m;
    row.height = c;
    const auto set = [&](int index, int x, int w) {
        row.x[index] = x;
        row.width[index] = w;
    };
    // Member order: single, left-right, top-bottom, label, fit, fill, one, step, list, in, out, before.
    set(0, left, r);
    set(1, left + r, r);
    set(2, left + 2 * r, r);
    int x = right;
    const auto fromRight = [&](int index, int w) {
        x -= w;
        set(index, x, w);
    };
    fromRight(10, c);
    fromRight(9, c);
    fromRight(8, c / 2);
    fromRight(7, wStep);
    fromRight(6, wOne);
    fromRight(5, wFill);
    fromRight(4, wFit);
    x -= g;
    fromRight(3, wl);
    const int beforeX = left + 3 * r + g;
    set(11, beforeX, std::max(0, (row.x[3] - g) - beforeX));
    return row;
}

void CIDAPanel::OnLayout(int width, int /*height*/, const UI_METRICS* metrics)
{
    if (!metrics || !m_fitButton.m_hWnd)
        return;
    int widths[5] = {};
    CBaseWnd* texts[5] = {&m_zoomLabel, &m_fitButton, &m_fillButton, &m_oneToOneButton, &m_stepButton};
    for (int i = 0; i < 5; ++i)
        widths[i] = texts[i]->m_hWnd ? texts[i]->FitToText(metrics, true, 0, 65535) : 0;
    const ROW row = LayoutRow(width, metrics, widths);
    platform::appkit::CWnd* children[12] = {&m_singleViewButton, &m_leftRightButton, &m_topBottomButton,
                                            &m_zoomLabel,        &m_fitButton,       &m_fillButton,
                                            &m_oneToOneButton,   &m_stepButton,      &m_selectScaleButton,
                                            &m_zoomInButton,     &m_zoomOutButton,   &m_showBeforeButton};
    for (int i = 0; i < 12; ++i)
        if (children[i]->m_hWnd)
            platform::MoveWindow(children[i]->m_hWnd, row.x[i], row.top, row.width[i], row.height, true);
}

CImageDisplayArea* CIDAPanel::ParentArea()
{
    if (!m_hWnd)
        return nullptr;
    return dynamic_cast<CImageDisplayArea*>(platform::appkit::CWnd::FromHandlePermanent(platform::GetParent(m_hWnd)));
}

bool CIDAPanel::ViewIsWindow() { return m_view && m_view->m_hWnd && platform::IsWindow(m_view->m_hWnd); }

void CIDAPanel::OnCommand(int id)
{
    switch (id) {
    case kIdaSingleViewId:
    case kIdaLeftRightId:
    case kIdaTopBottomId:
        if (CImageDisplayArea* area = ParentArea())
            area->SetLayout(id - static_cast<int>(kIdaSingleViewId));
        return;
    case kIdaFitId:
    case kIdaFillId:
    case kIdaOneToOneId:
        if (ViewIsWindow())
            m_view->SetZoom(id == kIdaFitId ? kZoomFit : id == kIdaFillId ? kZoomFill : kZoomOneToOne, nullptr,
                            nullptr);
        break;
    case kIdaStepId:
        if (ViewIsWindow()) {
            const int step = m_selectedStep;
            m_view->SetZoom(kZoomStepMode, &step, nullptr);
        }
        break;
    case kIdaSelectScaleId: ShowStepMenu(); return;
    case kIdaZoomInId:
    case kIdaZoomOutId:
        if (ViewIsWindow())
            m_view->ZoomStep(id == kIdaZoomInId, nullptr);
        break;
    default: return;
    }
    FocusDefaultCtrl();
}

void CIDAPanel::ShowStepMenu()
{
    for (int step = 0; step < kZoomStepCount; ++step)
        m_scaleMenu.CheckMenuItem(kIdaStepMenuFirst + static_cast<UINT>(step),
                                  MF_BYCOMMAND | (step == m_selectedStep ? MF_CHECKED : MF_UNCHECKED));
    RECT button{};
    platform::GetWindowRect(m_selectScaleButton.m_hWnd, button);
    const int chosen = m_scaleMenu.TrackPopupMenu(TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_BOTTOMALIGN, button.left,
                                                  button.top, this);
    if (chosen >= static_cast<int>(kIdaStepMenuFirst) && chosen < static_cast<int>(kIdaStepMenuFirst) + kZoomStepCount) {
        m_selectedStep = chosen - static_cast<int>(kIdaStepMenuFirst);
        m_stepButton.SetCheck(true);
        platform::SetWindowText(m_stepButton.m_hWnd, CImageWnd::GetZoomText(kZoomStepMode, m_selectedStep));
        RECT client{};
        platform::GetClientRect(m_hWnd, client);
        OnLayout(client.right - client.left, client.bottom - client.top, GetMetrics());
        if (ViewIsWindow()) {
            const int step = m_selectedStep;
            m_view->SetZoom(kZoomStepMode, &step, nullptr);
        }
        FocusDefaultCtrl();
    }
    FocusDefaultCtrl();
}

void CIDAPanel::OnImageChanged(int /*newImage*/, int /*cleared*/)
{
    if (!m_hWnd)
        return;
    const bool withSource = m_view && m_view->m_previewSource;
    if (IsLive(m_showBeforeButton) && platform::IsWindowEnabled(m_showBeforeButton.m_hWnd) != withSource)
        platform::EnableWindow(m_showBeforeButton.m_hWnd, withSource);
    // The three layout buttons go together, judged by the first.
    if (IsLive(m_singleViewButton) && platform::IsWindowEnabled(m_singleViewButton.m_hWnd) != withSource)
        for (CIDARadioButton* button : {&m_singleViewButton, &m_leftRightButton, &m_topBottomButton})
            if (IsLive(*button))
                platform::EnableWindow(button->m_hWnd, withSource);
}

void CIDAPanel::OnViewChanged(const float* /*viewRect*/, int /*imageWidth*/, int /*imageHeight*/, int zoomMode,
                              int zoomStep)
{
    if (!m_hWnd)
        return;
    switch (zoomMode) {
    case kZoomFit: m_fitButton.SetCheck(true); break;
    case kZoomFill: m_fillButton.SetCheck(true); break;
    case kZoomOneToOne: m_oneToOneButton.SetCheck(true); break;
    case kZoomStepMode:
        // The button keeps its width until the next layout.
        m_selectedStep = zoomStep;
        platform::SetWindowText(m_stepButton.m_hWnd, CImageWnd::GetZoomText(kZoomStepMode, zoomStep));
        m_stepButton.SetCheck(true);
        break;
    default: break;
    }
}

void CIDAPanel::SetNavigationLocked(int locked)
{
    if (!m_hWnd)
        return;
    for (platform::appkit::CWnd* control : std::initializer_list<platform::appkit::CWnd*>{
             &m_singleViewButton, &m_leftRightButton, &m_topBottomButton, &m_fitButton, &m_fillButton,
             &m_oneToOneButton, &m_stepButton, &m_selectScaleButton, &m_zoomInButton, &m_zoomOutButton})
        if (IsLive(*control))
            platform::EnableWindow(control->m_hWnd, !locked);
}

void CIDAPanel::OnShowOriginal(int shown)
{
    if (!m_hWnd || !IsLive(m_showBeforeButton))
        return;
    const bool pressed = m_showBeforeButton.pressState == 1;
    if (pressed == (shown != 0))
        return;
    m_showBeforeButton.pressState = shown ? 1 : 0;
    if (platform::IsWindowVisible(m_showBeforeButton.m_hWnd))
        platform::InvalidateRect(m_showBeforeButton.m_hWnd, nullptr, false);
}

LRESULT CIDAPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam) {
        OnCommand(LOWORD(wParam));
        return 0;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
