#include "imageprocess/d2d_effect_base.h"

#include "foundation/diagnostics.h"
#include "imageprocess/d2d_shaders.h"
#include "platform/gfx/shader_resources.h"

namespace ImageProcess::D2D {

HRESULT BaseEffect::Initialize(EffectContext* context, TransformGraph* graph)
{
    if (!context || !graph)
        return E_INVALIDARG;
    effectContext = context;
    return _initialize(context, graph);
}

HRESULT BaseEffect::PrepareForRender(ChangeType changeType) { return _prepareForRender(changeType); }

HRESULT BaseEffect::SetGraph(TransformGraph* graph) { return graph ? _setGraph(graph) : E_INVALIDARG; }

std::uint32_t BasePixelVertexEffect::AddRef() { return ++refCount; }

std::uint32_t BasePixelVertexEffect::Release()
{
    const std::uint32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT BasePixelVertexEffect::QueryInterface(EffectInterface id, void** object)
{
    if (!object)
        return E_POINTER;
    switch (id) {
    case EffectInterface::Unknown:
        *object = static_cast<platform::gfx::EffectUnknown*>(static_cast<EffectImpl*>(this));
        break;
    case EffectInterface::EffectImpl: *object = static_cast<EffectImpl*>(this); break;
    case EffectInterface::DrawTransform:
    case EffectInterface::Transform:
    case EffectInterface::TransformNode: *object = static_cast<platform::gfx::DrawTransform*>(this); break;
    default: *object = nullptr; return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT BasePixelVertexEffect::MapOutputRectToInputRects(const RectL* outputRect, RectL* inputRects,
                                                         std::uint32_t count) const
{
    if (!outputRect || !inputRects || count != 1)
        return E_INVALIDARG;
    inputRects[0] = *outputRect;
    return S_OK;
}

HRESULT BasePixelVertexEffect::MapInputRectsToOutputRect(const RectL* inputRects, const RectL* inputOpaqueSubRects,
                                                         std::uint32_t count, RectL* outputRect,
                                                         RectL* outputOpaqueSubRect)
{
    if (!inputRects || !inputOpaqueSubRects || !outputRect || !outputOpaqueSubRect || count != 1)
        return E_INVALIDARG;
    *outputRect = inputRects[0];
    *outputOpaqueSubRect = inputOpaqueSubRects[0];
    inputRect = *outputRect;
    return S_OK;
}

HRESULT BasePixelVertexEffect::MapInvalidRect(std::uint32_t inputIndex, RectL invalidInputRect,
                                              RectL* invalidOutputRect) const
{
    if (!invalidOutputRect || inputIndex != 0)
        return E_INVALIDARG;
    *invalidOutputRect = invalidInputRect;
    return S_OK;
}

HRESULT BasePixelVertexEffect::SetDrawInfo(DrawInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    drawInfo = info;
    return SetDrawInfoHook();
}

HRESULT ReportEffectError(const char* source, HRESULT hr, const char* what)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), what);
    return hr;
}

HRESULT LoadPixelShader(EffectContext* context, const GUID& shaderId, const std::string& effectName)
{
    if (!context)
        return E_INVALIDARG;
    RegisterShaderResources();
    platform::gfx::PixelShader shader = nullptr;
    const HRESULT hr = platform::gfx::FindShaderResource("shader_" + effectName + "_ps", shader);
    return Failed(hr) ? hr : context->LoadPixelShader(shaderId, shader);
}

namespace {

// The registration template: ##NAME## and the two placeholders are filled per effect.
constexpr const char* kEffectTemplate =
    "<?xml version='1.0'?>\r\n"
    "<Effect>\r\n"
    "\t<Property name='DisplayName' type='string' value='##NAME##'/>\r\n"
    "\t<Property name='Author' type='string' value='Morvane'/>\r\n"
    "\t<Property name='Category' type='string' value='Display'/>\r\n"
    "\t<Property name='Description' type='string' value=''/>\r\n"
    "\t<Inputs>\r\n"
    "<!--##INPUTS##-->"
    "\t</Inputs>\r\n"
    "\t<!-- Properties of the effect -->\r\n"
    "<!--##PROPS##-->"
    "</Effect>\r\n";

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string ValueLine(const char* name, const char* type, const char* value)
{
    return std::string("\t\t<Property name='") + name + "' type='" + type + "' value='" + value + "'/>\r\n";
}

} // namespace

std::string BuildEffectXml(const char* effectName, const EFFECT_PROPERTY_XML* properties, std::size_t count)
{
    std::string props;
    for (std::size_t i = 0; i < count; ++i) {
        const EFFECT_PROPERTY_XML& p = properties[i];
        props += std::string("\t<Property name='") + p.name + "' type='" + p.type + "'>\r\n";
        props += ValueLine("DisplayName", "string", p.name);
        props += ValueLine("Default", p.type, p.defaultValue);
        if (p.minValue)
            props += ValueLine("Min", p.type, p.minValue);
        if (p.maxValue)
            props += ValueLine("Max", p.type, p.maxValue);
        props += "\t</Property>\r\n";
    }
    std::string xml = kEffectTemplate;
    ReplaceAll(xml, "##NAME##", effectName);
    ReplaceAll(xml, "<!--##INPUTS##-->", "\t\t<Input name = 'source'/>\r\n");
    ReplaceAll(xml, "<!--##PROPS##-->", props);
    return xml;
}

HRESULT RegisterEffect(platform::gfx::Factory* factory, const GUID& classId, const char* effectName,
                       const EFFECT_PROPERTY_XML* properties, std::size_t count, const PropertyBinding* bindings,
                       platform::gfx::EffectFactoryFunction create)
{
    if (!factory || !bindings)
        return E_INVALIDARG;
    return platform::gfx::RegisterEffectFromString(*factory, classId, BuildEffectXml(effectName, properties, count),
                                                   {bindings, count}, create);
}

} // namespace ImageProcess::D2D
