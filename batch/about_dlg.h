// The about box and the question that asks the user to share the product. The about box is
// the product picture with no frame around it, the version and rights lines drawn over it,
// links to the home and contact pages and a button to the product's social page; a click on
// the picture closes it. The share dialog offers two social pages and a refusal. Sizes are
// given at 96 DPI and scaled to the dialog's. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/gdiplus.h"
#include "uiframework/base_dialog.h"
#include "uiframework/image_button.h"
#include "uiframework/label.h"

namespace CVCTRL {

class CCalveroApp;

// "©<years> <holder>. <reserved>", the years "<first>" or "<first>-<current>" when the
// current year is later.
std::string BuildRightsLine(int firstYear, int currentYear, const std::string& holder, const std::string& reserved);
// The product page of the application's address settings for the target ("follow",
// "share"), with "&platform=<platform>" appended.
std::string BuildProductPageAddress(const CCalveroApp& app, const char* target, const char* platform);
// Opens a web address in the user's browser: only http and https addresses, handed over as
// one argument; false for anything else or when no browser could be started.
bool OpenWebAddress(const std::string& address);

// Where the about box's parts go at a DPI, in client pixels.
struct ABOUT_LAYOUT {
    int width = 0;
    int height = 0;
    RECT linkBand{};  // the band the two links are centred in
    RECT facebook{};  // the social button
    RECT textBox{};   // the version line's row; the rights line is one text row lower
};
ABOUT_LAYOUT LayoutAbout(unsigned dpiX, unsigned dpiY);

// A text that sends its parent a command when clicked.
class CLinkLabel : public CLabel {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CAboutDlg : public CBaseDialog {
public:
    static constexpr int kHomePageId = 1000;
    static constexpr int kContactId = 1001;
    static constexpr int kFacebookId = 1002;

    // `app` may be null (no identity: empty lines, no pages).
    CAboutDlg(CCalveroApp* app, platform::appkit::CWnd* parent = nullptr);
    ~CAboutDlg() override;

    int OnInitDialog() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    void OnFacebook();
    // Opens a page of the application; tests answer for the browser.
    virtual void OpenPage(const std::string& address);

    CCalveroApp* app;
    CImagePushButton facebookButton{false};
    std::unique_ptr<platform::gdiplus::Bitmap> picture;
    std::string versionLine;
    std::int32_t firstYear = 0;
    std::string rightsLine;
    CLinkLabel homePageLink;
    CLinkLabel contactLink;
    // The year the rights line ends in (the local year unless a test sets it).
    std::int32_t currentYear = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
};

class CShareProductDlg : public CBaseDialog {
public:
    static constexpr int kFacebookId = 1000;
    static constexpr int kTwitterId = 1001;

    CShareProductDlg(CCalveroApp* app, platform::appkit::CWnd* parent = nullptr);
    ~CShareProductDlg() override;

    int OnInitDialog() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    void OnShareFacebook();
    void OnShareTwitter();
    virtual void OpenPage(const std::string& address);

    CCalveroApp* app;
    CStaticDef question;
    CImagePushButton facebookButton{false};
    CImagePushButton twitterButton{false};
    CButtonDef refuseButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
