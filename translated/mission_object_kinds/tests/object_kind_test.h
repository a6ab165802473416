#pragma once
// What the object kinds' tests share: a planted mission level with the
// object lists made empty, the real spawner, and an object's block,
// combat record, lists and messages as the handler under test answers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "level_objects/level_objects.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

namespace object_kind_test {

class ObjectKindTest : public translated::testing::MissionLevelTest {
protected:
    // The handler the messages go to.
    explicit ObjectKindTest(GeneratedFunction* handler) : handler_(handler) {}

    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        using translated::records::ObjectListHeads;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            write_u16(ObjectListHeads::at(g), none);
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        }
    }

    // The object of a placement made by the level's spawner: its handle.
    std::uint32_t spawn(std::uint32_t placement) {
        set_args({placement});
        call_game(func_80059DD4);
        return mips::lo32(ctx.r[mips::v0]) & 0xFFFF;
    }

    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + translated::records::GameTaskRecord::data); }
    std::uint32_t combat_of(std::uint32_t h) const {
        return read_u32(record_of(h) + translated::records::GameTaskRecord::mission_block);
    }
    bool in_list(std::uint32_t group, std::uint32_t h) const {
        const std::vector<std::uint32_t> m = tasks_along(read_u16(translated::records::ObjectListHeads::at(group)));
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    // The object lists the task stands in, in list order.
    std::vector<std::uint32_t> lists_of(std::uint32_t h) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t g = 0; g < translated::records::ObjectListHeads::count; ++g)
            if (in_list(g, h)) out.push_back(g);
        return out;
    }
    // Message m to the task through the handler, which answers 1.
    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) {
        set_args({record_of(h), m, argument});
        call_game(handler_);
        EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 1u) << "message " << m;
    }
    bool alive(std::uint32_t h) { return call_v0(func_8003750C, {h}) != 0; }
    // A shot's hit of `amount` written at `record` and handed to the task:
    // the shot's handle.
    std::uint32_t hit_by_shot(std::uint32_t h, std::uint32_t amount, std::uint32_t record) {
        const std::uint32_t shot = write_shot_hit(record, amount);
        message(h, translated::records::task_msg_hit, record);
        return shot;
    }

private:
    GeneratedFunction* handler_;
};

}  // namespace object_kind_test
