// What the file layer takes from the application: the program's private temp folder (where
// every reader and writer keeps its temporary files) and the software text written into
// saved photos; and the holder of a temporary file that deletes it when it goes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ImageFile {

// Thrown by the readers and writers that need the temp folder when there is none.
struct NoTempFolder : std::runtime_error {
    NoTempFolder() : std::runtime_error("no temp folder") {}
};

// The temp folder: the one set, else "temp" in the program's data folder, made private
// (mode 0700) on first use. Empty when it cannot be made.
std::filesystem::path GetTempFolder();
// Sets the folder (made private when used); an empty path goes back to the default.
void SetTempFolder(const std::filesystem::path& folder);
// The temp folder when it exists and is readable and writable; else NoTempFolder is thrown.
std::filesystem::path RequireTempFolder();

// The product name written as the Software tag of saved JPEG and TIFF files (at most 99
// bytes); empty, and not written, until the application sets it.
std::string GetSoftwareText();
void SetSoftwareText(const std::string& text);

// The path of a temporary file, deleted (when it exists) with its holder.
class TempFilePath {
public:
    TempFilePath() = default;
    explicit TempFilePath(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempFilePath() { Remove(); }
    TempFilePath(const TempFilePath&) = delete;
    TempFilePath& operator=(const TempFilePath&) = delete;

    // Deletes the file held so far and holds `path`.
    void Reset(std::filesystem::path path = {});
    // Deletes the file now; the holder is empty afterwards.
    void Remove();

    const std::filesystem::path& path() const { return path_; }
    bool empty() const { return path_.empty(); }

private:
    std::filesystem::path path_;
};

} // namespace ImageFile
