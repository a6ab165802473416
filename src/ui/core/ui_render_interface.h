#pragma once
// The UI drawn with the renderer's own device into the renderer's present
// command list: the engine's geometry alpha-blended over the frame (through
// an 8-sample target resolved at the end where the device has 8 samples),
// textures the engine generates (glyph atlases) and images queued by name
// from any thread (mods' thumbnails and pictures), kept by engine handle.
//
// Everything but the two queue calls runs under the UI mutex: the frame
// calls and the engine's calls on the present thread, releases also from
// other threads. Released textures and outgrown buffers are kept until the
// next frame starts, since the renderer starts a frame only once the list
// of the one before has finished on the GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "strov/render_interface.h"
#include "uiengine/render_interface.h"

namespace vantorui {

class RmlRenderInterface_Tarq_impl;

class RmlRenderInterface_Tarq {
public:
    RmlRenderInterface_Tarq();
    ~RmlRenderInterface_Tarq();
    RmlRenderInterface_Tarq(const RmlRenderInterface_Tarq&) = delete;
    RmlRenderInterface_Tarq& operator=(const RmlRenderInterface_Tarq&) = delete;

    // Builds the programs, buffers and queues on `device`, replacing what an
    // earlier call built. On an interface whose shader format has no
    // programs here (DXIL) it logs one line and draws nothing.
    void init(strov::RenderInterface* render_interface, strov::RenderDevice* device);
    // What the engine draws through; null before `init`.
    uiengine::RenderInterface* get_rml_interface();

    // Around the engine's render of one frame into `command_list`, whose
    // bound framebuffer is `width` x `height`; `end` leaves `framebuffer`
    // bound. A frame of no pixels draws nothing.
    void start(strov::RenderCommandList* command_list, int width, int height);
    void end(strov::RenderCommandList* command_list, strov::RenderFramebuffer* framebuffer);

    // Any thread, never blocking: the image the engine gets for the source
    // `name` from the next texture load on. Bytes are a PNG or DDS file;
    // pixels are `width` x `height` RGBA8 rows. Dropped before `init`.
    void queue_image_from_bytes(const std::string& name, std::vector<std::uint8_t> bytes);
    void queue_image_from_pixels(const std::string& name, std::vector<std::uint8_t> pixels, int width, int height);

    // What tests and benchmarks look at.
    struct Stats {
        std::uint32_t sample_count = 0;
        std::uint32_t vertex_buffer_size = 0;
        std::uint32_t index_buffer_size = 0;
        std::uint64_t staging_size = 0;
        // Times a geometry buffer was replaced by a larger one.
        std::uint64_t buffer_regrowths = 0;
        std::size_t textures = 0;
        std::size_t retired_buffers = 0;
        std::size_t retired_textures = 0;
        bool draws = false;
    };
    Stats stats() const;

private:
    std::unique_ptr<RmlRenderInterface_Tarq_impl> impl_;
};

// Bytes a row of `width` RGBA8 texels takes in the staging buffer: a
// multiple of 256, as texture copies read them.
std::uint64_t staging_row_pitch(std::uint32_t width);

}  // namespace vantorui
