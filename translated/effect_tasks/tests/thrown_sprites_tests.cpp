// Thrown sprites on the particle list over a planted ground grid: the throw
// (its random draws, node and colours), the flight against a double
// reference, the picture counter, the landing that makes the ring (its
// create block as the ring sees it, through a recording stand-in at the
// ring's address) and ends the sprite, and the draw onto the sprite chain.
#include <bit>
#include <cmath>
#include <vector>

#include <Eigen/Dense>

#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/math_constants.h"

namespace {

using namespace effect_tasks_test;
using T = ThrownSpriteData;
using B = ThrownSpriteBlock;
using N = MeshSprite;
using Eigen::Vector3d;

// Distinct values, so that a constant taken from the wrong word shows.
constexpr float reference[3] = {1.0f, 0.0f, 0.0f};
constexpr float up_base = 1.0f, gravity = 4.0f, angle_scale = 2.0f, angle_front = 10.0f, angle_back = 20.0f;
constexpr float picture_rate = 10.0f, last_picture = 5.0f, ring_drop = 0.5f, ring_side = 2.0f;
constexpr float ring_age_rate = 0.25f, ring_widening = 3.0f, ring_amplitude = 1.5f, coordinates = 4.0f;
// The ground lies at y = 100 (y grows downwards: a sprite lands when its y
// passes the ground's).
constexpr float ground = 100.0f;
constexpr std::uint32_t viewer = 0x80594000u, pictures = 0x80594100u, argument = 0x80594200u;

// One create block as the ring received it. The block holds addresses for the scale, position and
// colour, so the recorder copies what they point at while the message is handled; the addresses
// alone would leave a test reading whatever lies there later.
struct Ring {
    std::uint32_t flags = 0, priority = 0;
    std::vector<std::uint8_t> args;
    float scale[3] = {}, position[3] = {};
    std::uint8_t colour[4] = {};
};

class Thrown : public EffectTasksTest {
protected:
    translated::testing::StandIns stand_ins;
    std::vector<Ring> rings;

    void SetUp() override {
        EffectTasksTest::SetUp();
        // The ring's own tests load its model; here the block it is handed is
        // what is checked, so a recorder takes its place.
        stand_ins.add_in_place_of_landed(
            {"ring", RingEffectData::handler, translated::section_main, 0, {}, {}, {},
             [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                 // The recorder reads the task record from a0, the message from the low 16 bits of
                 // a1 and the create block from a2. It must take them in the order in which a task
                 // handler is called.
                 const std::uint32_t record = static_cast<std::uint32_t>(r.a(0));
                 if ((mips::lo32(r.a(1)) & 0xFFFF) == task_msg_create) {
                     Ring g;
                     g.flags = read_u16(record + GameTaskRecord::flags);
                     g.priority = read_u8(record + GameTaskRecord::priority);
                     const std::uint32_t a = static_cast<std::uint32_t>(r.a(2));
                     g.args = read_bytes(a, RingEffectArgs::size);
                     for (std::uint32_t k = 0; k < 3; ++k) {
                         g.scale[k] = read_float(read_u32(a + RingEffectArgs::scale) + 4 * k);
                         g.position[k] = read_float(read_u32(a + RingEffectArgs::position) + 4 * k);
                     }
                     for (std::uint32_t k = 0; k < 4; ++k) g.colour[k] = read_u8(read_u32(a + RingEffectArgs::colour) + k);
                     rings.push_back(g);
                 }
                 r.set_v0(1);
             }},
            "the ring's create block is checked as the ring receives it");
        stand_ins.bind();
        using translated::testing::float_datum;
        std::vector<translated::testing::GameDatum> d = translated::testing::asin_game_data();
        translated::testing::add_floats(d, T::reference, {reference[0], reference[1], reference[2]}, "the reference direction: x");
        // The arccosine is formed from the arcsine data planted above, so the turn of the picture
        // needs both.
        d.push_back(float_datum(acos_base, static_cast<float>(M_PI / 2), "the arccosine is pi/2 less the arcsine"));
        d.push_back(float_datum(T::up_base, up_base, "the up axis's base"));
        d.push_back(float_datum(T::gravity, gravity, "a pull along +y, towards the ground"));
        d.push_back(float_datum(T::angle_scale, angle_scale, "the picture's turn per radian"));
        d.push_back(float_datum(T::angle_front, angle_front, "the turn's base seen from one side"));
        d.push_back(float_datum(T::angle_back, angle_back, "and from the other"));
        d.push_back(float_datum(T::picture_rate, picture_rate, "ten pictures a time unit"));
        d.push_back(float_datum(T::last_picture, last_picture, "the last picture"));
        d.push_back(float_datum(T::ring_drop, ring_drop, "the ring's depth and height"));
        d.push_back(float_datum(T::ring_side, ring_side, "the ring's width"));
        d.push_back(float_datum(T::ring_age_rate, ring_age_rate, "the ring lives four time units"));
        d.push_back(float_datum(T::ring_widening, ring_widening, "the ring's widening"));
        d.push_back(float_datum(T::ring_amplitude, ring_amplitude, "the ring's arc"));
        d.push_back(float_datum(T::coordinates, coordinates, "sprite coordinates in quarter units"));
        translated::testing::plant(rdram, d);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(16, 16);
        g.height_base = ground;
        translated::testing::plant_ground_grid(rdram, g);
        write_u32(AimPointData::current_viewer, viewer);
        // The viewer stands at (0, 0, -10). The step test subtracts the same point from the
        // sprite's position to find the side it is seen from, so the two must change together.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(viewer + AimPointData::viewer_position + 4 * k, k == 2 ? -10.0f : 0.0f);
        // The stored word is the table's address less T::pictures, so adding that offset leads to
        // the planted table, where picture i is 0x700 + i.
        write_u32(ParticleGlobals::effect_texture_indexes, pictures - T::pictures);
        for (std::uint32_t i = 0; i < 8; ++i) write_u16(pictures + 2 * i, 0x700 + i);
        // Set here because a landing makes its ring only when this byte is not 0; the test without
        // a ring clears it again.
        write_u8(EffectSceneData::effect_switch_byte, 1);
    }

    // The creators' form: a task of flags 1 and priority 10 with the block.
    std::uint32_t throw_sprite(std::uint32_t position, std::uint32_t colour_1, std::uint32_t colour_2, float size) {
        // The block carries the addresses of the position and the two colours, not their values,
        // so the caller must have written those first. The throws share one argument block,
        // overwritten each time.
        write_u32(argument + ThrownSpriteArgs::position, position);
        write_u32(argument + ThrownSpriteArgs::colour_1, colour_1);
        write_u32(argument + ThrownSpriteArgs::colour_2, colour_2);
        write_float(argument + ThrownSpriteArgs::size_, size);
        write_u16(argument + ThrownSpriteArgs::unused, 0xFFFF);
        return call_v0(func_800373BC, {T::handler, argument, 1, 10});
    }
    std::uint32_t sprite(float x, float y, float z) {
        return throw_sprite(point(0, x, y, z), colour(0, 0x11223344u), colour(1, 0x55667788u), 1.5f);
    }
    Vector3d vec(std::uint32_t h, std::uint32_t field) const {
        const std::uint32_t D_ = block(h);
        return {read_float(D_ + field), read_float(D_ + field + 4), read_float(D_ + field + 8)};
    }
    // Overwrites a field of a living sprite, so a test can start from a chosen flight in place of
    // the random throw.
    void set_vec(std::uint32_t h, std::uint32_t field, float x, float y, float z) {
        write_float(block(h) + field, x);
        write_float(block(h) + field + 4, y);
        write_float(block(h) + field + 8, z);
    }
};

TEST_F(Thrown, TheThrowTakesThreeDrawsAndFillsItsNode) {
    for (std::uint32_t seed : {0x2468ACE1u, 0x13579BDFu, 0x0BADF00Du}) {
        SCOPED_TRACE(seed);
        write_u32(random_seed, seed);
        // Colours at odd addresses: copied byte by byte.
        const std::uint8_t c1[4] = {1, 2, 3, 4}, c2[4] = {5, 6, 7, 8};
        for (std::uint32_t k = 0; k < 4; ++k) {
            write_u8(colours + 1 + k, c1[k]);
            write_u8(colours + 9 + k, c2[k]);
        }
        const std::uint32_t h = throw_sprite(point(0, 4, 50, 6), colours + 1, colours + 9, 1.5f);
        ASSERT_NE(h, none);
        EXPECT_TRUE(alive(h));
        // The seed itself is compared, so one draw too many fails as surely as one too few.
        EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, 3));
        const std::uint32_t D_ = block(h);
        EXPECT_EQ(read_u16(D_ + B::node + N::flags), 0x0201u);
        EXPECT_EQ(read_u16(D_ + B::node + N::anchor_x), 0u);
        EXPECT_EQ(read_u16(D_ + B::node + N::anchor_y), 0u);
        EXPECT_EQ(read_float(D_ + B::node + N::width), 1.5f);
        EXPECT_EQ(read_float(D_ + B::node + N::height), 1.5f);
        EXPECT_EQ(read_float(D_ + B::node + N::angle), 0.0f);
        EXPECT_EQ(read_float(D_ + B::picture), 0.0f);
        EXPECT_EQ(read_float(D_ + B::word_64), 0.0f);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(read_u8(D_ + B::node + N::colour + k), c1[k]);
            EXPECT_EQ(read_u8(D_ + B::colour_2 + k), c2[k]);
        }
        EXPECT_EQ(vec(h, B::position), Vector3d(4, 50, 6));
        // The direction is random, so the checks are ones that hold for whichever came out:
        // forward and up are unit vectors at right angles, and the velocity points along forward.
        const Vector3d f = vec(h, B::forward), u = vec(h, B::up), v = vec(h, B::velocity);
        EXPECT_NEAR(f.norm(), 1.0, 1e-5);
        EXPECT_NEAR(u.norm(), 1.0, 1e-5);
        EXPECT_NEAR(f.dot(u), 0.0, 1e-5);
        // The speed is the random multiplier of 0.8 to 3.5, along forward.
        EXPECT_GE(v.norm(), 0.8 - 1e-5);
        EXPECT_LE(v.norm(), 3.5 + 1e-5);
        EXPECT_NEAR(v.normalized().dot(f), 1.0, 1e-5);
    }
}

TEST_F(Thrown, AStepMovesByTheOldVelocityThenPullsAndTurnsThePicture) {
    const std::uint32_t h = sprite(4, 50, 6);
    struct Case {
        Vector3d v;
        double dt;
    };
    const Case cases[] = {{{1.0, -2.0, 0.5}, 0.25}, {{-0.5, 1.0, 2.0}, 0.5}, {{0.25, -0.5, -1.0}, 0.125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        set_vec(h, B::position, 4, 50, 6);
        set_vec(h, B::velocity, float(c.v.x()), float(c.v.y()), float(c.v.z()));
        update(float(c.dt));
        ASSERT_TRUE(alive(h));
        // The position moves by the velocity from before the pull. In the first case y goes to 50
        // - 2 * 0.25 = 49.5 and the y velocity to -2 + 0.25 * 4 = -1; pulling first would have
        // given 49.75.
        const Vector3d p = Vector3d(4, 50, 6) + c.v * c.dt;
        Vector3d v = c.v;
        v.y() += c.dt * gravity;
        EXPECT_LT((vec(h, B::position) - p).norm(), 1e-5);
        EXPECT_LT((vec(h, B::velocity) - v).norm(), 1e-5);
        // Forward follows the velocity after the pull. In the first case that is (1, -1, 0.5) with
        // length 1.5, so its x part is 2/3 and e below is 2 * acos(2/3), about 1.68.
        const Vector3d f = v.normalized();
        EXPECT_LT((vec(h, B::forward) - f).norm(), 1e-5);
        const double e = angle_scale * std::acos(Vector3d(reference[0], reference[1], reference[2]).dot(f));
        const Vector3d d = p - Vector3d(0, 0, -10);
        // The sign of the cross product's y part tells from which side the flight is seen. The
        // first and third cases are positive and take 10 - e, about 8.32 for the first; the second
        // is negative and takes e + 20, so both branches are covered.
        const double want = d.cross(f).y() >= 0 ? angle_front - e : e + angle_back;
        EXPECT_NEAR(read_float(block(h) + B::node + N::angle), want, 1e-3);
    }
}

TEST_F(Thrown, ThePictureCounterRisesOnlyWhileYVelocityIsPositiveAndStopsAtTheLast) {
    struct Case {
        const char* name;
        float start, vy, dt, want;
    };
    // The pull adds dt * 4 to the y velocity before the test.
    const Case cases[] = {
        {"rising", 1.0f, 1.0f, 0.125f, 2.25f},
        {"capped", 4.5f, 1.0f, 0.125f, last_picture},
        {"zero after the pull", 1.0f, -0.5f, 0.125f, 1.0f},
        {"falling", 1.0f, -2.0f, 0.125f, 1.0f},
    };
    // A step of 0.125 adds 10 * 0.125 = 1.25 to the counter: 1 becomes 2.25, and 4.5 would become
    // 5.75 but stops at 5. The pull adds 0.5 to the y velocity, so -0.5 becomes exactly 0, which
    // does not count as positive, and -2 becomes -1.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t h = sprite(4, 50, 6);
        write_float(block(h) + B::picture, c.start);
        // The z velocity of 0.1 keeps the vector from being zero when the pull brings y to 0; a
        // zero vector has no direction to normalise.
        set_vec(h, B::velocity, 0.0f, c.vy, 0.1f);
        update(c.dt);
        ASSERT_TRUE(alive(h));
        EXPECT_FLOAT_EQ(read_float(block(h) + B::picture), c.want);
        call_v0(func_80036144, {h});
    }
}

TEST_F(Thrown, TheFirstStepPastTheGroundMakesTheRingAndEnds) {
    struct Case {
        const char* name;
        float y, vy;
        bool lands;
    };
    // After a step of 0.125 the three heights are 99.0625, 101 and 149.875, against a ground at
    // 100. The last sprite is moving up and still lands, so what counts is lying past the ground,
    // not crossing it downwards.
    const Case cases[] = {
        {"just above", 99.0f, 0.5f, false},
        {"passing", 99.0f, 16.0f, true},
        {"thrown from below", 150.0f, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rings.clear();
        const std::uint32_t h = sprite(4, c.y, 6);
        set_vec(h, B::position, 4.0f, c.y, 6.0f);
        set_vec(h, B::velocity, 0.0f, c.vy, 0.0f);
        update(0.125f);
        EXPECT_EQ(alive(h), !c.lands);
        // A wrong count stops the test here, because rings[0] is read below and must exist.
        ASSERT_EQ(rings.size(), c.lands ? 1u : 0u);
        if (!c.lands) {
            call_v0(func_80036144, {h});
            continue;
        }
        const Ring& g = rings[0];
        EXPECT_EQ(g.flags & 0x3, 1u);
        EXPECT_EQ(g.priority, 15u);
        const float want_scale[3] = {ring_side, ring_drop, ring_side};
        // The height comes from the ground and not from the sprite: 100 - 0.5 = 99.5, for the
        // sprite at 101 as for the one at 149.875. The x and z are the sprite's own, unchanged
        // because its velocity along them is 0.
        const float want_position[3] = {4.0f, ground - ring_drop, 6.0f};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(g.scale[k], want_scale[k]);
            EXPECT_FLOAT_EQ(g.position[k], want_position[k]);
        }
        // The ring is given the sprite's second colour, 0x55667788; the first one belongs to the
        // sprite's own node.
        const std::uint8_t want_colour[4] = {0x55, 0x66, 0x77, 0x88};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(g.colour[k], want_colour[k]);
        // Joins four bytes with the most significant first, the order in which the args lie in the
        // console's memory, whatever the host's own order is.
        const auto word = [&](std::uint32_t at) {
            return std::uint32_t(g.args[at]) << 24 | std::uint32_t(g.args[at + 1]) << 16 | std::uint32_t(g.args[at + 2]) << 8 | g.args[at + 3];
        };
        EXPECT_EQ(word(RingEffectArgs::widening), std::bit_cast<std::uint32_t>(ring_widening));
        EXPECT_EQ(word(RingEffectArgs::age_rate), std::bit_cast<std::uint32_t>(ring_age_rate));
        EXPECT_EQ(word(RingEffectArgs::amplitude), std::bit_cast<std::uint32_t>(ring_amplitude));
        // Only the upper half of the word is the field under test; the shift drops the two bytes
        // after it.
        EXPECT_EQ(word(RingEffectArgs::follow) >> 16, 0xFFFFu);
        EXPECT_EQ(g.args[RingEffectArgs::mode], 3u);
    }
}

TEST_F(Thrown, WithTheSwitchByteClearALandingSpriteEndsWithoutARing) {
    write_u8(EffectSceneData::effect_switch_byte, 0);
    // At y = 150 the sprite is already past the ground. A throw of at most 3.5 moves it no more
    // than 0.4375 in this step, so it lands whichever direction was drawn.
    const std::uint32_t h = sprite(4, 150, 6);
    update(0.125f);
    EXPECT_FALSE(alive(h));
    EXPECT_TRUE(rings.empty());
}

TEST_F(Thrown, ADrawPushesTheNodeWithItsPictureAndCoordinates) {
    const std::uint32_t a = sprite(4, 2, 60), b = sprite(5.5f, 3.25f, 61);
    write_float(block(a) + B::picture, 2.75f);
    write_float(block(b) + B::picture, 4.0f);
    draw();
    const std::uint32_t na = block(a) + B::node, nb = block(b) + B::node;
    const std::vector<std::uint32_t> chain_now = sprite_chain();
    ASSERT_EQ(chain_now.size(), 2u);
    // The list runs b after a or a after b by priority; the later push heads.
    const std::uint32_t first = chain_now[1], second = chain_now[0];
    // The links run from the older node to the newer one: the first pushed names the second as its
    // previous, and the head of the chain has 0 there.
    EXPECT_EQ(read_u32(first + SpriteParticle::previous), second);
    EXPECT_EQ(read_u32(second + SpriteParticle::previous), 0u);
    EXPECT_TRUE((first == na && second == nb) || (first == nb && second == na));
    // The counter's fraction is dropped when the picture is chosen: 2.75 gives entry 2, which is
    // 0x702, and 4.0 gives entry 4, which is 0x704.
    EXPECT_EQ(read_u16(na + N::material), 0x702u);
    EXPECT_EQ(read_u16(nb + N::material), 0x704u);
    const float pa[3] = {4, 2, 60};
    for (std::uint32_t k = 0; k < 3; ++k) {
        // The coordinates are taken from the origin in quarter units and cut towards zero: an
        // offset of 1.3 gives 5 and one of -1.3 gives -5, where rounding down would give -6.
        const auto want = static_cast<std::int16_t>(std::trunc(coordinates * (pa[k] - origin[k])));
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(na + N::vertex + 2 * k)), want) << k;
    }
}

TEST_F(Thrown, AnUnseenSpritePushesNothingAndKeepsItsNodeFields) {
    const std::uint32_t h = sprite(4, 2, 60);
    write_float(block(h) + B::picture, 1.0f);
    draw();
    ASSERT_EQ(sprite_chain().size(), 1u);
    const std::uint32_t n = block(h) + B::node;
    // The whole node is copied after a draw that did push it, so the comparison at the end covers
    // every field, the material included: that stays at picture 1 although the counter has been
    // set to 3.
    const std::vector<std::uint8_t> seen = read_bytes(n, N::size);
    new_chain();
    // Behind the view now, and a new picture: the node keeps the old frame's.
    set_vec(h, B::position, 4.0f, 2.0f, -500.0f);
    write_float(block(h) + B::picture, 3.0f);
    draw();
    EXPECT_TRUE(sprite_chain().empty());
    EXPECT_EQ(read_bytes(n, N::size), seen);
}

TEST_F(Thrown, TheHandlerAnswersAtItsAddress) {
    // The look-up goes by the same address that throw_sprite hands to the task creator, so the two
    // must lead to this one function.
    EXPECT_EQ(vantor::get_function(T::handler), &func_80068C3C);
    stand_ins.clear();
}

}  // namespace
