/*
 * Plants a small game world in RDRAM and gives tests short calls to spawn sprite effects, step and
 * draw them, and read back the results. Helpers such as point and colour write an argument into a
 * fixed scratch area and return its address, which the spawners take; a spawner returns a task
 * handle, which the readers turn into the task's data block. Stepping and drawing go as messages
 * to the particle list, whose handle SetUp stores, and drawn sprites collect on a chain in the
 * draw context until it is reset. The model helpers stand apart: a test that wants a model plants
 * it first and then sets its groups.
 */
#pragma once
// The world the effect tasks' tests run in: the task system made by its own
// inits, the frame routines' data, the particle list's head, the sky tests'
// view (it sees what lies ahead along z) behind a draw context whose sprite
// chain starts empty, the sprite particles' constants of the game image
// (plausible values, each with its reason), frame tables of distinct
// pictures, angles in fractions of a turn, and the shared random seed to
// replay.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/bind_main_segment.h"
#include "assets/tests/assets_frame_data.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_fixture.h"
#include "effect_tasks/effect_tasks.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"

namespace effect_tasks_test {

using namespace translated::records;
using translated::testing::float_datum;
using translated::testing::RandomDraws;

// The values planted, for tests to compute with.
struct SpriteValues {
    // A flash from half to one and a half times its scale, through its 20
    // frames in one time unit.
    static constexpr float flash_size_scale = 2.0f, flash_size_divisor = 256.0f, flash_size_base = 0.5f;
    // The values in this struct are all exact as floats, 1/64 and 0.875 included, so a test that
    // computes with them starts from the same numbers the routines load.
    static constexpr float flash_rate = 20.0f, flash_blend = 0.5f, flash_coordinates = 4.0f;
    // A puff fading over one time unit after half of one.
    static constexpr float puff_alpha = 255.0f, puff_spread_centre = 64.0f, puff_spread = 1.0f / 64;
    // A double, unlike its neighbours: it is planted with double_datum, which fills eight bytes,
    // and a float here would give the routine half a number.
    static constexpr double puff_size_base = 1.0;
    static constexpr float puff_growth = 3.0f, puff_rate = 6.0f, puff_delay = 0.5f, puff_fade = 255.0f;
    static constexpr float coloured_rate = 4.0f, coloured_alpha = 200.0f, coloured_end = 0.5f, puff_coordinates = 2.0f;
    // 2^31 is exact as a float. A signed 32-bit conversion cannot hold values from here up, so
    // unsigned conversions compare against it first; alphas of 0 to 255 stay far below.
    static constexpr float two31 = 2147483648.0f;
    static constexpr float fade_size_scale = 1.5f, fade_size_divisor = 128.0f, fade_size_base = 0.25f;
    // The shrink counts updates and not time: a width of 64 becomes 56 after one update and 49
    // after two, whatever the time step.
    static constexpr float fade_rate = 100.0f, fade_shrink = 0.875f, fade_coordinates = 8.0f;
    static constexpr float plain_size_scale = 0.75f, plain_growth_scale = 1.25f;
};

// Pairs each constant's address with its planted value and the reason for it. The values come from
// SpriteValues, so what a test computes with and what the routines read cannot drift apart.
inline std::vector<translated::testing::GameDatum> sprite_game_data() {
    using V = SpriteValues;
    using D = SpriteParticleData;
    return {
        float_datum(D::flash_size_scale, V::flash_size_scale, "the flash's size per unit of scale"),
        float_datum(D::flash_size_divisor, V::flash_size_divisor, "a random byte as a fraction"),
        float_datum(D::flash_size_base, V::flash_size_base, "the smallest flash is half its scale"),
        float_datum(D::flash_rate, V::flash_rate, "20 frames a time unit"),
        float_datum(D::flash_blend, V::flash_blend, "the second table from half a frame on"),
        float_datum(D::flash_coordinates, V::flash_coordinates, "sprite coordinates in quarter units"),
        float_datum(D::puff_alpha, V::puff_alpha, "a puff starts opaque"),
        float_datum(D::puff_spread_centre, V::puff_spread_centre, "the spread centred on half the random range"),
        float_datum(D::puff_spread, V::puff_spread, "a spread of up to one"),
        translated::testing::double_datum(D::puff_size_base, V::puff_size_base, "the puff's size is at least its scale"),
        float_datum(D::puff_growth, V::puff_growth, "the target three times the asked size"),
        float_datum(D::puff_rate, V::puff_rate, "six frames a time unit"),
        float_datum(D::puff_delay, V::puff_delay, "full alpha for half a time unit"),
        float_datum(D::puff_fade, V::puff_fade, "fades out in one time unit"),
        float_datum(D::coloured_rate, V::coloured_rate, "the coloured puff's frames"),
        float_datum(D::coloured_alpha, V::coloured_alpha, "the coloured puff starts at 200"),
        float_datum(D::coloured_end, V::coloured_end, "it ends when its alpha reaches 0"),
        float_datum(D::puff_coordinates, V::puff_coordinates, "sprite coordinates in half units"),
        float_datum(D::fade_alpha_bound, V::two31, "2^31: the unsigned conversion's threshold"),
        float_datum(D::fade_size_scale, V::fade_size_scale, "the fading sprite's size per unit of scale"),
        float_datum(D::fade_size_divisor, V::fade_size_divisor, "a random byte as twice a fraction"),
        float_datum(D::fade_size_base, V::fade_size_base, "the smallest is a quarter of its scale"),
        float_datum(D::fade_rate, V::fade_rate, "100 alpha a time unit"),
        float_datum(D::fade_shrink, V::fade_shrink, "an eighth smaller each update"),
        float_datum(D::fade_coordinates, V::fade_coordinates, "sprite coordinates in eighth units"),
        float_datum(D::plain_size_scale, V::plain_size_scale, "the plain puff's size"),
        float_datum(D::plain_growth_scale, V::plain_growth_scale, "the plain puff's growth"),
    };
}

// The angle unit the tests plant: a fraction of a turn, so that the
// generator's 32768 values are one turn and a cone's half-angle in units
// is a fraction of one too.
inline constexpr double turn_units = 32768.0;
// About 0.00019175 radians; 8192 units are a quarter turn, or pi/2.
inline constexpr double radians_per_unit = 2 * M_PI / turn_units;
inline constexpr float random_scale_divisor = translated::testing::random_scale_divisor;

// Gives the rotation routines angles in turn units. Each entry of the two tables has its own
// addresses for the same two constants, so all are planted; one left out would keep its routine in
// another unit.
inline std::vector<translated::testing::GameDatum> turn_angle_game_data() {
    std::vector<translated::testing::GameDatum> d;
    for (const auto& c : apply_rotation_constants) {
        // Computed in double and narrowed once here, because the image holds floats; a test that
        // works in double should allow for that rounding.
        d.push_back(float_datum(c.degrees_to_radians, static_cast<float>(radians_per_unit), "angles in 1/32768 of a turn"));
        d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
    }
    for (const auto& c : set_rotation_constants) {
        d.push_back(float_datum(c.degrees_to_radians, static_cast<float>(radians_per_unit), "angles in 1/32768 of a turn"));
        d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
    }
    // These two routines take the half-angle straight from one multiplication, so the half is in
    // the constant: 16384 units, half a turn, give pi/2.
    d.push_back(float_datum(unit_axis_half_angle, static_cast<float>(radians_per_unit / 2), "angles in 1/32768 of a turn, halved"));
    d.push_back(float_datum(normalised_axis_half_angle, static_cast<float>(radians_per_unit / 2), "angles in 1/32768 of a turn, halved"));
    d.push_back(float_datum(RandomScaleData::divisor, random_scale_divisor, "twelve random bits as a fraction"));
    return d;
}

// Face constants of plausible values: the face is half the box's size from
// its centre, on the viewer's side; the spreads cover the face.
inline std::vector<translated::testing::GameDatum> aim_game_data() {
    using A = AimPointData;
    // The 64s centre draws of seven bits, 0 to 127, at -64 to 63. The three reference words form
    // the vector (0, 1, 0). The angle scale is the inverse of radians_per_unit, about 5215.19, so
    // pi/2 radians come out as 8192 units.
    return {
        float_datum(A::centre_fraction, 0.5f, "the box's middle"),
        float_datum(A::face_a, 0.5f, "half the box, the far side of z, and the face's spread"),
        float_datum(A::spread_a, 64.0f, "seven random bits centred"),
        float_datum(A::front_a, -0.5f, "the near side of z when the viewer looks along forward"),
        float_datum(A::face_b, 0.5f, "half the box, the top, and the face's spread"),
        float_datum(A::spread_b, 64.0f, "seven random bits centred"),
        float_datum(A::top_b, -0.5f, "the bottom when the viewer looks upwards"),
        float_datum(A::span_b, 0.5f, "half the box"),
        float_datum(A::spread_b2, 64.0f, "seven random bits centred"),
        float_datum(A::side_right, -0.5f, "the near side of x"),
        float_datum(A::side_left, 0.5f, "the near side of x"),
        float_datum(A::span_c, 0.5f, "half the box"),
        float_datum(A::spread_c, 64.0f, "seven random bits centred"),
        float_datum(A::top_fraction, 0.5f, "the top face is half the box above its centre"),
        float_datum(A::reference, 0.0f, "the world's up"),
        float_datum(A::reference + 4, 1.0f, "the world's up"),
        float_datum(A::reference + 8, 0.0f, "the world's up"),
        float_datum(A::smallest_length, 1e-4f, "shorter vectors have no direction"),
        float_datum(A::angle_scale, static_cast<float>(1.0 / radians_per_unit), "radians to turn units"),
    };
}

// The base of the effect tests. Its helpers keep nothing on the host side: whatever they set lies
// in RDRAM, so a test may overwrite any of it directly and the next call sees the change.
class EffectTasksTest : public translated::testing::TaskTest {
protected:
    // Scratch addresses for the view, the draw context and its chain.
    static constexpr std::uint32_t view = 0x80592000u, context = 0x80592200u, chain = 0x80592300u;
    // The areas lie 0x100 apart, which bounds the slots: points of 12 bytes have room for slots 0
    // to 20 before slot 21 runs into the colours.
    static constexpr std::uint32_t step_word = 0x80592400u, points = 0x80592500u, colours = 0x80592600u;
    // Three unequal values that are not zero, so a dropped, swapped or wrongly signed axis changes
    // a drawn position.
    static constexpr float origin[3] = {10.0f, -20.0f, 30.0f};

    // The order matters. The base prepares memory and the segment is bound before any game routine
    // is called; the constants are planted before the tasks start; the particle list is made last,
    // as it is itself a task.
    void SetUp() override {
        TaskTest::SetUp();
        translated::testing::bind_main_segment();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        translated::testing::plant(rdram, sprite_game_data());
        translated::testing::plant(rdram, turn_angle_game_data());
        start_tasks();
        // Cleared before the next line stores a handle, so the loop cannot wipe a head that was
        // just set.
        for (std::uint32_t i = 0; i < ObjectListHeads::count; ++i) write_u16(ObjectListHeads::at(i), none);
        // The list is made by the game's own routine, and its handle goes where the spawners and
        // list() look for it.
        write_u16(SpriteParticle::list_head, call_v0(func_800359C8, {0}));
        // A fixed seed makes each test draw the same random numbers, which is what lets a test
        // replay them.
        write_u32(random_seed, 0x2468ACE1u);
        write_u32(context + ViewDrawContext::view, view);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(context + ViewDrawContext::frame + 4 * k, origin[k]);
        // The context holds the chain's address and the chain's geometry word holds the first
        // sprite; 0 there means no sprites yet.
        write_u32(context + ViewDrawContext::point_sprites, chain);
        write_u32(chain + ModelMesh::geometry, 0);
        // Tables of distinct pictures: the table's address and the index show.
        using D = SpriteParticleData;
        // The high byte tells the table and the low byte the index: a picture of 0x205 is entry 5
        // of the expanded table, so one comparison checks both choices.
        for (std::uint32_t i = 0; i < 20; ++i) {
            write_u16(D::flash_frames + 2 * i, 0x100 + i);
            write_u16(D::flash_frames_expanded + 2 * i, 0x200 + i);
        }
        // The two puff tables differ in length, six entries and eight, so an index wrapped by the
        // wrong length also shows.
        for (std::uint32_t i = 0; i < 6; ++i) write_u16(D::puff_frames + 2 * i, 0x300 + i);
        for (std::uint32_t i = 0; i < 8; ++i) write_u16(D::puff_frames_coloured + 2 * i, 0x400 + i);
        write_u16(D::fade_frame, 0x500);
    }

    // A position the view sees (ahead along z) or does not (behind it).
    std::uint32_t point(std::uint32_t slot, float x, float y, float z) {
        // Twelve bytes a slot, so slot 2 starts at points + 24. A slot used again overwrites the
        // earlier position, which matters if a routine still holds its address.
        const std::uint32_t a = points + 12 * slot;
        write_float(a, x);
        write_float(a + 4, y);
        write_float(a + 8, z);
        return a;
    }
    std::uint32_t colour(std::uint32_t slot, std::uint32_t rgba) {
        // Stored as one word with the alpha in its last byte: 0xFFFFFFC8 is white with alpha 200.
        write_u32(colours + 4 * slot, rgba);
        return colours + 4 * slot;
    }

    // The spawners in the game's calling form: v0 the handle.
    std::uint32_t flash(std::uint32_t position, float scale) {
        // The call takes words, so a float travels as its bits: 1.0f is passed as 0x3F800000. A
        // plain conversion would pass the integer 1.
        return call_v0(func_80058BA0, {position, std::bit_cast<std::uint32_t>(scale)});
    }
    std::uint32_t plain_puff(std::uint32_t position, float s) {
        return call_v0(func_80058BDC, {position, std::bit_cast<std::uint32_t>(s)});
    }
    std::uint32_t puff(std::uint32_t position, float size, float growth, std::uint32_t rgba_address) {
        // An rgba_address of 0 asks for the puff without a colour of its own.
        return call_v0(func_80058C38,
                       {position, std::bit_cast<std::uint32_t>(size), std::bit_cast<std::uint32_t>(growth), rgba_address});
    }
    std::uint32_t fade(std::uint32_t position, float scale, std::uint32_t rgba_address) {
        return call_v0(func_80058C7C, {position, std::bit_cast<std::uint32_t>(scale), rgba_address});
    }

    // A handle is not an address: it leads to the task's record, and the record's data word leads
    // to the block. The result means something only while the task lives, so check alive() first
    // if the task may have ended.
    std::uint32_t block(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    std::uint32_t list() const { return read_u16(SpriteParticle::list_head); }
    // Looks for the handle along the particle list. Only the handle is compared, so a later task
    // on the list given the same handle would count as the old one.
    bool alive(std::uint32_t h) const {
        for (std::uint32_t t : tasks_along(list())) {
            if (t == h) return true;
        }
        return false;
    }

    // The frame loop's two messages to the particle list.
    void update(float dt) {
        // The message carries the step's address and not its value, so the word has to be written
        // before each send.
        write_float(step_word, dt);
        send(list(), task_msg_step, step_word);
    }
    // Does not empty the chain. A test that wants the sprites of one draw alone calls new_chain
    // between draws.
    void draw() { send(list(), task_msg_draw, context); }
    // A new frame's chain.
    void new_chain() { write_u32(chain + ModelMesh::geometry, 0); }
    // Collects the sprites' addresses from the head of the chain on, so the sprite linked in front
    // comes first.
    std::vector<std::uint32_t> sprite_chain() const {
        std::vector<std::uint32_t> out;
        // The bound of 600 ends the walk if a sprite links back into the chain; the test then
        // fails on a wrong count and does not hang.
        for (std::uint32_t s = read_u32(chain + ModelMesh::geometry); s != 0 && out.size() < 600; s = read_u32(s + MeshSprite::next)) {
            out.push_back(s);
        }
        return out;
    }

    // A model instance of one part whose named part groups the test sets:
    // group g's part p at (10 p + g, 0, 100) in the part's frame, facing -z
    // with y up. The model's description follows the model record.
    struct PartGroup {
        const char* name;
        std::uint32_t parts;
    };
    // The groups come last because their entries vary in length and grow upwards.
    static constexpr std::uint32_t model_instance = 0x80594100u, model_record = 0x80594200u,
                                   model_description = 0x80594300u, model_groups = 0x80594400u;
    // Links the instance to its record and the record to its groups and description. With no
    // parent and an identity matrix, a point in the part's frame has the same coordinates in the
    // world until a test calls set_part_matrix. It leaves the group list empty, so set_groups must
    // come after it.
    void plant_model() {
        write_u32(model_instance + ModelInstance::model, model_record);
        write_u16(model_instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(model_instance + ModelInstance::part(0) + ModelNode::parent, 0);
        set_part_matrix(Eigen::Matrix3d::Identity(), Eigen::Vector3d::Zero());
        write_u32(model_record + ModelRecord::node_index, 0);
        write_u32(model_record + ModelRecord::named_points, model_groups);
        write_u32(model_record + EffectSceneData::description, model_description);
        write_u32(model_description + EffectSceneData::features, 0);
        set_groups({});
    }
    // Element 3r + c is row r, column c, the columns the part's axes; the
    // translation at 9..11.
    void set_part_matrix(const Eigen::Matrix3d& M, const Eigen::Vector3d& t) {
        // The nine rotation floats take 36 bytes and the translation follows them: row 1, column 2
        // lies at byte 4 * (3 + 2) = 20.
        const std::uint32_t m = model_instance + ModelInstance::part(0) + ModelNode::matrix;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) write_float(m + 4 * (3 * r + c), static_cast<float>(M(r, c)));
        }
        for (int k = 0; k < 3; ++k) write_float(m + 36 + 4 * k, static_cast<float>(t[k]));
    }
    // The point tells its origin: part 2 of group 1 is at (21, 0, 100). This stays unambiguous for
    // up to ten groups; group 10's part 0 would equal group 0's part 1.
    static Eigen::Vector3d group_point(std::uint32_t g, std::uint32_t p) { return {10.0 * p + g, 0.0, 100.0}; }
    // Writes the entries back to back, replacing any earlier list from its start.
    void set_groups(const std::vector<PartGroup>& gs) {
        std::uint32_t e = model_groups;
        for (std::uint32_t g = 0; g < gs.size(); ++g) {
            // Clears the whole entry first, which ends the name with a 0 and leaves the vector
            // components not written below at 0.
            for (std::uint32_t c = 0; c < NamedPointEntry::size(gs[g].parts); ++c) write_u8(e + c, 0);
            for (std::uint32_t c = 0; gs[g].name[c] != 0; ++c) write_u8(e + c, static_cast<std::uint8_t>(gs[g].name[c]));
            write_u8(e + NamedPointEntry::part, 0);
            write_u8(e + NamedPointEntry::count, gs[g].parts);
            for (std::uint32_t p = 0; p < gs[g].parts; ++p) {
                // A variant is three vectors of 12 bytes: the point, then the facing, whose z at
                // +8 is -1, then the up vector, whose y at +4 is 1.
                const std::uint32_t v = e + NamedPointEntry::variant(p);
                for (int k = 0; k < 3; ++k) write_float(v + 4 * k, static_cast<float>(group_point(g, p)[k]));
                write_float(v + 12 + 8, -1.0f);
                write_float(v + 24 + 4, 1.0f);
            }
            // An entry's length depends on its part count, so the next one starts after this
            // group's own size.
            e += NamedPointEntry::size(gs[g].parts);
        }
        // A 0 where a name would begin ends the list. It also cuts off what remains of a longer
        // list set before, and for no groups it stands at the very start.
        write_u8(e, 0);
    }

    // The alpha the task counts with, a float that can hold fractions between updates.
    float alpha(std::uint32_t h) const { return read_float(block(h) + SpriteParticle::alpha); }
    // The alpha the sprite is drawn with: the last byte of its colour word.
    std::uint32_t alpha_byte(std::uint32_t h) const { return read_u8(block(h) + MeshSprite::colour + 3); }
    float width(std::uint32_t h) const { return read_float(block(h) + MeshSprite::width); }
    std::uint32_t picture(std::uint32_t h) const { return read_u16(block(h) + MeshSprite::material); }
};

}  // namespace effect_tasks_test
