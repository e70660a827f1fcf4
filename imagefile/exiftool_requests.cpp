// The requests the file layer sends to the metadata tool: any argument list, a JSON read of
// named tags, and a tag copy between two files. File names always go to the tool as absolute
// paths of regular files, so none can start with "-" or "#" or name a folder to walk.

#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "imagefile/exiftool_driver.h"
#include "imagefile/exiftool_protocol.h"

namespace ImageFile {
namespace {

// The absolute path of an existing regular file that the user may access in `mode`, or empty.
std::string ToolFilePath(const std::filesystem::path& file, int mode)
{
    if (file.empty())
        return {};
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    if (error || !std::filesystem::is_regular_file(absolute, error) || access(absolute.c_str(), mode) != 0)
        return {};
    return absolute.string();
}

std::vector<const char*> Pointers(const std::vector<std::string>& arguments)
{
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const auto& argument : arguments)
        pointers.push_back(argument.c_str());
    return pointers;
}

bool Run(const std::vector<std::string>& arguments, std::string* output)
{
    const std::vector<const char*> pointers = Pointers(arguments);
    return ExecuteExifTool(static_cast<int>(pointers.size()), pointers.data(), output);
}

// The arguments of a JSON read of the named tags of one file; false without a readable
// regular file or a non-empty tag name.
bool ReadTagsArguments(const std::filesystem::path& file, const char* const* tags, int count,
                       std::vector<std::string>& arguments)
{
    if (tags == nullptr)
        return false;
    const std::string path = ToolFilePath(file, R_OK);
    if (path.empty())
        return false;
    arguments = {"-S", "-j", "-sep", ", "};
    for (int i = 0; i < count; ++i)
        if (tags[i] != nullptr && tags[i][0] != '\0')
            arguments.push_back(std::string("-") + tags[i]);
    if (arguments.size() == 4)
        return false;
    arguments.push_back(path);
    return true;
}

} // namespace

bool ExecuteExifTool(int count, const char* const* arguments, std::string* output)
{
    if (!ExifTool::Start())
        return false;
    const auto tool = ExifTool::Instance();
    if (!tool)
        return false;
    std::string answer;
    const bool ok = tool->execute(count, arguments, answer);
    if (ok && answer.size() > 4 && answer[0] == '[' && answer[1] == '{')
        answer = answer.substr(1, answer.size() - 2); // an array of one object: the object
    if (output != nullptr)
        *output = std::move(answer);
    return ok;
}

bool ExifToolReadTagsJson(const std::filesystem::path& file, const char* const* tags, int count, std::string& output)
{
    std::vector<std::string> arguments;
    return ReadTagsArguments(file, tags, count, arguments) && Run(arguments, &output);
}

bool ExifToolReadTagsAhead(const std::filesystem::path& file, const char* const* tags, int count)
{
    std::vector<std::string> arguments;
    if (!ReadTagsArguments(file, tags, count, arguments) || !ExifTool::Start())
        return false;
    const auto tool = ExifTool::Instance();
    const std::vector<const char*> pointers = Pointers(arguments);
    return tool && tool->startTool(static_cast<int>(pointers.size()), pointers.data());
}

bool ExifToolCopyTags(const std::filesystem::path& source, const std::filesystem::path& target,
                      const char* const* tags, int count)
{
    const std::string sourcePath = ToolFilePath(source, R_OK);
    const std::string targetPath = ToolFilePath(target, R_OK | W_OK);
    // A source name with a "%" code would make the tool read another file.
    if (sourcePath.empty() || targetPath.empty() || IsExifToolNamePattern(sourcePath))
        return false;

    std::vector<std::string> arguments = {"-overwrite_original", "-tagsFromFile", sourcePath};
    if (tags == nullptr) {
        arguments.emplace_back("-all");
    } else {
        for (int i = 0; i < count; ++i)
            if (tags[i] != nullptr && tags[i][0] != '\0')
                arguments.emplace_back(tags[i]);
    }
    arguments.push_back(targetPath);

    // Only a backup this copy made is ours to delete or restore; an older file of that name
    // belongs to the user.
    const std::filesystem::path backup = targetPath + "_original";
    std::error_code error;
    const bool backupBefore = std::filesystem::exists(std::filesystem::symlink_status(backup, error));

    std::string answer;
    const bool ok = Run(arguments, &answer) && answer.find("1 image files updated") != std::string::npos;
    if (backupBefore || !std::filesystem::is_regular_file(std::filesystem::symlink_status(backup, error)))
        return ok;
    if (ok) {
        std::filesystem::remove(backup, error);
    } else {
        // rename replaces the damaged target in one step: the original is never lost.
        std::filesystem::rename(backup, targetPath, error);
    }
    return ok;
}

} // namespace ImageFile
