#include "uiframework/folder_thumbnail_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/wic_pixel_formats.h"
#include "platform/system/file_time.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;

std::unique_ptr<THUMBNAIL_REQUEST> Request(const std::string& folder, const std::vector<std::string>& names,
                                           platform::FileTime seen = 0)
{
    auto request = std::make_unique<THUMBNAIL_REQUEST>();
    request->folder = folder;
    for (const std::string& name : names)
        request->entries.push_back({nullptr, name, seen});
    return request;
}

// The names the queue hands out, in order, until it has nothing more to do.
std::vector<std::string> Drain(CThumbnailQueue& queue, int limit = 100)
{
    std::vector<std::string> names;
    const THUMBNAIL_REQUEST* request = nullptr;
    const THUMBNAIL_REQUEST::ENTRY* entry = nullptr;
    while (limit-- > 0 && queue.Next(request, entry))
        names.push_back(entry->name);
    return names;
}

TEST(FolderThumbnailQueue, VisibleRequestsGoFirstAndNewFoldersReplaceEverything)
{
    using Names = std::vector<std::string>;
    {
        // A visible request taken while the folder-wide one runs is served first; then the
        // folder-wide one goes on where it was.
        CThumbnailQueue q;
        q.TakeFolderRequest(Request("/f", {"a", "b", "c"}));
        EXPECT_EQ(Drain(q, 1), Names{"a"});
        q.TakeVisibleRequest(Request("/f", {"x", "y"}));
        EXPECT_EQ(Drain(q), (Names{"x", "y", "b", "c"}));
        EXPECT_FALSE(q.Busy());
        EXPECT_TRUE(q.queue.empty());
    }
    {
        // Quick scrolling: only the last screen's request stays ahead of the folder.
        CThumbnailQueue q;
        q.TakeFolderRequest(Request("/f", {"a", "b"}));
        q.TakeVisibleRequest(Request("/f", {"v1"}));
        q.TakeVisibleRequest(Request("/f", {"v2"}));
        q.TakeVisibleRequest(Request("/f", {"v3"}));
        EXPECT_EQ(Drain(q), (Names{"v3", "a", "b"}));
    }
    {
        // Without a folder-wide request the older visible one waits unworked behind the newer.
        CThumbnailQueue q;
        q.TakeVisibleRequest(Request("/f", {"old"}));
        q.TakeVisibleRequest(Request("/f", {"new"}));
        EXPECT_EQ(Drain(q), Names{"new"});
        EXPECT_EQ(q.queue.size(), 1u);
        EXPECT_EQ(q.queue.front()->entries[0].name, "old");
    }
    {
        // A new folder drops everything queued; empty requests are not queued.
        CThumbnailQueue q;
        q.TakeFolderRequest(Request("/old", {"a"}));
        q.TakeVisibleRequest(Request("/old", {"b"}));
        q.TakeFolderRequest(Request("/new", {"n"}));
        EXPECT_EQ(Drain(q), Names{"n"});
        q.TakeFolderRequest(Request("/f", {}));
        q.TakeVisibleRequest(nullptr);
        EXPECT_FALSE(q.Busy());
        q.TakeFolderRequest(Request("/f", {"a"}));
        q.Drop();
        EXPECT_TRUE(Drain(q).empty());
    }
}

void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

// A worker with a loader that only counts, and a sink that keeps the results.
class FolderThumbnailWorker : public ::testing::Test {
protected:
    FolderThumbnailWorker()
        : worker(
              [this](const std::string& path, CWICBitmap& bitmap) {
                  {
                      std::lock_guard<std::mutex> hold(mutex);
                      ++loads[fs::path(path).filename().string()];
                  }
                  if (fs::path(path).filename() == "p1.jpg")
                      gate.Wait(10000); // held here until the test lets it go
                  if (fs::path(path).extension() == ".bad")
                      return false;
                  const std::uint8_t pixels[16 * 4] = {};
                  return Succeeded(bitmap.Create(4, 4, GUID_WICPixelFormat32bppPBGRA, pixels, sizeof pixels, 16));
              },
              [this](std::unique_ptr<THUMBNAIL_RESULT> result) {
                  std::lock_guard<std::mutex> hold(mutex);
                  results.push_back(std::move(result));
              })
    {
    }
    void SetUp() override { ASSERT_TRUE(worker.Start()); }
    // Waits (bounded) until the worker is idle with no request left.
    void Settle()
    {
        worker.CancelAndWait(nullptr, 50); // harmless on an idle worker; a sure point of quiet
    }
    void WaitForResults(std::size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> hold(mutex);
                if (results.size() >= count)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::string> ResultNames()
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> names;
        for (const auto& r : results)
            names.push_back(r->name);
        return names;
    }

    testsupport::TempDir dir;
    platform::Event gate{true, false};
    std::mutex mutex;
    std::map<std::string, int> loads;
    std::vector<std::unique_ptr<THUMBNAIL_RESULT>> results;
    CFolderThumbnailWorker worker;
};

TEST_F(FolderThumbnailWorker, MakesOneResultPerReadableFileAndCarriesTheEntryBack)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.bad"})
        Touch(dir / name);
    const std::string folder = dir.path().string();
    auto request = Request(folder, {"a.jpg", "missing.jpg", "c.bad", "b.jpg"});
    const auto* marker = reinterpret_cast<const CFolderPhotoItems::LISTITEM*>(&request);
    request->entries[3].item = marker;
    worker.PostFolderRequest(std::move(request));
    WaitForResults(2);
    Settle();
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    std::lock_guard<std::mutex> hold(mutex);
    EXPECT_EQ(results[0]->folder, folder);
    EXPECT_EQ(results[1]->item, marker);
    EXPECT_EQ(results[1]->bitmap.width, 4u);
    EXPECT_EQ(loads.count("missing.jpg"), 0u);
    EXPECT_EQ(loads["c.bad"], 1);
    EXPECT_TRUE(worker.idle.IsSet());
}

TEST_F(FolderThumbnailWorker, FilesNotWrittenSinceTheirThumbnailAreNotLoadedAgain)
{
    Touch(dir / "same.jpg");
    Touch(dir / "touched.jpg");
    platform::FileTime written = 0;
    ASSERT_TRUE(platform::GetFileLastWriteTime(dir / "same.jpg", written));
    const platform::FileTime seen = written + 10'000'000; // a thumbnail made a second later
    auto request = Request(dir.path().string(), {"same.jpg", "touched.jpg"}, seen);
    // Replaced by another program after its thumbnail was made.
    fs::last_write_time(dir / "touched.jpg", fs::last_write_time(dir / "same.jpg") + std::chrono::seconds(5));
    worker.PostVisibleRequest(std::move(request));
    WaitForResults(1);
    Settle();
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"touched.jpg"});
    std::lock_guard<std::mutex> hold(mutex);
    EXPECT_EQ(loads.count("same.jpg"), 0u);
}

TEST_F(FolderThumbnailWorker, CancelDropsTheQueueAndReportsIdle)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back(std::string("p").append(std::to_string(i)).append(".jpg"));
        Touch(dir / names.back());
    }
    worker.PostFolderRequest(Request(dir.path().string(), names));
    WaitForResults(1);
    // The worker is held on the second file: the wait goes on in slices until it is let go,
    // and the file it was on is the last one made.
    int slices = 0;
    worker.CancelAndWait(
        [&] {
            ++slices;
            gate.Set();
        },
        1);
    EXPECT_TRUE(worker.idle.IsSet());
    EXPECT_GE(slices, 1);
    EXPECT_EQ(ResultNames(), (std::vector<std::string>{"p0.jpg", "p1.jpg"}));
    worker.Quit();
    worker.PostFolderRequest(Request(dir.path().string(), names)); // freed, not posted
}

TEST(FolderThumbnailLoader, MakesAdobeRgbPremultipliedThumbnailsWithinTheBox)
{
    CWICBitmap bitmap;
    ASSERT_TRUE(LoadFolderThumbnail(testsupport::PhotoFixture("astronaut.png").string(), bitmap));
    EXPECT_EQ(bitmap.pixelFormat, GUID_WICPixelFormat32bppPBGRA);
    EXPECT_LE(std::max(bitmap.width, bitmap.height), 256u);
    EXPECT_EQ(std::max(bitmap.width, bitmap.height), 256u);
    CWICBitmap broken;
    EXPECT_FALSE(LoadFolderThumbnail(testsupport::PhotoFixture("README.md").string(), broken));
}

} // namespace
