#include "program/dialogs.h"

#include <tinyxml.h>

#include <memory>

#include "app/app_dialogs.h"
#include "app/morvane_app.h"
#include "batch/about_dlg.h"
#include "batch/batch_dlg.h"
#include "batch/metadata_edit_presets.h"
#include "batch/plugin_install_dlg.h"
#include "batch/save_options_dlg.h"

namespace {

// The install dialog lives as long as the application's windows: the folder typed and the
// shortcut choice come back at the next opening within a run.
std::unique_ptr<CVCTRL::CPluginInstallDlg>& PluginInstallDialog()
{
    static std::unique_ptr<CVCTRL::CPluginInstallDlg> dialog;
    return dialog;
}

} // namespace

void InstallProgramDialogs(CMVMorvaneApp& application)
{
    SetSaveOptionsRunner([](HWND parent, CVCTRL::SAVE_OPTIONS& options, std::string& colorSpace) {
        return CVCTRL::RunSaveOptionsDialog(platform::appkit::CWnd::FromHandlePermanent(parent), options, colorSpace);
    });
    SetBatchRunner([&application](HWND, const std::vector<std::string>& files, const TiXmlElement* loaded,
                                  TiXmlElement& settings) {
        // The metadata edit presets are read once, when the data folder is known.
        static const bool presetsRead = [&application] {
            CVCTRL::SetupMetadataEditPresets(application.m_dataFolder / "MetaPresets");
            return true;
        }();
        (void)presetsRead;
        // The dialog reads the stored settings at its first showing and replaces them after.
        if (loaded) {
            for (const TiXmlAttribute* a = loaded->FirstAttribute(); a; a = a->Next())
                settings.SetAttribute(a->Name(), a->Value());
            for (const TiXmlNode* child = loaded->FirstChild(); child; child = child->NextSibling())
                settings.LinkEndChild(child->Clone());
        }
        return static_cast<int>(RunBatchDialog(files, application.presets.get(), settings));
    });
    CVCTRL::SetAboutDialogRunner([&application](HWND parent) {
        CVCTRL::CAboutDlg dialog(&application, platform::appkit::CWnd::FromHandlePermanent(parent));
        dialog.DoModal();
    });
    CVCTRL::SetPluginInstallRunner([](HWND parent) {
        std::unique_ptr<CVCTRL::CPluginInstallDlg>& dialog = PluginInstallDialog();
        if (!dialog)
            dialog = std::make_unique<CVCTRL::CPluginInstallDlg>(platform::appkit::CWnd::FromHandlePermanent(parent));
        dialog->DoModal();
    });
    CVCTRL::SetShareDialogRunner([&application](HWND parent) {
        CVCTRL::CShareProductDlg dialog(&application, platform::appkit::CWnd::FromHandlePermanent(parent));
        return static_cast<int>(dialog.DoModal());
    });
}

void ReleaseProgramDialogs()
{
    DestroyBatchDialog();
    SetSaveOptionsRunner({});
    SetBatchRunner({});
    CVCTRL::SetShareDialogRunner({});
    CVCTRL::SetAboutDialogRunner({});
    CVCTRL::SetPluginInstallRunner({});
    PluginInstallDialog().reset();
}
