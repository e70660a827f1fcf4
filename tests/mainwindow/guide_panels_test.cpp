// The guide panels of the key-point and face-point steps: their arithmetic (the zoom onto a
// hand-marked face, the left-right order of its eyes and mouth corners, the blinking frame,
// the photo information, the picture for the part under the pointer), and the panels driven
// through a real key-point tool on a headless view and a face's own face-point tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "foundation/dictionary.h"
#include "imageview/tool_geometry.h"
#include "mainwindow/guide_rules.h"
#include "mainwindow/prepare_guide_panel2.h"
#include "mainwindow/prepare_guide_panel3.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/mainwindow/command_host_fixture.h"
#include "uiframework/panel_geometry.h"

namespace {

using CVCTRL::IMGWND_TOOL::CKeyPointTool;

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

// Points as "x,y x,y ...", so a failure shows them.
std::string Str(const std::vector<POINT>& points)
{
    std::string text;
    for (POINT p : points)
        text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return text;
}

TEST(GuideRules, ZoomRectangleSpansBothEyesAndTheChinBelowThem)
{
    struct Case {
        POINT eye0, eye1;
        std::array<int, 4> rect;
    };
    const Case cases[] = {
        {{100, 100}, {200, 100}, {100, 100, 100, 150}}, // level: straight down from the middle
        {{100, 100}, {180, 160}, {50, 100, 130, 150}},  // tilted: square to the eye line
        {{200, 100}, {100, 100}, {100, -50, 100, 150}}, // marked right to left: "down" is up
        {{150, 150}, {150, 150}, {150, 150, 0, 0}},     // one place: nothing to span
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyPointZoomRect(c.eye0, c.eye1), c.rect) << c.eye0.x << "," << c.eye0.y;
}

TEST(GuideRules, FrontalKeyPointsEndWithTheLeftEyeAndMouthCornerFirst)
{
    // An upright face marked left to right: eyes, nose, mouth corners.
    const std::vector<POINT> upright{{100, 100}, {200, 100}, {150, 170}, {120, 250}, {180, 250}};
    struct Case {
        const char* name;
        std::vector<int> order; // which upright point was placed as point i
        bool eyes, mouth;
    };
    const Case cases[] = {
        {"left to right", {0, 1, 2, 3, 4}, false, false},
        {"eyes right to left", {1, 0, 2, 3, 4}, true, false},
        {"mouth right to left", {0, 1, 2, 4, 3}, false, true},
        {"both right to left", {1, 0, 2, 4, 3}, true, true},
    };
    for (const Case& c : cases) {
        std::vector<POINT> points;
        for (int i : c.order)
            points.push_back(upright[std::size_t(i)]);
        const KEYPOINT_SWAPS swaps = OrderFrontalKeyPoints(points);
        EXPECT_EQ(swaps.eyes, c.eyes) << c.name;
        EXPECT_EQ(swaps.mouth, c.mouth) << c.name;
        EXPECT_EQ(Str(points), Str(upright)) << c.name;
    }
    // Coordinates whose products leave the int range still order (they are taken in double).
    std::vector<POINT> far{{2000000, 1000000}, {1000000, 1000000}, {0, 0}, {1800000, 3000000}, {1200000, 3000000}};
    const KEYPOINT_SWAPS swaps = OrderFrontalKeyPoints(far);
    EXPECT_TRUE(swaps.eyes && swaps.mouth);
    EXPECT_EQ(far[0].x, 1000000);
    EXPECT_EQ(far[3].x, 1200000);
    std::vector<POINT> four(upright.begin(), upright.begin() + 4);
    std::swap(four[0], four[1]);
    EXPECT_FALSE(OrderFrontalKeyPoints(four).eyes) << "four points are not ordered yet";
}

TEST(GuideRules, FramesBlinkPerTipAndPicturesFollowTheGroup)
{
    EXPECT_EQ(GuideFrame(0, 1), 1);
    EXPECT_EQ(GuideFrame(3, 0), 6);
    EXPECT_EQ(GuideFrame(5, 1), 11);
    EXPECT_EQ(GuideFrame(6, 1), 10) << "after the last point the chin's still frame stays";
    EXPECT_EQ(GuideFrame(6, 0), 10);

    struct Case {
        int faceType, mouth;
        int pictures[5]; // groups -1, 0, 1, 2, 3
    };
    const Case cases[] = {
        {0, 0, {3002, 3002, 3004, 3005, 3006}},
        {0, 1, {3003, 3003, 3004, 3005, 3007}},
        {1, 0, {3008, 3010, 3008, 3008, 3011}},
        {1, 1, {3009, 3010, 3009, 3009, 3012}},
    };
    for (const Case& c : cases)
        for (int group = -1; group <= 3; ++group)
            EXPECT_EQ(FacePointPicture(c.faceType, group, c.mouth), c.pictures[group + 1])
                << "type " << c.faceType << " mouth " << c.mouth << " group " << group;
}

TEST(GuideRules, PhotoInformationShowsUnknownForWhatIsMissing)
{
    std::map<std::uint16_t, std::string> tags{{256, "4000"}, {257, "3000"}, {315, "Ann"},   {306, "2020:01:02"},
                                              {272, "Cam"},  {40961, "sRGB"}, {37386, "50 mm"}, {33437, "f/2.8"},
                                              {33434, "1/200"}, {34855, "ISO-100"}, {37380, "+0.3"}};
    const auto full = PhotoInfoTexts(tags, "?");
    EXPECT_EQ(full[0], "4000 x 3000");
    EXPECT_EQ(full[1], "Ann");
    EXPECT_EQ(full[9], "+0.3");
    tags.erase(257);
    tags.erase(33437);
    const auto partial = PhotoInfoTexts(tags, "?");
    EXPECT_EQ(partial[0], "?") << "a width without a height is no size";
    EXPECT_EQ(partial[6], "?");
    EXPECT_EQ(partial[5], "50 mm");
}

class GuidePanel : public steppaneltest::CommandHostTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWithHost(1000, 800)); }
    void TearDown() override
    {
        if (view)
            view->RemoveAllTools();
        CommandHostTest::TearDown();
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    static void Press(HWND control)
    {
        platform::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        platform::SendMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        Pump();
    }

    CImageDataInfo picture;
    std::unique_ptr<CVCTRL::CImageWnd> view;
};

// The key-point page: a view one to one on a grey photo with the application's key-point tool
// and magnifier attached, and the guide beside it.
class KeyPointGuide : public GuidePanel {
protected:
    void SetUp() override
    {
        GuidePanel::SetUp();
        app.m_keyPointTool = std::make_unique<CKeyPointTool>();
        app.m_magnifier = std::make_unique<CVCTRL::IMGWND_TOOL::CMagnifier>();
        ASSERT_TRUE(picture.New(800, 600, 3, 1));
        for (int y = 0; y < 600; ++y)
            std::fill_n(picture.GetPixelPtr(0, y), 800 * 3, static_cast<unsigned char>(90));
        view = std::make_unique<CVCTRL::CImageWnd>();
        ASSERT_TRUE(view->Create({320, 0, 920, 500}, host.m_hWnd, 7));
        view->AddTool(app.m_keyPointTool.get());
        view->AddTool(app.m_magnifier.get());
        ASSERT_TRUE(view->SetImage(&picture, nullptr, nullptr, nullptr));
        OneToOne();
        app.m_step = 1;
        ASSERT_TRUE(panel.CreatePanel(0, 0, 300, host.m_hWnd, 5));
        Pump();
    }
    void TearDown() override
    {
        panel.DestroyWindow();
        GuidePanel::TearDown();
    }
    void OneToOne()
    {
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        view->m_zoomCacheReady.Wait(-1);
        Pump();
    }
    // A click on the image point through the view.
    void Place(POINT image)
    {
        const POINT c = CVCTRL::IMGWND_TOOL::ImageToClient(*view, image.x, image.y);
        platform::SendMessage(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(c.x, c.y));
        platform::SendMessage(view->m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(c.x, c.y));
        view->m_zoomCacheReady.Wait(-1);
        Pump();
    }
    std::vector<POINT> Points() const
    {
        std::vector<POINT> points;
        app.m_keyPointTool->GetKeyPoints(points);
        return points;
    }
    void Notify(int code, LPARAM parameter = 0)
    {
        platform::SendMessage(panel.m_hWnd, CVCTRL::WM_IMGWNDTOOL_NOTIFY, WPARAM(code), parameter);
    }

    CPrepareGuidePanel2 panel;
};

TEST_F(KeyPointGuide, StandsSixHundredFiveHighAndBindsTheToolToFrontalTips)
{
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_hWnd), (RECT{0, 0, 300, 605}));
    EXPECT_EQ(panel.m_guideRect, (RECT{0, 148, 300, 373}));
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_frontal.m_hWnd), (RECT{85, 30, 147, 92})) << "centred, a margin apart";
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_profile.m_hWnd), (RECT{153, 30, 215, 92}));
    const RECT firstName = CVCTRL::RectInParent(panel.m_infoNames[0].m_hWnd);
    EXPECT_EQ(firstName.top, 409);
    EXPECT_EQ(firstName.right - firstName.left, panel.m_nameWidth);
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_infoValues[9].m_hWnd).top, 409 + 9 * 20);
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_infoValues[9].m_hWnd).left, 6 + panel.m_nameWidth + 4 + 6);
    EXPECT_EQ(panel.m_infoNames[3].GetWindowText(), Text("IDS_METADATA_ITEM_CAMERA") + ":");

    const CKeyPointTool& tool = *app.m_keyPointTool;
    EXPECT_EQ(tool.m_notifyWnd, panel.m_hWnd);
    EXPECT_EQ(tool.m_maxKeyPoints, 6);
    ASSERT_EQ(tool.m_tips.size(), 6u);
    const int placements[6] = {0, 1, 2, 0, 1, 3};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(tool.m_tips[i].placement, placements[i]) << i;
    EXPECT_EQ(tool.m_tips[0].text, Text("IDS_KEYPOINT_TIP_LEYE"));
    EXPECT_NE(tool.m_tips[0].text, "IDS_KEYPOINT_TIP_LEYE") << "the English texts are installed";
    EXPECT_EQ(app.m_magnifier->GetLabel(), Text("IDS_KEYPOINT_TIP_LEYE"));
    EXPECT_TRUE(panel.m_frontal.GetCheck());
    EXPECT_EQ(panel.CurrentFrame(), 1) << "tip 0, bright first";
    EXPECT_EQ(panel.m_guidePictures[0].width, 2400u) << "the strips the build draws are found";
    EXPECT_EQ(panel.m_guidePictures[1].height, 200u);
}

TEST_F(KeyPointGuide, SecondPointZoomsOntoTheFaceFifthOrdersItAndSixthMovesOn)
{
    Place({500, 200}); // the eye on the right first: marked right to left
    EXPECT_EQ(app.m_magnifier->GetLabel(), Text("IDS_KEYPOINT_TIP_REYE"));
    EXPECT_EQ(panel.CurrentFrame(), 3);
    Place({380, 190});
    // The view shows what zooming onto the eyes and the point below them shows.
    const double scale = view->m_scale;
    const int originX = view->m_originX, originY = view->m_originY;
    EXPECT_NE(scale, 1.0);
    OneToOne();
    std::array<int, 4> expected = KeyPointZoomRect({500, 200}, {380, 190});
    view->ZoomToRect(expected.data());
    EXPECT_DOUBLE_EQ(view->m_scale, scale);
    EXPECT_EQ(view->m_originX, originX);
    EXPECT_EQ(view->m_originY, originY);
    OneToOne();

    Place({440, 250});
    Place({470, 300}); // mouth corners right to left too
    Place({410, 300});
    EXPECT_EQ(Str(Points()), Str({{380, 190}, {500, 200}, {440, 250}, {410, 300}, {470, 300}}));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(app.m_magnifier->GetLabel(), Text("IDS_CHIN"));

    Place({440, 380});
    EXPECT_EQ(host.commands, std::vector<UINT>{210}) << "the sixth point moves to the next step";
    EXPECT_EQ(Points().size(), 6u);
}

TEST_F(KeyPointGuide, ProfileSwitchClearsThePointsAndNeverReorders)
{
    Place({300, 200});
    Place({400, 200});
    Press(panel.m_profile.m_hWnd);
    EXPECT_EQ(app.m_profileFace, 1);
    EXPECT_TRUE(Points().empty());
    EXPECT_TRUE(panel.m_profile.GetCheck());
    EXPECT_FALSE(panel.m_frontal.GetCheck());
    ASSERT_EQ(app.m_keyPointTool->m_tips.size(), 6u);
    EXPECT_EQ(app.m_keyPointTool->m_tips[1].text, Text("IDS_KEYPOINT_TIP_NOSE_BRIDGE"));
    EXPECT_EQ(app.m_keyPointTool->m_tips[1].placement, 3);
    EXPECT_EQ(app.m_magnifier->GetLabel(), Text("IDS_KEYPOINT_TIP_EYE"));
    EXPECT_EQ(panel.m_tipIndex, 0);

    // A profile marked from the right keeps its order and its zoom.
    OneToOne();
    const std::vector<POINT> marked{{500, 200}, {380, 190}, {440, 250}, {470, 300}, {410, 300}};
    for (POINT p : marked)
        Place(p);
    EXPECT_EQ(Str(Points()), Str(marked));
    EXPECT_DOUBLE_EQ(view->m_scale, 1.0);

    Press(panel.m_frontal.m_hWnd);
    EXPECT_EQ(app.m_profileFace, 0);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(app.m_keyPointTool->m_tips[1].text, Text("IDS_KEYPOINT_TIP_REYE"));
}

TEST_F(KeyPointGuide, DragsHighlightTheirPointAndTheTimerBlinks)
{
    Place({300, 200});
    Place({400, 200});
    Place({350, 260});
    std::int64_t dragged = 1;
    Notify(CVCTRL::kToolChangeBegan, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_EQ(panel.m_tipIndex, 1);
    EXPECT_EQ(panel.CurrentFrame(), 3);
    EXPECT_EQ(app.m_magnifier->GetLabel(), "") << "no tip while a point is dragged";
    CKeyPointTool::DRAG_RESULT result{1, 410, 205};
    Notify(CVCTRL::kToolChangeEnded, reinterpret_cast<LPARAM>(&result));
    EXPECT_EQ(panel.m_tipIndex, 3) << "back to the next point to place";
    EXPECT_EQ(app.m_magnifier->GetLabel(), Text("IDS_KEYPOINT_TIP_LMOUTH"));

    const int frames[] = {7, 6, 7, 6};
    EXPECT_EQ(panel.CurrentFrame(), frames[0]);
    for (int i = 1; i < 4; ++i) {
        platform::SendMessage(panel.m_hWnd, WM_TIMER, CPrepareGuidePanel2::kBlinkTimer, 0);
        EXPECT_EQ(panel.CurrentFrame(), frames[i]) << i;
    }

    // A drag ending with all six placed leaves the loupe alone and keeps the last frame.
    app.m_keyPointTool->SetKeyPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    app.m_magnifier->SetLabel("kept");
    Notify(CVCTRL::kToolChangeEnded, reinterpret_cast<LPARAM>(&result));
    EXPECT_EQ(panel.m_tipIndex, 6);
    EXPECT_EQ(panel.CurrentFrame(), 10);
    EXPECT_EQ(app.m_magnifier->GetLabel(), "kept");
}

TEST_F(KeyPointGuide, InformationRowsComeFromTheTagsAndAMissingSizeIsUnknown)
{
    const std::string unknown = Text("IDS_UNKNOWN");
    for (const CVCTRL::CLabel& value : panel.m_infoValues)
        EXPECT_EQ(value.GetWindowText(), unknown);
    app.m_fileData.texts.tagTexts = {{256, "640"}, {257, "480"}, {272, "Camera X"}, {34855, "ISO-200"}};
    panel.OnAfterLayout();
    EXPECT_EQ(panel.m_infoValues[0].GetWindowText(), "640 x 480");
    EXPECT_EQ(panel.m_infoValues[3].GetWindowText(), "Camera X");
    EXPECT_EQ(panel.m_infoValues[8].GetWindowText(), "ISO-200");
    EXPECT_EQ(panel.m_infoValues[1].GetWindowText(), unknown);

    // The next photo has no size tags: its size is unknown, not the last photo's.
    app.m_fileData.texts.tagTexts = {{315, "Someone"}};
    panel.OnAfterLayout();
    EXPECT_EQ(panel.m_infoValues[0].GetWindowText(), unknown);
    EXPECT_EQ(panel.m_infoValues[1].GetWindowText(), "Someone");
    EXPECT_EQ(panel.m_infoValues[3].GetWindowText(), unknown);
}

TEST_F(GuidePanel, KeyPointGuideInTheFilterDialogShowsNoInformation)
{
    app.m_filterMode = CMVMorvaneApp::kFilterRun;
    app.m_fileData.texts.tagTexts = {{272, "Camera X"}};
    CPrepareGuidePanel2 panel;
    ASSERT_TRUE(panel.CreatePanel(0, 0, 300, host.m_hWnd, 5));
    Pump();
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_hWnd).bottom, 605) << "the height does not depend on the mode";
    EXPECT_EQ(panel.m_infoTitle.m_hWnd, HWND{});
    for (const CVCTRL::CLabel& value : panel.m_infoValues)
        EXPECT_LT(CVCTRL::RectInParent(value.m_hWnd).right, 0) << "never placed";
    EXPECT_EQ(panel.m_infoValues[3].GetWindowText(), Text("IDS_UNKNOWN"));
    panel.DestroyWindow();
    app.m_filterMode = 0;
}

// The face-point page: one fitted face with its own face-point tool.
class FacePointGuide : public GuidePanel {
protected:
    void SetUp() override
    {
        GuidePanel::SetUp();
        auto* face = new CFace;
        face->fitted = 1;
        face->mouthOpen = 1;
        face->visibleParts = 0xA5A7;
        for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
            face->frontalPoints[k] = {100 + k, 200 + 2 * k};
        for (int k = 0; k < PROFILE_SLOT_COUNT; ++k)
            face->profilePoints[k] = {300 + k, 100 + k};
        app.m_faces.faces.push_back(face);
        app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        app.m_faces.current = 0;
        app.m_step = 2;
    }
    void TearDown() override
    {
        panel.DestroyWindow();
        GuidePanel::TearDown();
    }
    void Make()
    {
        ASSERT_TRUE(panel.CreatePanel(0, 0, 300, host.m_hWnd, 6));
        Pump();
    }
    CFace& Face() { return *app.m_faces.GetAt(0); }
    CVCTRL::IMGWND_TOOL::CFacePointTool& Tool() { return app.m_faceData[0]->facePointTool; }
    void Notify(int code, LPARAM parameter)
    {
        platform::SendMessage(panel.m_hWnd, CVCTRL::WM_IMGWNDTOOL_NOTIFY, WPARAM(code), parameter);
    }

    CPrepareGuidePanel3 panel;
};

TEST_F(FacePointGuide, LoadsTheFaceAndItsOptionsWriteBackOnlyTheirBits)
{
    Make();
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_hWnd), (RECT{0, 0, 300, 371}));
    EXPECT_EQ(Tool().m_notifyWnd, panel.m_hWnd);
    EXPECT_EQ(Tool().m_browFlags, 0xA5A7);
    EXPECT_EQ(Tool().m_mouthOpen, 1);
    EXPECT_EQ(Tool().GetFacePoints()[40].x, 140);
    EXPECT_TRUE(panel.m_leftBrow.GetCheck());
    EXPECT_TRUE(panel.m_rightBrow.GetCheck());
    EXPECT_TRUE(panel.m_mouthOpen.GetCheck());
    EXPECT_EQ(panel.m_currentPicture, 3003) << "the whole face with its mouth open";
    EXPECT_EQ(panel.m_pictures.size(), 11u);
    // Two columns of one width ending at the right margin.
    const RECT right = CVCTRL::RectInParent(panel.m_rightBrow.m_hWnd);
    const RECT left = CVCTRL::RectInParent(panel.m_leftBrow.m_hWnd);
    EXPECT_EQ(right.right, 294);
    EXPECT_EQ(left.right, right.left - 6);
    EXPECT_EQ(left.right - left.left, right.right - right.left);
    EXPECT_GE(right.right - right.left, 50);
    EXPECT_EQ(CVCTRL::RectInParent(panel.m_mouthClosed.m_hWnd).left, right.left);

    Press(panel.m_leftBrow.m_hWnd);
    EXPECT_EQ(Face().visibleParts, 0xA5A6) << "bit 0 cleared, the others kept";
    EXPECT_EQ(Tool().m_browFlags, 0xA5A6);
    Press(panel.m_rightBrow.m_hWnd);
    Press(panel.m_leftBrow.m_hWnd);
    EXPECT_EQ(Face().visibleParts, 0xA5A5);
    EXPECT_EQ(app.m_modified, 1);

    Press(panel.m_mouthClosed.m_hWnd);
    EXPECT_EQ(Face().mouthOpen, 0);
    EXPECT_EQ(Tool().m_mouthOpen, 0);
    EXPECT_FALSE(panel.m_mouthOpen.GetCheck());
}

TEST_F(FacePointGuide, DragsCopyThePointsBackAndMarkTheDocumentOnce)
{
    Make();
    platform::SetWindowText(host.m_hWnd, "before");
    Tool().m_frontalPoints[12] = {1, 2};
    Notify(CVCTRL::kToolChanged, reinterpret_cast<LPARAM>(Tool().GetFacePoints()));
    EXPECT_EQ(Face().frontalPoints[12].x, 1);
    EXPECT_EQ(app.m_modified, 1);
    EXPECT_NE(platform::GetWindowText(host.m_hWnd), "before") << "the caption shows the change";

    platform::SetWindowText(host.m_hWnd, "marked");
    Tool().m_frontalPoints[82] = {7, 8};
    Notify(CVCTRL::kToolChanged, reinterpret_cast<LPARAM>(Tool().GetFacePoints()));
    EXPECT_EQ(Face().frontalPoints[82].y, 8);
    EXPECT_EQ(platform::GetWindowText(host.m_hWnd), "marked") << "a second drag does not mark again";

    // The part under the pointer picks the picture, with the face's mouth.
    for (auto [group, picture] : {std::pair{1, 3004}, std::pair{3, 3007}, std::pair{-1, 3003}, std::pair{2, 3005}}) {
        std::int32_t g = group;
        Notify(CVCTRL::kToolChangeBegan, reinterpret_cast<LPARAM>(&g));
        EXPECT_EQ(panel.m_currentPicture, picture) << group;
    }
}

TEST_F(FacePointGuide, ProfileFacesHideTheOptionsAndCopyFortyEightPoints)
{
    app.m_profileFace = 1;
    Face().profile = 1;
    Face().mouthOpen = 0;
    Make();
    EXPECT_EQ(panel.m_currentPicture, 3008);
    EXPECT_FALSE(platform::IsWindowVisible(panel.m_leftBrow.m_hWnd));
    EXPECT_FALSE(platform::IsWindowVisible(panel.m_optionsHeading.m_hWnd));
    EXPECT_EQ(Tool().GetFacePointCount(), 48);
    Tool().m_profilePoints[47] = {9, 9};
    Notify(CVCTRL::kToolChanged, reinterpret_cast<LPARAM>(Tool().GetFacePoints()));
    EXPECT_EQ(Face().profilePoints[47].x, 9);
    EXPECT_EQ(Face().frontalPoints[0].x, 100) << "the frontal points stay";
    std::int32_t group = 3;
    Notify(CVCTRL::kToolChangeBegan, reinterpret_cast<LPARAM>(&group));
    EXPECT_EQ(panel.m_currentPicture, 3011);

    // Back on the page as a frontal face: options shown again.
    app.m_profileFace = 0;
    Face().profile = 0;
    panel.OnAfterLayout();
    EXPECT_TRUE(platform::IsWindowVisible(panel.m_leftBrow.m_hWnd));
    EXPECT_EQ(panel.m_currentPicture, 3002);
    EXPECT_TRUE(panel.m_mouthClosed.GetCheck());
}

} // namespace
