// The work thread of the document: every long task of the document (loading, the steps'
// full-resolution processing, the export, the face regions, the blemish healing and the
// plug-in data) runs here, one request after another, while the window thread waits.
//
// A request is a thread message whose lParam points to a record on the poster's stack; the
// poster resets the shared progress record, posts, and waits (WaitForWork) until the handler
// sets `done`. Every handler sets `done` on every path, also when the work throws, so the
// window thread never waits for ever. Results travel back through the record and the
// document, never through messages. One message is no request: the photo named at start is
// read ahead (PostPreparePhoto), and nobody waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "face/face_detect_types.h"
#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"
#include "imagefile/save_options.h"
#include "uiframework/image_process_thread.h"
#include "uiframework/progress_record.h"

class CFace;
class CMVMorvaneApp;
class CSelectedRegion;

// The progress record every request reports through (one per process, one lock).
using WORK_PROGRESS = CVCTRL::PROGRESS_RECORD;

// Thread messages of the work thread (0x468 and 0x46d are not used).
constexpr std::uint32_t WM_WORK_LOAD_IMAGE = 0x465;
constexpr std::uint32_t WM_WORK_PROCESS_STEP = 0x466;
constexpr std::uint32_t WM_WORK_PROCESS_OUTPUT = 0x467;
constexpr std::uint32_t WM_WORK_BUILD_FACE_REGIONS = 0x469;
constexpr std::uint32_t WM_WORK_FACE_REGION = 0x46a;
constexpr std::uint32_t WM_WORK_UPDATE_FACE = 0x46b;
constexpr std::uint32_t WM_WORK_BLEMISH = 0x46c;
constexpr std::uint32_t WM_WORK_PLUGIN_DATA = 0x46e;
constexpr std::uint32_t WM_WORK_PREPARE_PHOTO = 0x46f; // lParam: a new std::string, the handler's

// Every pointer is the poster's; the work thread frees nothing a record points to.
struct LOAD_IMAGE_REQUEST {
    std::int32_t result = 0; // 0, an image-file result code, or -1 for any other failure
    const char* path = nullptr;
    ImageFile::IMAGE_FILE_DATA* fileData = nullptr;
};

struct PROCESS_STEP_REQUEST {
    const CImageDataInfo* source = nullptr;
    CImageDataInfo* destination = nullptr; // allocated like the source when not valid
    std::int32_t stepSelector = 0;         // 0 make-over, 1 reshape, else the tiles are copied
    const IntRect* tiles = nullptr;
    std::int32_t tileCount = 0;
    std::int32_t result = 0;               // 0 done; -1 failed (the destination is emptied)
};

struct PROCESS_OUTPUT_REQUEST {
    CImageDataInfo* output = nullptr;
    const CImageDataInfo* source = nullptr;
    const CVCTRL::SAVE_OPTIONS* saveOptions = nullptr; // null: no resize
    const IntRect* tiles = nullptr;
    std::int32_t tileCount = 0;
};

struct FACE_REGION_REQUEST {
    CFace* face = nullptr;
    CSelectedRegion* region = nullptr;
};

struct UPDATE_FACE_REQUEST {
    CFace* face = nullptr;
    CSelectedRegion* region = nullptr;
};

class CWorkThread : public CVCTRL::CImageProcessThread {
public:
    explicit CWorkThread(CMVMorvaneApp& app) : m_app(app) {}
    ~CWorkThread() override;

    // Posting operations: window thread only; each returns once its request is done.
    //
    // The make-over of the source into the destination, in tiles sized from free memory.
    // False when the work failed (the destination is then empty).
    bool PostProcessStep(CImageDataInfo& destination, const CImageDataInfo& source);
    // The full-resolution result of every step into `output`, resized to the options' size
    // (null options: no resize). True when the output is a valid image.
    bool PostProcessOutput(CImageDataInfo& output, const CVCTRL::SAVE_OPTIONS* saveOptions);
    // The regions of every face that needs them.
    void PostBuildFaceRegions();
    // 1 writes, 0 reads the plug-in data.
    void PostPluginData(int save);

    // Reads the photo, finds its faces and converts it, not waiting: the next open takes the
    // result when it opens the same unchanged file, and lets it go otherwise.
    void PostPreparePhoto(const std::string& path);

    // Posts a request and waits for it (after the caller reset the progress record); false
    // when the thread does not run (nothing is posted).
    bool PostAndWait(std::uint32_t message, std::uintptr_t wParam, void* request, int milliseconds);

    // A face's share of the region build's stages: 0 when nothing needs building, 8 when the
    // face region is generated too, else 4.
    std::int32_t FaceRegionStages(std::int32_t index) const;

    // The handlers (work thread).
    void OnLoadImage(LOAD_IMAGE_REQUEST* request);
    void OnProcessStep(PROCESS_STEP_REQUEST* request);
    void OnProcessOutput(PROCESS_OUTPUT_REQUEST* request);
    void OnBuildFaceRegions();
    void OnFaceRegion(FACE_REGION_REQUEST* request);
    void OnUpdateFace(UPDATE_FACE_REQUEST* request);
    void OnBlemish();
    void OnPluginData(std::uintptr_t save);
    void OnPreparePhoto(std::string* path);

    // Photos read ahead so far, and how many of them an open took (for tests).
    std::atomic<int> photosReadAhead{0};
    std::atomic<int> photosTaken{0};

    // The tile side the posting operations use in place of the one from free memory (0: from
    // memory); for tests that need many tiles of a small photo.
    std::int32_t forcedTileSide = 0;

protected:
    bool OnThreadMessage(const platform::Message& message) override;

private:
    // A photo read ahead of its open.
    struct PreparedPhoto {
        std::string path;
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::int32_t result = -1;
        ImageFile::IMAGE_FILE_DATA fileData;
        std::vector<FACE_DETECT_RESULT> detections;
        CImageDataInfo working;
        std::vector<std::pair<int, std::unique_ptr<CFace>>> faces; // fitted, one to a detection
    };

    std::int32_t TileSide(std::int32_t bytesPerPixel) const;
    // The open's work: the photo read, its faces found and the photo converted into the working
    // space (the faces found while it is converted). 0 or the failing result; `stage` is the
    // last progress stage reached, set in the progress record only with the progress.
    std::int32_t ReadPhoto(const char* path, ImageFile::IMAGE_FILE_DATA& fileData,
                           std::vector<FACE_DETECT_RESULT>& detections, CImageDataInfo& working, bool withProgress,
                           std::int32_t& stage);
    // Hands the photo read ahead to the request when it is the one asked for and unchanged;
    // lets it go in any case.
    bool TakePrepared(const char* path, LOAD_IMAGE_REQUEST& request, CImageDataInfo& working, std::int32_t& stage);

    CMVMorvaneApp& m_app;
    std::unique_ptr<PreparedPhoto> m_prepared; // work thread only
};
