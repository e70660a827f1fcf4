// The image display area: where its views, bar, line and divider go at 96, 144 and 192 DPI,
// the layouts with their tags, the images handed to both views, the linked views and the
// preview request answered by the owner's function.
#include <array>
#include <string>

#include "display_area_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::CImageDisplayArea;

struct PlacementCase {
    unsigned dpi;
    int width, height, layout;
    std::array<int, 4> before; // x, y, width, height; width 0 when hidden
    std::array<int, 4> after;
    int barTop, barHeight;
    int dividerAt, dividerThickness; // along x (layout 1) or y (layout 2); -1 none
    int lineAt, lineThickness;       // the line above the bar
};

const PlacementCase kPlacements[] = {
    {96, 1001, 600, 0, {0, 0, 0, 0}, {0, 0, 1001, 561}, 564, 36, -1, 0, 562, 1},
    {96, 1001, 600, 1, {0, 0, 499, 561}, {502, 0, 499, 561}, 564, 36, 500, 1, 562, 1},
    // An even width leaves a gap of 4: the divider is one pixel thicker.
    {96, 1000, 600, 1, {0, 0, 498, 561}, {502, 0, 498, 561}, 564, 36, 499, 2, 562, 1},
    {96, 1001, 600, 2, {0, 0, 1001, 279}, {0, 282, 1001, 279}, 564, 36, 280, 1, 562, 1},
    {144, 900, 700, 2, {0, 0, 900, 317}, {0, 323, 900, 317}, 646, 54, 319, 2, 642, 2},
    {192, 800, 800, 1, {0, 0, 397, 722}, {403, 0, 397, 722}, 728, 72, 399, 2, 724, 2},
};

TEST_F(DisplayAreaTest, LayoutsPlaceTheViewsTheBarTheLineAndTheDivider)
{
    for (const PlacementCase& c : kPlacements) {
        const std::string what = std::to_string(c.dpi) + " dpi, " + std::to_string(c.width) + " wide, layout " +
                                 std::to_string(c.layout);
        SCOPED_TRACE(what);
        MakeArea(c.width, c.height, c.dpi);
        area->SetLayout(c.layout);
        Pump();
        EXPECT_EQ(Placement(area->m_afterView), c.after);
        if (c.before[2] > 0) {
            EXPECT_EQ(Placement(area->m_beforeView), c.before);
        }
        EXPECT_EQ(platform::IsWindowVisible(area->m_beforeView.m_hWnd), c.layout != 0);
        EXPECT_EQ(Placement(area->m_bar), (std::array<int, 4>{0, c.barTop, c.width, c.barHeight}));
        const CImageDisplayArea::PLACEMENT place =
            CImageDisplayArea::Place(c.layout, c.width, c.height, area->GetMetrics(), true);
        EXPECT_EQ(place.barTop, c.barTop);
        EXPECT_EQ(std::to_array(place.after), c.after);

        Paint();
        const std::uint32_t line = Rgb(area->GetColorScheme()->entries[27]);
        ASSERT_NE(Rgb(area->GetBackgroundColor()), line);
        for (int y = c.lineAt - 1; y <= c.lineAt + c.lineThickness; ++y) {
            const bool inside = y >= c.lineAt && y < c.lineAt + c.lineThickness;
            EXPECT_EQ(Pixel(c.width / 3, y) == line, inside) << "line row " << y;
        }
        if (c.dividerAt >= 0)
            for (int at = c.dividerAt - 1; at <= c.dividerAt + c.dividerThickness; ++at) {
                const bool inside = at >= c.dividerAt && at < c.dividerAt + c.dividerThickness;
                const std::uint32_t shown = c.layout == 1 ? Pixel(at, 100) : Pixel(100, at);
                EXPECT_EQ(shown == line, inside) << "divider at " << at;
            }
        TearDown();
    }
}

TEST_F(DisplayAreaTest, EachLayoutTagsItsViewsAndChecksItsBarButton)
{
    MakeArea(800, 500);
    ASSERT_EQ(area->m_layout, 0);
    ASSERT_TRUE(area->m_bar.m_singleViewButton.GetCheck());
    struct Case {
        int layout;
        const char* afterLeft; // tag texts (headless: the dictionary keys)
        const char* beforeLeft;
        const char* beforeRight;
        CVCTRL::CIDARadioButton* checked;
    };
    const Case cases[] = {
        {1, "IDS_AFTER", "", "IDS_BEFORE", &area->m_bar.m_leftRightButton},
        {2, "IDS_AFTER", "IDS_BEFORE", "", &area->m_bar.m_topBottomButton},
        {0, "", "IDS_BEFORE", "", &area->m_bar.m_singleViewButton},
    };
    const auto texts = [](const std::vector<CVCTRL::CImageWnd::TAGINFO>& tags) {
        std::string joined;
        for (const auto& tag : tags)
            joined += tag.text;
        return joined;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        area->SetLayout(c.layout);
        EXPECT_EQ(area->m_layout, c.layout);
        EXPECT_EQ(texts(area->m_afterView.m_tagsLeft), c.afterLeft);
        EXPECT_TRUE(area->m_afterView.m_tagsRight.empty());
        if (c.layout != 0) {
            EXPECT_EQ(texts(area->m_beforeView.m_tagsLeft), c.beforeLeft);
            EXPECT_EQ(texts(area->m_beforeView.m_tagsRight), c.beforeRight);
        }
        for (auto* button : {&area->m_bar.m_singleViewButton, &area->m_bar.m_leftRightButton,
                             &area->m_bar.m_topBottomButton})
            EXPECT_EQ(button->GetCheck(), button == c.checked);
    }
    // The layout already set: no relayout, no tag changes.
    area->SetLayout(1);
    area->m_afterView.AddTag(0, "extra");
    platform::MoveWindow(area->m_afterView.m_hWnd, 5, 5, 100, 100, true);
    area->SetLayout(1);
    EXPECT_EQ(area->m_afterView.m_tagsRight.size(), 1u);
    EXPECT_EQ(Placement(area->m_afterView), (std::array<int, 4>{5, 5, 100, 100}));
}

TEST_F(DisplayAreaTest, SetImagesGivesEachViewItsImage)
{
    MakeArea(800, 500);
    area->SetLayout(1);
    CImageDataInfo* processed = Image(400, 300, 1);
    CImageDataInfo* source = Image(400, 300, 2);
    CImageDataInfo* original = Image(400, 300, 3);
    struct Case {
        const char* name;
        const CImageDataInfo* preview;
        const CImageDataInfo* unprocessed;
        const CImageDataInfo* before; // what the before view shows afterwards
    };
    const Case cases[] = {
        {"original wins", source, original, original},
        {"else the preview source", source, nullptr, source},
        {"neither: the before view keeps its image", nullptr, nullptr, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(area->SetImages(processed, c.preview, c.unprocessed, nullptr), 1);
        EXPECT_EQ(area->m_beforeView.m_image, c.before);
        EXPECT_EQ(area->m_beforeView.m_previewSource, nullptr);
        EXPECT_EQ(area->m_afterView.m_image, processed);
        EXPECT_EQ(area->m_afterView.m_previewSource, c.preview);
        EXPECT_EQ(area->m_afterView.m_linkedView, &area->m_beforeView);
        EXPECT_EQ(area->m_beforeView.m_linkedView, &area->m_afterView);
    }

    // A before image the view refuses: the after view is not called.
    CImageDataInfo floats;
    ASSERT_TRUE(floats.New(400, 300, 3, 4));
    CImageDataInfo* other = Image(200, 100, 4);
    EXPECT_EQ(area->SetImages(other, nullptr, &floats, nullptr), 0);
    EXPECT_EQ(area->m_afterView.m_image, processed);
    EXPECT_EQ(area->m_afterView.m_linkedView, &area->m_beforeView);

    area->ClearImages();
    EXPECT_FALSE(area->m_beforeView.HasImage());
    EXPECT_FALSE(area->m_afterView.HasImage());
}

// Without a mask an image of the same size keeps zoom and scroll; with one both views start
// again from the zoom mode. The linked views follow each other.
TEST_F(DisplayAreaTest, AMaskResetsTheViewsAndTheLinkedViewsFollowEachOther)
{
    MakeArea(800, 500);
    area->SetLayout(1);
    CImageDataInfo* image = Image(1200, 900, 1);
    CImageDataInfo* source = Image(1200, 900, 2);
    ASSERT_EQ(area->SetImages(image, source, nullptr, nullptr), 1);
    area->m_afterView.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    area->m_afterView.CenterOnImagePoint(300, 200);
    EXPECT_EQ(area->m_beforeView.m_zoomMode, CVCTRL::kZoomOneToOne);
    EXPECT_EQ(area->m_beforeView.m_scrollX, area->m_afterView.m_scrollX);
    EXPECT_EQ(area->m_beforeView.m_scrollY, area->m_afterView.m_scrollY);
    const int scrollX = area->m_afterView.m_scrollX;

    ASSERT_EQ(area->SetImages(Image(1200, 900, 5), source, nullptr, nullptr), 1);
    EXPECT_EQ(area->m_afterView.m_scrollX, scrollX);

    area->m_afterView.CenterOnImagePoint(900, 600);
    EXPECT_EQ(area->m_beforeView.m_scrollX, area->m_afterView.m_scrollX);
    EXPECT_NE(area->m_afterView.m_scrollX, scrollX);
    ASSERT_EQ(area->SetImages(image, source, nullptr, Mask(1200, 900)), 1);
    EXPECT_NE(area->m_beforeView.m_mask, nullptr);
    EXPECT_NE(area->m_afterView.m_mask, nullptr);
    EXPECT_EQ(area->m_afterView.m_zoomMode, CVCTRL::kZoomOneToOne);
    EXPECT_EQ(area->m_beforeView.m_scrollX, area->m_afterView.m_scrollX);
}

std::vector<int> g_previewCalls;

void RecordPreview(CVCTRL::CImageWnd* view, CImageDataInfo* destination, const CImageDataInfo* source, double,
                   int x, int y, const CImageDataInfo*)
{
    g_previewCalls.push_back(x);
    g_previewCalls.push_back(y);
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(destination && destination->IsValid());
    EXPECT_TRUE(source && source->IsValid());
}

TEST_F(DisplayAreaTest, ThePreviewRequestOfTheAfterViewRunsTheOwnersFunction)
{
    MakeArea(800, 500);
    CImageDataInfo* image = Image(300, 200, 1);
    CImageDataInfo* source = Image(300, 200, 2);
    ASSERT_EQ(area->SetImages(image, source, nullptr, nullptr), 1);
    area->m_afterView.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    // Without a function the request is answered and nothing happens.
    area->m_afterView.RunPreviewPass();
    g_previewCalls.clear();
    area->m_previewCallback = &RecordPreview;
    area->m_afterView.RunPreviewPass();
    ASSERT_EQ(g_previewCalls.size(), 2u);
    EXPECT_EQ(g_previewCalls[0], area->m_afterView.m_previewX);
}

TEST_F(DisplayAreaTest, AResizeKeepsTheAfterViewsCentrePoint)
{
    MakeArea(800, 500);
    area->SetLayout(1);
    ASSERT_EQ(area->SetImages(Image(2000, 1500), nullptr, nullptr, nullptr), 1);
    area->m_afterView.SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
    area->m_afterView.CenterOnImagePoint(1200, 700);
    const int x = area->m_afterView.m_centerX, y = area->m_afterView.m_centerY;
    for (std::array<int, 2> size : {std::array<int, 2>{1000, 700}, std::array<int, 2>{640, 420}}) {
        platform::MoveWindow(area->m_hWnd, 0, 0, size[0], size[1], true);
        Pump();
        EXPECT_NEAR(area->m_afterView.m_centerX, x, 1) << size[0];
        EXPECT_NEAR(area->m_afterView.m_centerY, y, 1) << size[0];
    }
}

} // namespace
} // namespace viewtest
