// A small key store in files, for the settings the program keeps outside its own files: the
// user's profile (recent files) and what is set for the whole machine (the filter host's
// plug-in folders, the elevation policy). Two roots, one file each:
// - CurrentUser: "registry.xml" in $XDG_CONFIG_HOME/Morvane ($HOME/.config/Morvane);
// - LocalMachine: "registry.xml" in $MORVANE_MACHINE_REGISTRY_DIR, else /etc/morvane.
// SetRegistryFolder moves either for the process (tests).
//
// What callers rely on:
// - a key path is names joined by '\' or '/'; names are compared without regard to ASCII case
//   and kept as first written;
// - sub-keys enumerate in the order they were created; values are strings or 32-bit numbers;
// - every call reads the file afresh, and a change is written at once, the whole file replaced
//   in one step under a lock, so other processes see it and a failed write loses nothing;
// - a missing store reads as empty, and one that cannot be read as a store is kept as it is:
//   every key is missing and every write is refused; a key that is not there cannot be opened;
// - a value comes back byte for byte, whatever its bytes (a file name in another encoding, a
//   control character, a zero byte); a name is UTF-8 text without control characters other
//   than tab and line breaks, and a write under any other name is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// The store file of a root (empty when no folder can be found, e.g. without a home).
std::filesystem::path RegistryStoreFile(RegistryRoot root);
// Keeps the root's store in `folder` from now on; an empty path goes back to the default.
void SetRegistryFolder(RegistryRoot root, const std::filesystem::path& folder);

class RegistryKey {
public:
    // An existing key; false (and not open) when the store or any key on the path is missing.
    bool Open(RegistryRoot root, std::string_view path);
    // The key, with every missing key on the path created; false when the store cannot be
    // written.
    bool Create(RegistryRoot root, std::string_view path);
    bool IsOpen() const { return open_; }

    // The name of the sub-key at `index` in enumeration order; nothing past the last one or
    // when the key has gone.
    std::optional<std::string> EnumSubKey(std::size_t index) const;
    std::vector<std::string> SubKeyNames() const;

    // A value of the matching type; nothing when it is missing or of the other type.
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<std::uint32_t> GetDword(std::string_view name) const;
    // Every string value of the key, name and text, in the order written.
    std::vector<std::pair<std::string, std::string>> GetStrings() const;

    bool SetString(std::string_view name, std::string_view value);
    bool SetDword(std::string_view name, std::uint32_t value);
    // Replaces every value of the key by these strings, in one write.
    bool ReplaceStrings(const std::vector<std::pair<std::string, std::string>>& values);
    // True when the value or sub-key (with everything below it) is gone afterwards.
    bool DeleteValue(std::string_view name);
    bool DeleteSubKey(std::string_view name);

private:
    // The text of a value stored with the given type; none when missing or of another type.
    std::optional<std::string> ReadValue(std::string_view name, std::string_view type) const;

    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::vector<std::string> path_;
    bool open_ = false;
};

// A store as its file holds it: a key's name as first written, its values and its sub-keys,
// each in the order written; the root has no name. A value's type is "string" or "dword" as
// RegistryKey writes them, or whatever else the file says, kept for the next write.
struct RegistryStoreValue {
    std::string name;
    std::string type;
    std::string data;
    bool operator==(const RegistryStoreValue&) const = default;
};

struct RegistryStoreKey {
    std::string name;
    std::vector<RegistryStoreValue> values;
    std::vector<RegistryStoreKey> subKeys;
    bool operator==(const RegistryStoreKey&) const = default;
};

// The one reader and the one writer of a store file's text, which RegistryKey reads and
// writes through. Reading gives nothing for a text that is no store (not XML, or its root is
// not "registry"); it never reads past the text. What is written reads back to the same keys
// and values, whatever bytes a value holds.
std::optional<RegistryStoreKey> ReadRegistryStore(std::string_view text);
std::string WriteRegistryStore(const RegistryStoreKey& root);

// The machine's elevation policy: the value "EnableLUA" of "SOFTWARE\Policies\System" in the
// machine store; 1 (on) when it is not set.
std::uint32_t ElevationPolicy();

} // namespace platform
