// The weapons' set-up stores (float-to-integer by the MIPS rules, against
// the cross compiler's code under qemu), and their bursts, pauses, salvo
// shots, jitter and self-removing fire routines over frames of updates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "frame/frame_services.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "mission_objects/tests/mips/fighting_reference_cases.h"

namespace {

using namespace mission_objects_testing;
using W = WeaponRecord;

// Shots are calls to the task handler's own address, so they arrive in on_message like the pool's
// other messages.
constexpr std::uint32_t fire_routine = TaskTest::handler_vram;
using D = translated::testing::FightingGameData;
// The reference program's constants are the planted ones.
static_assert(WEAPON_SCALE == D::block_scale && WEAPON_SPREAD_LIMIT == D::block_spread_limit &&
              WEAPON_SPREAD_SCALE == D::block_spread_scale && JITTER_CENTRE == D::jitter_centre);

// Drives the game's weapon routines through emulated registers and stack, and logs a shot for each
// call the fire routine gets. The tests then compare frames and salvo indexes, or read the
// sub-record's fields straight from memory.
class Weapons : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        if (HasFatalFailure()) return;
        // The fire routine's calls: the shot index of each, answered 0.
        on_message = [this](std::uint32_t record, std::uint32_t index, std::uint32_t) {
            EXPECT_EQ(record, record_of(owner_)) << "the fire routine gets the owner's task record";
            // The index is kept as a signed number, and the frame is the count of update calls so
            // far, since update raises frame_ before it enters the game code.
            shots.push_back({frame_, static_cast<std::int32_t>(index)});
            // The hook runs after the shot is logged, so shots.size() is already 1 inside the
            // first shot. It is still within the game's update, which lets a test start a salvo
            // delay from the fire routine itself.
            if (on_shot) on_shot();
            return answer;
        };
    }
    void TearDown() override {
        on_message = nullptr;  // the pool's end messages are no shots
        FightTest::TearDown();
    }
    void set_up(std::uint32_t selector, float time, float pause, float count, float jitter = 0.0f, float speed = 1.0f,
                float range = 1.0f, float spread = 0.0f) {
        // The first four arguments go in registers and the other six on the stack, floats as their
        // bit images. The selector is the third stack word, after the jitter and the fire routine.
        set_args({block_, fbits(time), fbits(pause), fbits(count)});
        for (std::uint32_t i = 0; auto w : {fbits(jitter), fire_routine, selector, fbits(speed), fbits(range), fbits(spread)})
            set_stack_arg(i++, w);
        call_game(ovl0_func_800E4674);
    }
    std::uint32_t weapon(std::uint32_t i) const { return block_ + B::weapon(i); }
    void update(std::uint32_t selector, float dt) {
        ++frame_;
        // The 0x1234 is handed on as the fourth argument of ovl0_func_800E2884, which does not
        // read it.
        set_args({block_, fbits(dt), 0x1234, selector});
        call_game(ovl0_func_800E4824);
    }
    // The frames (from 1) on which the weapon fired, in n updates of dt.
    std::vector<int> fired_frames(int n, float dt, std::uint32_t selector = 0) {
        // Neither frame_ nor shots is cleared here, so a second call would go on counting and
        // return the earlier shots as well.
        for (int i = 0; i < n; ++i) update(selector, dt);
        std::vector<int> out;
        for (const Shot& s : shots) out.push_back(s.frame);
        return out;
    }

    struct Shot {
        int frame;
        std::int32_t index;
        bool operator==(const Shot&) const = default;
    };
    std::vector<Shot> shots;
    std::function<void()> on_shot;
    std::uint32_t answer = 0;
    int frame_ = 0;
};

TEST_F(Weapons, SetUpFillsTheSelectedSubRecord) {
    // The stored fields are scaled integers: a speed of 25.5 reads back as 255 and a range of 100
    // as 1000, while the count 3.9 is cut to 3 rather than rounded to 4.
    set_up(1, 1.0f, 0.5f, 3.9f, 0.25f, 25.5f, 100.0f, 3.3f);
    const std::uint32_t w = weapon(1);
    EXPECT_EQ(read_float(w + W::burst_time), 1.0f);
    EXPECT_EQ(read_float(w + W::burst_pause), 0.5f);
    EXPECT_EQ(read_u16(w + W::burst_count), 3u) << "truncated";
    EXPECT_EQ(read_float(w + W::shot_jitter), 0.25f);
    EXPECT_EQ(read_float(w + W::cooldown), 0.0f);
    EXPECT_EQ(read_float(w + W::salvo_timer), 0.0f);
    EXPECT_EQ(read_float(w + W::launch_value), 3.0f);
    EXPECT_EQ(read_u32(w + W::fire_handler), fire_routine);
    EXPECT_EQ(read_u16(w + W::burst_done), 0u);
    EXPECT_EQ(read_u16(w + W::fire_range), 1000u);
    EXPECT_EQ(read_u16(w + W::shot_speed), 255u);
    EXPECT_EQ(read_u8(w + W::spread), 33u);
    EXPECT_EQ(read_u8(w + W::salvo_index), 0u);
    EXPECT_EQ(read_u8(w + W::fire_blocked), 0u);
    // The weapon starts armed with its cooldown at zero, so its first update fires at once.
    EXPECT_EQ(read_u8(w + W::in_burst), 1u);
    EXPECT_EQ(read_float(w + W::clear_distance), 0.0f);
    EXPECT_EQ(read_u32(weapon(0) + W::fire_handler), 0u) << "the other weapon is left";
}

TEST_F(Weapons, TheSubRecordSetUpTakesItsOwnConstantsAndNoSelector) {
    const std::uint32_t w = scratch_start + 0x800;
    set_args({w, fbits(2.0f), fbits(0.0f), fbits(0.0f)});
    // Without a selector the speed, range and spread each move one stack word down. The scale
    // differs too: 3 is stored as 60 and 7 as 140, so 20 instead of the block's 10.
    for (std::uint32_t i = 0; auto v : {fbits(0.5f), fire_routine, fbits(3.0f), fbits(7.0f), fbits(9.0f)}) set_stack_arg(i++, v);
    call_game(ovl0_func_800E4758);
    EXPECT_EQ(read_u16(w + W::burst_count), 1u) << "a count of 0 fires bursts of one";
    EXPECT_EQ(read_float(w + W::launch_value), 4.0f);
    EXPECT_EQ(read_u16(w + W::shot_speed), 60u);
    EXPECT_EQ(read_u16(w + W::fire_range), 140u);
    EXPECT_EQ(read_u8(w + W::spread), 30u) << "9 lowered to the limit 6, times 5";
    EXPECT_EQ(read_u32(w + W::fire_handler), fire_routine);
}

struct BurstCase {
    const char* what;
    float time, pause, count;
    std::vector<int> frames;  // in 12 updates of 0.25
};

class Bursts : public Weapons, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Bursts, FireOnTheFramesTheirTimesGive) {
    const BurstCase& k = GetParam();
    set_up(0, k.time, k.pause, k.count);
    EXPECT_EQ(fired_frames(12, 0.25f), k.frames) << k.what;
}

// Burst of two with a pause: the shot on frame 1 sets a cooldown of 1.0 / 2 = 0.5, which reaches 0
// on frame 3 for the second shot. That one starts the pause of 0.5, which ends on frame 5, where
// the weapon is only re-armed, and frame 6 fires again.
INSTANTIATE_TEST_SUITE_P(
    Times, Bursts,
    ::testing::Values(BurstCase{"count 0.0 fires bursts of one", 1.0f, 0.0f, 0.0f, {1, 5, 9}},
                      BurstCase{"pause 0.0 fires every time / count", 1.0f, 0.0f, 2.0f, {1, 3, 5, 7, 9, 11}},
                      // The end of a pause only re-arms: the next burst fires one update later.
                      BurstCase{"bursts of two with a pause", 1.0f, 0.5f, 2.0f, {1, 3, 6, 8, 11}},
                      BurstCase{"a long pause", 0.5f, 1.0f, 1.0f, {1, 6, 11}}));

TEST_F(Weapons, AFireRoutineAnsweringNonzeroFiresOnce) {
    // A burst time of 0.25 would fire on every update, so a single shot in six frames can only
    // come from the cleared handler.
    set_up(0, 0.25f, 0.0f, 1.0f);
    answer = 1;
    EXPECT_EQ(fired_frames(6, 0.25f), (std::vector<int>{1}));
    EXPECT_EQ(read_u32(weapon(0) + W::fire_handler), 0u);
}

TEST_F(Weapons, APendingSalvoShotDelaysTheBurstShot) {
    set_up(0, 0.5f, 0.0f, 2.0f);
    // Only the first shot starts a salvo delay. The timer then runs 0.6, 0.35, 0.1, -0.15 and
    // fires index 1 on frame 4. The cooldown has been falling meanwhile, so the overdue burst shot
    // follows on frame 5 and the next one 0.25 later, on frame 6.
    on_shot = [this] {
        if (shots.size() != 1) return;
        set_args({block_, fbits(0.6f), 0});
        call_game(ovl0_func_800E4860);
    };
    fired_frames(6, 0.25f);
    EXPECT_EQ(shots, (std::vector<Shot>{{1, 0}, {4, 1}, {5, 0}, {6, 0}}))
        << "the burst shot due on frame 2 waits for the salvo shot of frame 4";
}

TEST_F(Weapons, SalvoIndexesCountUpAndABurstShotStartsThemAgain) {
    set_up(0, 1.0f, 0.0f, 1.0f);
    // The first two shots each chain another after 0.1, less than one update, so indexes 1 and 2
    // come on frames 2 and 3. The third chains nothing; frame 4 is still inside the cooldown of
    // 1.0, and frame 5 fires a burst shot with index 0.
    on_shot = [this] {
        if (shots.size() > 2) return;
        set_args({block_, fbits(0.1f), 0});
        call_game(ovl0_func_800E4860);
    };
    fired_frames(5, 0.25f);
    EXPECT_EQ(shots, (std::vector<Shot>{{1, 0}, {2, 1}, {3, 2}, {5, 0}}));
}

TEST_F(Weapons, ASalvoDelayIsIgnoredWhilePausingOrWithoutAWeapon) {
    // The weapon is marked as in a burst so that the missing fire routine is the one reason left
    // for refusing the delay.
    write_u8(weapon(1) + W::in_burst, 1);
    write_float(weapon(1) + W::salvo_timer, 7.0f);
    set_args({block_, fbits(0.5f), 1});
    call_game(ovl0_func_800E4860);
    EXPECT_EQ(read_float(weapon(1) + W::salvo_timer), 7.0f) << "weapon 1 has no fire routine";
    set_up(0, 1.0f, 2.0f, 1.0f);
    // A burst of one is over after this shot, and the nonzero pause clears in_burst.
    update(0, 0.25f);
    ASSERT_EQ(read_u8(weapon(0) + W::in_burst), 0u);
    set_args({block_, fbits(0.5f), 0});
    call_game(ovl0_func_800E4860);
    EXPECT_EQ(read_float(weapon(0) + W::salvo_timer), 0.0f);
}

TEST_F(Weapons, AWeaponWithoutFireRoutineIsLeftAlone) {
    set_up(0, 1.0f, 0.0f, 1.0f);
    write_u32(weapon(0) + W::fire_handler, 0);
    // The handler is tested before any timer is lowered, so the cooldown must stay at exactly 0.5.
    write_float(weapon(0) + W::cooldown, 0.5f);
    update(0, 0.25f);
    EXPECT_EQ(read_float(weapon(0) + W::cooldown), 0.5f);
    EXPECT_TRUE(shots.empty());
}

TEST_F(Weapons, TheSecondWeaponUpdatesOnItsOwn) {
    set_up(1, 1.0f, 0.0f, 1.0f);
    set_up(0, 1.0f, 0.0f, 1.0f);
    // Weapon 0 is armed as well and would have fired and taken a cooldown of 1.0 had the selector
    // been ignored.
    update(1, 0.25f);
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(read_float(weapon(1) + W::cooldown), 1.0f);
    EXPECT_EQ(read_float(weapon(0) + W::cooldown), 0.0f);
}

// The same stores and sums from the C transcription run under qemu.
class WeaponReference : public aesk_testing::MipsReferenceTest<Weapons> {
protected:
    WeaponReference() : MipsReferenceTest(QEMU_MIPS, FIGHTING_REFERENCE_ELF, "the fighting objects'") {}
};

TEST_F(WeaponReference, SetUpStoresAsTheConsoleDoes) {
    for (std::uint32_t i = 0; i < SETUP_CASE_COUNT; ++i) {
        const float* c = setup_cases[i];
        // A case holds range, speed and spread in that order, while set_up takes the speed before
        // the range.
        set_up(0, 1.0f, 0.0f, 1.0f, 0.0f, c[1], c[0], c[2]);
        const std::uint32_t w = weapon(0);
        EXPECT_EQ(read_u16(w + W::fire_range), ref("range" + std::to_string(i))) << "case " << i;
        EXPECT_EQ(read_u16(w + W::shot_speed), ref("speed" + std::to_string(i))) << "case " << i;
        EXPECT_EQ(read_u8(w + W::spread), ref("spread" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(WeaponReference, TheJitterIsSummedInDouble) {
    for (std::uint32_t i = 0; i < JITTER_CASE_COUNT; ++i) {
        const float* c = jitter_cases[i];
        // A case holds time, count and jitter. The pause is zero, so the cooldown left by the
        // first shot is the jittered interval even when the count is one.
        set_up(0, c[0], 0.0f, c[1], c[2]);
        write_u32(random_seed, jitter_seeds[i]);
        update(0, 0.25f);
        // The raw bits are compared, so a sum rounded differently in its last place fails.
        EXPECT_EQ(read_u32(weapon(0) + W::cooldown), ref("jitter" + std::to_string(i))) << "case " << i;
    }
}

// With the draw the Python model gives, the extra delay is the draw's
// distance from the centre over the centre's share of the jitter.
TEST_F(Weapons, TheJitterTakesOneDrawOfTheGenerator) {
    constexpr std::uint32_t seed = 0x2468ACE1u;
    const std::uint32_t r = model_draws(seed, 1)[0] & 0x7F;
    write_u32(random_seed, seed);
    // One separate run of the generator shows the seed that a single draw leaves. The update must
    // end on the same seed, which rules out a second draw as well as none.
    call(func_80003B60);
    const std::uint32_t after_one = read_u32(random_seed);
    set_up(0, 1.0f, 0.0f, 2.0f, 0.5f);
    write_u32(random_seed, seed);
    update(0, 0.25f);
    // The base interval is 1.0 / 2 = 0.5. The jitter of 0.5 adds |r - 64| / 128, so a draw of 0
    // adds 0.5, a draw of 64 adds nothing and 127 adds just under 0.5.
    EXPECT_NEAR(read_float(weapon(0) + W::cooldown), 0.5 + std::fabs((static_cast<double>(r) - 64.0) / 128.0), 1e-6);
    EXPECT_EQ(read_u32(random_seed), after_one);
}

}  // namespace
