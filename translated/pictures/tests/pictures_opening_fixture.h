#pragma once
// Pictures opened from a fixture cartridge on game threads: the picture
// decoder's fixture (its archive, the file system, the overlay's decoder
// tables), texture memory and a slot table set up as the graphics set-up
// does, the picture routines' names and formats planted, and the decoder's
// own tiles of a file as the reference a texture is compared with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/game_data.h"
#include "picture_decoder/tests/picture_decoder_fixture.h"
#include "pictures/pictures.h"
#include "records/pictures.h"
#include "records/render_state.h"
#include "records/texture_load_cache.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "records/textures.h"
#include "textures/textures.h"

namespace pictures_test {

using namespace translated::records;

using picture_test::Bytes;

class OpeningTest : public picture_test::PictureTest {
protected:
    static constexpr std::uint32_t memory_first = 0x80300000u, memory_end = 0x80380000u;
    static constexpr std::uint32_t slot_table = 0x80580000u, copies_table = 0x80581000u;
    static constexpr std::uint32_t names_table = 0x80582000u, load_cache_area = 0x80584000u;
    static constexpr std::uint32_t record_at = 0x80570000u;     // a build record
    static constexpr std::uint32_t reference_at = 0x80571000u;  // a reference texture's records and pixels
    static constexpr std::uint32_t slots = 96;
    static constexpr float opened_scale = 1.5f, built_scale = 2.5f;

    void SetUp() override {
        PictureTest::SetUp();
        sdk_test::plant_format_image(rdram);
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        translated::testing::plant(rdram, {float_datum(PictureImageData::opened_scale, opened_scale, "a scale no other field holds"),
                                           float_datum(PictureImageData::built_scale, built_scale, "a scale no other field holds")});
        plant_name(rdram, PictureImageData::name_format, "pics/%s");
        plant_name(rdram, PictureImageData::tile_format, "%d");
        plant_name(rdram, PictureImageData::mask_suffix, ".mask");
        write_bytes(PictureImageData::first_name, std::vector<std::uint8_t>{'p', '?', 0, 0, 0, 0});
        write_bytes(PictureImageData::second_name, std::vector<std::uint8_t>{'t', '?', 0, 0, 0, 0, 0});
    }

    // On the game thread, for a screen that fades out: the front end's fade
    // picture as its set-up leaves it (a descriptor and sprite at the given
    // places, no fade running), a quarter of the way at least each frame at
    // the frame step's shortest 1/120.
    void plant_fade(std::uint32_t picture, std::uint32_t sprite) {
        write_u32(FadeOverlay::descriptor, picture);
        write_u32(picture + PictureDescriptor::sprite, sprite);
        write_u32(FadeOverlay::active, 0);
        translated::testing::plant(rdram, translated::testing::fade_values());
    }

    // On the game thread: texture memory, its records and the slot table.
    void set_up_textures() {
        write_u32(RenderState::at(RenderState::texture_memory), memory_first);
        write_u32(RenderState::at(RenderState::texture_memory_end), memory_end);
        call_v0(func_80018A80, {slots, 8});
        write_u32(load_cache_pool, load_cache_area);
        call_v0(func_8001C4CC, {});
        write_u16(texture_slot_count, slots);
        write_u32(texture_slots, slot_table);
        for (std::uint32_t i = 0; i < slots; ++i) write_u32(slot_table + TextureSlot::size * i, 0);
        write_u32(slot_descriptor_copies, copies_table);
        write_u32(slot_names, names_table);
    }

    std::uint32_t call_with_stack(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                                  std::initializer_list<std::uint32_t> stack) {
        set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
        return v0();
    }

    std::uint32_t record_of(std::uint32_t handle) const {
        return read_u16(slot_table + TextureSlot::size * handle + TextureSlot::record);
    }
    std::uint32_t image_record(std::uint32_t handle) const {
        return read_u32(texture_image_records) + TextureImageRecord::size * record_of(handle);
    }
    Bytes texels(std::uint32_t handle) const {
        const std::uint32_t r = image_record(handle);
        return read_bytes(read_u32(r + TextureImageRecord::data_address), read_u16(r + TextureImageRecord::byte_size));
    }
    std::string texture_name(std::uint32_t handle) const {
        return read_cstring(image_record(handle) + TextureImageRecord::name);
    }
    std::vector<std::uint16_t> ids(std::uint32_t array, std::uint32_t count) const {
        std::vector<std::uint16_t> out;
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(read_u16(array + 2 * i));
        return out;
    }
    std::vector<std::uint16_t> descriptor_ids(std::uint32_t d) const {
        return ids(read_u32(d + PictureDescriptor::texture_ids), read_u32(d + PictureDescriptor::tile_count));
    }
    std::vector<std::uint16_t> sprite_ids(std::uint32_t d) const {
        return ids(read_u32(read_u32(d + PictureDescriptor::sprite) + PictureSprite::texture_ids),
                   read_u32(d + PictureDescriptor::tile_count));
    }

    // The decoder's own tiles of a file, in tile order.
    std::vector<Bytes> decoder_tiles(const std::string& file, const picture_test::Params& p, std::uint32_t count) {
        const picture_test::Opened o = open(file, p);
        EXPECT_NE(o.state, 0u) << file;
        std::vector<Bytes> out;
        for (std::uint32_t i = 0; i < count && o.state != 0; ++i) out.push_back(tile(o.state));
        if (o.state != 0) release(o.state);
        return out;
    }

    // What texture memory holds for these pixels made a texture the way
    // the picture's tiles are: the texture routine's own layout of them.
    Bytes texture_of(const Bytes& pixels, std::uint16_t width, std::uint16_t height, std::uint16_t flags,
                     const Bytes& second = {}, const Bytes& palette = {}) {
        static std::uint32_t serial = 0;
        const std::uint32_t header = reference_at, image = reference_at + 0x40, name = reference_at + 0x80;
        const std::uint32_t data = reference_at + 0x100, second_data = data + 0x4000;
        for (std::uint32_t i = 0; i < 0x100; ++i) write_u8(reference_at + i, 0);
        const std::string n = "ref" + std::to_string(serial++);
        write_cstring(header + TextureDescriptor::name, n);
        write_cstring(name, n);
        write_bytes(data, pixels);
        write_bytes(second_data, second);
        write_u32(image + TextureSourceHeader::level_data, data);
        if (!second.empty()) write_u32(image + TextureSourceHeader::second_image_data, second_data);
        write_u32(image + TextureSourceHeader::name_address, name);
        write_u32(image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette);
        if (!palette.empty()) {
            write_bytes(data + 0x2000, palette);
            write_u32(image + TextureSourceHeader::palette_source, data + 0x2000);
        }
        write_u16(image + TextureSourceHeader::width, width);
        write_u16(image + TextureSourceHeader::height, height);
        write_u8(image + TextureSourceHeader::level_count, 1);
        write_u8(image + TextureSourceHeader::second_image_shift, second.empty() ? 0 : 1);
        write_u16(image + TextureSourceHeader::flags, flags);
        const std::uint32_t h = call_v0(func_8001D284, {header, image, 0});
        EXPECT_NE(h, TextureSlot::none);
        return h == TextureSlot::none ? Bytes{} : texels(h);
    }
};

}  // namespace pictures_test
