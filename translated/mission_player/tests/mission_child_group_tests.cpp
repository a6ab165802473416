// The end of an object's group of child tasks: members ended in the group's
// order, a member whose own message ends the group passed over and ended
// after that message, the group's slots freed, and no group at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_player/mission_player.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::mission_player::end_child_group;
using V = std::vector<std::uint32_t>;

class ChildGroup : public translated::testing::MissionTest {
protected:
    // A group holding a task of each priority, the group's order by priority.
    V make_group(std::initializer_list<std::uint32_t> priorities) {
        group = call_v0(func_800359C8, {0});
        V members;
        for (std::uint32_t p : priorities) {
            const std::uint32_t h = create(p);
            call_v0(func_80035A54, {group, record_of(h)});
            members.push_back(h);
        }
        keep_heap_use();
        return members;
    }
    V ended() const {
        V out;
        for (const Delivery& d : deliveries)
            if (d.message == task_msg_end) out.push_back(d.task);
        return out;
    }
    bool freed(std::uint32_t h) const {
        const V free_chain = chain(free_head());
        return std::find(free_chain.begin(), free_chain.end(), h) != free_chain.end();
    }
    void end_group() { end_child_group(rdram, &ctx, group); }

    std::uint32_t group = none;
};

TEST_F(ChildGroup, EndsEveryMemberInOrderAndFreesTheSlots) {
    const V m = make_group({7, 5, 3});
    const V slots = chain(group);
    ASSERT_EQ(slots.size(), 4u);
    deliveries.clear();
    end_group();
    EXPECT_EQ(ended(), (V{m[0], m[1], m[2]}));
    for (std::uint32_t h : m) EXPECT_EQ(record_of(h), 0u) << h;
    for (std::uint32_t s : slots) EXPECT_TRUE(freed(s)) << s;
}

TEST_F(ChildGroup, AnEmptyGroupOnlyFreesItsHead) {
    make_group({});
    deliveries.clear();
    end_group();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(freed(group));
}

TEST_F(ChildGroup, NoGroupDoesNothing) {
    const V m = make_group({5});
    const std::uint32_t head = group;
    group = none;
    deliveries.clear();
    end_group();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_NE(record_of(m[0]), 0u);
    EXPECT_EQ(tasks_along(head), (V{none, m[0]}));
}

// The group ended from inside one member's own message, at each place in
// the group: that member is only marked, the walk goes past it to end the
// others, and the task system ends it once its message returns.
TEST_F(ChildGroup, ABusyMemberIsPassedOverAndEndedAfterItsMessage) {
    for (std::size_t busy = 0; busy < 3; ++busy) {
        SCOPED_TRACE(busy);
        const V m = make_group({7, 5, 3});
        const V slots = chain(group);
        bool inside = false;
        on_message = [&](std::uint32_t r, std::uint32_t message, std::uint32_t) {
            if (message == task_msg_step && own_of(r) == m[busy] && !inside) {
                inside = true;
                end_group();
                EXPECT_NE(flags_of(r) & task_flag_kill_pending, 0u);
                EXPECT_NE(record_of(m[busy]), 0u) << "kept while its message runs";
            }
            return 1u;
        };
        deliveries.clear();
        send(m[busy], task_msg_step);
        on_message = nullptr;
        ASSERT_TRUE(inside);
        V expected;
        for (std::size_t k = 0; k < 3; ++k)
            if (k != busy) expected.push_back(m[k]);
        expected.push_back(m[busy]);
        EXPECT_EQ(ended(), expected);
        for (std::uint32_t h : m) EXPECT_EQ(record_of(h), 0u) << h;
        for (std::uint32_t s : slots) EXPECT_TRUE(freed(s)) << s;
    }
}

// Two members busy at once (the second's message sent from inside the
// first's): both passed over, the third ended, all three gone at the end.
TEST_F(ChildGroup, TwoBusyMembersAreBothPassedOver) {
    const V m = make_group({7, 5, 3});
    bool inside = false;
    on_message = [&](std::uint32_t r, std::uint32_t message, std::uint32_t) {
        if (message != task_msg_step) return 1u;
        if (own_of(r) == m[0]) send(m[1], task_msg_step);
        if (own_of(r) == m[1] && !inside) {
            inside = true;
            end_group();
        }
        return 1u;
    };
    deliveries.clear();
    send(m[0], task_msg_step);
    on_message = nullptr;
    ASSERT_TRUE(inside);
    const V e = ended();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], m[2]);
    for (std::uint32_t h : m) EXPECT_EQ(record_of(h), 0u) << h;
}

}  // namespace
