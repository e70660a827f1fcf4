#include "uiframework/taskbar_progress.h"

#include <algorithm>
#include <memory>

#include "platform/appkit/app.h"
#include "platform/shell/taskbar.h"

namespace CVCTRL {

namespace {

// Released at process end by its destructor, like any static holder.
std::unique_ptr<platform::TaskbarList>& Holder()
{
    static std::unique_ptr<platform::TaskbarList> holder;
    return holder;
}

HWND MainWindow()
{
    platform::appkit::CWnd* main = platform::appkit::AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : 0;
}

} // namespace

void SetTaskbarProgress(std::int64_t position, std::int64_t range, bool error)
{
    range = std::max<std::int64_t>(range, 1);
    position = std::clamp<std::int64_t>(position, 0, range);
    auto& holder = Holder();
    if (!holder)
        holder.reset(platform::TaskbarList::Create());
    if (!holder)
        return;
    const HWND window = MainWindow();
    holder->SetProgressState(window, error ? platform::TaskbarProgressState::Error
                                           : platform::TaskbarProgressState::Normal);
    holder->SetProgressValue(window, static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(range));
}

void EndTaskbarProgress()
{
    auto& holder = Holder();
    if (!holder)
        return;
    holder->SetProgressState(MainWindow(), platform::TaskbarProgressState::NoProgress);
    holder.reset();
}

} // namespace CVCTRL
