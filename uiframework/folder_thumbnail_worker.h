// The folder strip's thumbnail worker: one thread at the lowest priority that takes batches
// of files from its thread queue, makes a small preview of one file per round in the
// Adobe RGB (1998) working space, and hands each finished bitmap to a sink (the window posts
// it to itself). A request for the visible cells is served before the folder-wide one, a
// new folder-wide request replaces everything queued, and cancel drops the queue. Between
// two files the worker always reads its queue again.
//
// The window thread posts and waits; the worker never reads an entry of the strip, it only
// carries the entry pointers back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/thread/event.h"
#include "platform/thread/thread.h"
#include "uiframework/folder_photo_items.h"

namespace CVCTRL {

// Thread messages of the worker, and the window messages of the strip.
constexpr UINT kThumbFolderRequest = 1025;  // lParam THUMBNAIL_REQUEST*: replaces everything queued
constexpr UINT kThumbVisibleRequest = 1026; // lParam THUMBNAIL_REQUEST*: served first
constexpr UINT kThumbCancel = 1027;
constexpr UINT kThumbQuit = 1028;
constexpr UINT kMsgFolderChange = 1043;   // lParam GS_FILE::FOLDER_CHANGE*, freed by the window
constexpr UINT kMsgThumbnailReady = 1044; // lParam THUMBNAIL_RESULT*, freed by the window

// The longest side of a thumbnail.
constexpr std::int32_t kThumbnailBox = 256;

// The queue rules, without the thread.
class CThumbnailQueue {
public:
    // 1025: drops everything; a request with entries is queued alone as folder-wide.
    void TakeFolderRequest(std::unique_ptr<THUMBNAIL_REQUEST> request);
    // 1026: of several queued requests only the oldest stays; a request with entries goes
    // in front as the visible one.
    void TakeVisibleRequest(std::unique_ptr<THUMBNAIL_REQUEST> request);
    // 1027 and 1028.
    void Drop();
    bool Busy() const { return folderPending || visiblePending; }
    // The next entry to work on (its request's next index advanced); finished requests are
    // removed on the way. False, with nothing more to do, once neither kind is pending.
    bool Next(const THUMBNAIL_REQUEST*& request, const THUMBNAIL_REQUEST::ENTRY*& entry);

    std::deque<std::unique_ptr<THUMBNAIL_REQUEST>> queue; // front first
    std::int32_t folderPending = 0;
    std::int32_t visiblePending = 0;
};

// Makes the thumbnail of the file, or false. The default one loads a preview of at most
// 256 x 256 and converts it into Adobe RGB (1998) as 32-bit premultiplied BGRA.
using ThumbnailLoader = std::function<bool(const std::string& path, CWICBitmap& bitmap)>;
using ThumbnailSink = std::function<void(std::unique_ptr<THUMBNAIL_RESULT> result)>;

bool LoadFolderThumbnail(const std::string& path, CWICBitmap& bitmap);

class CFolderThumbnailWorker {
public:
    CFolderThumbnailWorker(ThumbnailLoader loader, ThumbnailSink sink);
    ~CFolderThumbnailWorker(); // quits and waits
    CFolderThumbnailWorker(const CFolderThumbnailWorker&) = delete;
    CFolderThumbnailWorker& operator=(const CFolderThumbnailWorker&) = delete;

    bool Start(int priority = platform::kPriorityLowest);
    bool Running() const { return thread.Started() && !thread.Ended(); }
    // Hand the request over (freed here when the worker cannot take it). Requests without
    // entries are not posted.
    void PostFolderRequest(std::unique_ptr<THUMBNAIL_REQUEST> request);
    void PostVisibleRequest(std::unique_ptr<THUMBNAIL_REQUEST> request);
    // Posts cancel and waits until the worker has dropped its queue: in slices of the given
    // length, calling `between` after each slice that did not end the wait (the window
    // paints there). Returns at once when the worker does not run. With a limit (0 or more)
    // the wait gives up after that long; false then, true once the worker is quiet.
    bool CancelAndWait(const std::function<void()>& between, std::int64_t sliceMilliseconds = 50,
                       std::int64_t limitMilliseconds = -1);
    // Posts quit and waits for the thread to end.
    void Quit();

    platform::Event idle{true, true};

private:
    std::uint32_t Run();
    void Work(const THUMBNAIL_REQUEST& request, const THUMBNAIL_REQUEST::ENTRY& entry);
    void Post(UINT message, std::unique_ptr<THUMBNAIL_REQUEST> request);

    ThumbnailLoader loader_;
    ThumbnailSink sink_;
    platform::Thread thread;
};

} // namespace CVCTRL
