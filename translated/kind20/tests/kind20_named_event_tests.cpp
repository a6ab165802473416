// A mission event that damages and asks after a named destructible object,
// end to end on the real routines: the object is a named entry of a planted
// level spawned by the kind spawner, the event's callback is armed in the
// mission's event table and fired by the table's walk, and the callback
// reaches the object by name through the script primitives, which the
// object's own handler answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/code_binder.h"
#include "kind20/tests/kind20_fixture.h"
#include "kind20/tests/named_crate_level.h"
#include "level_objects/level_objects.h"
#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "records/level_objects.h"
#include "records/mission_core.h"

namespace {

using namespace kind20_test;

constexpr std::uint32_t callback_vram = 0x807A0000u;
constexpr std::uint32_t name_text = crate_name_text;

// What the event's callback saw, each time it ran.
struct Seen {
    std::uint32_t after_damage, queried;
};
std::vector<Seen> seen;

// The mission's callback: 30 damage to "crate", then its counter asked.
void event_callback(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("test event callback");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    Seen s{};
    s.after_damage = mips::lo32(translated::support::call(rdram, ctx, ovl0_func_800B8C60, {mips::addr(name_text), 30}));
    s.queried = mips::lo32(translated::support::call(rdram, ctx, ovl0_func_800B942C, {mips::addr(name_text)}));
    seen.push_back(s);
}

class NamedKind20Event : public NamedCrateLevel<Kind20Test> {
protected:
    void SetUp() override {
        Kind20Test::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::bind_test_routine(callback_vram, event_callback);
        seen.clear();
        // The fixture's placement, as the level's named entry "crate".
        plant_crate_level();
        if (HasFatalFailure()) return;
        for (std::uint32_t w = 0; w < P::kind20_record_size; w += 4)
            if (w != (P::named_half & ~3u)) write_u32(crate + w, read_u32(object + w));
    }
    void walk(float dt) {
        ctx.r[mips::a0] = 0;
        mips::set_fpr_s(&ctx, 12, dt);
        call(ovl0_func_800EBB90);
    }
};

TEST_F(NamedKind20Event, AnEventDamagesAndQueriesANamedObjectItsHandlerAnswers) {
    const std::uint32_t h = call_v0(func_80059DD4, {crate});
    ASSERT_NE(h, none);
    ASSERT_TRUE(alive(h));
    ASSERT_EQ(read_u16(crate + P::task), h);
    // No combat record: both counters come from the handler's answer to the query.
    ASSERT_EQ(read_u32(record_of(h) + GameTaskRecord::mission_block), 0u);
    // Armed on byte variable 5 reaching 1.
    set_stack_arg(0, 0);
    set_args({callback_vram, 5, 1, 0});
    call(ovl0_func_800B90FC);
    ASSERT_EQ(mips::lo32(ctx.r[mips::v0]), 1u);
    walk(1.0f / 30);
    EXPECT_TRUE(seen.empty()) << "the condition has not come";
    write_u8(MissionVariables::byte_at(5), 1);
    walk(1.0f / 30);
    ASSERT_EQ(seen.size(), 1u) << "fired once";
    EXPECT_EQ(seen[0].after_damage, 70u) << "the handler took the hit";
    EXPECT_EQ(seen[0].queried, 70u) << "and answered the query";
    EXPECT_EQ(hp(), 100) << "the fixture's own placement is not the named one";
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(crate + P::hit_points_per_setting)), 70);
    walk(1.0f / 30);
    EXPECT_EQ(seen.size(), 1u) << "an event fires once";
    end(h);
}

}  // namespace
