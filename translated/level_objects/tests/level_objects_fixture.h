#pragma once
// What the level object tests share: the task system running for real,
// every kind's handler stood in for from its contract (the plain objects'
// handler, which has landed, in place) and logging what each task is sent
// and what its placed record holds at that moment; the spawners' time
// steps planted with values of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/stand_in_contracts.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "level_objects/tests/kind_handlers.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

namespace level_objects_test {

using namespace translated::records;
using translated::level_objects::KindHandlers;

// One message a kind's handler was sent.
struct HandlerCall {
    std::string handler;
    std::uint32_t task;         // own handle
    std::uint32_t message;
    std::uint32_t argument;
    std::uint32_t record_task;  // the placed record's task handle as the handler saw it (create, spawn)
    std::uint32_t step_bits;    // the float at the argument (step)
};

class SpawnTest : public translated::testing::TaskTest {
protected:
    static constexpr std::uint32_t records_area = 0x80600000u;  // placed records, 0x100 apart
    static constexpr std::uint32_t record_stride = 0x100;
    static constexpr float spawn_step = translated::testing::distinct_float(0);
    static constexpr float generator_step = translated::testing::distinct_float(1);

    void SetUp() override {
        using translated::testing::StandInSpec;
        for (const NamedHandler& h : kind_handlers()) {
            StandInSpec spec{h.name, h.vram, h.section, 0, {}, {}, {},
                             [this, name = std::string(h.name)](std::uint8_t*, translated::testing::StandInRegisters& r) {
                                 heard(name, r);
                             }};
            if (translated::testing::routine_has_landed(h.vram, h.section)) {
                stand_ins.add_in_place_of_landed(std::move(spec),
                                                 "the spawner's tests watch which handler a kind's task gets and what it "
                                                 "is sent, not what the object builds");
            } else {
                stand_ins.add(std::move(spec));
            }
        }
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder_->install();
        binder_->bind_overlay(missions_overlay);
        TaskTest::SetUp();
        translated::testing::plant(rdram, translated::testing::distinct_floats(
                                              {LevelObjectData::spawn_step, LevelObjectData::generator_step},
                                              "the spawners' first steps, each its own"));
        start_tasks();
    }

    // A placed record of kind k in slot i, with no task yet.
    std::uint32_t placed(std::uint32_t i, std::uint32_t k) {
        return translated::testing::PlacedRecordBuilder(rdram, records_area + record_stride * i, k).address();
    }

    std::vector<HandlerCall> calls;
    translated::testing::StandIns stand_ins;

private:
    void heard(const std::string& name, translated::testing::StandInRegisters& r) {
        const std::uint32_t task = mips::lo32(r.a(0)), message = mips::lo32(r.a(1)), argument = mips::lo32(r.a(2));
        HandlerCall c{name, own_of(task), message, argument, 0, 0};
        if (message == task_msg_create) c.record_task = read_u16(argument + LevelRecord::task);
        if (message == task_msg_spawn) c.record_task = read_u16(read_u32(argument + ObjectSpawnRequest::placement) + LevelRecord::task);
        if (message == task_msg_step) c.step_bits = read_u32(argument);
        calls.push_back(c);
        r.set_v0(1);
    }

    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace level_objects_test
