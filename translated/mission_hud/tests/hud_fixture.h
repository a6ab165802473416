/*
 * Extends the radar bench so tests can drive the real HUD controller through its own creation and
 * message handler. SetUp plants names, tables and floats in emulated memory, then builds a draw
 * record with an empty sprite layer and two empty lists. create_hud runs the game's creation and
 * keeps the task handle and block address, which the message and sprite helpers then use, so a
 * test calls it before them. update and draw pass the controller addresses of planted records, and
 * linked reads back the sprite chain hanging from the layer.
 */
#pragma once
// The HUD controller's bench, over the radar's: the controller's names,
// formats and layout floats planted distinct, the screen 320 x 240, the
// view model's seven quad parts, a task of the real controller made with
// the real creation, and helpers that send it its messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mission_hud/tests/radar_fixture.h"
#include "records/assets.h"
#include "records/boot_config.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "tasks/tasks.h"

namespace hud_test {

using namespace translated::records;
using H = HudBlock;
using HC = HudConstants;
using HG = HudGlobals;
using HT = HudTables;
using P = SpriteObject;
using S = ObjectStateRecord;

// The floats the frame reads, each one a test can tell from the others.
struct HudValues {
    static constexpr float tick_scale = 1.0f;  // a tick per second of frame time
    static constexpr float opacity_start = 0.5f, opacity_most = 1.0f;
    static constexpr float wipe_start = 1.0f, wipe_repeat = 0.75f, wipe_one = 1.0f;
    static constexpr float wipe_x_divisor = 64.0f, wipe_y_divisor = 32.0f;
    static constexpr float counter_one = 10.0f, counter_two_hires = 20.0f, counter_two = 30.0f, counter_divisor = 100.0f;
    static constexpr float low_ratio = 0.25f, low_scale = 4.0f, shield_one = 1.0f;
    static constexpr float pair_top = 1.0f, pair_scale = 2.0f, flash_time = 0.5f;
    // 0.3f is the one value in this struct that binary floating point cannot hold exactly, so
    // expected results built on pulse_ratio should start from this constant in float arithmetic
    // rather than from a hand-worked decimal.
    static constexpr float pulse_ratio = 0.3f, pulse_rate = 3.0f, pulse_bias = 1.0f, pulse_scale = 0.5f;
    static constexpr float flash_rate = 5.0f, flash_phase = 0.25f, flash_bias = 1.0f, flash_scale = 0.5f;
    static constexpr float flash_back_rate = 6.0f, flash_back_bias = 1.0f, flash_back_scale = 0.5f;
    static constexpr float target_time_most = 4.0f, recentre_cells = 0.5f;
};

class HudTest : public radar_test::RadarTest {
public:
    // The texts area has 0x800 bytes before frame_time_at. Gauge names take 0x00 to 0x5F of it and
    // label names 0x100 to 0x13F, so new texts must keep clear of both ranges.
    static constexpr std::uint32_t texts = scratch_start + 0xB000;   // the controller's names
    static constexpr std::uint32_t frame_time_at = scratch_start + 0xB800;
    static constexpr std::uint32_t draw_at = scratch_start + 0xB900;  // HudDrawRecord, then its layer and lists
    // The draw record and the layer get 0x40 bytes each before the next item starts; the two list
    // heads after them are single words.
    static constexpr std::uint32_t layer_at = draw_at + 0x40;
    static constexpr std::uint32_t front_list = draw_at + 0x80, back_list = draw_at + 0x84;
    // Sizes the name arrays in both plant_hud_values and add_quad_parts. The two arrays must hold
    // the same names in the same order, or the planted names no longer match the parts added to
    // the model.
    static constexpr std::uint32_t quad_parts = 7;
    static constexpr std::int32_t width = 320, height = 240;

protected:
    void SetUp() override {
        RadarTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the lines below would go on to write memory and call game code on a half-built
        // bench.
        if (HasFatalFailure()) return;
        plant_hud_values();
        // The same width and height go into the boot record as halfwords and into the sprite layer
        // as words, so both sources agree on 320 x 240.
        write_u16(BootConfig::address + BootConfig::width, width);
        write_u16(BootConfig::address + BootConfig::height, height);
        write_u16(hires_copy_a, 1);
        write_u32(game_mission_file, 0xFFFFFFFFu);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u8(GamePlayState::address + GamePlayState::weapon_mode, 2);
        write_u8(GamePlayState::address + GamePlayState::tries_left, 3);
        // Cleared before any creation so that create_hud can tell a handle stored by the game from
        // a slot that was never written.
        write_u16(HG::task_handle, no_task);
        // No model registered: the HUD's model file is not in this bench.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::buckets + 2 * b, ModelRegistry::none);
        // The list handle comes from the game's own routine, not from a planted number, so this
        // call needs the base set-up to have finished.
        write_u16(ObjectListHeads::at(HG::task_list), call_v0(func_800359C8, {0}));
        write_u32(draw_at + HudDrawRecord::layer, layer_at);
        write_u32(draw_at + HudDrawRecord::backdrop_list, front_list);
        write_u32(draw_at + HudDrawRecord::model_list, back_list);
        // A zero head means an empty layer; linked stops at once on it and returns no sprites.
        write_u32(layer_at + HudSpriteLayer::head, 0);
        write_u32(layer_at + HudSpriteLayer::width, width);
        write_u32(layer_at + HudSpriteLayer::height, height);
        write_u32(front_list, 0);
        write_u32(back_list, 0);
        keep_heap_use();
    }

    // The names (distinct texts), the tables and the floats the set-up and
    // the frame read, at the overlay's addresses.
    void plant_hud_values() {
        using V = HudValues;
        radar_test::text(rdram, HC::set_name, "hud/set");
        radar_test::text(rdram, HC::marker_name, "mark");
        radar_test::text(rdram, HC::digits_name, "hud/dg");
        radar_test::text(rdram, HC::digits_format, "d%d");
        radar_test::text(rdram, HC::label_format, "l/%s");
        radar_test::text(rdram, HC::number_format, "n/%c");
        const char* parts[quad_parts] = {"qa", "qb", "qc", "qd", "qe", "qf", "qg"};
        for (std::uint32_t k = 0; k < quad_parts; ++k) radar_test::text(rdram, HC::part_names[k], parts[k]);
        radar_test::text(rdram, HC::model_file, "hudm");
        radar_test::text(rdram, HC::model_name, "hudm");
        radar_test::text(rdram, HC::model_part, "p");
        radar_test::text(rdram, HC::bar_name, "bar");
        radar_test::text(rdram, HC::wipe_name, "wipe");
        // Each table slot holds a pointer to its text, not the text itself. Slot 5, for example,
        // points at texts + 0x50, which holds "g/5"; the 0x10 stride leaves room for the
        // terminator.
        for (std::uint32_t t = 0; t < 6; ++t) {
            radar_test::text(rdram, texts + 0x10 * t, "g/" + std::to_string(t));
            write_u32(HT::gauge_names + 4 * t, texts + 0x10 * t);
        }
        for (std::uint32_t l = 0; l < 4; ++l) {
            radar_test::text(rdram, texts + 0x100 + 0x10 * l, "lab" + std::to_string(l));
            write_u32(HT::label_names + 4 * l, texts + 0x100 + 0x10 * l);
        }
        // Entries of one table differ only in their last byte: number colours run 0x10203040 to
        // 0x10203042 and label colours 0x50607080 to 0x50607082, so a wrong index or a wrong table
        // both show in the value.
        for (std::uint32_t c = 0; c < 3; ++c) {
            write_u32(HT::number_colours + 4 * c, 0x10203040u + c);
            write_u32(HT::label_colours + 4 * c, 0x50607080u + c);
        }
        // The layout floats: 1 + their index, so every product is distinct.
        for (std::uint32_t a = HC::layout_first, i = 0; a <= HC::layout_last; a += 4, ++i) write_float(a, 1.0f + float(i));
        // The named values from here on are written after the layout loop, so they stand even
        // where an address falls inside the layout range.
        write_float(HC::radar_scale, 0.5f);
        write_float(HC::word_244, 7.5f);
        write_float(HC::opacity_start, V::opacity_start);
        write_float(HC::wipe_start, V::wipe_start);
        write_float(HC::tick_scale, V::tick_scale);
        write_float(HC::opacity_most, V::opacity_most);
        write_float(HC::counter_one, V::counter_one);
        write_float(HC::counter_two_hires, V::counter_two_hires);
        write_float(HC::counter_two, V::counter_two);
        write_float(HC::counter_divisor, V::counter_divisor);
        write_float(HC::wipe_repeat, V::wipe_repeat);
        write_float(HC::wipe_one, V::wipe_one);
        write_float(HC::wipe_x_divisor, V::wipe_x_divisor);
        write_float(HC::wipe_y_divisor, V::wipe_y_divisor);
        write_float(HC::low_ratio, V::low_ratio);
        write_float(HC::low_scale, V::low_scale);
        write_float(HC::shield_one, V::shield_one);
        write_float(HC::pair_top, V::pair_top);
        write_float(HC::pair_scale, V::pair_scale);
        write_float(HC::flash_time, V::flash_time);
        write_float(HC::pulse_ratio, V::pulse_ratio);
        write_float(HC::pulse_rate, V::pulse_rate);
        write_float(HC::pulse_bias, V::pulse_bias);
        write_float(HC::pulse_scale, V::pulse_scale);
        write_float(HC::flash_rate, V::flash_rate);
        write_float(HC::flash_phase, V::flash_phase);
        write_float(HC::flash_bias, V::flash_bias);
        write_float(HC::flash_scale, V::flash_scale);
        write_float(HC::flash_back_rate, V::flash_back_rate);
        write_float(HC::flash_back_bias, V::flash_back_bias);
        write_float(HC::flash_back_scale, V::flash_back_scale);
        // Planted after RadarTest::SetUp has run, so these two radar constants hold the HUD
        // bench's values whatever the base left there.
        write_float(RadarConstants::target_time_most, V::target_time_most);
        write_float(RadarConstants::recentre_cells_per_unit, V::recentre_cells);
        // Gauge pairs: 8 bytes each, distinct.
        for (std::uint32_t b = 0; b < 0x30; ++b) write_u8(HT::gauge_shielded + b, std::uint8_t(10 + 5 * b));
        for (std::uint32_t m = 0; m < 4 * 20; ++m) write_u8(MissionGoals::texts + m, 0);
    }

    // The seven quad parts of the view model, or all but `missing`.
    void add_quad_parts(std::int32_t missing = -1) {
        // The default of -1 matches no index, so all seven real names are used. With missing = 3
        // the fourth part is still added, but as "zz3" instead of "qd": the part count stays the
        // same and only the lookup by name can fail.
        const char* parts[quad_parts] = {"qa", "qb", "qc", "qd", "qe", "qf", "qg"};
        for (std::uint32_t k = 0; k < quad_parts; ++k)
            add_part(k, std::int32_t(k) == missing ? std::string("zz") + char('0' + k) : std::string(parts[k]));
    }

    // The controller made by the real creation; its handle and block.
    std::uint32_t create_hud() {
        call_v0(ovl0_func_800B57FC, {});
        hud = read_u16(HG::task_handle);
        // A non-fatal check, because gtest's fatal assertions cannot be used in a function that
        // returns a value. The next line therefore guards itself and leaves block_at at 0 instead
        // of following a handle that names no task.
        EXPECT_NE(hud, no_task);
        block_at = hud == no_task ? 0 : read_u32(record_of(hud) + GameTaskRecord::data);
        keep_heap_use();
        return block_at;
    }
    void send(std::uint32_t message, std::uint32_t argument) {
        // The handler takes the task's record, the message number and one argument word, and the
        // record is looked up from the handle on every send. Each message must return 1, so a test
        // also fails on a message the handler answers differently.
        set_args({record_of(hud), message, argument});
        call_game(ovl0_func_800B1724);
        EXPECT_EQ(v0(), 1u);
    }
    void update(float dt) {
        // The message carries the address of the frame time, not its value, so the float has to be
        // in memory before the send.
        write_float(frame_time_at, dt);
        send(3, frame_time_at);
    }
    // The layer's head is not reset here. After a second draw, linked shows whatever chain that
    // message leaves behind, not a fresh start from an empty layer.
    void draw() { send(4, draw_at); }
    std::uint32_t sprite(std::uint32_t i) const { return block_at + H::sprite(i); }
    // The sprites linked into the layer, head first.
    std::vector<std::uint32_t> linked() const {
        std::vector<std::uint32_t> out;
        // The cap of 20 ends the walk if the links form a loop, so a damaged chain gives a wrong
        // list rather than a hung test. It also means a longer chain is cut off at 20 entries.
        for (std::uint32_t s = read_u32(layer_at + HudSpriteLayer::head); s != 0 && out.size() < 20; s = read_u32(s + P::next))
            out.push_back(s);
        return out;
    }

    std::uint32_t hud = no_task, block_at = 0;
};

}  // namespace hud_test
