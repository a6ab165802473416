// The specialised raster pipeline of one key, and the HLSL texts that
// describe its programs.
#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "shader_blobs.h"
#include "tarq/raster_shader_cache.h"

namespace Tarq {

namespace {

// Opens both generated texts. The field names of RenderParams must match the assignments written
// by generateRenderParamsText.
constexpr const char *Prelude = "uint select_uint(bool cond, uint val1, uint val2) {\n"
                                "    return select(cond, val1, val2);\n"
                                "}\n"
                                "int select_int(bool cond, int val1, int val2) {\n"
                                "    return select(cond, val1, val2);\n"
                                "}\n"
                                " typedef uint RenderFlags;\n"
                                "    struct RenderParams {\n"
                                "        uint ccL;\n"
                                "        uint ccH;\n"
                                "        uint omL;\n"
                                "        uint omH;\n"
                                "        RenderFlags flags;\n"
                                "    };\n"
                                "\n";

// What a worker reuses from one key to the next, so that a steady stream of
// keys allocates little: the constant list and the last modules' words.
struct SpecializationBuffers {
    // Constant ids 0 to 4 stand for omL, omH, ccL, ccH and flags, one word each; the RasterShader
    // constructor fills them in that order.
    SpirvSpecializer::SpecConstant constants[5];
    std::vector<uint32_t> vertexWords;
    std::vector<uint32_t> pixelWords;

    SpecializationBuffers() {
        for (uint32_t i = 0; i < 5; i++) {
            constants[i].specId = i;
            constants[i].values.resize(1);
        }
    }
};

struct TemplateBlob {
    uint32_t slot;
    const ShaderBlobs::Blob *blob;
};

// Slot numbers must agree with templateSlots. Slots 4 to 7 have no entry, so
// prepareSpecializationTemplates leaves them alone.
const TemplateBlob TemplateBlobs[] = {
    {0, &ShaderBlobs::rasterTemplateVS},     {1, &ShaderBlobs::rasterTemplateFlatVS},
    {2, &ShaderBlobs::rasterTemplatePS},     {3, &ShaderBlobs::rasterTemplateMSPS},
    {8, &ShaderBlobs::rasterTemplateFlatPS}, {9, &ShaderBlobs::rasterTemplateFlatMSPS},
};

// The device takes the size in bytes, hence the multiplication. A null shader becomes an
// exception, so callers can use the result unchecked.
std::unique_ptr<strov::RenderShader> createProgram(strov::RenderDevice *device, const std::vector<uint32_t> &words,
                                                   const char *entry) {
    auto shader = device->createShader(words.data(), words.size() * sizeof(uint32_t), entry, strov::RenderShaderFormat::SPIRV);
    if (shader == nullptr) {
        throw std::runtime_error(std::string("the device refused the program ") + entry);
    }
    return shader;
}

} // namespace

std::string RasterShader::generateRenderParamsText(const ShaderDescription &d) {
    // The fixed text takes 73 characters and five 32-bit values at most 10 digits each, 123 in all
    // with room for the terminator. A further field needs this sum done again.
    char text[160];
    std::snprintf(text, sizeof(text),
                  "RenderParams rp;rp.omL = %" PRIu32 "U;rp.omH = %" PRIu32 "U;rp.ccL = %" PRIu32 "U;rp.ccH = %" PRIu32
                  "U;rp.flags = %" PRIu32 ";",
                  d.omL, d.omH, d.ccL, d.ccH, d.flags);
    return text;
}

// Returns the vertex text first and the pixel text second. The smooth-shade flag shapes both, and
// their interfaces must agree: flat shading passes a second colour as COLOR1, smooth shading
// leaves it out on both sides.
std::array<std::string, 2> RasterShader::generateShaderText(const ShaderDescription &description) {
    const bool smooth = (description.flags & RenderFlags::SmoothShade) != 0;
    const std::string head =
        std::string(Prelude) + "RenderParams getRenderParams() {" + generateRenderParamsText(description) + "; return rp; }";

    std::string vertex = head;
    vertex += "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, "
              "out float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : "
              "TEXCOORD,   in float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,  "
              " out float4 oSmoothColor : COLOR0";
    // RasterVS always writes a flat colour, so the smooth form gives it a local variable to write
    // to instead of an output.
    vertex += smooth ? ") { float4 oFlatColor;" : ", out float4 oFlatColor : COLOR1) {";
    vertex += "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";

    std::string pixel = head;
    pixel += "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out float4);[shader("
             "\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : TEXCOORD, in float4 "
             "vertexSmoothColor : COLOR0";
    if (!smooth) {
        pixel += ", nointerpolation in float4 vertexFlatColor : COLOR1";
    }
    pixel += ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {";
    // With no COLOR1 input, the interpolated colour stands in for the flat one that RasterPS
    // expects.
    if (smooth) {
        pixel += "float4 vertexFlatColor = vertexSmoothColor;";
    }
    pixel += "   float4 resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
             "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;  "
             " pixelAlpha = resultAlpha;}";
    return {vertex, pixel};
}

bool RasterShader::prepareSpecializationTemplates(Templates &templates) {
    bool parsed = true;
    for (const TemplateBlob &entry : TemplateBlobs) {
        templates[entry.slot] = SpirvSpecializer();
        // The parse call stands left of the && so that it runs even after an earlier failure;
        // swapped, one bad template would leave the later ones empty.
        parsed = templates[entry.slot].parse(static_cast<const uint32_t *>(entry.blob->data), size_t(entry.blob->size)) &&
                 parsed;
    }
    return parsed;
}

// Picks the template pair for a key: the vertex program depends on shading alone, the pixel
// program on shading and on having two or more samples. Smooth with 4 samples gives {0, 3}, flat
// with 1 sample gives {1, 8}.
RasterShader::TemplateSlots RasterShader::templateSlots(uint32_t flags, uint32_t sampleCount) {
    const bool smooth = (flags & RenderFlags::SmoothShade) != 0;
    const bool multisampled = sampleCount >= 2;
    if (smooth) {
        return {0, multisampled ? 3u : 2u};
    }
    return {1, multisampled ? 9u : 8u};
}

// Builds the pipeline in one go: fill the constants, specialise both templates, create the two
// programs, then the pipeline. Each failure throws, so a constructed object has a pipeline. The
// templates must have been parsed by prepareSpecializationTemplates beforehand.
RasterShader::RasterShader(strov::RenderDevice *device, const ShaderDescription &description,
                           const strov::RenderPipelineLayout *pipelineLayout, strov::RenderShaderFormat shaderFormat,
                           const strov::RenderMultisampling &multisampling, const ShaderCompiler &compiler,
                           const Templates &templates)
    : description(description), device(device) {
    if (shaderFormat != strov::RenderShaderFormat::SPIRV) {
        // DXIL programs are compiled from the generated texts, and there is
        // no compiler for them on this host.
        (void)compiler;
        throw std::runtime_error("only SPIR-V raster programs are built here");
    }
    // One set per thread lets several workers build shaders at once without sharing these buffers.
    // Their contents last only until the same thread builds its next key.
    thread_local SpecializationBuffers buffers;
    // The position in this list is the specialisation constant id, so the order must match the ids
    // the templates declare.
    const uint32_t values[5] = {description.omL, description.omH, description.ccL, description.ccH, description.flags};
    for (uint32_t i = 0; i < 5; i++) {
        buffers.constants[i].values[0] = values[i];
    }
    const TemplateSlots slots = templateSlots(description.flags, multisampling.sampleCount);
    if (!templates[slots.vertex].specialize(buffers.constants, 5, buffers.vertexWords, true)) {
        throw std::runtime_error("template " + std::to_string(slots.vertex) + " did not specialise");
    }
    if (!templates[slots.pixel].specialize(buffers.constants, 5, buffers.pixelWords, true)) {
        throw std::runtime_error("template " + std::to_string(slots.pixel) + " did not specialise");
    }
    // Both programs are local and are released when the constructor ends; only the pipeline is
    // kept.
    const auto vertexShader = createProgram(device, buffers.vertexWords, "VSMain");
    const auto pixelShader = createProgram(device, buffers.pixelWords, "PSMain");
    pipeline = createRasterPipeline(rasterPipelineDescFor(device, pipelineLayout, vertexShader.get(), pixelShader.get(),
                                                          description, multisampling));
    if (pipeline == nullptr) {
        throw std::runtime_error("the device refused the pipeline");
    }
}

// Builds the compiler flags from the output format and the profile name. A profile such as vs_6_0
// with SPIR-V gives -Qstrip_debug, -spirv, -fvk-use-dx-layout and -fvk-invert-y; formats other
// than DXIL and SPIR-V get the first flag only.
std::vector<std::wstring> ShaderCompiler::arguments(const std::wstring &targetProfile, strov::RenderShaderFormat shaderFormat) {
    std::vector<std::wstring> args = {L"-Qstrip_debug"};
    if (shaderFormat == strov::RenderShaderFormat::DXIL) {
        args.push_back(L"-Qstrip_reflect");
    } else if (shaderFormat == strov::RenderShaderFormat::SPIRV) {
        args.push_back(L"-spirv");
        args.push_back(L"-fvk-use-dx-layout");
        if (targetProfile.size() >= 2 && targetProfile.find(L"vs") != std::wstring::npos) {
            // Vulkan's clip space has y pointing down where Direct3D's points up, so vertex
            // programs negate their output y.
            args.push_back(L"-fvk-invert-y");
        } else if (targetProfile.size() >= 3 && targetProfile.find(L"lib") != std::wstring::npos) {
            // The ray tracing extension requires SPIR-V 1.4, which Vulkan 1.1 does not imply, so
            // the environment names both.
            args.push_back(L"-fspv-target-env=vulkan1.1spirv1.4");
            args.push_back(L"-fspv-extension=SPV_KHR_ray_tracing");
        }
    }
    return args;
}

// Reports on stderr and throws nothing, so a caller can tell the failure only by the empty output;
// clearing it keeps an earlier result from passing for a new one.
void ShaderCompiler::compile(const std::string &, const std::wstring &, const std::wstring &, strov::RenderShaderFormat,
                             std::vector<uint8_t> &out) const {
    out.clear();
    std::fputs("The DirectX shader compiler is not available: nothing was compiled.\n", stderr);
}

// Fails in the same way as compile: the inputs are ignored and the output is left empty.
void ShaderCompiler::link(const std::wstring &, const std::wstring &, const std::vector<const std::vector<uint8_t> *> &,
                          const std::vector<std::wstring> &, std::vector<uint8_t> &out) const {
    out.clear();
    std::fputs("The DirectX shader compiler is not available: nothing was linked.\n", stderr);
}

} // namespace Tarq
