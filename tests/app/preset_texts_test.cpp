// The English language files the build writes hold every text of the preset dialogs and
// messages, each with the placeholders its callers fill in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/shell/folders.h"

namespace {

TEST(PresetTexts, EveryKeyHasItsEnglishTextWithItsPlaceholders)
{
    localization::dictionary english;
    for (const char* file : {"en_com.lc", "en_cvctrl.lc", "en.lc"})
        ASSERT_TRUE(english.Load(platform::ProgramFolder() / "dict" / file, false)) << file;
    const struct {
        const char* key;
        std::size_t placeholders;
    } keys[] = {
        {"IDS_OK", 0}, {"IDS_CANCEL", 0}, {"IDS_CLOSE", 0}, {"IDS_MSG_ILLEGAL_TEXT", 1},
        {"IDS_PRESET", 0}, {"IDS_PRESETS", 0}, {"IDS_NEW_PRESET", 0}, {"IDS_PRESET_NAME_TITLE", 0},
        {"IDS_CREATE_PRESET", 0}, {"IDS_UPDATE_PRESET", 0}, {"IDS_MANAGE_PRESETS", 0},
        {"IDS_PRESET_EXPORT_TITLE", 0}, {"IDS_PRESET_IMPORT_TITLE", 0},
        {"IDS_MAKEOVERADJUSTPANEL_SKIN_DETAILS_TITLE", 0}, {"IDS_MAKEOVERADJUSTPANEL_SKIN_COLOR_TITLE", 0},
        {"IDS_MAKEOVERADJUSTPANEL_FACE_CONTOUR_TITLE", 0}, {"IDS_FACIAL_FEATURES", 0}, {"IDS_STEP_RESHAPE", 0},
        {"IDS_RENAME", 0}, {"IDS_DELETE", 0}, {"IDS_PRESETSMANAGEDLG_BUTTON_DEFAULT", 0}, {"IDS_APPLY", 0},
        {"IDS_EXPORT", 0}, {"IDS_IMPORT", 0},
        {"IDS_MSG_PRESET_CREATE_FAIL", 1}, {"IDS_MSG_PRESET_UPDATE_FAIL", 1}, {"IDS_MSG_PRESET_EXIST", 1},
        {"IDS_MSG_PRESET_OVERWRITE", 0}, {"IDS_MSG_PRESET_DELETE_SELECTED", 0}, {"IDS_MSG_PRESET_EXPORT_FAIL", 0},
        {"IDS_MSG_EXPORT_PRESET", 2}, {"IDS_MSG_EXPORT_PRESETS", 2},
    };
    for (const auto& k : keys) {
        const std::string text = english.GetText(k.key);
        EXPECT_NE(text, k.key) << "no English text";
        EXPECT_EQ(localization::FormatPlaceholders(text).size(), k.placeholders) << k.key << ": " << text;
    }
}

} // namespace
