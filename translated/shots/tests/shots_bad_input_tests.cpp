// What the shots do with what they cannot use: a heap that cannot serve a
// data block ends the task that asked with one line, handles of tasks that
// have ended do nothing, and blockers without an instance are neither hit
// nor damaged.
#include "shots/tests/shots_fixture.h"

#include <string>

#include "aesk_testing/translated/heap_probe.h"
#include "heap/heap.h"

namespace {

using namespace shots_test;

class ShotsBadInput : public ShotsTest {
protected:
    void fill_heap() {
        for (std::uint32_t size : {0x10000u, 0x1000u, 0x100u, 0x10u}) {
            while (call_v0(func_800020C0, {size, 0}) != 0) {
            }
        }
    }
};

TEST_F(ShotsBadInput, ABlockTheHeapCannotServeEndsTheTaskWithOneLine) {
    struct Case {
        const char* name;
        std::uint32_t handler, code;
        const char* line;
    };
    const Case cases[] = {
        {"projectile", ProjectileData::handler, 9, "[aesk] func_80055338: the game heap has no block of 220 bytes\n"},
        {"homing_shot", shot_handler, 1, "[aesk] func_800540D4: the game heap has no block of 288 bytes\n"},
        {"homing_shot_5", shot_handler, 5, ""},  // said once per routine
    };
    fill_heap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fire_args(c.code, player, {0, 0, 0}, {0, 0, 1}, 1.0f, 10);
        write_float(args + SpawnArgs::speed, 10.0f);
        testing::internal::CaptureStdout();
        const std::uint32_t h = call_v0(func_800373BC, {c.handler, args, task_flag_heap_data, 12});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.line);
        ASSERT_NE(h, none);
        EXPECT_FALSE(alive(h));
    }
}

TEST_F(ShotsBadInput, BlockersWithoutAnInstanceOrEndedAreNeitherHitNorDamaged) {
    const std::uint32_t bare = blocker(1, 30, {0, 0, 20}, 0);
    const std::uint32_t gone = blocker(2, 25, {0, 0, 20}, 5);
    end(gone);  // its entry stays in the list until the list is walked
    const std::uint32_t h = projectile(9, player, {0, 0, -210}, {0, 0, 600});
    step(h, 0.1f);
    EXPECT_TRUE(alive(h));
    put(block + ProjectileData::position, {0, 0, 20});
    write_float(block + ProjectileData::blast_radius, 50.0f);
    write_u16(block + ProjectileData::power, 100);
    call_v0(func_800551AC, {block, none});
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(calls.segment_tests, 0u);
    EXPECT_EQ(calls.centres, 0u);
    (void)bare;
}

TEST_F(ShotsBadInput, AChangeOrQueryRecordOutsideRdramStops) {
    const std::uint32_t p = projectile(9, player, {0, 0, 0}, {0, 0, 1});
    const std::uint32_t s = shot(0, player, {0, 0, 0}, {0, 0, 1}, 10);
    for (std::uint32_t h : {p, s}) {
        for (std::uint32_t message : {task_msg_change, task_msg_query}) {
            EXPECT_DEATH(
                {
                    vantor::testing::send_stdout_to_stderr();
                    send(h, message, 0x807FFFFEu + 0x200000u);
                },
                h == p ? "func_80055338" : "func_800540D4");
        }
    }
}

}  // namespace

namespace {

using namespace shots_test;

// Codes past the table that mask to a homing kind (33 to 1, 36 to 4, 37 to
// 5) get the spawner's pool block, which has no homing fields: they fly
// straight, a lock-on does nothing, and the block goes back to its pool.
TEST_F(ShotsBadInput, CodesThatMaskToAHomingKindWithAPoolBlockFlyStraight) {
    const auto before = translated::testing::heap_use(rdram);
    const std::uint32_t target = create(20);
    for (std::uint32_t code : {33u, 36u, 37u}) {
        SCOPED_TRACE(code);
        fire_args(code, player, {0, 0, 0}, {0, 0, 0}, 1.0f, 10);
        write_float(args + SpawnArgs::speed, 10.0f);
        const std::uint32_t h = call_v0(func_800373BC, {shot_handler, args, 2, 12});
        ASSERT_TRUE(alive(h));
        write_u16(change_record + ShotChange::change, ShotChange::lock_on);
        write_u16(change_record + ShotChange::target, static_cast<std::uint16_t>(target));
        write_float(change_record + ShotChange::cone, 30.0f);
        write_float(change_record + ShotChange::turn_rate, 1.0f);
        send(h, task_msg_change, change_record);
        step(h, 0.5f);
        EXPECT_EQ(read_float(data_of(h) + ShotData::velocity + 8), 10.0f);
        end(h);
    }
    end(target);
    EXPECT_EQ(translated::testing::heap_use(rdram), before);
}

}  // namespace
