// The base of every retouch panel whose sliders each write one field of a live parameter
// record (the make-over, reshape and red-eye panels), and the coloured slider tracks they use.
//
// A change gesture gathers the moves of one slider (or one value edit's stay of the focus)
// into one undo step: the first move remembers the value and opens the image view's preview
// run; every move stores the value into the record under its lock with the control's change
// code, reloads the panel and asks for one preview pass; the end closes the run and pushes
// one snapshot when the value differs from where it started. Wheel steps and arrow keys move
// a slider without ever ending: such a gesture is closed 500 ms after its last step, or at
// once when another gesture starts, so the preview run never stays open behind the user.
//
// The passes asked for while one message is handled are made as one once it has been handled:
// a click on the track reports a move to the old value and one to the new value, and only the
// new value is worth a pass. The end makes a pass that still waits before it closes the run.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "app/adjust_param.h"
#include "uiframework/label.h"
#include "uiframework/slider.h"
#include "uiframework/split_line.h"
#include "uiframework/sub_panel.h"
#include "uiframework/value_edit.h"

namespace CVCTRL {
class CImageWnd;
}

// The pictured tracks of the retouch sliders.
enum class SliderTrack { Temperature, Tint, Saturation, DarkToLight, LightToDark, CheekColor, Hue };

// The track's colours from left to right, as 0xAARRGGBB.
std::span<const std::uint32_t> TrackColors(SliderTrack track);
// Fills the slider's track image with the colours (N × 1, four 8-bit channels) and redraws
// it; false when the image could not be made.
bool SetSliderTrack(CVCTRL::CSlider& slider, SliderTrack track);

// The value a row for both sides shows: the mean of the left and right values, computed
// without overflow for any record values and truncated toward zero.
std::int32_t MeanOfSides(std::int32_t left, std::int32_t right);

class CSliderSubPanel : public CVCTRL::CSubPanel {
public:
    // The timer that closes a gesture of wheel steps or arrow keys, and its pause.
    static constexpr std::uintptr_t kIdleGestureTimer = 1;
    static constexpr UINT kIdleGestureMilliseconds = 500;
    // Posted to the panel itself: make the preview pass asked for while a message was handled.
    static constexpr UINT kMsgPreviewPass = WM_USER + 20;

    // record: the live record the panel writes; changeCode: the int the application keeps
    // beside it for the control that changed last. The reset button joins the footer.
    CSliderSubPanel(ADJUST_PARAM* record, std::int32_t* changeCode);
    ~CSliderSubPanel() override;

    // Reloads the sliders from the record (when the window exists); with preview, runs one
    // preview pass on the main image view when it shows an image.
    virtual void Refresh(bool withPreview);
    // Every slider from the record; rows that depend on the face enabled or not.
    virtual void LoadValues() {}
    // The panel's fields to their defaults with the panel's reset code; false, changing
    // nothing, when they already hold them.
    virtual bool ResetValues() { return false; }
    // The slider's value into its field with its change code; unknown sliders are ignored.
    virtual void StoreValue(CVCTRL::CSlider* /*slider*/) {}

    void OnHScroll(int code, CVCTRL::CSlider* slider);
    // Value-edit notifications (focus, change, leave); always passed on afterwards.
    void OnNotify(const platform::appkit::NMHDR* header);
    void OnResetCommand();

    // Layout blocks in the panel's metrics. Each returns the top of what follows.
    // A heading label across the width less two margins.
    int LayoutHeading(CVCTRL::CLabel& heading, int top, int width);
    // A split line one margin below `top`; what follows starts one margin below the line.
    int LayoutSplit(CVCTRL::CSplitLine& line, int top);
    // The reset button at the right margin one margin below `top`, fitted to its text.
    void LayoutResetButton(int top, int width);

    std::int32_t pushUndo = 1;
    std::int32_t dragging = 0;
    ADJUST_PARAM* record;
    std::int32_t startValue = 0;
    std::int32_t* changeCode;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitLayout(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    // The main image view and its preview run; tests record them. An update asks for the
    // pass once the message being handled is done; the end makes it first when it waits.
    virtual CVCTRL::CImageWnd* GetView();
    virtual bool ViewHasImage();
    virtual void ViewBeginPreview();
    virtual void ViewUpdatePreview();
    virtual void ViewEndPreview();
    // A finished change: one snapshot of the current step.
    virtual void PushUndoStep();

    // Writes the change code beside the record (the caller holds the record's lock).
    void SetChangeCode(std::int32_t code)
    {
        if (changeCode)
            *changeCode = code;
    }

private:
    void BeginGesture(CVCTRL::CSlider* slider);
    void EndGesture(CVCTRL::CSlider* slider);
    void Store(CVCTRL::CSlider* slider);
    CVCTRL::CSlider* SliderOfEdit(const platform::appkit::NMHDR* header);
    CVCTRL::CSlider* ChildSlider(HWND window);
    void OnIdleGestureTimer();
    // The preview pass asked for and not yet made, made now.
    void MakeWaitingPreviewPass();
    // What every slider showed after the panel last loaded or stored: a wheel step or an
    // arrow key has already moved the slider when its first move arrives, so a gesture
    // starts from here.
    void RememberShownValues();
    std::int32_t ShownValue(const CVCTRL::CSlider* slider) const;

    // The slider of the open gesture, and whether it waits for the pause to end.
    CVCTRL::CSlider* gestureSlider_ = nullptr;
    bool idleGesture_ = false;
    // A pass was asked for and kMsgPreviewPass is on its way.
    bool previewPassWaiting_ = false;
    std::vector<std::pair<const CVCTRL::CSlider*, std::int32_t>> shown_;
};

// The base of panels whose controls differ between frontal and profile faces.
class CFaceTypeSliderSubPanel : public CSliderSubPanel {
public:
    using CSliderSubPanel::CSliderSubPanel;

    // Inside an accordion section, a face of the other type than the panel was built for
    // rebuilds the panel with that type's controls; true when it did.
    bool UpdateFaceType();

    // 1 when the panel was last built for a profile face.
    std::int32_t profile = 0;

protected:
    // Whether the current face is a profile face.
    virtual bool CurrentFaceIsProfile();
};
