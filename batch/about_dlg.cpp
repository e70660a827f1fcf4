#include "batch/about_dlg.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "batch/save_options_model.h"
#include "platform/appkit/resources.h"
#include "platform/shell/launch.h"
#include "platform/window/gdi.h"
#include "platform/window/gdi_text.h"
#include "uiframework/calvero_app.h"
#include "uiframework/color_scheme.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

constexpr int kPictureId = 3000;
// The about box's own template: a pop-up without caption, system menu or frame, so that the
// picture is the whole window.
constexpr UINT kAboutTemplate = 1117;
constexpr int kTextColor = 23; // light panel text, over the dark picture

UINT AboutTemplate()
{
    platform::appkit::DialogTemplate frameless;
    if (!platform::appkit::FindDialogTemplate(kAboutTemplate, frameless)) {
        frameless.style = WS_POPUP;
        platform::appkit::RegisterDialogTemplate(kAboutTemplate, frameless);
    }
    return kAboutTemplate;
}

int LocalYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

void Place(CWnd& control, const RECT& r)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The social button's picture from the icon images ("fb_24" is "icon_fb_24").
void CreateImageButton(CImagePushButton& button, const char* image, const char* tip, CBaseDialog* dialog, int id)
{
    button.Create(tip, RECT{0, 0, 1, 1}, dialog->m_hWnd, id);
    button.image = LoadDpiAwareImage(GetIconCache(), std::string("icon_") + image);
    button.hotImage = nullptr;
    if (dialog->toolTip.m_hWnd)
        dialog->toolTip.AddTool(&button, tip);
}

std::string DisplayName(const CCalveroApp* app)
{
    if (!app)
        return {};
    return app->m_editionWord.empty() ? app->m_productName : app->m_productName + " " + app->m_editionWord;
}

} // namespace

std::string BuildRightsLine(int firstYear, int currentYear, const std::string& holder, const std::string& reserved)
{
    std::string years = std::to_string(firstYear);
    // Appended piece by piece: GCC 12 warns falsely about a literal put in front of a string.
    if (currentYear > firstYear) {
        years += '-';
        years += std::to_string(currentYear);
    }
    std::string line = "\xC2\xA9";
    line += years;
    line += ' ';
    line += holder;
    line += ". ";
    line += reserved;
    return line;
}

std::string BuildProductPageAddress(const CCalveroApp& app, const char* target, const char* platform)
{
    return FillText(app.m_pageAddressFormat, {app.m_productId, app.m_versionText, target}) + "&platform=" + platform;
}

bool OpenWebAddress(const std::string& address)
{
    const auto starts = [&](const char* scheme) {
        const std::size_t n = std::char_traits<char>::length(scheme);
        if (address.size() <= n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
                return false;
        return true;
    };
    if (!starts("http://") && !starts("https://"))
        return false;
    return platform::SpawnDetached({"xdg-open", address});
}

ABOUT_LAYOUT LayoutAbout(unsigned dpiX, unsigned dpiY)
{
    const auto x = [&](int v) { return ScaleValue(v, dpiX); };
    const auto y = [&](int v) { return ScaleValue(v, dpiY); };
    ABOUT_LAYOUT layout;
    layout.width = x(409);
    layout.height = y(272);
    layout.linkBand = {0, 0, x(399), y(47)};
    layout.facebook = {x(399 - 24), y(229 + (43 - 24) / 2), x(399), y(229 + (43 - 24) / 2 + 24)};
    layout.textBox = {x(11), y(233), x(399), y(233)};
    return layout;
}

LRESULT CLinkLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONUP) {
        const HWND parent = platform::GetParent(m_hWnd);
        platform::PostMessage(parent, WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(GetDlgCtrlID()), BN_CLICKED)),
                              static_cast<LPARAM>(m_hWnd));
        return 0;
    }
    if (message == WM_SETCURSOR) {
        platform::SetCursor(platform::LoadCursor(IDC_HAND));
        return 1;
    }
    return CLabel::WindowProc(message, wParam, lParam);
}

CAboutDlg::CAboutDlg(CCalveroApp* app, CWnd* parent) : CBaseDialog(AboutTemplate(), parent), app(app)
{
    if (app) {
        versionLine = app->m_versionText;
        firstYear = app->m_releaseYear;
    }
    picture = platform::appkit::LoadBitmapResource(platform::appkit::AfxGetResourceHandle(), kPictureId);
}

CAboutDlg::~CAboutDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CAboutDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    homePageLink.Create(DialogText("IDS_ABOUTDLG_HOMEPAGE"), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                        RECT{0, 0, 1, 1}, m_hWnd, kHomePageId);
    contactLink.Create(DialogText("IDS_ABOUTDLG_CONTACT"), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                       RECT{0, 0, 1, 1}, m_hWnd, kContactId);
    CreateImageButton(facebookButton, "fb_24", "Facebook", this, kFacebookId);
    rightsLine = BuildRightsLine(firstYear, currentYear ? currentYear : LocalYear(), app ? app->m_companyName : "",
                                 DialogText("IDS_ABOUTDLG_RIGHT_RESERVE"));
    versionLine = DialogText("IDS_ABOUTDLG_VERSION") + ": " + versionLine + " - 64" + DialogText("IDS_BIT");
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CAboutDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!contactLink.m_hWnd || !m)
        return;
    const ABOUT_LAYOUT layout = LayoutAbout(m->dpiX, m->dpiY);
    if (cx != layout.width || cy != layout.height) {
        SetDialogClientSize(this, layout.width, layout.height);
        return; // the resize brings the layout back here
    }
    const RECT& band = layout.linkBand;
    const int row = m->textHeight;
    const int top = band.top + (band.bottom - band.top - row) / 2;
    const int contactWidth = CalcTextWidth(&contactLink, nullptr, m->fonts[5], m->gap);
    const int homeWidth = CalcTextWidth(&homePageLink, nullptr, m->fonts[5], m->gap);
    const RECT contact{band.right - contactWidth, top, band.right, top + row};
    const int homeRight = contact.left - m->margin;
    Place(contactLink, contact);
    Place(homePageLink, {homeRight - homeWidth, top, homeRight, top + row});
    Place(facebookButton, layout.facebook);
}

void CAboutDlg::OnPaint()
{
    platform::PAINTSTRUCT paint;
    platform::BeginPaint(m_hWnd, paint);
    platform::HDC dc = platform::GetDC(m_hWnd);
    const int saved = platform::SaveDC(dc);
    RECT client;
    platform::GetClientRect(m_hWnd, client);
    if (picture) {
        // Edge pixels repeat beyond the border, so the stretched border is not darkened.
        platform::gdiplus::Graphics graphics(dc);
        graphics.SetInterpolationMode(platform::gdiplus::InterpolationMode::HighQualityBicubic);
        graphics.DrawImage(picture.get(), 0, 0, client.right, client.bottom);
    } else {
        platform::FillSolidRect(dc, client, 0x302820);
    }
    const UI_METRICS* m = context.metrics;
    if (m) {
        const COLOR_SCHEME& scheme = GetDefaultColorScheme();
        platform::SelectObject(dc, m->fonts[5]);
        const ABOUT_LAYOUT layout = LayoutAbout(m->dpiX, m->dpiY);
        RECT line = layout.textBox;
        line.bottom = line.top + m->textHeight;
        const std::uint32_t color = ToCOLORREF(scheme.entries.size() > kTextColor ? scheme.entries[kTextColor]
                                                                                  : ColorF{1, 1, 1, 1});
        DrawShadowText(dc, versionLine, line, color, &scheme, m->dpiX);
        line.top += m->textHeight;
        line.bottom += m->textHeight;
        DrawShadowText(dc, rightsLine, line, color, &scheme, m->dpiX);
    }
    platform::RestoreDC(dc, saved);
    platform::ReleaseDC(m_hWnd, dc);
    platform::EndPaint(m_hWnd, paint);
}

void CAboutDlg::OnFacebook()
{
    if (app)
        OpenPage(BuildProductPageAddress(*app, "follow", "facebook"));
}

void CAboutDlg::OpenPage(const std::string& address) { OpenWebAddress(address); }

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONUP: EndDialog(IDOK); return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kHomePageId:
            if (app)
                OpenPage(FillText(app->m_pageAddressFormat, {app->m_productId, app->m_versionText, "home"}));
            return 0;
        case kContactId:
            if (app)
                app->OpenContactPage();
            return 0;
        case kFacebookId: OnFacebook(); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

CShareProductDlg::CShareProductDlg(CCalveroApp* app, CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), app(app)
{
}

CShareProductDlg::~CShareProductDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CShareProductDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, DialogText("IDS_PRODUCTSHAREDLG_TITLE"));
    question.Create(FillText(DialogText("IDS_PRODUCTSHAREDLG_ASK"), {DisplayName(app)}), WS_CHILD | WS_VISIBLE | SS_LEFT,
                    RECT{0, 0, 1, 1}, this);
    CreateImageButton(facebookButton, "fb_50", "Facebook", this, kFacebookId);
    CreateImageButton(twitterButton, "tt_50", "Twitter", this, kTwitterId);
    refuseButton.Create(DialogText("IDS_PRODUCTSHAREDLG_NOTHANKS"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        RECT{0, 0, 1, 1}, this, IDCANCEL);
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CShareProductDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!refuseButton.m_hWnd || !m)
        return;
    const int margin = m->dialogMargin, row = m->textHeight, button = m->controlHeight;
    const int b = static_cast<int>(std::lround(50.0 * m->dpiX / 96.0));
    const int width = 4 * (margin + b);
    const int height = 4 * margin + 3 * row + b + button;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    Place(question, {margin, margin, width - margin, margin + 3 * row});
    const int top = 2 * margin + 3 * row, left = (3 * margin + 2 * b) / 2;
    Place(facebookButton, {left, top, left + b, top + b});
    Place(twitterButton, {left + b + margin, top, left + 2 * b + margin, top + b});
    const int refuseWidth = std::max(m->wideButtonWidth, CalcTextWidth(&refuseButton, nullptr, nullptr, m->gap));
    const int refuseTop = 3 * margin + 3 * row + b;
    Place(refuseButton, {width - margin - refuseWidth, refuseTop, width - margin, refuseTop + button});
}

void CShareProductDlg::OnShareFacebook()
{
    if (app)
        OpenPage(BuildProductPageAddress(*app, "share", "facebook"));
    EndDialog(IDOK);
}

void CShareProductDlg::OnShareTwitter()
{
    if (app)
        OpenPage(BuildProductPageAddress(*app, "share", "twitter"));
    EndDialog(IDOK);
}

void CShareProductDlg::OpenPage(const std::string& address) { OpenWebAddress(address); }

LRESULT CShareProductDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kFacebookId) {
            OnShareFacebook();
            return 0;
        }
        if (LOWORD(wParam) == kTwitterId) {
            OnShareTwitter();
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
