// The base of every interactive tool that works on an image view (CImageWnd): brushes, the
// blemish tool, key and face points, the magnifier, the navigator and its frame, the crop
// tool, hot areas and text overlays. A tool is attached to one view at a time; the view calls
// only the operations whose bit the tool set in m_eventMask. A tool reports to its owner
// window with WM_IMGWNDTOOL_NOTIFY and, when that window accepts, through m_callback.
// Tools are made and owned by their users; a view only holds pointers to attached ones.
// The framework's panels name tools through this header alone; the view itself lives above
// the framework (imageview/image_wnd.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/render_target.h"
#include "platform/result.h"
#include "platform/system/point.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"
#include "uiframework/color_scheme.h"
#include "uiframework/ui_metrics.h"

class CImageDataInfo;

namespace CVCTRL {

class CImageWnd;

// How every tool reports to its owner window: wParam one of the codes below, lParam a value
// of the tool's own.
constexpr UINT WM_IMGWNDTOOL_NOTIFY = 0x2B10;

enum IMGWND_TOOL_NOTIFY_CODE : int {
    kToolAttached = 100,
    kToolDetached = 101,
    kToolChanged = 102,
    kToolChangeBegan = 103,
    kToolChangeEnded = 104, // also: the tool's settings were reset
    kToolItemsReset = 105,
    kToolApplyRequested = 106,
};

// Event mask bits: a tool receives an operation only while its bit is set.
enum IMGWND_TOOL_EVENT : int {
    kToolEventDraw = 0x1, // CreateDeviceResources, DiscardDeviceResources, Draw
    kToolEventCaptureLost = 0x2,
    kToolEventZoomChanged = 0x4,
    kToolEventViewChanged = 0x8,
    kToolEventSetCursor = 0x10,
    kToolEventLButton = 0x20, // down and up
    kToolEventLClick = 0x40,
    kToolEventLDblClk = 0x80,
    kToolEventRButton = 0x100, // down and up
    kToolEventRClick = 0x200,
    kToolEventMouseWheel = 0x400,
    kToolEventMouseMove = 0x800,
    kToolEventMouseEnter = 0x1000,
    kToolEventMouseLeave = 0x2000,
    kToolEventLDrag = 0x4000, // begin, end, move
    kToolEventRDrag = 0x8000, // begin, end, move
    kToolEventKeyDown = 0x10000,
    kToolEventKeyUp = 0x20000,
    kToolEventSysKeyDown = 0x40000,
    kToolEventSysKeyUp = 0x80000,
    kToolEventTimer = 0x100000,
    kToolEventSize = 0x200000,
    kToolEventImageSet = 0x400000,
    kToolEventImageUpdated = 0x800000,
    kToolEventImageCleared = 0x1000000,
    kToolEventProcessPreview = 0x2000000, // and the view reruns its preview when such a tool goes
};

// The kinds of tool, as stored in m_name.
inline constexpr const char* kToolNameBrush = "brush";
inline constexpr const char* kToolNamePairBrush = "pair_brush";
inline constexpr const char* kToolNameBlemish = "blemish_tool";
inline constexpr const char* kToolNameKeyPoint = "keypoint_tool";
inline constexpr const char* kToolNameFacePoint = "facepoint_tool";
inline constexpr const char* kToolNameMagnifier = "magnifier";
inline constexpr const char* kToolNameNavigator = "navigator";
inline constexpr const char* kToolNameCroper = "croper";
inline constexpr const char* kToolNameHotArea = "hotarea_tool";
inline constexpr const char* kToolNameShowText = "showtext_tool";
inline constexpr const char* kToolNameNaviRect = "navirect_tool";

class IImageWndTool;
using ImageWndToolCallback = void (*)(IImageWndTool* tool, int code, LPARAM parameter);

// Boolean results are ints: non-zero means the event was handled. Every boolean event of the
// base answers 1, so a tool that sets a bit without overriding its operation consumes it.
// Points are client coordinates of the view unless said otherwise; flags are the mouse-key
// flags of the window message.
class IImageWndTool {
public:
    IImageWndTool() = default;
    virtual ~IImageWndTool();
    IImageWndTool(const IImageWndTool&) = delete;
    IImageWndTool& operator=(const IImageWndTool&) = delete;

    virtual void Reset() {}
    virtual std::uint32_t GetStateSize() { return 0; }
    virtual void SaveState(std::vector<std::uint8_t>& /*state*/) {}
    virtual int LoadState(const std::uint8_t* /*bytes*/, std::uint32_t /*size*/) { return 0; }
    // Called by the view's AddTool, RemoveTool and RemoveAllTools only.
    virtual void Attach(CImageWnd* view);
    virtual void Detach();
    virtual void OnImageSet() {}
    virtual void OnImageUpdated() {}
    virtual void OnImageCleared() {}
    virtual HRESULT CreateDeviceResources() { return S_OK; }
    virtual void DiscardDeviceResources() {}
    virtual void Draw(platform::gfx::RenderTarget* /*dc*/, int /*width*/, int /*height*/, const RECT& /*update*/,
                      const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
    {
    }
    virtual void OnCaptureLost(HWND /*newCapture*/) {}
    virtual void OnZoomChanged() {}
    virtual void OnViewChanged() {}
    virtual void OnSize(int /*width*/, int /*height*/) {}
    // On the preview thread: the processed region, the image it was taken from, its position.
    virtual void ProcessPreview(CImageDataInfo* /*region*/, const CImageDataInfo* /*source*/, int /*left*/,
                                int /*top*/)
    {
    }
    virtual int OnSetCursor(POINT /*point*/) { return 1; }
    virtual int OnLButtonDown(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnLButtonUp(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnLClick(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnLButtonDblClk(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnRButtonDown(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnRButtonUp(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual int OnRClick(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    // The point is in screen coordinates.
    virtual int OnMouseWheel(WPARAM /*flags*/, std::int16_t /*delta*/, POINT /*screen*/) { return 1; }
    virtual void OnMouseMove(WPARAM /*flags*/, POINT /*point*/) {}
    virtual void OnMouseEnter(WPARAM /*flags*/, POINT /*point*/) {}
    virtual void OnMouseLeave() {}
    // The point is where the button was pressed; non-zero takes the drag.
    virtual int OnLDragBegin(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    // *releaseCapture is preset to 1; a tool that clears it keeps the view's capture.
    virtual void OnLDragEnd(WPARAM /*flags*/, POINT /*point*/, int* /*releaseCapture*/) {}
    virtual void OnLDragMove(WPARAM /*flags*/, POINT /*point*/) {}
    virtual int OnRDragBegin(WPARAM /*flags*/, POINT /*point*/) { return 1; }
    virtual void OnRDragEnd(WPARAM /*flags*/, POINT /*point*/, int* /*releaseCapture*/) {}
    virtual void OnRDragMove(WPARAM /*flags*/, POINT /*point*/) {}
    virtual int OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return 1; }
    virtual int OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return 1; }
    virtual int OnSysKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return 1; }
    virtual int OnSysKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return 1; }
    virtual int OnTimer(std::uintptr_t /*id*/) { return 1; }

    // Sends WM_IMGWNDTOOL_NOTIFY (code, parameter) to m_notifyWnd; when it answers non-zero,
    // calls m_callback. Nothing without a notify window or when it is gone.
    void Notify(int code, LPARAM parameter);

    bool Wants(int bits) const { return (m_eventMask & bits) != 0; }

    std::string m_name;
    CImageWnd* m_owner = nullptr;
    std::int32_t m_uniqueName = 1;
    std::int32_t m_eventMask = 0;
    HWND m_notifyWnd = 0; // a handle, so a window that is gone is simply not found
    std::int32_t m_autoScroll = 0;
    std::int32_t m_takeOverView = 0;
    std::int32_t m_state = 0; // the tool's own; Attach clears it, a sub-panel's Cancel sets 1
    ImageWndToolCallback m_callback = nullptr;
};

// What attaching and detaching a tool that takes over its view does to the view (fit, lock
// navigation; unlock). The image view installs these when its first view is built, so this
// layer carries no view code.
struct IMGWND_TOOL_VIEW_HOOKS {
    void (*takeOver)(CImageWnd* view) = nullptr;
    void (*giveBack)(CImageWnd* view) = nullptr;
};
void SetImageWndToolViewHooks(const IMGWND_TOOL_VIEW_HOOKS& hooks);

} // namespace CVCTRL
