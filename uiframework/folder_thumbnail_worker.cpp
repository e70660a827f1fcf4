#include "uiframework/folder_thumbnail_worker.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "foundation/image_data_info.h"
#include "foundation/wic_pixel_formats.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"
#include "platform/system/file_time.h"
#include "platform/thread/message_queue.h"

namespace CVCTRL {

namespace {

constexpr std::int64_t kIdleWaitMilliseconds = 100;

std::unique_ptr<THUMBNAIL_REQUEST> Owned(std::intptr_t lParam)
{
    return std::unique_ptr<THUMBNAIL_REQUEST>(reinterpret_cast<THUMBNAIL_REQUEST*>(lParam));
}

} // namespace

void CThumbnailQueue::Drop()
{
    queue.clear();
    folderPending = visiblePending = 0;
}

void CThumbnailQueue::TakeFolderRequest(std::unique_ptr<THUMBNAIL_REQUEST> request)
{
    Drop();
    if (request && !request->entries.empty()) {
        queue.push_back(std::move(request));
        folderPending = 1;
    }
}

void CThumbnailQueue::TakeVisibleRequest(std::unique_ptr<THUMBNAIL_REQUEST> request)
{
    if (queue.size() > 1) {
        std::unique_ptr<THUMBNAIL_REQUEST> oldest = std::move(queue.back());
        queue.clear();
        queue.push_back(std::move(oldest));
    }
    if (request && !request->entries.empty()) {
        request->next = 0;
        queue.push_front(std::move(request));
        visiblePending = 1;
    }
}

bool CThumbnailQueue::Next(const THUMBNAIL_REQUEST*& request, const THUMBNAIL_REQUEST::ENTRY*& entry)
{
    while (Busy()) {
        if (queue.empty()) {
            folderPending = visiblePending = 0;
            break;
        }
        THUMBNAIL_REQUEST& front = *queue.front();
        if (front.next >= 0 && front.next < static_cast<std::int32_t>(front.entries.size())) {
            request = &front;
            entry = &front.entries[static_cast<std::size_t>(front.next++)];
            return true;
        }
        if (visiblePending)
            visiblePending = 0;
        else
            folderPending = 0;
        queue.pop_front();
    }
    return false;
}

bool LoadFolderThumbnail(const std::string& path, CWICBitmap& bitmap)
{
    namespace profiles = ImageProcess::ColorProfile;
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo preview;
    if (ImageFile::LoadPreviewImage(data, preview, path, kThumbnailBox, kThumbnailBox) != ImageFile::ERR_OK ||
        !preview.IsValid())
        return false;
    const profiles::Profile& source = data.profile.IsValid()          ? data.profile
                                      : data.previewProfile.IsValid() ? data.previewProfile
                                                                      : profiles::GetStandardProfile(0);
    CImageDataInfo working(preview.width, preview.height, preview.channels, preview.bytesPerChannel);
    const auto* transform = profiles::Transforms::Get(source, profiles::GetStandardProfile(1), nullptr);
    if (!working.ConvertColors(preview, 0, 0, transform, nullptr) || !working.IsValid())
        return false;
    const WICPixelFormatGUID format = GetWICPixelFormat(working.channels, working.bytesPerChannel);
    if (format == GUID_WICPixelFormatNull)
        return false;
    CWICBitmap rows;
    if (Failed(rows.Create(static_cast<std::uint32_t>(working.width), static_cast<std::uint32_t>(working.height),
                           format, working.GetData(),
                           static_cast<std::uint32_t>(working.stride) * static_cast<std::uint32_t>(working.height),
                           static_cast<std::uint32_t>(working.stride))))
        return false;
    return Succeeded(bitmap.CreateConverted(AsBitmapSource(rows)));
}

CFolderThumbnailWorker::CFolderThumbnailWorker(ThumbnailLoader loader, ThumbnailSink sink)
    : loader_(std::move(loader)), sink_(std::move(sink))
{
}

CFolderThumbnailWorker::~CFolderThumbnailWorker() { Quit(); }

bool CFolderThumbnailWorker::Start(int priority)
{
    idle.Set();
    return thread.Start([this] { return Run(); }, false, priority);
}

void CFolderThumbnailWorker::Post(UINT message, std::unique_ptr<THUMBNAIL_REQUEST> request)
{
    if (!request || request->entries.empty() || !Running())
        return;
    if (platform::PostThreadMessage(thread.Id(), message, 0, reinterpret_cast<std::intptr_t>(request.get())))
        request.release();
}

void CFolderThumbnailWorker::PostFolderRequest(std::unique_ptr<THUMBNAIL_REQUEST> request)
{
    Post(kThumbFolderRequest, std::move(request));
}

void CFolderThumbnailWorker::PostVisibleRequest(std::unique_ptr<THUMBNAIL_REQUEST> request)
{
    Post(kThumbVisibleRequest, std::move(request));
}

bool CFolderThumbnailWorker::CancelAndWait(const std::function<void()>& between, std::int64_t slice,
                                           std::int64_t limit)
{
    if (!Running())
        return true;
    // Reset first, so that the wait ends only once the worker has read the cancel.
    idle.Reset();
    if (!platform::PostThreadMessage(thread.Id(), kThumbCancel, 0, 0))
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(limit, 0));
    while (idle.Wait(slice) != platform::WaitResult::Signaled && Running()) {
        if (limit >= 0 && std::chrono::steady_clock::now() >= until)
            return false;
        if (between)
            between();
    }
    return true;
}

void CFolderThumbnailWorker::Quit()
{
    if (!thread.Started())
        return;
    if (!thread.Ended())
        platform::PostThreadMessage(thread.Id(), kThumbQuit, 0, 0);
    thread.Wait(-1);
    thread.Close();
}

void CFolderThumbnailWorker::Work(const THUMBNAIL_REQUEST& request, const THUMBNAIL_REQUEST::ENTRY& entry)
{
    const std::string path = JoinFolderPath(request.folder, entry.name);
    platform::FileTime written = 0;
    // Missing and unreadable files are skipped, and so is a file not written since its
    // thumbnail was made.
    if (!platform::GetFileLastWriteTime(path, written) || written <= entry.seen)
        return;
    auto result = std::make_unique<THUMBNAIL_RESULT>();
    if (!loader_ || !loader_(path, result->bitmap) || !result->bitmap)
        return;
    result->folder = request.folder;
    result->item = entry.item;
    result->name = entry.name;
    if (sink_)
        sink_(std::move(result));
}

std::uint32_t CFolderThumbnailWorker::Run()
{
    CThumbnailQueue work;
    for (;;) {
        platform::Message message;
        const bool taken = platform::PeekMessage(message, 0, 0, true);
        if (taken) {
            switch (message.message) {
            case kThumbFolderRequest: work.TakeFolderRequest(Owned(message.lParam)); break;
            case kThumbVisibleRequest: work.TakeVisibleRequest(Owned(message.lParam)); break;
            case kThumbCancel:
            case kThumbQuit: work.Drop(); break;
            default: {
                platform::Message other;
                while (platform::PeekMessage(other, 0, platform::kUserMessage, true)) {
                }
                break;
            }
            }
        }
        if (taken && message.message == kThumbQuit) {
            // Requests posted after the quit would be lost with the queue: free them.
            platform::Message late;
            while (platform::PeekMessage(late, kThumbFolderRequest, kThumbVisibleRequest, true))
                Owned(late.lParam).reset();
            idle.Set();
            return 0;
        }
        if (!work.Busy()) {
            idle.Set();
            // Wakes for the next message, at the latest after the idle interval.
            platform::WaitForMessage(kIdleWaitMilliseconds);
            continue;
        }
        idle.Reset();
        const THUMBNAIL_REQUEST* request = nullptr;
        const THUMBNAIL_REQUEST::ENTRY* entry = nullptr;
        if (work.Next(request, entry))
            Work(*request, *entry);
    }
}

} // namespace CVCTRL
