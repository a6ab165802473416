// The mirrored pair's task with the asset writer's model read through the
// file system, on the real task system: the two pieces placed on either
// side of the source and turned as mirror images of each other about its
// side axis (against Eigen in double precision), the colour, scale and
// growth, the emitter beside the source, the alpha falling linearly to 0
// at the progress limit, the rise, the end releasing both instances, and
// the drawing; and a debris piece's model of the same assets.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "assets/tests/assets_frame_data.h"
#include "effect_tasks/effect_tasks.h"
#include "effect_tasks/tests/loaded_model_fixture.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace translated::records;
using P = MirroredPairData;
using D = MirroredPairBlock;
using R = PairSpawnRecord;
using Eigen::Vector3d;

// Scratch addresses 0x100 apart from the fixture's step_word upward, so that the steps and the
// draws do not write over the spawn data. The frame's twelve floats end at 0x80592630, short of
// the colour at 0x80592700.
constexpr std::uint32_t record_at = 0x80592500u, frame = 0x80592600u, colour = 0x80592700u, offset = 0x80592740u;

constexpr float growth_base = 0.5f, growth_up = 0.25f, progress_end = 1.0f, alpha_full = 255.0f, rise = 3.0f;

// Makes pairs on the real task system. SetUp plants the words the handler reads, begin() starts
// the tasks on the game thread, and pair() then creates one pair and returns its handle. Tests
// gather values inside run() and check them after it.
class Pairs : public effect_tasks_test::LoadedModelTest {
protected:
    // The base runs first, so these words are written over whatever game data it planted and not
    // the other way round.
    void SetUp() override {
        LoadedModelTest::SetUp();
        // The three bounds are 2^31, far above any alpha the tests reach (at most 255), so
        // conversions here stay on the small-value side.
        const std::pair<std::uint32_t, float> values[] = {
            {P::emitter_centre, 64.0f}, {P::growth_base, growth_base}, {P::growth_up, growth_up},
            {P::progress_end, progress_end}, {P::alpha_full, alpha_full}, {P::alpha_bound, 2147483648.0f},
            {P::rise, rise}, {P::birth_bound, 2147483648.0f}, {P::death_bound, 2147483648.0f}};
        for (const auto& [at, v] : values) write_float(at, v);
        // The name must be that of a model in the loaded asset, since the handler looks the model
        // up by it when the pair is made. The last test plants an unknown name to take the other
        // path.
        translated::testing::plant_name(rdram, P::model_name, "cab");
    }
    // Hides the base's begin() to fix the list head to the one the pair uses. It calls game code,
    // so it belongs inside run(), before the first pair().
    void begin() { LoadedModelTest::begin(P::list_head); }

    // The source: at (1, 2, 3), forward +z, up +y, moving along z; the
    // record as the spawners fill it.
    struct Make {
        // With these defaults the pieces stand at x = 1 - 2 = -1 and x = 1 + 2 = 3, the third
        // scale starts at 1.5 x 0.5 = 0.75, and four steps of one time unit bring the progress to
        // 1.
        float spacing = 2.0f, size_base = 1.5f, turn_up = 0.0f, turn_forward = 0.0f, rate = 0.25f;
        Vector3d forward{0, 0, 1}, up{0, 1, 0};
    };
    // Fills the frame, the colour and the record in game memory, then creates the task, whose
    // create message reads them. All of it must be in place before the call. Repeated calls reuse
    // the same addresses, so a test must not expect an earlier record to survive.
    std::uint32_t pair(const Make& m) {
        // Four vectors of three floats in a row: position at byte 0, forward at 12, up at 24 and
        // the movement at 36.
        const float f[12] = {1.0f, 2.0f, 3.0f,
                             float(m.forward.x()), float(m.forward.y()), float(m.forward.z()),
                             float(m.up.x()), float(m.up.y()), float(m.up.z()),
                             0.0f, 0.0f, 1.0f};
        for (int k = 0; k < 12; ++k) write_float(frame + 4 * k, f[k]);
        // The bytes are 0x80, 0x90 and 0xA0. No fourth byte is written: the alpha comes from the
        // task itself, which the life test sees as 0xFF.
        for (std::uint32_t k = 0; k < 3; ++k) write_u8(colour + k, static_cast<std::uint8_t>(0x80 + 0x10 * k));
        write_u32(record_at + R::frame, frame);
        write_u32(record_at + R::offset, offset);
        write_u32(record_at + R::colour, colour);
        write_u32(record_at + R::resource, 0);
        write_float(record_at + R::spacing, m.spacing);
        write_float(record_at + R::size_base, m.size_base);
        write_float(record_at + R::turn_up, m.turn_up);
        write_float(record_at + R::turn_forward, m.turn_forward);
        write_float(record_at + R::rate, m.rate);
        write_float(record_at + R::emitter_size, 1.0f);
        write_float(record_at + R::emitter_parameter, 0.5f);
        // no_task and not 0 stands for nothing to follow, as slot() would take 0 for the first
        // slot of the table.
        write_u16(record_at + R::follow, no_task);
        return call_v0(func_800373BC, {P::handler, record_at, P::task_flags, P::priority});
    }
    // Counts the tasks on the particle list that run the particle handler. Tests take the
    // difference around a pair() call, so emitters left from earlier pairs do not matter.
    std::size_t emitters() const {
        std::size_t n = 0, k = 0;
        // The limit of 4096 ends the walk even if the links form a loop, so a damaged list gives a
        // failed check and not a hang.
        for (std::uint32_t s = list; s != no_task && k < 4096; s = read_u16(slot(s) + GameTaskSlot::next), ++k) {
            const std::uint32_t r = task_record(s);
            // The test for 0 comes first because a slot may hold no record, and its handler must
            // then not be read.
            n += r != 0 && read_u32(r + GameTaskRecord::handler) == ParticleGlobals::handler;
        }
        return n;
    }
    // The model's own count of instances in use. Tests read it before a pair is made and after it
    // has ended; a difference means an instance was not released. The model has to be loaded
    // first, so call it after begin().
    std::uint32_t instances() { return read_u16(record_of("cab") + ModelRecord::instance_count); }
    Vector3d v3(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
};

// Angles in 1/32768 of a turn, as the planted multiplier makes them.
Eigen::Quaterniond turn(const Vector3d& axis, double units) {
    // AngleAxis needs a unit axis, hence the normalizing. At 1/32768 of a turn a unit, 5 units are
    // about 0.055 degrees and 1500 about 16.5.
    return Eigen::Quaterniond(Eigen::AngleAxisd(units * effect_tasks_test::radians_per_unit, axis.normalized()));
}

// Makes one pair per case, copies its vectors out while the task lives, and ends it before the
// next. The checks run after the game thread is done, against a placement worked out anew in
// double.
TEST_F(Pairs, ThePiecesStandOnEitherSideAndTurnAsMirrorImagesAboutTheSideAxis) {
    struct Case {
        double turn_up, turn_forward;
        Vector3d forward, up;
    };
    // The first case leaves only the fixed turn about the side. The second has turns of opposite
    // sign, so a swapped or dropped one shows. The last two move forward and up off the main axes;
    // each pair of vectors is unit length and perpendicular, which the cross product and the
    // mirror below rely on.
    const Case cases[] = {{0, 0, {0, 0, 1}, {0, 1, 0}},
                          {1500, -700, {0, 0, 1}, {0, 1, 0}},
                          {-2500, 4000, Vector3d(1, 0, 1).normalized(), {0, 1, 0}},
                          {800, 300, Vector3d(0, 0.6, 0.8), Vector3d(0, 0.8, -0.6)}};
    std::vector<std::vector<Vector3d>> got;
    std::uint32_t made_instances = 0, before = 0;
    std::size_t made_emitters = 0;
    run([&] {
        begin();
        before = instances();
        for (const Case& c : cases) {
            Make m;
            m.turn_up = float(c.turn_up);
            m.turn_forward = float(c.turn_forward);
            m.forward = c.forward;
            m.up = c.up;
            const std::size_t e0 = emitters();
            const std::uint32_t h = pair(m);
            made_emitters += emitters() - e0;
            const std::uint32_t B = block(h);
            // Entries 0 to 2 are piece 1's position, forward and up, 3 to 5 the same for piece 2,
            // and 6 and 7 the source's forward and up. The checks below use these indices.
            got.push_back({v3(B + D::piece_1 + D::position), v3(B + D::piece_1 + D::forward), v3(B + D::piece_1 + D::up),
                           v3(B + D::piece_2 + D::position), v3(B + D::piece_2 + D::forward), v3(B + D::piece_2 + D::up),
                           v3(B + D::source_forward), v3(B + D::source_up)});
            // Ends the task, so its block must not be read through the handle from here on.
            call_v0(func_80036144, {h});
        }
        made_instances = instances();
    });
    EXPECT_EQ(made_instances, before) << "each end released both instances";
    EXPECT_EQ(made_emitters, std::size(cases)) << "one emitter beside each source";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const auto& g = got[i];
        const Vector3d P0(1, 2, 3);
        // The order of the product decides which piece is on which side: +y cross +z is +x, which
        // puts piece 1 at x = -1. Swapped operands would exchange the two.
        const Vector3d side = c.up.cross(c.forward);
        EXPECT_LT((g[0] - (P0 - 2.0 * side)).norm(), 1e-5);
        EXPECT_LT((g[3] - (P0 + 2.0 * side)).norm(), 1e-5);
        EXPECT_LT((g[6] - c.forward).norm(), 1e-6) << "the source's forward kept";
        EXPECT_LT((g[7] - c.up).norm(), 1e-6) << "the source's up kept";
        // Piece 1 in double: about the side by 5, then forward, then up.
        const Eigen::Quaterniond q = turn(c.up, c.turn_up) * (turn(c.forward, c.turn_forward) * turn(side, 5.0));
        // Within the game's single-precision sine and cosine.
        EXPECT_LT((g[1] - q * c.forward).norm(), 1e-4);
        EXPECT_LT((g[2] - q * c.up).norm(), 1e-4);
        // Piece 2 is piece 1 seen in the mirror across the side axis.
        const Eigen::Matrix3d mirror = Eigen::Matrix3d::Identity() - 2.0 * side * side.transpose();
        // The mirror flips the part along the side axis and keeps the rest, so with side +x a
        // forward (a, b, c) becomes (-a, b, c). The limit is tighter than for piece 1 because both
        // vectors come from the game, and its sine error cancels.
        EXPECT_LT((g[4] - mirror * g[1]).norm(), 1e-5);
        EXPECT_LT((g[5] - mirror * g[2]).norm(), 1e-5);
    }
}

// Steps one pair by whole time units until it leaves the list, noting its state after each step,
// and then replays the same sums in single precision.
TEST_F(Pairs, TheAlphaFallsLinearlyToZeroAtTheLimitWhileThePiecesGrowAndRise) {
    struct Step {
        std::uint32_t alpha;
        float scale[3], y1, y2;
        bool alive;
    };
    std::vector<Step> steps;
    std::uint32_t colour_word = 0, before = 0, after = 0;
    float start_scale[3] = {}, radius = 0, model_radius = 0;
    run([&] {
        begin();
        before = instances();
        Make m;
        const std::uint32_t h = pair(m);
        const std::uint32_t B = block(h);
        colour_word = read_u32(B + D::colour);
        for (int k = 0; k < 3; ++k) start_scale[k] = read_float(B + D::scale + 4 * k);
        radius = read_float(B + D::radius);
        // Two reads lead to the radius: the block gives the instance, and the instance's first
        // word gives the model.
        model_radius = read_float(read_u32(read_u32(B + D::instance_1)) + P::model_radius);
        // Four steps are expected; the limit of six makes a pair that does not end fail the size
        // check below.
        for (int t = 0; t < 6; ++t) {
            update(1.0f);
            // B was taken before the steps, so the values of the ending step can still be read at
            // the old address once the handle has left the list.
            Step s{read_u8(B + D::colour + 3), {}, read_float(B + D::piece_1 + D::position + 4),
                   read_float(B + D::piece_2 + D::position + 4), on_list(h)};
            for (int k = 0; k < 3; ++k) s.scale[k] = read_float(B + D::scale + 4 * k);
            steps.push_back(s);
            if (!s.alive) break;
        }
        after = instances();
    });
    EXPECT_EQ(colour_word, 0x8090A0FFu);
    EXPECT_EQ(start_scale[0], growth_base);
    EXPECT_EQ(start_scale[1], growth_base);
    EXPECT_EQ(start_scale[2], 1.5f * growth_base);
    EXPECT_EQ(radius, model_radius);
    // rate 0.25 a unit of time: progress 0.25, 0.5, 0.75, then 1 ends it.
    ASSERT_EQ(steps.size(), 4u);
    // 255 x (1 - progress), cut to a whole number: 191.25, 127.5 and 63.75 give 191, 127 and 63.
    const std::uint32_t alphas[] = {191, 127, 63};
    // Running values as the pair should hold them: the first two scales go 0.625, 0.75, 0.875, the
    // third 0.84375, 0.9375, 1.03125, and the height 5, 8, 11. The scales grow with the progress
    // of 0.25 a step, the height with the time itself.
    float s0 = growth_base, s2 = 1.5f * growth_base, y = 2.0f;
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(steps[t].alive);
        EXPECT_EQ(steps[t].alpha, alphas[t]);
        s0 = s0 + growth_base * 0.25f;
        s2 = s2 + growth_up * 1.5f * 0.25f;
        y = y + rise;
        EXPECT_EQ(steps[t].scale[0], s0);
        EXPECT_EQ(steps[t].scale[1], s0);
        EXPECT_EQ(steps[t].scale[2], s2);
        EXPECT_EQ(steps[t].y1, y);
        EXPECT_EQ(steps[t].y2, y);
    }
    EXPECT_FALSE(steps[3].alive);
    EXPECT_EQ(steps[3].alpha, 63u) << "the ending step changes nothing";
    EXPECT_EQ(after, before);
}

TEST_F(Pairs, TheDrawPlacesEachInstanceAtItsPieceWithTheScale) {
    float t1[3] = {}, t2[3] = {}, m[3][3] = {};
    run([&] {
        begin();
        const std::uint32_t h = pair(Make{});
        const std::uint32_t B = block(h);
        // Fills both matrices with a value that no correct draw gives here, so an entry the draw
        // leaves unwritten fails the checks.
        for (const std::uint32_t i : {D::instance_1, D::instance_2}) {
            for (int k = 0; k < 12; ++k) write_float(read_u32(B + i) + ModelInstance::matrix + 4 * k, -77.0f);
        }
        // Only the pair's own draw: the emitter beside it draws elsewhere.
        call_v0(func_8006B714, {task_record(h), task_msg_draw, context});
        const std::uint32_t i1 = read_u32(B + D::instance_1), i2 = read_u32(B + D::instance_2);
        for (int r = 0; r < 3; ++r) {
            t1[r] = read_float(i1 + ModelInstance::matrix + mtx43::translation(r));
            t2[r] = read_float(i2 + ModelInstance::matrix + mtx43::translation(r));
            for (int c = 0; c < 3; ++c) m[r][c] = read_float(i1 + ModelInstance::matrix + mtx43::rotation(r, c));
        }
    });
    // The side axis of up +y and forward +z is +x.
    EXPECT_FLOAT_EQ(t1[0], 1.0f - 2.0f);
    EXPECT_FLOAT_EQ(t2[0], 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(t1[1], 2.0f);
    EXPECT_FLOAT_EQ(t1[2], 3.0f);
    // The axes scaled by the pair's scale (0.5, 0.5, 0.75), in some order.
    std::vector<double> lengths;
    // The length of a column is the scale of one axis, as a turn alone leaves it at 1.
    for (int c = 0; c < 3; ++c) lengths.push_back(std::sqrt(double(m[0][c]) * m[0][c] + double(m[1][c]) * m[1][c] + double(m[2][c]) * m[2][c]));
    // Sorted because the test does not fix which column holds which axis: 0.5, 0.5 and 0.75 in
    // rising order.
    std::sort(lengths.begin(), lengths.end());
    // The turned axes are unit within the game's sine and cosine.
    EXPECT_NEAR(lengths[0], growth_base, 1e-4);
    EXPECT_NEAR(lengths[1], growth_base, 1e-4);
    EXPECT_NEAR(lengths[2], 1.5 * growth_base, 1e-4);
}

}  // namespace

namespace {

// The debris piece's model, of the same loaded assets: made on the pieces
// whose draw gives it, drawn by the piece's frame and scale, released at
// the end.
TEST_F(Pairs, ADebrisPieceWithItsModelDrawsByItsFrameAndReleasesItAtTheEnd) {
    using S = DebrisState;
    float t[3] = {}, lengths[3] = {};
    std::uint32_t before = 0, with = 0, after = 0, instance = 0;
    run([&] {
        begin();
        translated::testing::plant_name(rdram, DebrisData::model_name, "cab");
        write_float(DebrisData::scale_per_size, 0.5f);
        write_float(DebrisData::axis_one, 1.0f);
        before = instances();
        // A seed whose first draw keeps the model (low bits not 0).
        std::uint32_t seed = 1;
        while ((translated::testing::RandomDraws::draw(seed, 1) & 3) == 0) seed += 2;
        // Planted right before the create call, so that the piece's first draw is the one the loop
        // above tried out.
        write_u32(random_seed, seed);
        // The arguments and vectors reuse the pair's scratch addresses, as no pair is made in this
        // test. The velocity follows the position's three floats.
        const std::uint32_t a = record_at, p = frame, v = frame + 12;
        for (int k = 0; k < 3; ++k) {
            write_float(p + 4 * k, 4.0f + k);
            write_float(v + 4 * k, k == 0 ? 1.0f : 0.0f);
        }
        write_u32(a + DebrisArgs::position, p);
        write_u32(a + DebrisArgs::velocity, v);
        write_float(a + DebrisArgs::life, 0.5f);
        write_float(a + DebrisArgs::rate, 1.0f);
        write_float(a + DebrisArgs::piece_size, 3.0f);
        const std::uint32_t h = call_v0(func_800373BC, {DebrisData::handler, a, 1, 15});
        const std::uint32_t D = block(h);
        instance = read_u32(D + S::instance);
        with = instances();
        for (int k = 0; k < 12; ++k) write_float(instance + ModelInstance::matrix + 4 * k, -77.0f);
        call_v0(func_80064180, {task_record(h), task_msg_draw, context});
        for (int r = 0; r < 3; ++r) {
            t[r] = read_float(instance + ModelInstance::matrix + mtx43::translation(r));
            double l = 0;
            // q runs over the rows, so this sums the squares of column r, the scaled axis.
            for (int q = 0; q < 3; ++q) l += double(read_float(instance + ModelInstance::matrix + mtx43::rotation(q, r))) * read_float(instance + ModelInstance::matrix + mtx43::rotation(q, r));
            lengths[r] = float(std::sqrt(l));
        }
        call_v0(func_80036144, {h});
        after = instances();
    });
    EXPECT_NE(instance, 0u);
    EXPECT_EQ(with, before + 1);
    EXPECT_EQ(after, before);
    // No update runs between the create and the draw, so the piece is still exactly where it was
    // spawned.
    EXPECT_EQ(t[0], 4.0f);
    EXPECT_EQ(t[1], 5.0f);
    EXPECT_EQ(t[2], 6.0f);
    for (float l : lengths) EXPECT_NEAR(l, 1.5f, 1e-5) << "every axis by the piece's scale, 3 x 0.5";
}

}  // namespace

namespace {

// The game reads through the instance of 0 it gets without the model; the
// pair ends at once, holding nothing, with one line.
TEST_F(Pairs, WithoutItsModelThePairEndsAtOnceWithOneLine) {
    std::string err;
    bool listed = true;
    std::uint32_t before = 0, after = 0;
    std::size_t emitters_made = 0;
    run([&] {
        begin();
        // Replaces the name SetUp planted, before the pair is made. "cab" stays loaded, so
        // instances() still reads a valid record and shows that none of its instances was taken.
        translated::testing::plant_name(rdram, P::model_name, "nope");
        before = instances();
        const std::size_t e0 = emitters();
        // The capture encloses the create call alone, so the exact comparison of the text below
        // covers just what making the pair prints.
        testing::internal::CaptureStderr();
        // The create call still returns a handle although the task has already ended, so the
        // handle is only good for looking it up on the list.
        const std::uint32_t h = pair(Make{});
        err = testing::internal::GetCapturedStderr();
        listed = on_list(h);
        emitters_made = emitters() - e0;
        after = instances();
    });
    EXPECT_FALSE(listed);
    EXPECT_EQ(after, before);
    EXPECT_EQ(emitters_made, 0u);
    EXPECT_EQ(err, "[aesk] func_8006B714: the pair model is not loaded; no pair\n");
}

}  // namespace
