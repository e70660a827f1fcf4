// The per-face undo histories as the application uses them: snapshots of the live records,
// and undo and redo back into them.
#include "app/morvane_app.h"
#include "imageview/image_wnd.h"

void CMVMorvaneApp::PushHistory(std::int32_t step)
{
    if (step <= 0)
        step = m_step;
    if (step < 3 || step > 4)
        return;
    FACEDATA* data = GetCurrentFaceData();
    if (!data)
        return;
    auto record = std::make_unique<HISTORY_RECORD>();
    if (step == 3) {
        auto params = std::make_unique<ADJUST_PARAM_MAKEOVER>();
        params->values.Reset();
        params->CopyFrom(m_makeover);
        record->controlId = m_makeoverControl;
        record->params = std::move(params);
    } else {
        auto params = std::make_unique<ADJUST_PARAM_RESHAPE>();
        params->CopyFrom(m_reshape);
        record->controlId = m_reshapeControl;
        record->params = std::move(params);
    }
    SetModified(2);
    (step == 3 ? data->makeoverHistory : data->reshapeHistory).Push(std::move(record));
    if (m_mainWindow)
        m_mainWindow->UpdateButtons();
}

bool CMVMorvaneApp::CanUndo()
{
    const FACEDATA* data = GetCurrentFaceData();
    if (m_step == 3) {
        if (IsToggleOn(kBlemishToggle))
            return false;
        if (IsToggleOn(kSkinBrushToggle))
            return m_skinMaskUndo.IsValid();
        return data && data->makeoverHistory.current > 0;
    }
    if (m_step == 4)
        return data && data->reshapeHistory.current > 0;
    return false;
}

bool CMVMorvaneApp::CanRedo()
{
    const FACEDATA* data = GetCurrentFaceData();
    if (m_step == 3) {
        if (IsToggleOn(kBlemishToggle))
            return false;
        if (IsToggleOn(kSkinBrushToggle))
            return m_skinMaskUndo.IsValid();
        return data && data->makeoverHistory.current < data->makeoverHistory.GetCount() - 1;
    }
    if (m_step == 4)
        return data && data->reshapeHistory.current < data->reshapeHistory.GetCount() - 1;
    return false;
}

namespace {

// Moves the history's position by `delta` within its records and copies that snapshot into
// the live record with its control code.
void MoveInHistory(HISTORY_LIST& history, int delta, ADJUST_PARAM& live, std::int32_t& control)
{
    const std::int64_t last = history.GetCount() - 1;
    history.current = std::max<std::int64_t>(0, std::min(last, history.current + delta));
    if (const HISTORY_RECORD* record = history.Current()) {
        live.CopyFrom(*record->params);
        life_lock hold(live.lock);
        control = record->controlId;
    }
}

} // namespace

void CMVMorvaneApp::Undo()
{
    if (CanUndo())
        MoveHistory(-1);
}

void CMVMorvaneApp::Redo()
{
    if (CanRedo())
        MoveHistory(1);
}

void CMVMorvaneApp::MoveHistory(int delta)
{
    FACEDATA* data = GetCurrentFaceData();
    if (m_step == 3)
        MoveInHistory(data->makeoverHistory, delta, m_makeover, m_makeoverControl);
    else
        MoveInHistory(data->reshapeHistory, delta, m_reshape, m_reshapeControl);
    // The view shows the settings it leaves until the step page's preview repaints it.
    if (CVCTRL::CImageWnd* view = GetMainImageView())
        view->RepaintWholeOnNextPreview();
    if (m_mainWindow) {
        m_mainWindow->RefreshStepPanel();
        m_mainWindow->UpdateButtons();
    }
    SetModified();
}
