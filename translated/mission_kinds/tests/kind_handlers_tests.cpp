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
#include "mission_kinds/tests/kinds_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/mission_objects.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/sky.h"
#include "records/model_effects.h"
#include "sky/tests/sky_world.h"
#include "heap/heap.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::default_entry;
using translated::testing::RecordedCall;
using translated::testing::StandIns;
using translated::testing::StandInSpec;
using KH = KindHandlerConstants;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class KindHandlerTest : public translated::testing::MissionLevelTest, public ::testing::WithParamInterface<std::uint32_t> {
public:
    using R = ObjectStateRecord;
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t S = record + R::start_block;
    static constexpr std::uint32_t spawn = scratch_start + 0x100, dt_word = scratch_start + 0x110;
    static constexpr std::uint32_t hit_record = scratch_start + 0x120, camera = scratch_start + 0x200;
    static constexpr std::uint32_t image_names_at = scratch_start + 0x400;
    static constexpr std::uint32_t camera_sets = scratch_start + 0x1800;

protected:
    const KindHandlerMember& m() const { return kind_handler_members[GetParam()]; }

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
        // The frame's list of looping sounds, which the member's sound joins.
        write_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        write_u32(mission_flags, 0);
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        write_u16(record + R::own_task, 0x7777);
        write_u32(record + R::object_index, 0x5555);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        // What the landed kinds' own set-ups read: the camera sets.
        kinds_testing::plant_plain_camera_sets(rdram, camera_sets);
        // The registry holds only what plant_models() registers, under the
        // one name every member's model takes.
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        for (const KindHandlerMember& k : kind_handler_members) write_words(k.model_name, {0x6B696E64u, 0});
        plant_models();
        // The first task takes the task pools' pages, theirs to keep; its
        // sound ends at the next frame's step of the sounds' list.
        end(create_member(0.0f));
        step_sounds();
        stand_ins.clear();
        keep_heap_use();
    }
    // What the fixture registers before the first create: every kind's own
    // set-up looks for its parts in the instance made from it.
    virtual void plant_models() = 0;

    // The member's task.
    std::uint32_t create_member(float at) {
        write_float(spawn, at);
        return call_v0(func_800373BC, {m().handler, spawn, 0, 50});
    }
    std::uint32_t send(std::uint32_t task, std::uint32_t message, std::uint32_t argument) {
        set_args({record_of(task), message, argument});
        call_game_at(m().handler);
        return static_cast<std::uint32_t>(ctx.r[mips::v0]);
    }
    // The frame's step of the looping sounds' list, as the frame loop
    // sends it after the objects' updates.
    void step_sounds() {
        write_float(dt_word, 1.0f / 30);
        call_v0(func_80035CAC, {read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds)), task_msg_step, dt_word});
    }
    std::vector<std::string> log_names() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }
};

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

// ---- With a registered model ---------------------------------------------
// The members' model name registered: one part, its tree node at rest. The
// create then makes the object's instance from it, and the model child
// attaches to it (its effect record names the object's task, the instance
// takes the effect's detail distances, the child joins the effect list);
// the end releases the instance back to the heap. Every suite runs on it:
// each kind's own set-up looks for its parts in the instance.
class KindHandlerModel : public KindHandlerTest {
protected:
    static constexpr std::uint32_t model_at = scratch_start + 0x1000, index_at = model_at + 0x100,
                                   tree_at = model_at + 0x200;

    void plant_models() override {
        using MR = ModelRegistry;
        for (std::uint32_t a = model_at; a < model_at + 0x400; a += 4) write_u32(a, 0);
        write_cstring(model_at + ModelRecord::name, "kind");
        write_u32(model_at + ModelRecord::node_index, index_at);
        write_float(model_at + ModelRecord::extent, 1.0f);
        write_float(model_at + ModelRecord::radius_scale, 2.0f);
        write_u16(index_at + NodeIndexBlock::part_count, 1);
        write_u32(index_at + NodeIndexBlock::entry(0) + NodeIndexBlock::node, tree_at);
        for (std::uint32_t k = 0; k < 12; ++k) write_float(tree_at + ModelNode::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        std::uint32_t sum = 0;
        for (char c : std::string("kind")) sum += static_cast<std::uint8_t>(c);
        write_u16(MR::bucket(sum % MR::bucket_count), 0);
        write_u16(MR::entry(0) + MR::next, MR::none);
        write_u32(MR::entry(0) + MR::record, model_at);
        write_u16(ObjectListHeads::at(ModelShineData::effect_list), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
    }
};

struct DrawCase {
    const char* what;
    std::uint16_t flags;
    std::uint16_t camera_mode;
    std::vector<std::string> calls;
};

class KindHandlerDraws : public KindHandlerModel {
public:
    static constexpr std::uint32_t context = scratch_start + 0x300, terrain_word = scratch_start + 0x380;

protected:
    // A landed kind's set-up chooses the view's camera from its sets.
    std::uint32_t current_camera() const { return read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera); }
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
        write_u16(current_camera() + CameraRecord::mode, c.camera_mode);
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
            EXPECT_EQ(model[0].a[1], read_u32(record + R::model_instance));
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

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerDraws, ::testing::Values(6u, 5u), member_name);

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
    const std::uint32_t matrix = read_u32(record + R::model_instance) + ModelInstance::matrix;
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

INSTANTIATE_TEST_SUITE_P(Members, ScaledDraw, ::testing::Values(5u, 6u), member_name);

// A spawn float whose index lies past the one-record table, or none at all,
// stops the create naming the handler.
class KindHandlerStops : public KindHandlerModel {};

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

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerStops, ::testing::Values(5u, 6u), member_name);


// ---- With a ground drawable --------------------------------------------
// The ground sprite textures as loaded, so that the create makes a real
// ground drawable of the member's size; the scene view at the origin
// looking along z (the object lies ahead of it), the ground flat at 0 and
// a slanting light: the draw then places the
// drawable on the ground below the object, faded by the object's height,
// and queues it on the context's terrain list.
class KindHandlerGround : public KindHandlerDraws {
protected:
    static constexpr std::uint32_t light = scratch_start + 0x3C0;
    static constexpr float fade_height = 200.0f;

    void SetUp() override {
        KindHandlerDraws::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t k = 0; k < GroundSpriteData::texture_count; ++k)
            write_u16(GroundSpriteData::texture_table + 2 * k, static_cast<std::uint16_t>(0x40 + k));
        // Each member's half sizes told apart from the others' (some give
        // one float for both).
        for (std::uint32_t i = 0; i < kind_member_count; ++i) {
            const KindHandlerMember& k = kind_handler_members[i];
            write_float(k.drawable_width, 2.0f + static_cast<float>(i));
            if (k.drawable_length != k.drawable_width) write_float(k.drawable_length, 0.5f + static_cast<float>(i));
        }
        using translated::testing::float_datum;
        using GK = GroundSpriteData;
        translated::testing::plant(rdram, {
            float_datum(GK::fade_divisor, fade_height, "the height the carried sprite fades over"),
            float_datum(GK::alpha_scale, 0.5f, "half the fade level"),
            float_datum(GK::light_shift, 0.25f, "a quarter of the height along the light"),
            float_datum(GK::bound_carried, 2147483648.0f, "2^31"),
            float_datum(GK::height_fade, 1.0f, "full at the ground"),
        });
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, CameraViewRecord::at(0) + CameraViewRecord::scene);
        write_u32(terrain_first_light, light);
        const float along[3] = {0.1f, 0.0f, 0.5f};  // the moved point stays in view
        for (std::uint32_t c = 0; c < 3; ++c) write_float(light + light_direction + 4 * c, along[c]);
    }
};

TEST_P(KindHandlerGround, TheDrawPlacesAndQueuesTheGroundDrawable) {
    const std::uint32_t task = create_member(0.0f);
    const std::uint32_t sprite = read_u32(record + R::ground_drawable);
    ASSERT_NE(sprite, 0u) << "made with the textures loaded";
    EXPECT_EQ(read_float(sprite + GroundSprite::half_width), read_float(m().drawable_width));
    EXPECT_EQ(read_float(sprite + GroundSprite::half_length), read_float(m().drawable_length));
    EXPECT_EQ(read_float(sprite + GroundSprite::half_width), 2.0f + static_cast<float>(GetParam()));
    for (std::uint32_t a = context; a < context + 0x20; a += 4) write_u32(a, 0);
    write_u32(context + ViewDrawContext::view, CameraViewRecord::at(0) + CameraViewRecord::scene);
    write_u32(context + ViewDrawContext::terrain_list, terrain_word);
    write_u32(terrain_word, 0);
    write_u16(record + R::camera_flags, 0);
    write_u16(current_camera() + CameraRecord::mode, 0);
    // Its occlusion test (the sprite's own, tested with it) is not due.
    write_u16(sprite + GroundSprite::next_test, 5);
    const std::uint32_t frame = S + R::in_state(R::position);
    const float x = read_float(frame), y = read_float(frame + 4), z = read_float(frame + 8);
    ASSERT_LT(y, 0.0f) << "the object above the ground (heights grow downwards)";
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    EXPECT_EQ(send(task, task_msg_draw, context), 1u);
    recorder.trace(false);
    std::vector<std::string> names;
    for (const RecordedCall& r : recorder.named({"func_800511D4", "func_8004F4F0", "func_80060948", "ovl0_func_800EEEDC"}))
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"func_800511D4", "func_8004F4F0", "func_80060948", "ovl0_func_800EEEDC"}));
    const std::vector<RecordedCall> ground = recorder.named({"func_80060948"});
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0].a[0], terrain_word);
    EXPECT_EQ(ground[0].a[1], CameraViewRecord::at(0) + CameraViewRecord::scene);
    EXPECT_EQ(ground[0].a[2], frame) << "the object's frame carries it";
    EXPECT_EQ(ground[0].a[3], sprite);
    // On the flat ground below the object, moved along the light by a
    // quarter of the object's height (50) over it, faded by that height.
    EXPECT_EQ(read_u32(terrain_word), sprite + GroundSprite::next) << "queued on the terrain list";
    EXPECT_EQ(read_u32(sprite + GroundSprite::previous), 0u);
    const float h = (0.0f - y) * 0.25f;
    EXPECT_FLOAT_EQ(read_float(sprite + GroundSprite::position), x + h * 0.1f);
    EXPECT_EQ(read_float(sprite + GroundSprite::position + 4), 0.0f);
    EXPECT_FLOAT_EQ(read_float(sprite + GroundSprite::position + 8), z + h * 0.5f);
    const std::uint32_t alpha = static_cast<std::uint32_t>((1.0f - (0.0f - y) / fade_height) * 0.5f * 255.0f);
    for (std::uint32_t e = 0; e < GroundSprite::element_count; ++e)
        EXPECT_EQ(read_u8(sprite + GroundSprite::elements + GroundSprite::element_size * e + GroundSprite::element_alpha), alpha)
            << "element " << e;
    end(task);
}

// With the option bit 0x800AB5C8's drawable takes the option's sizes and
// kind; every other member keeps its own.
TEST_P(KindHandlerGround, TheOptionBitChoosesTheScaledMembersDrawable) {
    for (const KindHandlerMember& k : kind_handler_members) {
        if (k.option_width == 0) continue;
        write_float(k.option_width, 7.5f);
        write_float(k.option_length, 8.5f);
    }
    write_u32(GameProgress::address + GameProgress::second_flags, KH::option_bit);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = create_member(0.0f);
    recorder.trace(false);
    write_u32(GameProgress::address + GameProgress::second_flags, 0);
    const bool option = m().handler == KH::scaled_member;
    const std::uint32_t sprite = read_u32(record + R::ground_drawable);
    ASSERT_NE(sprite, 0u);
    EXPECT_EQ(read_float(sprite + GroundSprite::half_width), option ? 7.5f : read_float(m().drawable_width));
    EXPECT_EQ(read_float(sprite + GroundSprite::half_length), option ? 8.5f : read_float(m().drawable_length));
    const std::vector<RecordedCall> made = recorder.named({"func_80060798"});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].a[2], option ? m().option_kind : m().drawable_kind);
    end(task);
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerGround, ::testing::Values(5u, 6u), member_name);

TEST_P(KindHandlerModel, TheCreateMakesTheInstanceAndTheModelChildAttachesToIt) {
    write_float(spawn, 0.0f);
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    // Made as the game makes the object's task: its data is the heap block
    // the create allocates, which the task system frees at the end.
    const std::uint32_t task = call_v0(func_800373BC, {m().handler, spawn, task_flag_heap_data, 50});
    recorder.trace(false);
    ASSERT_NE(task, none);
    const std::uint32_t instance_made = read_u32(record + R::model_instance);
    ASSERT_NE(instance_made, 0u) << "the registered model's instance";
    EXPECT_EQ(read_u32(instance_made + ModelInstance::model), model_at);
    EXPECT_EQ(read_u32(record_of(task) + GameTaskRecord::instance), instance_made);
    // The model child: created with the object's own handle, it finds the
    // instance through the task record and joins the effect list.
    const std::uint32_t effect_group = read_u16(ObjectListHeads::at(ModelShineData::effect_list));
    std::uint32_t child = 0;
    for (const RecordedCall& c : recorder.named({"func_80035A54"}))
        if (c.a[0] == effect_group) child = c.a[1];
    ASSERT_NE(child, 0u) << "the model child joined the effect list";
    EXPECT_EQ(read_u32(child + GameTaskRecord::handler), KH::model_child_handler);
    const std::uint32_t effect = read_u32(child + GameTaskRecord::data);
    ASSERT_NE(effect, 0u);
    EXPECT_EQ(read_u16(effect + ModelEffectRecord::target), task);
    EXPECT_EQ(read_u16(effect + ModelEffectRecord::kind), ModelEffectRecord::no_kind) << "a model of no named effect";
    EXPECT_EQ(read_u32(instance_made + ModelInstance::lod_distances), ModelShineData::effect_lod_distances);
    EXPECT_NE(record_of(read_u16(child + GameTaskRecord::own)), 0u) << "the child lives on";
    // The end gives the instance and the kind's block back.
    EXPECT_GT(translated::testing::heap_use(rdram).blocks, before.blocks) << "the instance and the kind's block";
    end(task);
    EXPECT_EQ(record_of(task), 0u);
    EXPECT_EQ(translated::testing::heap_use(rdram).blocks, before.blocks);
    EXPECT_EQ(translated::testing::heap_use(rdram).bytes, before.bytes);
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerModel, ::testing::Range(0u, kind_member_count), member_name);

// ---- The kinds, called directly --------------------------------------------
// Every member runs its kind's own set-up, update and step: the registered
// model gives the set-up an instance, the camera sets what the common set-up
// loads, and a frozen mission end with the cameras held keeps the flight
// control still, so that the frame shows the kind's two routines in order.
class KindHandlerLanded : public KindHandlerModel {
protected:
    void SetUp() override {
        KindHandlerModel::SetUp();
        if (HasFatalFailure()) return;
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(CameraGlobals::camera_hold_flag, 1);
    }
    std::vector<RecordedCall> kind_calls(CallRecorder& recorder) const {
        return recorder.named({kind_name(m().set_up), kind_name(m().update), kind_name(m().step)});
    }
};

TEST_P(KindHandlerLanded, TheCreateBuildsTheObjectAndRunsTheKindsOwnSetUpFirst) {
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = create_member(0.9f);
    recorder.trace(false);
    ASSERT_NE(task, none);
    const std::uint32_t t = record_of(task);
    const std::uint32_t block = read_u32(t + GameTaskRecord::data);
    ASSERT_NE(block, 0u);
    const std::vector<RecordedCall> kind = kind_calls(recorder);
    ASSERT_EQ(kind.size(), 1u);
    EXPECT_EQ(kind[0].name, kind_name(m().set_up));
    EXPECT_EQ(kind[0].a[0], block);
    EXPECT_EQ(kind[0].a[1], 0u);
    EXPECT_EQ(kind[0].a[2], 1u) << "placed";
    EXPECT_EQ(read_u32(block), 0u) << "the set-up's object index";
    EXPECT_EQ(read_u16(record + R::camera_set), m().class_code) << "the set-up's class";
    EXPECT_EQ(read_u32(t + GameTaskRecord::object), S + R::in_state(R::position));
    EXPECT_EQ(read_u16(record + R::owner_task), task);
    EXPECT_EQ(read_u16(record + R::own_task), task);
    EXPECT_EQ(read_u32(record + R::object_index), 0u);
    EXPECT_EQ(read_u16(record + R::camera_flags), 1u) << "placed";
    const std::vector<RecordedCall> effects = recorder.named({"ovl0_func_800F2380"});
    ASSERT_EQ(effects.size(), 1u) << "after the set-up";
    EXPECT_EQ(effects[0].a[0], S);
    EXPECT_EQ(effects[0].a[1], 0u);
    EXPECT_EQ(effects[0].a[2], m().descriptor);  // low word
    // The real looping sound, made with the member's handle and class as
    // the handler's frame holds them, follows the member in the sounds' list.
    const std::vector<RecordedCall> sound = recorder.named({"ovl0_func_800B0B40"});
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].a[1], task_msg_create);
    const std::uint32_t sound_record = sound[0].a[0];
    const std::uint32_t sound_task = read_u16(sound_record + GameTaskRecord::own);
    const std::uint32_t sound_block = read_u32(sound_record + GameTaskRecord::data);
    EXPECT_EQ(read_u16(sound_block + LoopingSoundBlock::target), task) << "read from the handler's frame";
    EXPECT_EQ(read_u16(sound_block + LoopingSoundBlock::kind), m().class_code);
    EXPECT_EQ(read_u8(sound_block + LoopingSoundBlock::started), 1u);
    const std::uint32_t sounds = read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds));
    EXPECT_EQ(tasks_along(sounds), (std::vector<std::uint32_t>{none, sound_task})) << "after the list's own head";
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
    EXPECT_EQ(record_of(sound_task), sound_record) << "the sound outlives the member until its next step";
    step_sounds();
    EXPECT_EQ(record_of(sound_task), 0u) << "and ends at it";
    EXPECT_EQ(tasks_along(sounds), std::vector<std::uint32_t>{none});
}

TEST_P(KindHandlerLanded, TheFrameRunsTheKindsUpdateThenStepWithTheTimeStep) {
    const std::uint32_t task = create_member(0.0f);
    const std::uint32_t block = read_u32(record_of(task) + GameTaskRecord::data);
    write_float(dt_word, 0.75f);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    EXPECT_EQ(send(task, 3, dt_word), 1u);
    recorder.trace(false);
    const std::vector<RecordedCall> kind = kind_calls(recorder);
    ASSERT_EQ(kind.size(), 2u);
    EXPECT_EQ(kind[0].name, kind_name(m().update));
    EXPECT_EQ(kind[1].name, kind_name(m().step));
    for (const RecordedCall& c : kind) {
        EXPECT_EQ(c.a[0], block) << c.name;
        EXPECT_EQ(c.a[1], bits(0.75f)) << c.name;
    }
    end(task);
}

TEST_P(KindHandlerLanded, TheReSetUpRunsTheKindsSetUpWithTheRespawnFlags) {
    const std::uint32_t task = create_member(0.0f);
    const std::uint32_t block = read_u32(record_of(task) + GameTaskRecord::data);
    stand_ins.clear();
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    EXPECT_EQ(send(task, KH::reset_message, 0), 1u);
    recorder.trace(false);
    const std::vector<RecordedCall> kind = kind_calls(recorder);
    ASSERT_EQ(kind.size(), 1u);
    EXPECT_EQ(kind[0].name, kind_name(m().set_up));
    EXPECT_EQ(kind[0].a[0], block);
    EXPECT_EQ(kind[0].a[1], 0u) << "the object's index";
    EXPECT_EQ(kind[0].a[2], KH::reset_flags);
    EXPECT_EQ(read_u16(record + R::camera_flags) & KH::reset_flags, KH::reset_flags);
    const std::vector<RecordedCall> reset = recorder.named({"ovl0_func_800F2B68"});
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].a[0], 0u);
    end(task);
}

TEST_P(KindHandlerLanded, TheEndRunsTheMembersOrder) {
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
    EXPECT_EQ(recorder.named({"ovl0_func_800F2B00"}).size(), 1u) << "the effect set released";
}

// While the mission holds its objects only the end is served; messages
// outside 1..12 and 6..11 do nothing and give 1.
TEST_P(KindHandlerLanded, HeldMessagesAndUnservedOnesDoNothing) {
    const std::uint32_t task = create_member(0.0f);
    stand_ins.clear();
    write_float(dt_word, 0.5f);
    write_u32(mission_flags, KH::held_flag);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    for (std::uint32_t message : {1u, 3u, 4u, 5u, 12u}) EXPECT_EQ(send(task, message, dt_word), 1u) << message;
    EXPECT_TRUE(stand_ins.log().empty());
    write_u32(mission_flags, 0);
    for (std::uint32_t message : {0u, 6u, 7u, 8u, 9u, 10u, 11u, 13u, 0xFFFFu, 0x1000Du})
        EXPECT_EQ(send(task, message, dt_word), 1u) << message;
    recorder.trace(false);
    EXPECT_TRUE(stand_ins.log().empty()) << "only the low half names the message";
    EXPECT_TRUE(kind_calls(recorder).empty());
    write_u32(mission_flags, KH::held_flag);
    end(task);
    write_u32(mission_flags, 0);
    EXPECT_EQ(record_of(task), 0u) << "the end is served while held";
}

// A spawn float inside (-1, 1) is object 0, placed only when not negative.
TEST_P(KindHandlerLanded, ASpawnFloatBelowZeroIsObjectZeroNotPlaced) {
    // The placement reads the object index: it must stay a real one.
    write_u16(record + R::own_task, 0x7777);
    write_u32(record + R::object_index, 0);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = create_member(-0.5f);
    recorder.trace(false);
    ASSERT_NE(task, none);
    EXPECT_EQ(read_u16(record + R::own_task), 0x7777u);
    EXPECT_EQ(read_u16(record + R::owner_task), task);
    EXPECT_EQ(read_u16(record + R::camera_flags), 0u) << "the set-up told: not placed";
    const std::vector<RecordedCall> kind = kind_calls(recorder);
    ASSERT_EQ(kind.size(), 1u);
    EXPECT_EQ(kind[0].a[1], 0u);
    EXPECT_EQ(kind[0].a[2], 0u);
    end(task);
}

// The hit message: the reaction, then the hitting task ended; a sender of
// 0xFFFF ends nothing.
TEST_P(KindHandlerLanded, AHitReactsAndEndsTheHittingTask) {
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

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerLanded, ::testing::Range(0u, kind_member_count), member_name);

// ---- The class-2 member's first controlled frame in the cockpit ----------
// The registered model's hull carries the two muzzles; the spawner runs with
// the shots' own handler standing in. The kind's block is made where a
// block of side angles inside both deflection ranges lay before: the first
// shot, fired before any aim step, reads the angles the template cleared.
class KindHandlerFirstCockpitFrame : public KindHandlerLanded {
protected:
    using K2 = Kind2Constants;
    using B2 = Kind2Block;
    using G = CameraGlobals;
    static constexpr std::uint32_t points = scratch_start + 0x1600, power_table = scratch_start + 0x1700;
    static constexpr std::uint32_t fire = 0x8000;
    static constexpr float dirty_even = -0.25f, dirty_odd = 0.25f;
    kinds_testing::ShotBench bench;

    void add_stand_ins(StandIns& s) override {
        KindHandlerLanded::add_stand_ins(s);
        bench.add(s);
        s.add_in_place_of_landed({"notice", spawn_notice_entry, translated::section_overlay0, 0, {}, {}, {}, {}},
                                 "the spawner's notice is an empty routine");
    }
    void plant_models() override {
        KindHandlerLanded::plant_models();
        write_cstring(K2::even_muzzle_name, "me");
        write_cstring(K2::odd_muzzle_name, "mo");
        kinds_testing::plant_points_on_x(rdram, model_at, points, {{"me", -1.0f}, {"mo", 1.0f}});
    }
    void SetUp() override {
        KindHandlerLanded::SetUp();
        if (HasFatalFailure()) return;
        kinds_testing::ShotBench::plant(rdram, power_table);
        write_float(K2::odd_deflection_limit, 0.75f);
        write_float(K2::even_deflection_limit, -0.75f);
        write_float(K2::deflection_gain, 0.5f);
        write_float(K2::shot_speed, 80.0f);
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        write_u32(record + R::fire_mode, 0);
        keep_heap_use();
    }
    void TearDown() override {
        bench.end_all([this](std::uint32_t h) { end(h); });
        KindHandlerLanded::TearDown();
    }
    // A frame with fire held in the cockpit view and the refire due; the
    // calls that tell the cockpit path, the deflection and the shot apart.
    std::vector<RecordedCall> fire_frame(std::uint32_t task) {
        const std::uint32_t camera_now = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
        write_u16(camera_now + CameraRecord::mode, CameraRecord::mode_cockpit);
        write_u16(G::player_buttons_table, fire);
        write_float(record + R::refire_timer, 0.0f);
        write_float(dt_word, 1.0f / 30.0f);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        EXPECT_EQ(send(task, 3, dt_word), 1u);
        recorder.trace(false);
        return recorder.named({"ovl0_func_800B8A04", "func_800184C0", "func_80055C10"});
    }
    static std::vector<std::string> names(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.name);
        return out;
    }
};

TEST_P(KindHandlerFirstCockpitFrame, TheFirstShotReadsTheSideAnglesTheTemplateCleared) {
    const std::uint32_t dirty = call_v0(func_800020C0, {B2::size, 0});
    ASSERT_NE(dirty, 0u);
    write_float(dirty + B2::even_side_angle, dirty_even);
    write_float(dirty + B2::odd_side_angle, dirty_odd);
    call_v0(func_8000227C, {dirty});
    const std::uint32_t task = create_member(0.0f);
    ASSERT_NE(task, none);
    const std::uint32_t block = read_u32(record_of(task) + GameTaskRecord::data);
    ASSERT_EQ(block, dirty) << "the heap gives the block where the angles lay";
    write_u16(block + B2::target, 3);  // a target held, not yet aimed at
    EXPECT_EQ(names(fire_frame(task)), (std::vector<std::string>{"ovl0_func_800B8A04", "func_80055C10"}))
        << "side 0 reads 0: no deflection";
    EXPECT_EQ(bench.shots.size(), 1u);

    // The same angles in the block itself: the next shot, side 1, deflects.
    write_float(block + B2::even_side_angle, dirty_even);
    write_float(block + B2::odd_side_angle, dirty_odd);
    EXPECT_EQ(names(fire_frame(task)), (std::vector<std::string>{"ovl0_func_800B8A04", "func_800184C0", "func_80055C10"}));
    end(task);
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerFirstCockpitFrame, ::testing::Values(3u), member_name);

// ---- The re-set-up's placement -----------------------------------------
// Message 12 places the object again through the real placement: at the
// spawn point nearest to where it is, or at the default entry when none is
// near enough; the kind's set-up is told 0x40 (respawn) in either case.
class KindHandlerRespawn : public KindHandlerModel {
protected:
    void SetUp() override {
        KindHandlerModel::SetUp();
        if (HasFatalFailure()) return;
        using translated::testing::spawn_point;
        plant_level({{default_entry(10, -50, 20, 0, 0, 0, -250, -40, 16), spawn_point("east", 100, -40, 0),
                      spawn_point("west", -80, -30, 5)},
                     {}});
        keep_heap_use();
    }
};

TEST_P(KindHandlerRespawn, TheReSetUpPlacesAtTheNearestSpawnPointOrTheEntry) {
    struct Case {
        float from[3], to[3];
    };
    const Case cases[] = {
        {{90, -45, 10}, {100, -40, 0}},
        {{-60, -45, 0}, {-80, -30, 5}},
        {{5000, -45, 5000}, {10, -50, 20}},  // none within reach: the default entry
    };
    const std::uint32_t task = create_member(0.0f);
    const std::uint32_t position = S + R::in_state(R::position);
    EXPECT_EQ(read_float(position), 10.0f) << "created at the default entry";
    for (const Case& c : cases) {
        for (std::uint32_t k = 0; k < 3; ++k) write_float(position + 4 * k, c.from[k]);
        stand_ins.clear();
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        EXPECT_EQ(send(task, KH::reset_message, 0), 1u);
        recorder.trace(false);
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(read_float(position + 4 * k), c.to[k]) << c.from[0] << " axis " << k;
        const std::vector<RecordedCall> set_up = recorder.named({kind_name(m().set_up)});
        ASSERT_EQ(set_up.size(), 1u);
        EXPECT_EQ(set_up[0].a[1], 0u) << "the object's index";
        EXPECT_EQ(set_up[0].a[2], KH::reset_flags);
    }
    end(task);
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerRespawn, ::testing::Values(6u, 5u), member_name);

}  // namespace
