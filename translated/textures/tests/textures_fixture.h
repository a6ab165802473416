#pragma once
// What the texture tests share: RDRAM with a game heap, texture memory in the
// render state's bounds, the arrays set up as the graphics set-up does, a
// slot table with its copies and names, source headers and descriptors
// written as the asset files hold them, and one cached texture-load list
// (holding no blocks) on every record, so that a test sees which records'
// lists a call dropped.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/sections.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "display_list/display_list.h"
#include "textures/textures.h"

namespace textures_test {

using namespace translated::records;

// A TextureSourceHeader as a test writes it.
struct Header {
    std::vector<std::uint32_t> levels;  // level addresses, the rest 0
    std::uint32_t palette_source = 0xFFFF;
    std::string name = "texture";
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t level_count = 1;
    std::uint8_t shift = 0;
    std::uint16_t flags = 0;
    std::array<std::uint8_t, 4> key{};
};

class TexturesTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t heap_first = 0x80400000u;
    static constexpr std::uint32_t heap_end = 0x80480000u;
    static constexpr std::uint32_t memory_first = 0x80300000u;
    static constexpr std::uint32_t memory_end = 0x80340000u;
    // The tests' texels, colours, names, headers and descriptors.
    static constexpr std::uint32_t data_first = 0x80500000u;
    static constexpr std::uint32_t slot_table = 0x80190000u;
    static constexpr std::uint32_t copies_table = 0x80191000u;
    static constexpr std::uint32_t names_table = 0x80192000u;
    static constexpr std::uint32_t load_cache_area = 0x80194000u;
    static constexpr float reset_value = 1.5f;

    void SetUp() override {
        RdramTest::SetUp();
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_first, heap_end});
        call(func_80002550);
        set_memory(memory_first, memory_end);
        write_float(descriptor_reset_float, reset_value);
    }

    void set_memory(std::uint32_t first, std::uint32_t end) {
        write_u32(RenderState::at(RenderState::texture_memory), first);
        write_u32(RenderState::at(RenderState::texture_memory_end), end);
    }

    void set_up_memory(std::uint32_t records = 8, std::uint32_t palettes = 8) {
        set_args({records, palettes});
        call(func_80018A80);
        write_u32(load_cache_pool, load_cache_area);
        call(func_8001C4CC);
        mark_lists();
    }

    // One list entry on every record, the rest of the pool free.
    void mark_lists() {
        call(func_8001C4CC);
        const std::uint32_t records = read_u16(texture_image_count);
        for (std::uint32_t i = 0; i < records && i < 512; ++i) {
            set_args({i});
            call(func_8001DB30);
            ASSERT_NE(v0(), 0u);
            write_u16(v0() + TextureLoadCacheEntry::record, static_cast<std::uint16_t>(i));
            write_u32(v0() + TextureLoadCacheEntry::block, 0);
        }
    }

    // The records whose list mark_lists() put there is gone, in index order.
    std::vector<std::uint32_t> dropped_lists() const {
        std::vector<std::uint32_t> out;
        const std::uint32_t records = read_u16(texture_image_count);
        for (std::uint32_t i = 0; i < records && i < 512; ++i) {
            if (read_u32(read_u32(load_cache_heads) + 4 * i) == 0) out.push_back(i);
        }
        return out;
    }

    void set_up_slots(std::uint32_t count, bool keep_copies = true, bool keep_names = true) {
        write_u16(texture_slot_count, static_cast<std::uint16_t>(count));
        write_u32(texture_slots, slot_table);
        for (std::uint32_t i = 0; i < count; ++i) write_u32(slot_table + 4 * i, 0);
        write_u32(slot_descriptor_copies, keep_copies ? copies_table : 0);
        write_u32(slot_names, keep_names ? names_table : 0);
    }

    // RDRAM of the test's own, 16-byte aligned plus `misalign`.
    std::uint32_t place(std::size_t bytes, std::uint32_t misalign = 0) {
        data_next = ((data_next + 15) & ~15u) + misalign;
        const std::uint32_t at = data_next;
        data_next += static_cast<std::uint32_t>(bytes);
        return at;
    }
    std::uint32_t place_bytes(const std::vector<std::uint8_t>& bytes, std::uint32_t misalign = 0) {
        const std::uint32_t at = place(bytes.size() + 16, misalign);
        write_bytes(at, bytes);
        return at;
    }
    std::uint32_t place_name(const std::string& name) {
        const std::uint32_t at = place(name.size() + 1);
        write_cstring(at, name);
        return at;
    }

    std::uint32_t write_header(const Header& h) {
        const std::uint32_t at = place(TextureSourceHeader::size);
        for (std::uint32_t i = 0; i < TextureSourceHeader::level_slots; ++i) {
            write_u32(at + 4 * i, i < h.levels.size() ? h.levels[i] : 0);
        }
        write_u32(at + TextureSourceHeader::palette_source, h.palette_source);
        write_u32(at + TextureSourceHeader::name_address, place_name(h.name));
        write_u16(at + TextureSourceHeader::width, h.width);
        write_u16(at + TextureSourceHeader::height, h.height);
        write_u8(at + TextureSourceHeader::level_count, h.level_count);
        write_u8(at + TextureSourceHeader::second_image_shift, h.shift);
        write_u16(at + TextureSourceHeader::flags, h.flags);
        write_bytes(at + TextureSourceHeader::colour_key, h.key.data(), 4);
        return at;
    }

    // The loader with a header's fields, as a slot fill passes them.
    std::uint32_t load(std::uint32_t header, std::uint32_t reload = TextureSlot::none) {
        set_args({header, read_u32(header + TextureSourceHeader::palette_source),
                  read_u16(header + TextureSourceHeader::width), read_u16(header + TextureSourceHeader::height)});
        set_stack_arg(0, read_u16(header + TextureSourceHeader::flags));
        set_stack_arg(1, read_u8(header + TextureSourceHeader::level_count));
        set_stack_arg(2, read_u8(header + TextureSourceHeader::second_image_shift));
        set_stack_arg(3, reload);
        set_stack_arg(4, header + TextureSourceHeader::colour_key);
        set_stack_arg(5, read_u32(header + TextureSourceHeader::name_address));
        call(func_8001A19C);
        return v0();
    }
    std::uint32_t load(const Header& h) { return load(write_header(h)); }

    // A format-1 image of 16 x rows texels, byte i = seed + i: 16 x rows
    // bytes in texture memory.
    std::uint32_t load_plain(const std::string& name, std::uint16_t rows, std::uint8_t seed) {
        std::vector<std::uint8_t> texels(16u * rows);
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(seed + i);
        Header h;
        h.levels = {place_bytes(texels)};
        h.name = name;
        h.width = 16;
        h.height = rows;
        h.flags = TexelFormat::index_8;
        return load(h);
    }

    std::uint32_t record(std::uint32_t i) const {
        return read_u32(texture_image_records) + TextureImageRecord::size * i;
    }
    std::uint16_t record_u16(std::uint32_t i, std::uint32_t field) const { return read_u16(record(i) + field); }
    std::uint32_t data_of(std::uint32_t i) const { return read_u32(record(i) + TextureImageRecord::data_address); }
    std::uint32_t size_of(std::uint32_t i) const { return record_u16(i, TextureImageRecord::byte_size); }
    std::vector<std::uint8_t> texels_of(std::uint32_t i) const { return read_bytes(data_of(i), size_of(i)); }
    std::uint32_t image_cursor() const { return read_u32(texture_image_cursor); }
    std::uint32_t palettes_cursor() const { return read_u32(palette_cursor); }
    std::uint32_t palette_address(std::uint32_t id) const { return read_u32(read_u32(palette_slots) + 4 * id); }
    std::vector<std::uint8_t> memory() const { return read_bytes(memory_first, memory_end - memory_first); }

    std::uint32_t slot(std::uint32_t i) const { return slot_table + TextureSlot::size * i; }

    // A descriptor with the given flags and name; the drawing parameters a
    // recognisable pattern.
    std::uint32_t write_descriptor(std::uint16_t flags, const std::string& name, std::uint16_t record = 0) {
        const std::uint32_t at = place(TextureDescriptor::size);
        for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) write_u8(at + i, static_cast<std::uint8_t>(0xA0 + i));
        write_u16(at + TextureDescriptor::flags, flags);
        write_u16(at + TextureDescriptor::record, record);
        std::vector<std::uint8_t> padded(TextureDescriptor::name_size, 0);
        std::copy(name.begin(), name.end(), padded.begin());
        write_bytes(at + TextureDescriptor::name, padded);
        return at;
    }

    // func_8001CAB8 with the arguments of a fill.
    std::uint32_t fill(std::uint32_t slot_index, std::uint32_t descriptor, std::uint32_t header, bool reset = false,
                       bool in_place = false) {
        set_args({slot_index, descriptor, header, reset ? 1u : 0u});
        set_stack_arg(0, in_place ? 1u : 0u);
        call(func_8001CAB8);
        return v0();
    }

    std::uint32_t data_next = data_first;
};

}  // namespace textures_test
