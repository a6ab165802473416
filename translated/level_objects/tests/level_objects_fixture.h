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
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

namespace level_objects_test {

using namespace translated::records;
using translated::level_objects::KindHandlers;

struct NamedHandler {
    std::uint32_t vram;
    const char* name;
    translated::Section section;
};

inline const std::vector<NamedHandler>& kind_handlers() {
    using H = KindHandlers;
    static const std::vector<NamedHandler> all = {
        {H::plain, "func_8003EB30", translated::section_main},
        {H::destructible, "func_800615E0", translated::section_main},
        {H::spinner, "func_8006C620", translated::section_main},
        {H::lit, "func_8006FA48", translated::section_main},
        {H::large, "func_80073A80", translated::section_main},
        {H::craft, "ovl0_func_800CCB04", translated::section_overlay0},
        {H::ground_unit, "ovl0_func_800BA850", translated::section_overlay0},
        {H::kind14, "ovl0_func_800BC4D8", translated::section_overlay0},
        {H::kind15, "ovl0_func_800BF064", translated::section_overlay0},
        {H::kind16, "ovl0_func_800DE6E8", translated::section_overlay0},
        {H::generator, "ovl0_func_800DE8D0", translated::section_overlay0},
        {H::kind31, "ovl0_func_800C17E0", translated::section_overlay0},
        {H::kind33, "ovl0_func_800C6BA8", translated::section_overlay0},
        {H::turret, "ovl0_func_800C5220", translated::section_overlay0},
        {H::kind37, "ovl0_func_800C8348", translated::section_overlay0},
        {H::kind39, "ovl0_func_800CAD9C", translated::section_overlay0},
        {H::kind42, "ovl0_func_800CE100", translated::section_overlay0},
        {H::kind43, "ovl0_func_800D022C", translated::section_overlay0},
        {H::kind47, "ovl0_func_800D423C", translated::section_overlay0},
        {H::scenery, "ovl0_func_800D5AC0", translated::section_overlay0},
        {H::kind59, "ovl0_func_800D92D0", translated::section_overlay0},
        {H::kind62, "ovl0_func_800D7BC4", translated::section_overlay0},
        {H::kind70, "ovl0_func_800DA984", translated::section_overlay0},
        {H::kind71, "ovl0_func_800DC080", translated::section_overlay0},
        {H::kind76, "ovl0_func_800DD450", translated::section_overlay0},
    };
    return all;
}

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
            if (h.vram == KindHandlers::plain) {
                stand_ins.add_in_place_of_landed(std::move(spec),
                                                 "the spawner's tests watch which handler a kind's task gets and what it "
                                                 "is sent, not what a plain object builds");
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
