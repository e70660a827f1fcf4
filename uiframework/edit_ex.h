// The framework's edits: the common base of its edit controls, and an edit with a numeric
// mode (arrow keys and the wheel step a clamped number) and multi-line key handling.
#pragma once

#include <cstdint>

#include "platform/appkit/edit.h"

namespace CVCTRL {

class CEditDef : public platform::appkit::CEdit {};

class CEditEx : public CEditDef {
public:
    // Shows `value` when it differs from the text; with the focus the whole text is selected
    // and scrolled into view.
    void UpdateText();
    bool PreTranslateMessage(platform::Message& message) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    std::int32_t numeric = 0;
    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Step(int delta);
};

} // namespace CVCTRL
