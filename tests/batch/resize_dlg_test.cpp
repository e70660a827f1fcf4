// The resize dialog: how a value edit is normalised, which rows a mode shows, and what OK
// asks for and hands back.
#include "batch/resize_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"

namespace {

using namespace CVCTRL;

TEST(ResizeDialogTexts, ValueEditsAreNormalisedByKindAndUnit)
{
    const struct {
        const char* typed;
        ResizeField field;
        int unit;
        const char* shown;
    } cases[] = {
        {"-800", ResizeField::Value, RESIZE_OPTIONS::Pixels, "800"},
        {"70000", ResizeField::Value, RESIZE_OPTIONS::Pixels, "65000"},
        {"abc", ResizeField::Value, RESIZE_OPTIONS::Pixels, ""},
        {"0", ResizeField::Value, RESIZE_OPTIONS::Pixels, ""},
        {"   ", ResizeField::Value, RESIZE_OPTIONS::Pixels, ""},
        {" 1920 ", ResizeField::Value, RESIZE_OPTIONS::Inches, "999.999"},
        {"12.34567", ResizeField::Value, RESIZE_OPTIONS::Centimetres, "12.346"},
        {"0.0001", ResizeField::Value, RESIZE_OPTIONS::Inches, "0.001"},
        {"12345", ResizeField::Value, RESIZE_OPTIONS::Percent, "9999"},
        {"50.55", ResizeField::Value, RESIZE_OPTIONS::Percent, "50.5"},
        {"250", ResizeField::MegaPixels, RESIZE_OPTIONS::Pixels, "100"},
        {"0.01", ResizeField::MegaPixels, RESIZE_OPTIONS::Pixels, "0.1"},
        {"99999", ResizeField::Resolution, RESIZE_OPTIONS::Pixels, "10000"},
        {"300", ResizeField::Resolution, RESIZE_OPTIONS::Inches, "300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeResizeText(c.typed, c.field, c.unit), c.shown) << c.typed;
    EXPECT_EQ(ResizeValueText(0.0, ResizeField::Value, RESIZE_OPTIONS::Pixels), "");
    EXPECT_EQ(ResizeValueText(1920.0, ResizeField::Value, RESIZE_OPTIONS::Pixels), "1920");
    EXPECT_EQ(ResizeValueText(12.0, ResizeField::MegaPixels, RESIZE_OPTIONS::Pixels), "12");
}

class ResizeDlg : public ::testing::Test {
protected:
    class Dlg : public CResizeDlg {
    public:
        using CResizeDlg::CResizeDlg;
        void ShowPleaseInput(const std::string& text) override { messages.push_back(text); }
        std::vector<std::string> messages;
    };
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_MSG_PLEASE_INPUT"] = "Please enter the %s.";
        texts["IDS_SIZE"] = "Size";
        texts["IDS_SAVEOPTIONSDLG_RESOLUTION"] = "Resolution";
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
    template <class Script>
    std::intptr_t Run(Dlg& dialog, Script script)
    {
        int turn = 0;
        platform::appkit::SetModalIdleHook([&](HWND) {
            if (turn++ == 0)
                script(dialog);
            else
                dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }
    static void Select(CComboBoxDef& list, int index)
    {
        list.SetCurSel(index);
        platform::SendMessage(platform::GetParent(list.m_hWnd), WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(list.GetDlgCtrlID()), CBN_SELCHANGE)),
                              static_cast<LPARAM>(list.m_hWnd));
    }
    static void Leave(CDialogEdit& edit)
    {
        platform::SendMessage(platform::GetParent(edit.m_hWnd), WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(edit.GetDlgCtrlID()), EN_KILLFOCUS)),
                              static_cast<LPARAM>(edit.m_hWnd));
    }
    static bool Visible(platform::appkit::CWnd& w) { return platform::IsWindowVisible(w.m_hWnd); }
    static bool Enabled(platform::appkit::CWnd& w) { return platform::IsWindowEnabled(w.m_hWnd); }
};

TEST_F(ResizeDlg, ModesShowTheirRowsAndUnitsReclampWithoutConverting)
{
    RESIZE_OPTIONS options;
    options.mode = RESIZE_OPTIONS::WidthHeight;
    options.value1 = 1920;
    options.value2 = 1080;
    Dlg dialog(options);
    Run(dialog, [](Dlg& d) {
        EXPECT_TRUE(Visible(d.valueEdits[0]));
        EXPECT_TRUE(Visible(d.valueEdits[1]));
        EXPECT_FALSE(Visible(d.valueEdits[2]));
        EXPECT_FALSE(Enabled(d.keepAspect));
        EXPECT_EQ(d.valueEdits[0].GetWindowText(), "1920");
        EXPECT_EQ(d.resolutionEdit.GetWindowText(), "96");
        Select(d.unitList, RESIZE_OPTIONS::Inches);
        EXPECT_EQ(d.valueEdits[0].GetWindowText(), "999.999");
        Select(d.unitList, RESIZE_OPTIONS::Percent);
        EXPECT_FALSE(Enabled(d.dontEnlarge));
        Select(d.modeList, RESIZE_OPTIONS::MegaPixels);
        EXPECT_TRUE(Visible(d.valueEdits[4]));
        EXPECT_FALSE(Visible(d.unitList));
        EXPECT_TRUE(Enabled(d.dontEnlarge));
        Select(d.modeList, RESIZE_OPTIONS::LongEdge);
        EXPECT_TRUE(Enabled(d.keepAspect));
        EXPECT_EQ(platform::GetFocus(), d.valueEdits[2].m_hWnd);
        // The unit list follows the last visible edit.
        RECT edit, unit;
        platform::GetWindowRect(d.valueEdits[2].m_hWnd, edit);
        platform::GetWindowRect(d.unitList.m_hWnd, unit);
        EXPECT_GT(unit.left, edit.right);
        EXPECT_LT(unit.left - edit.right, 10);
    });
}

TEST_F(ResizeDlg, OkAsksForTheMissingFieldThenHandsBackTheOptions)
{
    RESIZE_OPTIONS options;
    options.mode = RESIZE_OPTIONS::LongEdge;
    options.value1 = 1500;
    Dlg dialog(options);
    const auto result = Run(dialog, [](Dlg& d) {
        d.valueEdits[2].SetWindowText("abc");
        Leave(d.valueEdits[2]);
        EXPECT_EQ(d.valueEdits[2].GetWindowText(), "");
        d.setResolution.SendMessage(BM_CLICK);
        d.resolutionEdit.SetWindowText("");
        d.OnOK();
        d.valueEdits[2].SetWindowText("-800");
        d.OnOK();
        d.resolutionEdit.SetWindowText("300");
        Select(d.resolutionUnitList, 1);
        d.dontEnlarge.SendMessage(BM_CLICK);
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.messages,
              (std::vector<std::string>{"Please enter the resolution.", "Please enter the resolution."}));
    EXPECT_EQ(dialog.options.mode, RESIZE_OPTIONS::LongEdge);
    EXPECT_EQ(dialog.options.value1, 800.0);
    EXPECT_EQ(dialog.options.value2, 0.0);
    EXPECT_TRUE(dialog.options.setResolution);
    EXPECT_EQ(dialog.options.resolution, 300.0);
    EXPECT_EQ(dialog.options.resolutionUnit, 4);
    EXPECT_TRUE(dialog.options.dontEnlarge);
}

TEST_F(ResizeDlg, OkWithAnEmptySizeNamesTheSize)
{
    RESIZE_OPTIONS options;
    options.mode = RESIZE_OPTIONS::WidthHeight;
    options.value1 = 100;
    options.value2 = 0;
    Dlg dialog(options);
    const auto result = Run(dialog, [](Dlg& d) {
        d.OnOK();
        EXPECT_EQ(platform::GetFocus(), d.valueEdits[1].m_hWnd);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.messages, std::vector<std::string>{"Please enter the size."});
}

} // namespace
