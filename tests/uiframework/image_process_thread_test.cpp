#include "uiframework/image_process_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "imagefile/lossless_transform.h"
#include "platform/thread/event.h"
#include "uiframework/progress_record.h"

namespace {

using namespace CVCTRL;

// Records every transform it is asked for and rejects the paths it is told to.
class RecordingThread : public CImageProcessThread {
public:
    ~RecordingThread() override { Stop(); }

    HRESULT apartmentResult = S_OK;
    std::set<std::string> rejected;
    platform::Event handled{true, false};

    struct Call {
        std::string path;
        int type;
        std::int32_t stage;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    int Entered() const { return entered_; }
    int Left() const { return left_; }
    bool EventDuringRun() const { return eventDuringRun_; }

protected:
    HRESULT EnterThreadApartment() override
    {
        if (apartmentResult >= 0)
            ++entered_;
        return apartmentResult;
    }
    void LeaveThreadApartment() override { ++left_; }
    ImageFile::ERR_CODE TransformFile(const std::string& path, int type) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::int32_t stage = 0;
        {
            life_lock progress(GetProgressLock());
            stage = GetProgressRecord().stage;
        }
        calls_.push_back({path, type, stage});
        return rejected.count(path) != 0 ? ImageFile::ERR_FILE_NOT_ACCESSIBLE : ImageFile::ERR_OK;
    }
    bool OnThreadMessage(const platform::Message& message) override
    {
        if (message.message != platform::kUserMessage + 1)
            return false;
        eventDuringRun_ = GetEvent() != nullptr && !GetEvent()->IsSet();
        handled.Set();
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<Call> calls_;
    int entered_ = 0;
    int left_ = 0;
    bool eventDuringRun_ = false;
};

// Posts the request and waits the way the application does: until the done flag is set.
void RunRequest(RecordingThread& thread, ROTATE_FILES_REQUEST& request, std::uintptr_t count)
{
    BeginProgress(static_cast<std::int32_t>(std::max<std::uintptr_t>(count, 1)));
    ASSERT_TRUE(thread.PostThreadMessage(kRotateFilesMessage, count, reinterpret_cast<std::intptr_t>(&request)));
    // The request ends with the done flag; a second message behind it tells us the thread has
    // moved on without polling the flag.
    ASSERT_TRUE(thread.PostThreadMessage(platform::kUserMessage + 1, 0, 0));
    ASSERT_EQ(thread.handled.Wait(-1), platform::WaitResult::Signaled);
    thread.handled.Reset();
}

class ImageProcessThread : public ::testing::Test {
protected:
    void TearDown() override { ResetProgress(); }
};

TEST_F(ImageProcessThread, StartEntersTheApartmentAndMakesTheEventAndTheEndReleasesThem)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_TRUE(thread.IsRunning());
    ASSERT_TRUE(thread.PostThreadMessage(platform::kUserMessage + 1, 0, 0));
    ASSERT_EQ(thread.handled.Wait(-1), platform::WaitResult::Signaled);
    EXPECT_TRUE(thread.EventDuringRun());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 0u);
    EXPECT_EQ(thread.Entered(), 1);
    EXPECT_EQ(thread.Left(), 1);
    EXPECT_FALSE(thread.PostThreadMessage(platform::kUserMessage + 1, 0, 0));
}

TEST_F(ImageProcessThread, AFailedApartmentStartKeepsTheThreadFromStarting)
{
    RecordingThread thread;
    thread.apartmentResult = E_FAIL;
    EXPECT_FALSE(thread.CreateThread());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), static_cast<std::uint32_t>(E_FAIL));
    EXPECT_EQ(thread.Left(), 0);
}

TEST_F(ImageProcessThread, FilesAreTurnedInOrderOneStageEachAndRejectedOnesAreLeftOut)
{
    RecordingThread thread;
    thread.rejected = {"/photos/b.jpg"};
    ASSERT_TRUE(thread.CreateThread());

    const struct {
        std::int32_t direction;
        int type;
    } directions[] = {{1, ImageFile::TurnRight}, {0, ImageFile::TurnLeft}};
    std::size_t before = 0;
    for (const auto& d : directions) {
        const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.tif"};
        std::vector<std::string> done;
        ROTATE_FILES_REQUEST request{d.direction, "/photos", &names, &done};
        RunRequest(thread, request, names.size());

        EXPECT_TRUE(IsProgressDone());
        EXPECT_EQ(done, (std::vector<std::string>{"a.jpg", "c.tif"}));
        const auto calls = thread.Calls();
        ASSERT_EQ(calls.size(), before + 3);
        const char* paths[] = {"/photos/a.jpg", "/photos/b.jpg", "/photos/c.tif"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(calls[before + i].path, paths[i]);
            EXPECT_EQ(calls[before + i].type, d.type);
            EXPECT_EQ(calls[before + i].stage, static_cast<std::int32_t>(i + 1));
        }
        before = calls.size();
    }
}

TEST_F(ImageProcessThread, EmptyOrMalformedRequestsSetDoneAtOnce)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    const std::vector<std::string> empty;
    const std::vector<std::string> two = {"a.jpg", "b.jpg"};
    std::vector<std::string> done;

    ROTATE_FILES_REQUEST emptyList{1, "/photos", &empty, &done};
    RunRequest(thread, emptyList, 0);
    EXPECT_TRUE(IsProgressDone());
    EXPECT_TRUE(done.empty());

    // A count beyond the list reads nothing past it.
    ROTATE_FILES_REQUEST longCount{1, "/photos", &two, &done};
    RunRequest(thread, longCount, 9);
    EXPECT_TRUE(IsProgressDone());
    EXPECT_EQ(done, two);

    ROTATE_FILES_REQUEST noList{1, "/photos", nullptr, &done};
    RunRequest(thread, noList, 3);
    EXPECT_TRUE(IsProgressDone());
    EXPECT_EQ(thread.Calls().size(), 2u);
}

TEST_F(ImageProcessThread, TheRealTransformRejectsAMissingFile)
{
    // The base's own transform, not the recording one.
    CImageProcessThread thread;
    ASSERT_TRUE(thread.CreateThread());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_rotate_missing";
    const std::vector<std::string> names = {"no such photo.jpg"};
    std::vector<std::string> done;
    ROTATE_FILES_REQUEST request{1, folder.string(), &names, &done};
    BeginProgress(1);
    ASSERT_TRUE(thread.PostThreadMessage(kRotateFilesMessage, names.size(), reinterpret_cast<std::intptr_t>(&request)));
    // Stop queues the quit behind the request and waits for the thread to end.
    thread.Stop();
    EXPECT_TRUE(IsProgressDone());
    EXPECT_TRUE(done.empty());
}

} // namespace
