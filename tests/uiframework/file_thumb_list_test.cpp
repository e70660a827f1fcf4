// The file thumbnail list: its items, order and selection on temporary folders of small
// photos; its grid arithmetic; its thumbnail worker driven request by request with a fake
// preview loader; and the window's notifications on the headless display.
#include "uiframework/file_thumb_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/dictionary.h"
#include "platform/appkit/dialog.h"
#include "platform/system/clock.h"
#include "platform/window/message_box_flags.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/ui_metrics.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;
using Container = platform::codecs::Container;

// A photo of the size with a pattern that differs per file (so files differ in size).
void Photo(const fs::path& path, std::uint32_t width = 16, std::uint32_t height = 8,
           Container container = Container::Png)
{
    fs::create_directories(path.parent_path());
    testsupport::WritePhoto(path, container, width, height);
}

std::vector<std::string> Names(CFileThumbList& list)
{
    std::vector<std::string> out;
    for (const auto* item : list.Items())
        out.push_back(item->name);
    return out;
}

std::vector<int> Selected(CFileThumbList& list)
{
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(list.Items().size()); ++i)
        if (list.Items()[static_cast<std::size_t>(i)]->selected)
            out.push_back(i);
    return out;
}

// A list without a window: questions are answered from the queue (and counted).
struct HeadlessList {
    HeadlessList()
    {
        list.ask = [this](const std::string& text, UINT) {
            questions.push_back(text);
            return answer;
        };
    }
    CFileThumbList list;
    std::vector<std::string> questions;
    std::intptr_t answer = IDNO;
};

TEST(FileThumbItems, AddingKeepsEveryDistinctReadablePhotoOnce)
{
    testsupport::TempDir dir;
    Photo(dir / "a.png");
    Photo(dir / "A.png", 20, 10);
    Photo(dir / "sub" / "c.png");
    std::ofstream(dir / "broken.png") << "not a photo";
    HeadlessList h;
    const fs::path relative = fs::relative(dir / "a.png");
    struct Case {
        std::string path;
        int added;
    } cases[] = {
        {(dir / "a.png").string(), 1},
        {(dir / "a.png").string(), 0},                  // already there
        {relative.string(), 0},                          // the same file by another spelling
        {(dir / "sub" / ".." / "a.png").string(), 0},   // and another
        {(dir / "A.png").string(), 1},                  // another photo: names tell case apart
        {(dir / "missing.png").string(), 0},
        {(dir / "broken.png").string(), 0},             // no description
        {(dir / "sub").string(), 0},                    // a folder is not a file
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.list.AddFiles({c.path}), c.added) << c.path;
    EXPECT_EQ(Names(h.list), (std::vector<std::string>{"a.png", "A.png"}));
    EXPECT_EQ(h.list.Items()[0]->path, (dir / "a.png").lexically_normal().string());
    EXPECT_EQ(h.list.Items()[0]->extension, ".png");
    EXPECT_EQ(h.list.Items()[1]->id, 1);
    EXPECT_EQ(h.list.GetFocus(), 0);
    EXPECT_EQ(h.list.GetAnchor(), 0);
}

TEST(FileThumbItems, FoldersAskAboutVisibleSubfoldersOnce)
{
    testsupport::TempDir dir;
    Photo(dir / "plain" / "p1.png");
    Photo(dir / "plain" / ".hidden" / "h.png");
    Photo(dir / "deep" / "d1.png");
    Photo(dir / "deep" / "inner" / "d2.jpg", 16, 8, Container::Jpeg);
    std::ofstream(dir / "deep" / "notes.txt") << "text";

    HeadlessList h;
    h.answer = IDYES;
    // Only hidden subfolders: no question, only the folder's own photos.
    EXPECT_EQ(h.list.AddFolder((dir / "plain").string(), 0xFF), 1);
    EXPECT_TRUE(h.questions.empty());
    EXPECT_EQ(h.list.AddFolder((dir / "nothing").string(), 0xFF), -1);

    // Two folders dropped, the first without subfolders: one question, for the second.
    HeadlessList drop;
    drop.answer = IDYES;
    EXPECT_EQ(drop.list.AddPaths({(dir / "plain").string(), (dir / "deep").string(),
                                  (dir / "deep" / "notes.txt").string(), (dir / "gone").string()}),
              3);
    EXPECT_EQ(drop.questions.size(), 1u);
    EXPECT_EQ(Names(drop.list), (std::vector<std::string>{"p1.png", "d1.png", "d2.jpg"}));

    HeadlessList no;
    EXPECT_EQ(no.list.AddFolder((dir / "deep").string(), 0xFF), 1);
    EXPECT_EQ(no.questions.size(), 1u);
}

class FileThumbOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Added in this order; sizes tie for the two 16 × 8 photos.
        Photo(dir / "IMG_10.png", 16, 8);
        Photo(dir / "IMG_2.png", 40, 30);
        Photo(dir / "b.png", 16, 8);
        Photo(dir / "c.JPG", 16, 8, Container::Jpeg);
        for (const char* name : {"IMG_10.png", "IMG_2.png", "b.png", "c.JPG"})
            ASSERT_EQ(h.list.AddFiles({(dir / name).string()}), 1);
    }
    testsupport::TempDir dir;
    HeadlessList h;
};

TEST_F(FileThumbOrder, SortKeysAndDirections)
{
    const std::uint64_t size10 = h.list.Items()[0]->fileSize, sizeB = h.list.Items()[2]->fileSize;
    ASSERT_EQ(size10, sizeB) << "the two 16 x 8 photos should tie on size";
    struct Case {
        int key;
        bool ascending;
        std::vector<std::string> names;
    } cases[] = {
        {1, true, {"b.png", "c.JPG", "IMG_2.png", "IMG_10.png"}},
        {1, false, {"IMG_10.png", "IMG_2.png", "c.JPG", "b.png"}}, // the same key reversed
        {0, false, {"IMG_10.png", "IMG_2.png", "b.png", "c.JPG"}}, // order of adding whatever the flag
        {4, true, {"c.JPG", "IMG_10.png", "IMG_2.png", "b.png"}},  // ".JPG" < ".png", ties by adding
        {4, false, {"b.png", "IMG_2.png", "IMG_10.png", "c.JPG"}}, // reversed whole
    };
    for (const Case& c : cases) {
        h.list.Sort(c.key, c.ascending);
        EXPECT_EQ(Names(h.list), c.names) << "key " << c.key << (c.ascending ? " up" : " down");
        EXPECT_EQ(h.list.GetSelectedCount(), 0);
        EXPECT_EQ(h.list.GetFocus(), 0);
    }
    // A new key descending puts ties in the reverse order of adding.
    h.list.Sort(0, true);
    h.list.Sort(3, false);
    const auto names = Names(h.list);
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("b.png"), at("IMG_10.png"));
}

TEST_F(FileThumbOrder, NewFilesGoToTheirSortedPlace)
{
    h.list.Sort(1, true);
    Photo(dir / "IMG_3.png");
    ASSERT_EQ(h.list.AddFiles({(dir / "IMG_3.png").string()}), 1);
    EXPECT_EQ(Names(h.list), (std::vector<std::string>{"b.png", "c.JPG", "IMG_2.png", "IMG_3.png", "IMG_10.png"}));
    h.list.Sort(0, true);
    Photo(dir / "a.png");
    ASSERT_EQ(h.list.AddFiles({(dir / "a.png").string()}), 1);
    EXPECT_EQ(Names(h.list).back(), "a.png");
}

TEST_F(FileThumbOrder, KeyboardMovesFocusAndSelection)
{
    h.list.grid.columns = 2;
    struct Case {
        std::vector<UINT> keys; // a key with 0x10000 is pressed with Shift
        int focus;
        std::vector<int> selected;
    } cases[] = {
        {{VK_RIGHT}, 1, {1}},
        {{VK_DOWN}, 2, {2}},
        {{VK_END, VK_RIGHT}, 3, {3}},          // Right on the last item changes nothing
        {{VK_DOWN, VK_DOWN}, 2, {2}},          // Down past the end changes nothing
        {{VK_END, VK_HOME | 0x10000}, 0, {0, 1, 2, 3}},
        {{VK_RIGHT, VK_DOWN | 0x10000}, 3, {1, 2, 3}},
        {{VK_END, VK_UP, VK_LEFT}, 0, {0}},
    };
    for (const Case& c : cases) {
        h.list.Sort(1, true);
        h.list.Sort(0, true); // focus and anchor 0, nothing selected
        for (UINT key : c.keys)
            h.list.OnNavigationKey(key & 0xFFFF, (key & 0x10000) != 0);
        EXPECT_EQ(h.list.GetFocus(), c.focus);
        EXPECT_EQ(Selected(h.list), c.selected);
        EXPECT_EQ(h.list.GetSelectedCount(), static_cast<int>(c.selected.size()));
    }
}

TEST_F(FileThumbOrder, TypingFindsByPrefixAndRepeatsWalk)
{
    Photo(dir / "bb.png");
    ASSERT_EQ(h.list.AddFiles({(dir / "bb.png").string()}), 1);
    // IMG_10, IMG_2, b, c, bb
    h.list.OnTypedChar('b');
    EXPECT_EQ(h.list.GetFocus(), 2);
    h.list.OnTypedChar('B');
    EXPECT_EQ(h.list.GetFocus(), 4);
    h.list.OnTypedChar('b');
    EXPECT_EQ(h.list.GetFocus(), 2);
    h.list.ResetTypeToFind();
    h.list.OnTypedChar('i');
    h.list.OnTypedChar('m');
    EXPECT_EQ(h.list.GetFocus(), 0);
    EXPECT_EQ(h.list.findBuffer, "im");
    h.list.OnTypedChar('x'); // "imx" finds nothing: the selection stays
    EXPECT_EQ(h.list.GetFocus(), 0);
    EXPECT_EQ(Selected(h.list), (std::vector<int>{0}));
    EXPECT_EQ(h.list.FindByPrefix("", 0), -1);
}

TEST_F(FileThumbOrder, RemovingMovesFocusBackByTheItemsInFront)
{
    h.list.OnNavigationKey(VK_END, false);
    h.list.Items()[0]->selected = 1; // select 0, 1 and 3 as Ctrl-clicks would
    h.list.Items()[1]->selected = 1;
    h.list.OnNavigationKey(VK_END, true);
    ASSERT_EQ(h.list.GetSelectedCount(), 1);
    // Mark two items in front of the focus the way the owner does.
    {
        life_lock hold(h.list.ItemsLock());
        h.list.Items()[0]->removeMark = 1;
        h.list.Items()[1]->removeMark = 1;
    }
    h.list.RemoveMarked();
    EXPECT_EQ(Names(h.list), (std::vector<std::string>{"b.png", "c.JPG"}));
    EXPECT_EQ(h.list.GetFocus(), 1);
    h.list.SelectAll();
    h.list.RemoveSelected();
    EXPECT_EQ(h.list.GetCount(), 0);
    EXPECT_EQ(h.list.GetFocus(), -1);
    EXPECT_EQ(h.list.GetSelectedCount(), 0);
}

TEST_F(FileThumbOrder, ContextMenuOffersWhatTheSelectionAllows)
{
    // Cells for hit tests: item i at x = 100 i.
    for (int i = 0; i < 4; ++i) {
        CFileThumbList::ITEM_DISPINFO info;
        info.index = i;
        info.cell = {100 * i, 0, 90, 90};
        h.list.dispInfo.push_back(info);
    }
    h.list.Items()[2]->fileData.isRaw = 1;
    h.list.Items()[3]->fileData.isRaw = 1;
    using Menu = std::vector<UINT>;
    auto ids = [](const std::vector<std::pair<UINT, std::string>>& menu) {
        Menu out;
        for (const auto& entry : menu)
            out.push_back(entry.first);
        return out;
    };
    EXPECT_TRUE(h.list.PrepareContextMenu({95, 10}).empty()); // between cells
    EXPECT_EQ(ids(h.list.PrepareContextMenu({10, 10})), (Menu{1, 2, 0, 3, 4}));
    EXPECT_EQ(Selected(h.list), (std::vector<int>{0}));
    EXPECT_EQ(ids(h.list.PrepareContextMenu({210, 10})), (Menu{3, 4})); // a RAW photo alone
    h.list.OnNavigationKey(VK_END, true);                              // RAW 2 and 3
    EXPECT_EQ(ids(h.list.PrepareContextMenu({310, 10})), (Menu{3}));
    h.list.OnNavigationKey(VK_HOME, true); // 0 ... 3, mixed
    EXPECT_EQ(ids(h.list.PrepareContextMenu({10, 10})), (Menu{1, 2, 0, 3}));
    // Rotating a mixed selection asks first; No rotates nothing.
    h.answer = IDNO;
    h.list.RunMenuCommand(CFileThumbList::kRotateRight);
    ASSERT_EQ(h.questions.size(), 1u);
    EXPECT_EQ(h.questions[0], localization::GetDictionary().GetText("IDS_MSG_RAW_CANT_ROTATE_CONTINUE"));
}

TEST(FileThumbItems, TooltipSizeTexts)
{
    struct Case {
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0B"},           {512, "512B"},          {1023, "1023B"},
        {1024, "1KB"},       {37 * 1024 + 100, "37KB"}, {4404019, "4.2MB"},
        {3ull << 30, "3.0GB"}, {5ull << 50, "5120.0TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileThumbList::FormatFileSize(c.size), c.text) << c.size;
}

TEST(FileThumbGrid, ColumnsRowsAndScrollBar)
{
    FILE_THUMB_GEOMETRY g; // 96 DPI: label 20, inset 4, spacing 8; small cell 88 x 108, pitches 96 and 116
    struct Case {
        int items, width, height;
        FILE_THUMB_GRID grid;
    } cases[] = {
        {0, 500, 500, {0, 0, 0, false}},
        {1, 50, 500, {1, 1, 124, false}},   // narrower than a column: still one
        {5, 400, 500, {4, 2, 240, false}},  // (400 - 8) / 96 = 4
        {20, 400, 500, {3, 7, 820, true}},  // taller than the grid: the bar takes a column
        {8, 396, 240, {4, 2, 240, false}},  // exactly fits
    };
    for (const Case& c : cases) {
        const FILE_THUMB_GRID r = ComputeFileThumbGrid(c.items, c.width, c.height, g, 0, 12);
        EXPECT_EQ(r.columns, c.grid.columns) << c.items << " in " << c.width;
        EXPECT_EQ(r.rows, c.grid.rows) << c.items << " in " << c.width;
        EXPECT_EQ(r.contentHeight, c.grid.contentHeight) << c.items << " in " << c.width;
        EXPECT_EQ(r.needsScrollBar, c.grid.needsScrollBar) << c.items << " in " << c.width;
    }
    int first, last;
    FILE_THUMB_GRID grid = ComputeFileThumbGrid(20, 400, 500, g, 0, 12);
    ComputeFileThumbRange(grid, 20, 0, 500, 116, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 14); // rows 0 ... 4
    ComputeFileThumbRange(grid, 20, 500, 500, 116, first, last);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(last, 19);
    ComputeFileThumbRange(FILE_THUMB_GRID{}, 0, 0, 500, 116, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST(FileThumbGrid, CellGeometryFollowsTheDpi)
{
    struct Case {
        unsigned dpi;
        int label, inset, spacing, small, large;
    } cases[] = {{96, 20, 4, 8, 80, 240}, {144, 30, 6, 12, 120, 360}};
    for (const Case& c : cases) {
        UI_METRICS* metrics = GetUIMetrics(c.dpi, c.dpi);
        ASSERT_NE(metrics, nullptr);
        metrics->controlHeight = metrics->ScaleY(20); // the measured drop-down height
        const FILE_THUMB_GEOMETRY g = FILE_THUMB_GEOMETRY::FromMetrics(*metrics);
        EXPECT_EQ(g.labelHeight, c.label) << c.dpi;
        EXPECT_EQ(g.inset, c.inset) << c.dpi;
        EXPECT_EQ(g.spacing, c.spacing) << c.dpi;
        EXPECT_EQ(g.ThumbSize(0), c.small) << c.dpi;
        EXPECT_EQ(g.ThumbSize(2), c.large) << c.dpi;
        EXPECT_EQ(g.RowPitch(0), c.spacing + c.small + 2 * c.inset + c.label) << c.dpi;
    }
}

TEST(FileThumbGrid, FitThumbRectKeepsAspectAndNeverEnlarges)
{
    const THUMB_RECT cell{10, 20, 88, 108};
    struct Case {
        int w, h;
        THUMB_RECT rect;
    } cases[] = {
        {0, 0, {14, 24, 80, 80}},     // no bitmap: the box
        {240, 160, {14, 37, 80, 53}}, // 53.33
        {160, 240, {27, 24, 53, 80}},
        {80, 80, {14, 24, 80, 80}},
        {40, 20, {34, 54, 40, 20}},   // smaller than the box: centred, not enlarged
        {240, 1, {14, 63, 80, 1}},    // at least one pixel
        {3, 5, {52, 61, 3, 5}},
        {81, 2, {14, 63, 80, 2}},     // 1.975 rounds to 2
        {160, 3, {14, 63, 80, 2}},    // 1.5 rounds to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileThumbList::FitThumbRect(cell, 4, 80, c.w, c.h), c.rect) << c.w << "x" << c.h;
}

// The worker's requests run one by one on the test's thread against a fake preview loader.
class FileThumbWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            const fs::path path = dir / std::string("p").append(std::to_string(i)).append(".png");
            Photo(path, 30, 20);
            ASSERT_EQ(h.list.AddFiles({path.string()}), 1);
        }
        h.list.previewLoader = [this](ImageFile::IMAGE_FILE_DATA& data, CImageDataInfo& image,
                                      const std::string& path, std::int32_t box) {
            ++loads;
            lastBox = box;
            if (path.find("p2") != std::string::npos && failP2)
                return ImageFile::ERR_CODE(5);
            if (!image.New(60, 40, 3, 1))
                return ImageFile::ERR_CODE(9);
            std::fill(image.GetData(), image.GetData() + image.stride * image.height, 128);
            data.width = 60;
            data.height = 40;
            data.path = path;
            return ImageFile::ERR_CODE(0);
        };
        // A grid that shows the first two items.
        h.list.gridRect = {1, 1, 221, 101};
        h.list.grid = ComputeFileThumbGrid(3, 220, 100, h.list.geometry, 0, 12);
        ASSERT_EQ(h.list.grid.columns, 2);
        h.list.UpdateVisibleRange();
        ASSERT_EQ(h.list.firstVisible, 0);
        ASSERT_EQ(h.list.lastVisible, 1);
    }
    // One request, then the results as the 50 ms timer would take them.
    bool Request(int index) { return h.list.ProcessRequest(index, h.list.CurrentGeneration()); }

    testsupport::TempDir dir;
    HeadlessList h;
    std::atomic<int> loads{0};
    int lastBox = 0;
    bool failP2 = false;
};

TEST_F(FileThumbWorker, AWalkMakesTheVisibleThumbnailsOnce)
{
    EXPECT_TRUE(Request(0));  // goes on to 1
    EXPECT_FALSE(Request(1)); // the last visible ends the walk
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(lastBox, 240);
    EXPECT_EQ(h.list.TakePendingResults(), 2);
    const auto& item = *h.list.Items()[0];
    ASSERT_TRUE(item.thumbnail.IsValid());
    EXPECT_EQ(item.thumbnail.width, 240); // scaled up to the large size
    EXPECT_EQ(item.thumbnail.height, 160);
    EXPECT_EQ(item.bitmaps[0].width, 80u);
    EXPECT_EQ(item.bitmaps[1].width, 160u);
    EXPECT_EQ(item.bitmaps[2].height, 160u);
    EXPECT_EQ(h.list.dispInfo[0].thumb, (THUMB_RECT{h.list.dispInfo[0].cell.x + 4, h.list.dispInfo[0].cell.y + 4 + 13,
                                                    80, 53}));

    // Unchanged: nothing is read again and nothing comes back.
    EXPECT_TRUE(Request(0));
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(h.list.TakePendingResults(), 0);

    // Another size: the grid is laid again from the bitmaps there are.
    h.list.SetThumbSizeIndex(1);
    h.list.UpdateVisibleRange();
    EXPECT_EQ(h.list.dispInfo[0].thumb.width, 160);
    EXPECT_EQ(loads, 2);

    // High quality re-reads what was made in the quick mode.
    h.list.SetThumbQuality(true);
    EXPECT_TRUE(Request(0));
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(h.list.TakePendingResults(), 1);
    EXPECT_EQ(h.list.Items()[0]->quality, 1);
}

TEST_F(FileThumbWorker, StaleAndOutOfRangeRequestsAreDropped)
{
    const std::int32_t old = h.list.CurrentGeneration();
    h.list.NextGeneration();
    EXPECT_FALSE(h.list.ProcessRequest(0, old));
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(Request(7)); // past the end: the walk stops
    EXPECT_EQ(loads, 0);

    // A result whose item left the list is dropped (the removal is a new generation).
    EXPECT_TRUE(Request(0));
    {
        life_lock hold(h.list.ItemsLock());
        h.list.Items()[0]->removeMark = 1;
    }
    h.list.RemoveMarked();
    EXPECT_EQ(h.list.TakePendingResults(), 0);

    // A file whose preview fails gets no record and keeps the placeholder.
    failP2 = true;
    h.list.UpdateVisibleRange();
    EXPECT_FALSE(Request(1));
    EXPECT_EQ(h.list.TakePendingResults(), 0);
    EXPECT_FALSE(h.list.Items()[1]->thumbnail.IsValid());
}

TEST_F(FileThumbWorker, ThePreviewEffectReRequestsEvenWithoutAFunction)
{
    EXPECT_TRUE(Request(0));
    EXPECT_EQ(h.list.TakePendingResults(), 1);
    h.list.SetPreviewEffect(true);
    EXPECT_TRUE(Request(0));
    EXPECT_EQ(loads, 1); // reused
    EXPECT_EQ(h.list.TakePendingResults(), 1);
    EXPECT_EQ(h.list.Items()[0]->effect, 1);

    int calls = 0;
    h.list.previewEffect = [&](CImageDataInfo& output, const CImageDataInfo& thumbnail,
                               const ImageProcess::ColorProfile::Profile&, double scale,
                               const ImageFile::IMAGE_FILE_DATA&, std::int32_t previous, std::int32_t large) {
        ++calls;
        EXPECT_EQ(large, 240);
        EXPECT_GT(scale, 0.0);
        output = thumbnail;
        return previous + 1;
    };
    EXPECT_TRUE(Request(0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(h.list.TakePendingResults(), 1); // the result changed
    EXPECT_EQ(h.list.Items()[0]->effectResult, 1);
}

// The window on the headless display: notifications, scrolling and the progress dialog.
class FileThumbWindow : public windowtest::FrameworkWindowTest {
protected:
    class Parent : public windowtest::CountingWnd {
    public:
        std::vector<UINT> codes;
        std::uint8_t formats = 0;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_NOTIFY) {
                codes.push_back(reinterpret_cast<const platform::appkit::NMHDR*>(lParam)->code);
                return 0;
            }
            if (message == WM_BATCH_GET_INPUT_FORMATS) {
                *reinterpret_cast<std::uint8_t*>(lParam) = formats;
                return 0;
            }
            return CountingWnd::WindowProc(message, wParam, lParam);
        }
    };
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE | WS_POPUP, {0, 0, 420, 300}, "Batch", 0, 0));
        list.ask = [](const std::string&, UINT) { return std::intptr_t(IDNO); };
        ASSERT_TRUE(list.Create({10, 10, 410, 290}, parent.m_hWnd, 1040));
        Pump();
        parent.codes.clear();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
        FrameworkWindowTest::TearDown();
    }
    testsupport::TempDir dir;
    Parent parent;
    CFileThumbList list;
};

TEST_F(FileThumbWindow, ChangesReachTheParentAndTheGridScrollsByRows)
{
    EXPECT_FALSE(list.grid.needsScrollBar);
    EXPECT_EQ(list.grid.rows, 0);
    EXPECT_TRUE(list.dispInfo.empty());

    Photo(dir / "one.png");
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        const fs::path copy = dir / ("copy" + std::to_string(i) + ".png");
        fs::copy_file(dir / "one.png", copy);
        paths.push_back(copy.string());
    }
    paths.push_back((dir / "one.png").string());
    paths.push_back((dir / "not-taken.jpg.txt").string());
    parent.formats = 0x08; // PNG only
    EXPECT_EQ(list.AddPaths(paths), 13);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{kFileThumbItemsChanged}));
    EXPECT_TRUE(list.grid.needsScrollBar);
    EXPECT_EQ(list.firstVisible, 0);

    const int pitch = list.geometry.RowPitch(0);
    list.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16, 0);
    EXPECT_EQ(list.scrollPos, pitch);
    list.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(-480)) << 16, 0);
    EXPECT_EQ(list.scrollPos, std::min(2 * pitch, list.grid.contentHeight - 278));
    list.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    list.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(list.scrollPos, 0);

    parent.codes.clear();
    list.SelectAll();
    list.RemoveSelected();
    EXPECT_EQ(parent.codes, (std::vector<UINT>{kFileThumbSelectionChanged, kFileThumbItemsChanged,
                                               kFileThumbSelectionChanged}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.grid.needsScrollBar);
}

TEST_F(FileThumbWindow, MoreThanAHundredFilesAddThroughTheProgressDialog)
{
    static std::atomic<std::int64_t> now{1000};
    const auto oldClock = platform::SetClockForTesting([] { return now.load(); });
    Photo(dir / "one.png");
    std::vector<std::string> paths;
    for (int i = 0; i < 101; ++i) {
        const fs::path copy = dir / std::string("c").append(std::to_string(i)).append(".png");
        fs::copy_file(dir / "one.png", copy);
        paths.push_back(copy.string());
    }
    int dialogs = 0;
    HWND seen = 0;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        if (modal != seen) {
            seen = modal;
            ++dialogs;
        }
        now += CMultiTaskProgressDlg::kTimerMilliseconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(list.AddFiles(std::vector<std::string>(paths.begin(), paths.begin() + 100)), 100);
    EXPECT_EQ(dialogs, 0);
    list.RemoveAll();
    EXPECT_EQ(list.AddFiles(paths), 101);
    EXPECT_EQ(dialogs, 1);
    platform::appkit::SetModalIdleHook({});
    platform::SetClockForTesting(oldClock);
    EXPECT_EQ(list.GetCount(), 101);
    EXPECT_GE(list.lastVisible, 0);
}

} // namespace
