// A preset manager for tests: an adjustment-preset manager over a folder, whose live blocks
// are two members and whose dialogs answer from queues (an empty queue answers Cancel, or No),
// keeping every request and message it was given.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/preset.h"
#include "app/presets_manager.h"

namespace presettest {

namespace fs = std::filesystem;

// An adjustment-preset manager whose live blocks are two members and whose dialogs answer
// from queues; an empty queue answers Cancel (or No).
class TestManager : public CAdjustmentPresetsManager {
public:
    explicit TestManager(const fs::path& presetFolder, bool withDefault = true) : withDefault(withDefault)
    {
        presets = std::make_unique<CPresets>();
        folder = presetFolder;
        extension = ".mvqp";
        questions.askName = [this](const PRESET_NAME_REQUEST& request, std::string& name) {
            nameRequests.push_back(request);
            return Next(names, name);
        };
        questions.showMessage = [this](const PRESET_MESSAGE& message) {
            messages.push_back(message);
            bool yes = false;
            return message.kind == PRESET_MESSAGE_KIND::Question && Next(yesNo, yes) && yes;
        };
        questions.chooseGroups = [this](std::int32_t& mask, bool updateMode) {
            groupModes.push_back(updateMode);
            return Next(groups, mask);
        };
        questions.askSaveFile = [this](const PRESET_FILE_REQUEST& request, fs::path& chosen) {
            fileRequests.push_back(request);
            return Next(paths, chosen);
        };
        questions.askFolder = [this](const PRESET_FILE_REQUEST& request, fs::path& chosen) {
            fileRequests.push_back(request);
            return Next(paths, chosen);
        };
        questions.askOpenFiles = [this](const PRESET_FILE_REQUEST& request, std::vector<fs::path>& chosen) {
            fileRequests.push_back(request);
            return Next(fileLists, chosen);
        };
    }

    int CreatePreset(const std::string& name, UniqueID* newId) override
    {
        if (createResult)
            return *createResult;
        std::int32_t mask = ADJUST_GROUPS_SELECTABLE;
        if (!questions.chooseGroups(mask, false))
            return 0;
        std::unique_ptr<CAdjustmentPreset> preset = std::make_unique<CPreset>();
        static_cast<CPreset&>(*preset).FillFromValues(name, mask, live, liveReshape);
        const UniqueID id = preset->id;
        if (!AddPreset(preset))
            return -1;
        if (newId)
            *newId = id;
        return 1;
    }

    bool EditPreset(CAdjustmentPreset& preset) override
    {
        auto& adjustment = static_cast<CPreset&>(preset);
        std::int32_t mask = adjustment.category;
        if (!questions.chooseGroups(mask, true))
            return false;
        adjustment.FillFromValues(adjustment.name, mask, live, liveReshape);
        return true;
    }

    bool HasDefaultPreset() const override { return withDefault; }
    bool ApplyPreset(const UniqueID& id) override
    {
        applied.push_back(id);
        return true;
    }
    void ResetAdjustments() override {}
    void OnPresetSaved(const UniqueID& id, bool overwritten) override { saved.push_back({id, overwritten}); }

    // A preset saved in the folder and added, with one value set.
    UniqueID Add(const std::string& name, std::int32_t smoothing = 10)
    {
        auto preset = std::make_unique<CPreset>();
        preset->SetName(name);
        preset->makeover.smoothing = smoothing;
        const UniqueID id = preset->id;
        std::unique_ptr<CAdjustmentPreset> base = std::move(preset);
        EXPECT_TRUE(AddPreset(base)) << name;
        return id;
    }

    std::vector<std::string> MessageKeys() const
    {
        std::vector<std::string> keys;
        for (const PRESET_MESSAGE& m : messages)
            keys.push_back(m.key);
        return keys;
    }

    template <typename T>
    static bool Next(std::deque<std::optional<T>>& queue, T& out)
    {
        if (queue.empty())
            return false;
        const std::optional<T> answer = queue.front();
        queue.pop_front();
        if (!answer)
            return false;
        out = *answer;
        return true;
    }

    struct Saved {
        UniqueID id;
        bool overwritten;
    };

    bool withDefault;
    MAKEOVER_VALUES live;
    RESHAPE_VALUES liveReshape;
    std::optional<int> createResult; // a CreatePreset that answers this without building

    std::deque<std::optional<std::string>> names;
    std::deque<std::optional<bool>> yesNo;
    std::deque<std::optional<std::int32_t>> groups;
    std::deque<std::optional<fs::path>> paths;
    std::deque<std::optional<std::vector<fs::path>>> fileLists;

    std::vector<PRESET_NAME_REQUEST> nameRequests;
    std::vector<PRESET_FILE_REQUEST> fileRequests;
    std::vector<PRESET_MESSAGE> messages;
    std::vector<bool> groupModes;
    std::vector<Saved> saved;
    std::vector<UniqueID> applied;
};

} // namespace presettest
