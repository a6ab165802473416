/*
 * Lets mods create, show and destroy textures through functions that read their arguments from the
 * emulated registers. Creation copies the mod's bytes out of RDRAM, takes a fresh id and queues
 * the image under a name built from that id. Image views and destruction rebuild the same name
 * from the id, so the name is the only link between a mod's number and the picture. The set of
 * live ids is shared between threads under one mutex.
 */
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "ui/ui_api.h"
#include "ui/ui_host.h"
#include "ui_api_args.h"
#include "ui_context.h"
#include "vantor/exports.h"
#include "widgets.h"

namespace vantorui {

namespace {

constexpr const char* source_file = "src/ui/ui_api_images.cpp";

// Guards the counter and the set below.
std::mutex mod_texture_mutex;
std::uint32_t next_mod_texture_id = 0;
// Ids handed out and not yet destroyed; an id leaves the set once, which is how a second destroy
// is caught.
std::unordered_set<std::uint32_t> mod_texture_ids;
// Reused by every texture a thread creates; the image queue copies it.
thread_local std::vector<std::uint8_t> mod_texture_bytes;

using mod_args::arg;

std::string mod_texture_name(std::uint32_t id) { return "?/mod_api/" + std::to_string(id); }

std::uint32_t allocate_mod_texture_id() {
    std::lock_guard lock(mod_texture_mutex);
    const std::uint32_t id = next_mod_texture_id++;
    mod_texture_ids.insert(id);
    return id;
}

// Copies the mod's bytes into this thread's buffer; fatal, before an id is
// taken, when the run does not lie inside RDRAM.
void copy_from_rdram(std::uint8_t* rdram, std::uint32_t address, std::uint64_t size, const char* function) {
    // An empty run skips the range check, so with size 0 any address is accepted and the buffer
    // just becomes empty.
    if (size != 0 && !mips::in_rdram(mips::sx32(address), size)) {
        mod_args::fail(
            std::string("Fatal error in mod - ") + function + " was given bytes that do not lie inside RDRAM",
            source_file, function, __LINE__);
    }
    mod_texture_bytes.resize(size);
    mod_args::read_bytes(rdram, address, mod_texture_bytes.data(), size);
}

void vantorui_create_texture_rgba32(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "vantorui_create_texture_rgba32";
    const auto width = static_cast<std::int32_t>(arg(ctx, 1));
    const auto height = static_cast<std::int32_t>(arg(ctx, 2));
    // Refused before the size is computed: cast to 64 bits unsigned, a width of -1 would become
    // 2^64 - 1.
    if (width < 0 || height < 0) {
        mod_args::fail("Fatal error in mod - vantorui_create_texture_rgba32 was given a negative width or height",
                       source_file, name, __LINE__);
    }
    // In 64 bits: 32-bit sizes wrap to a short copy of a huge picture.
    const std::uint64_t size = std::uint64_t(width) * std::uint64_t(height) * 4;
    // A 256 by 128 picture needs 256 * 128 * 4 = 131072 readable bytes from a0.
    copy_from_rdram(rdram, arg(ctx, 0), size, name);
    const std::uint32_t id = allocate_mod_texture_id();
    queue_image_from_pixels(mod_texture_name(id), mod_texture_bytes, width, height);
    mod_args::set_v0(ctx, id);
}

// Takes an image file's bytes at a0 with their length in a1; no width or height is passed on.
void vantorui_create_texture_image_bytes(std::uint8_t* rdram, RegisterContext* ctx) {
    copy_from_rdram(rdram, arg(ctx, 0), arg(ctx, 1), "vantorui_create_texture_image_bytes");
    const std::uint32_t id = allocate_mod_texture_id();
    queue_image_from_bytes(mod_texture_name(id), mod_texture_bytes);
    mod_args::set_v0(ctx, id);
}

void release_texture(std::uint8_t*, RegisterContext* ctx) {
    const std::uint32_t id = arg(ctx, 0);
    const std::string name = mod_texture_name(id);
    std::unique_lock lock(mod_texture_mutex);
    if (mod_texture_ids.erase(id) == 0) {
        // Unlocked first because fail shows its text before ending the program, and other threads
        // would wait on the mutex meanwhile.
        lock.unlock();
        mod_args::fail("Fatal error in mod - attempted to destroy texture that doesn't exist!", source_file,
                       "release_texture", __LINE__);
    }
    (void)release_image(name);
}

void vantorui_create_imageview(std::uint8_t*, RegisterContext* ctx) {
    const ContextId context{arg(ctx, 0)};
    Element* parent = mod_args::parent(context, arg(ctx, 1), "vantorui_create_imageview");
    // The context takes ownership of the view; the raw pointer is used only to return its id,
    // which vantorui_set_imageview_texture accepts as a0.
    Image* image = context.add(std::make_unique<Image>(parent, mod_texture_name(arg(ctx, 2))));
    mod_args::set_v0(ctx, image->resource_id.id);
}

void vantorui_set_imageview_texture(std::uint8_t*, RegisterContext* ctx) {
    Element& element = mod_args::element(arg(ctx, 0), "Fatal error in mod - attempted to set texture of non-element",
                                         "vantorui_set_imageview_texture", __LINE__, source_file);
    // What `Image::set_src` sets; on an element that is no image view it is
    // an attribute nothing reads.
    element.set_attribute("src", mod_texture_name(arg(ctx, 1)));
}

}  // namespace

// Mods find these functions by the strings given here, so release_texture is reached as
// vantorui_destroy_texture.
void register_ui_image_exports() {
    vantor::add_runtime_export("vantorui_create_texture_rgba32", vantorui_create_texture_rgba32);
    vantor::add_runtime_export("vantorui_create_texture_image_bytes", vantorui_create_texture_image_bytes);
    vantor::add_runtime_export("vantorui_destroy_texture", release_texture);
    vantor::add_runtime_export("vantorui_create_imageview", vantorui_create_imageview);
    vantor::add_runtime_export("vantorui_set_imageview_texture", vantorui_set_imageview_texture);
}

}  // namespace vantorui
