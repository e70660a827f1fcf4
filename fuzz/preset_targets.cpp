// The adjustment preset reader (".mvqp"): a file that loads holds only values inside their
// ranges, saves, and loads again to the same preset; the in-place identifier rewrite of a
// copied file never changes its length or any byte outside the identifier.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/preset.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"

namespace fs = std::filesystem;
using fuzz::Check;

namespace {

// A folder of the process's own for the saved copies, removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "morvane-fuzz-preset-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    fs::path path;
};

const fs::path& Scratch()
{
    static ScratchFolder folder;
    return folder.path;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool InRange(const CPreset& preset)
{
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field && (preset.makeover.*f.field < f.minimum || preset.makeover.*f.field > f.maximum))
            return false;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        if (preset.reshape.*f.field < f.minimum || preset.reshape.*f.field > f.maximum)
            return false;
    return preset.category >= 0 && preset.category <= 63;
}

bool SameContent(const CPreset& a, const CPreset& b)
{
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field ? a.makeover.*f.field != b.makeover.*f.field : a.makeover.eye_colorize != b.makeover.eye_colorize)
            return false;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        if (a.reshape.*f.field != b.reshape.*f.field)
            return false;
    return a.category == b.category && a.id == b.id;
}

void CheckRewrite(const std::uint8_t* data, std::size_t size)
{
    const fs::path copy = Scratch() / "copy.mvqp";
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return;
    }
    UniqueID fresh;
    fresh.FromString("01234567-89AB-4CDE-8F01-23456789ABCD");
    RewritePresetFileId(copy, fresh);
    const std::string after = ReadAll(copy);
    const std::string before(reinterpret_cast<const char*>(data), size);
    Check(after.size() == before.size(), "the rewrite keeps the file's length");
    std::size_t first = before.size(), last = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            first = std::min(first, i);
            last = i;
        }
    if (first == before.size())
        return;
    // Every changed byte lies in one identifier-long window between "<id>" and "</id>" inside
    // the first 1024 bytes, which now holds the new identifier.
    const std::string idText = fresh.ToString();
    bool explained = false;
    for (std::size_t start = last >= 35 ? last - 35 : 0; start <= first && !explained; ++start)
        explained = start >= 4 && start + 36 + 5 <= 1024 &&
                    before.compare(start - 4, 4, "<id>") == 0 && before.compare(start + 36, 5, "</id>") == 0 &&
                    after.compare(start, 36, idText) == 0;
    Check(explained, "the rewrite changes only an identifier between <id> and </id> in the first 1024 bytes");
}

} // namespace

namespace fuzz {

void PresetFile(const std::uint8_t* data, std::size_t size)
{
    QuietDiagnostics();
    MemoryFile file(data, size);
    if (!file.ok() || Scratch().empty())
        return;
    for (const bool newIdentifier : {false, true}) {
        CPreset preset;
        if (!preset.LoadFromFile(file.path(), newIdentifier))
            continue;
        Check(!(preset.id == ZeroUniqueID()), "a loaded preset has an identifier");
        Check(InRange(preset), "every value read lies inside its range");
        preset.name = "copy";
        Check(preset.SaveToFolder(Scratch(), AdjustmentPresetExtension), "a loaded preset saves");
        CPreset again;
        Check(again.LoadFromFile(preset.path, false), "a saved preset loads");
        Check(SameContent(preset, again), "a saved preset loads to the same content");
    }
    CheckRewrite(data, size);
}

} // namespace fuzz
