// Runs a modal dialog under a script: each idle turn of the modal loop takes the next step
// (given the modal window), and a dialog still open three turns after the script ran out
// ends with kScriptRanOut. Input goes in as the display gives it (keys, characters).
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/input.h"

namespace dialogscript {

constexpr std::intptr_t kScriptRanOut = -99;
using Step = std::function<void(HWND modal)>;

inline void Key(UINT key)
{
    platform::InputKey(key, true, 0);
    platform::InputKey(key, false, 0);
}

// The text's characters (UTF-8), each as the display hands a typed character in.
inline void Type(const std::string& text) { platform::InputText(text, 0); }

inline Step KeyStep(UINT key)
{
    return [key](HWND) { Key(key); };
}
inline Step TypeStep(const std::string& text)
{
    return [text](HWND) { Type(text); };
}

// `run` starts the modal loop (DoModal, Show, ...) and gives its result.
inline std::intptr_t RunScript(const std::function<std::intptr_t()>& run, std::deque<Step> steps)
{
    int idle = 0;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        if (!steps.empty()) {
            Step step = steps.front();
            steps.pop_front();
            step(modal);
        } else if (++idle > 3) {
            if (auto* dialog = dynamic_cast<platform::appkit::CDialog*>(platform::appkit::CWnd::FromHandlePermanent(modal)))
                dialog->EndDialog(static_cast<int>(kScriptRanOut));
        }
    });
    const std::intptr_t result = run();
    platform::appkit::SetModalIdleHook({});
    return result;
}

} // namespace dialogscript
