// The program's batch as the application object runs it, on the headless display: the
// application hides the batch's mode choice, basic edits and metadata edits, so the dialog
// shows none of them, a stored mode is not taken, and "batch.xml" is written without them;
// the output folder chosen is kept in "batch.xml" whatever the bytes of its name.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>

#include "app/app_dialogs.h"
#include "app/morvane_app.h"
#include "batch/batch_dlg.h"
#include "batch/batch_worker.h"
#include "foundation/xml_file.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

class AppBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        SetBatchCacheFolder(dir / "cache");
        saved = GetBatchFeatures();
        SetBatchFeatures(0);
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        SetBatchRunner({});
        DestroyBatchDialog();
        platform::appkit::PumpPendingMessages();
        SetBatchFeatures(saved);
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    std::uint8_t saved = 0;
};

TEST_F(AppBatch, TheApplicationHidesTheModeAndTheEditSections)
{
    CMVMorvaneApp app;
    EXPECT_EQ(GetBatchFeatures(), BATCH_FEATURE_NO_MODE | BATCH_FEATURE_NO_BASIC_EDIT | BATCH_FEATURE_NO_METADATA);

    // Settings of a batch that had all three: a rename run with a turn and metadata edits.
    app.m_batchSettingsPath = dir / "batch.xml";
    std::ofstream(app.m_batchSettingsPath)
        << "<batch_settings><mode>rename</mode><output><folder>/photos/out</folder></output>"
           "<basic_edit><rotate_flip enable=\"true\"/></basic_edit><metadata enable=\"true\"/></batch_settings>";
    app.LoadConfig(nullptr);
    ASSERT_NE(app.m_batchSettings, nullptr);

    // The program's runner: the stored settings go to the dialog at its first showing.
    SetBatchRunner([](HWND, const std::vector<std::string>& files, const TiXmlElement* loaded, TiXmlElement& settings) {
        if (loaded)
            for (const TiXmlNode* child = loaded->FirstChild(); child; child = child->NextSibling())
                settings.LinkEndChild(child->Clone());
        return static_cast<int>(RunBatchDialog(files, nullptr, settings));
    });
    bool shown = false;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        auto* dialog = dynamic_cast<CBatchDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
        if (!dialog || shown)
            return;
        shown = true;
        EXPECT_EQ(dialog->params->output.folder, "/photos/out");
        EXPECT_EQ(dialog->params->mode, BATCH_MODE_EDIT);
        EXPECT_FALSE(dialog->params->basic_edit.rotateFlip);
        EXPECT_FALSE(dialog->params->metadataEnabled);
        EXPECT_FALSE(dialog->modeGroup.GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(dialog->basicGroup.GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(dialog->metadataCheck.GetStyle() & WS_VISIBLE);
        dialog->EndDialog(IDCANCEL);
    });
    app.RunBatch(nullptr);
    ASSERT_TRUE(shown);

    const XmlElementPtr written = LoadXmlRootElement(app.m_batchSettingsPath);
    ASSERT_NE(written, nullptr);
    EXPECT_STREQ(written->Value(), "batch_settings");
    ASSERT_NE(written->FirstChildElement("output"), nullptr);
    for (const char* hidden : {"mode", "basic_edit", "metadata"})
        EXPECT_EQ(written->FirstChildElement(hidden), nullptr) << hidden;
}

// The output folder the user chose, named in Latin-1 bytes, is the dialog's output folder
// again after batch.xml is written and read at the next start.
TEST_F(AppBatch, AnOutputFolderNamedInLatin1IsKeptInTheBatchSettingsAcrossRuns)
{
    const std::filesystem::path folder = dir / "\xC9t\xE9 2024";
    std::filesystem::create_directories(folder);
    CMVMorvaneApp app;
    app.m_batchSettingsPath = dir / "batch.xml";
    SetBatchRunner([](HWND, const std::vector<std::string>& files, const TiXmlElement* loaded, TiXmlElement& settings) {
        if (loaded)
            for (const TiXmlNode* child = loaded->FirstChild(); child; child = child->NextSibling())
                settings.LinkEndChild(child->Clone());
        return static_cast<int>(RunBatchDialog(files, nullptr, settings));
    });
    std::vector<std::string> shown;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        auto* dialog = dynamic_cast<CBatchDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
        if (!dialog)
            return;
        shown.push_back(dialog->params->output.folder);
        if (shown.size() == 1) {
            platform::appkit::SetFolderDialogAnswerForTesting(folder.string());
            dialog->SendMessage(WM_COMMAND, CBatchDlg::kBrowse | (static_cast<WPARAM>(BN_CLICKED) << 16), 0);
            platform::appkit::SetFolderDialogAnswerForTesting(std::nullopt);
            ASSERT_EQ(dialog->params->output.folder, folder.string());
        }
        dialog->EndDialog(IDCANCEL);
    });
    app.LoadConfig(nullptr);
    app.RunBatch(nullptr);
    DestroyBatchDialog();

    app.LoadConfig(nullptr);
    ASSERT_NE(app.m_batchSettings, nullptr);
    app.RunBatch(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], folder.string());
}

} // namespace
