/*
 * The fixture writes a complete view model scene into emulated memory before each test, and a test
 * then changes single fields and calls the game's routines through small helpers. SetUp links the
 * task record to the block, the block to the instance, and the instance through its model to the
 * name table. The model and the light list both start empty; add_part and add_light fill them with
 * names, which the light set-up matches to bind quads. A test therefore plants styles, lights and
 * parts first, then calls lights_set_up, then lights_step. Results are read back from the same
 * fixed scratch addresses.
 */
#pragma once
// The view model's bench: overlay 0 bound, a block in the scratch area of a
// task of the test's, a hand-made instance whose named parts are the
// lights, state record 0 and its camera and pad records, the per-craft
// tables and the overlay's constants planted.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_hud/mission_hud.h"
#include "mission_hud/tests/mips/view_model_cases.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"

namespace view_model_test {

using namespace translated::records;
using B = ViewModelBlock;
using D = ViewModelData;
using C = ViewModelConstants;
using S = ObjectStateRecord;

// The overlay's constants, each one a test can tell from the others, as
// the reference program computes with them.
struct Values {
    static constexpr float fade_one = FADE_ONE, fade_in = FADE_IN, fade_out = FADE_OUT;
    // These three are doubles because plant_constants stores them as eight-byte values; the other
    // constants are four-byte floats.
    static constexpr double stick_gate = STICK_GATE, x_limit = SWAY_X_LIMIT, y_limit = SWAY_Y_LIMIT;
    static constexpr float x_gain = SWAY_X_GAIN, x_low = SWAY_X_LOW, x_high = SWAY_X_HIGH;
    static constexpr float y_gain = SWAY_Y_GAIN, y_low = SWAY_Y_LOW, y_high = SWAY_Y_HIGH, z_gain = SWAY_Z_GAIN;
    static constexpr float x_down = DECAY_X_DOWN, x_up = DECAY_X_UP, y_down = DECAY_Y_DOWN, y_up = DECAY_Y_UP;
    // Four different binary fractions, all exact as floats, so a result computed with the wrong
    // one differs and no rounding blurs the comparison.
    static constexpr float kick_ahead = 0.5f, kick_behind = 0.75f, kick_same = 0.375f, kick_across = 0.25f;
};

// The addresses are public but the helpers are protected, so code outside a derived class, such as
// a lambda in a parameter list, needs a public wrapper or using declaration.
class ViewModelTest : public translated::testing::MissionTest {
public:
    static constexpr std::uint32_t block = scratch_start + 0x1000;
    static constexpr std::uint32_t instance = scratch_start + 0x2000;
    static constexpr std::uint32_t model = scratch_start + 0x2100;
    static constexpr std::uint32_t names = scratch_start + 0x2200;
    // The area ends where the light list begins, 0x3000 bytes on, which leaves room for 48 parts.
    static constexpr std::uint32_t meshes = scratch_start + 0x3000;  // 0x100 per part: mesh, points, group
    static constexpr std::uint32_t list = scratch_start + 0x6000;
    static constexpr std::uint32_t list_names = scratch_start + 0x6100;
    static constexpr std::uint32_t camera = scratch_start + 0x7000;
    static constexpr std::uint32_t indexes = scratch_start + 0x7200;
    static constexpr std::uint32_t draw = scratch_start + 0x7400;
    static constexpr std::uint32_t list_head = scratch_start + 0x7500;
    static constexpr std::uint32_t old_head = scratch_start + 0x7600;
    static constexpr std::uint32_t task_record = scratch_start + 0x7800;
    static constexpr std::uint32_t argument = scratch_start + 0x7900;
    static constexpr std::uint32_t record = S::address;
    static constexpr std::uint16_t picture = 0x0123;
    // Only lit_craft gets a light list in SetUp; dark_craft keeps a null one, for the case without
    // lights.
    static constexpr std::uint32_t lit_craft = 2, dark_craft = 3;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the writes below would still run.
        if (HasFatalFailure()) return;
        plant_constants();
        // Cleared before the instance, record number and countdown are stored; clearing later
        // would wipe them.
        for (std::uint32_t a = block; a < block + B::size; a += 4) write_u32(a, 0);
        write_u32(block + B::instance, instance);
        write_u32(block + B::record_number, 0);
        write_u32(D::current_block, block);
        write_u32(instance + ModelInstance::model, model);
        write_u32(model + ModelRecord::mesh_names, names);
        write_u32(names, 0);
        write_u32(task_record + GameTaskRecord::data, block);
        // State record 0: a lit craft, in control.
        write_u32(record + S::lookup_value, lit_craft);
        write_u16(record + S::camera_flags, S::camera_buttons_allowed);
        // The identity in the first nine floats and zeros in the last three.
        set_matrix(record + S::matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
        // Its view in the cockpit mode, the option on.
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, CameraRecord::mode_cockpit);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, D::shown_option);
        // No button held, the stick centred.
        write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, 0);
        // Two different bits, so a test can hold one button without the other. The bindings are
        // halfwords, hence the index times two.
        write_u16(CameraGlobals::camera_button_bindings + 2 * D::held_map_a, 0x0010);
        write_u16(CameraGlobals::camera_button_bindings + 2 * D::held_map_b, 0x2000);
        stick(0.0f, 0.0f);
        // The per-craft tables.
        for (std::uint32_t t = 0; t < 6; ++t) {
            write_float(D::scale(t), 1.0f);
            for (std::uint32_t i = 0; i < 3; ++i) write_float(D::offset(t) + 4 * i, 0.0f);
            write_u32(D::light_list(t), 0);
            // Craft t gets 10 + t here and 20 + t below, so craft 2 has 12 and 22. The ranges do
            // not overlap, and a value from the wrong craft or table shows.
            write_float(D::pass_value_a(t), 10.0f + t);
            write_float(D::pass_value_b(t), 20.0f + t);
        }
        // Must follow the loop, which sets every craft's list pointer to zero.
        write_u32(D::light_list(lit_craft), list);
        write_u32(list, 0);
        write_u32(ParticleGlobals::effect_texture_indexes, indexes);
        write_u16(indexes + D::light_picture, picture);
        for (std::uint32_t a : {D::white, D::green, D::red}) write_u32(a, 0x10203040u + a % 16);
        write_float(PresetCameraBank::at(0, 0) + CameraRecord::offset_copy + 4, 4.0f);
        write_float(PresetCameraBank::at(0, 0) + CameraRecord::offset_copy + 8, 8.0f);
        write_float(block + B::countdown, 0.0f);
    }

    void plant_constants() {
        using V = Values;
        write_float(C::fade_one, V::fade_one);
        write_float(C::fade_in, V::fade_in);
        write_float(C::fade_out, V::fade_out);
        // Two to the 31st, the first value too large for a signed 32-bit conversion; the unsigned
        // conversion of the alpha compares with it. Alphas up to 255 stay far below.
        write_float(C::alpha_threshold, 2147483648.0f);
        write_double(C::stick_gate, V::stick_gate);
        write_double(C::sway_x_limit, V::x_limit);
        write_float(C::sway_x_gain, V::x_gain);
        write_float(C::sway_x_low, V::x_low);
        write_float(C::sway_x_high, V::x_high);
        write_float(C::sway_y_gain, V::y_gain);
        write_double(C::sway_y_limit, V::y_limit);
        write_float(C::sway_y_low, V::y_low);
        write_float(C::sway_y_high, V::y_high);
        write_float(C::sway_z_gain, V::z_gain);
        write_float(C::decay_x_down, V::x_down);
        write_float(C::decay_x_up, V::x_up);
        write_float(C::decay_y_down, V::y_down);
        write_float(C::decay_y_up, V::y_up);
        write_float(C::kick_x_ahead, V::kick_ahead);
        write_float(C::kick_x_behind, V::kick_behind);
        write_float(C::kick_y_same, V::kick_same);
        write_float(C::kick_y_across, V::kick_across);
    }

    void set_matrix(std::uint32_t at, const std::array<float, 12>& e) {
        for (std::uint32_t k = 0; k < 12; ++k) write_float(at + 4 * k, e[k]);
    }
    std::array<float, 12> matrix(std::uint32_t at) const {
        std::array<float, 12> e{};
        for (std::uint32_t k = 0; k < 12; ++k) e[k] = read_float(at + 4 * k);
        return e;
    }
    void stick(float x, float y) {
        write_float(CameraGlobals::camera_stick_values, x);
        write_float(CameraGlobals::camera_stick_values + 4, y);
    }
    void sway(float x, float y, float z) {
        write_float(block + B::sway, x);
        write_float(block + B::sway + 4, y);
        write_float(block + B::sway + 8, z);
    }
    std::array<float, 3> sway() const {
        return {read_float(block + B::sway), read_float(block + B::sway + 4), read_float(block + B::sway + 8)};
    }

    // Part k of the model: a mesh with four points and a primitive group,
    // named in the instance's name table.
    std::uint32_t mesh(std::uint32_t k) const { return meshes + 0x100 * k; }
    std::uint32_t group(std::uint32_t k) const { return mesh(k) + 0x80; }
    // Add parts in ascending order of k without gaps: each call puts an end mark in the entry
    // after its own, so adding part 0 after part 1 would erase part 1's mesh pointer.
    void add_part(std::uint32_t k, const std::string& name) {
        // The four points take 8 bytes each, from 0x60 up to 0x80, where the group starts.
        const std::uint32_t m = mesh(k), points = m + 0x60;
        write_u32(m + ModelMesh::flags, 0);
        write_u32(m + ModelMesh::vertices, points);
        write_u32(m + ModelMesh::geometry, group(k));
        // Zero marks the part as unbound; the light set-up puts the address of a quad's primitive
        // here.
        write_u32(group(k) + PrimitiveGroup::first, 0);
        const std::int16_t xy[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
        for (std::uint32_t i = 0; i < 4; ++i) {
            write_u16(points + 8 * i, std::uint16_t(xy[2 * i]));
            write_u16(points + 8 * i + 2, std::uint16_t(xy[2 * i + 1]));
        }
        const std::uint32_t e = names + MeshNameEntry::size * k;
        write_u32(e + MeshNameEntry::mesh, m);
        // The name field is exactly eight bytes, padded with zeros. A name of eight letters fills
        // it with no terminator, and a longer one is cut.
        for (std::uint32_t i = 0; i < 8; ++i) write_u8(e + MeshNameEntry::name + i, i < name.size() ? name[i] : 0);
        write_u32(e + MeshNameEntry::size + MeshNameEntry::mesh, 0);
    }
    // Light list entry i names name with style.
    void add_light(std::uint32_t i, const std::string& name, std::uint8_t style) {
        // Each name has 16 bytes, so at most 15 letters and the terminator fit before the next
        // light's name.
        const std::uint32_t n = list_names + 16 * i;
        write_cstring(n, name);
        write_u32(list + LightListEntry::size * i + LightListEntry::name, n);
        write_u8(list + LightListEntry::size * i + LightListEntry::style, style);
        // The null name ends the list, so lights too are added in ascending order.
        write_u32(list + LightListEntry::size * (i + 1) + LightListEntry::name, 0);
    }
    // One duration for each of the four phases. Call it before lights_set_up, which starts each
    // timer from the duration of phase 0.
    void style(std::uint32_t s, const std::array<float, 4>& durations) {
        for (std::uint32_t p = 0; p < 4; ++p) write_float(LightStyle::duration(s, p), durations[p]);
    }

    // Expects a return value of 1 for whatever message is sent; a different value fails the test
    // but lets it go on.
    void message(std::uint32_t m, std::uint32_t arg) {
        set_args({task_record, m, arg});
        call_game(ovl0_func_800B8150);
        EXPECT_EQ(v0(), 1u);
    }
    // Message 3 takes the address of the frame time, not its value, so dt is stored in memory
    // first.
    void update(float dt) {
        write_float(argument, dt);
        message(3, argument);
    }
    void lights_set_up(std::uint32_t craft) {
        set_args({block, craft});
        call_game(ovl0_func_800B7D60);
    }
    // The craft is passed directly, not taken from the state record, so a test can step any type.
    // The time goes in argument slot 2, after the block and the craft.
    void lights_step(std::uint32_t craft, float dt) {
        set_args({block, craft});
        set_float_arg(2, dt);
        call_game(ovl0_func_800B7E7C);
    }
};

}  // namespace view_model_test
