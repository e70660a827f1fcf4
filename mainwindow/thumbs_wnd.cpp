#include "mainwindow/thumbs_wnd.h"

#include <climits>

#include "app/morvane_app.h"
#include "foundation/diagnostics.h"
#include "foundation/wic_wrappers.h"
#include "uiframework/image_button.h"
#include "uiframework/panel_geometry.h"

namespace {

constexpr char kCreateSource[] = "CThumbsWnd::CreateDeviceResources";
constexpr std::size_t kCellColor = 1;
constexpr std::size_t kDimColor = 0;
constexpr int kAdobeRgbContext = 1;

int FaceCount()
{
    const CMVMorvaneApp* app = GetMorvaneApp();
    return app ? app->m_faces.GetCount() : 0;
}

} // namespace

void CThumbsWnd::FitToFaceCount()
{
    if (!m_hWnd || !platform::IsWindow(m_hWnd))
        return;
    const FACE_LIST_GEOMETRY g = FaceListGeometry(GetMetrics());
    platform::SetWindowPos(m_hWnd, 0, 0, 0, g.cell, FaceStripHeight(g, FaceCount()),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    platform::InvalidateRect(m_hWnd, nullptr, false);
}

HRESULT CThumbsWnd::CreateDeviceResources()
{
    if (HRESULT hr = CD2DBaseWnd::CreateDeviceResources(); Failed(hr))
        return CVCTRL::ReportButtonFailure(kCreateSource, hr, "super");
    std::shared_ptr<platform::gfx::DrawingContext> drawing;
    const HRESULT hr = CVCTRL::CreateButtonRenderer(device, thumbRenderer, drawing);
    return Failed(hr) ? CVCTRL::ReportButtonFailure(kCreateSource, hr, "thumbRenderer") : hr;
}

void CThumbsWnd::DiscardDeviceResources()
{
    thumbRenderer.DiscardDeviceResources();
    CD2DBaseWnd::DiscardDeviceResources();
}

void CThumbsWnd::OnColorContextChanged(const CWICColorContext* displayContext)
{
    try {
        // Face thumbnails are cut in the working space.
        thumbRenderer.SetColorContextsFromWIC(const_cast<CWICColorContext*>(displayContext),
                                              &GetStandardColorContext(kAdobeRgbContext));
    } catch (HRESULT) {
        // Reported by the renderer; the thumbnails keep their colours.
    }
}

void CThumbsWnd::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    CD2DBaseWnd::FillBackground(dc, width, height, update, metrics, scheme);
    const CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !metrics)
        return;
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    const HRESULT hr = dc->CreateSolidColorBrush(CVCTRL::SchemeColor(scheme, kCellColor), brush);
    if (Failed(hr) || !brush) {
        ReportError("CThumbsWnd::OnDraw", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "brush");
        throw hr;
    }
    const FACE_LIST_GEOMETRY g = FaceListGeometry(metrics);
    CVCTRL::ColorF dim = CVCTRL::SchemeColor(scheme, kDimColor);
    dim.a = 0.5f;
    const POINT cursor = lastMousePos;
    for (int i = 0; i < app->m_faces.GetCount(); ++i) {
        const RECT cell = FaceCellRect(g, i);
        brush->SetColor(CVCTRL::SchemeColor(scheme, kCellColor));
        dc->FillRectangle({float(cell.left), float(cell.top), float(cell.right), float(cell.bottom)}, *brush);
        const CFace* face = app->m_faces.GetAt(i);
        if (face && face->thumbnail && Succeeded(thumbRenderer.SetBitmap(AsBitmapSource(face->thumbnail))) &&
            Succeeded(thumbRenderer.SetOutputSize(float(g.thumbnail), float(g.thumbnail))) &&
            thumbRenderer.GetOutput())
            dc->DrawImage(*thumbRenderer.GetOutput(), {float(g.border), float(cell.top + g.border)},
                          platform::gfx::InterpolationMode::Linear);
        if (i == app->m_faces.current)
            continue;
        RECT veil = cell;
        if (cursor.x >= cell.left && cursor.x < cell.right && cursor.y >= cell.top && cursor.y < cell.bottom)
            veil = RECT{cell.left + g.border, cell.top + g.border, cell.right - g.border, cell.bottom - g.border};
        brush->SetColor(dim);
        dc->FillRectangle({float(veil.left), float(veil.top), float(veil.right), float(veil.bottom)}, *brush);
    }
}

LRESULT CThumbsWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        OnClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return result;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE: {
        const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
        RedrawIfVisible();
        return result;
    }
    default: return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
}

void CThumbsWnd::OnClick(POINT point)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    const int index = FaceCellAt(FaceListGeometry(GetMetrics()), app->m_faces.GetCount(), point);
    if (index < 0)
        return;
    if (index != app->m_faces.current)
        app->SelectFace(index);
    else
        app->FocusFace(app->GetCurrentFace());
}

void CThumbsWnd::RedrawIfVisible()
{
    if (m_hWnd && platform::IsWindowVisible(m_hWnd))
        CVCTRL::RedrawWnd(m_hWnd, false, nullptr, false);
}
