#pragma once
// Raster pipelines: the key that picks one for a draw call, the pipeline
// state a key implies, the uber set that draws any key at once, the
// specialised pipeline of one key, and the cache that builds those in the
// background and hands them to the draw path once they exist.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/multisampling_pattern.h"
#include "tarq/spirv_template.h"

namespace Tarq {

class ShaderLibrary;

// The raster programs' `RenderParams`, byte for byte: five words, nothing
// between them.
struct ShaderDescription {
    uint32_t ccL = 0;
    uint32_t ccH = 0;
    uint32_t omL = 0;
    uint32_t omH = 0;
    uint32_t flags = 0;

    // XXH3-64, seed 0, over the 20 bytes: the key of every map of the cache.
    uint64_t hash() const;
    bool operator==(const ShaderDescription &) const = default;
};
static_assert(sizeof(ShaderDescription) == 20);

// The bits of `ShaderDescription::flags`, shared by the display-list side that
// composes them and the raster programs that read them. The pipeline state
// reads only NoDepthClip, CullFront, SmoothShade and HighPrecision.
namespace RenderFlags {
constexpr uint32_t RectProjection = 1u << 0;
constexpr uint32_t NoDepthClip = 1u << 1;
constexpr uint32_t CullFront = 1u << 2;
constexpr uint32_t SmoothShade = 1u << 3;
constexpr uint32_t BilinearFiltering = 1u << 4;
constexpr uint32_t BlenderFastPathShift = 5; // 2 bits: 0 none, 1 and 2 the two cases
constexpr uint32_t DynamicTiles = 1u << 7;
constexpr uint32_t TMEMOverflow = 1u << 8;
constexpr uint32_t Tile0CmsShift = 9; // 2 bits each: clamp, mirror, wrap
constexpr uint32_t Tile0CmtShift = 11;
constexpr uint32_t Tile1CmsShift = 13;
constexpr uint32_t Tile1CmtShift = 15;
constexpr uint32_t UsesTexel0 = 1u << 17;
constexpr uint32_t UsesTexel1 = 1u << 18;
constexpr uint32_t Tile0NativeSamplerShift = 19; // 4 bits each
constexpr uint32_t Tile1NativeSamplerShift = 23;
constexpr uint32_t Upscale = 1u << 27;
constexpr uint32_t TextureLOD = 1u << 28;
constexpr uint32_t HighPrecision = 1u << 29;
constexpr uint32_t SampleCountShift = 30; // 2 bits: log2 of the sample count
} // namespace RenderFlags

// The fixed state of one raster pipeline before the device sees it.
struct RasterPipelineDesc {
    strov::RenderDevice *device = nullptr;
    const strov::RenderPipelineLayout *pipelineLayout = nullptr;
    const strov::RenderShader *vertexShader = nullptr;
    const strov::RenderShader *pixelShader = nullptr;
    bool blendWithMemory = false;
    bool cullFront = false;
    bool noDepthClip = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool coverageAdd = false;
    bool highPrecision = false;
    strov::RenderMultisampling multisampling;
};

// The state a key implies. Every key gives one: bits nothing reads are
// ignored, and every cycle type and blender input is accepted.
RasterPipelineDesc rasterPipelineDescFor(strov::RenderDevice *device, const strov::RenderPipelineLayout *pipelineLayout,
                                         const strov::RenderShader *vertexShader, const strov::RenderShader *pixelShader,
                                         const ShaderDescription &description,
                                         const strov::RenderMultisampling &multisampling);

// Whether the blender mixes with the framebuffer colour for these other modes.
bool blendsWithMemory(uint32_t omL, uint32_t omH);

// The top byte of a key's high other-mode word, which the RDP leaves
// unused, carries the TMEM formats of the tiles the combiner's texel 0 and
// texel 1 read, four bits each, where the display-list side knows them:
// a specialised program then keeps the decoder of its formats alone. 0
// leaves the format to the tile record; 1-10 name RGBA16, RGBA32, CI4, CI8,
// IA4, IA8, IA16, I4, I8 and YUV16.
constexpr uint32_t KeyTileFormatShift = 24;
uint32_t keyTileFormatCode(uint32_t fmt, uint32_t siz);
// The high other-mode word of a key: the draw's own with the two codes.
uint32_t keyOtherModeH(uint32_t otherModeH, uint32_t texel0Code, uint32_t texel1Code);

// The colour size the raster programs are told for a pass into an image of
// this format and size (0 where they do not dither), and whether a draw
// with these other modes is dithered by the program into such an image:
// one- and two-cycle draws into a 16-bit RGBA image that the device does not
// blend with memory after the program. The write-back must not dither
// those a second time.
uint32_t rasterDitherColorSize(uint32_t colorFormat, uint32_t colorSize);
bool ditheredByRasterProgram(uint32_t omL, uint32_t omH, uint32_t ditherColorSize);

// The device's description of a raster pipeline; its input layout points at
// tables that live as long as the program.
strov::RenderGraphicsPipelineDesc graphicsPipelineDescFor(const RasterPipelineDesc &desc);
std::unique_ptr<strov::RenderPipeline> createRasterPipeline(const RasterPipelineDesc &desc);

// The uber set: eight pipelines from one vertex and one pixel program that
// read the key from the per-draw buffer, one per depth test, depth write and
// coverage add, and the three post-blend noise pipelines.
//
// The eight are created on up to eight short-lived threads; pipeline 0 goes
// first and alone (the first creation warms the driver's caches for the
// others), and the other threads start once it has been attempted, whether or
// not the device made it.
class RasterShaderUber {
public:
    static constexpr uint32_t PipelineCount = 8;

    // Returns while the creation threads still run. `threadCount` 0 counts
    // as 1. Once `stopped` (when given) returns true, the post-blend
    // pipelines this makes meanwhile are not made: the program quits.
    RasterShaderUber(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                     const strov::RenderMultisampling &multisampling, const ShaderLibrary *shaderLibrary,
                     uint32_t threadCount, bool (*stopped)() = nullptr);
    // Waits for creation first.
    ~RasterShaderUber();
    RasterShaderUber(const RasterShaderUber &) = delete;
    RasterShaderUber &operator=(const RasterShaderUber &) = delete;

    // Joins the creation threads once; later calls return at once. True when
    // all eight pipelines exist (each one the device refused was reported on
    // standard error).
    bool waitForPipelineCreation();
    // The same, unless `stopped` (when given; asked every few milliseconds)
    // returns true first: creation then stops as in `stopCreation`, and this
    // returns false at once, leaving the threads unjoined.
    bool waitForPipelineCreation(bool (*stopped)());
    // At quit: the creation threads start no further pipeline; one inside
    // the device's compiler finishes that pipeline first. From any thread.
    void stopCreation();
    // At quit, after `stopCreation`, when nothing will use the set and it
    // is kept to the process's end: its creation threads are let go, so
    // none is left unjoined when the process ends while one compiles.
    // `waitForPipelineCreation` then waits for them to finish their lists
    // instead of joining them. Nothing if a join is already under way.
    void leaveCreationThreads();
    // Whether a creation thread has not finished its list yet.
    bool creationRunning();

    // After `waitForPipelineCreation`.
    strov::RenderPipeline *getPipeline(bool depthTest, bool depthWrite, bool coverageAdd) const {
        return pipelines[uint32_t(depthTest) + 2 * uint32_t(depthWrite) + 4 * uint32_t(coverageAdd)].get();
    }

    std::unique_ptr<strov::RenderPipeline> pipelines[PipelineCount];
    std::unique_ptr<strov::RenderPipeline> postBlendNoiseAddPipeline;
    std::unique_ptr<strov::RenderPipeline> postBlendNoiseSubPipeline;
    std::unique_ptr<strov::RenderPipeline> postBlendNoiseNegativePipeline;
    std::unique_ptr<strov::RenderPipelineLayout> pipelineLayout;
    strov::RenderMultisampling multisampling;

private:
    void createList(uint32_t listIndex);

    std::mutex mutex;
    std::condition_variable firstAttempted;
    // Each time a creation thread finishes its list.
    std::condition_variable listFinished;
    bool pipeline0Attempted = false;
    bool pipelinesJoined = false;
    // Under `mutex`: the threads were let go, or a join of them began.
    bool threadsLeft = false;
    bool joining = false;
    std::atomic<bool> creationStopped{false};
    size_t finishedLists = 0;
    std::vector<std::vector<RasterPipelineDesc>> creationLists;
    std::vector<std::thread> creationThreads;
    std::unique_ptr<strov::RenderShader> vertexShader;
    std::unique_ptr<strov::RenderShader> pixelShader;
    std::unique_ptr<strov::RenderShader> postBlendShaders[3];
};

// The uber set's programs and layout with each of its pipelines made the
// first time it is asked for, on the calling thread: for tools and tests
// that draw with a few slots of the set and should not wait for all eight.
// Slot for slot the pipelines are those of `RasterShaderUber`.
class RasterUberSlots {
public:
    RasterUberSlots(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                    const strov::RenderMultisampling &multisampling, const ShaderLibrary *shaderLibrary);
    ~RasterUberSlots();
    RasterUberSlots(const RasterUberSlots &) = delete;
    RasterUberSlots &operator=(const RasterUberSlots &) = delete;

    strov::RenderPipeline *getPipeline(bool depthTest, bool depthWrite, bool coverageAdd);
    // 0 add, 1 subtract, 2 negative.
    strov::RenderPipeline *getPostBlendPipeline(uint32_t kind);

    std::unique_ptr<strov::RenderPipelineLayout> pipelineLayout;
    strov::RenderMultisampling multisampling;

private:
    strov::RenderDevice *device;
    strov::RenderShaderFormat shaderFormat;
    bool highPrecision;
    std::unique_ptr<strov::RenderShader> vertexShader;
    std::unique_ptr<strov::RenderShader> pixelShader;
    std::unique_ptr<strov::RenderShader> postBlendShaders[3];
    std::unique_ptr<strov::RenderPipeline> pipelines[RasterShaderUber::PipelineCount];
    std::unique_ptr<strov::RenderPipeline> postBlendPipelines[3];
};

// The DirectX shader compiler's front: there is none on this host. The
// argument list is kept as the compiler's contract; compile and link report
// the compiler unavailable in one line on standard error and produce nothing.
class ShaderCompiler {
public:
    ShaderCompiler() = default;

    // The arguments for a target profile and shader format (1 DXIL, 2 SPIR-V).
    static std::vector<std::wstring> arguments(const std::wstring &targetProfile, strov::RenderShaderFormat shaderFormat);

    // Both leave `out` empty.
    void compile(const std::string &text, const std::wstring &entryPoint, const std::wstring &targetProfile,
                 strov::RenderShaderFormat shaderFormat, std::vector<uint8_t> &out) const;
    void link(const std::wstring &entryPoint, const std::wstring &targetProfile,
              const std::vector<const std::vector<uint8_t> *> &libraries, const std::vector<std::wstring> &libraryNames,
              std::vector<uint8_t> &out) const;
};

// The pipeline of one key with the key built into its programs.
class RasterShader {
public:
    static constexpr uint32_t TemplateSlotCount = 10;
    using Templates = std::array<SpirvSpecializer, TemplateSlotCount>;

    struct TemplateSlots {
        uint32_t vertex;
        uint32_t pixel;
    };

    // Builds the programs and the pipeline; throws std::runtime_error when a
    // template does not specialise, the device refuses a program or the
    // pipeline, or the shader format is not SPIR-V (no DXIL is built here).
    RasterShader(strov::RenderDevice *device, const ShaderDescription &description,
                 const strov::RenderPipelineLayout *pipelineLayout, strov::RenderShaderFormat shaderFormat,
                 const strov::RenderMultisampling &multisampling, const ShaderCompiler &compiler,
                 const Templates &templates);

    // The two HLSL texts of the key, vertex then pixel: what the inspector shows
    // and dumps.
    static std::array<std::string, 2> generateShaderText(const ShaderDescription &description);
    static std::string generateRenderParamsText(const ShaderDescription &description);

    // Parses the embedded templates into slots 0, 1, 2, 3, 8 and 9; the
    // others stay empty. False (with the parser's line on standard error)
    // when one does not parse.
    static bool prepareSpecializationTemplates(Templates &templates);
    static TemplateSlots templateSlots(uint32_t flags, uint32_t sampleCount);

    ShaderDescription description;
    strov::RenderDevice *device;
    std::unique_ptr<strov::RenderPipeline> pipeline;
};

// Owns the uber set and the specialised pipelines, and builds those on
// "Tarq Shader" workers at idle priority, each key at most once until
// `destroyAll`.
//
// Three locks, never nested: `requestedMutex`, `queueMutex` (with the two
// conditions) and `shadersMutex`.
class RasterShaderCache {
public:
    // Starts the workers (0 counts as 1). `pipelineThreadCount` threads create
    // the uber set at each setup.
    RasterShaderCache(uint32_t workerCount, uint32_t pipelineThreadCount);
    // Stops and joins every worker.
    ~RasterShaderCache();
    RasterShaderCache(const RasterShaderCache &) = delete;
    RasterShaderCache &operator=(const RasterShaderCache &) = delete;

    // Replaces the uber set and, for SPIR-V, parses the templates. Returns
    // while the uber pipelines are still being created; `stopped` goes to
    // the set. Only while no worker
    // is busy and nothing is submitted (after `waitForAll`).
    void setup(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat, const ShaderLibrary *shaderLibrary,
               const strov::RenderMultisampling &multisampling, bool (*stopped)() = nullptr);

    // Queues the key once until `destroyAll`, however often it is submitted.
    void submit(const ShaderDescription &description);
    // The key's specialised shader, or null until a worker has built it (and
    // for good when it could not be built: the draw keeps the uber pipeline).
    RasterShader *getGPUShader(const ShaderDescription &description);
    RasterShaderUber *getUberShaders() const { return uberShaders.get(); }

    // Drops what is still queued, then returns once no worker is busy. The
    // dropped keys stay submitted until `destroyAll`.
    void waitForAll();
    // At quit: drops what is queued and the uber pipelines not started yet,
    // tells every thread to end after what it builds now, and joins the
    // workers that build nothing. True when a thread may still be inside the
    // device's compiler: those threads are let go, the cache and its device
    // must then outlive them, and only `joinThreads` may follow.
    bool stopAtQuit();
    // Joins every thread of the cache, or waits for those let go to end,
    // after `stopAtQuit`.
    void joinThreads();
    // Forgets every specialised shader and every submission.
    void destroyAll();
    uint32_t shaderCount();
    // Keys waiting for a worker.
    uint32_t queuedCount();

    uint32_t workerCount() const { return workerCount_; }
    uint32_t pipelineThreadCount() const { return pipelineThreadCount_; }
    const RenderMultisampling &multisampling() const { return multisampling_; }

private:
    struct ShaderWorker {
        std::thread thread;
        std::atomic<bool> running{true};
        // Between taking a key and storing its shader; under queueMutex.
        bool building = false;
    };

    void workerLoop(ShaderWorker &worker);
    void build(const ShaderDescription &description);

    strov::RenderDevice *device = nullptr;
    std::unique_ptr<RasterShaderUber> uberShaders;
    RasterShader::Templates templates;
    std::mutex requestedMutex;
    std::deque<ShaderDescription> queue;
    std::mutex queueMutex;
    int32_t busyWorkers = 0;
    std::condition_variable queueCondition;
    std::condition_variable idleCondition;
    std::unordered_map<uint64_t, bool> requested;
    std::unordered_map<uint64_t, std::unique_ptr<RasterShader>> shaders;
    std::mutex shadersMutex;
    std::vector<std::unique_ptr<ShaderWorker>> workers;
    uint32_t workerCount_;
    uint32_t pipelineThreadCount_;
    strov::RenderShaderFormat shaderFormat = strov::RenderShaderFormat::UNKNOWN;
    ShaderCompiler compiler;
    RenderMultisampling multisampling_;
    bool templatesReady = false;
};

} // namespace Tarq
