// The main window through the retouch steps, headless: the program's application with its
// libraries opens the astronaut named on the command line, with a default preset in its data
// folder; the make-over and reshape steps come from commands sent to the window as a menu
// does, and the after view's preview is compared with the before view while undo and redo
// move through the face's snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "mainwindow/main_wnd.h"
#include "platform/registry/registry.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every question answered No, every message recorded.
class StepsApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT) override
    {
        messages.push_back(text);
        return IDNO;
    }
    std::vector<std::string> messages;
};

// The image a view shows where its preview writes: its zoomed copy while zoomed out.
const CImageDataInfo& Shown(const CVCTRL::CImageWnd& view)
{
    return view.m_zoomedOut ? view.m_zoomedImage : *view.m_image;
}

struct ViewDifference {
    std::int64_t pixels = 0; // differing by more than 2 levels of 8 bits in a sample
    int largest = 0;         // in 16-bit levels
};

// The after view's picture against the before view's, pixel by pixel.
ViewDifference Compare(const CVCTRL::CImageWnd& after, const CVCTRL::CImageWnd& before)
{
    ViewDifference difference;
    const CImageDataInfo& a = Shown(after);
    const CImageDataInfo& b = Shown(before);
    EXPECT_TRUE(a.IsValid() && b.IsValid());
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (!a.IsValid() || !b.IsValid() || a.width != b.width || a.height != b.height || a.bytesPerChannel != 2 ||
        b.bytesPerChannel != 2)
        return {-1, -1};
    for (int y = 0; y < a.height; ++y) {
        const auto* p = reinterpret_cast<const std::uint16_t*>(a.GetPixelPtr(0, y));
        const auto* q = reinterpret_cast<const std::uint16_t*>(b.GetPixelPtr(0, y));
        for (int x = 0; x < a.width; ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(p[x * a.channels + c]) - int(q[x * b.channels + c])));
            difference.pixels += most > 2 * 257;
            difference.largest = std::max(difference.largest, most);
        }
    }
    return difference;
}

class MainWindowSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        savedFolder = fs::current_path();
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, dir / "profile");
        fs::create_directories(dir / "program");
        fs::copy(platform::ProgramFolder() / "dict", dir / "program" / "dict", fs::copy_options::recursive);
        // The default preset: strong smoothing, lighter skin, a slimmer face.
        const std::string id = "6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90";
        fs::create_directories(dir / "data" / "presets");
        std::ofstream(dir / "data" / "presets" / "portrait.mvqp")
            << "<mv_morvane_preset><id>" << id << "</id><version>3</version><category>19</category>"
            << "<makeover><skin><smoothing>90</smoothing><lighting>60</lighting></skin></makeover>"
            << "<reshape><face><slim_face>60</slim_face></face></reshape></mv_morvane_preset>";
        std::ofstream(dir / "data" / "settings.xml") << "<settings><default_preset>" << id
                                                     << "</default_preset></settings>";
        fs::copy_file(testsupport::PhotoFixture("astronaut.png"), dir / "portrait.png");
        CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
        app.SetProgramFolder(dir / "program");
    }
    void TearDown() override
    {
        CMVMorvaneApp::SetMainWindowFactory({});
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        platform::DispatchPendingMessages();
        fs::current_path(savedFolder);
    }
    // A command as the menu sends it.
    void Command(UINT id) { platform::SendMessage(app.GetMainHwnd(), WM_COMMAND, id, 0); }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    fs::path savedFolder;
    StepsApp app;
};

TEST_F(MainWindowSteps, MakeoverAndReshapeShowTheirRetouchBesideTheBeforeViewAndUndoRedoIt)
{
    app.m_lpCmdLine = "\"" + (dir / "portrait.png").string() + "\"";
    ASSERT_TRUE(app.InitInstance());
    platform::DispatchPendingMessages();
    auto* window = dynamic_cast<CMainWnd*>(app.GetMainWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(app.m_step, 2) << "the face was found";
    ASSERT_EQ(app.m_faces.GetCount(), 1);
    EXPECT_EQ(app.m_makeover.values.smoothing, 90) << "the default preset is applied to the new face";
    EXPECT_EQ(app.m_reshape.values.slim_face, 60);
    CVCTRL::CImageWnd* after = window->GetAfterView();
    CVCTRL::CImageWnd* before = window->GetBeforeView();
    ASSERT_TRUE(after && before);

    // Face points with a face: the face list docked at the left, the face-point page at the
    // right. A face list the user hides stays hidden into make-over.
    using namespace CVCTRL;
    EXPECT_EQ(window->bars[kDockLeft].panel, &window->m_leftPanel);
    EXPECT_EQ(window->bars[kDockLeft].state, kBarDocked);
    EXPECT_EQ(window->m_rightPanel.currentPage, CRightPanel::kFacePointPage);
    window->bars[kDockLeft].HidePanel();

    // Make-over: the after view previews the retouch of the photo the before view shows;
    // undo goes back to the face's first values (no retouch to speak of), redo to the preset.
    Command(207);
    ASSERT_EQ(app.m_step, 3);
    EXPECT_EQ(window->m_rightPanel.currentPage, CRightPanel::kMakeoverPage);
    EXPECT_EQ(window->bars[kDockLeft].panel, &window->m_leftPanel);
    EXPECT_EQ(window->bars[kDockLeft].state, kBarHidden);
    platform::SendMessage(window->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&window->m_editMenu), 0);
    for (UINT id : {206u, 207u, 208u, 209u, 210u, 211u})
        EXPECT_FALSE(window->m_editMenu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    ASSERT_TRUE(after->HasImage() && before->HasImage());
    struct Stage {
        UINT command; // 0: none
        bool retouched;
    };
    const auto run = [&](const char* step, std::initializer_list<Stage> stages) {
        for (const Stage& stage : stages) {
            if (stage.command)
                Command(stage.command);
            app.RunViewPreview();
            const ViewDifference difference = Compare(*after, *before);
            SCOPED_TRACE(std::string(step) + ", command " + std::to_string(stage.command));
            if (stage.retouched) {
                EXPECT_GT(difference.pixels, 2000);
                EXPECT_GT(difference.largest, 10 * 257);
            } else {
                EXPECT_EQ(difference.pixels, 0);
            }
        }
    };
    run("make-over", {{0, true}, {200, false}, {201, true}});
    EXPECT_FALSE(app.CanRedo());
    EXPECT_TRUE(app.messages.empty());

    // Reshape: the after view warps the make-over's result, which the before view shows.
    Command(208);
    ASSERT_EQ(app.m_step, 4);
    EXPECT_EQ(window->m_rightPanel.currentPage, CRightPanel::kReshapePage);
    EXPECT_EQ(before->m_image, app.GetStepImage(2));
    run("reshape", {{0, true}, {200, false}, {201, true}});
    EXPECT_EQ(app.m_reshape.values.slim_face, 60);
    EXPECT_TRUE(app.messages.empty());

    // Closing the modified photo asks, and No lets the window go.
    platform::PostMessage(app.GetMainHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run() & 0xFF, 0);
    EXPECT_EQ(app.messages.size(), 1u);
}

} // namespace
