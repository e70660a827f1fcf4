// The framework's base for the long-lived work thread: a thread with its own message queue
// that takes requests posted to it as thread messages and runs them one after another. Its
// start enters the component runtime's apartment and makes an event for the derived thread's
// use; its end releases both. It handles one request itself, kRotateFilesMessage, which
// turns photo files a quarter turn without re-encoding where the file allows.
//
// Requests report through the shared progress record (progress_record.h) and set its done
// flag when they finish; the poster keeps the request alive until then.
//
// A derived class must call Stop() in its own destructor: the thread calls its virtual
// operations, which must not run while the derived part is being torn down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagefile/image_file.h"
#include "platform/result.h"
#include "platform/thread/event.h"
#include "platform/thread/message_queue.h"
#include "platform/thread/thread.h"

namespace CVCTRL {

// wParam: the number of files; lParam: the ROTATE_FILES_REQUEST.
constexpr std::uint32_t kRotateFilesMessage = platform::kUserMessage + 100;

struct ROTATE_FILES_REQUEST {
    std::int32_t direction = 0;                       // non-zero: to the right, else to the left
    std::string folder;                               // without a trailing separator
    const std::vector<std::string>* names = nullptr;  // inside the folder, in processing order
    std::vector<std::string>* done = nullptr;         // receives the names that were turned
    // Receives the names not turned because their metadata is too big for the JPEG file a turn
    // writes again; may be null.
    std::vector<std::string>* metadataTooLarge = nullptr;
};

class CImageProcessThread {
public:
    CImageProcessThread();
    virtual ~CImageProcessThread();
    CImageProcessThread(const CImageProcessThread&) = delete;
    CImageProcessThread& operator=(const CImageProcessThread&) = delete;

    // Starts the thread and waits until its start has run. False when no thread could be
    // made or the start failed (the thread has then ended; see GetExitCode).
    bool CreateThread();
    // Posts the quit message and waits for the thread to end; nothing when it is not running.
    void Stop();

    bool IsRunning() const;
    platform::ThreadId GetThreadId() const;
    // The thread's exit code once it has ended: 0 after a normal end, the failing result
    // after a failed start.
    std::uint32_t GetExitCode() const;
    // False when the thread is not running.
    bool PostThreadMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

protected:
    // Runs on the thread before its first message. False ends the thread at once; the exit
    // code is then the failing result.
    virtual bool InitInstance();
    // Runs on the thread after the quit message; answers the exit code.
    virtual int ExitInstance();
    // A thread message the base does not handle itself; false when not handled either.
    virtual bool OnThreadMessage(const platform::Message& /*message*/) { return false; }

    void OnRotateFiles(std::uintptr_t count, ROTATE_FILES_REQUEST* request);

    // Seams over the outside calls, for derived threads and tests.
    virtual HRESULT EnterThreadApartment();
    virtual void LeaveThreadApartment();
    virtual ImageFile::ERR_CODE TransformFile(const std::string& path, int type);

    // Manual-reset, not set; exists while the thread runs.
    platform::Event* GetEvent() const { return m_event.get(); }

private:
    std::uint32_t RunThread();

    platform::Thread m_thread;
    platform::Event m_started{true, false};
    std::unique_ptr<platform::Event> m_event;
    bool m_startOk = false;
    bool m_apartmentEntered = false;
    std::uint32_t m_startResult = 0;
};

} // namespace CVCTRL
