// The file dialog of desktops without zenity, driven by keys from another thread as a person
// would type them.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/appkit/file_dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::appkit::FileDialogKind;
using platform::appkit::FileDialogRequest;

struct Key {
    UINT key = 0;           // a key pressed and released, or
    std::string text = {};  // characters typed
};

class TypedPathDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        platform::appkit::ClearDialogAnswersForTesting();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", dir.path().c_str(), 1); // no zenity here
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        platform::appkit::PumpPendingMessages();
    }

    // Runs the dialog while another thread waits for its edit to take the focus and then types
    // the keys.
    std::optional<std::vector<std::string>> Run(const FileDialogRequest& request, const std::vector<Key>& keys)
    {
        std::thread typist([&] {
            // Keys go where the focus is when they are typed: none before the edit holds it.
            HWND dialog = 0;
            const bool focused = testsupport::WaitUntil([&] {
                const HWND focus = platform::GetFocus();
                const HWND root = focus ? platform::GetAncestor(focus, GA_ROOT) : 0;
                if (!root || platform::GetClassName(root) != "MorvaneTypedPathDialog" ||
                    platform::GetClassName(focus) != "Edit")
                    return false;
                dialog = root;
                return true;
            });
            if (!focused) {
                ADD_FAILURE() << "the dialog's edit never took the focus";
                return;
            }
            // The dialog answers Enter in place (a refusal is a note), so every key goes to the
            // edit in the order typed.
            std::int64_t time = 1000;
            for (const Key& k : keys) {
                if (k.key) {
                    platform::InputKey(k.key, true, ++time);
                    platform::InputKey(k.key, false, ++time);
                }
                platform::InputText(k.text, ++time);
            }
            // A dialog the keys did not end is closed, so a failing test does not hang.
            if (!testsupport::WaitUntil([&] { return !platform::IsWindow(dialog); })) {
                ADD_FAILURE() << "the keys left the dialog open";
                platform::PostMessage(dialog, WM_CLOSE, 0, 0);
            }
        });
        auto chosen = platform::appkit::ShowFileDialog(request);
        typist.join();
        return chosen;
    }

    // A zenity on PATH that answers with these bytes, as zenity ends a run it was not cancelled in.
    void FakeZenity(const std::string& answer)
    {
        const fs::path script = dir / "zenity";
        std::ofstream(script) << "#!/bin/sh\nexec /bin/cat \"$0.answer\"\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(dir / "zenity.answer", std::ios::binary) << answer;
    }

    testsupport::TempDir dir;
    std::string savedPath;
};

TEST_F(TypedPathDialog, AnExistingFileIsOpenedAndAMissingOneRefused)
{
    const std::string photo = (dir / "portrait.jpg").string();
    std::ofstream(photo) << "x";
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    const auto chosen = Run(request, {{0, photo + "x"}, {VK_RETURN}, {VK_BACK, "\b"}, {VK_RETURN}});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::vector<std::string>{photo});

    EXPECT_FALSE(Run(request, {{0, photo}, {VK_ESCAPE}}).has_value()) << "Escape cancels";
}

TEST_F(TypedPathDialog, ReplacingAFileOnSaveTakesASecondOk)
{
    const std::string photo = (dir / "portrait.jpg").string();
    std::ofstream(photo) << "x";
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.flags = OFN_OVERWRITEPROMPT;
    request.initialFolder = dir.path();
    request.fileName = "portrait.jpg";
    // The proposed path is there already, selected: Enter asks, Enter again confirms.
    const auto chosen = Run(request, {{VK_RETURN}, {VK_RETURN}});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::vector<std::string>{photo});

    // One Enter only asks; the dialog is still open for Escape.
    EXPECT_FALSE(Run(request, {{VK_RETURN}, {VK_ESCAPE}}).has_value());

    // A bare name typed over the proposal goes into the dialog's folder with the kind's
    // extension; that it names an existing file is asked about first.
    request.fileName = "portrait";
    request.filters = {{"JPEG (*.jpg)", {"*.jpg"}}};
    EXPECT_EQ(Run(request, {{0, "fresh"}, {VK_RETURN}}), std::vector<std::string>{(dir / "fresh.jpg").string()});
    EXPECT_EQ(Run(request, {{0, "Team \xC3\xBC photo"}, {VK_RETURN}}),
              std::vector<std::string>{(dir / "Team \xC3\xBC photo.jpg").string()});
    EXPECT_EQ(Run(request, {{0, "portrait"}, {VK_RETURN}, {VK_RETURN}}), std::vector<std::string>{photo});
    EXPECT_FALSE(Run(request, {{0, "portrait"}, {VK_RETURN}, {VK_ESCAPE}}).has_value());
    request.filters.clear();

    // A folder that does not exist is refused.
    request.fileName.clear();
    request.initialFolder.clear();
    EXPECT_FALSE(Run(request, {{0, (dir / "missing/new.jpg").string()}, {VK_RETURN}, {VK_ESCAPE}}).has_value());
}


TEST_F(TypedPathDialog, ANameIsNeverReadInTheProcesssCurrentFolder)
{
    // A file of the current folder that a relative name would reach.
    const fs::path savedFolder = fs::current_path();
    fs::current_path(dir.path());
    std::ofstream(dir / "here.jpg") << "x";
    const struct {
        FileDialogKind kind;
        fs::path initialFolder;
        std::string typed;
    } cases[] = {
        {FileDialogKind::Open, {}, "here.jpg"},
        {FileDialogKind::OpenMultiple, ".", "here.jpg"},
        {FileDialogKind::Folder, {}, "."},
    };
    for (const auto& c : cases) {
        FileDialogRequest request;
        request.kind = c.kind;
        request.initialFolder = c.initialFolder;
        // Refused: the dialog stays for Escape.
        EXPECT_FALSE(Run(request, {{0, c.typed}, {VK_RETURN}, {VK_ESCAPE}}).has_value()) << c.typed;
    }
    fs::current_path(savedFolder);
}

TEST_F(TypedPathDialog, AChoiceZenityCannotNameIsTypedHereInTheFolderItWasMadeIn)
{
    const fs::path latin1 = dir / "caf\xe9";
    const fs::path shoot = dir / "shoot";
    fs::create_directories(latin1);
    fs::create_directories(shoot);
    std::ofstream(latin1 / "a.jpg") << "x";
    std::ofstream(shoot / "a.jpg") << "x";
    const std::string sep = "\x1e\x1f\x1e";
    // What zenity shows for the Latin-1 folder, taken as a path.
    const std::string shown = (dir / "caf\xEF\xBF\xBD (invalid encoding)").string();
    // A choice zenity would hand back if it were asked.
    const std::string zenitys = (shoot / "a.jpg").string() + "\n";
    const struct {
        FileDialogKind kind;
        std::string zenity;
        fs::path initialFolder;
        std::vector<Key> keys;
        std::optional<std::vector<std::string>> chosen;
        std::string fileName = "portrait";
    } cases[] = {
        // The proposed name in the folder the dialog opened in.
        {FileDialogKind::Save, "(null)\n", shoot, {{VK_RETURN}}, std::vector<std::string>{(shoot / "portrait.jpg").string()}},
        {FileDialogKind::Save, "(null)\n", shoot, {{VK_ESCAPE}}, std::nullopt},
        {FileDialogKind::Save, "portrait.jpg\n", shoot, {{0, "b"}, {VK_RETURN}},
         std::vector<std::string>{(shoot / "b.jpg").string()}},
        {FileDialogKind::Open, "(null)\n", shoot, {{0, "a.jpg"}, {VK_RETURN}}, std::vector<std::string>{(shoot / "a.jpg").string()}},
        {FileDialogKind::Folder, "(null)\n", shoot, {{VK_RETURN}}, std::vector<std::string>{shoot.string()}},
        // zenity's shown name of a folder it went into: neither that made-up folder nor the
        // one above it, but the folder the dialog opened in.
        {FileDialogKind::Save, shown + "/portrait.jpg\n", shoot, {{VK_RETURN}},
         std::vector<std::string>{(shoot / "portrait.jpg").string()}},
        {FileDialogKind::Folder, shown + "\n", shoot, {{VK_RETURN}}, std::vector<std::string>{shoot.string()}},
        // Some names of a selection given, one not: none is taken, and the folder they came
        // from is where the name is typed.
        {FileDialogKind::OpenMultiple, (latin1 / "b.jpg").string() + sep + "(null)\n", dir.path(), {{0, "a.jpg"}, {VK_RETURN}},
         std::vector<std::string>{(latin1 / "a.jpg").string()}},
        // A start zenity cannot be given, a folder or name that is not UTF-8: zenity is never
        // asked, and the typed path starts there, its bytes kept.
        {FileDialogKind::Save, zenitys, latin1, {{VK_RETURN}}, std::vector<std::string>{(latin1 / "portrait.jpg").string()}},
        {FileDialogKind::Open, zenitys, latin1, {{0, "a.jpg"}, {VK_RETURN}}, std::vector<std::string>{(latin1 / "a.jpg").string()}},
        {FileDialogKind::Folder, zenitys, latin1, {{VK_RETURN}}, std::vector<std::string>{latin1.string()}},
        {FileDialogKind::Save, zenitys, shoot, {{VK_RETURN}}, std::vector<std::string>{(shoot / "caf\xe9.jpg").string()},
         "caf\xe9"},
    };
    for (const auto& c : cases) {
        FakeZenity(c.zenity);
        FileDialogRequest request;
        request.kind = c.kind;
        request.flags = OFN_OVERWRITEPROMPT;
        request.initialFolder = c.initialFolder;
        if (c.kind == FileDialogKind::Save) {
            request.fileName = c.fileName;
            request.filters = {{"JPEG (*.jpg)", {"*.jpg"}}};
        }
        EXPECT_EQ(Run(request, c.keys), c.chosen) << c.zenity << " from " << c.initialFolder;
    }
}

} // namespace
