// The two dialogs of the save and batch commands live above the application (the batch and
// save-options dialogs); the program hands the application a runner for each before start-up.
// Without one the application uses the least form: the save options are taken as they stand
// (as if the dialog answered Save), and the batch dialog answers Cancel and keeps the batch
// settings it was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "imagefile/save_options.h"
#include "platform/window/messages.h"

class TiXmlElement;

// The save-options dialog's answers.
constexpr int kSaveOptionsCancel = 2;
constexpr int kSaveOptionsSave = 1018;
constexpr int kSaveOptionsSaveCopy = 1019;

// Runs the save-options dialog modally over `parent` with the options and the output
// colour-space name; on Save or Save as copy both hold the user's choice.
using SaveOptionsRunner =
    std::function<int(HWND parent, CVCTRL::SAVE_OPTIONS& options, std::string& colorSpace)>;

// Runs the batch dialog modally over `parent`: `files` (may be empty) becomes its input
// list, `loaded` is the root element of "batch.xml" read at start (may be null). Afterwards,
// whatever the answer, the dialog writes its settings into `settings` (a "batch_settings"
// element). Answers the dialog's result.
using BatchRunner = std::function<int(HWND parent, const std::vector<std::string>& files,
                                      const TiXmlElement* loaded, TiXmlElement& settings)>;

void SetSaveOptionsRunner(SaveOptionsRunner runner);
void SetBatchRunner(BatchRunner runner);
SaveOptionsRunner GetSaveOptionsRunner();
BatchRunner GetBatchRunner();
