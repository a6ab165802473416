/*
 * Prepares emulated memory for the picture routines and gives tests a short way to call them and
 * read the results. It extends the texture fixture: set-up builds memory and the slot table first,
 * then plants the two scales and three texture templates that the constructors read. A test passes
 * register and stack words through one call helper and gets v0 back, usually the address of a
 * descriptor. The other helpers follow that address to the sprite, the format record and the id
 * arrays, or a handle to its image record. Heap use can be compared before and after a call to
 * find blocks that were kept.
 */
#pragma once
// The pictures' tests: the texture tests' RDRAM (a game heap, texture
// memory, a slot table), the overlay image's templates and constants the
// routines read planted with a reason each, and calls with stack words.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "pictures/pictures.h"
#include "records/pictures.h"
#include "records/textures.h"
#include "textures/tests/textures_fixture.h"

namespace pictures_test {

using namespace translated::records;

class PicturesTest : public textures_test::TexturesTest {
protected:
    // The two scales differ, so a test can tell which constant a constructor loaded. Both are
    // exact in binary and can be compared for equality.
    static constexpr float like_scale = 1.25f, solid_scale = 0.75f;

    void SetUp() override {
        // The base set-up has to come first, since everything below writes into the memory it
        // prepares.
        TexturesTest::SetUp();
        set_up_memory(32, 8);
        set_up_slots(32);
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(PictureImageData::like_scale, like_scale, "a scale no other field holds"),
                    float_datum(PictureImageData::solid_scale, solid_scale, "a scale no other field holds")});
        // The '?' holds the place of the picture's letter. The solid constructor puts the letter
        // there, so letter 3 turns "t?tile" into "tDtile".
        write_template(PictureImageData::solid_header, PictureImageData::solid_image, "s?solid", "t?tile",
                       64, 16, TexelFormat::intensity_4);
        write_template(PictureImageData::bottom_header, PictureImageData::bottom_image, "blow", "clow",
                       64, 8, TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8);
        write_template(PictureImageData::right_header, PictureImageData::right_image, "right", "qight",
                       8, 64, TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8);
    }

    // A texture template pair as the overlay image holds one: the header's
    // name and the image's name (through its address, in the test's own
    // data), the size and format.
    void write_template(std::uint32_t header, std::uint32_t image, const std::string& name,
                        const std::string& second_name, std::uint16_t width, std::uint16_t height, std::uint16_t flags) {
        // Both records are cleared first, so that a field not set below reads as 0 and not as
        // whatever the memory held before.
        for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) write_u8(header + i, 0);
        for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) write_u8(image + i, 0);
        write_cstring(header + TextureDescriptor::name, name);
        // The header holds its name inline, but the image record holds an address, so the second
        // name needs a place of its own in memory.
        write_u32(image + TextureSourceHeader::name_address, place_name(second_name));
        write_u32(image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette);
        write_u16(image + TextureSourceHeader::width, width);
        write_u16(image + TextureSourceHeader::height, height);
        write_u8(image + TextureSourceHeader::level_count, 1);
        write_u16(image + TextureSourceHeader::flags, flags);
    }

    std::uint32_t call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                          std::initializer_list<std::uint32_t> stack = {}) {
        // Argument words go to registers and the extra words to the stack, where index 0 is the
        // fifth argument. For a routine without a result the returned v0 has no meaning, and
        // callers ignore it.
        set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
        return v0();
    }

    std::uint32_t letter_counter() const { return read_u8(PictureGlobals::letter_counter); }

    std::uint32_t sprite_of(std::uint32_t d) const { return read_u32(d + PictureDescriptor::sprite); }
    std::uint32_t format_of(std::uint32_t d) const { return read_u32(d + PictureDescriptor::format); }
    std::vector<std::uint16_t> ids(std::uint32_t array, std::uint32_t count) const {
        std::vector<std::uint16_t> out;
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(read_u16(array + 2 * i));
        return out;
    }
    std::vector<std::uint16_t> descriptor_ids(std::uint32_t d) const {
        return ids(read_u32(d + PictureDescriptor::texture_ids), read_u32(d + PictureDescriptor::tile_count));
    }
    // The length comes from the descriptor's tile count and not from the sprite's drawn grid,
    // which can be smaller. The descriptor must already have a sprite, because its address is
    // followed without a check.
    std::vector<std::uint16_t> sprite_ids(std::uint32_t d) const {
        return ids(read_u32(sprite_of(d) + PictureSprite::texture_ids), read_u32(d + PictureDescriptor::tile_count));
    }

    // The image record that a texture handle names.
    std::uint32_t record_of(std::uint32_t handle) const { return read_u16(slot(handle) + TextureSlot::record); }
    // A handle is not an address: it selects a slot, the slot holds a record index, and the index
    // leads to the image record with the name.
    std::string record_name(std::uint32_t handle) const {
        return read_cstring(record(record_of(handle)) + TextureImageRecord::name);
    }

    translated::testing::HeapUse heap() { return translated::testing::heap_use(rdram); }
};

}  // namespace pictures_test
