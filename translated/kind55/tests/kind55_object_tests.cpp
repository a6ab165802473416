// The kind-55 handler's dispatch, its end (with the markers moved aside
// when their sections fell), the body set-up callback, the out-of-view end,
// the registration's re-arm, and the group's routines at their addresses.
#include <algorithm>

#include "aesk_testing/translated/code_binder.h"
#include "kind55/tests/kind55_fixture.h"
#include "records/game_progress.h"
#include "records/level.h"

namespace {

using namespace kind55_test;
using P = LevelObjectRecord;

// The sixteen pairs written out by hand tie each named routine to its address without relying on
// the table; the loop then checks the table's own entries against the same lookup, so a wrong
// address in the table can't vouch for itself.
TEST(Kind55Functions, EveryRoutineAnswersAtItsAddressWithinItsSpan) {
    translated::testing::CodeBinder binder;
    binder.install();
    EXPECT_EQ(vantor::get_function(0x80073A80u), &func_80073A80);
    EXPECT_EQ(vantor::get_function(0x80076C7Cu), &func_80076C7C);
    EXPECT_EQ(vantor::get_function(0x80073054u), &func_80073054);
    EXPECT_EQ(vantor::get_function(0x80071D0Cu), &func_80071D0C);
    EXPECT_EQ(vantor::get_function(0x80070DF0u), &func_80070DF0);
    EXPECT_EQ(vantor::get_function(0x80071040u), &func_80071040);
    EXPECT_EQ(vantor::get_function(0x80071204u), &func_80071204);
    EXPECT_EQ(vantor::get_function(0x80071500u), &func_80071500);
    EXPECT_EQ(vantor::get_function(0x800713C8u), &func_800713C8);
    EXPECT_EQ(vantor::get_function(0x80071638u), &func_80071638);
    EXPECT_EQ(vantor::get_function(0x80071FC0u), &func_80071FC0);
    EXPECT_EQ(vantor::get_function(0x80074C34u), &func_80074C34);
    EXPECT_EQ(vantor::get_function(0x800718D4u), &func_800718D4);
    EXPECT_EQ(vantor::get_function(0x80075ED0u), &func_80075ED0);
    EXPECT_EQ(vantor::get_function(0x80076DA8u), &func_80076DA8);
    EXPECT_EQ(vantor::get_function(0x80076648u), &func_80076648);
    // The entries are copied so they can be sorted below; the check doesn't depend on the order
    // the table lists them in.
    std::vector<translated::FunctionEntry> sorted(translated::kind55_functions().begin(), translated::kind55_functions().end());
    EXPECT_EQ(sorted.size(), 23u);
    for (const auto& f : sorted) {
        EXPECT_EQ(vantor::get_function(f.vram), f.function) << std::hex << f.vram;
        EXPECT_EQ(f.section, translated::section_main);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.vram < b.vram; });
    // Once sorted by address, comparing neighbours is enough to rule out any overlap. Gaps are
    // allowed and so is touching: a routine at 0x100 of size 0x20 lets the next start at 0x120 but
    // not at 0x11C.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].vram + sorted[i - 1].size, sorted[i].vram);
}

class Kind55Handler : public Kind55Test {
protected:
    // Fixed scratch addresses 0x100 bytes apart. The placement record has to fit in that gap, or
    // clearing it in SetUp would run on into the step's float.
    static constexpr std::uint32_t placement = 0x80601800u, step = 0x80601900u;

    void SetUp() override {
        Kind55Test::SetUp();
        self = create(85, 4);
        // The handler is given just a task record, so the links must be in place before any
        // message: record to block, block to placement and body, and body back to the task's
        // handle.
        write_u32(record_of(self) + GameTaskRecord::data, D);
        write_u32(D + B::placement, placement);
        // A cleared placement means a test sees zero in each field it doesn't set itself; the
        // out-of-view test counts on its end being unarmed at first.
        for (std::uint32_t a = 0; a < P::kind55_record_size; a += 4) write_u32(placement + a, 0);
        write_u32(D + B::body, body);
        write_u16(body + MissionObjectBlock::own_handle, self);
        write_u8(D + B::glow, B::no_glow);
        // With the activation point at the origin, {20, 30, 20} has a squared distance of at most
        // 400 + 900 + 400 = 1700, inside 10000, while the {1000, 0, 0} used later gives 1000000,
        // far outside.
        translated::testing::plant(rdram, {float_datum(LevelData::range_scale, 1.0f, "ranges in world units"),
                                           float_datum(LevelData::range_squared, 10000.0f, "in range within 100")});
        write_u32(mission_flags, mission_flag_activation_point);
        put(ActivationPoint::address, {0, 0, 0});
        put(D + B::position, {20, 30, 20});
        // Creating the tasks may leave deliveries behind; dropping them lets a test read an empty
        // list as proof that its own messages sent nothing.
        deliveries.clear();
    }
    std::uint32_t message(std::uint32_t m, std::uint32_t argument = 0) {
        return call_v0(func_80073A80, {record_of(self), m, argument});
    }
    // The step message carries the address of the elapsed time, not its value, so the float is
    // stored first.
    void update(float dt) {
        write_float(step, dt);
        message(task_msg_step, step);
    }
    std::uint32_t self = 0;
};

TEST_F(Kind55Handler, MessagesOutsideTheTableAndTheUnusedOnesDoNothing) {
    write_u16(D + B::state, 7);  // a state with no step
    // Taken after the state is written, so the byte comparison also shows that the state stays at
    // 7.
    const auto block = read_bytes(D, B::size);
    for (std::uint32_t m : {0u, 6u, 8u, 10u, 11u, 12u, 13u, 14u, 16u, 0x1000u, 0x10006u}) {
        EXPECT_EQ(message(m, 0x80601A00u), 1u) << m;
        EXPECT_EQ(read_bytes(D, B::size), block) << m;
    }
    EXPECT_TRUE(deliveries.empty());
}

// The end releases every child it holds, the markers moved aside after
// their sections fell among them: left running they would read this block
// through its handle once it is gone.
TEST_F(Kind55Handler, EndReleasesEveryChildTheMovedMarkersToo) {
    // Body and instance are both zero here, so the end also has to cope with having neither.
    write_u32(D + B::body, 0);
    write_u32(D + B::instance, 0);
    std::vector<std::uint32_t> children;
    // Stores a new task's handle in the given halfword of the block and remembers it, so the final
    // loop covers every handle planted: two fittings, four covers, four markers and the intake,
    // eleven in all.
    auto child = [&](std::uint32_t field) {
        const std::uint32_t h = create(30);
        write_u16(D + field, h);
        children.push_back(h);
    };
    write_u16(D + B::fitting_count, 2);
    child(B::fittings);
    child(B::fittings + 2);
    for (std::uint32_t j = 0; j < 4; ++j) {
        child(B::covers + 2 * j);
        // Each section's marker sits in one of the two arrays, with none in the other's slot. An
        // end that walked just the markers array would miss section 1's.
        if (j == 1) {
            write_u16(D + B::markers + 2 * j, none);
            child(B::fallen_markers + 2 * j);  // section 1 fell: its marker moved
        } else {
            child(B::markers + 2 * j);
            write_u16(D + B::fallen_markers + 2 * j, none);
        }
    }
    child(B::intake);
    message(task_msg_end);
    for (std::uint32_t h : children) EXPECT_TRUE(ended(h)) << h;
    EXPECT_FALSE(ended(self));
}

// The body set-up: hit points by the setting, the deflect flag, the bob's
// start from one draw, the tilt's rate, and the suction from the setting's
// three floats.
TEST_F(Kind55Handler, BodySetUpReadsTheSettingsFloats) {
    // These constants are exact in binary, which lets most results below be compared for equality
    // rather than nearness.
    translated::testing::plant(rdram, {float_datum(K::bob_centre, 64.0f, "seven random bits centred"),
                                       float_datum(K::bob_divisor, 32.0f, "up to two units of phase"),
                                       float_datum(K::tilt_rate_unit, 1.0f, "the period's inverse"),
                                       float_datum(K::cone_angle_unit, 0.5f, "half the placed angle")});
    // Setting 2 picks the third float of each triple, so range, angle and strength should come out
    // as 102, 2.5 and 5. The values differ within each triple, so a wrong index shows up.
    write_u32(mission_setting_index, 2);
    for (std::uint32_t n = 0; n < 3; ++n) {
        write_float(placement + P::kind55_suction_range + 4 * n, 100.0f + n);
        write_float(placement + P::kind55_suction_angle + 4 * n, 0.5f + n);
        write_float(placement + P::kind55_suction_strength + 4 * n, 3.0f + n);
    }
    write_u32(placement + P::hit_points_per_setting + 4 * 2, 250);
    write_float(placement + P::kind55_bob_rate, 1.5f);
    write_float(placement + P::kind55_tilt_amplitude, 0.75f);
    write_float(placement + P::kind55_tilt_period, 4.0f);
    write_u32(placement + P::kind55_side, 2);
    // Countdown and collapse start nonzero so that the zeros expected afterwards prove the set-up
    // wrote them.
    write_float(D + B::debris_countdown, 9.0f);
    write_u8(D + B::collapse, 1);
    // Read before the call, so the expected draw below starts from the same seed as the routine's.
    const std::uint32_t seed = read_u32(random_seed);
    call_v0(func_80076C7C, {record_of(self), body + MissionObjectBlock::size, 0});
    EXPECT_EQ(state(), B::state_new);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(read_u32(D + B::hit_points + 4 * j), 250u) << j;
    EXPECT_EQ(read_u8(D + B::deflect), 1u);
    EXPECT_EQ(read_u8(D + B::collapse), 0u);
    EXPECT_EQ(read_float(D + B::debris_countdown), 0.0f);
    // The mask leaves 0 to 127, so the phase runs from -2 up to 1.96875; a draw of 96 gives (96 -
    // 64) / 32 = 1.
    const float r = static_cast<float>(translated::testing::RandomDraws::draw(seed, 1) & 0x7F);
    EXPECT_EQ(read_float(D + B::bob_phase), (r - 64.0f) / 32.0f);
    EXPECT_EQ(read_float(D + B::bob_rate), 1.5f);
    EXPECT_EQ(read_float(D + B::tilt_rate), 0.25f);
    EXPECT_EQ(read_float(D + B::tilt_amplitude), 0.75f);
    // The block holds the cosine of the scaled angle, not the angle: 2.5 x 0.5 = 1.25 radians,
    // about 0.315.
    EXPECT_NEAR(read_float(D + B::suction_cosine), std::cos(2.5f * 0.5f), 1e-5f);
    EXPECT_EQ(read_float(D + B::suction_range), 102.0f);
    EXPECT_EQ(read_float(D + B::suction_strength), 5.0f);
    EXPECT_EQ(read_u16(body + MissionObjectBlock::side), 2u);
}

// Out of view the object waits twenty updates and ends on the 21st, only
// when its placement arms that end.
TEST_F(Kind55Handler, OutOfViewEndsOnTheTwentyFirstUpdateWhenArmed) {
    // State 7 has no step of its own, so the updates below exercise what the handler does whatever
    // the state.
    write_u16(D + B::state, 7);
    put(D + B::position, {1000, 0, 0});
    for (int i = 0; i < 100; ++i) update(0.1f);
    EXPECT_FALSE(ended(self)) << "never while +0x88 is 0";
    EXPECT_EQ(read_u32(D + B::out_of_view), 0u);
    // The count stayed at zero through the hundred unarmed updates, so arming now still allows the
    // full twenty.
    write_u32(placement + P::kind55_out_of_view_end, 1);
    for (int i = 0; i < 20; ++i) update(0.1f);
    EXPECT_FALSE(ended(self));
    EXPECT_EQ(read_u32(D + B::out_of_view), 20u);
    // A single update in range clears the count rather than pausing it: the twenty before it no
    // longer matter, and the task again survives twenty more and ends on the next.
    put(D + B::position, {20, 0, 20});  // back in view for one update
    update(0.1f);
    EXPECT_EQ(read_u32(D + B::out_of_view), 0u);
    put(D + B::position, {1000, 0, 0});
    for (int i = 0; i < 20; ++i) update(0.1f);
    EXPECT_FALSE(ended(self));
    update(0.1f);
    EXPECT_TRUE(ended(self));
}

TEST_F(Kind55Handler, ReArmClearsTheRegistrationByte) {
    write_u8(kind55_registered, 1);
    call_v0(func_80076C70, {});
    EXPECT_EQ(read_u8(kind55_registered), 0u);
}

}  // namespace
