/*
 * Records the UI engine's geometry into a command list and keeps the buffers and textures behind
 * it. A frame runs from start, which maps the vertex and index buffers and sets the pipeline,
 * through render_geometry, which appends to them, to end, which unmaps them. With 8 samples the
 * draws go to a multisample target that end resolves and lays over the caller's framebuffer;
 * otherwise they go to the framebuffer the list already has bound. Textures are uploaded apart
 * from this, by a copy list that is run and waited for at once. Replaced buffers and released
 * textures are kept until the next start.
 */
#include "ui_render_interface.h"

#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "strov/descriptor_builders.h"
#include "tarq/image_upload.h"
#include "ui_draw_pixel.h"
#include "ui_draw_vertex.h"

namespace vantorui {

using namespace strov;

namespace {

constexpr std::uint32_t vertex_bytes = sizeof(uiengine::Vertex);
constexpr std::uint32_t initial_vertex_buffer_size = 10240;
constexpr std::uint32_t initial_index_buffer_size = 4096;
constexpr std::uint32_t blit_vertex_count = 3;
// Past this a geometry buffer would not fit its 32-bit size.
constexpr std::uint64_t largest_geometry_buffer = std::numeric_limits<std::uint32_t>::max() / 3 * 2;

// The side limit when a device reports none.
constexpr std::uint32_t fallback_texture_side = 16384;

// Pushed from offset 0 to the vertex stage before each draw: 16 floats of matrix and 2 of
// translation, 64 + 8 = 72 bytes. The pipeline layout takes its size from here, and the vertex
// shader has to agree with the field order.
struct PushConstants {
    float transform[16];
    float translation[2];
};
static_assert(sizeof(PushConstants) == 72);

// The multiples of 5, indices 0, 5, 10 and 15, are the diagonal of a 4 x 4 matrix.
void set_identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Column-major product a × b.
void multiply(const float* a, const float* b, float* out) {
    // The product is built aside, so out may be the same array as a or b. Element (row, column)
    // sits at column * 4 + row, which puts a translation along x at index 12.
    float r[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            r[column * 4 + row] = sum;
        }
    }
    std::memcpy(out, r, sizeof(r));
}

// An image waiting for upload, owning its bytes so that the caller's memory is not needed later.
// Width and height count only for kind 1; for kind 0 they are queued as 0 and the upload itself
// reports the size.
struct ImageFromBytes {
    std::int32_t kind = 0;  // 0: file bytes, 1: RGBA8 pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Filled from the front during a frame: used is the next free byte, size the capacity. A null
// mapped means there is no mapping to undo, which grow, end and the destructor rely on.
struct UploadBuffer {
    std::unique_ptr<RenderBuffer> buffer;
    std::uint32_t size = 0;
    std::uint32_t used = 0;
    std::uint8_t* mapped = nullptr;
    std::uint32_t usage = RenderBufferFlag::NONE;
    // All the frame asked for, in this buffer and those it outgrew.
    std::uint64_t frame_bytes = 0;
};

// The set refers to the texture, so it is declared after it and destroyed first. shader_read stays
// false until the first draw with the texture records its layout barrier.
struct TextureEntry {
    std::unique_ptr<RenderTexture> texture;
    std::unique_ptr<RenderDescriptorSet> set;
    bool shader_read = false;
};

}  // namespace

std::uint64_t staging_row_pitch(std::uint32_t width) {
    // Rounds a row of 4-byte pixels up to a multiple of 256 bytes: width 64 gives 256, while width
    // 65 has 260 bytes and gives 512. The arithmetic is 64-bit, so a large width does not wrap.
    return (std::uint64_t{width} * 4 + 255) & ~std::uint64_t{255};
}

// Only image_queue_ is built for use from several threads. The other members have no lock, so
// calls that touch them must not overlap.
class RmlRenderInterface_Tarq_impl final : public uiengine::RenderInterface {
public:
    RmlRenderInterface_Tarq_impl(strov::RenderInterface* render_interface, RenderDevice* device);
    ~RmlRenderInterface_Tarq_impl() override;

    void render_geometry(const uiengine::Vertex* vertices, int vertex_count, const std::uint32_t* indices, int index_count,
                         uiengine::TextureHandle texture, float translate_x, float translate_y) override;
    void enable_scissor_region(bool enable) override { scissor_enabled_ = enable; }
    void set_scissor_region(int x, int y, int width, int height) override {
        scissor_x_ = x;
        scissor_y_ = y;
        scissor_width_ = width;
        scissor_height_ = height;
    }
    bool load_texture(uiengine::TextureHandle& handle, int& width, int& height, std::string_view source) override;
    bool generate_texture(uiengine::TextureHandle& handle, const std::uint8_t* rgba, int width, int height) override;
    void release_texture(uiengine::TextureHandle handle) override;
    void set_transform(const float* matrix) override;

    void start(RenderCommandList* command_list, int width, int height);
    void end(RenderCommandList* command_list, RenderFramebuffer* framebuffer);
    void queue_image(ImageFromBytes image) { image_queue_.enqueue(std::move(image)); }
    RmlRenderInterface_Tarq::Stats stats() const;

private:
    bool upload_texture(uiengine::TextureHandle handle, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
    bool ensure_builtin_texture(uiengine::TextureHandle handle);
    void insert_texture(uiengine::TextureHandle handle, std::unique_ptr<RenderTexture> texture);
    void run_copy_list();
    bool reserve(UploadBuffer& upload, std::uint64_t bytes);
    // Replaces the buffer by one half as large again as `needed`; the old
    // one is retired.
    bool grow(UploadBuffer& upload, std::uint64_t needed);
    std::unique_ptr<RenderBuffer> create_upload_buffer(std::uint64_t size, std::uint32_t usage);
    std::uint32_t max_texture_side() const;
    void build_frame_targets(int width, int height);
    // One line for each kind of fault, however often it recurs.
    void log_once(bool& said, const char* text);

    strov::RenderInterface* interface_;
    RenderDevice* device_;
    int scissor_x_ = 0, scissor_y_ = 0, scissor_width_ = 0, scissor_height_ = 0;
    int window_width_ = 0, window_height_ = 0;
    // The value 8 is what selects the multisample path in the constructor, start and end;
    // otherwise the default count stays.
    RenderMultisampling multisampling_;
    // mvp_ is projection_ times transform_ and has to be rebuilt when either changes, as start and
    // set_transform do.
    float projection_[16];
    float transform_[16];
    float mvp_[16];
    std::unordered_map<uiengine::TextureHandle, TextureEntry> textures_;
    // Counts upwards and a released handle is not given out again, so an old handle cannot come to
    // name a newer texture.
    uiengine::TextureHandle next_texture_handle_ = 2;
    UploadBuffer vertex_upload_, index_upload_;
    std::unique_ptr<RenderSampler> sampler_;
    std::unique_ptr<RenderShader> vertex_shader_, pixel_shader_;
    std::unique_ptr<RenderDescriptorSet> global_set_;
    DescriptorSetBuilder global_set_layout_;
    DescriptorSetBuilder texture_set_layout_;
    std::uint32_t texture_range_index_ = 0;
    std::unique_ptr<RenderPipelineLayout> pipeline_layout_;
    std::unique_ptr<RenderPipeline> pipeline_, pipeline_msaa_;
    // Lays the resolved picture over the frame. What the multisample target
    // holds is already multiplied by its alpha, so it is added as it is:
    // blending it by its alpha again would darken every translucent pixel
    // against what the single-sample path draws.
    std::unique_ptr<RenderPipeline> pipeline_blit_;
    std::unique_ptr<RenderTexture> msaa_target_, resolve_target_;
    std::unique_ptr<RenderFramebuffer> msaa_framebuffer_;
    std::unique_ptr<RenderDescriptorSet> resolve_set_;
    std::unique_ptr<RenderBuffer> blit_vertices_;
    std::unique_ptr<RenderCommandQueue> copy_queue_;
    std::unique_ptr<RenderCommandList> copy_list_;
    std::unique_ptr<RenderCommandFence> copy_fence_;
    std::unique_ptr<RenderBuffer> staging_;
    std::uint64_t staging_size_ = 0;
    // Borrowed from the caller from start to end, not owned.
    RenderCommandList* command_list_ = nullptr;
    bool scissor_enabled_ = false;
    std::vector<std::unique_ptr<RenderBuffer>> retired_buffers_;
    std::vector<TextureEntry> retired_textures_;
    moodycamel::ConcurrentQueue<ImageFromBytes> image_queue_{1024};
    // Keeps an image's source after its upload, so the engine can release the texture and load the
    // same name again. A later image of the same name replaces the earlier one for loads still to
    // come.
    std::unordered_map<std::string, ImageFromBytes> images_;

    // Set at the end of the constructor, once the objects it tests exist. While false, start opens
    // no frame and upload_texture leaves the copy objects alone, which may be null then.
    bool draws_ = false;
    // The frame has pixels to draw into.
    bool frame_open_ = false;
    int target_width_ = 0, target_height_ = 0;
    std::uint64_t buffer_regrowths_ = 0;
    bool said_unknown_handle_ = false;
    bool said_bad_geometry_ = false;
    bool said_texture_too_large_ = false;
};

RmlRenderInterface_Tarq_impl::RmlRenderInterface_Tarq_impl(strov::RenderInterface* render_interface, RenderDevice* device)
    : interface_(render_interface), device_(device) {
    set_identity(projection_);
    set_identity(transform_);
    set_identity(mvp_);
    // The support value is a bit mask in which the bit worth 8 stands for 8 samples.
    if ((device_->getSampleCountsSupported(RenderFormat::B8G8R8A8_UNORM) & 8) != 0) multisampling_.sampleCount = 8;

    vertex_upload_ = {create_upload_buffer(initial_vertex_buffer_size, RenderBufferFlag::VERTEX),
                      initial_vertex_buffer_size, 0, nullptr, RenderBufferFlag::VERTEX};
    index_upload_ = {create_upload_buffer(initial_index_buffer_size, RenderBufferFlag::INDEX), initial_index_buffer_size, 0,
                     nullptr, RenderBufferFlag::INDEX};

    RenderSamplerDesc sampler;
    sampler.minFilter = RenderFilter::LINEAR;
    sampler.magFilter = RenderFilter::LINEAR;
    sampler.mipmapMode = RenderMipmapMode::LINEAR;
    sampler.addressU = sampler.addressV = sampler.addressW = RenderTextureAddressMode::CLAMP;
    sampler.mipLODBias = 0.0f;
    sampler.maxAnisotropy = 16;
    sampler.anisotropyEnabled = false;
    sampler.comparisonFunc = RenderComparisonFunction::NEVER;
    sampler.comparisonEnabled = false;
    sampler.borderColor = RenderBorderColor::OPAQUE_BLACK;
    sampler.minLOD = 0.0f;
    sampler.maxLOD = std::numeric_limits<float>::max();
    sampler_ = device_->createSampler(sampler);

    copy_queue_ = device_->createCommandQueue(RenderCommandListType::COPY);
    copy_list_ = copy_queue_ != nullptr ? copy_queue_->createCommandList() : nullptr;
    copy_fence_ = device_->createCommandFence();

    // Only SPIR-V programs can be built here; on any other format the UI
    // stays blank rather than handing the device a blob it cannot read.
    if (interface_->getCapabilities().shaderFormat != RenderShaderFormat::SPIRV) {
        std::fprintf(stderr, "[aesk] The UI has no shader programs for this graphics API and draws nothing.\n");
        // draws_ is still false here, so no frame opens and load_texture answers with the
        // transparent texture.
        return;
    }
    vertex_shader_ = device_->createShader(uiDrawVertexShader, sizeof(uiDrawVertexShader), "VSMain", RenderShaderFormat::SPIRV);
    pixel_shader_ = device_->createShader(uiDrawPixelShader, sizeof(uiDrawPixelShader), "PSMain", RenderShaderFormat::SPIRV);

    const RenderSampler* samplers[] = {sampler_.get()};
    global_set_layout_.begin();
    global_set_layout_.addImmutableSampler(1, samplers);
    global_set_layout_.end();
    global_set_ = device_->createDescriptorSet(global_set_layout_.descriptorSetDesc);
    texture_set_layout_.begin();
    texture_range_index_ = texture_set_layout_.addTexture(2);
    texture_set_layout_.end();

    PipelineLayoutBuilder layout;
    layout.begin(false, true);
    layout.addPushConstant(0, 0, sizeof(PushConstants), RenderShaderStageFlag::VERTEX);
    // The order of these two calls gives the set numbers: 0 for the sampler, 1 for the texture.
    // The sampler set is bound once per frame while set 1 changes from draw to draw, so swapping
    // them would break the setGraphicsDescriptorSet calls.
    layout.addDescriptorSet(global_set_layout_);
    layout.addDescriptorSet(texture_set_layout_);
    layout.end();
    pipeline_layout_ = device_->createPipelineLayout(layout.layoutDesc);

    const RenderInputSlot slot = {0, vertex_bytes, RenderInputSlotClassification::PER_VERTEX_DATA};
    // The last number is the byte offset inside uiengine::Vertex: two position floats at 0, four
    // color bytes at 8, two texture coordinate floats at 12. They must follow any change to that
    // struct.
    const RenderInputElement elements[] = {
        {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
        {"COLOR", 0, 1, RenderFormat::R8G8B8A8_UNORM, 0, 8},
        {"TEXCOORD", 0, 2, RenderFormat::R32G32_FLOAT, 0, 12},
    };
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = pipeline_layout_.get();
    desc.vertexShader = vertex_shader_.get();
    desc.pixelShader = pixel_shader_.get();
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = RenderCullMode::NONE;
    desc.depthClipEnabled = false;
    desc.depthEnabled = false;
    desc.depthWriteEnabled = false;
    desc.stencilEnabled = false;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = RenderFormat::B8G8R8A8_UNORM;
    RenderBlendDesc& blend = desc.renderTargetBlend[0];
    blend.blendEnabled = true;
    blend.srcBlend = RenderBlend::SRC_ALPHA;
    blend.dstBlend = RenderBlend::INV_SRC_ALPHA;
    blend.blendOp = RenderBlendOperation::ADD;
    // Alpha is added unweighted so that the multisample target ends up holding real coverage: a
    // draw of alpha 0.5 over the cleared target leaves 0.5, where SRC_ALPHA would leave 0.25. The
    // blit later weighs the frame behind the UI by that value.
    blend.srcBlendAlpha = RenderBlend::ONE;
    blend.dstBlendAlpha = RenderBlend::INV_SRC_ALPHA;
    blend.blendOpAlpha = RenderBlendOperation::ADD;
    blend.renderTargetWriteMask = RenderColorWriteEnable::ALL;
    desc.logicOpEnabled = false;
    desc.alphaToCoverageEnabled = false;
    desc.inputSlots = &slot;
    desc.inputSlotsCount = 1;
    desc.inputElements = elements;
    desc.inputElementsCount = 3;
    pipeline_ = device_->createGraphicsPipeline(desc);

    if (multisampling_.sampleCount == 8) {
        // Copied before the sample count goes into desc, so the blit pipeline keeps the default
        // count of the caller's framebuffer. White at alpha 0.5 is held in the target as 0.5; over
        // a background of 0.2 the blit gives 0.5 + 0.2 * 0.5 = 0.6, the same as drawing it
        // directly.
        RenderGraphicsPipelineDesc over = desc;
        over.renderTargetBlend[0].srcBlend = RenderBlend::ONE;
        pipeline_blit_ = device_->createGraphicsPipeline(over);
        desc.multisampling = multisampling_;
        pipeline_msaa_ = device_->createGraphicsPipeline(desc);
        resolve_set_ = device_->createDescriptorSet(texture_set_layout_.descriptorSetDesc);
        // One triangle over the whole target, its texture coordinates 0..1
        // across the screen.
        const uiengine::Vertex blit[blit_vertex_count] = {
            {-1.0f, 1.0f, 255, 255, 255, 255, 0.0f, 0.0f},
            {-1.0f, -3.0f, 255, 255, 255, 255, 0.0f, 2.0f},
            {3.0f, 1.0f, 255, 255, 255, 255, 2.0f, 0.0f},
        };
        blit_vertices_ = create_upload_buffer(sizeof(blit), RenderBufferFlag::VERTEX);
        if (void* mapped = blit_vertices_ != nullptr ? blit_vertices_->map() : nullptr) {
            std::memcpy(mapped, blit, sizeof(blit));
            blit_vertices_->unmap();
        }
    }
    // The multisample objects are required only when 8 samples are in use, so a device without
    // that support still draws.
    draws_ = pipeline_ != nullptr && global_set_ != nullptr && copy_list_ != nullptr && copy_fence_ != nullptr &&
             vertex_upload_.buffer != nullptr && index_upload_.buffer != nullptr &&
             (multisampling_.sampleCount != 8 || (pipeline_msaa_ != nullptr && pipeline_blit_ != nullptr && resolve_set_ != nullptr && blit_vertices_ != nullptr));
}

// A mapping is left here only when the object goes away between start and end.
RmlRenderInterface_Tarq_impl::~RmlRenderInterface_Tarq_impl() {
    if (vertex_upload_.mapped != nullptr) vertex_upload_.buffer->unmap();
    if (index_upload_.mapped != nullptr) index_upload_.buffer->unmap();
}

std::unique_ptr<RenderBuffer> RmlRenderInterface_Tarq_impl::create_upload_buffer(std::uint64_t size, std::uint32_t usage) {
    return device_->createBuffer(RenderBufferDesc::UploadBuffer(size, usage));
}

std::uint32_t RmlRenderInterface_Tarq_impl::max_texture_side() const {
    const std::uint32_t side = device_->getCapabilities().maxTextureDimension2D;
    return side != 0 ? side : fallback_texture_side;
}

void RmlRenderInterface_Tarq_impl::log_once(bool& said, const char* text) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "[aesk] %s\n", text);
}

void RmlRenderInterface_Tarq_impl::build_frame_targets(int width, int height) {
    // The framebuffer goes first because it refers to msaa_target_. If a creation below fails,
    // msaa_framebuffer_ stays null; start then closes the frame and tries to build the targets
    // again at the next one, even at an unchanged size.
    msaa_framebuffer_.reset();
    msaa_target_.reset();
    resolve_target_.reset();
    RenderTextureDesc desc = RenderTextureDesc::Texture2D(std::uint32_t(width), std::uint32_t(height), 1,
                                                          RenderFormat::B8G8R8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    desc.committed = true;
    // Created before the sample count is set, so this texture is single-sample and the next one
    // multisample. Size and format are shared, as the resolve from one to the other needs.
    resolve_target_ = device_->createTexture(desc);
    desc.multisampling = multisampling_;
    msaa_target_ = device_->createTexture(desc);
    if (resolve_target_ == nullptr || msaa_target_ == nullptr) return;
    const RenderTexture* colors[] = {msaa_target_.get()};
    RenderFramebufferDesc framebuffer;
    framebuffer.colorAttachments = colors;
    framebuffer.colorAttachmentsCount = 1;
    msaa_framebuffer_ = device_->createFramebuffer(framebuffer);
    resolve_set_->setTexture(0, resolve_target_.get(), RenderTextureLayout::SHADER_READ);
}

void RmlRenderInterface_Tarq_impl::start(RenderCommandList* command_list, int width, int height) {
    // The caller must not begin a frame while the GPU still runs the previous one: besides freeing
    // what was retired, start lets the geometry buffers be overwritten from byte 0.
    command_list_ = command_list;
    // What the last frame may still have read has finished by now.
    retired_buffers_.clear();
    retired_textures_.clear();
    // A closed frame makes render_geometry return at once and leaves end nothing to resolve. A
    // width or height of 0 stops here, ahead of the divisions by them below.
    frame_open_ = draws_ && command_list != nullptr && width > 0 && height > 0;
    if (!frame_open_) return;

    const bool msaa = multisampling_.sampleCount == 8;
    if (msaa) {
        if (width != target_width_ || height != target_height_ || msaa_framebuffer_ == nullptr) {
            build_frame_targets(width, height);
            target_width_ = width;
            target_height_ = height;
        }
        if (msaa_framebuffer_ == nullptr) {
            frame_open_ = false;
            return;
        }
        command_list->setPipeline(pipeline_msaa_.get());
    } else {
        command_list->setPipeline(pipeline_.get());
    }
    // The pipeline, its layout and set 0 are recorded once per frame; render_geometry relies on
    // them and binds only what differs between draws.
    command_list->setGraphicsPipelineLayout(pipeline_layout_.get());
    command_list->setGraphicsDescriptorSet(global_set_.get(), 0);

    window_width_ = width;
    window_height_ = height;
    set_identity(projection_);
    // Maps pixels counted from the top left to clip space. At 1920 x 1080, x = 960 gives 960 * 2 /
    // 1920 - 1 = 0, and y = 1080 gives -2 + 1 = -1, the bottom edge. Depth is scaled by 0.0001, so
    // a z of 1000 coming out of a transform becomes 0.1.
    projection_[0] = 2.0f / float(width);
    projection_[5] = -2.0f / float(height);
    projection_[10] = 0.0001f;
    projection_[12] = -1.0f;
    projection_[13] = 1.0f;
    multiply(projection_, transform_, mvp_);

    for (UploadBuffer* upload : {&vertex_upload_, &index_upload_}) {
        // frame_bytes still holds the last frame's demand and is cleared only after the size
        // check. With an index buffer of 4096 bytes and 10000 asked for, grow makes one of 15000
        // and maps it. When growing is not needed, or fails, the present buffer is mapped instead.
        upload->used = 0;
        // A frame that outgrew the buffer sizes it for the whole of the
        // next one: growing draw by draw alone leaves it short of a
        // frame's worth for several frames.
        if (upload->frame_bytes <= upload->size || !grow(*upload, upload->frame_bytes)) {
            upload->mapped = static_cast<std::uint8_t*>(upload->buffer->map());
        }
        upload->frame_bytes = 0;
    }
    if (msaa) {
        // After an earlier frame the target is still in the layout end left it in for the resolve,
        // so it has to be moved back before drawing. Clearing to zero alpha lets the frame behind
        // show wherever the UI draws nothing.
        const RenderTextureBarrier to_color = {msaa_target_.get(), RenderTextureLayout::COLOR_WRITE};
        command_list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &to_color, 1);
        command_list->setFramebuffer(msaa_framebuffer_.get());
        command_list->clearColor(0, {0.0f, 0.0f, 0.0f, 0.0f});
    }
}

bool RmlRenderInterface_Tarq_impl::reserve(UploadBuffer& upload, std::uint64_t bytes) {
    // Only makes room; the caller advances used after writing. Refused bytes are not added to
    // frame_bytes, so they do not enlarge the next frame's buffer.
    if (upload.used + bytes > upload.size && !grow(upload, upload.used + bytes)) return false;
    upload.frame_bytes += bytes;
    return true;
}

bool RmlRenderInterface_Tarq_impl::grow(UploadBuffer& upload, std::uint64_t needed) {
    // needed includes the bytes already used, although the new buffer starts empty: with 4000 used
    // and 1000 more wanted, needed is 5000 and the new buffer 7500. The members change only once
    // the new buffer exists and is mapped, so after a failure the old one remains in use.
    const std::uint64_t grown = needed + needed / 2;
    if (grown > largest_geometry_buffer) return false;
    std::unique_ptr<RenderBuffer> buffer = create_upload_buffer(grown, upload.usage);
    auto* mapped = buffer != nullptr ? static_cast<std::uint8_t*>(buffer->map()) : nullptr;
    if (mapped == nullptr) return false;
    // Earlier draws of this frame still read the old one.
    if (upload.mapped != nullptr) upload.buffer->unmap();
    retired_buffers_.push_back(std::move(upload.buffer));
    upload.buffer = std::move(buffer);
    upload.mapped = mapped;
    upload.size = std::uint32_t(grown);
    // Nothing is copied over: draws recorded earlier hold views on the retired buffer, which keeps
    // their data.
    upload.used = 0;
    ++buffer_regrowths_;
    return true;
}

void RmlRenderInterface_Tarq_impl::render_geometry(const uiengine::Vertex* vertices, int vertex_count,
                                                   const std::uint32_t* indices, int index_count,
                                                   uiengine::TextureHandle texture, float translate_x, float translate_y) {
    if (!frame_open_ || vertex_count <= 0 || index_count <= 0) return;
    // Checked before anything grows: counts the buffers can hold, and no
    // index past the vertices the GPU would otherwise read beyond.
    const std::uint64_t vertex_size = std::uint64_t(vertex_count) * vertex_bytes;
    const std::uint64_t index_size = std::uint64_t(index_count) * sizeof(std::uint32_t);
    bool fits = vertices != nullptr && indices != nullptr && vertex_size <= largest_geometry_buffer &&
                index_size <= largest_geometry_buffer;
    // One index out of range drops the whole draw: with 4 vertices only 0 to 3 pass. A null
    // pointer has already made fits false, so the loop does not read through it.
    for (int i = 0; fits && i < index_count; ++i) fits = indices[i] < std::uint32_t(vertex_count);
    if (!fits) {
        log_once(said_bad_geometry_, "The UI dropped geometry whose sizes or indices do not fit its vertices.");
        return;
    }
    // Built-in textures are made at first use, which waits for a copy. If that fails the draw is
    // left out before it takes any buffer space.
    if (texture <= uiengine::transparent_texture && !ensure_builtin_texture(texture)) return;
    if (!reserve(vertex_upload_, vertex_size) || !reserve(index_upload_, index_size)) {
        log_once(said_bad_geometry_, "The UI dropped geometry larger than its buffers can grow.");
        return;
    }
    // The offsets are read only after both reserve calls. Growing swaps the buffer and sets used
    // back to 0, so an offset taken earlier would belong to the retired buffer.
    const std::uint32_t vertex_offset = vertex_upload_.used;
    const std::uint32_t index_offset = index_upload_.used;
    std::memcpy(vertex_upload_.mapped + vertex_offset, vertices, vertex_size);
    std::memcpy(index_upload_.mapped + index_offset, indices, index_size);
    vertex_upload_.used += std::uint32_t(vertex_size);
    index_upload_.used += std::uint32_t(index_size);

    RenderCommandList* list = command_list_;
    const RenderViewport viewport = {0.0f, 0.0f, float(window_width_), float(window_height_), 0.0f, 1.0f};
    list->setViewports(&viewport, 1);
    RenderRect scissor = {0, 0, window_width_, window_height_};
    if (scissor_enabled_) {
        // Kept inside the target: the device takes no rectangle beyond it.
        const std::int64_t right = std::int64_t(scissor_x_) + scissor_width_;
        const std::int64_t bottom = std::int64_t(scissor_y_) + scissor_height_;
        // The right and bottom edges come from the unclamped origin, so x = -10 with width 50
        // covers 0 to 40, not 0 to 50. Their lower bound is the clamped left or top, which turns a
        // negative size into an empty rectangle. An empty one skips the draw, though its bytes
        // stay used in the buffers.
        scissor.left = std::clamp(scissor_x_, 0, window_width_);
        scissor.top = std::clamp(scissor_y_, 0, window_height_);
        scissor.right = int(std::clamp<std::int64_t>(right, scissor.left, window_width_));
        scissor.bottom = int(std::clamp<std::int64_t>(bottom, scissor.top, window_height_));
        if (scissor.right == scissor.left || scissor.bottom == scissor.top) return;
    }
    list->setScissors(&scissor, 1);

    // Both views begin at this draw's own data, so its indices count from its own first vertex and
    // the draw call passes 0 for start index and base vertex. After a first draw of 4 vertices and
    // 6 indices, the next has an index offset of 24 and a vertex offset of 4 * vertex_bytes.
    const RenderIndexBufferView index_view = {{index_upload_.buffer.get(), index_offset}, std::uint32_t(index_size),
                                              RenderFormat::R32_UINT};
    list->setIndexBuffer(&index_view);
    const RenderVertexBufferView vertex_view = {{vertex_upload_.buffer.get(), vertex_offset}, std::uint32_t(vertex_size)};
    const RenderInputSlot slot = {0, vertex_bytes, RenderInputSlotClassification::PER_VERTEX_DATA};
    list->setVertexBuffers(0, &vertex_view, 1, &slot);

    auto found = textures_.find(texture);
    if (found == textures_.end()) {
        // The engine passes only handles given out here; anything else is
        // drawn plain rather than with a stale texture.
        log_once(said_unknown_handle_, "The UI drew with a texture it does not have; it is drawn white.");
        if (!ensure_builtin_texture(uiengine::white_texture)) return;
        // Looked up again because creating the white texture may have inserted into the map, which
        // can invalidate the iterator.
        found = textures_.find(uiengine::white_texture);
    }
    TextureEntry& entry = found->second;
    // One barrier is enough for the texture's whole life, since this class does not write to it
    // again after the upload.
    if (!entry.shader_read) {
        const RenderTextureBarrier to_read = {entry.texture.get(), RenderTextureLayout::SHADER_READ};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &to_read, 1);
        entry.shader_read = true;
    }
    list->setGraphicsDescriptorSet(entry.set.get(), 1);

    PushConstants constants;
    // Pushed with each draw because set_transform may change mvp_ between two of them.
    std::memcpy(constants.transform, mvp_, sizeof(mvp_));
    constants.translation[0] = translate_x;
    constants.translation[1] = translate_y;
    list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
    list->drawIndexedInstanced(std::uint32_t(index_count), 1, 0, 0, 0);
}

bool RmlRenderInterface_Tarq_impl::ensure_builtin_texture(uiengine::TextureHandle handle) {
    if (textures_.count(handle) != 0) return true;
    // All four bytes of either value are equal, so reading them as RGBA does not depend on the
    // machine's byte order.
    const std::uint32_t pixel = handle == uiengine::white_texture ? 0xFFFFFFFFu : 0x00000000u;
    return upload_texture(handle, reinterpret_cast<const std::uint8_t*>(&pixel), 1, 1);
}

// Submits the copy list, which must have been ended, and blocks until the GPU has run it. That
// wait is what lets the single copy list and the staging buffer be used again right away, and
// load_texture free its upload buffer.
void RmlRenderInterface_Tarq_impl::run_copy_list() {
    const RenderCommandList* lists[] = {copy_list_.get()};
    copy_queue_->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, copy_fence_.get());
    copy_queue_->waitForCommandFence(copy_fence_.get());
}

// Takes ownership of the texture and gives it a descriptor set of its own. The set is filled
// before the move, while the parameter still holds the pointer. An entry already stored under the
// handle would be kept, as emplace does not replace.
void RmlRenderInterface_Tarq_impl::insert_texture(uiengine::TextureHandle handle, std::unique_ptr<RenderTexture> texture) {
    TextureEntry entry;
    entry.set = device_->createDescriptorSet(texture_set_layout_.descriptorSetDesc);
    entry.set->setTexture(texture_range_index_, texture.get(), RenderTextureLayout::SHADER_READ);
    entry.texture = std::move(texture);
    textures_.emplace(handle, std::move(entry));
}

bool RmlRenderInterface_Tarq_impl::upload_texture(uiengine::TextureHandle handle, const std::uint8_t* rgba,
                                                  std::uint32_t width, std::uint32_t height) {
    if (!draws_) return false;
    if (width > max_texture_side() || height > max_texture_side()) {
        log_once(said_texture_too_large_, "The UI was given a texture larger than the device takes; it has none.");
        return false;
    }
    std::unique_ptr<RenderTexture> texture =
        device_->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8G8B8A8_UNORM));
    if (texture == nullptr) return false;

    const std::uint64_t pitch = staging_row_pitch(width);
    const std::uint64_t needed = pitch * height;
    // The staging buffer is kept between uploads and only replaced by a larger one: a 65 x 10
    // texture needs 512 * 10 = 5120 bytes and gets 7680. The old one can be freed at once because
    // no copy is still running.
    if (staging_size_ < needed) {
        staging_.reset();
        staging_size_ = needed * 3 / 2;
        staging_ = create_upload_buffer(staging_size_, RenderBufferFlag::NONE);
    }
    auto* mapped = staging_ != nullptr ? static_cast<std::uint8_t*>(staging_->map()) : nullptr;
    if (mapped == nullptr) {
        // With the size back at 0 the next upload creates a buffer again instead of counting on
        // one that is gone.
        staging_.reset();
        staging_size_ = 0;
        return false;
    }
    const std::uint64_t row = std::uint64_t(width) * 4;
    if (row == pitch) {
        std::memcpy(mapped, rgba, needed);
    } else {
        // Source rows are packed while staging rows start pitch bytes apart: at width 65, each 260
        // bytes land 512 bytes after the row before.
        for (std::uint32_t y = 0; y < height; ++y) std::memcpy(mapped + y * pitch, rgba + y * row, row);
    }
    staging_->unmap();

    copy_list_->begin();
    const RenderTextureBarrier to_copy = {texture.get(), RenderTextureLayout::COPY_DEST};
    copy_list_->barriers(RenderBarrierStage::COPY, nullptr, 0, &to_copy, 1);
    // The footprint takes its row length in pixels, hence pitch / 4: 128 for the 512-byte rows of
    // a texture 65 wide.
    copy_list_->copyTextureRegion(
        RenderTextureCopyLocation::Subresource(texture.get()),
        RenderTextureCopyLocation::PlacedFootprint(staging_.get(), RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                                   std::uint32_t(pitch / 4)));
    copy_list_->end();
    run_copy_list();
    if (textures_.count(handle) == 0) insert_texture(handle, std::move(texture));
    return true;
}

bool RmlRenderInterface_Tarq_impl::generate_texture(uiengine::TextureHandle& handle, const std::uint8_t* rgba, int width,
                                                    int height) {
    // An image without pixels is no failure: it gets the shared white texture and no handle of its
    // own.
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        handle = uiengine::white_texture;
        return true;
    }
    // The number is spent even when the upload fails; no entry exists for it then, and a draw with
    // it falls back to white.
    handle = next_texture_handle_++;
    return upload_texture(handle, rgba, std::uint32_t(width), std::uint32_t(height));
}

bool RmlRenderInterface_Tarq_impl::load_texture(uiengine::TextureHandle& handle, int& width, int& height,
                                                std::string_view source) {
    ImageFromBytes queued;
    // Queued images enter images_ only here, so the map itself is not touched by the threads that
    // queue. An image must be queued before the engine asks for its name. The name is copied first
    // because queued is moved from in the next statement.
    while (image_queue_.try_dequeue(queued)) {
        std::string name = queued.name;
        images_[std::move(name)] = std::move(queued);
    }
    const auto found = images_.find(std::string(source));
    if (found == images_.end() || !draws_) {
        // An unknown name counts as a loaded 1 x 1 image, not as a failure, and the transparent
        // texture leaves nothing visible.
        handle = uiengine::transparent_texture;
        width = height = 1;
        return true;
    }
    const ImageFromBytes& image = found->second;
    if (image.kind == 1) {
        // Pixels from a mod: sizes it cannot have, or bytes that are not
        // exactly its rows, would make the upload read past them.
        const bool sized = image.width > 0 && image.height > 0 && std::uint32_t(image.width) <= max_texture_side() &&
                           std::uint32_t(image.height) <= max_texture_side() &&
                           image.bytes.size() == std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
        // A 2 x 3 image, for example, passes only with exactly 24 bytes.
        if (!sized) {
            std::fprintf(stderr,
                         "[aesk] The UI image \"%s\" is %d x %d pixels in %zu bytes, which do not make an image; it is "
                         "drawn transparent.\n",
                         image.name.c_str(), image.width, image.height, image.bytes.size());
            handle = uiengine::transparent_texture;
            width = height = 1;
            return true;
        }
    }

    // Holds the source bytes of the recorded copy, so it has to outlive run_copy_list.
    std::unique_ptr<RenderBuffer> upload_buffer;
    copy_list_->begin();
    Tarq::UploadedImage uploaded =
        image.kind == 0 ? Tarq::uploadImageFile(device_, copy_list_.get(), image.bytes.data(), image.bytes.size(), upload_buffer)
                        : Tarq::uploadImagePixels(device_, copy_list_.get(), image.bytes.data(), std::uint32_t(image.width),
                                                  std::uint32_t(image.height), std::uint32_t(image.width) * 4, upload_buffer);
    copy_list_->end();
    run_copy_list();
    upload_buffer.reset();
    // On failure the handle and sizes are left untouched and no handle number is spent.
    if (uploaded.texture == nullptr) return false;
    handle = next_texture_handle_++;
    width = int(uploaded.width);
    height = int(uploaded.height);
    insert_texture(handle, std::move(uploaded.texture));
    return true;
}

void RmlRenderInterface_Tarq_impl::release_texture(uiengine::TextureHandle handle) {
    // The built-in textures are shared between draws and stay for the life of this object.
    if (handle <= uiengine::transparent_texture) return;
    auto found = textures_.find(handle);
    // A second release of the same handle ends here and does nothing.
    if (found == textures_.end()) return;
    // A list already recorded, or submitted and still running, may sample it.
    retired_textures_.push_back(std::move(found->second));
    textures_.erase(found);
}

// The transform stays in force across frames until it is replaced; null puts the identity back.
// Draws already recorded keep the matrix they pushed.
void RmlRenderInterface_Tarq_impl::set_transform(const float* matrix) {
    if (matrix != nullptr) {
        std::memcpy(transform_, matrix, sizeof(transform_));
    } else {
        set_identity(transform_);
    }
    multiply(projection_, transform_, mvp_);
}

void RmlRenderInterface_Tarq_impl::end(RenderCommandList* command_list, RenderFramebuffer* framebuffer) {
    if (frame_open_ && multisampling_.sampleCount == 8) {
        // Each barrier has to precede the step that needs its layout: both textures for the
        // resolve, then the resolved one for sampling by the blit.
        RenderTextureBarrier to_resolve[] = {{msaa_target_.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                             {resolve_target_.get(), RenderTextureLayout::RESOLVE_DEST}};
        command_list->barriers(RenderBarrierStage::COPY, nullptr, 0, to_resolve, 2);
        command_list->resolveTexture(resolve_target_.get(), msaa_target_.get());
        const RenderTextureBarrier to_read = {resolve_target_.get(), RenderTextureLayout::SHADER_READ};
        command_list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &to_read, 1);
        // From here on the list draws into the caller's framebuffer. Viewport and scissor are set
        // anew because the last draw may have left a narrowed scissor, or there may have been no
        // draw to set them.
        command_list->setFramebuffer(framebuffer);
        command_list->setPipeline(pipeline_blit_.get());
        command_list->setGraphicsPipelineLayout(pipeline_layout_.get());
        command_list->setGraphicsDescriptorSet(global_set_.get(), 0);
        command_list->setGraphicsDescriptorSet(resolve_set_.get(), 1);
        const RenderViewport viewport = {0.0f, 0.0f, float(window_width_), float(window_height_), 0.0f, 1.0f};
        command_list->setViewports(&viewport, 1);
        const RenderRect scissor = {0, 0, window_width_, window_height_};
        command_list->setScissors(&scissor, 1);
        const RenderVertexBufferView view = {{blit_vertices_.get(), 0}, blit_vertex_count * vertex_bytes};
        const RenderInputSlot slot = {0, vertex_bytes, RenderInputSlotClassification::PER_VERTEX_DATA};
        command_list->setVertexBuffers(0, &view, 1, &slot);
        // The blit vertices are already in clip space, so they take the identity and a zero
        // translation.
        PushConstants constants = {};
        set_identity(constants.transform);
        command_list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
        command_list->drawInstanced(blit_vertex_count, 1, 0, 0);
    }
    // Runs for a closed frame too, where both pointers are normally null. Clearing them keeps the
    // next start, or the destructor, from unmapping twice.
    for (UploadBuffer* upload : {&vertex_upload_, &index_upload_}) {
        if (upload->mapped != nullptr) upload->buffer->unmap();
        upload->mapped = nullptr;
    }
    frame_open_ = false;
    command_list_ = nullptr;
}

// The retired counts show what is waiting for the next start, and buffer_regrowths adds up both
// geometry buffers since construction.
RmlRenderInterface_Tarq::Stats RmlRenderInterface_Tarq_impl::stats() const {
    RmlRenderInterface_Tarq::Stats s;
    s.sample_count = multisampling_.sampleCount;
    s.vertex_buffer_size = vertex_upload_.size;
    s.index_buffer_size = index_upload_.size;
    s.staging_size = staging_size_;
    s.buffer_regrowths = buffer_regrowths_;
    s.textures = textures_.size();
    s.retired_buffers = retired_buffers_.size();
    s.retired_textures = retired_textures_.size();
    s.draws = draws_;
    return s;
}

// Defined here, where the class behind impl_ is complete.
RmlRenderInterface_Tarq::RmlRenderInterface_Tarq() = default;
RmlRenderInterface_Tarq::~RmlRenderInterface_Tarq() = default;

// The old object goes before the new one is made, so the two do not hold device resources
// together. Its texture handles, its queued images and the pointer from get_rml_interface end with
// it.
void RmlRenderInterface_Tarq::init(strov::RenderInterface* render_interface, RenderDevice* device) {
    impl_.reset();
    impl_ = std::make_unique<RmlRenderInterface_Tarq_impl>(render_interface, device);
}

// Null before init; the result stays owned here and is valid until the next init.
uiengine::RenderInterface* RmlRenderInterface_Tarq::get_rml_interface() {
    return impl_.get();
}

void RmlRenderInterface_Tarq::start(RenderCommandList* command_list, int width, int height) {
    if (impl_) impl_->start(command_list, width, height);
}

void RmlRenderInterface_Tarq::end(RenderCommandList* command_list, RenderFramebuffer* framebuffer) {
    if (impl_) impl_->end(command_list, framebuffer);
}

// An image queued before init is dropped.
void RmlRenderInterface_Tarq::queue_image_from_bytes(const std::string& name, std::vector<std::uint8_t> bytes) {
    if (impl_) impl_->queue_image({0, 0, 0, name, std::move(bytes)});
}

// Expects 4 bytes a pixel and rows without padding. The sizes are not checked here but when
// load_texture meets the name.
void RmlRenderInterface_Tarq::queue_image_from_pixels(const std::string& name, std::vector<std::uint8_t> pixels, int width,
                                                      int height) {
    if (impl_) impl_->queue_image({1, width, height, name, std::move(pixels)});
}

RmlRenderInterface_Tarq::Stats RmlRenderInterface_Tarq::stats() const {
    return impl_ ? impl_->stats() : Stats{};
}

}  // namespace vantorui
