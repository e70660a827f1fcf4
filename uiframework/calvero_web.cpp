// The application's ties to the maker's web site: the background check for a newer version,
// the pages opened in the user's browser and the share offer.
#include <tinyxml.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "platform/http/http.h"
#include "platform/shell/launch.h"
#include "platform/system/debug_output.h"
#include "uiframework/base_wnd.h"
#include "uiframework/calvero_app.h"
#include "uiframework/http_helpers.h"
#include "uiframework/push_button.h"

namespace CVCTRL {
namespace {

// Shut-down waits for the check, so the check never takes long.
constexpr platform::HttpLimits kVersionCheckLimits{3'000, 5'000, 4'096};

struct ShareSeam {
    std::mutex mutex;
    ShareDialogRunner runner;
    AboutDialogRunner about;
};

ShareSeam& TheShareSeam()
{
    static auto* seam = new ShareSeam; // lives until the process ends
    return *seam;
}

} // namespace

std::string CCalveroApp::EscapeAddressPart(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {

// The format with each "%s" replaced by the next value, escaped; "%%" gives "%". A format
// with another number of "%s" than values gives an empty address.
std::string FillAddress(const std::string& format, const std::vector<std::string>& values)
{
    std::string out;
    std::size_t used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (used == values.size())
                return {};
            out += CCalveroApp::EscapeAddressPart(values[used++]);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return used == values.size() ? out : std::string();
}

// https anywhere; plain http only to this machine's loopback address.
bool IsCheckAddressAllowed(const std::string& address)
{
    if (address.rfind("https://", 0) == 0)
        return true;
    for (const char* loopback : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                                 "http://[::1]:", "http://[::1]/"})
        if (address.rfind(loopback, 0) == 0)
            return true;
    return false;
}

// The answer as a version number: leading white space, an optional "0x", hexadecimal digits
// up to the first other character; 0 when there are none.
std::uint32_t ReadVersionNumber(const std::string& line)
{
    std::size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
        ++at;
    if (line.compare(at, 2, "0x") == 0 || line.compare(at, 2, "0X") == 0)
        at += 2;
    std::uint64_t value = 0;
    for (; at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at])); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[at])));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFull)
            return 0; // more than a version number holds
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

void SetShareDialogRunner(ShareDialogRunner runner)
{
    std::lock_guard<std::mutex> hold(TheShareSeam().mutex);
    TheShareSeam().runner = std::move(runner);
}

void SetAboutDialogRunner(AboutDialogRunner runner)
{
    std::lock_guard<std::mutex> hold(TheShareSeam().mutex);
    TheShareSeam().about = std::move(runner);
}

void CCalveroApp::ShowAbout(HWND parent)
{
    AboutDialogRunner runner;
    {
        std::lock_guard<std::mutex> hold(TheShareSeam().mutex);
        runner = TheShareSeam().about;
    }
    if (runner)
        runner(parent);
}

std::string CCalveroApp::GetVersionCheckAddress() const
{
    return FillAddress(m_versionCheckAddressFormat, {GetOSVersionText(), m_productId});
}

std::string CCalveroApp::GetPageAddress(const std::string& target) const
{
    return FillAddress(m_pageAddressFormat, {m_productId, m_versionText, target});
}

bool CCalveroApp::OpenPage(const std::string& target)
{
    const std::string address = GetPageAddress(target);
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0)
        return false;
    // The address is one argument of its own: nothing in it is read by a shell.
    return platform::SpawnDetached({"xdg-open", address});
}

std::uint32_t CCalveroApp::VersionCheckThread(CCalveroApp* app)
{
    const std::string address = app->GetVersionCheckAddress();
    std::string line;
    if (IsCheckAddressAllowed(address))
        GetHttpLine(line, app->m_fullProductTitle.c_str(), address.c_str(), &kVersionCheckLimits);
    const std::uint32_t number = line.empty() ? 0 : ReadVersionNumber(line);
    if (number != 0 && number > app->m_versionNumber) {
        std::lock_guard<std::mutex> hold(app->m_versionLock);
        app->m_newVersion = 1;
        app->m_newVersionText = std::to_string((number >> 24) & 0xFF) + "." + std::to_string((number >> 16) & 0xFF) +
                                "." + std::to_string((number >> 8) & 0xFF);
    }
    app->m_versionCheckDone.Set();
    return 0;
}

bool CCalveroApp::StartVersionCheck()
{
    WaitForVersionCheck();
    m_versionCheckDone.Reset();
    if (m_versionThread.Start([this] { return VersionCheckThread(this); }, false, platform::kPriorityBelowNormal))
        return true;
    m_versionCheckDone.Set();
    return false;
}

void CCalveroApp::WaitForVersionCheck()
{
    m_versionCheckDone.Wait(-1);
    if (m_versionThread.Started()) {
        m_versionThread.Wait(-1);
        m_versionThread.Close();
    }
}

int CCalveroApp::GetNewVersion(std::string& text)
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    text = m_newVersionText;
    return m_newVersion;
}

int CCalveroApp::UpdateNewVersionTooltip(CBaseWnd* button)
{
    std::lock_guard<std::mutex> hold(m_versionLock);
    if (m_newVersion && button) {
        const std::string text =
            std::string(localization::GetDictionary().GetText("IDS_TOOLTIP_NEWVERSION")) + " (" + m_newVersionText + ")";
        platform::SetWindowText(button->m_hWnd, text);
        CBaseButton::SetToolTipText(button, text);
    }
    return m_newVersion;
}

bool CCalveroApp::ShouldOfferShare()
{
    if (m_productShared)
        return false;
    return m_shareLastShow <= 0 && m_launchCount > 15;
}

bool CCalveroApp::FinishStart()
{
    if (GetDaysSincePrevLaunch() >= 7)
        StartVersionCheck();
    if (ShouldOfferShare()) {
        ShareDialogRunner runner;
        {
            std::lock_guard<std::mutex> hold(TheShareSeam().mutex);
            runner = TheShareSeam().runner;
        }
        if (runner) {
            if (runner(GetMainHwnd()) == kIdOk)
                m_productShared = 1;
            m_shareLastShow = m_launchCount;
        }
    }
    return CreateMessageWindow();
}

void CCalveroApp::LoadAddressSettings(const TiXmlElement* settings)
{
    if (!settings)
        return;
    std::string text;
    if (GetXmlElementText(text, settings->FirstChildElement("version_check_address")) && !text.empty()) {
        m_versionCheckAddressFormat = text;
        m_savedVersionCheckAddress = text;
    }
    if (GetXmlElementText(text, settings->FirstChildElement("page_address")) && !text.empty()) {
        m_pageAddressFormat = text + m_pageLanguage;
        m_savedPageAddress = text;
    }
}

void CCalveroApp::SaveAddressSettings(TiXmlElement* settings) const
{
    // Only addresses the settings gave are written back; the built-in ones may change with
    // a later version.
    if (!m_savedVersionCheckAddress.empty())
        if (XmlElementPtr element = NewXmlTextElement(m_savedVersionCheckAddress.c_str(), "version_check_address"))
            settings->LinkEndChild(element.release());
    if (!m_savedPageAddress.empty())
        if (XmlElementPtr element = NewXmlTextElement(m_savedPageAddress.c_str(), "page_address"))
            settings->LinkEndChild(element.release());
}

} // namespace CVCTRL
