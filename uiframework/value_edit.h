// The numeric box at the right end of a slider row: it shows the row's value (with a sign when
// the range goes below zero, optionally with decimals), takes typed numbers while the user
// types, steps with Up, Down and the wheel, and commits with Enter or Escape by handing the
// focus on. A framework window framing an inner edit (id 1000); the frame shows the focus
// colour while the edit has the focus. The value is an integer in the slider's units; the box
// shows it divided by `scale` (10 to the power `decimals`).
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/connected_ctrl.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/edit_ex.h"

namespace CVCTRL {

// WM_NOTIFY codes of the inner edit to its box, and of the box to its parent.
constexpr UINT kValueEditPointerIn = 107;
constexpr UINT kValueEditPointerOut = 108;
constexpr UINT kValueEditStep = 109;   // with VALUE_EDIT_STEP
constexpr UINT kValueEditCommit = 110; // Enter or Escape
constexpr UINT kValueEditFocused = 111;
constexpr UINT kValueEditChanged = 112; // by typing or by a step
constexpr UINT kValueEditLeft = 113;    // the focus went; the text is formatted again

constexpr std::intptr_t kValueEditInnerId = 1000;

struct VALUE_EDIT_STEP {
    platform::appkit::NMHDR hdr;
    std::int32_t up = 0;
    std::int32_t byWheel = 0;
};

class CValueEditCtrl : public CEditDef {
public:
    bool PreTranslateMessage(platform::Message& message) override;

    std::int32_t tracking = 0; // leave tracking has been asked for

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void NotifyBox(UINT code, VALUE_EDIT_STEP* step = nullptr);
    void Repaint();
};

class CValueEdit : public CD2DBaseWnd, public IConnectedCtrl {
public:
    // A 16-pixel-high box at x, y (the row layout sizes it).
    virtual bool Create(int x, int y, int width, HWND parent, std::intptr_t id);
    // Formats the value into the inner edit, selects it and tells the linked controls.
    void UpdateText();

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    int OnConnectedNotify(IConnectedCtrl* sender, int code, void* data) override;
    void SetHighlight(bool on) override;

    CValueEditCtrl editCtrl;
    platform::appkit::HBRUSH focusBrush = 0;     // scheme entry 23, made at first use
    platform::appkit::HBRUSH highlightBrush = 0; // scheme entry 22, made at first use
    platform::appkit::HBRUSH normalBrush = 0;    // the own colour, made at every colour query
    std::int32_t minimum = -100;
    std::int32_t maximum = 100;
    std::int32_t step = 1;
    std::int32_t decimals = 0;
    std::int32_t value = 0;
    double scale = 1.0;
    std::int32_t updatingText = 0;
    std::string text = "0";

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The text between `text` and the inner edit: into it, or (save) out of it.
    void ExchangeText(bool save);
    void OnTextChanged();
    void OnStep(const VALUE_EDIT_STEP& request);
    void OnFocusChange(bool focused);
    LRESULT OnEditColors(platform::HDC dc);
    void HighlightRow(bool on);
};

} // namespace CVCTRL
