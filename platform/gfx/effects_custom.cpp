// Custom effects: the registry read from the effects' XML descriptions, and the effect object
// that runs a registered implementation's pixel shader.
#include <tinyxml.h>

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/gfx/effects.h"
#include "platform/gfx/effects_internal.h"
#include "platform/system/xml_text.h"

namespace platform::gfx {

using namespace effects_internal;

namespace {

struct RegisteredClass {
    RegisteredEffectInfo info;
    std::vector<PropertyBinding> bindings; // one per property, empty functions where unbound
    EffectFactoryFunction create = nullptr;
};

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex g_registryMutex;
std::map<GUID, std::shared_ptr<const RegisteredClass>, GuidLess>& Registry()
{
    static std::map<GUID, std::shared_ptr<const RegisteredClass>, GuidLess> registry;
    return registry;
}

std::uint32_t TypeSize(PropertyType type)
{
    switch (type) {
    case PropertyType::Vector2: return 8;
    case PropertyType::Vector3: return 12;
    case PropertyType::Vector4: return 16;
    default: return 4;
    }
}

bool ParseType(const char* text, PropertyType& type)
{
    static const std::pair<const char*, PropertyType> kTypes[] = {
        {"bool", PropertyType::Bool},       {"int32", PropertyType::Int32},     {"uint32", PropertyType::UInt32},
        {"float", PropertyType::Float},     {"vector2", PropertyType::Vector2}, {"vector3", PropertyType::Vector3},
        {"vector4", PropertyType::Vector4},
    };
    for (const auto& [name, value] : kTypes)
        if (text && std::strcmp(text, name) == 0) {
            type = value;
            return true;
        }
    return false;
}

// A value in the description's text form ("1", "true", "1.5", "(0.0, 0.0)") as the
// property's bytes; false when it does not read.
bool ParseValue(PropertyType type, const char* text, std::vector<std::uint8_t>& bytes)
{
    if (!text)
        return false;
    std::string cleaned(text);
    for (char& c : cleaned)
        if (c == '(' || c == ')' || c == ',')
            c = ' ';
    std::istringstream in(cleaned);
    bytes.assign(TypeSize(type), 0);
    switch (type) {
    case PropertyType::Bool: {
        std::string word;
        in >> word;
        const std::uint32_t value = word == "true" || word == "1";
        if (!(value || word == "false" || word == "0"))
            return false;
        std::memcpy(bytes.data(), &value, 4);
        return true;
    }
    case PropertyType::Int32: {
        std::int32_t value = 0;
        if (!(in >> value))
            return false;
        std::memcpy(bytes.data(), &value, 4);
        return true;
    }
    case PropertyType::UInt32: {
        std::uint32_t value = 0;
        if (!(in >> value))
            return false;
        std::memcpy(bytes.data(), &value, 4);
        return true;
    }
    default: {
        for (std::uint32_t i = 0; i < TypeSize(type) / 4; ++i) {
            float value = 0.0f;
            if (!(in >> value))
                return false;
            std::memcpy(bytes.data() + 4 * i, &value, 4);
        }
        std::string rest;
        return !(in >> rest);
    }
    }
}

bool IsSystemProperty(const char* name)
{
    for (const char* system : {"DisplayName", "Author", "Category", "Description"})
        if (std::strcmp(name, system) == 0)
            return true;
    return false;
}

// The nested property of that name (DisplayName, Default, Min, Max) or null.
const TiXmlElement* Nested(const TiXmlElement* property, const char* name)
{
    for (const TiXmlElement* e = property->FirstChildElement("Property"); e; e = e->NextSiblingElement("Property"))
        if (const char* n = e->Attribute("name"); n && std::strcmp(n, name) == 0)
            return e;
    return nullptr;
}

bool ReadDescription(const std::string& xml, RegisteredEffectInfo& info)
{
    TiXmlDocument document;
    if (ParseXmlText(document, xml) != XmlTextResult::Parsed)
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || std::strcmp(root->Value(), "Effect") != 0)
        return false;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "Inputs") == 0) {
            for (const TiXmlElement* input = e->FirstChildElement("Input"); input;
                 input = input->NextSiblingElement("Input")) {
                const char* name = input->Attribute("name");
                if (!name)
                    return false;
                info.inputs.emplace_back(name);
            }
            continue;
        }
        if (std::strcmp(e->Value(), "Property") != 0)
            continue;
        const char* name = e->Attribute("name");
        if (!name)
            return false;
        if (IsSystemProperty(name)) {
            if (std::strcmp(name, "DisplayName") == 0 && e->Attribute("value"))
                info.displayName = e->Attribute("value");
            continue;
        }
        EffectPropertyInfo property;
        property.name = name;
        if (!ParseType(e->Attribute("type"), property.type))
            return false;
        const std::pair<const char*, std::vector<std::uint8_t>*> values[] = {
            {"Default", &property.defaultValue}, {"Min", &property.minValue}, {"Max", &property.maxValue}};
        for (const auto& [what, bytes] : values)
            if (const TiXmlElement* value = Nested(e, what); value && !ParseValue(property.type, value->Attribute("value"), *bytes))
                return false;
        info.properties.push_back(std::move(property));
    }
    return !info.displayName.empty();
}

class CustomEffect final : public Effect {
public:
    CustomEffect(const GUID& classId, std::shared_ptr<const RegisteredClass> registered)
        : Effect(classId, static_cast<std::uint32_t>(registered->info.inputs.size())),
          registered_(std::move(registered)), graph_(std::make_unique<TransformGraph>())
    {
        for (const EffectPropertyInfo& property : registered_->info.properties)
            unbound_.emplace_back(TypeSize(property.type), 0);
    }

    ~CustomEffect() override
    {
        graph_.reset();
        if (impl_)
            impl_->Release();
    }

    HRESULT Initialize(EffectImpl* impl)
    {
        impl_ = impl;
        HRESULT hr = impl_->Initialize(&context_, graph_.get());
        if (Succeeded(hr) && graph_->Node())
            hr = graph_->Node()->SetDrawInfo(&drawInfo_);
        for (std::uint32_t i = 0; Succeeded(hr) && i < registered_->info.properties.size(); ++i) {
            const auto& value = registered_->info.properties[i].defaultValue;
            if (!value.empty())
                hr = SetValue(i, value.data(), static_cast<std::uint32_t>(value.size()));
        }
        return hr;
    }

    std::uint32_t GetPropertyCount() const override
    {
        return static_cast<std::uint32_t>(registered_->info.properties.size());
    }

    HRESULT SetValue(std::uint32_t index, const void* data, std::uint32_t size) override
    {
        if (index >= GetPropertyCount() || (!data && size != 0))
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        if (const PropertySetFunction set = registered_->bindings[index].setFunction) {
            hr = set(impl_, static_cast<const std::uint8_t*>(data), size);
        } else if (size != unbound_[index].size()) {
            hr = E_INVALIDARG;
        } else {
            std::memcpy(unbound_[index].data(), data, size);
        }
        if (Succeeded(hr))
            MarkChanged();
        return hr;
    }

    HRESULT GetValue(std::uint32_t index, void* data, std::uint32_t size) const override
    {
        if (index >= GetPropertyCount())
            return E_INVALIDARG;
        if (const PropertyGetFunction get = registered_->bindings[index].getFunction) {
            std::uint32_t actual = 0;
            return get(impl_, static_cast<std::uint8_t*>(data), size, &actual);
        }
        const auto& value = unbound_[index];
        if (!data || size < value.size())
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        std::memcpy(data, value.data(), value.size());
        return S_OK;
    }

    std::uint32_t GetValueSize(std::uint32_t index) const override
    {
        if (index >= GetPropertyCount())
            return 0;
        if (const PropertyGetFunction get = registered_->bindings[index].getFunction) {
            std::uint32_t actual = 0;
            return Succeeded(get(impl_, nullptr, 0, &actual)) ? actual : 0;
        }
        return static_cast<std::uint32_t>(unbound_[index].size());
    }

    EffectImpl* GetImplementation() const override { return impl_; }

    HRESULT Prepare(int depth) override
    {
        bool hasInput = false;
        HRESULT hr = PrepareInput(depth, hasInput);
        if (Failed(hr))
            return hr;
        if (changed_) {
            hr = impl_->PrepareForRender(prepared_ ? ChangeType::Properties : ChangeType::Graph);
            if (Failed(hr))
                return hr;
            changed_ = false;
            prepared_ = true;
        }
        DrawTransform* node = graph_->Node();
        if (!node || !drawInfo_.Shader())
            return D2DERR_NOT_INITIALIZED;
        if (!hasInput)
            return S_OK;
        // Only transforms that keep every pixel in place are drawn here, which is all the
        // program's effects need.
        const RectL input = bounds_;
        RectL output, opaque, back;
        hr = node->MapInputRectsToOutputRect(&input, &input, 1, &output, &opaque);
        if (Succeeded(hr))
            hr = node->MapOutputRectToInputRects(&output, &back, 1);
        if (Failed(hr))
            return hr;
        if (!(output == input) || !(back == output))
            return D2DERR_UNSUPPORTED_OPERATION;
        return S_OK;
    }

    void Render(const RectL& rect, float* pixels, std::size_t stride) const override
    {
        const RectL inside = Intersect(rect, bounds_);
        if (IsEmpty(inside)) {
            FillTransparent(rect, pixels, stride);
            return;
        }
        Input()->Render(rect, pixels, stride);
        ShaderRow row;
        row.count = static_cast<std::uint32_t>(inside.right - inside.left);
        row.sceneX = row.texX = static_cast<float>(inside.left) + 0.5f;
        row.constants = drawInfo_.Constants().data();
        row.constantSize = static_cast<std::uint32_t>(drawInfo_.Constants().size());
        row.textures = drawInfo_.Textures();
        const PixelShader shader = drawInfo_.Shader();
        for (std::int32_t y = inside.top; y < inside.bottom; ++y) {
            row.pixels = pixels + static_cast<std::size_t>(y - rect.top) * stride +
                         static_cast<std::size_t>(inside.left - rect.left) * 4;
            row.sceneY = row.texY = static_cast<float>(y) + 0.5f;
            shader(row);
        }
    }

private:
    std::shared_ptr<const RegisteredClass> registered_;
    EffectContext context_;
    DrawInfo drawInfo_;
    std::unique_ptr<TransformGraph> graph_;
    EffectImpl* impl_ = nullptr;
    std::vector<std::vector<std::uint8_t>> unbound_;
    bool prepared_ = false;
};

} // namespace

namespace effects_internal {

HRESULT MakeCustomEffect(const GUID& classId, std::shared_ptr<Effect>& effect)
{
    effect.reset();
    std::shared_ptr<const RegisteredClass> registered;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        const auto found = Registry().find(classId);
        if (found == Registry().end())
            return D2DERR_EFFECT_IS_NOT_REGISTERED;
        registered = found->second;
    }
    EffectImpl* impl = nullptr;
    HRESULT hr = registered->create(&impl);
    if (Failed(hr))
        return hr;
    if (!impl)
        return E_OUTOFMEMORY;
    auto made = std::make_shared<CustomEffect>(classId, registered);
    hr = made->Initialize(impl);
    if (Failed(hr))
        return hr;
    effect = std::move(made);
    return S_OK;
}

} // namespace effects_internal

HRESULT RegisterEffectFromString(Factory&, const GUID& classId, const std::string& xml,
                                 std::span<const PropertyBinding> bindings, EffectFactoryFunction create)
{
    if (!create)
        return E_INVALIDARG;
    auto registered = std::make_shared<RegisteredClass>();
    if (!ReadDescription(xml, registered->info))
        return E_INVALIDARG;
    registered->create = create;
    registered->bindings.resize(registered->info.properties.size());
    for (const PropertyBinding& binding : bindings) {
        bool found = false;
        for (std::size_t i = 0; i < registered->info.properties.size(); ++i)
            if (binding.propertyName && registered->info.properties[i].name == binding.propertyName) {
                registered->bindings[i] = binding;
                found = true;
            }
        if (!found || !binding.setFunction || !binding.getFunction)
            return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry().emplace(classId, std::move(registered));
    return S_OK;
}

HRESULT UnregisterEffect(Factory&, const GUID& classId)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return Registry().erase(classId) ? S_OK : D2DERR_EFFECT_IS_NOT_REGISTERED;
}

HRESULT GetRegisteredEffectInfo(const GUID& classId, RegisteredEffectInfo& info)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    const auto found = Registry().find(classId);
    if (found == Registry().end())
        return D2DERR_EFFECT_IS_NOT_REGISTERED;
    info = found->second->info;
    return S_OK;
}

} // namespace platform::gfx
