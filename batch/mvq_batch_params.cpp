#include "batch/mvq_batch_params.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>

#include "app/preset.h"
#include "batch/batch_items.h"
#include "foundation/xml_file.h"
#include "platform/shell/folders.h"

namespace {

void AppendElement(TiXmlElement* node, XmlElementPtr element)
{
    if (element)
        node->LinkEndChild(element.release());
}

// Writes the whole file into a new target that must not exist yet (and is never reached
// through a link). 0, or the error number; EEXIST when the name is taken. A partial target is
// removed.
int CopyToNewFile(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, block + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error != 0)
        ::unlink(target.c_str());
    return error;
}

} // namespace

std::string DefaultNoFaceFolder()
{
    return (platform::GetUserFolder(platform::UserFolder::Desktop) / "No Face Detected").string();
}

// ---- CMVQBatchParams ----

CMVQBatchParams::CMVQBatchParams() = default;

void CMVQBatchParams::CopyTo(CVCTRL::CBatchParams& other) const
{
    CBatchParams::CopyTo(other);
    if (auto* mine = dynamic_cast<CMVQBatchParams*>(&other); mine != nullptr && mine != this) {
        mine->preset = preset;
        mine->copyNoFaceFiles = copyNoFaceFiles;
        mine->noFaceDir = noFaceDir;
        mine->showNoFaceDir = showNoFaceDir;
    }
}

void CMVQBatchParams::Assign(const CVCTRL::CBatchParams& other)
{
    CBatchParams::Assign(other);
    if (const auto* theirs = dynamic_cast<const CMVQBatchParams*>(&other); theirs != nullptr && theirs != this) {
        preset = theirs->preset;
        copyNoFaceFiles = theirs->copyNoFaceFiles;
        noFaceDir = theirs->noFaceDir;
        showNoFaceDir = theirs->showNoFaceDir;
    }
}

void CMVQBatchParams::ToXml(TiXmlElement* node, bool presetForm) const
{
    if (node == nullptr)
        return;
    CBatchParams::ToXml(node, presetForm);
    if (!(preset == ZeroUniqueID())) {
        UniqueID id = preset;
        AppendElement(node, NewXmlTextElement(id.ToString(), "preset"));
    }
    AppendElement(node, NewXmlBoolElement(copyNoFaceFiles, "copyNoFaceFiles"));
    AppendElement(node, NewXmlBoolElement(showNoFaceDir, "showNoFaceDir"));
    if (noFaceDir.empty())
        node->LinkEndChild(new TiXmlElement("noFaceDir"));
    else
        AppendElement(node, NewXmlTextElementW(noFaceDir.c_str(), "noFaceDir"));
}

void CMVQBatchParams::FromXml(const TiXmlElement* node, bool presetForm)
{
    if (node == nullptr)
        return;
    CBatchParams::FromXml(node, presetForm);
    std::string text;
    preset = UniqueID{};
    if (GetXmlElementText(text, node->FirstChildElement("preset")))
        preset.FromString(text.c_str()); // malformed: stays zero, no preset
    copyNoFaceFiles = GetXmlElementBool(node->FirstChildElement("copyNoFaceFiles"), copyNoFaceFiles);
    showNoFaceDir = GetXmlElementBool(node->FirstChildElement("showNoFaceDir"), showNoFaceDir);
    if (GetXmlElementText(text, node->FirstChildElement("noFaceDir")) && !text.empty())
        noFaceDir = text;
}

// ---- CMVQBatchPreset ----

CMVQBatchPreset::CMVQBatchPreset() : CAdjustmentPreset(BatchPresetTypeName) {}

void CMVQBatchPreset::CopyFrom(const CAdjustmentPreset& source)
{
    CAdjustmentPreset::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CMVQBatchPreset*>(&source); other != nullptr && other != this)
        other->params->CopyTo(*params);
}

void CMVQBatchPreset::WriteContent(TiXmlElement& root) const
{
    params->ToXml(&root, true);
}

bool CMVQBatchPreset::ReadContent(const TiXmlElement& root)
{
    params->FromXml(&root, true);
    return true;
}

std::unique_ptr<CAdjustmentPreset> CMVQBatchPresets::CreateEmptyPreset() const
{
    return std::make_unique<CMVQBatchPreset>();
}

// ---- choosing the adjustment preset ----

bool OnPresetSelected(CMVQBatchProcessor& processor, CMVQBatchParams& params, const CAdjustmentPresets& presets,
                      const UniqueID& id)
{
    processor.makeover.Reset();
    processor.reshape = RESHAPE_VALUES{};
    params.preset = id;
    if (id == ZeroUniqueID())
        return false;
    const auto* preset = dynamic_cast<const CPreset*>(presets.Find(id));
    if (preset == nullptr)
        return false;
    const auto mask = static_cast<std::uint32_t>(preset->category);
    for (const MAKEOVER_FIELD& f : MakeoverFields()) {
        if ((f.group & mask) == 0)
            continue; // redeye_darken belongs to no group and is never taken
        if (f.field != nullptr)
            processor.makeover.*f.field = preset->makeover.*f.field;
        else
            processor.makeover.eye_colorize = preset->makeover.eye_colorize;
    }
    if (mask & ADJUST_GROUP_RESHAPE)
        processor.reshape = preset->reshape;
    return true;
}

// ---- photos without a face ----

std::int32_t CopyNoFaceFilesWorker(const CVCTRL::BATCH_RUN& run, const std::string& folder,
                                   CVCTRL::IBatchProgress& progress)
{
    const auto total = static_cast<std::int32_t>(run.noFaceInputs.size());
    std::int32_t k = 0;
    std::int32_t copied = 0;
    for (const auto& [inputPath, index] : run.noFaceInputs) {
        if (progress.StopRequested())
            break;
        progress.SetProgress(++k, total, inputPath);
        if (index < 0 || static_cast<std::size_t>(index) >= run.outputs.size() ||
            static_cast<std::size_t>(index) >= run.inputs.size())
            continue;
        const std::string& name = run.outputs[static_cast<std::size_t>(index)].name;
        const std::string& extension = run.inputs[static_cast<std::size_t>(index)].extension;
        std::string target = CVCTRL::JoinPath(folder, name + extension);
        int error = CopyToNewFile(inputPath, target);
        for (int n = 1; error == EEXIST; ++n) {
            target = CVCTRL::NumberedPath(folder, name, n, extension);
            error = CopyToNewFile(inputPath, target);
        }
        if (error != 0)
            progress.AddError(CVCTRL::BatchPhotoErrorLine(inputPath, std::strerror(error), target));
        else
            ++copied;
    }
    return copied;
}
