/*
 * Draws textured rectangles on the GPU through a render device and hands the resulting picture
 * back as floating-point pixels. A fixture's rectangles, colour state, tiles and texture memory
 * become vertex buffers, record arrays and descriptor sets, which one command list draws and
 * copies to a readback buffer. Shader libraries and pipelines are built on first need and kept per
 * colour precision, while buffers, textures and sets live for a single drawing call. The harness
 * records into one shared command list and waits for its fence before it returns, so drawings
 * follow one another and never overlap.
 */
#include "aesk_testing/tarq/tarq_raster_harness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tarq/shader_descriptor_sets.h"

namespace tarq_test {

using namespace strov;

namespace {

// One record per call, found through the pushed render index. It links the call to its entry in
// the key and colour arrays and to the start and length of its run of tiles. The buffer view
// states a stride of 20 as a literal, so a new field needs that number changed as well.
struct RenderIndices {
    uint32_t callIndex, faceIndicesStart, tileIndex, tileCount, highlightColor;
};
static_assert(sizeof(RenderIndices) == 20);

// Takes 12 bytes but is bound with a range of 256, which works because upload() never makes a
// smaller buffer and zeroes the rest.
struct FrameParams {
    uint32_t frameCount, viewUbershaders;
    float ditherNoiseStrength;
};

struct FramebufferParams {
    float resolution[2];
    float resolutionScale[2];
    int32_t horizontalMisalignment;
    uint32_t colorSize;
};

// Pushed whole before each call's draw. The padding word puts screenScale at byte 8, and the
// defaults, scale 1 and offset 0, stay as they are for all draws here.
struct RasterConstants {
    uint32_t renderIndex = 0, padding = 0;
    float screenScale[2] = {1, 1};
    float screenOffset[2] = {0, 0};
    uint32_t callRecordCount = 0, tileRecordCount = 0;
};
static_assert(sizeof(RasterConstants) == 32);

// Texels a tile can address, as the decoded image of it holds them.
uint32_t tileExtent(int32_t mask, int32_t mode, float ul, float lr) {
    // The mask is used as a texel count, not as a number of bits. Without one the count starts at
    // 16, and the tile's own size below can only make it smaller.
    uint32_t n = 16;
    if (mask != 0) {
        n = uint32_t(mask);
    }
    // Coordinates are in quarter texels with the last one included: ul 0 and lr 28 give 28 / 4 + 1
    // = 8 texels. With mask 32, mode bit 2 set and lr 60 the result is min(32, 16) = 16. A lower
    // right before the upper left counts as 0 and leaves one texel.
    if ((mode & 2) != 0 || mask == 0) {
        n = std::min<uint32_t>(n, uint32_t(std::max(0.0f, std::floor((lr - ul) / 4.0f))) + 1);
    }
    // Keeps the texture creatable and small: at least one texel, at most 64, even for a mask
    // beyond that.
    return std::clamp<uint32_t>(n, 1, 64);
}

} // namespace

// The templates are prepared once here because each specialised pipeline built later takes them as
// input.
RasterHarness::RasterHarness(RenderInterface *renderInterface, RenderDevice *device)
    : renderInterface(renderInterface), device(device) {
    queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    list = queue->createCommandList();
    fence = device->createCommandFence();
    Tarq::RasterShader::prepareSpecializationTemplates(templates);
}

// Releases in the reverse order of building: the specialised pipelines were created with the uber
// object's pipeline layout, and the uber object with the library.
RasterHarness::~RasterHarness() {
    for (Precision &p : precisions) {
        p.specialised.clear();
        p.uber.reset();
        p.library.reset();
    }
}

// Builds the library and the uber pipelines for one colour precision the first time it is asked
// for. Both are set in the same branch, so testing the library alone tells whether the pair
// exists. Drawing with one precision never builds the other.
RasterHarness::Precision &RasterHarness::precision(bool high) {
    Precision &p = precisions[high ? 1 : 0];
    if (p.library == nullptr) {
        p.library = std::make_unique<Tarq::ShaderLibrary>(high, false);
        p.library->setupCommonShaders(renderInterface, device);
        p.uber = std::make_unique<Tarq::RasterUberSlots>(device, RenderShaderFormat::SPIRV, RenderMultisampling(),
                                                         p.library.get());
    }
    return p;
}

// Makes a host-written buffer of at least 256 bytes, the range the constant buffers are bound
// with. The whole buffer is zeroed first, so whatever lies past the data reads as zero. The caller
// owns the result and must keep it until the GPU has finished with it.
std::unique_ptr<RenderBuffer> RasterHarness::upload(const void *data, size_t bytes, uint32_t flags) {
    auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(std::max<size_t>(bytes, 256), flags));
    void *mapped = buffer->map();
    std::memset(mapped, 0, std::max<size_t>(bytes, 256));
    std::memcpy(mapped, data, bytes);
    buffer->unmap();
    return buffer;
}

// A single fixture is just a list of one, so it goes through the same paging and record layout as
// several calls.
RasterImage RasterHarness::draw(const RasterFixture &f, RasterPath path, const RasterAbuse &abuse, PostBlend postBlend,
                                float ditherNoiseStrength, uint32_t frameCount) {
    return drawCalls({f}, path, abuse, postBlend, ditherNoiseStrength, frameCount);
}

// Needs at least one call. The first one decides what the calls share: picture size, colour
// precision, resolution scale, colour size, the clear colour and the background depth; those
// values in later calls are not used. Rectangles, key, colours, tiles and texture memory are taken
// from each call itself.
RasterImage RasterHarness::drawCalls(const std::vector<RasterFixture> &calls, RasterPath path, const RasterAbuse &abuse,
                                     PostBlend postBlend, float ditherNoiseStrength, uint32_t frameCount) {
    const RasterFixture &f = calls.front();
    const bool high = (f.key.flags & Tarq::RenderFlags::HighPrecision) != 0;
    Precision &p = precision(high);
    const RenderFormat format = Tarq::colorBufferFormat(high);
    const uint32_t W = f.width, H = f.height;
    // Four channels of 16 bits or four of 8; the readback size and the decoding at the end both
    // depend on it.
    const uint32_t pixelBytes = high ? 8 : 4;
    const uint32_t callCount = uint32_t(calls.size());
    const uint32_t leading = abuse.leadingRecords;

    // Vertices: each rectangle's corners in clip space, upper-left,
    // upper-right, lower-left, lower-right, upper-right, lower-left; the
    // calls' rectangles one after the other.
    std::vector<float> positions, uvs, colors;
    std::vector<uint32_t> firstVertex(callCount), vertexCount(callCount);
    for (uint32_t c = 0; c < callCount; c++) {
        // Positions hold four floats per vertex, so the size divided by four is the next free
        // vertex. If call 0 has two rectangles, it fills vertices 0 to 11 (48 floats) and call 1
        // starts at 12.
        firstVertex[c] = uint32_t(positions.size() / 4);
        for (const RasterRect &r : calls[c].rects) {
            const int32_t cx[6] = {r.x0, r.x1, r.x0, r.x1, r.x1, r.x0};
            const int32_t cy[6] = {r.y0, r.y0, r.y1, r.y1, r.y0, r.y1};
            for (int v = 0; v < 6; v++) {
                // Corners are pixel edges, so a rectangle covers x1 - x0 columns. With a 64 x 64
                // target, the corner (16, 16) becomes 16 / 64 * 2 - 1 = -0.5 across and 1 - 0.5 =
                // 0.5 up.
                const float dx = float(cx[v] - r.x0), dy = float(cy[v] - r.y0);
                // Clip space as the render interface has it: y up.
                float px = float(cx[v]) / float(W) * 2.0f - 1.0f, py = 1.0f - float(cy[v]) / float(H) * 2.0f;
                // The gradients start at the rectangle's upper-left corner. Here s changes only
                // along x and t only along y, so a texture can be scaled or mirrored but not
                // rotated.
                float s = r.s0 + dx * r.dsdx, t = r.t0 + dy * r.dtdy;
                // Hits the second vertex of each triangle, v = 1 and v = 4, so that neither half
                // of the rectangle is left with finite input only.
                if (abuse.nonFinite && v % 3 == 1) {
                    px = std::numeric_limits<float>::quiet_NaN();
                    s = std::numeric_limits<float>::infinity();
                    t = -std::numeric_limits<float>::infinity();
                }
                // With w at 1 the attributes are interpolated linearly across the screen and z is
                // not divided.
                positions.insert(positions.end(), {px, py, r.z, 1.0f});
                uvs.insert(uvs.end(), {s, t});
                for (int k = 0; k < 4; k++) {
                    colors.push_back(r.shade[k] + dx * r.shadeDx[k] + dy * r.shadeDy[k]);
                }
            }
        }
        vertexCount[c] = uint32_t(positions.size() / 4) - firstVertex[c];
    }
    auto positionBuffer = upload(positions.data(), positions.size() * 4, RenderBufferFlag::VERTEX);
    auto uvBuffer = upload(uvs.data(), uvs.size() * 4, RenderBufferFlag::VERTEX);
    auto colorBuffer = upload(colors.data(), colors.size() * 4, RenderBufferFlag::VERTEX);

    // Records: the decoys, then per call its key, its colours and its run
    // of tiles (at least one).
    std::vector<Tarq::RenderParams> keys;
    std::vector<Tarq::RDPParams> rdps;
    std::vector<Tarq::RDPTile> rdpTiles;
    std::vector<Tarq::GPUTile> gpuTiles;
    // The decoys share the arrays with the real records and push them back: with two of them, call
    // 0's key and colours sit at index 2. Their loud colours and cleared combiner words make a
    // draw that lands on one look different from the fixture.
    for (uint32_t i = 0; i < leading; i++) {
        Tarq::RenderParams key = f.key;
        key.ccL = key.ccH = 0;
        keys.push_back(key);
        Tarq::RDPParams rdp;
        rdp.primColor = {1, 0, 1, 1};
        rdp.envColor = {0, 1, 0, 0};
        rdp.fogColor = rdp.blendColor = {1, 1, 0, 1};
        rdps.push_back(rdp);
        Tarq::RDPTile tile;
        tile.fmt = 4, tile.siz = 1, tile.address = 2048, tile.stride = 8, tile.masks = tile.maskt = 8;
        tile.shifts = tile.shiftt = 1;
        tile.lrs = tile.lrt = 28;
        rdpTiles.push_back(tile);
        Tarq::GPUTile gpu;
        gpu.ulScale = gpu.tcScale = {1, 1};
        gpu.texelMask[0] = gpu.texelMask[1] = 0xFFFFFFFFu;
        gpu.textureDimensions = {8, 8, 1};
        gpuTiles.push_back(gpu);
    }

    // Per tile of the calls: its call, its page and its slot in the page.
    struct TileTexture {
        // Entry i owns textures 2 * i and 2 * i + 1 further down. Entries are appended in page
        // order, which the search for a page's last tile relies on.
        uint32_t call, page, slot, width, height;
        Tarq::RDPTile tile;
    };
    std::vector<TileTexture> tileTextures;
    std::vector<RenderIndices> indices;
    std::vector<uint32_t> callPage(callCount);
    const uint32_t pageSize = Tarq::FramebufferTexturePageSize;
    uint32_t pageCount = 1, slotsTaken = 0;
    for (uint32_t c = 0; c < callCount; c++) {
        const RasterFixture &call = calls[c];
        keys.push_back(call.key);
        rdps.push_back(call.rdp);
        std::vector<Tarq::RDPTile> tiles = call.tiles;
        // A call without tiles still gets one record and one texture, so its tile index and its
        // page's slots are never empty.
        tiles.resize(std::max<size_t>(tiles.size(), 1));
        const uint32_t tileCount = uint32_t(std::min<size_t>(tiles.size(), pageSize));
        // A call's tiles must sit on one page, since one pair of texture sets is bound per draw.
        // If 3 slots are left and the call has 5 tiles, a new page is opened and they take its
        // slots 0 to 4. The cap on tileCount ensures that a fresh page is large enough; tiles
        // beyond it are dropped.
        if (slotsTaken + tileCount > pageSize) {
            pageCount++;
            slotsTaken = 0;
        }
        callPage[c] = pageCount - 1;
        // Must come before the call's tiles are appended, because the size of rdpTiles is then the
        // index of its first tile. With 2 decoys and 3 tiles in call 0, call 0 starts at tile 2
        // and call 1 at tile 5. An override of 0 means none, so index 0 cannot be forced this way.
        indices.push_back({abuse.callIndex != 0 ? abuse.callIndex : leading + c, 0,
                           abuse.tileIndex != 0 ? abuse.tileIndex : uint32_t(rdpTiles.size()), tileCount, 0});
        for (uint32_t i = 0; i < tileCount; i++) {
            const Tarq::RDPTile &t = tiles[i];
            TileTexture texture = {c, pageCount - 1, slotsTaken++, tileExtent(t.masks, t.cms, t.uls, t.lrs),
                                   tileExtent(t.maskt, t.cmt, t.ult, t.lrt), t};
            rdpTiles.push_back(t);
            Tarq::GPUTile g;
            g.ulScale = {1, 1};
            g.tcScale = {1, 1};
            g.texelShift[0] = g.texelShift[1] = 0;
            g.texelMask[0] = g.texelMask[1] = 0xFFFFFFFFu;
            // The slot counts from the start of the page and not over all tiles, since the page's
            // own sets are bound when the call draws.
            g.textureIndex = abuse.textureIndex != 0 ? abuse.textureIndex : texture.slot;
            g.textureDimensions = {float(texture.width), float(texture.height), 1};
            g.flags = 0;
            gpuTiles.push_back(g);
            tileTextures.push_back(texture);
        }
    }
    pagesBound = pageCount;
    const FrameParams frame = {frameCount, 0, ditherNoiseStrength};
    // A resolution scale of 0 is taken as 1.
    const FramebufferParams fbParams = {{float(W), float(H)},
                                         {float(std::max(f.resolutionScale, 1u)), float(std::max(f.resolutionScale, 1u))},
                                         0,
                                         f.colorSize};
    auto frameBuffer = upload(&frame, sizeof(frame), RenderBufferFlag::CONSTANT);
    auto rdpBuffer = upload(rdps.data(), rdps.size() * sizeof(Tarq::RDPParams), RenderBufferFlag::STORAGE);
    auto rdpTileBuffer = upload(rdpTiles.data(), rdpTiles.size() * sizeof(Tarq::RDPTile), RenderBufferFlag::STORAGE);
    auto gpuTileBuffer = upload(gpuTiles.data(), gpuTiles.size() * sizeof(Tarq::GPUTile), RenderBufferFlag::STORAGE);
    auto indexBuffer = upload(indices.data(), indices.size() * sizeof(RenderIndices), RenderBufferFlag::STORAGE);
    auto keyBuffer = upload(keys.data(), keys.size() * sizeof(Tarq::RenderParams), RenderBufferFlag::STORAGE);
    auto fbParamsBuffer = upload(&fbParams, sizeof(fbParams), RenderBufferFlag::CONSTANT);

    Tarq::FramebufferRendererDescriptorCommonSet common(p.library.get(), device->getCapabilities().raytracing, device);
    // The strides 64, 52 and 20 are repeated in the views and in the bound ranges, while the
    // uploads use sizeof. They must agree with the record types, or every record after the first
    // is read from the wrong place.
    const auto structured = [](uint32_t stride) { return RenderBufferStructuredView{stride, 0}; };
    const RenderBufferStructuredView rdpView = structured(sizeof(Tarq::RDPParams)), rdpTileView = structured(64),
                                     gpuTileView = structured(52),
                                     indexView = structured(20), keyView = structured(20);
    common.descriptorSet->setBuffer(common.FrParams, frameBuffer.get(), 256);
    // Each range is exactly its records, so that an index past them has
    // nothing but the last record to be clamped to.
    common.descriptorSet->setBuffer(common.instanceRDPParams, rdpBuffer.get(), rdps.size() * sizeof(Tarq::RDPParams),
                                    &rdpView);
    common.descriptorSet->setBuffer(common.RDPTiles, rdpTileBuffer.get(), rdpTiles.size() * 64, &rdpTileView);
    common.descriptorSet->setBuffer(common.GPUTiles, gpuTileBuffer.get(), gpuTiles.size() * 52, &gpuTileView);
    common.descriptorSet->setBuffer(common.instanceRenderIndices, indexBuffer.get(), indices.size() * 20, &indexView);
    common.descriptorSet->setBuffer(common.DynamicRenderParams, keyBuffer.get(), keys.size() * 20, &keyView);

    // Textures: per tile its TMEM image (set 2) and its decoded texels
    // (set 1), at its slot of its page.
    std::vector<std::unique_ptr<RenderTexture>> textures;
    // These vectors hold what the command list only refers to, so they have to outlive the wait on
    // the fence. Uploads are pushed in the same order as textures, and one index serves both.
    std::vector<std::unique_ptr<RenderBuffer>> textureUploads;
    std::vector<std::unique_ptr<Tarq::FramebufferRendererDescriptorTextureSet>> textureSets, tmemSets;
    for (uint32_t k = 0; k < pageCount; k++) {
        textureSets.push_back(std::make_unique<Tarq::FramebufferRendererDescriptorTextureSet>(device, pageSize));
        tmemSets.push_back(std::make_unique<Tarq::FramebufferRendererDescriptorTextureSet>(device, pageSize));
    }
    for (const TileTexture &t : tileTextures) {
        const RasterFixture &call = calls[t.call];
        // The raw texture memory is bound as a one-dimensional image with one byte per texel, so
        // the dimension of the 2D description is replaced.
        RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
        tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
        textures.push_back(device->createTexture(tmemDesc));
        textureUploads.push_back(upload(call.tmem.data(), 4096, RenderBufferFlag::NONE));
        std::vector<uint8_t> decoded;
        for (uint32_t y = 0; y < t.height; y++) {
            for (uint32_t x = 0; x < t.width; x++) {
                // The decoded image comes from the CPU's texel fetch on the same tile and memory;
                // a call without tiles gets opaque black. Channels must lie within 0 to 1 to fit a
                // byte: 0.5 gives 127.5, which lround takes up to 128.
                const Rgba c = call.tiles.empty() ? Rgba{0, 0, 0, 1} : fetchTexel(call, t.tile, int32_t(x), int32_t(y));
                for (float v : c) {
                    decoded.push_back(uint8_t(std::lround(v * 255.0f)));
                }
            }
        }
        textures.push_back(
            device->createTexture(RenderTextureDesc::Texture2D(t.width, t.height, 1, RenderFormat::R8G8B8A8_UNORM)));
        textureUploads.push_back(upload(decoded.data(), decoded.size(), RenderBufferFlag::NONE));
    }
    // Every slot of a page from the tile's own on holds that tile's textures,
    // so that each slot has the image type its set's programs declare and an
    // index clamped to the page lands on the page's last tile.
    for (size_t i = 0; i < tileTextures.size(); i++) {
        const TileTexture &t = tileTextures[i];
        const bool lastOfPage = i + 1 == tileTextures.size() || tileTextures[i + 1].page != t.page;
        // With three tiles on a page, slots 0 and 1 each hold their own tile and the third fills
        // slot 2 through to the end of the page.
        for (uint32_t slot = t.slot; slot < (lastOfPage ? pageSize : t.slot + 1); slot++) {
            tmemSets[t.page]->descriptorSet->setTexture(tmemSets[t.page]->gTMEM + slot, textures[2 * i].get(),
                                                        RenderTextureLayout::SHADER_READ);
            textureSets[t.page]->descriptorSet->setTexture(textureSets[t.page]->gTextures + slot,
                                                           textures[2 * i + 1].get(), RenderTextureLayout::SHADER_READ);
        }
    }

    // Set 3: parameters, a colour image nobody reads and the background
    // depth that decal draws compare against.
    auto colorImage = device->createTexture(RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::R8G8B8A8_UNORM));
    // Kept apart from the depth attachment created below: shaders read this image during the draws
    // while the other one is being tested and written.
    auto background = device->createTexture(
        RenderTextureDesc::Texture2D(W, H, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    Tarq::FramebufferRendererDescriptorFramebufferSet framebufferSet(device);
    framebufferSet.descriptorSet->setBuffer(framebufferSet.FbParams, fbParamsBuffer.get(), 256);
    framebufferSet.descriptorSet->setTexture(framebufferSet.gTexture1, colorImage.get(), RenderTextureLayout::SHADER_READ);
    framebufferSet.descriptorSet->setTexture(framebufferSet.gBackgroundDepth, background.get(),
                                             RenderTextureLayout::DEPTH_READ);

    auto target = device->createTexture(RenderTextureDesc::Texture2D(W, H, 1, format, RenderTextureFlag::RENDER_TARGET));
    auto depth = device->createTexture(
        RenderTextureDesc::Texture2D(W, H, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    const RenderTexture *attachments[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    framebufferDesc.depthAttachment = depth.get();
    auto framebuffer = device->createFramebuffer(framebufferDesc);
    RenderFramebufferDesc backgroundDesc;
    backgroundDesc.depthAttachment = background.get();
    auto backgroundFramebuffer = device->createFramebuffer(backgroundDesc);
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(W * H * pixelBytes));

    // Per call its pipeline: the uber slot of its state or its own
    // specialised pipeline.
    std::vector<const RenderPipeline *> pipelines;
    for (const RasterFixture &call : calls) {
        const Tarq::ShaderDescription key = {call.key.ccL, call.key.ccH, call.key.omL, call.key.omH, call.key.flags};
        // Only the depth and coverage state is wanted from the description, so no device, shaders
        // or layout are passed.
        const Tarq::RasterPipelineDesc state = Tarq::rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, key, {});
        // Bits 20 and 21 of omH equal to 2, as in 0x200000, select copying. The uber pipeline is
        // then picked with depth test and depth write off, whatever the key's other bits say.
        const bool copy = ((call.key.omH >> 20) & 3) == 2;
        if (path == RasterPath::Uber) {
            pipelines.push_back(
                p.uber->getPipeline(state.depthTest && !copy, state.depthWrite && !copy, state.coverageAdd));
        } else {
            // Compiled on the first draw with this key and reused by later ones, in a table per
            // precision. It is built with the uber pipeline's layout, so both paths accept the
            // same descriptor sets and push constants.
            std::unique_ptr<Tarq::RasterShader> &specialised = p.specialised[key.hash()];
            if (specialised == nullptr) {
                specialised = std::make_unique<Tarq::RasterShader>(device, key, p.uber->pipelineLayout.get(),
                                                                   RenderShaderFormat::SPIRV, RenderMultisampling(),
                                                                   compiler, templates);
            }
            pipelines.push_back(specialised->pipeline.get());
        }
    }
    const RenderPipelineLayout *layout = p.uber->pipelineLayout.get();

    list->begin();
    {
        std::vector<RenderTextureBarrier> toCopy;
        for (const auto &t : textures) {
            toCopy.push_back({t.get(), RenderTextureLayout::COPY_DEST});
        }
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, toCopy.data(), uint32_t(toCopy.size()));
        for (size_t i = 0; i < tileTextures.size(); i++) {
            const TileTexture &t = tileTextures[i];
            list->copyTextureRegion(RenderTextureCopyLocation::Subresource(textures[2 * i].get()),
                                    RenderTextureCopyLocation::PlacedFootprint(textureUploads[2 * i].get(),
                                                                               RenderFormat::R8_UINT, 4096, 1, 1, 4096));
            // The decoded rows were packed without gaps, so the row length in the buffer is the
            // texture's width.
            list->copyTextureRegion(RenderTextureCopyLocation::Subresource(textures[2 * i + 1].get()),
                                    RenderTextureCopyLocation::PlacedFootprint(textureUploads[2 * i + 1].get(),
                                                                               RenderFormat::R8G8B8A8_UNORM, t.width,
                                                                               t.height, 1, t.width));
        }
        std::vector<RenderTextureBarrier> toRead;
        for (const auto &t : textures) {
            toRead.push_back({t.get(), RenderTextureLayout::SHADER_READ});
        }
        toRead.push_back({colorImage.get(), RenderTextureLayout::SHADER_READ});
        // The background goes to a writable layout first, because it gets its contents from a
        // clear and not from an upload. It turns readable only after that clear.
        toRead.push_back({background.get(), RenderTextureLayout::DEPTH_WRITE});
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toRead.data(), uint32_t(toRead.size()));
    }
    list->setFramebuffer(backgroundFramebuffer.get());
    list->clearDepth(true, false, f.backgroundDepth, 0);
    // The background has to leave the framebuffer before the next barrier changes its layout.
    list->setFramebuffer(nullptr);
    RenderTextureBarrier toDraw[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                     {depth.get(), RenderTextureLayout::DEPTH_WRITE},
                                     {background.get(), RenderTextureLayout::DEPTH_READ}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 3);
    list->setFramebuffer(framebuffer.get());
    // The fixture's memory colour fills the target, so it is what the first call blends with.
    // Later calls meet what the earlier ones left.
    list->clearColor(0, RenderColor{f.memory[0], f.memory[1], f.memory[2], f.memory[3]});
    // The depth test starts from the same stored depth that decal reads.
    list->clearDepth(true, false, f.backgroundDepth, 0);
    const RenderViewport viewport = {0, 0, float(W), float(H), 0, 1};
    const RenderRect scissor = {0, 0, int32_t(W), int32_t(H)};
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);
    list->setGraphicsPipelineLayout(layout);
    list->setGraphicsDescriptorSet(common.descriptorSet.get(), 0);
    list->setGraphicsDescriptorSet(framebufferSet.descriptorSet.get(), 3);
    const RenderVertexBufferView views[] = {{positionBuffer.get(), uint32_t(positions.size() * 4)},
                                            {uvBuffer.get(), uint32_t(uvs.size() * 4)},
                                            {colorBuffer.get(), uint32_t(colors.size() * 4)}};
    // Strides in bytes for four position floats, two texture coordinates and four shade channels,
    // as the vertex loop pushed them.
    const RenderInputSlot slots[] = {{0, 16}, {1, 8}, {2, 16}};
    list->setVertexBuffers(0, views, 3, slots);
    for (uint32_t c = 0; c < callCount; c++) {
        // Sets 1 and 2 change with the call's page, while sets 0 and 3 were bound once for all
        // calls.
        list->setGraphicsDescriptorSet(textureSets[callPage[c]]->descriptorSet.get(), 1);
        list->setGraphicsDescriptorSet(tmemSets[callPage[c]]->descriptorSet.get(), 2);
        list->setPipeline(pipelines[c]);
        RasterConstants constants;
        // Counts calls without the decoys, as the index records have none in front; the record it
        // finds then points past them.
        constants.renderIndex = c;
        // The counts include the decoys: two of them and three calls make 5 key records.
        constants.callRecordCount = uint32_t(keys.size());
        constants.tileRecordCount = uint32_t(rdpTiles.size());
        list->setGraphicsPushConstants(0, &constants);
        list->drawInstanced(vertexCount[c], 1, firstVertex[c], 0);
        // Draws the call's vertices again with the fixed post-blend pipelines, 0 and then 1,
        // before the next call starts. The loop sets the pipeline anew for each call, so nothing
        // carries over.
        if (postBlend == PostBlend::AddThenSubtract) {
            list->setPipeline(p.uber->getPostBlendPipeline(0));
            list->drawInstanced(vertexCount[c], 1, firstVertex[c], 0);
            list->setPipeline(p.uber->getPostBlendPipeline(1));
            list->drawInstanced(vertexCount[c], 1, firstVertex[c], 0);
        } else if (postBlend == PostBlend::Negative) {
            list->setPipeline(p.uber->getPostBlendPipeline(2));
            list->drawInstanced(vertexCount[c], 1, firstVertex[c], 0);
        }
    }
    list->setFramebuffer(nullptr);
    RenderTextureBarrier toRead = {target.get(), RenderTextureLayout::COPY_SOURCE};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
    // Rows are written W pixels apart with no padding, which the flat pixel index in the read loop
    // depends on.
    list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), format, W, H, 1, W),
                            RenderTextureCopyLocation::Subresource(target.get()));
    list->end();
    const RenderCommandList *lists[] = {list.get()};
    queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
    // Nothing may be read back or released before this returns: the buffers, textures and sets are
    // locals that the GPU uses until then, and the next drawing records into the same list.
    queue->waitForCommandFence(fence.get());

    RasterImage image;
    image.width = W;
    image.height = H;
    image.pixels.resize(size_t(W) * H);
    const uint8_t *bytes = static_cast<const uint8_t *>(readback->map());
    for (size_t i = 0; i < image.pixels.size(); i++) {
        for (int c = 0; c < 4; c++) {
            if (high) {
                uint16_t v;
                // Pixel i starts at byte i * 8 and channel c lies 2 * c further on; the copy
                // avoids reading a 16-bit value through a byte pointer. Both formats scale to 0 to
                // 1, so 65535 here and 255 in the other branch give 1.0.
                std::memcpy(&v, bytes + i * 8 + c * 2, 2);
                image.pixels[i][c] = float(v) / 65535.0f;
            } else {
                image.pixels[i][c] = float(bytes[i * 4 + c]) / 255.0f;
            }
        }
    }
    readback->unmap();
    return image;
}

} // namespace tarq_test
