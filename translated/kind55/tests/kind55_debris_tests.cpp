// The debris emitter: its countdown, the intake part it picks by the shared
// seed's draws, the anchors and the two emitters' records, and the tumbling
// pieces' callback against Eigen's rotations.
#include <map>

#include "aesk_testing/translated/call_recorder.h"
#include "kind55/tests/kind55_fixture.h"

namespace {

using namespace kind55_test;
using translated::testing::distinct_float;
using translated::testing::RandomDraws;
using E_ = ParticleEmitterBlock;

// The planted parts differ only in x, which equals the part's digit, so an emitter's x coordinate
// alone tells which part the draw picked.
class Kind55Debris : public Kind55Test {
protected:
    void SetUp() override {
        Kind55Test::SetUp();
        plant_model();
        // Part group g is "vacu<g>": its point at (g, 0, 100), facing -z.
        set_groups({{"vacu0", 1}, {"vacu1", 1}, {"vacu2", 1}, {"vacu3", 1}, {"vacu4", 1}, {"vacu5", 1}, {"vacu6", 1}});
        write_u32(D + B::instance, model_instance);
        // Two separate addresses, so a record shows which one it was filled from: frames must come
        // out 28 bytes past the first, colours equal to the second.
        write_u32(ParticleGlobals::effect_texture_indexes, 0x80601000u);
        write_u32(ParticleGlobals::effect_colour_table, 0x80602000u);
    }
    // The digit of the part chosen, from where its first emitter stands.
    int chosen_digit(std::uint32_t group) const {
        // The emitter is shifted from the part's point along z only, so x is still the digit;
        // rounding absorbs float noise. The group must still be live when this is read.
        return static_cast<int>(std::lround(read_float(block(group) + E_::position)));
    }
};

// The first call emits a pair of groups and reloads the countdown. The next two calls only run it
// down, and the fourth emits again, so the count goes 2, 2, 2, 4.
TEST_F(Kind55Debris, ACountdownOfZeroEmitsOnTheFirstUpdate) {
    debris();
    EXPECT_EQ(groups().size(), 2u);
    EXPECT_EQ(read_float(D + B::debris_countdown), Values::debris_period);
    debris();
    debris();
    EXPECT_EQ(groups().size(), 2u);
    debris();  // the countdown reaches 0 again
    EXPECT_EQ(groups().size(), 4u);
}

// The digit is the first draw mod 7 with 3 and 6 taken as 0: over many
// seeds, exactly the host's prediction, never 3 or 6, and "vacu0" three
// times as often as each other digit.
TEST_F(Kind55Debris, DigitsThreeAndSixBecomeZero) {
    std::map<int, int> counts;
    for (std::uint32_t seed = 1; seed <= 1400; ++seed) {
        // Multiplying by an odd constant modulo 2^32 gives each loop value its own seed, spread
        // over the whole word. The prediction below must use the same product.
        write_u32(random_seed, seed * 0x9E3779B9u);
        const std::size_t before = groups().size();
        // The previous pass left the countdown reloaded, so without this the call would emit
        // nothing.
        write_float(D + B::debris_countdown, 0.0f);
        debris();
        ASSERT_EQ(groups().size(), before + 2) << "every earlier group was ended";
        const std::vector<std::uint32_t> g = groups();
        // Both emitters stand at the same place, so they are told apart by their flags; 0 marks
        // that no first emitter was found.
        std::uint32_t first = 0;
        for (std::uint32_t h : g) {
            if (read_u16(block(h) + E_::flags) == K::first_flags) first = h;
        }
        ASSERT_NE(first, 0u);
        // The draw is narrowed to a signed 16-bit value before the remainder, and the order
        // matters because the remainder takes the sign of that value. A draw of 12 gives digit 5;
        // a draw of 10 gives 3, which the next line turns into 0.
        int expected = static_cast<int>(static_cast<std::int16_t>(RandomDraws::draw(seed * 0x9E3779B9u, 1)) % 7);
        if (expected == 3 || expected == 6) expected = 0;
        EXPECT_EQ(chosen_digit(first), expected) << seed;
        ++counts[chosen_digit(first)];
        // Ending both groups keeps the next pass's list down to its own pair, which the search by
        // flags relies on.
        for (std::uint32_t h : g) end(h);
    }
    EXPECT_EQ(counts.count(3), 0u);
    EXPECT_EQ(counts.count(6), 0u);
    for (int d : {1, 2, 4, 5}) {
        // 1400 seeds over 7 remainders is about 200 each. Digit 0 collects remainders 0, 3 and 6,
        // about 600, hence a ratio near 3, with 0.6 left for chance.
        EXPECT_NEAR(static_cast<double>(counts[0]) / counts[d], 3.0, 0.6) << d;
    }
}

TEST_F(Kind55Debris, AnchorsAndEmitterRecords) {
    write_u32(random_seed, 0x13579BDFu);
    const std::uint32_t seed = 0x13579BDFu;
    // Must come before the call: a record word that is left unset then shows the poison instead of
    // a lucky zero.
    poison_stack();
    debris();
    const std::vector<std::uint32_t> g = groups();
    ASSERT_EQ(g.size(), 2u);
    int digit = static_cast<std::int16_t>(RandomDraws::draw(seed, 1)) % 7;
    if (digit == 3 || digit == 6) digit = 0;
    const Vector3f P(static_cast<float>(digit), 0, 100), X(0, 0, -1);
    auto c = [](std::uint32_t n) { return distinct_float(n); };
    const Vector3f ahead = P + c(31) * X;
    // Each row is a place selector, a range and a strength. Selector 0 means the part's point, 1
    // the point c(31) ahead of it. c(30) serves twice over: as the strength of anchor 0 and as the
    // range of anchors 1 and 3.
    const float anchors[4][3] = {{0, c(29), c(30)}, {1, c(30), c(32)}, {0, c(33), c(34)}, {1, c(30), c(35)}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t a = D + B::anchor(i);
        EXPECT_TRUE(get(a + Kind55Anchor::position).isApprox(anchors[i][0] == 0 ? P : ahead)) << i;
        EXPECT_EQ(get(a + Kind55Anchor::vector), Vector3f(0, 0, 0));
        EXPECT_EQ(read_float(a + Kind55Anchor::range), anchors[i][1]) << i;
        EXPECT_EQ(read_float(a + Kind55Anchor::strength), anchors[i][2]) << i;
        EXPECT_EQ(read_u8(a + Kind55Anchor::kind), 1u);
    }
    // The groups in the list by priority: find each by its radius.
    std::uint32_t first = g[0], second = g[1];
    if (read_float(block(first) + E_::radius) != c(11)) std::swap(first, second);
    const std::uint32_t A = block(first), A2 = block(second);
    // The part faces -z, so reaching forward lowers z.
    const Vector3f G(P.x(), 0, P.z() - Values::debris_reach);
    EXPECT_EQ(get(A + E_::position), G);
    EXPECT_EQ(get(A2 + E_::position), G);
    EXPECT_EQ(read_float(A + E_::velocity + 4), c(12));
    EXPECT_EQ(read_float(A2 + E_::velocity + 4), c(12)) << "kept from the first";
    EXPECT_EQ(read_float(A + E_::axis_a + 8), c(13));
    EXPECT_EQ(read_float(A + E_::position_spread), c(14));
    EXPECT_EQ(read_float(A + E_::rate), c(15));
    EXPECT_EQ(read_float(A + E_::life), c(16));
    EXPECT_EQ(read_float(A + E_::drag), c(17));
    // This handler is the callback that the tumbling-piece tests below drive directly.
    EXPECT_EQ(read_u32(A + E_::task_handler), 0x80073054u);
    EXPECT_EQ(read_u32(A2 + E_::task_handler), 0x80073054u);
    EXPECT_EQ(read_u32(A + E_::frames), 0x80601000u + 28);
    EXPECT_EQ(read_u32(A + E_::colours), 0x80602000u);
    // 65 is 64 + 1, so the two emitters' flags differ in the 64 bit alone.
    EXPECT_EQ(read_u16(A + E_::flags), 65u);
    EXPECT_EQ(read_u16(A2 + E_::flags), 1u);
    // The words neither emitter writes are cleared, never the stack's.
    for (std::uint32_t w : {E_::velocity, E_::velocity + 8, E_::speed_spread, E_::axis_a, E_::axis_a + 4, E_::axis_b + 4,
                            E_::axis_b + 8, E_::rate_extra, E_::rate_decay, E_::life_extra, E_::draw_b}) {
        // Compared as raw words, so a negative zero would fail too.
        EXPECT_EQ(read_u32(A + w), 0u) << w;
        EXPECT_EQ(read_u32(A2 + w), 0u) << w;
    }
    EXPECT_EQ(read_u16(A + E_::frame_rate), 0u);
    EXPECT_EQ(read_u16(A2 + E_::frame_rate), 0u);
    // The sizes from the next three draws, the first two in double.
    const float r1 = static_cast<float>(RandomDraws::draw(seed, 2) & 0x7F);
    const float r2 = static_cast<float>(RandomDraws::draw(seed, 3) & 0x7F);
    const float r3 = static_cast<float>(RandomDraws::draw(seed, 4) & 0x7F);
    // r1 runs from 0 to 127, so the factor lies between 2 and 4: r1 = 96 gives 2 x (1 + 0.5) = 3.
    // The mix of float and double must stay as written, because the sizes below are compared
    // exactly after truncation.
    const float S = static_cast<float>(2.0 * (1.0 + std::fabs((r1 - 64.0f) / 64.0f)));
    const float T = static_cast<float>((1.0 + std::fabs((r2 - 64.0f) / 64.0f)) * 3.0);
    // Here only the sum with 0.5 is in double; it is narrowed before the multiplication by 4. r3 =
    // 64 gives 2 and r3 = 0 gives 4.
    const float S2 = 4.0f * static_cast<float>(std::fabs((r3 - 64.0f) * (1.0f / 128)) + 0.5);
    EXPECT_EQ(read_u16(A + E_::size_birth), static_cast<std::uint32_t>(c(18) * S));
    EXPECT_EQ(read_u16(A + E_::size_death), static_cast<std::uint32_t>(T * c(19)));
    EXPECT_EQ(read_u16(A + E_::budget), static_cast<std::uint32_t>(c(15)));
    // The swap above tested only the first group's radius; this confirms that the other group
    // really is the second emitter.
    EXPECT_EQ(read_float(A2 + E_::radius), c(21));
    EXPECT_EQ(read_float(A2 + E_::axis_b), c(22));
    EXPECT_EQ(read_float(A2 + E_::life), c(22));
    EXPECT_EQ(read_float(A2 + E_::drag), c(23));
    EXPECT_EQ(read_float(A2 + E_::rate), c(24));
    EXPECT_EQ(read_u16(A2 + E_::size_birth), static_cast<std::uint32_t>(c(25) * S2));
    EXPECT_EQ(read_u16(A2 + E_::size_death), static_cast<std::uint32_t>(c(20) * c(26)));
    // Each emitter pulls on its two anchors.
    EXPECT_EQ(read_u32(A + ParticleGroup::forces), D + B::anchor(0));
    EXPECT_EQ(read_u32(A + ParticleGroup::forces + 4), D + B::anchor(1));
    EXPECT_EQ(read_u32(A2 + ParticleGroup::forces), D + B::anchor(2));
    EXPECT_EQ(read_u32(A2 + ParticleGroup::forces + 4), D + B::anchor(3));
}

// ---- the tumbling pieces ----

class TumblingPieces : public Kind55Test {
protected:
    static constexpr std::uint32_t particle = 0x80601000u, piece = 0x80601100u, emitter = 0x80601200u;
    static constexpr std::uint32_t record = 0x80601300u, event = 0x80601400u, draw = 0x80601500u;

    void SetUp() override {
        Kind55Test::SetUp();
        // Comes before the buckets are emptied, so that nothing it may register can be found by
        // name afterwards.
        plant_model();
        // No model of the piece's name: its instance is 0.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        write_cstring(K::piece_model_name, "rock");
        write_u32(particle + TumblingParticle::piece, piece);
        put(emitter + E_::position, {1, 2, 3});
        write_u16(emitter + E_::size_birth, 100);
        write_u16(emitter + E_::size_death, 300);
        put(record + ParticleRecord::position, {10, 20, 30});
        write_float(record + ParticleRecord::life, 2.0f);
        // The event leads to the emitter, the particle's record and the draw block, whose first
        // word is the view handed on to the draw call.
        write_u32(event + ParticleTaskArgument::group, emitter);
        write_u32(event + ParticleTaskArgument::particle, record);
        write_u32(event + ParticleTaskArgument::draw, draw);
        write_u32(draw, view);
    }
    // Code 1 makes the piece, 4 updates it and 2 ends it. The age is written on every call, so
    // none lingers from an earlier event.
    void on(std::uint32_t code, float age = 0.0f) {
        write_float(event + ParticleTaskArgument::step, age);
        call_v0(func_80073054, {particle, code, event});
    }
};

TEST_F(TumblingPieces, MadeWithAScaleRateOverItsLife) {
    on(1);
    // The emitter's position plus the particle's own: (1 + 10, 2 + 20, 3 + 30).
    EXPECT_EQ(get(piece + TumblingPiece::position), Vector3f(11, 22, 33));
    EXPECT_EQ(get(piece + TumblingPiece::forward), Vector3f(0, 0, 1));
    EXPECT_EQ(get(piece + TumblingPiece::up), Vector3f(0, 1, 0));
    const float k = distinct_float(27) * distinct_float(28);
    EXPECT_EQ(read_float(piece + TumblingPiece::scale), 100.0f * distinct_float(27) * distinct_float(28));
    // The size goes from 100 to 300 over a life of 2, so the rate is 100 x k. The comparison
    // allows for rounding because the order of the products may differ.
    EXPECT_FLOAT_EQ(read_float(piece + TumblingPiece::scale_rate), (300.0f - 100.0f) * k / 2.0f);
    EXPECT_NEAR(get(piece + TumblingPiece::spin_axis).norm(), 1.0f, 1e-6f);
}

TEST_F(TumblingPieces, ALifeOfZeroKeepsItsScale) {
    // Both zeros compare equal to 0 but differ in the sign bit, and dividing by either would give
    // an infinite rate.
    for (float life : {0.0f, -0.0f}) {
        write_float(record + ParticleRecord::life, life);
        on(1);
        EXPECT_EQ(read_float(piece + TumblingPiece::scale_rate), 0.0f);
        // Planted after the making, which finds no model and leaves no instance.
        write_u32(piece + TumblingPiece::instance, model_instance);
        on(4, 5.0f);
        EXPECT_EQ(read_float(piece + TumblingPiece::scale), 100.0f * distinct_float(27) * distinct_float(28));
    }
}

// Each update turns the axes again by the spin for the whole age; a piece
// whose scale is exactly 0 is turned but not drawn.
TEST_F(TumblingPieces, UpdatesTurnAndDrawUnlessTheScaleIsZero) {
    on(1);
    write_u32(piece + TumblingPiece::instance, model_instance);
    const Vector3f axis = get(piece + TumblingPiece::spin_axis);
    const float rate = read_float(piece + TumblingPiece::spin_rate);
    // 1 and -0.5 are exact in binary, so at age 2 the scale is exactly 0 and not merely close to
    // it.
    write_float(piece + TumblingPiece::scale, 1.0f);
    write_float(piece + TumblingPiece::scale_rate, -0.5f);
    const Vector3f f0 = get(piece + TumblingPiece::forward);
    {
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        on(4, 2.0f);  // scale 1 - 2 x 0.5 = 0
        EXPECT_TRUE(calls.named({"func_800513B0", "func_8004F4F0"}).empty());
    }
    const Eigen::AngleAxisf r(2.0f * rate, axis);
    const Vector3f f1 = r * f0;
    EXPECT_TRUE(get(piece + TumblingPiece::forward).isApprox(f1, 1e-5f));
    {
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        // The scale is worked out afresh from the stored one, 1 - 1 x 0.5, and does not continue
        // from the 0 of the last update. The axes do accumulate: after 2 x rate they now turn by a
        // further 1 x rate, which is why the check below starts from f1.
        on(4, 1.0f);  // scale 0.5
        const auto drawn = calls.named({"func_8004F4F0"});
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].a[0], view);
        EXPECT_EQ(drawn[0].a[1], model_instance);
        EXPECT_EQ(drawn[0].a[2], piece);
    }
    EXPECT_TRUE(get(piece + TumblingPiece::forward).isApprox(Eigen::AngleAxisf(rate, axis) * f1, 1e-5f));
    const std::uint32_t m = model_instance + ModelInstance::part(0) + ModelNode::matrix;
    // The drawn scale reaches the model's matrix: its word 8 is the z of forward times 0.5.
    EXPECT_NEAR(read_float(m + 4 * 8), 0.5f * read_float(piece + TumblingPiece::forward + 8), 1e-6f);
}

// No instance was free when the piece was made: it turns but is neither
// drawn nor released.
TEST_F(TumblingPieces, APieceWithoutAnInstanceIsNotDrawn) {
    on(1);
    EXPECT_EQ(read_u32(piece + TumblingPiece::instance), 0u);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    on(4, 0.5f);
    on(2);
    EXPECT_TRUE(calls.named({"func_800513B0", "func_8004F4F0", "func_8004F000"}).empty());
    // The turning still ran, although there was nothing to draw.
    EXPECT_EQ(calls.named({"func_8001721C"}).size(), 2u);
}

TEST_F(TumblingPieces, OtherEventsDoNothing) {
    on(1);
    const auto before = read_bytes(piece, TumblingPiece::size);
    // The low half of 0x10000 is 0, so it must do nothing whether the code is read as 16 bits or
    // 32. The age of 1 lets a mistaken update show in the piece's bytes.
    for (std::uint32_t code : {0u, 3u, 5u, 0x10000u}) {
        on(code, 1.0f);
        EXPECT_EQ(read_bytes(piece, TumblingPiece::size), before) << code;
    }
}

}  // namespace
