// The kind handlers as the task system runs them, a table over the member
// table: the create message's object, groups, drawable and children, the
// frame's kind routines, the draw's rules, the hit, the re-set-up and the
// end in the member's order; the gates; and the spawn float's range.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "heap/heap.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::default_entry;
using translated::testing::RecordedCall;
using translated::testing::StandInRegisters;
using translated::testing::StandIns;
using translated::testing::StandInSpec;
using KH = KindHandlerConstants;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The kind routines that have landed: their own tests run them, and here
// they stand in to keep to the handler.
bool landed(std::uint32_t routine) {
    for (std::uint32_t r : {0x800AE2E0u, 0x800AE514u, 0x800AE8F4u, 0x800A8C50u, 0x800A8E50u, 0x800AD3D0u, 0x800AD60Cu,
                           0x800ADB98u, 0x800A6F50u, 0x800A71DCu, 0x800A8020u})
        if (r == routine) return true;
    return false;
}

class KindHandlerTest : public translated::testing::MissionLevelTest, public ::testing::WithParamInterface<std::uint32_t> {
public:
    using R = ObjectStateRecord;
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t S = record + R::start_block;
    static constexpr std::uint32_t spawn = scratch_start + 0x100, dt_word = scratch_start + 0x110;
    static constexpr std::uint32_t hit_record = scratch_start + 0x120, camera = scratch_start + 0x200;
    static constexpr std::uint32_t image_names_at = scratch_start + 0x400;
    static constexpr std::uint32_t instance = scratch_start + 0x800, model_record = scratch_start + 0xC00;

protected:
    const KindHandlerMember& m() const { return kind_handler_members[GetParam()]; }
    std::uint32_t sound_owner = 0, sound_class = 0xFFFF;

    void add_stand_ins(StandIns& s) override {
        MissionLevelTest::add_stand_ins(s);
        using translated::section_overlay0;
        for (const KindHandlerMember& k : kind_handler_members) {
            const std::uint32_t code = k.class_code;
            // A kind's set-up keeps the object index in its block, gives the
            // class code and stores its flags argument whole.
            const auto set_up = [code](std::uint8_t* rdram, StandInRegisters& r) {
                const mips::gpr block = r.record(0, 4);
                const std::uint32_t i = mips::lo32(r.a(1));
                mips::sw(rdram, block, i);
                const mips::gpr state = mips::addr(ObjectStateRecord::at(i));
                mips::sh(rdram, state + ObjectStateRecord::camera_set, code);
                mips::sh(rdram, state + ObjectStateRecord::camera_flags, mips::lo32(r.a(2)) & 0xFFFF);
            };
            const StandInSpec routines[] = {{"set_up", k.set_up, section_overlay0, 0, {}, {}, {}, set_up},
                                         {"update", k.update, section_overlay0, 0, {}, {}, {}, {}},
                                         {"step", k.step, section_overlay0, 0, {}, {}, {}, {}}};
            for (const StandInSpec& one : routines) {
                if (landed(one.vram))
                    s.add_in_place_of_landed(one, "the handler's own steps, apart from its kind's (tested on their own)");
                else
                    s.add(one);
            }
        }
        s.add({"sound", looping_sound_handler, section_overlay0, 0, {}, {1}, {}, [this](std::uint8_t* rdram, StandInRegisters& r) {
                   if ((mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                   const mips::gpr record = r.record(2, 4);
                   sound_owner = mips::lhu(rdram, record);
                   sound_class = mips::lhu(rdram, record + 2);
               }});
        s.add({"effects_set_up", craft_effects_set_up_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"effects_release", craft_effects_release_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"effects_reset", craft_effects_reset_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"effects_end", craft_effects_end_entry, section_overlay0, 0, {}, {}, {}, {}});
        s.add({"view_hit", view_hit_entry, section_overlay0, 0, {}, {}, {}, {}});
    }
    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        plant_level({{default_entry(10, -50, 20, 0, 0, 0, -250, -40, 16)}, {}});
        // The weapon channels' images: names of files the game does not
        // have, so that their set-up loads nothing.
        for (std::uint32_t i = 0; i < WeaponAimRecord::image_count; ++i) {
            const std::uint32_t name = image_names_at + 16 * i;
            write_cstring(name, "none" + std::to_string(i));
            write_u32(WeaponSlotData::image_names + 4 * i, name);
        }
        write_u32(record + R::vibration_handle, 0xFFFFFFFFu);
        write_u16(record + R::child_group, none);
        write_u8(record + R::looping_sound_linked, 0);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_u16(ObjectListHeads::at(KH::run_group), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        write_u16(ObjectListHeads::at(KH::blocker_group), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        write_u32(mission_flags, 0);
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        write_u16(record + R::own_task, 0x7777);
        write_u32(record + R::object_index, 0x5555);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        // No model is loaded: the members' models come out as none, which
        // every model routine takes as nothing to do.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        for (const KindHandlerMember& k : kind_handler_members) write_words(k.model_name, {0x6B696E64u, 0});
        // The first task takes the task pools' pages, theirs to keep.
        end(create_member(0.0f));
        stand_ins.clear();
        keep_heap_use();
    }
    // The member's task; the bench has no model files, so the object is
    // given a model instance of the test's own (its own memory and copy,
    // which the release only checks) for the messages after the create.
    std::uint32_t create_member(float at) {
        write_float(spawn, at);
        const std::uint32_t task = call_v0(func_800373BC, {m().handler, spawn, 0, 50});
        if (task == none) return task;
        for (std::uint32_t a = instance; a < instance + ModelInstance::head_size; a += 4) write_u32(a, 0);
        write_u32(instance + ModelInstance::model, model_record);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory | ModelInstance::private_copy);
        for (std::uint32_t a = model_record; a < model_record + ModelRecord::size; a += 4) write_u32(a, 0);
        write_u32(record + R::model_instance, instance);
        write_u32(record_of(task) + GameTaskRecord::instance, instance);
        return task;
    }
    std::uint32_t send(std::uint32_t task, std::uint32_t message, std::uint32_t argument) {
        set_args({record_of(task), message, argument});
        call_game_at(m().handler);
        return static_cast<std::uint32_t>(ctx.r[mips::v0]);
    }
    std::vector<std::string> log_names() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }
};

TEST_P(KindHandlerTest, CreateBuildsTheObjectAndItsChildrenInsideTheCreateCall) {
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = create_member(0.9f);
    recorder.trace(false);
    ASSERT_NE(task, none);
    const std::uint32_t t = record_of(task);
    const std::uint32_t block = read_u32(t + GameTaskRecord::data);
    ASSERT_NE(block, 0u);
    for (std::uint32_t k = 4; k < m().block_size; k += 4) EXPECT_EQ(read_u32(block + k), 0u) << "cleared at +" << k;
    EXPECT_EQ(read_u32(block), 0u) << "the set-up's object index";
    EXPECT_EQ(read_u32(t + GameTaskRecord::object), S + R::in_state(R::position));
    EXPECT_EQ(read_u16(record + R::owner_task), task);
    EXPECT_EQ(read_u16(record + R::own_task), task);
    EXPECT_EQ(read_u32(record + R::object_index), 0u);
    EXPECT_EQ(read_u16(record + R::camera_flags), 1u) << "placed";
    const auto& log = stand_ins.log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].name, "set_up");
    EXPECT_EQ(log[0].a[0], block);
    EXPECT_EQ(log[0].a[1], 0u);
    EXPECT_EQ(log[0].a[2], 1u);
    EXPECT_EQ(log[1].name, "effects_set_up");
    EXPECT_EQ(log[1].a[0], S);
    EXPECT_EQ(log[1].a[1], 0u);
    EXPECT_EQ(log[1].a[2], m().descriptor);  // low word
    EXPECT_EQ(log[2].name, "sound");
    EXPECT_EQ(sound_owner, task) << "read from the handler's frame";
    EXPECT_EQ(sound_class, m().class_code);
    const std::vector<RecordedCall> weapon = recorder.named({"ovl0_func_800ED9E0"});
    if (m().handler == KH::weapon_member) {
        ASSERT_EQ(weapon.size(), 2u) << "its own call, and the channel's";
        EXPECT_EQ(weapon[0].a[0], 1u);
        EXPECT_EQ(weapon[0].a[2], 0xFFu);
    } else {
        EXPECT_EQ(weapon.size(), 1u) << "only the channel's";
    }
    const std::vector<RecordedCall> drawable = recorder.named({"func_80060798"});
    ASSERT_EQ(drawable.size(), 1u);
    EXPECT_EQ(drawable[0].a[2], m().drawable_kind);
    const std::vector<RecordedCall> children = recorder.named({"func_800373BC"});
    ASSERT_EQ(children.size(), 3u) << "the member's own, then its two children";
    EXPECT_EQ(children[1].a[0], looping_sound_handler);
    EXPECT_EQ(children[2].a[0], KH::model_child_handler);
    EXPECT_EQ(children[2].a[1], t + GameTaskRecord::own);
    end(task);
}

TEST_P(KindHandlerTest, TheFrameRunsUpdateThenStepWithTheTimeStep) {
    const std::uint32_t task = create_member(0.0f);
    stand_ins.clear();
    write_float(dt_word, 0.75f);
    EXPECT_EQ(send(task, 3, dt_word), 1u);
    EXPECT_EQ(log_names(), (std::vector<std::string>{"update", "step"}));
    const std::uint32_t block = read_u32(record_of(task) + GameTaskRecord::data);
    for (const auto& c : stand_ins.log()) {
        EXPECT_EQ(c.a[0], block);
        EXPECT_EQ(c.a[1], bits(0.75f));
    }
    end(task);
}

TEST_P(KindHandlerTest, TheReSetUpPlacesAgainWithTheRespawnFlags) {
    const std::uint32_t task = create_member(0.0f);
    stand_ins.clear();
    EXPECT_EQ(send(task, KH::reset_message, 0), 1u);
    EXPECT_EQ(log_names(), (std::vector<std::string>{"set_up", "effects_reset"}));
    EXPECT_EQ(stand_ins.log()[0].a[2], KH::reset_flags);
    EXPECT_EQ(read_u16(record + R::camera_flags), KH::reset_flags);
    end(task);
}

TEST_P(KindHandlerTest, TheEndRunsTheMembersOrder) {
    const std::uint32_t task = create_member(0.0f);
    write_u32(record + R::vibration_handle, 0xFFFFFFFFu);
    // The bench has no ground sprite textures: a block of the test's own
    // stands for the drawable, and its release shows the D step.
    const std::uint32_t drawable = call_v0(func_800020C0, {64, 0});
    write_u32(record + R::ground_drawable, drawable);
    keep_heap_use();
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    end(task);
    recorder.trace(false);
    std::string order;
    for (const RecordedCall& c : recorder.calls) {
        if (c.name == "ovl0_func_800A5598") order += 'V';
        if (c.name == "ovl0_func_800A57C0") order += 'G';
        if (c.name == "func_8000227C" && c.a[0] == drawable) order += 'D';
        if (c.name == "func_8004F000") order += 'M';
        if (c.name == "ovl0_func_800F0000") order += 'R';
    }
    EXPECT_EQ(order, m().release);
    bool released = false;
    for (const auto& c : stand_ins.log()) released = released || c.name == "effects_release";
    EXPECT_TRUE(released);
}

// While the mission holds its objects only the end is served; messages
// outside 1..12 and 6..11 do nothing and give 1.
TEST_P(KindHandlerTest, HeldMessagesAndUnservedOnesDoNothing) {
    const std::uint32_t task = create_member(0.0f);
    stand_ins.clear();
    write_float(dt_word, 0.5f);
    write_u32(mission_flags, KH::held_flag);
    for (std::uint32_t message : {1u, 3u, 4u, 5u, 12u}) EXPECT_EQ(send(task, message, dt_word), 1u) << message;
    EXPECT_TRUE(stand_ins.log().empty());
    write_u32(mission_flags, 0);
    for (std::uint32_t message : {0u, 6u, 7u, 8u, 9u, 10u, 11u, 13u, 0xFFFFu, 0x1000Du})
        EXPECT_EQ(send(task, message, dt_word), 1u) << message;
    EXPECT_TRUE(stand_ins.log().empty()) << "only the low half names the message";
    write_u32(mission_flags, KH::held_flag);
    end(task);
    write_u32(mission_flags, 0);
    EXPECT_EQ(record_of(task), 0u) << "the end is served while held";
}

std::string kind_name(std::uint32_t handler) {
    char name[24];
    std::snprintf(name, sizeof name, "ovl0_func_%08X", handler);
    return name;
}

std::string member_name(const ::testing::TestParamInfo<std::uint32_t>& info) {
    char name[16];
    std::snprintf(name, sizeof name, "h%08X", kind_handler_members[info.param].handler);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerTest, ::testing::Range(0u, kind_member_count), member_name);

// A spawn float inside (-1, 1) is object 0, placed only when not negative.
TEST_P(KindHandlerTest, ASpawnFloatBelowZeroIsObjectZeroNotPlaced) {
    // The placement reads the object index: it must stay a real one.
    write_u16(record + R::own_task, 0x7777);
    write_u32(record + R::object_index, 0);
    const std::uint32_t task = create_member(-0.5f);
    ASSERT_NE(task, none);
    EXPECT_EQ(read_u16(record + R::own_task), 0x7777u);
    EXPECT_EQ(read_u16(record + R::owner_task), task);
    EXPECT_EQ(read_u16(record + R::camera_flags), 0u) << "the set-up told: not placed";
    ASSERT_FALSE(stand_ins.log().empty());
    EXPECT_EQ(stand_ins.log()[0].a[1], 0u);
    end(task);
}

// The hit message: the reaction, then the hitting task ended; a sender of
// 0xFFFF ends nothing.
TEST_P(KindHandlerTest, AHitReactsAndEndsTheHittingTask) {
    const std::uint32_t task = create_member(0.0f);
    const std::uint32_t shooter = create(3);
    write_float(record + R::energy, 1.0e6f);
    write_float(record + R::protection_timer, 0.0f);
    write_u16(record + R::camera_flags, 0);
    write_float(FlightGlobals::voice_pause_timer, 50.0f);
    for (std::uint32_t sender : {shooter, 0xFFFFu}) {
        write_u16(hit_record + HitRecord::sender, static_cast<std::uint16_t>(sender));
        write_u16(hit_record + HitRecord::kind, 5);
        write_u16(hit_record + HitRecord::amount, 10);
        write_u32(hit_record + HitRecord::motion, 0);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        EXPECT_EQ(send(task, task_msg_hit, hit_record), 1u);
        recorder.trace(false);
        const std::vector<RecordedCall> calls = recorder.named({"ovl0_func_800A5098", "func_80036144"});
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "ovl0_func_800A5098");
        EXPECT_EQ(calls[0].a[0], S);
        EXPECT_EQ(calls[0].a[1], hit_record);
        if (sender != 0xFFFFu) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1].a[0], shooter);
            EXPECT_EQ(record_of(shooter), 0u);
        } else {
            EXPECT_EQ(calls.size(), 1u);
        }
    }
    end(task);
}


struct DrawCase {
    const char* what;
    std::uint16_t flags;
    std::uint16_t camera_mode;
    std::vector<std::string> calls;
};

class KindHandlerDraws : public KindHandlerTest {
public:
    static constexpr std::uint32_t context = scratch_start + 0x300, terrain_word = scratch_start + 0x380;
};

TEST_P(KindHandlerDraws, TheDrawsRulesByFlagsAndCameraMode) {
    const std::uint32_t task = create_member(0.0f);
    for (std::uint32_t a = context; a < context + 0x20; a += 4) write_u32(a, 0);
    write_u32(context + ViewDrawContext::view, CameraViewRecord::at(0) + CameraViewRecord::scene);
    write_u32(context + ViewDrawContext::terrain_list, terrain_word);
    write_u32(terrain_word, 0);
    const DrawCase cases[] = {
        {"hidden", 0x100, 0, {"func_800511D4"}},
        {"no ground drawable", 0x80, 0, {"func_800511D4", "func_8004F4F0", "ovl0_func_800EEEDC"}},
        {"cockpit view", 0, 3, {"func_800511D4", "ovl0_func_800EEEDC"}},
    };
    for (const DrawCase& c : cases) {
        write_u16(record + R::camera_flags, c.flags);
        write_u16(camera + CameraRecord::mode, c.camera_mode);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        EXPECT_EQ(send(task, task_msg_draw, context), 1u);
        recorder.trace(false);
        std::vector<std::string> names;
        for (const RecordedCall& r : recorder.named({"func_800511D4", "func_8004F4F0", "func_80060948", "ovl0_func_800EEEDC"}))
            names.push_back(r.name);
        EXPECT_EQ(names, c.calls) << c.what;
        const std::vector<RecordedCall> model = recorder.named({"func_8004F4F0"});
        if (!model.empty()) {
            EXPECT_EQ(model[0].a[0], CameraViewRecord::at(0) + CameraViewRecord::scene);
            EXPECT_EQ(model[0].a[1], instance);
            EXPECT_EQ(model[0].a[2], S + R::in_state(R::position));
            EXPECT_EQ(model[0].a[3], bits(1.0f));
        }
        const std::vector<RecordedCall> view = recorder.named({"ovl0_func_800EEEDC"});
        if (!view.empty()) {
            EXPECT_EQ(view[0].a[0], 0u);
            EXPECT_EQ(view[0].a[1], context);
            EXPECT_EQ(view[0].a[2], S + R::in_state(R::position));
        }
    }
    write_u16(record + R::camera_flags, 0);
    end(task);
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerDraws, ::testing::Values(0u, 5u), member_name);

// 0x800AB5C8 with the option bit and without the mission's unscaled bit
// scales its model's matrix in place when drawn.
class ScaledDraw : public KindHandlerDraws {};

TEST_P(ScaledDraw, TheOptionScalesTheInstanceMatrixInPlace) {
    constexpr float scale = 1.75f;
    write_float(KH::draw_scale, scale);
    const std::uint32_t task = create_member(0.0f);
    for (std::uint32_t a = context; a < context + 0x20; a += 4) write_u32(a, 0);
    write_u32(context + ViewDrawContext::view, CameraViewRecord::at(0) + CameraViewRecord::scene);
    write_u32(context + ViewDrawContext::terrain_list, terrain_word);
    write_u16(record + R::camera_flags, R::control_ground_hidden);
    const glm::mat3 turn = glm::mat3(glm::rotate(glm::mat4(1.0f), 0.6f, glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))));
    const std::uint32_t matrix = instance + ModelInstance::matrix;
    auto put = [&] {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) write_float(matrix + 4 * (3 * r + c), turn[r][c]);
        for (int k = 0; k < 3; ++k) write_float(matrix + 36 + 4 * k, 0.0f);
    };
    struct Case {
        std::uint32_t option, mission;
        bool scaled;
    };
    for (const Case& c : {Case{KH::option_bit, 0, true}, Case{0, 0, false}, Case{KH::option_bit, KH::unscaled_flag, false}}) {
        put();
        write_u32(GameProgress::address + GameProgress::second_flags, c.option);
        write_u32(mission_flags, c.mission);
        EXPECT_EQ(send(task, task_msg_draw, context), 1u);
        const glm::mat3 expected = c.scaled && m().handler == KH::scaled_member ? turn * scale : turn;
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(read_float(matrix + 4 * (3 * r + col)), expected[r][col], 1e-6f) << c.option << " " << c.mission;
    }
    write_u32(mission_flags, 0);
    end(task);
}

// A draw context from elsewhere whose words are not addresses stops before
// the model is drawn, naming the handler.
TEST_P(KindHandlerDraws, ADrawContextOfNonAddressesStopsBeforeTheDraw) {
    const std::uint32_t task = create_member(0.0f);
    write_u16(record + R::camera_flags, 0);
    for (std::uint32_t view : {0u, 0x12345678u}) {
        write_u32(context + ViewDrawContext::view, view);
        write_u32(context + ViewDrawContext::terrain_list, terrain_word);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                send(task, task_msg_draw, context);
            },
            ::testing::ExitedWithCode(1), kind_name(m().handler) + ": record outside RDRAM");
    }
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            send(task, task_msg_draw, 0x0FFFFFF0u);
        },
        ::testing::ExitedWithCode(1), kind_name(m().handler) + ": record outside RDRAM");
    end(task);
}

INSTANTIATE_TEST_SUITE_P(Members, ScaledDraw, ::testing::Values(5u, 0u), member_name);

// A spawn float whose index lies past the one-record table, or none at all,
// stops the create naming the handler.
class KindHandlerStops : public KindHandlerTest {};

TEST_P(KindHandlerStops, ASpawnIndexOutsideTheTableStops) {
    for (float at : {1.0f, 3.9f, -1.0f, 2147483648.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                create_member(at);
            },
            ::testing::ExitedWithCode(1),
                    std::string(kind_name(m().handler)) + ": spawn float outside the object state table")
            << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerStops, ::testing::Values(0u, 4u, 5u), member_name);


}  // namespace
