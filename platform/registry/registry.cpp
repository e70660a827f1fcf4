#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/file/private_file.h"
#include "platform/system/file_io.h"

// The store file:
//   <registry>
//     <key name="Software">
//       <value name="Count" type="dword" data="3"/>
//       <key name="...">...</key>
//     </key>
//   </registry>
// Value data sit in attributes, which keep every blank and line break as written.

namespace platform {
namespace {

constexpr const char* kStoreName = "registry.xml";
constexpr const char* kRootElement = "registry";
constexpr const char* kKeyElement = "key";
constexpr const char* kValueElement = "value";

std::mutex g_folderLock;
std::filesystem::path g_folders[2];

std::filesystem::path DefaultFolder(RegistryRoot root)
{
    if (root == RegistryRoot::LocalMachine) {
        if (const char* over = std::getenv("MORVANE_MACHINE_REGISTRY_DIR"); over && *over)
            return std::filesystem::absolute(over);
        return "/etc/morvane";
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / "Morvane";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "Morvane";
    return {};
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

TiXmlElement* FindChild(TiXmlElement* parent, const char* element, std::string_view name)
{
    for (TiXmlElement* child = parent->FirstChildElement(element); child; child = child->NextSiblingElement(element)) {
        const char* childName = child->Attribute("name");
        if (childName && SameName(childName, name))
            return child;
    }
    return nullptr;
}

// One look at a store file. A file that exists but cannot be read as a store is kept as it is:
// writes to it are refused rather than replacing what someone may still need.
struct Store {
    TiXmlDocument document;
    TiXmlElement* root = nullptr;
    bool damaged = false;

    explicit Store(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            damaged = std::filesystem::exists(file);
            root = AddRoot();
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        document.Parse(text.str().c_str(), nullptr, TIXML_ENCODING_UTF8);
        root = document.RootElement();
        if (document.Error() || !root || std::string_view(root->Value()) != kRootElement) {
            damaged = true;
            document.Clear();
            root = AddRoot();
            return;
        }
        // The writer puts the one declaration in front of the store; the read ones go, or
        // every write would add another (earlier writes left files with several).
        for (TiXmlNode* node = document.FirstChild(); node;) {
            TiXmlNode* next = node->NextSibling();
            if (node->ToDeclaration())
                document.RemoveChild(node);
            node = next;
        }
    }

    TiXmlElement* AddRoot()
    {
        document.Clear();
        return document.LinkEndChild(new TiXmlElement(kRootElement))->ToElement();
    }

    TiXmlElement* Find(const std::vector<std::string>& path, bool create)
    {
        TiXmlElement* key = root;
        for (const auto& name : path) {
            TiXmlElement* child = FindChild(key, kKeyElement, name);
            if (!child) {
                if (!create)
                    return nullptr;
                auto element = std::make_unique<TiXmlElement>(kKeyElement);
                element->SetAttribute("name", name.c_str());
                child = key->LinkEndChild(element.release())->ToElement();
            }
            key = child;
        }
        return key;
    }
};

// Replaces the file in one step, so a reader sees the old store or the new one.
bool WriteStore(const std::filesystem::path& file, const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    document.Accept(&printer);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    text += printer.CStr();
    return WriteFileAtomically(file, text.data(), text.size());
}

// Read, change and write the store under the store's lock file, so that two processes
// changing it one after the other both keep their change.
template <class Change>
bool ChangeStore(RegistryRoot root, Change&& change)
{
    const auto file = RegistryStoreFile(root);
    if (file.empty())
        return false;
    std::error_code ec;
    if (root == RegistryRoot::CurrentUser) {
        std::filesystem::create_directories(file.parent_path().parent_path(), ec);
        if (!MakePrivateFolder(file.parent_path()))
            return false;
    } else {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    const auto lockPath = file.parent_path() / (file.filename().string() + ".lock");
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0)
        return false;
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    bool ok = false;
    {
        Store store(file);
        if (!store.damaged && change(store))
            ok = WriteStore(file, store.document);
    }
    close(lock); // lets go of the lock
    return ok;
}

TiXmlElement* FindValue(TiXmlElement* key, std::string_view name)
{
    return FindChild(key, kValueElement, name);
}

void SetValue(TiXmlElement* key, std::string_view name, const char* type, const std::string& data)
{
    TiXmlElement* value = FindValue(key, name);
    if (!value) {
        auto element = std::make_unique<TiXmlElement>(kValueElement);
        element->SetAttribute("name", std::string(name).c_str());
        value = key->LinkEndChild(element.release())->ToElement();
    }
    value->SetAttribute("type", type);
    value->SetAttribute("data", data.c_str());
}

} // namespace

std::filesystem::path RegistryStoreFile(RegistryRoot root)
{
    std::filesystem::path folder;
    {
        std::lock_guard guard(g_folderLock);
        folder = g_folders[static_cast<int>(root)];
    }
    if (folder.empty())
        folder = DefaultFolder(root);
    return folder.empty() ? folder : folder / kStoreName;
}

void SetRegistryFolder(RegistryRoot root, const std::filesystem::path& folder)
{
    std::lock_guard guard(g_folderLock);
    g_folders[static_cast<int>(root)] = folder.empty() ? folder : std::filesystem::absolute(folder);
}

bool RegistryKey::Open(RegistryRoot root, std::string_view path)
{
    open_ = false;
    auto names = SplitPath(path);
    Store store(RegistryStoreFile(root));
    if (!store.Find(names, false))
        return false;
    root_ = root;
    path_ = std::move(names);
    open_ = true;
    return true;
}

bool RegistryKey::Create(RegistryRoot root, std::string_view path)
{
    open_ = false;
    auto names = SplitPath(path);
    {
        Store store(RegistryStoreFile(root));
        if (store.Find(names, false)) {
            root_ = root;
            path_ = std::move(names);
            open_ = true;
            return true;
        }
    }
    if (!ChangeStore(root, [&](Store& store) { return store.Find(names, true) != nullptr; }))
        return false;
    root_ = root;
    path_ = std::move(names);
    open_ = true;
    return true;
}

std::optional<std::string> RegistryKey::EnumSubKey(std::size_t index) const
{
    const auto names = SubKeyNames();
    if (index >= names.size())
        return std::nullopt;
    return names[index];
}

std::vector<std::string> RegistryKey::SubKeyNames() const
{
    std::vector<std::string> names;
    if (!open_)
        return names;
    Store store(RegistryStoreFile(root_));
    TiXmlElement* key = store.Find(path_, false);
    if (!key)
        return names;
    for (TiXmlElement* child = key->FirstChildElement(kKeyElement); child; child = child->NextSiblingElement(kKeyElement)) {
        if (const char* name = child->Attribute("name"))
            names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> RegistryKey::ReadValue(std::string_view name, std::string_view type) const
{
    if (!open_)
        return std::nullopt;
    Store store(RegistryStoreFile(root_));
    TiXmlElement* key = store.Find(path_, false);
    TiXmlElement* value = key ? FindValue(key, name) : nullptr;
    const char* stored = value ? value->Attribute("type") : nullptr;
    const char* data = value ? value->Attribute("data") : nullptr;
    if (!stored || !data || std::string_view(stored) != type)
        return std::nullopt;
    return std::string(data);
}

std::optional<std::string> RegistryKey::GetString(std::string_view name) const
{
    return ReadValue(name, "string");
}

std::optional<std::uint32_t> RegistryKey::GetDword(std::string_view name) const
{
    const std::optional<std::string> text = ReadValue(name, "dword");
    if (!text)
        return std::nullopt;
    const char* data = text->c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(data, &end, 10);
    if (end == data || *end != '\0' || errno != 0 || number > 0xFFFFFFFFul || data[0] == '-')
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::vector<std::pair<std::string, std::string>> RegistryKey::GetStrings() const
{
    std::vector<std::pair<std::string, std::string>> values;
    if (!open_)
        return values;
    Store store(RegistryStoreFile(root_));
    TiXmlElement* key = store.Find(path_, false);
    for (TiXmlElement* value = key ? key->FirstChildElement(kValueElement) : nullptr; value;
         value = value->NextSiblingElement(kValueElement)) {
        const char* name = value->Attribute("name");
        const char* type = value->Attribute("type");
        const char* data = value->Attribute("data");
        if (name && type && data && std::string_view(type) == "string")
            values.emplace_back(name, data);
    }
    return values;
}

bool RegistryKey::SetString(std::string_view name, std::string_view value)
{
    return open_ && ChangeStore(root_, [&](Store& store) {
        TiXmlElement* key = store.Find(path_, false);
        if (key)
            SetValue(key, name, "string", std::string(value));
        return key != nullptr;
    });
}

bool RegistryKey::SetDword(std::string_view name, std::uint32_t value)
{
    return open_ && ChangeStore(root_, [&](Store& store) {
        TiXmlElement* key = store.Find(path_, false);
        if (key)
            SetValue(key, name, "dword", std::to_string(value));
        return key != nullptr;
    });
}

bool RegistryKey::ReplaceStrings(const std::vector<std::pair<std::string, std::string>>& values)
{
    return open_ && ChangeStore(root_, [&](Store& store) {
        TiXmlElement* key = store.Find(path_, false);
        if (!key)
            return false;
        while (TiXmlElement* old = key->FirstChildElement(kValueElement))
            key->RemoveChild(old);
        for (const auto& [name, data] : values)
            SetValue(key, name, "string", data);
        return true;
    });
}

bool RegistryKey::DeleteValue(std::string_view name)
{
    if (!open_)
        return false;
    {
        Store store(RegistryStoreFile(root_));
        TiXmlElement* key = store.Find(path_, false);
        if (!key || !FindValue(key, name))
            return true; // nothing to write
    }
    return ChangeStore(root_, [&](Store& store) {
        TiXmlElement* key = store.Find(path_, false);
        if (TiXmlElement* value = key ? FindValue(key, name) : nullptr)
            key->RemoveChild(value);
        return true;
    });
}

bool RegistryKey::DeleteSubKey(std::string_view name)
{
    if (!open_)
        return false;
    {
        Store store(RegistryStoreFile(root_));
        TiXmlElement* key = store.Find(path_, false);
        if (!key || !FindChild(key, kKeyElement, name))
            return true; // nothing to write
    }
    return ChangeStore(root_, [&](Store& store) {
        TiXmlElement* key = store.Find(path_, false);
        if (TiXmlElement* child = key ? FindChild(key, kKeyElement, name) : nullptr)
            key->RemoveChild(child);
        return true;
    });
}

std::uint32_t ElevationPolicy()
{
    RegistryKey key;
    if (!key.Open(RegistryRoot::LocalMachine, "SOFTWARE\\Policies\\System"))
        return 1;
    return key.GetDword("EnableLUA").value_or(1);
}

} // namespace platform
