// The program's profile in the user's store (registry.h): key "Software\<company>\<product>",
// with named sections of values under it, and the list of recently used files kept there in
// the section "Recent File List" as "File1", "File2", ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class UserProfile {
public:
    UserProfile(std::string company, std::string product);

    const std::string& company() const { return company_; }
    const std::string& product() const { return product_; }
    // "Software\<company>\<product>"
    std::string KeyPath() const;

    // The stored text, or the fallback when the entry is missing or not a text.
    std::string GetString(std::string_view section, std::string_view entry, std::string_view fallback = {}) const;
    // The stored number, or the fallback when it is missing or not a number.
    int GetInt(std::string_view section, std::string_view entry, int fallback) const;
    bool WriteString(std::string_view section, std::string_view entry, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view entry, int value);

    // Every text entry of the section in the order written; a missing section reads empty.
    std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;
    // Replaces the whole section by these entries in one write.
    bool WriteSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);

private:
    std::string SectionPath(std::string_view section) const;

    std::string company_;
    std::string product_;
};

// The most recently used files, newest first, at most `capacity` of them.
class RecentFileList {
public:
    static constexpr std::size_t kDefaultCapacity = 20;

    explicit RecentFileList(std::size_t capacity = kDefaultCapacity);

    // Puts the path first; an entry of the same path moves up instead of appearing twice, and
    // the oldest entry beyond the capacity is dropped. An empty path is ignored.
    void Add(const std::string& path);
    void Remove(std::size_t index);
    void Clear() { files_.clear(); }

    std::size_t size() const { return files_.size(); }
    std::size_t capacity() const { return capacity_; }
    // The entry at index; empty past the end.
    const std::string& operator[](std::size_t index) const;

    // Reads "File1" ... "File<capacity>" from the profile, skipping empty and missing entries.
    void Read(const UserProfile& profile);
    // Writes the list as it stands; entries beyond it are removed.
    bool Write(UserProfile& profile) const;

private:
    std::size_t capacity_;
    std::vector<std::string> files_;
};

} // namespace platform
