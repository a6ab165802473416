// The spinner's handler over a planted block: the dispatch, the hits on
// its eight parts (and on names that address none), the collapse with its
// two pieces, the pieces' reports and the bursts they bring, the spin
// slowing to rest, the out-of-range end, the second model's drawing, and
// its end releasing both models.
#include <array>
#include <cmath>

#include "aesk_testing/translated/code_binder.h"
#include "spinner/tests/spinner_fixture.h"

namespace {

using namespace spinner_test;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

class SpinnerHandler : public SpinnerTest {};

TEST_F(SpinnerHandler, MessagesWithoutWorkChangeNothingAndAnswerOne) {
    // The whole block is compared after every message, so a stray write to any field is caught,
    // not just one to the fields the other tests read.
    const auto block = read_bytes(D, B::size);
    // The last two values have bits above the low 16; their low halves, 0 and 16, are on the list
    // as well.
    for (std::uint32_t m : {0u, 6u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 16u, 0x1000u, 0x10000u, 0x10010u}) {
        EXPECT_EQ(message(m, hit_at), 1u) << m;
        EXPECT_EQ(read_bytes(D, B::size), block) << m;
    }
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(piece_messages.empty());
}

TEST_F(SpinnerHandler, TheBodysCallbackGivesEveryPartTheSettingsStrength) {
    // The zeros written by SetUp became 3, the word for setting 1, and not the 99 stored for
    // setting 0.
    for (std::uint32_t i = 0; i < B::part_count; ++i) EXPECT_EQ(strength(i), 3) << i;
    EXPECT_EQ(read_u8(D + B::state), B::intact);
    EXPECT_EQ(call_v0(ovl0_func_800E3BD8, {body}), 3u) << "the body's hit points from the same word";
}

// ---- hits ----

struct HitCase {
    const char* name;
    const char* part;  // nullptr: a hit with no part
    // Strength of part index 2 before the hit; written over the 3 that SetUp left there.
    std::int32_t before;
    std::uint32_t damage;
    std::int32_t after;      // of part 3 (index 2)
    std::uint32_t rolloffs;  // the sounds' roll-offs, as flags below
    bool destroyed;
};
// Lets GoogleTest name the case in a failure message where it would otherwise print the struct's
// raw bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
// One bit per sound, so a case can expect any combination, for instance part_sound | explosion =
// 6.
constexpr std::uint32_t default_sound = 1, part_sound = 2, explosion = 4;

class SpinnerHits : public SpinnerTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SpinnerHits, OnlyACbNameWithItsDigitAddressesAPart) {
    const HitCase& c = GetParam();
    // Set after SetUp, because the body's callback gives every part a strength of 3.
    write_u32(D + B::strength(2), static_cast<std::uint32_t>(c.before));
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit(c.part, c.damage);
    calls.trace(false);
    std::uint32_t heard = 0;
    // Each sound request is identified by its first stack argument, the roll-off, and the flags
    // are gathered in heard. Two requests for the same sound set the same bit, so this checks
    // which sounds were heard and not how often.
    for (const RecordedCall& s : calls.named({"func_800864BC"})) {
        if (s.stack[0] == bits(Values::default_rolloff)) {
            EXPECT_EQ(s.a[3], bits(18.0f));
            heard |= default_sound;
        }
        if (s.stack[0] == bits(Values::part_rolloff)) heard |= part_sound;
        if (s.stack[0] == bits(Values::explosion_rolloff)) heard |= explosion;
        // The sound is given the block's address and its velocity field, not a copy of either.
        EXPECT_EQ(s.a[1], D);
        EXPECT_EQ(s.a[2], D + B::velocity);
    }
    EXPECT_EQ(heard, c.rolloffs);
    EXPECT_EQ(strength(2), c.after);
    // The other seven parts must keep their 3, which shows that the digit was turned into the
    // right index.
    for (std::uint32_t i : {0u, 1u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(strength(i), 3) << i;
    EXPECT_TRUE(ended(shot)) << "the shot ends whatever it hit";
    EXPECT_EQ(ended(children[2]), c.destroyed);
    // A destroyed part's child is ended and its slot emptied. In the already_destroyed case
    // neither happens, because a hit on a part at 0 changes nothing and is silent.
    EXPECT_EQ(read_u16(D + B::child(2)), c.destroyed ? none : children[2]);
    EXPECT_EQ(read_u16(D + B::destroyed), c.destroyed ? 1u : 0u);
    if (c.destroyed) {
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].part, c.part);
        EXPECT_EQ(pieces[0].timer, 0.0f) << "the piece reports at once";
        // One more than the 100 that SetUp passes when it creates the spinner.
        EXPECT_EQ(read_u8(record_of(pieces[0].handle) + GameTaskRecord::priority), 101u);
    } else {
        EXPECT_TRUE(pieces.empty());
    }
    // One part lost out of eight is not enough to start the collapse.
    EXPECT_EQ(read_u8(D + B::state), B::intact);
}

// A part is addressed by a name that starts with "cb" and has a digit from 1 to 8 as its eighth
// character: "cb_part3" gives index 2. Strength 3 less damage 1 leaves 2 and the part survives;
// damage 3 leaves exactly 0, which already destroys it; damage 200 leaves -197, as the result is
// not clamped.
INSTANTIATE_TEST_SUITE_P(
    Names, SpinnerHits,
    ::testing::Values(HitCase{"not_cb", "xx_part3", 3, 1, 3, default_sound, false},
                      HitCase{"no_part", nullptr, 3, 1, 3, default_sound, false},
                      HitCase{"worn", "cb_part3", 3, 1, 2, part_sound, false},
                      HitCase{"to_exactly_zero", "cb_part3", 3, 3, 0, part_sound | explosion, true},
                      HitCase{"past_zero", "cb_part3", 3, 200, -197, part_sound | explosion, true},
                      HitCase{"already_destroyed", "cb_part3", 0, 1, 0, 0, false},
                      // Names that address no part take the default path.
                      HitCase{"too_short", "cb_3", 3, 1, 3, default_sound, false},
                      HitCase{"seven_characters", "cb_part", 3, 1, 3, default_sound, false},
                      HitCase{"digit_nine", "cb_part9", 3, 1, 3, default_sound, false},
                      HitCase{"digit_zero", "cb_part0", 3, 1, 3, default_sound, false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(SpinnerHandler, OutsideCutscenesAHitCountsOnlyWhileTheBodyHasHitPoints) {
    for (const std::int32_t points : {0, -1}) {
        SCOPED_TRACE(points);
        // The overlay call takes hit points away, so the amount is the current value less the
        // wanted one: 3 - 0 = 3 brings the body to 0, then 0 - (-1) = 1 brings it to -1.
        call_v0(ovl0_func_800E3C0C, {body, static_cast<std::uint32_t>(static_cast<std::int32_t>(call_v0(ovl0_func_800E3BD8, {body})) - points)});
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        // Without this, an end delivered in the previous round would still be in the list.
        deliveries.clear();
        hit("cb_part3", 3);
        calls.trace(false);
        EXPECT_TRUE(calls.named({"func_800864BC", "func_8006AD68"}).empty());
        EXPECT_EQ(strength(2), 3);
        // The shot is used up even though the hit itself was ignored.
        EXPECT_TRUE(ended(shot));
    }
    // The same hit during a cutscene counts without asking the body.
    cutscene(true);
    // The body is still at -1 here, so the hit can count only because the cutscene path skips the
    // question. That no overlay routine is called confirms it.
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit("cb_part3", 3);
    calls.trace(false);
    EXPECT_EQ(strength(2), 0);
    for (const RecordedCall& c : calls.calls) EXPECT_FALSE(c.name.starts_with("ovl0_")) << c;
}

// ---- collapse ----

TEST_F(SpinnerHandler, TheEighthPartBringsTheCollapseWithPiecesBThenA) {
    // Puts the block in the state seven destroyed parts would leave, with their strengths at 0 and
    // the count at 7. The hit then takes part 8 from 3 to -2 and the count to 8.
    for (std::uint32_t i = 0; i < 7; ++i) write_u32(D + B::strength(i), 0);
    write_u16(D + B::destroyed, 7);
    // Six different words, so the order in which they reach the score call can be read off below.
    const std::uint32_t effects[6] = {11, 22, 33, 44, 55, 66};
    for (std::uint32_t w = 0; w < 6; ++w) write_u32(placement + P::destroy_effects + 4 * w, effects[w]);
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    hit("cb_part8", 5);
    calls.trace(false);
    EXPECT_EQ(read_u16(D + B::destroyed), 8u);
    EXPECT_EQ(read_u8(D + B::state), B::collapsing);
    // The eighth part's own piece is thrown first, like that of any destroyed part, and the
    // collapse then adds part B's and part A's.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].part, "cb_part8");
    EXPECT_EQ(pieces[1].part, "turnb");
    EXPECT_EQ(pieces[2].part, "turna");
    // Only the two collapse pieces are remembered in the block, because only their reports are
    // waited for; the eighth part's piece is not stored.
    EXPECT_EQ(read_u16(D + B::pieces), pieces[1].handle);
    EXPECT_EQ(read_u16(D + B::pieces + 2), pieces[2].handle);
    const auto k = [&](std::uint32_t a) { return read_float(a); };
    // The planted constants all differ, so these comparisons show which constant feeds which
    // field. Part A's piece uses k208 for both x and y.
    EXPECT_EQ(pieces[1].velocity[0], k(K::k1F4));
    EXPECT_EQ(pieces[1].velocity[1], k(K::k1F8));
    EXPECT_EQ(pieces[1].velocity[2], k(K::k1E0));
    EXPECT_EQ(pieces[1].acceleration, k(K::k1FC));
    EXPECT_EQ(pieces[1].timer, k(K::k204));
    EXPECT_EQ(pieces[1].spin, k(K::k200));
    EXPECT_EQ(pieces[2].velocity[0], k(K::k208));
    EXPECT_EQ(pieces[2].velocity[1], k(K::k208));
    EXPECT_EQ(pieces[2].velocity[2], k(K::k1E4));
    EXPECT_EQ(pieces[2].acceleration, k(K::k1CC));
    EXPECT_EQ(pieces[2].timer, k(K::k210));
    EXPECT_EQ(pieces[2].spin, k(K::k20C));
    // Out of the side, target and optional lists, into the collapsed one;
    // the group list kept.
    EXPECT_FALSE(listed(K::side_lists[1]));
    // Leaving these lists is what takes a collapsing spinner out of play for whoever walks them,
    // while the group still counts it.
    EXPECT_FALSE(listed(K::target_list_side1));
    EXPECT_FALSE(listed(K::optional_list_side1));
    EXPECT_TRUE(listed(K::group_list));
    EXPECT_TRUE(listed(K::collapsed_list));
    // The words are passed in the order 2, 3, 0, 1, 4, 5: four in registers and the last two on
    // the stack.
    const auto score = calls.named({"func_8005A334"});
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ((std::vector<std::uint32_t>{score[0].a[0], score[0].a[1], score[0].a[2], score[0].a[3], score[0].stack[0],
                                          score[0].stack[1]}),
              (std::vector<std::uint32_t>{33, 44, 11, 22, 55, 66}));
    EXPECT_EQ(calls.named({"ovl0_func_800E4D4C"}).size(), 1u);
    EXPECT_EQ(calls.named({"ovl0_func_800E4590"}).size(), 1u);
}

TEST_F(SpinnerHandler, IntactPartsSpinAtTwiceTheTurningPartsRate) {
    update(0.5f);
    // A step of 0.5 times the placement's rate of 2 is 1, times spin_rate 0.5 gives 0.5. So part A
    // turns to 0.5, part B to -0.5 and the eight parts to 1.
    const float r = Values::spin_rate * (0.5f * 2.0f);
    EXPECT_FLOAT_EQ(read_float(D + B::angle_a), r);
    EXPECT_FLOAT_EQ(read_float(D + B::angle_b), -r);
    EXPECT_FLOAT_EQ(read_float(D + B::angle_parts), 2 * r);
}

// The spin slows with the eased progress and stops when it reaches its end;
// the eight parts' angle no longer moves.
TEST_F(SpinnerHandler, TheCollapseSpinFallsToRestAsTheEaseEnds) {
    write_u8(D + B::state, B::collapsing);
    // A value other than 0, so that a reset would be noticed as well as a turn.
    write_float(D + B::angle_parts, 0.25f);
    float last_rate = 1e9f;
    // Four updates reach the end and two more show that the time is held there.
    for (int n = 0; n < 6; ++n) {
        const float before = read_float(D + B::angle_a);
        update(0.5f);
        // Each step of 0.5 adds 0.25, giving 0.25, 0.5, 0.75, 1, 1, 1.
        const float t = std::min(0.25f * (n + 1), Values::collapse_end);
        EXPECT_FLOAT_EQ(read_float(D + B::collapse_time), t);
        // The two halves of the ease meet at a half: the progress runs 0.125, 0.5, 0.875 and then
        // stays at 1.
        const float eased = t <= 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        EXPECT_FLOAT_EQ(read_float(D + B::collapse), eased);
        const float rate = read_float(D + B::angle_a) - before;
        EXPECT_LE(rate, last_rate);
        // What remains of the progress times 0.25, times 1 for the step of 0.5 at the placement's
        // rate of 2. The turns per update are 0.21875, 0.125, 0.03125 and then 0.
        EXPECT_NEAR(rate, (Values::collapse_end - eased) * Values::collapse_spin_rate * 1.0f, 1e-6f);
        last_rate = rate;
    }
    EXPECT_EQ(last_rate, 0.0f);
    EXPECT_EQ(read_float(D + B::angle_parts), 0.25f);
    // The end of the ease does not end the object; that waits for the reports of the two pieces.
    EXPECT_FALSE(ended(self));
}

// ---- reports ----

TEST_F(SpinnerHandler, AReportWithAnUnknownHandleIsIgnoredAndKept) {
    // Both slots are filled, so the handle 42 is compared with real entries and matches neither.
    write_u16(D + B::pieces, 40);
    write_u16(D + B::pieces + 2, 41);
    const auto block = read_bytes(D, B::size);
    write_u16(report_at + DetachedPartReport::handle, 42);
    EXPECT_EQ(message(K::msg_report, report_at), 1u);
    // Accepting a report overwrites this halfword, so finding 42 still there tells the sender that
    // it was not taken.
    EXPECT_EQ(read_u16(report_at), 42u);
    EXPECT_EQ(read_bytes(D, B::size), block);
}

TEST_F(SpinnerHandler, EachReportBurstsWhereItsPieceCameDownAndTheSecondEndsTheObject) {
    write_u8(D + B::state, B::collapsing);
    // The collapse is already complete, so the updates below have only the reports to act on.
    write_float(D + B::collapse_time, Values::collapse_end);
    std::uint32_t piece[2];
    for (std::uint32_t s = 0; s < 2; ++s) {
        piece[s] = create(20);
        write_u16(D + B::pieces + 2 * s, piece[s]);
    }
    const float points[2][3] = {{5, 6, 7}, {-8, 9, -10}};
    // Slot 1 reports first. The object must end with the second burst, whichever slot that is, and
    // not when a particular piece lands.
    for (std::uint32_t s : {1u, 0u}) {
        SCOPED_TRACE(s);
        write_u16(report_at + DetachedPartReport::handle, piece[s]);
        for (int c = 0; c < 3; ++c) write_float(report_at + DetachedPartReport::point + 4 * c, points[s][c]);
        message(K::msg_report, report_at);
        EXPECT_EQ(read_u16(report_at), DetachedPartReport::accepted);
        // The message only stores the handle and the point; the burst follows in the next update.
        EXPECT_EQ(read_u16(D + B::reported + 2 * s), piece[s]);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        // Cleared after the report, so the ends found below come from this update.
        deliveries.clear();
        update(0.1f);
        calls.trace(false);
        const std::uint32_t Q = D + B::impact_point(s);
        // Only slot 0's burst is lowered: its height is 6 - 0.75 = 5.25, while slot 1 stays at 9.
        const float drop = s == 0 ? Values::impact_drop : 0.0f;
        EXPECT_FLOAT_EQ(read_float(Q + 4), points[s][1] - drop);
        const auto effects = calls.named({"func_80067184"});
        ASSERT_EQ(effects.size(), 4u);
        for (const RecordedCall& e : effects) EXPECT_EQ(e.a[1], Q);
        EXPECT_EQ(calls.named({"func_80066E84"}).size(), 12u) << "twelve rounds of debris";
        EXPECT_EQ(calls.named({"func_80058BA0"}).size(), 6u) << "a flash every other round";
        EXPECT_TRUE(ended(piece[s]));
        // Both handles are emptied once the burst is done, so the same report cannot burst again
        // in a later update.
        EXPECT_EQ(read_u16(D + B::reported + 2 * s), none);
        EXPECT_EQ(read_u16(D + B::pieces + 2 * s), none);
        // Slot 1 comes first in the loop, so the count is 1 after it and 2 after slot 0.
        EXPECT_EQ(read_u8(D + B::impacts), s == 1 ? 1u : 2u);
        EXPECT_EQ(ended(self), s == 0) << "the object ends after the second burst";
    }
}

// Each debris piece's three terms come from three draws in a row, summed
// and multiplied in double precision from the single-precision term.
TEST_F(SpinnerHandler, TheBurstsDebrisTermsFollowThreeDrawsInDoublePrecision) {
    using Z = SpinnerBurstData;
    using translated::testing::RandomDraws;
    const std::uint32_t seed = 0x1234567u;
    write_u32(random_seed, seed);
    write_u16(D + B::reported, create(20));
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    // Calls the burst routine for slot 0 directly, so that all draws since the seed was written
    // belong to this one burst.
    call_v0(func_8006D96C, {D, 0});
    calls.trace(false);
    // Emulated memory is big-endian: the high word of a double is at the lower address.
    const auto kd = [&](std::uint32_t a) { return std::bit_cast<double>(static_cast<std::uint64_t>(read_u32(a)) << 32 | read_u32(a + 4)); };
    const auto term = [&](std::uint32_t n) {
        // The low seven bits give 0 to 127, so the term runs from -64 to 63. Dividing by 64 and
        // dropping the sign leaves a fraction from 0 to 1.
        return static_cast<float>(static_cast<std::int32_t>(RandomDraws::draw(seed, n) & 0x7F)) - 64.0f;
    };
    const auto terms = [&](std::uint32_t n) {
        // The fraction is computed in single precision, the sum in double, and the result is
        // narrowed once at the end. Another order could change the last bit, and the test compares
        // bits. The value lies between 0.7 and 1.7.
        const float a = static_cast<float>(kd(Z::d4238) + std::fabs(term(n) / 64.0f));
        // For a term of 32 this is 0.1 * (0.5 + 0.5) + 0.3 = 0.4; the 1/64 is a factor here and
        // not a divisor, as in the code under test.
        const float b = static_cast<float>(kd(Z::d4250) * (kd(Z::d4248) + std::fabs((1.0f / 64) * term(n + 1))) + kd(Z::d4258));
        const float c = static_cast<float>(kd(Z::d4270) * (kd(Z::d4268) + std::fabs(term(n + 2) / 64.0f)));
        return std::array<std::uint32_t, 3>{bits(a), bits(b), bits(c)};
    };
    const auto debris = calls.named({"func_80066E84"});
    ASSERT_EQ(debris.size(), 12u);
    const int total = RandomDraws::draws_between(seed, read_u32(random_seed));
    // Twelve pieces need 36 draws for these terms, and the burst uses others in between.
    ASSERT_GT(total, 36);
    // Walks forward through the draws to find each piece's three in a row. Unrelated draws are
    // skipped, and moving on by three after a match keeps the pieces in order and uses no draw
    // twice.
    std::uint32_t n = 1;
    for (const RecordedCall& d : debris) {
        const std::array<std::uint32_t, 3> got = {d.a[2], d.a[3], d.stack[0]};
        while (n + 2 <= static_cast<std::uint32_t>(total) && terms(n) != got) ++n;
        ASSERT_LE(n + 2, static_cast<std::uint32_t>(total)) << "no three draws in a row give " << d;
        n += 3;
    }
}

// ---- range ----

TEST_F(SpinnerHandler, OutOfRangeTheObjectEndsOnTheTwentyFirstUpdate) {
    translated::testing::plant(rdram, {float_datum(LevelData::range_scale, 1.0f, "ranges in world units"),
                                       float_datum(LevelData::range_squared, 10000.0f, "in range within 100")});
    // With this flag set the range is measured from the activation point, placed at the origin
    // below.
    write_u32(mission_flags, mission_flag_activation_point);
    write_float(ActivationPoint::address + ActivationPoint::x, 0.0f);
    write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
    write_float(ActivationPoint::address + ActivationPoint::z, 0.0f);
    // 500 squared is 250000, above the limit of 10000, so the spinner is out of range.
    write_float(D + B::position, 500.0f);
    // Without the flag the count stays clear.
    write_u32(D + B::out_of_range, 7);
    // The placement's out_of_range_end is still 0, so even a count of 7 is cleared rather than
    // continued.
    update(0.1f);
    EXPECT_EQ(read_u32(D + B::out_of_range), 0u);
    write_u32(placement + P::spinner_out_of_range_end, 1);
    // Twenty updates bring the count to 20 and the object is still there; the end comes with the
    // next one.
    for (int n = 0; n < 20; ++n) update(0.1f);
    EXPECT_EQ(read_u32(D + B::out_of_range), 20u);
    EXPECT_FALSE(ended(self));
    write_float(D + B::position, 10.0f);
    update(0.1f);
    EXPECT_EQ(read_u32(D + B::out_of_range), 0u) << "one update in range starts the count again";
    write_float(D + B::position, 500.0f);
    // Another twenty after the reset: had the old count survived, the object would have ended
    // during this loop.
    for (int n = 0; n < 20; ++n) update(0.1f);
    EXPECT_FALSE(ended(self));
    update(0.1f);
    EXPECT_TRUE(ended(self));
}

// ---- end ----

TEST_F(SpinnerHandler, MessageSevenGoesToTheOverlayOutsideCutscenesOnly) {
    for (const bool in_cutscene : {false, true}) {
        SCOPED_TRACE(in_cutscene);
        cutscene(in_cutscene);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        for (std::uint32_t a = 0; a < 16; a += 4) write_u32(report_at + a, 0);  // an order the overlay does not act on
        EXPECT_EQ(message(7, report_at), 1u);
        calls.trace(false);
        const auto got = calls.named({"ovl0_func_800E1840"});
        // During a cutscene the message is still answered with 1, but the overlay does not hear of
        // it.
        ASSERT_EQ(got.size(), in_cutscene ? 0u : 1u);
        if (!in_cutscene) {
            EXPECT_EQ((std::vector<std::uint32_t>{got[0].a[0], got[0].a[1]}), (std::vector<std::uint32_t>{record_of(self), report_at}));
        }
    }
}

// The end reports whether the object had collapsed, with the placement's
// effect words, and stops the loop that plays.
TEST_F(SpinnerHandler, TheEndTellsTheBodyWhetherItCollapsedAndStopsTheLoop) {
    for (const std::uint8_t state : {B::intact, B::collapsing}) {
        SCOPED_TRACE(static_cast<int>(state));
        // Written at the start of each round because creating the second body runs the callback
        // again, which sets the state back to intact.
        write_u8(D + B::state, state);
        write_u8(D + B::sound_playing, 1);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        message(task_msg_end);
        calls.trace(false);
        const auto told = calls.named({"ovl0_func_800E3968"});
        ASSERT_EQ(told.size(), 1u);
        // The second argument is the collapsed flag, 1 only in the collapsing state; the address
        // of the effect words goes on the stack.
        EXPECT_EQ((std::vector<std::uint32_t>{told[0].a[0], told[0].a[1], told[0].a[2], told[0].stack[0]}),
                  (std::vector<std::uint32_t>{body, state == B::collapsing ? 1u : 0u, placement, placement + P::destroy_effects}));
        EXPECT_EQ(calls.named({"func_800868BC"}).size(), 1u);
        // The flag is cleared along with the stop, so the block no longer claims a loop that has
        // ended.
        EXPECT_EQ(read_u8(D + B::sound_playing), 0u);
        // A second body for the next round: the first went back to the pool.
        ASSERT_TRUE(translated::mission_objects::create_handler_block(rdram, &ctx, "the spinner's tests", mips::addr(D + B::mission_object),
                                                                       0, mips::addr(record_of(self)), K::set_up_callback, 0));
        // The new record may lie at another address, so the expected first argument is read again.
        body = read_u32(D + B::mission_object);
    }
}

TEST_F(SpinnerHandler, TheEndReleasesBothModels) {
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    message(task_msg_end);
    calls.trace(false);
    std::vector<std::uint32_t> released;
    for (const RecordedCall& c : calls.named({"func_8004F000"})) released.push_back(c.a[0]);
    // The order is part of the check: the object's own instance goes first, then the second
    // model's.
    EXPECT_EQ(released, (std::vector<std::uint32_t>{model_instance, second_instance}));
    EXPECT_EQ(calls.named({"ovl0_func_800DE144"}).size(), 1u);
}

// Needs no spinner world, only the binder, so it uses no fixture. It checks that a lookup by
// emulated address finds the translated routine.
TEST(SpinnerFunctions, EveryRoutineAnswersAtItsAddress) {
    translated::testing::CodeBinder binder;
    binder.install();
    EXPECT_EQ(vantor::get_function(0x8006C620u), &func_8006C620);
    EXPECT_EQ(vantor::get_function(0x8006DD4Cu), &func_8006DD4C);
    EXPECT_EQ(vantor::get_function(0x8006D96Cu), &func_8006D96C);
    // Only its presence is checked here, as this routine is not compared by name.
    EXPECT_NE(vantor::get_function(0x8006DDD0u), nullptr);
    // Goes through the spinner's own table, so a routine added there is covered without a change
    // to this test.
    for (const auto& f : translated::spinner_functions()) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
}

}  // namespace
