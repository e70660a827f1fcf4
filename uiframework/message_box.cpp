#include "uiframework/message_box.h"

#include <algorithm>
#include <cmath>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/window/gdi_text.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/sound.h"
#include "platform/window/system_metrics.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

constexpr int kControlFont = 5;
constexpr int kTextColor = 15; // the system window-text colour
constexpr int kFaceColor = 12; // the system button-face colour
constexpr int kIconSize = 32;  // at 96 DPI

const char* const kCaptionKeys[kMessageBoxButtonCount + 1] = {
    nullptr,     "IDS_OK",    "IDS_CANCEL", "IDS_ABORT", "IDS_RETRY",    "IDS_IGNORE",
    "IDS_YES",   "IDS_NO",    "IDS_CLOSE",  "IDS_HELP",  "IDS_TRYAGAIN", "IDS_CONTINUE"};

// The buttons whose table style is the default push button.
bool IsDefaultStyle(int id) { return id == IDOK || id == IDRETRY || id == IDYES || id == IDTRYAGAIN; }

struct Picture {
    int stockId;
    int systemId;
    std::uintptr_t sound;
};

Picture PictureOf(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return {SIID_ERROR, IDI_HAND, SND_ALIAS_SYSTEMHAND};
    case MB_ICONQUESTION: return {SIID_HELP, IDI_QUESTION, SND_ALIAS_SYSTEMQUESTION};
    case MB_ICONEXCLAMATION: return {SIID_WARNING, IDI_EXCLAMATION, SND_ALIAS_SYSTEMEXCLAMATION};
    case MB_ICONASTERISK: return {SIID_INFO, IDI_ASTERISK, SND_ALIAS_SYSTEMASTERISK};
    default: return {SIID_INFO, IDI_ASTERISK, SND_ALIAS_SYSTEMDEFAULT};
    }
}

std::vector<int> ButtonsOf(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
    }
}

ColorF SchemeEntry(const DISPLAY_CONTEXT& context, int index)
{
    const COLOR_SCHEME& scheme = context.profile->colors;
    return static_cast<std::size_t>(index) < scheme.entries.size() ? scheme.entries[static_cast<std::size_t>(index)]
                                                                    : ColorF{0, 0, 0, 1};
}

} // namespace

CMessageBox::CMessageBox(CWnd* parent) : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent)
{
    const localization::dictionary& dictionary = localization::GetDictionary();
    for (int id = 1; id <= kMessageBoxButtonCount; ++id)
        captions[id] = dictionary.GetText(kCaptionKeys[id]);
}

CMessageBox::~CMessageBox()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

void CMessageBox::SetText(const std::string& value)
{
    lines.clear();
    title = platform::appkit::AfxGetAppName();
    text = value;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void CMessageBox::SetIcon(platform::HICON icon)
{
    iconBitmap.reset();
    platform::ICONBITS bits;
    if (!platform::GetIconBits(icon, bits) || bits.bitsPerPixel != 32)
        return;
    const std::size_t size = static_cast<std::size_t>(std::abs(bits.stride)) * static_cast<std::size_t>(bits.height);
    if (iconPixels.size() != size)
        iconPixels.assign(size, 0);
    std::copy(bits.pixels.begin(), bits.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(size, bits.pixels.size())),
              iconPixels.begin());
    auto bitmap = std::make_unique<platform::gdiplus::Bitmap>(bits.width, bits.height, bits.stride,
                                                              platform::gdiplus::PixelFormat32bppARGB, iconPixels.data());
    if (bitmap->GetLastStatus() == platform::gdiplus::Status::Ok)
        iconBitmap = std::move(bitmap);
}

std::intptr_t CMessageBox::Show(UINT flags)
{
    const Picture picture = PictureOf(flags);
    platform::SHSTOCKICONINFO stock;
    if (Succeeded(platform::SHGetStockIconInfo(picture.stockId, SHGSI_ICON | SHGSI_SHELLICONSIZE, stock)) &&
        stock.hIcon) {
        SetIcon(stock.hIcon);
        platform::DestroyIcon(stock.hIcon);
    } else {
        SetIcon(platform::LoadIcon(picture.systemId));
    }
    platform::PlaySound(picture.sound, SND_ALIAS_ID | SND_ASYNC);
    shownButtons = ButtonsOf(flags);
    const std::size_t chosen = (flags & MB_DEFMASK) >> 8;
    defaultButton = chosen < shownButtons.size() ? shownButtons[chosen] : 0;
    return DoModal();
}

bool CMessageBox::IsShown(int id) const
{
    return std::find(shownButtons.begin(), shownButtons.end(), id) != shownButtons.end();
}

int CMessageBox::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, title);
    const UI_METRICS* m = context.metrics;
    const RECT start{0, 0, m->wideButtonWidth, m->controlHeight};
    constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    if (flag) {
        const char* caption = localization::GetDictionary().GetText("IDS_MSG_DONT_ASK_AGAIN");
        checkBox.Create(caption ? caption : "", kShared | BS_AUTOCHECKBOX, start, this, kDontAskAgainId);
        checkBox.SetCheck(*flag ? BST_CHECKED : BST_UNCHECKED);
    }
    for (int id = 1; id <= kMessageBoxButtonCount; ++id)
        buttons[id - 1].Create("", kShared | BS_PUSHBUTTON | BS_NOTIFY, start, this, id);
    ApplyUIFont(this);
    for (int id = 1; id <= kMessageBoxButtonCount; ++id) {
        const HWND button = buttons[id - 1].m_hWnd;
        platform::SetWindowText(button, captions[id]);
        platform::ShowWindow(button, SW_HIDE);
        platform::EnableWindow(button, false);
        if (IsShown(id)) {
            platform::ShowWindow(button, SW_SHOW);
            platform::EnableWindow(button, true);
            if (IsDefaultStyle(id))
                SendMessage(DM_SETDEFID, static_cast<WPARAM>(id));
        }
    }
    RelayoutNow();
    return 0; // the layout sets the focus
}

void CMessageBox::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!buttons[0].m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int margin = m->dialogMargin;
    const int icon =
        context.dpiX == 96 ? kIconSize : static_cast<int>(std::lround(kIconSize * double(context.dpiX) / 96.0));
    const int controlHeight = m->controlHeight;
    const int buttonWidth = m->wideButtonWidth;
    const int lineHeight = m->textHeight;
    const int n = static_cast<int>(shownButtons.size());

    iconX = margin;
    iconY = margin;
    iconWidth = iconHeight = icon;
    textRect.left = 2 * margin + icon;
    textRect.top = margin;

    int widest = 0, tallest = 0;
    platform::HDC dc = platform::GetDC(m_hWnd);
    const int saved = platform::SaveDC(dc);
    platform::SelectObject(dc, m->fonts[kControlFont]);
    for (const std::string& line : lines) {
        const std::uint32_t extent = platform::GetTabbedTextExtent(dc, line, 0, nullptr);
        widest = std::max(widest, static_cast<int>(extent & 0xFFFF));
        tallest = std::max(tallest, static_cast<int>(extent >> 16));
    }
    platform::RestoreDC(dc, saved);
    platform::ReleaseDC(m_hWnd, dc);
    const int textWidth = widest;
    const int textHeight = static_cast<int>(lines.size()) * tallest;
    textRect.right = textRect.left + textWidth;
    textRect.bottom = textRect.top + textHeight;

    const int rowWidth = n * (buttonWidth + margin) - margin;
    const int content = std::max(textHeight, icon);
    if (content > icon)
        iconY += (content - icon) / 2;
    else {
        textRect.top += (content - textHeight) / 2;
        textRect.bottom = textRect.top + textHeight;
    }
    const int width = icon + 3 * margin + std::max(textWidth, rowWidth);
    const int height = content + 4 * margin + controlHeight + (flag ? lineHeight : 0);
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return; // the resize brings the layout back here
    }
    if (checkBox.m_hWnd) {
        const int top = std::max(textRect.bottom, iconY + iconHeight) + margin;
        platform::MoveWindow(checkBox.m_hWnd, textRect.left, top, width, lineHeight, true);
        FitWndToText(&checkBox, platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1, true);
    }
    const int rowTop = height - controlHeight - margin;
    int x = n == 1 ? (width - buttonWidth) / 2 : (width - rowWidth) / 2;
    for (int id : shownButtons) {
        platform::SetWindowPos(buttons[id - 1].m_hWnd, 0, x, rowTop, buttonWidth, controlHeight,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        x += buttonWidth + margin;
    }
    if (!shownButtons.empty()) {
        const int focused = IsShown(defaultButton) ? defaultButton : shownButtons.front();
        platform::SetFocus(buttons[focused - 1].m_hWnd);
        SendMessage(DM_SETDEFID, static_cast<WPARAM>(focused));
    }
}

void CMessageBox::End(int id)
{
    if (flag && checkBox.m_hWnd)
        *flag = checkBox.GetCheck() == BST_CHECKED ? 1 : 0;
    EndDialog(id);
}

void CMessageBox::OnButtonCommand(int id) { End(id); }

void CMessageBox::OnClose()
{
    for (int id : {IDCANCEL, IDNO, IDIGNORE, IDOK})
        if (IsShown(id)) {
            End(id);
            return;
        }
}

void CMessageBox::OnOK()
{
    for (int id : {IDRETRY, IDYES, IDTRYAGAIN})
        if (IsShown(id)) {
            End(id);
            return;
        }
    End(IDOK);
}

void CMessageBox::OnCancel()
{
    if (IsShown(IDCANCEL))
        End(IDCANCEL);
}

void CMessageBox::OnPaint()
{
    platform::PAINTSTRUCT paint;
    platform::BeginPaint(m_hWnd, paint);
    platform::HDC dc = platform::GetDC(m_hWnd);
    const int saved = platform::SaveDC(dc);
    if (iconBitmap) {
        // The picture blends over the face colour, never over an earlier picture.
        platform::FillSolidRect(dc, {iconX, iconY, iconX + iconWidth, iconY + iconHeight},
                                ToCOLORREF(SchemeEntry(context, kFaceColor)));
        platform::gdiplus::Graphics graphics(dc);
        graphics.SetInterpolationMode(platform::gdiplus::InterpolationMode::HighQualityBicubic);
        graphics.SetSmoothingMode(platform::gdiplus::SmoothingMode::HighQuality);
        graphics.DrawImage(iconBitmap.get(), iconX, iconY, iconWidth, iconHeight);
    }
    platform::SetTextColor(dc, ToCOLORREF(SchemeEntry(context, kTextColor)));
    platform::SetBkColor(dc, ToCOLORREF(SchemeEntry(context, kFaceColor)));
    if (context.metrics)
        platform::SelectObject(dc, context.metrics->fonts[kControlFont]);
    RECT box = textRect;
    platform::DrawText(dc, text, box, DT_EXPANDTABS | DT_NOPREFIX);
    platform::RestoreDC(dc, saved);
    platform::ReleaseDC(m_hWnd, dc);
    platform::EndPaint(m_hWnd, paint);
}

LRESULT CMessageBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: {
        platform::HDC dc = platform::GetDC(m_hWnd);
        RECT client;
        platform::GetClientRect(m_hWnd, client);
        platform::FillSolidRect(dc, client, ToCOLORREF(SchemeEntry(context, kFaceColor)));
        platform::ReleaseDC(m_hWnd, dc);
        return 1;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= 1 && id <= kMessageBoxButtonCount && HIWORD(wParam) == BN_CLICKED) {
            OnButtonCommand(id);
            return 0;
        }
        break;
    }
    case WM_CLOSE: OnClose(); return 0;
    default: break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

std::intptr_t ShowMessageBox(const std::string& text, UINT flags, std::int32_t* flag)
{
    CMessageBox box(nullptr);
    box.SetText(text);
    box.flag = flag;
    return box.Show(flags);
}

} // namespace CVCTRL
