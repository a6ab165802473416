#pragma once
// What the tests of the texture-load commands and their cached lists share:
// the block pool of the graphics tests, image records and palettes planted
// where texture memory keeps them, the game's two texture-mode tables with
// plausible one- and two-cycle entries, and the commands a binding wrote,
// read back through the list checker.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

#include "display_list/tests/display_list_support.h"
#include "records/texture_loads.h"
#include "records/textures.h"
#include "textures/textures.h"

namespace translated::records::commands {
// Commands as failures print them.
inline void PrintTo(const Words& w, std::ostream* os) {
    char text[32];
    std::snprintf(text, sizeof text, "{%08X %08X}", w.w0, w.w1);
    *os << text;
}
}  // namespace translated::records::commands

namespace textures_load_test {

using namespace display_list_test;

struct RecordSpec {
    std::uint16_t flags = 2;  // format code and bits
    std::uint8_t levels = 1;
    std::uint8_t shift = 0;
    std::uint16_t width = 32;
    std::uint16_t height = 32;
    std::uint32_t data = 0x80300000u;
    std::uint16_t palette = PaletteSlots::none;
};

// The planted table's command of mode value `mode`.
inline cmd::Words mode_command(std::uint32_t mode) { return cmd::render_mode(0x00500000u | mode << 3); }

class LoadTest : public DisplayListTest {
protected:
    static constexpr std::uint32_t records_array = 0x80190000u;
    static constexpr std::uint32_t palettes_array = 0x80191000u;
    static constexpr std::uint32_t pool_area = 0x80192000u;  // 512 entries, 0x3000 bytes
    static constexpr std::uint32_t palette_colours = 0x80340000u;
    static constexpr std::uint32_t record_count = 16;

    void SetUp() override {
        DisplayListTest::SetUp();
        thread_pool(64);
        write_u16(texture_image_count, record_count);
        write_u32(texture_image_records, records_array);
        write_u32(load_cache_heads, heads_array);
        write_u16(palette_slot_count, 4);
        write_u32(palette_slots, palettes_array);
        for (std::uint32_t i = 0; i < record_count; ++i) write_u16(record(i) + TextureImageRecord::flags, 0);
        for (std::uint32_t i = 0; i < 4; ++i) write_u32(palettes_array + 4 * i, palette_colours + 0x200 * i);
        write_u32(load_cache_pool, pool_area);
        call(func_8001C4CC);
        plant_mode_tables();
        write_u8(texture_mode_byte, 0);
        write_u8(texture_alpha_compare, 0);
    }

    static constexpr std::uint32_t record(std::uint32_t i) { return records_array + TextureImageRecord::size * i; }

    void plant_record(std::uint32_t i, const RecordSpec& r) {
        write_u16(record(i) + TextureImageRecord::flags, r.flags);
        write_u8(record(i) + TextureImageRecord::level_count, r.levels);
        write_u8(record(i) + TextureImageRecord::second_image_shift, r.shift);
        write_u16(record(i) + TextureImageRecord::width, r.width);
        write_u16(record(i) + TextureImageRecord::height, r.height);
        write_u32(record(i) + TextureImageRecord::data_address, r.data);
        write_u16(record(i) + TextureImageRecord::palette_id, r.palette);
    }

    // Mode bytes: two-cycle for the mip-mapped values, one-cycle otherwise.
    // Command i is a render mode carrying i.
    void plant_mode_tables() {
        for (std::uint32_t i = 0; i < TextureModeTables::mode_byte_count; ++i) {
            const bool two = (i & TextureModeValue::levels) != 0;
            write_u8(TextureModeTables::mode_bytes + i, two ? 2 : 1);
        }
        for (std::uint32_t i = 0; i < TextureModeTables::command_count; ++i) {
            write_words(TextureModeTables::commands + 8 * i, {mode_command(i).w0, mode_command(i).w1});
        }
    }

    // A main block opened as the frame's list would open it.
    std::uint32_t open_main() {
        call(func_80008338);
        return v0();
    }

    // The commands written from `first` up to the end command that the test
    // adds at `end`, links followed (the end itself left out).
    std::vector<Command> written(std::uint32_t first, std::uint32_t end) {
        write_words(end, {cmd::end_list().w0, cmd::end_list().w1});
        std::vector<Command> out = walk_list(cmd::list_reference(first));
        if (!out.empty()) out.pop_back();
        return out;
    }

    // func_8001C104 on a fresh main block: its commands and the mode byte it
    // handed back.
    struct SetUpResult {
        std::vector<Command> commands;
        std::uint32_t mode_out;
    };
    SetUpResult texture_set_up(std::uint32_t index, std::uint32_t mode_word) {
        const std::uint32_t wp = open_main();
        write_u8(mode_out_byte, 0xEE);
        set_args({wp, index, mode_word, mode_out_byte});
        call(func_8001C104);
        return {written(wp, v0()), read_u8(mode_out_byte)};
    }
    static constexpr std::uint32_t mode_out_byte = 0x80195000u;

    // Binds through func_8001C8C4 at wp; v0 is the pointer after it.
    std::uint32_t bind(std::uint32_t wp, std::uint32_t index, std::uint32_t mode_word) {
        set_args({wp, index, mode_word});
        call(func_8001C8C4);
        return v0();
    }
};

inline std::vector<cmd::Words> first_words(const std::vector<Command>& commands) {
    std::vector<cmd::Words> out;
    for (const Command& c : commands) out.push_back(c.first_two());
    return out;
}

}  // namespace textures_load_test
