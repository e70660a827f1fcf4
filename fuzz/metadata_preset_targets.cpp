// The metadata edit preset reader (".mvmp"): a file that does not read leaves the caller's
// items as they were; one that reads gives the texts its input spells plainly, and saves and
// loads again to the same fields and values.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "batch/metadata_edit_presets.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/plain_text.h"

namespace fs = std::filesystem;
using fuzz::Check;

namespace {

const fs::path& Scratch()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "morvane-fuzz-mvmp-XXXXXX").string();
        return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }();
    return folder;
}

struct ScratchRemover {
    ~ScratchRemover()
    {
        std::error_code ec;
        if (!Scratch().empty())
            fs::remove_all(Scratch(), ec);
    }
};

std::string ValueOf(const ImageFile::MetadataModifyItem& item)
{
    if (const auto* text = dynamic_cast<const ImageFile::MetadataModifyString*>(&item))
        return (text->clear ? "clear:" : "") + text->value->GetText();
    const auto& time = static_cast<const ImageFile::MetadataModifyCapTime&>(item).modify;
    return std::to_string(time.flags) + "/" + std::to_string(time.absoluteTime) + "/" + std::to_string(time.shiftMinutes) +
           "/" + std::to_string(time.zoneMinutes);
}

} // namespace

namespace fuzz {

void MetadataPreset(const std::uint8_t* data, std::size_t size)
{
    static ScratchRemover remover;
    QuietDiagnostics();
    MemoryFile file(data, size);
    if (!file.ok() || Scratch().empty())
        return;
    ImageFile::MetadataModifyItems items;
    ImageFile::CreateMetadataModifyItems(items);
    auto& title = static_cast<ImageFile::MetadataModifyString&>(*items[ImageFile::ModifyTitle]);
    title.enabled = true;
    title.value->SetText("untouched");
    std::string error;
    if (!CVCTRL::LoadMetadataPresetFile(file.path(), items, error)) {
        Check(!error.empty(), "a refused file says why");
        Check(title.enabled && title.value->GetText() == "untouched", "a refused file changes no item");
        return;
    }
    // Lists and keywords are normalised on reading; every other text reads as written.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < ImageFile::kMetadataModifyItemCount; ++i) {
        if (i == ImageFile::ModifyCapTime || i == ImageFile::ModifyCreators || i == ImageFile::ModifyKeywords ||
            !items[i]->IsEnabled())
            continue;
        if (const std::optional<std::string> plain = PlainElementText(input, ImageFile::MetadataModifyKeys[i]))
            Check(ValueOf(*items[i]) == *plain, "a text spelt plainly reads as written");
    }
    CVCTRL::CMetadataEditPreset preset;
    ImageFile::CopyMetadataModifyItems(preset.items, items);
    preset.name = "copy";
    Check(preset.SaveToFolder(Scratch(), CVCTRL::MetadataPresetExtension), "a loaded preset saves");
    ImageFile::MetadataModifyItems again;
    ImageFile::CreateMetadataModifyItems(again);
    Check(CVCTRL::LoadMetadataPresetFile(preset.path, again, error), "a saved preset loads");
    for (std::size_t i = 0; i < items.size(); ++i) {
        Check(again[i]->IsEnabled() == items[i]->IsEnabled(), "a saved preset keeps which fields it changes");
        if (items[i]->IsEnabled())
            Check(ValueOf(*again[i]) == ValueOf(*items[i]), "a saved preset keeps each field's value");
    }
}

} // namespace fuzz
