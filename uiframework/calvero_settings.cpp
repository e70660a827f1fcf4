// The settings file "settings.xml": read once while the main window is set up, written once
// at exit, and only when it was read in the same run. Every key is a direct child of the
// root "settings"; the file is written scrambled and read scrambled first, then plain.
#include <tinyxml.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "foundation/xml_file.h"
#include "platform/window/monitor.h"
#include "uiframework/calvero_app.h"

namespace CVCTRL {
namespace {

constexpr std::int32_t kIntMax = 2147483647;

RECT PrimaryMiddleHalf()
{
    RECT screen{0, 0, 1024, 768};
    for (const platform::MonitorDescription& monitor : platform::GetMonitors())
        if (monitor.primary) {
            screen = monitor.rect;
            break;
        }
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    return {width / 4, height / 4, width - width / 4, height - height / 4};
}

// The stored rectangle fitted into the work area of its nearest monitor; false when it does
// not meet that work area at all.
bool FitPlacement(int x, int y, int width, int height, RECT& out)
{
    RECT rect{x, y, x + width, y + height};
    platform::MONITORINFOEX info;
    if (!platform::GetMonitorInfo(platform::MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST), info))
        return false;
    const RECT& work = info.rcWork;
    width = std::max(1, std::min(width, work.right - work.left));
    height = std::max(1, std::min(height, work.bottom - work.top));
    rect = {x, y, x + width, y + height};
    RECT overlap;
    if (!IntersectRect(overlap, rect, work))
        return false;
    if (rect.left < work.left) {
        rect.right += work.left - rect.left;
        rect.left = work.left;
    } else if (rect.right > work.right) {
        rect.left -= rect.right - work.right;
        rect.right = work.right;
    }
    if (rect.top < work.top) {
        rect.bottom += work.top - rect.top;
        rect.top = work.top;
    } else if (rect.bottom > work.bottom) {
        rect.top -= rect.bottom - work.bottom;
        rect.bottom = work.bottom;
    }
    out = rect;
    return true;
}

void Add(TiXmlElement& root, XmlElementPtr child)
{
    if (child)
        root.LinkEndChild(child.release());
}

} // namespace

bool CCalveroApp::LoadSettings()
{
    m_mainWndRect = PrimaryMiddleHalf();
    XmlElementPtr root;
    if (!m_settingsPath.empty()) {
        root = LoadXmlRootElementEx(m_settingsPath, true);
        if (!root)
            root = LoadXmlRootElementEx(m_settingsPath, false);
    }
    if (root) {
        std::string text;
        // A time that does not start with a digit keeps the one counted at construction.
        if (GetXmlElementText(text, root->FirstChildElement("prev_launch_time")) && !text.empty() &&
            std::isdigit(static_cast<unsigned char>(text[0])))
            m_prevLaunch = std::strtoull(text.c_str(), nullptr, 10);
        m_launchCount = GetXmlElementInt(root->FirstChildElement("start_times"), 0, 0, kIntMax);
        m_productShared = GetXmlElementBool(root->FirstChildElement("product_shared"), false) ? 1 : 0;
        m_shareLastShow = GetXmlElementInt(root->FirstChildElement("product_share_last_show"), 0, 0, kIntMax);
        if (const TiXmlElement* rect = root->FirstChildElement("mainwnd_rect")) {
            int value = 0;
            if (rect->QueryIntAttribute("maximized", &value) == TIXML_SUCCESS && value == 0)
                m_mainWndMaximized = 0;
            int x = 0, y = 0, width = 0, height = 0;
            rect->QueryIntAttribute("x", &x);
            rect->QueryIntAttribute("y", &y);
            rect->QueryIntAttribute("width", &width);
            rect->QueryIntAttribute("height", &height);
            RECT fitted;
            if (width > 0 && height > 0 && FitPlacement(x, y, width, height, fitted))
                m_mainWndRect = fitted;
        }
    }
    if (m_launchCount < kIntMax)
        ++m_launchCount;
    LoadAddressSettings(root.get());
    LoadConfig(root.get());
    m_settingsLoaded = 1;
    return true;
}

bool CCalveroApp::SaveSettings()
{
    TiXmlElement root("settings");
    Add(root, NewXmlTextElementW(m_fullProductTitle.c_str(), "product"));
    Add(root, NewXmlTextElement(m_versionText.c_str(), "version"));
    Add(root, NewXmlTextElement(std::to_string(m_now).c_str(), "prev_launch_time"));
    Add(root, NewXmlIntElement(m_launchCount, "start_times"));
    Add(root, NewXmlBoolElement(m_productShared != 0, "product_shared"));
    Add(root, NewXmlIntElement(m_shareLastShow, "product_share_last_show"));
    if (!IsRectEmpty(m_mainWndRect)) {
        auto rect = std::make_unique<TiXmlElement>("mainwnd_rect");
        rect->SetAttribute("x", m_mainWndRect.left);
        rect->SetAttribute("y", m_mainWndRect.top);
        rect->SetAttribute("width", m_mainWndRect.right - m_mainWndRect.left);
        rect->SetAttribute("height", m_mainWndRect.bottom - m_mainWndRect.top);
        rect->SetAttribute("maximized", m_mainWndMaximized ? 1 : 0);
        Add(root, std::move(rect));
    }
    SaveAddressSettings(&root);
    SaveConfig(&root);
    // A failed write is not reported; the file it would have replaced stays as it was.
    if (!m_settingsPath.empty())
        SaveXmlElementToFileEx(m_settingsPath, &root, true);
    return true;
}

} // namespace CVCTRL
