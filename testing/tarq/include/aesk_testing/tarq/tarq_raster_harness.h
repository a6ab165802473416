#pragma once
// Draws a raster fixture on the real device through the uber pipeline set or
// through the key's specialised pipeline, with the four descriptor sets of
// the raster programs filled straight from the fixture's records, and reads
// the target back. Test code only: it binds what the programs read, nothing
// of the frame pipeline.
#include <map>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_library.h"
#include "aesk_testing/tarq/tarq_raster_reference.h"

namespace tarq_test {

enum class RasterPath { Uber, Specialised };

// Inputs a well-formed frame never has, for the bad-input rows: record and
// texture indices past their buffers, coordinates that are not finite.
// Nonzero indices replace those of every call and tile. Leading records are
// decoys of every kind (key, colours, both tiles) placed before the real
// ones, so that an index clamped to the first record instead of the last
// draws something else.
struct RasterAbuse {
    uint32_t callIndex = 0;
    uint32_t tileIndex = 0;
    uint32_t textureIndex = 0;
    uint32_t leadingRecords = 0;
    bool nonFinite = false;
};

// The post-blend noise passes drawn after the call, as the framebuffer
// renderer asks for them.
enum class PostBlend { None, AddThenSubtract, Negative };

class RasterHarness {
public:
    RasterHarness(strov::RenderInterface *renderInterface, strov::RenderDevice *device);
    ~RasterHarness();

    RasterImage draw(const RasterFixture &fixture, RasterPath path, const RasterAbuse &abuse = {},
                     PostBlend postBlend = PostBlend::None, float ditherNoiseStrength = 1.0f, uint32_t frameCount = 0);

    // Several calls drawn in order into one target, each with its own key,
    // colours, tiles and TMEM image; the first call's fixture gives the
    // target's size, its memory colour and the background depth. As the
    // framebuffer renderer does without descriptor indexing, the tiles take
    // the slots of texture pages of the programs' page size, a call's tiles
    // all in one page, and each call's draw is preceded by its page's bind.
    RasterImage drawCalls(const std::vector<RasterFixture> &calls, RasterPath path, const RasterAbuse &abuse = {},
                          PostBlend postBlend = PostBlend::None, float ditherNoiseStrength = 1.0f,
                          uint32_t frameCount = 0);

    // Texture pages the last draw bound.
    uint32_t lastPageCount() const { return pagesBound; }

private:
    // Per target precision: the programs and every pipeline made so far,
    // shared by all the draws of one harness (a test's rows), so each is
    // built once.
    struct Precision {
        std::unique_ptr<Tarq::ShaderLibrary> library;
        std::unique_ptr<Tarq::RasterUberSlots> uber;
        std::map<uint64_t, std::unique_ptr<Tarq::RasterShader>> specialised;
    };
    Precision &precision(bool high);
    std::unique_ptr<strov::RenderBuffer> upload(const void *data, size_t bytes, uint32_t flags);

    strov::RenderInterface *renderInterface;
    strov::RenderDevice *device;
    std::unique_ptr<strov::RenderCommandQueue> queue;
    std::unique_ptr<strov::RenderCommandList> list;
    std::unique_ptr<strov::RenderCommandFence> fence;
    Tarq::RasterShader::Templates templates;
    Tarq::ShaderCompiler compiler;
    Precision precisions[2];
    uint32_t pagesBound = 0;
};

} // namespace tarq_test
