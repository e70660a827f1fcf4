// The save options dialog: its rules without windows (normalising, profiles by depth, the
// example name, the output size in three units with the aspect lock, the checks before it
// ends), then the dialog driven by messages the way a user drives it.
#include "batch/save_options_dlg.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "imageprocess/color_profile.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/window/backend.h"
#include "platform/window/clipboard.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/sound.h"

namespace {

using namespace CVCTRL;
namespace cp = ImageProcess::ColorProfile;

SAVE_OPTIONS Photo(int width, int height, double resolution = 96.0, int unit = 8)
{
    SAVE_OPTIONS options;
    options.width = width;
    options.height = height;
    options.resolution = resolution;
    options.resolutionUnit = unit;
    return options;
}

TEST(SaveOptionsModel, NormalisesTheRecordItIsGiven)
{
    const struct {
        GUID container;
        int quality, compression;
        int format, quality2, compression2;
    } cases[] = {
        {GUID_ContainerFormatHeif, 0, -3, SaveOptionsModel::Jpeg, 1, 0},
        {GUID_ContainerFormatPng, 250, 7, SaveOptionsModel::Png, 100, 2},
        {GUID_ContainerFormatTiff, -5, 1, SaveOptionsModel::Tiff, 100, 1},
        {GUID_ContainerFormatBmp, 55, 0, SaveOptionsModel::Bmp, 55, 0},
    };
    for (const auto& c : cases) {
        SAVE_OPTIONS options = Photo(1600, 1200);
        options.container = c.container;
        options.quality = c.quality;
        options.compression = c.compression;
        SaveOptionsModel model;
        model.SetOptions(options);
        EXPECT_EQ(model.FormatIndex(), c.format) << c.quality;
        EXPECT_EQ(model.options.quality, c.quality2) << c.quality;
        EXPECT_EQ(model.options.compression, c.compression2) << c.quality;
        EXPECT_EQ(model.sourceWidth, 1600);
        EXPECT_TRUE(model.SaveEnabled());
    }
}

TEST(SaveOptionsModel, ChoosesTheProfileByNameElseByDepth)
{
    const struct {
        std::string name;
        bool sixteen;
        std::string chosen;
    } cases[] = {
        {"", false, "sRGB IEC61966-2.1"},
        {"", true, "ProPhoto RGB"},
        {"No Such Profile", false, "sRGB IEC61966-2.1"},
        {"No Such Profile", true, "ProPhoto RGB"},
        {"adobe rgb (1998)", true, "Adobe RGB (1998)"},
    };
    for (const auto& c : cases) {
        SaveOptionsModel model;
        SAVE_OPTIONS options = Photo(10, 10);
        options.sixteenBit = c.sixteen;
        model.SetOptions(options);
        model.colorSpace = c.name;
        model.ChooseInitialProfile();
        ASSERT_NE(model.options.profile, nullptr) << c.name;
        EXPECT_EQ(std::string(model.options.profile->GetDescription()), c.chosen) << c.name;
        EXPECT_EQ(model.colorSpace, c.chosen);
    }
    SaveOptionsModel model;
    model.ChooseInitialProfile();
    EXPECT_FALSE(model.SelectColorSpace("No Such Profile"));
    EXPECT_EQ(model.colorSpace, "sRGB IEC61966-2.1");
    EXPECT_TRUE(model.SelectColorSpace("Display P3"));
    EXPECT_EQ(model.colorSpace, "Display P3");
}

TEST(SaveOptionsModel, ExampleNameJoinsPrefixNameSuffixAndExtension)
{
    const struct {
        std::string prefix, suffix;
        int format;
        std::string example;
    } cases[] = {
        {"pre", "post", SaveOptionsModel::Png, "pre-[name]-post.png"},
        {"", "", SaveOptionsModel::Png, "[name].png"},
        {"pre", "", SaveOptionsModel::Jpeg, "pre-[name].jpg"},
        {"", "post", SaveOptionsModel::Tiff, "[name]-post.tif"},
        {"", "", SaveOptionsModel::Bmp, "[name].bmp"},
    };
    for (const auto& c : cases) {
        SaveOptionsModel model;
        model.options.prefix = c.prefix;
        model.options.suffix = c.suffix;
        model.SetFormatIndex(c.format);
        EXPECT_EQ(model.ExampleName("name"), c.example);
    }
}

TEST(SaveOptionsModel, TypedSizesFollowTheUnitTheResolutionAndTheLock)
{
    SaveOptionsModel model;
    model.SetOptions(Photo(1600, 1200));
    EXPECT_TRUE(model.TypeWidth("800"));
    EXPECT_EQ(model.options.width, 800);
    EXPECT_EQ(model.options.height, 600);
    EXPECT_FALSE(model.SaveEnabled());
    model.SetKeepAspect(false);
    EXPECT_EQ(model.options.width, 800);
    model.SetKeepAspect(true);
    EXPECT_EQ(model.options.width, 1600);
    EXPECT_EQ(model.options.height, 1200);
    EXPECT_TRUE(model.SaveEnabled());

    // Without the lock each side is its own; texts that are no size change nothing.
    model.SetKeepAspect(false);
    for (const char* refused : {"0", "-5", "abc", "", "99999999999", "12.5"})
        EXPECT_FALSE(model.TypeHeight(refused)) << refused;
    EXPECT_TRUE(model.TypeHeight("700"));
    EXPECT_EQ(model.options.width, 1600);
    EXPECT_EQ(model.options.height, 700);

    // 300 per inch, 3000 pixels: 10 in, 25.4 cm.
    model.SetOptions(Photo(3000, 2000, 300.0, 8));
    model.SetKeepAspect(true);
    const struct {
        int unit;
        std::string width, height;
    } shown[] = {{0, "3000", "2000"}, {1, "10", "6.667"}, {2, "25.4", "16.933"}};
    for (const auto& s : shown) {
        model.SetSizeUnitIndex(s.unit);
        EXPECT_EQ(model.WidthText(), s.width);
        EXPECT_EQ(model.HeightText(), s.height);
    }
    // Centimetres typed: 12.7 cm at 300 per inch are 1500 pixels, the height follows.
    EXPECT_TRUE(model.TypeWidth("12.7"));
    EXPECT_EQ(model.options.width, 1500);
    EXPECT_EQ(model.options.height, 1000);
    EXPECT_TRUE(model.EditHolds("12.7", model.WidthText()));
    EXPECT_TRUE(model.EditHolds("12.", "12"));
    EXPECT_FALSE(model.EditHolds("12.6", model.WidthText()));
}

TEST(SaveOptionsModel, SizesTheFormatCannotHoldAreRefusedLikeTextThatIsNoNumber)
{
    struct Case {
        const char* what;
        GUID container;
        int sourceWidth, sourceHeight;
        bool keepAspect;
        bool sixteenBit;
        int compression;
        const char* typedWidth;
        bool taken;
    };
    const Case cases[] = {
        {"digits typed after the old width", GUID_ContainerFormatJpeg, 584, 824, true, false, 2, "584292", false},
        {"JPEG's longest side", GUID_ContainerFormatJpeg, 1000, 10, true, false, 2, "65500", true},
        {"one past it", GUID_ContainerFormatJpeg, 1000, 10, true, false, 2, "65501", false},
        {"the locked height past it", GUID_ContainerFormatJpeg, 10, 20, true, false, 2, "40000", false},
        {"PNG's longest side", GUID_ContainerFormatPng, 1000, 1, true, false, 2, "1000000", true},
        {"past it", GUID_ContainerFormatPng, 1000, 1, true, false, 2, "1000001", false},
        {"more pixels than a photo read back may have", GUID_ContainerFormatTiff, 40000, 20000, false, false, 2,
         "60000", false},
        {"as many as it may have", GUID_ContainerFormatTiff, 40000, 20000, false, false, 2, "53687", true},
        {"16-bit TIFF without compression past 4 GiB", GUID_ContainerFormatTiff, 20000, 20000, false, true, 0,
         "40000", false},
        {"the same compressed", GUID_ContainerFormatTiff, 20000, 20000, false, true, 1, "40000", true},
    };
    for (const Case& c : cases) {
        SaveOptionsModel model;
        SAVE_OPTIONS options = Photo(c.sourceWidth, c.sourceHeight);
        options.container = c.container;
        options.sixteenBit = c.sixteenBit;
        options.compression = c.compression;
        model.SetOptions(options);
        model.keepAspect = c.keepAspect;
        EXPECT_EQ(model.TypeWidth(c.typedWidth), c.taken) << c.what;
        if (!c.taken) {
            EXPECT_EQ(model.options.width, c.sourceWidth) << c.what << ": the last valid width stays";
            EXPECT_EQ(model.options.height, c.sourceHeight) << c.what;
        }
        EXPECT_EQ(model.Validate(), SaveOptionsModel::CheckPassed) << c.what;
    }

    // A size taken for TIFF that JPEG cannot hold is refused when the dialog would end.
    SaveOptionsModel model;
    SAVE_OPTIONS options = Photo(70000, 10000);
    options.container = GUID_ContainerFormatTiff;
    model.SetOptions(options);
    EXPECT_EQ(model.Validate(), SaveOptionsModel::CheckPassed);
    model.SetFormatIndex(SaveOptionsModel::Jpeg);
    EXPECT_EQ(model.Validate(), SaveOptionsModel::CheckSize);
    EXPECT_EQ(platform::codecs::MaxEncodedSide(platform::codecs::Container::Jpeg), 65500u) << "the library's own";

    // In inches the pixels follow the resolution: one that makes too many is refused.
    model.SetOptions(Photo(6000, 4000, 300.0));
    model.SetSizeUnitIndex(1);
    EXPECT_FALSE(model.TypeResolution("30000"));
    EXPECT_EQ(model.options.resolution, 300.0);
    EXPECT_EQ(model.options.width, 6000);
    EXPECT_TRUE(model.TypeResolution("600"));
    EXPECT_EQ(model.options.width, 12000);
}

TEST(SaveOptionsModel, ResolutionUnitKeepsPixelsInPixelModeAndInchesOtherwise)
{
    SaveOptionsModel model;
    model.SetOptions(Photo(3000, 2000, 300.0, 8));
    model.SetResolutionUnitIndex(1);
    EXPECT_EQ(model.options.width, 3000);
    EXPECT_EQ(model.ResolutionText(), "300");
    EXPECT_NEAR(model.physicalWidth, 3000 / 762.0, 1e-12);

    model.SetOptions(Photo(3000, 2000, 300.0, 8));
    model.SetSizeUnitIndex(1);
    model.SetResolutionUnitIndex(1);
    EXPECT_EQ(model.WidthText(), "10");
    EXPECT_EQ(model.options.width, 7620);
    // A new resolution in inch mode keeps the inches too.
    EXPECT_TRUE(model.TypeResolution("100"));
    EXPECT_EQ(model.options.width, 2540);
    EXPECT_FALSE(model.TypeResolution("100"));
    EXPECT_FALSE(model.TypeResolution("-1"));
}

TEST(SaveOptionsModel, ValidationChecksThePrefixBeforeTheSuffixAndForcesDepth)
{
    const struct {
        std::string prefix, suffix;
        SaveOptionsModel::Check check;
    } cases[] = {
        {"a:b", "c*d", SaveOptionsModel::CheckPrefix},
        {"ok", "c*d", SaveOptionsModel::CheckSuffix},
        {"a/b", "", SaveOptionsModel::CheckPrefix},
        {"a b", "x-y", SaveOptionsModel::CheckPassed},
    };
    for (const auto& c : cases) {
        SaveOptionsModel model;
        model.options.prefix = c.prefix;
        model.options.suffix = c.suffix;
        EXPECT_EQ(model.Validate(), c.check) << c.prefix << " " << c.suffix;
    }
    const struct {
        int format;
        bool keeps;
    } depths[] = {{SaveOptionsModel::Jpeg, false}, {SaveOptionsModel::Bmp, false}, {SaveOptionsModel::Png, true},
                  {SaveOptionsModel::Tiff, true}};
    for (const auto& d : depths) {
        SaveOptionsModel model;
        model.options.sixteenBit = true;
        model.SetFormatIndex(d.format);
        model.Validate();
        EXPECT_EQ(model.options.sixteenBit, d.keeps) << d.format;
    }
    SaveOptionsModel hidden;
    hidden.hideColorSettings = true;
    hidden.options.sixteenBit = true;
    hidden.SetFormatIndex(SaveOptionsModel::Png);
    EXPECT_EQ(hidden.Validate(), SaveOptionsModel::CheckPassed);
    EXPECT_FALSE(hidden.options.sixteenBit);
    EXPECT_EQ(hidden.colorSpace, "sRGB IEC61966-2.1");
}

TEST(SaveOptionsModel, NumbersShowAtMostThreeDecimals)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {3.0, "3"}, {2.9996, "3"}, {25.4, "25.4"}, {6.66666, "6.667"}, {0.0004, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDialogNumber(c.value), c.text) << c.value;
    EXPECT_EQ(FillText("The %s holds %s; 100%%", {"prefix", ":"}), "The prefix holds :; 100%");
    EXPECT_EQ(FillText("%s and %s", {"one"}), "one and ");
}

// What saving would write, against what the width, height and resolution edits show.
TEST(SaveOptionsModel, FindsTheEditThatDoesNotShowTheValueInForce)
{
    using U = SaveOptionsModel::Unshown;
    const struct {
        const char* what;
        int unit; // size unit list entry
        const char *width, *height, *resolution;
        U unshown;
        bool number; // the text of the unshown edit reads as a number above 0
    } cases[] = {
        {"the values shown", 0, "584", "824", "96", U::UnshownNone, false},
        {"a leading zero", 0, "0584", "824", "96", U::UnshownNone, false},
        {"digits typed after the width", 0, "584292", "824", "96", U::UnshownWidth, true},
        {"an emptied width", 0, "", "824", "96", U::UnshownWidth, false},
        {"a height of 0", 0, "584", "0", "96", U::UnshownHeight, false},
        {"a height beyond every format", 0, "584", "99999999999", "96", U::UnshownHeight, true},
        {"a resolution of 0", 0, "584", "824", "0", U::UnshownResolution, false},
        {"a resolution being typed", 0, "584", "824", "96.", U::UnshownNone, false},
        {"inches with more decimals than shown", 1, "6.08333", "8.583", "96", U::UnshownNone, false},
        {"inches that are no number", 1, "6.08.3", "8.583", "96", U::UnshownWidth, false},
    };
    for (const auto& c : cases) {
        SaveOptionsModel model;
        model.SetOptions(Photo(584, 824));
        model.SetSizeUnitIndex(c.unit);
        EXPECT_EQ(model.FindUnshownValue(c.width, c.height, c.resolution), c.unshown) << c.what;
        const char* text = c.unshown == U::UnshownWidth    ? c.width
                           : c.unshown == U::UnshownHeight ? c.height
                                                           : c.resolution;
        if (c.unshown != U::UnshownNone) {
            EXPECT_EQ(SaveOptionsModel::IsNumberAboveZero(text), c.number) << c.what;
        }
    }
}

// The dialog on a headless display, with texts that show which key they come from.
class SaveOptionsDlg : public ::testing::Test {
protected:
    class Dlg : public CSaveOptionsDlgEx {
    public:
        void ShowRefusal(const std::string& text) override { messages.push_back(text); }
        std::vector<std::string> messages;
    };

    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        platform::SetSoundOutputForTesting(false);
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_MSG_ILLEGAL_CHARS"] = "The %s must not contain %s";
        texts["IDS_SAVEOPTIONSDLG_PREFIX"] = "Prefix";
        texts["IDS_SAVEOPTIONSDLG_FILENAME"] = "file name";
        texts["IDS_SAVEOPTIONSDLG_GROUP_SIZING"] = "Size %s to %s";
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
    // Runs the dialog; `script` acts once it is up and ends it (or it is cancelled).
    int Run(Dlg& dialog, const std::function<void(Dlg&)>& script)
    {
        bool done = false;
        platform::appkit::SetModalIdleHook([&](HWND) {
            // A script that does not end the dialog leaves it to the next idle turn.
            if (done) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            done = true;
            script(dialog);
        });
        const int result = static_cast<int>(dialog.DoModal());
        platform::appkit::SetModalIdleHook({});
        EXPECT_TRUE(done);
        return result;
    }
    static void Select(CComboBoxDef& list, int index)
    {
        list.SetCurSel(index);
        platform::SendMessage(platform::GetParent(list.m_hWnd), WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(list.GetDlgCtrlID()), CBN_SELCHANGE)),
                              static_cast<LPARAM>(list.m_hWnd));
    }
    static void Click(CButtonDef& button) { button.SendMessage(BM_CLICK); }
    static bool Enabled(platform::appkit::CWnd& w) { return platform::IsWindowEnabled(w.m_hWnd); }
    static bool Visible(platform::appkit::CWnd& w) { return platform::IsWindowVisible(w.m_hWnd); }
    static int DefaultId(Dlg& d) { return LOWORD(d.SendMessage(DM_GETDEFID)); }
};

TEST_F(SaveOptionsDlg, TypedWidthLocksTheAspectAndLeavesOnlySaveAsCopy)
{
    Dlg dialog;
    dialog.SetOptions(Photo(1600, 1200));
    const int result = Run(dialog, [](Dlg& d) {
        EXPECT_EQ(d.widthEdit.GetWindowText(), "1600");
        EXPECT_TRUE(Enabled(d.saveButton));
        EXPECT_EQ(DefaultId(d), CSaveOptionsDlgEx::kSaveId);
        d.widthEdit.SetWindowText("800");
        EXPECT_EQ(d.heightEdit.GetWindowText(), "600");
        EXPECT_EQ(platform::GetWindowText(d.sizeGroup.m_hWnd), "Size [1600\xC3\x97" "1200] to [800\xC3\x97" "600]");
        EXPECT_FALSE(Enabled(d.saveButton));
        EXPECT_EQ(DefaultId(d), CSaveOptionsDlgEx::kSaveAsCopyId);
        Click(d.keepAspect); // off: nothing else changes
        EXPECT_EQ(d.widthEdit.GetWindowText(), "800");
        Click(d.keepAspect); // on: back to the photo's size
        EXPECT_EQ(d.widthEdit.GetWindowText(), "1600");
        EXPECT_EQ(d.heightEdit.GetWindowText(), "1200");
        EXPECT_TRUE(Enabled(d.saveButton));
        d.widthEdit.SetWindowText("800");
        d.OnOK(); // Enter: Save is off, so Save as copy
    });
    EXPECT_EQ(result, CSaveOptionsDlgEx::kSaveAsCopyId);
    EXPECT_EQ(dialog.model.options.width, 800);
    EXPECT_EQ(dialog.model.options.height, 600);
}

TEST_F(SaveOptionsDlg, UnitsShowTheSizeAndTypingKeepsAPartialNumber)
{
    Dlg dialog;
    dialog.SetOptions(Photo(3000, 2000, 300.0, 8));
    Run(dialog, [](Dlg& d) {
        Select(d.sizeUnitList, 1);
        EXPECT_EQ(d.widthEdit.GetWindowText(), "10");
        EXPECT_FALSE(d.widthEdit.digitsOnly);
        Select(d.sizeUnitList, 2);
        EXPECT_EQ(d.widthEdit.GetWindowText(), "25.4");
        d.widthEdit.SetWindowText("12.");
        EXPECT_EQ(d.widthEdit.GetWindowText(), "12.");
        EXPECT_EQ(d.model.options.width, 1417);
        Select(d.sizeUnitList, 0);
        EXPECT_EQ(d.widthEdit.GetWindowText(), "1417");
        EXPECT_TRUE(d.widthEdit.digitsOnly);
        // A letter typed into a pixel edit is refused.
        d.widthEdit.SendMessage(WM_CHAR, 'x');
        EXPECT_EQ(d.widthEdit.GetWindowText(), "1417");
    });
}

TEST_F(SaveOptionsDlg, FormatDecidesTheRowsDepthAndMetadataBoxes)
{
    Dlg dialog;
    SAVE_OPTIONS options = Photo(100, 100);
    options.sixteenBit = true;
    options.container = GUID_ContainerFormatPng;
    options.removeMetadata = 4;
    dialog.SetOptions(options);
    // Each format shows its own row under the format list: PNG and BMP have neither a quality
    // nor a compression, so they show neither row, whichever format came before, also when the
    // dialog opens with PNG, as Save As brings it back after a cancelled file dialog.
    const auto rows = [](Dlg& d) {
        return std::array<bool, 5>{Visible(d.qualityLabel), Visible(d.qualitySlider), Visible(d.qualityEdit),
                                   Visible(d.compressionLabel), Visible(d.compressionList)};
    };
    constexpr std::array<bool, 5> kNeither{}, kQuality{true, true, true, false, false},
        kCompression{false, false, false, true, true};
    const int result = Run(dialog, [&](Dlg& d) {
        // PNG on opening: no quality, no compression, no metadata.
        EXPECT_EQ(rows(d), kNeither);
        EXPECT_FALSE(Enabled(d.qualityEdit));
        EXPECT_TRUE(Enabled(d.bitDepthList));
        EXPECT_FALSE(Enabled(d.removeBoxes[1]));
        EXPECT_EQ(d.removeBoxes[1].GetCheck(), BST_CHECKED);
        EXPECT_EQ(d.bitDepthList.GetCurSel(), 1);
        Select(d.formatList, SaveOptionsModel::Tiff);
        EXPECT_EQ(rows(d), kCompression);
        EXPECT_TRUE(Enabled(d.compressionList));
        EXPECT_TRUE(Enabled(d.removeBoxes[0]));
        EXPECT_EQ(d.example.GetWindowText(), "[file name].tif");
        Select(d.formatList, SaveOptionsModel::Bmp);
        EXPECT_EQ(rows(d), kNeither);
        EXPECT_FALSE(Enabled(d.colorSpaceList));
        Select(d.formatList, SaveOptionsModel::Jpeg);
        EXPECT_EQ(rows(d), kQuality);
        EXPECT_TRUE(Enabled(d.qualityEdit));
        Select(d.formatList, SaveOptionsModel::Png);
        EXPECT_EQ(rows(d), kNeither);
        Select(d.formatList, SaveOptionsModel::Jpeg);
        EXPECT_FALSE(Enabled(d.bitDepthList));
        d.qualityEdit.SetWindowText("42");
        EXPECT_EQ(d.qualitySlider.value, 42);
        d.qualityEdit.SetWindowText("x"); // no number: nothing taken
        EXPECT_EQ(d.model.options.quality, 42);
        Click(d.removeBoxes[3]);
        EXPECT_FALSE(Enabled(d.removeBoxes[0]));
        Click(d.saveButton);
    });
    EXPECT_EQ(result, CSaveOptionsDlgEx::kSaveId);
    EXPECT_FALSE(dialog.model.options.sixteenBit); // JPEG carries 8 bits
    EXPECT_EQ(dialog.model.options.quality, 42);
    EXPECT_TRUE(dialog.model.options.removeAllMetadata);
}

// A quality outside 1..100, typed or pasted, is saved as the nearest one inside, and the edit
// shows that one once it loses the focus, or at once on Enter: the edit never shows a quality
// the save does not use.
TEST_F(SaveOptionsDlg, TheQualityEditShowsTheQualityTheSaveUses)
{
    struct Case {
        const char* text;
        bool pasted;
        bool enter; // else the focus moves on and Save is clicked
        int quality;
    };
    const Case cases[] = {
        {"555", false, false, 100}, {"555", false, true, 100}, {"0", false, false, 1}, {"-3", false, false, 3},
        {"101", false, true, 100},  {"5x55", true, false, 100}, {"5x55", true, true, 100}, {"42", false, false, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pasted ? "pasted " : "typed ") + c.text + (c.enter ? ", Enter" : ", Tab"));
        Dlg dialog;
        SAVE_OPTIONS options = Photo(100, 100);
        options.quality = 12;
        dialog.SetOptions(options);
        int turn = 0;
        platform::appkit::SetModalIdleHook([&](HWND) {
            Dlg& d = dialog;
            switch (turn++) {
            case 0:
                platform::SetFocus(d.qualityEdit.m_hWnd);
                d.qualityEdit.SetSel(0, -1);
                if (c.pasted) {
                    ASSERT_TRUE(platform::SetClipboardText(c.text));
                    platform::InputKey(VK_CONTROL, true, 0);
                    platform::InputKey('V', true, 0);
                    platform::InputKey('V', false, 0);
                    platform::InputKey(VK_CONTROL, false, 0);
                } else {
                    for (const char* k = c.text; *k; ++k)
                        d.qualityEdit.SendMessage(WM_CHAR, static_cast<WPARAM>(*k), 0);
                }
                return;
            case 1:
                EXPECT_EQ(d.qualitySlider.value, c.quality);
                if (c.enter) {
                    d.OnOK();
                } else {
                    platform::SetFocus(d.widthEdit.m_hWnd);
                    EXPECT_EQ(d.qualityEdit.GetWindowText(), std::to_string(c.quality));
                    Click(d.saveButton);
                }
                EXPECT_EQ(d.qualityEdit.GetWindowText(), std::to_string(c.quality));
                return;
            default: d.EndDialog(IDCANCEL); return;
            }
        });
        const int result = static_cast<int>(dialog.DoModal());
        platform::appkit::SetModalIdleHook({});
        EXPECT_EQ(result, CSaveOptionsDlgEx::kSaveId);
        EXPECT_EQ(dialog.model.options.quality, c.quality);
    }
}

TEST_F(SaveOptionsDlg, IllegalPrefixKeepsTheDialogOpenAndNamesThePrefix)
{
    Dlg dialog;
    dialog.SetOptions(Photo(100, 100));
    const int result = Run(dialog, [](Dlg& d) {
        d.prefixEdit.SetWindowText("a:b");
        d.suffixEdit.SetWindowText("c?");
        EXPECT_EQ(d.example.GetWindowText(), "a:b-[file name]-c?.jpg");
        Click(d.saveButton);
        Click(d.copyButton);
        EXPECT_TRUE(d.IsRunningModal());
        ASSERT_EQ(d.messages.size(), 2u);
        EXPECT_EQ(d.messages[0], "The Prefix must not contain \\/:*?\"<>|");
        EXPECT_EQ(platform::GetFocus(), d.prefixEdit.m_hWnd);
        d.prefixEdit.SetWindowText("ab");
        Click(d.saveButton);
        EXPECT_EQ(d.messages.size(), 3u);
        EXPECT_EQ(platform::GetFocus(), d.suffixEdit.m_hWnd);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(SaveOptionsDlg, ASizeTheFormatCannotHoldNeverReachesSaveAsCopy)
{
    localization::GetDictionary()["IDS_MSG_SAVE_SIZE_TOO_LARGE"] = "Too large";
    Dlg dialog;
    SAVE_OPTIONS options = Photo(70000, 10000);
    options.container = GUID_ContainerFormatTiff;
    dialog.SetOptions(options);
    const int result = Run(dialog, [](Dlg& d) {
        // Digits typed after the width: refused, the last valid size stays and Save with it.
        d.widthEdit.SetWindowText("70000292");
        EXPECT_EQ(d.heightEdit.GetWindowText(), "10000");
        EXPECT_TRUE(Enabled(d.saveButton));
        // JPEG holds no side of 70000: neither button ends the dialog.
        Select(d.formatList, 0);
        Click(d.copyButton);
        Click(d.saveButton);
        EXPECT_TRUE(d.IsRunningModal());
        EXPECT_EQ(d.messages, (std::vector<std::string>{"Too large", "Too large"}));
        EXPECT_EQ(platform::GetFocus(), d.widthEdit.m_hWnd);
        d.widthEdit.SetWindowText("7000");
        EXPECT_EQ(d.heightEdit.GetWindowText(), "1000");
        Click(d.copyButton);
    });
    EXPECT_EQ(result, CSaveOptionsDlgEx::kSaveAsCopyId);
    EXPECT_EQ(dialog.model.options.width, 7000);
    EXPECT_EQ(dialog.model.options.height, 1000);
    localization::GetDictionary().erase("IDS_MSG_SAVE_SIZE_TOO_LARGE");
}

// Clicked behind "584" and typed 292: the field reads 584292, which no format holds, while
// 5842 (taken on the way) is the width in force. Neither Save nor Save as copy writes a size
// the field does not show; the refusal leaves the typed text there, selected.
TEST_F(SaveOptionsDlg, ASizeTheFieldsDoNotShowIsNeverSaved)
{
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_MSG_SAVE_SIZE_TOO_LARGE"] = "Too large";
    texts["IDS_MSG_SAVE_SIZE_NOT_A_NUMBER"] = "Not a number";
    Dlg dialog;
    dialog.SetOptions(Photo(584, 824));
    const int result = Run(dialog, [](Dlg& d) {
        const auto type = [](CDialogEdit& edit, const char* text) {
            platform::SetFocus(edit.m_hWnd);
            for (const char* c = text; *c; ++c)
                edit.SendMessage(WM_CHAR, static_cast<WPARAM>(*c), 0);
        };
        d.widthEdit.SetSel(-1, -1);
        type(d.widthEdit, "292");
        EXPECT_EQ(d.widthEdit.GetWindowText(), "584292");
        EXPECT_EQ(d.model.options.width, 5842);
        Click(d.copyButton);
        d.OnOK(); // Enter: Save is off at 5842, so Save as copy
        EXPECT_TRUE(d.IsRunningModal());
        EXPECT_EQ(d.messages, (std::vector<std::string>{"Too large", "Too large"}));
        EXPECT_EQ(platform::GetFocus(), d.widthEdit.m_hWnd);
        EXPECT_EQ(d.widthEdit.GetWindowText(), "584292");
        int start = -1, end = -1;
        d.widthEdit.GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 6);
        // An emptied height or resolution holds no size at all.
        d.messages.clear();
        d.widthEdit.SetWindowText("292");
        EXPECT_EQ(d.heightEdit.GetWindowText(), "412");
        for (CDialogEdit* edit : {&d.heightEdit, &d.resolutionEdit}) {
            const std::string before = edit->GetWindowText();
            edit->SetWindowText("");
            Click(d.copyButton);
            EXPECT_EQ(platform::GetFocus(), edit->m_hWnd);
            edit->SetWindowText(before);
        }
        EXPECT_EQ(d.messages, (std::vector<std::string>{"Not a number", "Not a number"}));
        Click(d.copyButton);
    });
    texts.erase("IDS_MSG_SAVE_SIZE_TOO_LARGE");
    texts.erase("IDS_MSG_SAVE_SIZE_NOT_A_NUMBER");
    EXPECT_EQ(result, CSaveOptionsDlgEx::kSaveAsCopyId);
    EXPECT_EQ(dialog.model.options.width, 292);
    EXPECT_EQ(dialog.model.options.height, 412);
}

TEST_F(SaveOptionsDlg, EntryFunctionHandsBackTheChoiceOnlyWhenSaved)
{
    SAVE_OPTIONS options = Photo(640, 480);
    std::string colorSpace = "Adobe RGB (1998)";
    bool cancel = true;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        auto* dialog = static_cast<CSaveOptionsDlgEx*>(platform::appkit::CWnd::FromHandlePermanent(modal));
        ASSERT_NE(dialog, nullptr);
        dialog->heightEdit.SetWindowText("240");
        dialog->EndDialog(cancel ? IDCANCEL : CSaveOptionsDlgEx::kSaveAsCopyId);
    });
    EXPECT_EQ(RunSaveOptionsDialog(nullptr, options, colorSpace), IDCANCEL);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.profile, nullptr);
    cancel = false;
    EXPECT_EQ(RunSaveOptionsDialog(nullptr, options, colorSpace), CSaveOptionsDlgEx::kSaveAsCopyId);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 240);
    ASSERT_NE(options.profile, nullptr);
    EXPECT_EQ(colorSpace, "Adobe RGB (1998)");
}

TEST_F(SaveOptionsDlg, FollowsTheMetricsOfA144DpiMonitor)
{
    RECT client96{}, client144{};
    for (UINT dpi : {96u, 144u}) {
        platform::SetMonitors({{"ONE", {0, 0, 2400, 1600}, {0, 0, 2400, 1560}, true, dpi, ""}});
        Dlg dialog;
        dialog.SetOptions(Photo(100, 100));
        Run(dialog, [&](Dlg& d) {
            RECT& client = dpi == 96 ? client96 : client144;
            platform::GetClientRect(d.m_hWnd, client);
            RECT cancel;
            platform::GetWindowRect(d.cancelButton.m_hWnd, cancel);
            EXPECT_EQ(cancel.bottom - cancel.top, d.context.metrics->controlHeight);
            EXPECT_EQ(d.context.metrics->dialogMargin, dpi == 96 ? 8 : 12);
        });
    }
    EXPECT_GT(client144.right, client96.right * 5 / 4);
    EXPECT_GT(client144.bottom, client96.bottom * 5 / 4);
}

} // namespace
