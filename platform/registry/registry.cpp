#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/file/private_file.h"
#include "platform/system/code_pages.h"
#include "platform/system/file_io.h"
#include "platform/system/xml_escape.h"
#include "platform/system/xml_text.h"

// The store file:
//   <registry>
//     <key name="Software">
//       <value name="Count" type="dword" data="3"/>
//       <key name="...">...</key>
//     </key>
//   </registry>
// Value data sit in attributes, which keep every blank and line break as written. A value
// that is not plain text (xml_escape.h: a byte of another encoding, a control character, a
// zero byte) has "escaped" in place of "data", e.g. escaped="/photos/Caf%E9". Earlier builds
// wrote such a value raw in "data", which reads back byte for byte all the same.

namespace platform {
namespace {

constexpr const char* kStoreName = "registry.xml";
constexpr const char* kRootElement = "registry";
constexpr const char* kKeyElement = "key";
constexpr const char* kValueElement = "value";
constexpr const char* kDataAttribute = "data";
constexpr const char* kEscapedAttribute = "escaped";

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

// An attribute's value with the bytes the reader carried (StrayBytes::Carried) given back.
std::string AttributeBytes(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? Utf8EscapedToBytes(value) : std::string();
}

void ReadKey(const TiXmlElement& element, RegistryStoreKey& key)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("name"))
            continue;
        const std::string_view tag = child->Value();
        if (tag == kKeyElement) {
            RegistryStoreKey& sub = key.subKeys.emplace_back();
            sub.name = AttributeBytes(*child, "name");
            ReadKey(*child, sub);
        } else if (tag == kValueElement) {
            const bool escaped = child->Attribute(kEscapedAttribute) != nullptr;
            if (child->Attribute("type") && (escaped || child->Attribute(kDataAttribute))) {
                std::string data = AttributeBytes(*child, escaped ? kEscapedAttribute : kDataAttribute);
                key.values.push_back({AttributeBytes(*child, "name"), AttributeBytes(*child, "type"),
                                      escaped ? UnescapedXmlText(data) : std::move(data)});
            }
        }
    }
}

void WriteKey(TiXmlElement& element, const RegistryStoreKey& key)
{
    for (const RegistryStoreValue& value : key.values) {
        auto child = std::make_unique<TiXmlElement>(kValueElement);
        child->SetAttribute("name", value.name.c_str());
        child->SetAttribute("type", value.type.c_str());
        if (IsPlainXmlText(value.data))
            child->SetAttribute(kDataAttribute, value.data.c_str());
        else
            child->SetAttribute(kEscapedAttribute, EscapedXmlText(value.data).c_str());
        element.LinkEndChild(child.release());
    }
    for (const RegistryStoreKey& sub : key.subKeys) {
        auto child = std::make_unique<TiXmlElement>(kKeyElement);
        child->SetAttribute("name", sub.name.c_str());
        WriteKey(*child, sub);
        element.LinkEndChild(child.release());
    }
}

template <class Item>
Item* FindNamed(std::vector<Item>& items, std::string_view name)
{
    for (Item& item : items)
        if (SameName(item.name, name))
            return &item;
    return nullptr;
}

// One look at a store file. A file that exists but cannot be read as a store is kept as it is:
// writes to it are refused rather than replacing what someone may still need.
struct Store {
    RegistryStoreKey root;
    bool damaged = false;

    explicit Store(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            damaged = std::filesystem::exists(file);
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::optional<RegistryStoreKey> read = ReadRegistryStore(text.str());
        damaged = !read;
        if (read)
            root = std::move(*read);
    }

    RegistryStoreKey* Find(const std::vector<std::string>& path, bool create)
    {
        RegistryStoreKey* key = &root;
        for (const auto& name : path) {
            RegistryStoreKey* child = FindNamed(key->subKeys, name);
            if (!child) {
                if (!create)
                    return nullptr;
                child = &key->subKeys.emplace_back();
                child->name = name;
            }
            key = child;
        }
        return key;
    }
};

// Replaces the file in one step, so a reader sees the old store or the new one.
bool WriteStore(const std::filesystem::path& file, const RegistryStoreKey& root)
{
    const std::string text = WriteRegistryStore(root);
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
            ok = WriteStore(file, store.root);
    }
    close(lock); // lets go of the lock
    return ok;
}

void SetValue(RegistryStoreKey& key, std::string_view name, const char* type, std::string data)
{
    RegistryStoreValue* value = FindNamed(key.values, name);
    if (!value) {
        value = &key.values.emplace_back();
        value->name = name;
    }
    value->type = type;
    value->data = std::move(data);
}

// Erases the first item of that name; false when there is none.
template <class Item>
bool EraseNamed(std::vector<Item>& items, std::string_view name)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const Item& item) { return SameName(item.name, name); });
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

// Takes something out of the key; a store that does not hold it is not written at all.
template <class Remove>
bool RemoveFromKey(RegistryRoot root, const std::vector<std::string>& path, Remove remove)
{
    {
        Store store(RegistryStoreFile(root));
        RegistryStoreKey* key = store.Find(path, false);
        if (!key || !remove(*key))
            return true; // nothing to write
    }
    return ChangeStore(root, [&](Store& store) {
        if (RegistryStoreKey* key = store.Find(path, false))
            remove(*key);
        return true;
    });
}

// A name the file keeps as it is: the store would not find any other again.
bool IsStorableName(std::string_view name) { return IsPlainXmlText(name); }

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

std::optional<RegistryStoreKey> ReadRegistryStore(std::string_view text)
{
    // A store of an earlier build may hold a name in another encoding raw in a value: its bytes
    // are read as they are.
    TiXmlDocument document;
    if (ParseXmlText(document, text, StrayBytes::Carried) != XmlTextResult::Parsed)
        return std::nullopt;
    const TiXmlElement* root = document.RootElement();
    if (!root || std::string_view(root->Value()) != kRootElement)
        return std::nullopt;
    RegistryStoreKey store;
    ReadKey(*root, store);
    return store;
}

std::string WriteRegistryStore(const RegistryStoreKey& root)
{
    TiXmlElement element(kRootElement);
    WriteKey(element, root);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    element.Accept(&printer);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + printer.CStr();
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
    for (const std::string& name : names)
        if (!IsStorableName(name))
            return false;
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
    if (const RegistryStoreKey* key = store.Find(path_, false))
        for (const RegistryStoreKey& sub : key->subKeys)
            names.push_back(sub.name);
    return names;
}

std::optional<std::string> RegistryKey::ReadValue(std::string_view name, std::string_view type) const
{
    if (!open_)
        return std::nullopt;
    Store store(RegistryStoreFile(root_));
    RegistryStoreKey* key = store.Find(path_, false);
    const RegistryStoreValue* value = key ? FindNamed(key->values, name) : nullptr;
    if (!value || value->type != type)
        return std::nullopt;
    return value->data;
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
    if (end == data || end != data + text->size() || errno != 0 || number > 0xFFFFFFFFul || data[0] == '-')
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::vector<std::pair<std::string, std::string>> RegistryKey::GetStrings() const
{
    std::vector<std::pair<std::string, std::string>> values;
    if (!open_)
        return values;
    Store store(RegistryStoreFile(root_));
    if (const RegistryStoreKey* key = store.Find(path_, false))
        for (const RegistryStoreValue& value : key->values)
            if (value.type == "string")
                values.emplace_back(value.name, value.data);
    return values;
}

bool RegistryKey::SetString(std::string_view name, std::string_view value)
{
    return open_ && IsStorableName(name) && ChangeStore(root_, [&](Store& store) {
        RegistryStoreKey* key = store.Find(path_, false);
        if (key)
            SetValue(*key, name, "string", std::string(value));
        return key != nullptr;
    });
}

bool RegistryKey::SetDword(std::string_view name, std::uint32_t value)
{
    return open_ && IsStorableName(name) && ChangeStore(root_, [&](Store& store) {
        RegistryStoreKey* key = store.Find(path_, false);
        if (key)
            SetValue(*key, name, "dword", std::to_string(value));
        return key != nullptr;
    });
}

bool RegistryKey::ReplaceStrings(const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [name, data] : values)
        if (!IsStorableName(name))
            return false;
    return open_ && ChangeStore(root_, [&](Store& store) {
        RegistryStoreKey* key = store.Find(path_, false);
        if (!key)
            return false;
        key->values.clear();
        for (const auto& [name, data] : values)
            SetValue(*key, name, "string", data);
        return true;
    });
}

bool RegistryKey::DeleteValue(std::string_view name)
{
    return open_ && RemoveFromKey(root_, path_, [&](RegistryStoreKey& key) { return EraseNamed(key.values, name); });
}

bool RegistryKey::DeleteSubKey(std::string_view name)
{
    return open_ && RemoveFromKey(root_, path_, [&](RegistryStoreKey& key) { return EraseNamed(key.subKeys, name); });
}

std::uint32_t ElevationPolicy()
{
    RegistryKey key;
    if (!key.Open(RegistryRoot::LocalMachine, "SOFTWARE\\Policies\\System"))
        return 1;
    return key.GetDword("EnableLUA").value_or(1);
}

} // namespace platform
