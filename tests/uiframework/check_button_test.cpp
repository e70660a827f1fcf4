#include "uiframework/check_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/text_flags.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;

// A panel that keeps the commands its toggles send.
class Panel : public CD2DBaseWnd {
public:
    std::vector<std::uintptr_t> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(static_cast<std::uintptr_t>(wParam)));
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class Toggles : public windowtest::FrameworkWindowTest {
protected:
    void Open(unsigned dpi = 96)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 22;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 310, 210}, "panel", 0, 0));
    }
    static void Send(HWND w, UINT message, int x, int y)
    {
        platform::SendMessage(w, message, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
    }
    static void StartGroup(HWND w)
    {
        platform::SetWindowLongPtr(w, GWL_STYLE, platform::GetWindowLongPtr(w, GWL_STYLE) | WS_GROUP);
    }
    std::uint32_t At(int x, int y) { return Pixel(panel.m_hWnd, x, y) & 0xFFFFFF; }
    std::uint32_t Entry(int index) { return windowtest::Rgb(panel.GetColorScheme()->entries[index]); }
    Panel panel;
};

TEST_F(Toggles, CheckingARadioButtonUnchecksTheRestOfItsGroupOnly)
{
    Open();
    // Two groups: buttons 0..3 from the first WS_GROUP, 4 and 5 from the second; a check box
    // in the first group is no radio button and keeps its state.
    std::vector<std::unique_ptr<CCheckButton>> buttons;
    for (int i = 0; i < 6; ++i) {
        buttons.push_back(std::make_unique<CTextRadioButton>());
        ASSERT_TRUE(buttons.back()->Create("R", {i * 40, 0, i * 40 + 38, 20}, panel.m_hWnd, 100 + i));
    }
    CTextCheckButton box;
    ASSERT_TRUE(box.Create("C", {0, 30, 80, 50}, panel.m_hWnd, 200));
    StartGroup(buttons[0]->m_hWnd);
    StartGroup(buttons[4]->m_hWnd);
    struct Case {
        int pick;
        std::vector<bool> after;
    };
    for (const Case& c : {Case{2, {false, false, true, false, true, true}},
                          Case{0, {true, false, false, false, true, true}},
                          Case{3, {false, false, false, true, true, true}},
                          Case{4, {true, true, true, true, true, false}}}) {
        for (auto& b : buttons)
            b->checked = 1;
        box.checked = 1;
        EXPECT_TRUE(buttons[c.pick]->SetCheck(false)); // the old state comes back
        EXPECT_FALSE(buttons[c.pick]->SetCheck(true));
        EXPECT_TRUE(buttons[c.pick]->SetCheck(true)); // already so: nothing changes
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->GetCheck(), c.after[i]) << "pick " << c.pick << ", button " << i;
        EXPECT_TRUE(box.GetCheck());
    }
    EXPECT_TRUE(panel.commands.empty()); // SetCheck sends nothing
}

TEST_F(Toggles, APressActsAtOnceAndADoubleClickTogglesACheckBoxOnce)
{
    Open();
    CTextRadioButton radio;
    CTextCheckButton box;
    ASSERT_TRUE(radio.Create("Left", {0, 0, 60, 20}, panel.m_hWnd, 5));
    ASSERT_TRUE(box.Create("Show", {0, 30, 80, 50}, panel.m_hWnd, 6));
    struct Case {
        const char* name;
        CCheckButton* button;
        bool checkedBefore;
        std::vector<UINT> messages;
        bool checkedAfter;
        std::size_t commands;
    };
    const Case cases[] = {
        {"radio press", &radio, false, {WM_LBUTTONDOWN}, true, 1},
        {"checked radio press", &radio, true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, true, 0},
        {"box press", &box, false, {WM_LBUTTONDOWN}, true, 1},
        {"box release", &box, false, {WM_LBUTTONUP}, false, 0},
        {"box double click", &box, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, false, 1},
    };
    for (const Case& c : cases) {
        c.button->SetCheck(c.checkedBefore);
        panel.commands.clear();
        for (const UINT message : c.messages)
            Send(c.button->m_hWnd, message, 5, 5);
        EXPECT_EQ(c.button->GetCheck(), c.checkedAfter) << c.name;
        EXPECT_EQ(panel.commands.size(), c.commands) << c.name;
        EXPECT_NE(platform::GetCapture(), c.button->m_hWnd) << c.name;
    }
}

TEST_F(Toggles, ACheckBoxDrawsItsBoxShadowAndMarkAndLosesTheShadowWhenDisabled)
{
    Open();
    CTextCheckButton left, right;
    ASSERT_TRUE(left.Create("Left", {10, 10, 110, 30}, panel.m_hWnd, 1));
    right.boxLeft = 0;
    ASSERT_TRUE(right.Create("Right", {10, 40, 110, 60}, panel.m_hWnd, 2));
    EXPECT_EQ(right.GetDrawTextFlags() & DT_RIGHT, DT_RIGHT);
    EXPECT_EQ(left.GetDrawTextFlags() & DT_RIGHT, 0u);
    Pump();
    // Height 20, box 12: its top at (20 - 12) / 2 + 1 = 5; the outline's left column is 0,
    // its shadow's right column 12.
    const std::uint32_t background = Entry(22);
    EXPECT_EQ(At(10, 10 + 11), Entry(41));
    EXPECT_EQ(At(10 + 12, 10 + 11), Entry(44));
    EXPECT_EQ(At(10 + 6, 10 + 11), background); // no mark yet
    // The box at the right edge: columns 88..99, the text ending a gap before it.
    EXPECT_EQ(At(10 + 88, 40 + 11), Entry(41));
    EXPECT_EQ(At(10 + 86, 40 + 11), background);

    left.SetCheck(true);
    Pump();
    EXPECT_NE(At(10 + 6, 10 + 11), background); // the mark crosses the box's middle
    platform::EnableWindow(left.m_hWnd, false);
    Pump();
    EXPECT_TRUE(left.disabledLook);
    EXPECT_EQ(At(10, 10 + 11), Entry(43));
    EXPECT_EQ(At(10 + 12, 10 + 11), background);
}

TEST_F(Toggles, TheCheckBoxGrowsWithTheDpi)
{
    Open(144);
    CTextCheckButton box;
    ASSERT_TRUE(box.Create("Sized", {0, 0, 120, 30}, panel.m_hWnd, 1));
    const UI_METRICS* metrics = box.GetMetrics();
    EXPECT_EQ(CTextCheckButton::BoxSize(metrics), 18);
    EXPECT_EQ(box.GetHorzPadding(metrics).cx, 18 + metrics->gap);
    EXPECT_EQ(box.GetHorzPadding(metrics).cy, 0);
}

TEST_F(Toggles, ATextRadioButtonTakesTheBackgroundColourOnItsCheckedFill)
{
    Open();
    CTextRadioButton plain, filled(false, true);
    ASSERT_TRUE(plain.Create("A", {10, 10, 60, 30}, panel.m_hWnd, 1));
    ASSERT_TRUE(filled.Create("B", {70, 10, 120, 30}, panel.m_hWnd, 2));
    StartGroup(filled.m_hWnd);
    EXPECT_EQ(plain.GetHorzPadding(plain.GetMetrics()).cx, 0);
    EXPECT_EQ(filled.GetHorzPadding(filled.GetMetrics()).cx, filled.GetMetrics()->margin);
    filled.SetCheck(true);
    plain.SetCheck(true);
    Pump();
    EXPECT_TRUE(filled.GetCheck()); // another group
    EXPECT_EQ(At(72, 12), Entry(41));
    EXPECT_EQ(At(12, 12), Entry(22));
}

// Image radio buttons with pictures of the test's own.
class ImageToggles : public Toggles {
protected:
    void SetUp() override
    {
        Toggles::SetUp();
        std::filesystem::create_directories(dir / "icons");
        SetImageCaches(&skins, &icons);
    }
    void TearDown() override
    {
        Toggles::TearDown();
        SetImageCaches(nullptr, nullptr);
        platform::appkit::SetResourceFolderForTesting({});
    }
    void Picture(const std::string& file, std::uint32_t rgb)
    {
        testsupport::WritePhoto(dir / "icons" / (file + ".png"), platform::codecs::Container::Png, 16, 16,
                                [rgb](std::uint32_t, std::uint32_t, std::uint8_t bgr[3]) {
                                    bgr[0] = rgb & 0xFF;
                                    bgr[1] = (rgb >> 8) & 0xFF;
                                    bgr[2] = (rgb >> 16) & 0xFF;
                                });
        platform::appkit::SetResourceFolderForTesting(dir.path());
    }
    testsupport::TempDir dir;
    CImageCache skins, icons;
};

TEST_F(ImageToggles, AnImageRadioButtonShowsItsCheckedPictureOnlyWhileEnabled)
{
    Picture("icon_btn_face[96]", 0xE01010);
    Picture("icon_btn_face_hot[96]", 0x10E010);
    Picture("icon_btn_face_chk[96]", 0x1010E0);
    Picture("icon_btn_profile[96]", 0xE01010);
    Picture("icon_btn_profile_hot[96]", 0x10E010);
    Open();
    CImageRadioButton face, profile;
    ASSERT_TRUE(face.CreateWithImage("face", {10, 10, 40, 40}, panel.m_hWnd, 1));
    ASSERT_TRUE(profile.CreateWithImage("profile", {50, 10, 80, 40}, panel.m_hWnd, 2));
    EXPECT_EQ(face.GetWindowText(), "face");
    EXPECT_EQ(profile.checkedImage, profile.hotImage); // no pushed-in picture of its own
    Pump();
    EXPECT_EQ(At(25, 25), 0xE01010u);
    Send(face.m_hWnd, WM_LBUTTONDOWN, 5, 5);
    Pump();
    EXPECT_TRUE(face.GetCheck());
    EXPECT_EQ(At(25, 25), 0x1010E0u);
    Send(profile.m_hWnd, WM_LBUTTONDOWN, 5, 5);
    Pump();
    EXPECT_FALSE(face.GetCheck());
    EXPECT_EQ(At(65, 25), 0x10E010u);
    EXPECT_EQ(At(25, 25), 0xE01010u);
    platform::EnableWindow(profile.m_hWnd, false);
    Pump();
    EXPECT_NE(At(65, 25), 0x10E010u); // the normal picture under the disabled veil
    EXPECT_EQ(panel.commands, (std::vector<std::uintptr_t>{1, 2}));
}

} // namespace
