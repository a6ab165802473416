// Random cone directions and random multipliers: the count of draws from
// the shared seed, the cone's bound against the host's acos in double, the
// spin covering the turn (the rotation routines round by some 4e-6 with the
// trigonometry planted), and the multiplier against the host's float
// arithmetic in the same order.
#include <bit>
#include <cmath>
#include <functional>
#include <set>

#include "effect_tasks/tests/effect_tasks_fixture.h"

namespace {

using namespace effect_tasks_test;

// Three vectors 16 bytes apart; each takes 12, so a routine that wrote one float too many would
// not reach its neighbour.
constexpr std::uint32_t out_vector = 0x80593000u, out_direction = 0x80593010u, scaled = 0x80593020u;

// Holds directions in double, so that the checks add almost no rounding to that of the routines.
struct Dir {
    double x, y, z;
};

// Wraps the three routines in their argument order and reads back what they leave in emulated
// memory. The members are public because the table of cases calls them through a plain fixture
// reference, which protected access would forbid.
class RandomDirections : public EffectTasksTest {
public:
    // func_80066B2C in the game's calling form.
    void cone(float speed, std::int32_t range, std::int32_t about_x = 0, std::int32_t about_y = 0) {
        set_args({out_vector, out_direction, std::bit_cast<std::uint32_t>(speed), static_cast<std::uint32_t>(range)});
        set_stack_arg(0, static_cast<std::uint32_t>(about_x));
        set_stack_arg(1, static_cast<std::uint32_t>(about_y));
        call(func_80066B2C);
    }
    // The base tilt takes the first stack slot and pushes both angles one slot on, unlike in
    // cone().
    void tilted_cone(float speed, std::int32_t range, std::int32_t base, std::int32_t about_x = 0, std::int32_t about_y = 0) {
        set_args({out_vector, out_direction, std::bit_cast<std::uint32_t>(speed), static_cast<std::uint32_t>(range)});
        set_stack_arg(0, static_cast<std::uint32_t>(base));
        set_stack_arg(1, static_cast<std::uint32_t>(about_x));
        set_stack_arg(2, static_cast<std::uint32_t>(about_y));
        call(func_80066C8C);
    }
    // Scales the vector at scaled in place and returns the factor from float register 0, so a
    // caller must write the vector anew before each call.
    float multiply(float lower, float upper) {
        set_args({scaled, std::bit_cast<std::uint32_t>(lower), std::bit_cast<std::uint32_t>(upper)});
        call(func_80066E00);
        return mips::fpr_s(&ctx, 0);
    }
    Dir direction() const { return {read_float(out_direction), read_float(out_direction + 4), read_float(out_direction + 8)}; }
    // Raw words, so that two results can be compared bit for bit.
    std::vector<std::uint32_t> words(std::uint32_t a, int n = 3) const {
        std::vector<std::uint32_t> w;
        for (int k = 0; k < n; ++k) w.push_back(read_u32(a + 4 * k));
        return w;
    }
    static double angle_between(Dir a, Dir b) {
        const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
        const double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
        // Rounding can push the cosine of two parallel vectors just past 1, where acos gives NaN;
        // the clamp prevents that. Neither vector may be zero.
        return std::acos(std::fmin(1.0, std::fmax(-1.0, c)));
    }
};

TEST_F(RandomDirections, EachRoutineDrawsItsCountOfRandomNumbers) {
    struct Case {
        const char* name;
        std::function<void(RandomDirections&)> act;
        std::uint32_t draws;
    };
    // The spin always costs one draw here, and the tilt costs a second when the range is not 0. A
    // range of 1 still draws for the tilt, although its remainder can only be 0.
    const Case cases[] = {
        {"cone without tilt", [](RandomDirections& t) { t.cone(1.0f, 0); }, 1},
        {"cone with tilt", [](RandomDirections& t) { t.cone(1.0f, 300); }, 2},
        {"cone of range 1", [](RandomDirections& t) { t.cone(1.0f, 1); }, 2},
        {"cone with extra angles", [](RandomDirections& t) { t.cone(1.0f, 300, 100, 200); }, 2},
        {"tilted cone without range", [](RandomDirections& t) { t.tilted_cone(1.0f, 0, 50); }, 1},
        {"tilted cone", [](RandomDirections& t) { t.tilted_cone(1.0f, 30, 50); }, 2},
        {"multiplier", [](RandomDirections& t) { t.multiply(1.0f, 2.0f); }, 1},
    };
    for (const Case& c : cases) {
        const std::uint32_t seed = 0x13579BDFu;
        write_u32(random_seed, seed);
        c.act(*this);
        // Comparing the final seed catches a draw too many as well as one too few, even where the
        // result would look the same.
        EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, c.draws)) << c.name;
    }
}

TEST_F(RandomDirections, NoTiltAndNoExtraAnglesPointStraightDown) {
    // All three ranges give a tilt of 0, as a remainder by 1 or -1 is 0. The spin then turns the
    // direction about itself, so no seed matters.
    for (std::int32_t range : {0, 1, -1}) {
        for (std::uint32_t seed : {1u, 0x2468ACE1u, 0xFFFFFFFFu}) {
            write_u32(random_seed, seed);
            cone(3.0f, range);
            const Dir d = direction();
            EXPECT_NEAR(d.x, 0.0, 1e-5) << range << " " << seed;
            EXPECT_NEAR(d.y, -1.0, 1e-5) << range << " " << seed;
            EXPECT_NEAR(d.z, 0.0, 1e-5) << range << " " << seed;
            for (int k = 0; k < 3; ++k) {
                // Exact, because the vector is the stored direction times the speed in single
                // precision.
                EXPECT_EQ(read_float(out_vector + 4 * k), read_float(out_direction + 4 * k) * 3.0f) << k;
            }
        }
    }
}

TEST_F(RandomDirections, ANegativeRangeTiltsAsItsMagnitude) {
    for (std::uint32_t seed : {7u, 0x2468ACE1u, 0xC0FFEEu}) {
        write_u32(random_seed, seed);
        cone(2.0f, 900, 40, 60);
        const auto positive = words(out_direction);
        // The same seed is planted again so that both calls see the same draws. A remainder takes
        // its sign from the dividend, so 1000 gives 100 for a range of 900 and of -900 alike.
        write_u32(random_seed, seed);
        cone(2.0f, -900, 40, 60);
        EXPECT_EQ(words(out_direction), positive) << seed;
    }
}

// Over many seeds every direction lies within the range's angle of the cone
// axis (the direction of no tilt with the same fixed angles), and the
// spins reach every eighth of the turn about it.
TEST_F(RandomDirections, EveryDirectionLiesInTheConeAndTheSpinsCoverTheTurn) {
    struct Case {
        std::int32_t range, about_x, about_y;
    };
    for (const Case& c : {Case{2000, 0, 0}, Case{4096, 8192, 0}, Case{1000, 3000, 5000}}) {
        // A range of 0 yields the axis. No seed is planted, because without a tilt the spin cannot
        // change the direction.
        cone(1.0f, 0, c.about_x, c.about_y);
        const Dir axis = direction();
        // The largest remainder is range - 1, so a range of 2000 tilts by at most 1999 units,
        // about 22 degrees where 8192 units are a quarter turn.
        const double bound = (c.range - 1) * radians_per_unit + 1e-5;
        std::set<int> eighths;
        double widest = 0;
        for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
            // Multiplying by an odd constant keeps the 1000 seeds distinct and spreads them over
            // the 32 bits.
            write_u32(random_seed, seed * 0x9E3779B9u);
            cone(1.0f, c.range, c.about_x, c.about_y);
            const Dir d = direction();
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-5);
            const double a = angle_between(d, axis);
            widest = std::fmax(widest, a);
            // Stops at the first direction outside the cone, which saves up to a thousand repeats
            // of the same failure.
            ASSERT_LE(a, bound) << "range " << c.range << " seed " << seed;
            // The spin: where the direction lies around the axis, in two
            // axes across it.
            const Dir across = std::fabs(axis.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 0, 1};
            // The cross products give two axes at right angles to the cone's axis. The helper
            // vector is switched when the axis lies near x, since the product of near-parallel
            // vectors almost vanishes.
            Dir u{axis.y * across.z - axis.z * across.y, axis.z * across.x - axis.x * across.z, axis.x * across.y - axis.y * across.x};
            Dir w{axis.y * u.z - axis.z * u.y, axis.z * u.x - axis.x * u.z, axis.x * u.y - axis.y * u.x};
            const double along_u = d.x * u.x + d.y * u.y + d.z * u.z, along_w = d.x * w.x + d.y * w.y + d.z * w.z;
            // Close to the axis the spin has no clear meaning, so those directions are left out.
            // The angle plus pi, divided by pi / 4, runs from 0 to 8, and the mask folds the end
            // value 8 back to 0.
            if (a > 1e-3) eighths.insert(static_cast<int>(std::floor((std::atan2(along_w, along_u) + M_PI) / (M_PI / 4))) & 7);
        }
        EXPECT_EQ(eighths.size(), 8u) << "range " << c.range;
        // The upper bound alone would also accept a cone that is far too narrow, so the widest
        // angle must come near it.
        EXPECT_GT(widest, 0.9 * bound) << "the cone is filled out to its bound";
    }
}

TEST_F(RandomDirections, ATiltedConeAddsItsBaseToTheRandomTilt) {
    // A base of a quarter turn and no range: the direction is horizontal.
    for (std::uint32_t seed : {5u, 0xABCDEFu}) {
        write_u32(random_seed, seed);
        // With the range 0 the tilt is the base alone, and the spin can only turn the direction
        // within the horizontal plane.
        tilted_cone(1.0f, 0, 8192);
        EXPECT_NEAR(direction().y, 0.0, 1e-5);
        // With a range the tilt from straight down is base + (r mod range).
        write_u32(random_seed, seed);
        tilted_cone(1.0f, 700, 2000);
        // The tilt comes from the first draw and the spin from the later one. A remainder of 350
        // would give 2350 units, about 25.8 degrees from straight down.
        const double tilt = (2000 + static_cast<std::int32_t>(RandomDraws::draw(seed, 1)) % 700) * radians_per_unit;
        EXPECT_NEAR(angle_between(direction(), {0, -1, 0}), tilt, 1e-5) << seed;
    }
}

TEST_F(RandomDirections, ASpeedOfZeroStillWritesTheUnitDirection) {
    write_u32(random_seed, 99);
    // The direction must not be found by normalizing the scaled vector, which is zero here.
    cone(0.0f, 3000, 100, 0);
    const Dir d = direction();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-5);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(out_vector + 4 * k), 0.0f);
}

// The division never traps the host: a range of -1 leaves no remainder, one
// of 0x80000000 leaves the whole random number.
TEST_F(RandomDirections, RangesAtTheDivisionsEdgesDrawWithoutATrap) {
    const std::uint32_t seed = 0x2468ACE1u;
    write_u32(random_seed, seed);
    cone(1.0f, -1);
    EXPECT_NEAR(direction().y, -1.0, 1e-5);
    write_u32(random_seed, seed);
    // The remainder by the most negative number returns a smaller dividend unchanged, so the tilt
    // is the full draw.
    cone(1.0f, static_cast<std::int32_t>(0x80000000u));
    const double tilt = RandomDraws::draw(seed, 1) * radians_per_unit;
    // Compares magnitudes, so the sign of y is not checked here, and allows a wider error than the
    // other direction tests.
    EXPECT_NEAR(std::fabs(direction().y), std::fabs(std::cos(tilt)), 1e-4);
}

TEST_F(RandomDirections, TheMultiplierIsTheHostsFloatsInTheRoutinesOrder) {
    struct Case {
        float lower, upper;
    };
    // The pairs cover rising, falling, equal and sign-crossing limits; nothing requires lower to
    // be the smaller one.
    for (const Case& c : {Case{1.0f, 2.0f}, Case{0.3f, 7.7f}, Case{5.0f, -5.0f}, Case{2.5f, 2.5f}, Case{-1.0f, 1e-3f}}) {
        for (std::uint32_t seed : {1u, 0x2468ACE1u, 0xDEADBEEFu}) {
            // Written anew for each seed, since the routine multiplies the vector in place and the
            // factors would pile up.
            write_float(scaled, 1.5f);
            write_float(scaled + 4, -2.0f);
            write_float(scaled + 8, 1e-3f);
            write_u32(random_seed, seed);
            const float m = multiply(c.lower, c.upper);
            const float r = static_cast<float>(RandomDraws::draw(seed, 1) & 0xFFF);
            // Multiplies, then divides, then adds; another order could round differently and fail
            // the bit comparison. For limits 1 and 2 a draw of 2048 gives 2048 / 4096 + 1 = 1.5.
            const float want = (r * (c.upper - c.lower)) / random_scale_divisor + c.lower;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m), std::bit_cast<std::uint32_t>(want)) << c.lower << " " << c.upper;
            EXPECT_EQ(read_float(scaled), 1.5f * want);
            EXPECT_EQ(read_float(scaled + 4), -2.0f * want);
            EXPECT_EQ(read_float(scaled + 8), 1e-3f * want);
            // Equal limits make the random term exactly 0, so the factor is the limit itself
            // whatever was drawn.
            if (c.lower == c.upper) { EXPECT_EQ(m, c.lower); }
            // With 5 and -5 the largest draw, 4095, gives about -4.998, so the upper limit is
            // approached but not reached.
            if (c.lower > c.upper) {
                EXPECT_LE(m, c.lower);
                EXPECT_GT(m, c.upper) << "4095 of 4096 steps down at most";
            }
        }
    }
}

}  // namespace
