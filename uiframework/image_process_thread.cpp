#include "uiframework/image_process_thread.h"

#include <algorithm>
#include <limits>

#include "foundation/diagnostics.h"
#include "imagefile/lossless_transform.h"
#include "platform/system/apartment.h"
#include "uiframework/progress_record.h"

namespace CVCTRL {

namespace {

std::int32_t ToProgressValue(std::uint32_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

void ReportTransformProgress(std::uint32_t position, std::uint32_t range)
{
    SetProgressPos(ToProgressValue(position), ToProgressValue(range));
}

} // namespace

CImageProcessThread::CImageProcessThread() = default;

CImageProcessThread::~CImageProcessThread()
{
    Stop();
}

bool CImageProcessThread::CreateThread()
{
    if (m_thread.Started())
        return false;
    m_started.Reset();
    m_startOk = false;
    if (!m_thread.Start([this] { return RunThread(); }, false))
        return false;
    m_started.Wait(-1);
    if (!m_startOk) {
        m_thread.Wait(-1);
        return false;
    }
    return true;
}

void CImageProcessThread::Stop()
{
    if (!m_thread.Started())
        return;
    if (!m_thread.Ended())
        platform::PostThreadMessage(m_thread.Id(), platform::kQuitMessage, 0, 0);
    m_thread.Wait(-1);
}

bool CImageProcessThread::IsRunning() const
{
    return m_thread.Started() && !m_thread.Ended();
}

platform::ThreadId CImageProcessThread::GetThreadId() const
{
    return m_thread.Id();
}

std::uint32_t CImageProcessThread::GetExitCode() const
{
    return m_thread.ExitCode();
}

bool CImageProcessThread::PostThreadMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!IsRunning())
        return false;
    return platform::PostThreadMessage(m_thread.Id(), message, wParam, lParam);
}

std::uint32_t CImageProcessThread::RunThread()
{
    m_startOk = InitInstance();
    m_started.Set();
    if (!m_startOk)
        return m_startResult;

    platform::Message message;
    while (platform::GetMessage(message)) {
        if (message.window != 0)
            continue;
        if (message.message == kRotateFilesMessage) {
            OnRotateFiles(message.wParam, reinterpret_cast<ROTATE_FILES_REQUEST*>(message.lParam));
            continue;
        }
        OnThreadMessage(message);
    }
    return static_cast<std::uint32_t>(ExitInstance());
}

bool CImageProcessThread::InitInstance()
{
    const HRESULT result = EnterThreadApartment();
    if (result < 0) {
        ReportError("GS_COM::COM_BEGIN", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(result), "");
        m_startResult = static_cast<std::uint32_t>(result);
        return false;
    }
    m_apartmentEntered = true;
    m_event = std::make_unique<platform::Event>(true, false);
    return true;
}

int CImageProcessThread::ExitInstance()
{
    m_event.reset();
    if (m_apartmentEntered) {
        LeaveThreadApartment();
        m_apartmentEntered = false;
    }
    return 0;
}

void CImageProcessThread::OnRotateFiles(std::uintptr_t count, ROTATE_FILES_REQUEST* request)
{
    if (request != nullptr && request->names != nullptr) {
        // The count comes with the message; the list bounds it, so a wrong count reads nothing
        // beyond the list.
        const std::size_t files = std::min<std::size_t>(count, request->names->size());
        const int type = request->direction != 0 ? ImageFile::TurnRight : ImageFile::TurnLeft;
        for (std::size_t i = 0; i < files; ++i) {
            SetProgressStage(static_cast<std::int32_t>(std::min<std::size_t>(i + 1, INT32_MAX)));
            const std::string& name = (*request->names)[i];
            const std::string path = request->folder + "/" + name;
            const ImageFile::ERR_CODE result = TransformFile(path, type);
            if (result == ImageFile::ERR_OK && request->done != nullptr)
                request->done->push_back(name);
            else if (result == ImageFile::ERR_METADATA_TOO_LARGE && request->metadataTooLarge != nullptr)
                request->metadataTooLarge->push_back(name);
        }
    }
    // Set even for a malformed request, so the poster's wait always ends.
    SetProgressDone();
}

HRESULT CImageProcessThread::EnterThreadApartment()
{
    return platform::EnterApartment();
}

void CImageProcessThread::LeaveThreadApartment()
{
    platform::LeaveApartment();
}

ImageFile::ERR_CODE CImageProcessThread::TransformFile(const std::string& path, int type)
{
    return ImageFile::LosslessTransform(path, type, &ReportTransformProgress);
}

} // namespace CVCTRL
