#include "platform/registry/user_profile.h"

#include <algorithm>

#include "platform/registry/registry.h"

namespace platform {
namespace {

constexpr std::string_view kRecentSection = "Recent File List";

std::string RecentEntry(std::size_t index)
{
    return "File" + std::to_string(index + 1);
}

} // namespace

UserProfile::UserProfile(std::string company, std::string product)
    : company_(std::move(company)), product_(std::move(product))
{
}

std::string UserProfile::KeyPath() const
{
    return "Software\\" + company_ + "\\" + product_;
}

std::string UserProfile::SectionPath(std::string_view section) const
{
    return KeyPath() + "\\" + std::string(section);
}

std::string UserProfile::GetString(std::string_view section, std::string_view entry, std::string_view fallback) const
{
    RegistryKey key;
    if (key.Open(RegistryRoot::CurrentUser, SectionPath(section))) {
        if (auto value = key.GetString(entry))
            return *value;
    }
    return std::string(fallback);
}

int UserProfile::GetInt(std::string_view section, std::string_view entry, int fallback) const
{
    RegistryKey key;
    if (key.Open(RegistryRoot::CurrentUser, SectionPath(section))) {
        if (auto value = key.GetDword(entry))
            return static_cast<int>(*value);
    }
    return fallback;
}

bool UserProfile::WriteString(std::string_view section, std::string_view entry, std::string_view value)
{
    RegistryKey key;
    return key.Create(RegistryRoot::CurrentUser, SectionPath(section)) && key.SetString(entry, value);
}

bool UserProfile::WriteInt(std::string_view section, std::string_view entry, int value)
{
    RegistryKey key;
    return key.Create(RegistryRoot::CurrentUser, SectionPath(section)) &&
           key.SetDword(entry, static_cast<std::uint32_t>(value));
}

std::vector<std::pair<std::string, std::string>> UserProfile::GetSection(std::string_view section) const
{
    RegistryKey key;
    if (!key.Open(RegistryRoot::CurrentUser, SectionPath(section)))
        return {};
    return key.GetStrings();
}

bool UserProfile::WriteSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries)
{
    RegistryKey key;
    return key.Create(RegistryRoot::CurrentUser, SectionPath(section)) && key.ReplaceStrings(entries);
}

RecentFileList::RecentFileList(std::size_t capacity) : capacity_(capacity) {}

void RecentFileList::Add(const std::string& path)
{
    if (path.empty() || capacity_ == 0)
        return;
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    files_.insert(files_.begin(), path);
    if (files_.size() > capacity_)
        files_.resize(capacity_);
}

void RecentFileList::Remove(std::size_t index)
{
    if (index < files_.size())
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::string& RecentFileList::operator[](std::size_t index) const
{
    static const std::string empty;
    return index < files_.size() ? files_[index] : empty;
}

void RecentFileList::Read(const UserProfile& profile)
{
    files_.clear();
    const auto entries = profile.GetSection(kRecentSection);
    for (std::size_t i = 0; i < capacity_; ++i) {
        const std::string name = RecentEntry(i);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        if (entry != entries.end() && !entry->second.empty() &&
            std::find(files_.begin(), files_.end(), entry->second) == files_.end())
            files_.push_back(entry->second);
    }
}

bool RecentFileList::Write(UserProfile& profile) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < files_.size(); ++i)
        entries.emplace_back(RecentEntry(i), files_[i]);
    return profile.WriteSection(kRecentSection, entries);
}

} // namespace platform
