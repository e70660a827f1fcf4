// The batch's readers: batch presets (".mvqbat", root "mvq_batch_preset") and the batch
// dialog's stored settings (the "batch_settings" element of "batch.xml"). What one reads is
// saved as the program saves it, read again and saved again: the two saves must be the same
// bytes, so nothing a file says changes at the next save.
#include <tinyxml.h>

#include <string>

#include "batch/batch_dlg.h"
#include "batch/mvq_batch_params.h"
#include "foundation/xml_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imageprocess/color_profile.h"

using fuzz::Check;

namespace {

// What every batch reader needs: the output profiles resolved by name, and every section of
// the batch read (the feature byte hides none).
bool Prepared()
{
    static const bool prepared = [] {
        fuzz::QuietDiagnostics();
        ImageProcess::ColorProfile::Initialize();
        CVCTRL::SetBatchFeatures(0);
        return !fuzz::ScratchFolder().empty();
    }();
    return prepared;
}

std::string SavedPreset(CMVQBatchPreset& preset, const char* name)
{
    const std::string file = fuzz::ScratchFolder() + "/" + name + BatchPresetExtension;
    Check(preset.SaveToFile(file), "a loaded batch preset saves");
    return file;
}

std::string SavedSettings(CBatchDlg& dialog, const char* name)
{
    TiXmlElement settings("batch_settings");
    dialog.SaveSettings(&settings);
    const std::string file = fuzz::ScratchFolder() + "/" + name;
    Check(SaveXmlElementToFile(&settings, file), "the batch settings save");
    return file;
}

} // namespace

namespace fuzz {

void BatchPreset(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok() || !Prepared())
        return;
    // A preset of the folder keeps its identifier; an imported one takes a new one.
    for (const bool newIdentifier : {false, true}) {
        CMVQBatchPreset preset;
        if (!preset.LoadFromFile(file.path(), newIdentifier))
            continue;
        const std::string first = SavedPreset(preset, "first");
        CMVQBatchPreset again;
        Check(again.LoadFromFile(first, false), "a saved batch preset loads");
        Check(again.id == preset.id, "a saved batch preset keeps its identifier");
        const std::string second = SavedPreset(again, "second");
        Check(ReadFileText(first) == ReadFileText(second), "a saved batch preset reads back to what was saved");
    }
}

void BatchSettings(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok() || !Prepared())
        return;
    // As the program hands "batch.xml" to the batch dialog: the plain form's root element.
    const XmlElementPtr stored = LoadXmlRootElement(file.path());
    if (!stored)
        return;
    CBatchDlg dialog;
    dialog.LoadSettings(stored.get());
    const std::string first = SavedSettings(dialog, "first-batch.xml");
    const XmlElementPtr saved = LoadXmlRootElement(first);
    Check(saved != nullptr, "saved batch settings load");
    CBatchDlg again;
    again.LoadSettings(saved.get());
    const std::string second = SavedSettings(again, "second-batch.xml");
    Check(ReadFileText(first) == ReadFileText(second), "saved batch settings read back to what was saved");
}

} // namespace fuzz
