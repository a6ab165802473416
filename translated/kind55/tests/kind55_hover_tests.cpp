// The hover update with the missions overlay's movement step stood in for
// and the player's push stored for real: the bob along the up axis, and the suction
// inside its cone and range only, by the square of the depth.
#include <algorithm>
#include <cmath>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "assets/assets.h"
#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "kind55/tests/kind55_fitting_fixture.h"
#include "records/addresses.h"
#include "records/level.h"
#include "records/model_mesh.h"
#include "level_objects/mission_variables.h"
#include "records/object_state_record.h"
#include "records/texture_files.h"
#include "aesk_testing/translated/call_recorder.h"

namespace {

using namespace kind55_test;
using P = LevelObjectRecord;

struct SuctionCase {
    const char* name;
    Vector3f player;
    bool pulls;
};
void PrintTo(const SuctionCase& c, std::ostream* os) { *os << c.name; }

class Kind55Hover : public Kind55Test, public ::testing::WithParamInterface<SuctionCase> {
protected:
    static constexpr std::uint32_t placement = 0x80601800u, step = 0x80601900u, part_out = 0x80601A00u;

    void SetUp() override {
        Kind55Test::SetUp();
        // The object's own task before the stand-ins' table: installing it
        // starts the runtime's tables over, the test handler's binding too.
        self = create(85, 4);
        using translated::testing::StandInSpec;
        // The body's hand-over to the missions overlay's motion routines is
        // checked by the arguments they get; the motion has tests of its own.
        const std::string motion_apart = "the kind-55 body's calls into the mission motion, checked apart from it";
        stand_ins.add_in_place_of_landed(StandInSpec{"ovl0_func_800EB59C", body_movement_step_entry, translated::section_overlay0, 0, {}, {}, {}, {}}, motion_apart);
        stand_ins.add_in_place_of_landed(StandInSpec{"ovl0_func_800EB004", body_movement_entry, translated::section_overlay0, 3, {}, {}, {}, {}}, motion_apart);
        stand_ins.add_in_place_of_landed(StandInSpec{"ovl0_func_800EB37C", body_movement_speed_entry, translated::section_overlay0, 0, {}, {}, {}, {}}, motion_apart);
        stand_ins.add_in_place_of_landed(StandInSpec{"ovl0_func_800EB67C", body_movement_flags_entry, translated::section_overlay0, 0, {}, {}, {}, {}}, motion_apart);
        if (!real_children()) {
            stand_ins.add_in_place_of_landed(StandInSpec{"func_80075ED0", Kind55ChildData::intake_handler, translated::section_main, 0, {}, {1}, {}, {}},
                                             "the hover reads none of its intake; the intake's own tests run it");
            stand_ins.add_in_place_of_landed(StandInSpec{"func_80076648", Kind55ChildData::marker_handler, translated::section_main, 0, {}, {1}, {}, {}},
                                             "the collapse's notices to the markers are what is checked; the markers' own tests run them");
        }
        binder = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder->install();
        binder->bind_overlay(missions_overlay);
        // The children's handler again, on the new tables.
        heard = &notices;
        vantor::bind_function_address(handler_vram, child_handler);
        plant_model();
        write_cstring(K::intake_part_name, "suck");
        set_groups({{"suck", 1}});
        write_u32(D + B::instance, model_instance);
        write_u32(record_of(self) + GameTaskRecord::data, D);
        write_u32(D + B::placement, placement);
        for (std::uint32_t a = 0; a < P::kind55_record_size; a += 4) write_u32(placement + a, 0);
        write_u16(placement + P::zone_list, ZoneList::end_mark);
        write_u8(D + B::glow, B::no_glow);
        write_u16(D + B::state, B::state_hover);
        write_float(D + B::scale, 1.0f);
        write_float(D + B::debris_countdown, 1e9f);
        write_float(D + B::suction_cosine, 0.5f);
        write_float(D + B::suction_range, 100.0f);
        write_float(D + B::suction_strength, 0.5f);
        translated::testing::plant(rdram, {float_datum(K::bob_wrap_at, 4.0f, "the phase wraps at four; the same word scales the bob's matrix"),
                                           float_datum(K::bob_wrap, 4.0f, "by as much"),
                                           float_datum(K::bob_angle, 1.0f, "the phase in radians"),
                                           float_datum(K::bob_height, 2.0f, "twice the placed height")});
        write_float(D + B::bob_rate, 1.0f);
        write_float(placement + P::kind55_bob_height, 3.0f);
        put(D + B::position, {0, 0, 0});
        put(ObjectStateRecord::at(0) + ObjectStateRecord::position, {0, 0, -5000});
        deliveries.clear();
    }
    // The intake and the markers run their own handlers instead.
    virtual bool real_children() const { return false; }
    void update(float dt) {
        write_float(step, dt);
        call_v0(func_80073A80, {record_of(self), task_msg_step, step});
    }
    // What the children are told: (own handle, message, the notice's byte +0x18).
    struct Notice {
        std::uint32_t task, message, kind;
        bool operator==(const Notice&) const = default;
    };
    static inline std::vector<Notice>* heard = nullptr;
    static void child_handler(std::uint8_t* rdram, RegisterContext* ctx) {
        const std::uint32_t message = static_cast<std::uint32_t>(ctx->r[mips::a1]) & 0xFFFF;
        const mips::gpr argument = ctx->r[mips::a2];
        heard->push_back({static_cast<std::uint32_t>(mips::lhu(rdram, ctx->r[mips::a0] + GameTaskRecord::own)), message,
                          message == Kind55Notice::message
                              ? static_cast<std::uint32_t>(mips::lbu(rdram, argument + Kind55Notice::kind))
                              : 0u});
        ctx->r[mips::v0] = 1;
    }
    std::vector<Notice> notices;
    translated::testing::StandIns stand_ins;
    std::unique_ptr<translated::testing::CodeBinder> binder;
    std::uint32_t self = 0;
};

// The bob moves the position along the object's own up axis by the sine of
// its phase; the frame without it is what is kept for the next update.
TEST_F(Kind55Hover, BobsAlongTheUpAxis) {
    update(0.5f);
    const Vector3f up = get(D + B::up);
    const Vector3f kept = get(D + B::saved_frame);
    EXPECT_EQ(kept, Vector3f(0, 0, 0));
    const float lift = std::sin(0.5f) * 3.0f * 2.0f * 4.0f;
    EXPECT_TRUE(get(D + B::position).isApprox(kept + up * lift, 1e-5f)) << get(D + B::position).transpose();
    EXPECT_EQ(stand_ins.log().front().name, "ovl0_func_800EB59C");
    EXPECT_EQ(stand_ins.log().front().a[1], bits(0.5f));
}

// The collapse: the markers still at their sections are told to fade and
// let go, the body falls, the intake's sound stops, the mission variables
// take the destruction's words, the side list is left and the task no
// longer serves as a target.
TEST_F(Kind55Hover, CollapseHandsOverToTheFall) {
    std::uint32_t markers[3];
    for (std::uint32_t j = 0; j < 3; ++j) {
        markers[j] = create(30);
        write_u16(D + B::markers + 2 * j, markers[j]);
    }
    write_u16(D + B::markers + 6, none);
    const std::uint32_t head = call_v0(func_800359C8, {0});
    write_u16(D + B::side_slot, call_v0(func_80035A54, {head, record_of(self)}));
    ASSERT_EQ(tasks_along(head).size(), 2u) << "the head and the object";
    write_u8(D + B::sound_2_on, 1);
    // Byte variable 3 set to 1, word variable 2 raised by 5.
    const std::uint32_t effects = placement + P::destroy_effects;
    write_u32(effects, 2);
    write_u32(effects + 4, 5);
    write_u32(effects + 8, 3);
    write_u32(effects + 12, 1);
    const std::int32_t word_before = translated::level_objects::mission_word(rdram, "test", 2);
    write_u8(D + B::collapse, 1);
    notices.clear();
    update(0.1f);
    EXPECT_EQ(state(), B::state_falling);
    const std::vector<Notice> told = {{markers[0], 9, 16}, {markers[1], 9, 16}, {markers[2], 9, 16}};
    EXPECT_EQ(notices, told);
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(read_u16(D + B::markers + 2 * j), none) << j;
    EXPECT_EQ(read_u8(D + B::sound_2_on), 0u);
    EXPECT_EQ(translated::level_objects::mission_byte(rdram, "test", 3), 1u);
    EXPECT_EQ(translated::level_objects::mission_word(rdram, "test", 2), word_before + 5);
    EXPECT_EQ(read_u16(D + B::side_slot), none);
    EXPECT_EQ(tasks_along(head).size(), 1u) << "the object left the side list";
    EXPECT_NE(read_u16(record_of(self) + GameTaskRecord::flags) & task_flag_destroyed, 0u);
}

TEST_P(Kind55Hover, SuctionPullsInsideTheConeAndRange) {
    const SuctionCase c = GetParam();
    put(ObjectStateRecord::at(0) + ObjectStateRecord::position, c.player);
    // The player's push vector, which only the suction writes.
    const std::uint32_t push = ObjectStateRecord::at(0) + ObjectStateRecord::push;
    const Vector3f untouched(7.0f, -7.0f, 7.0f);
    put(push, untouched);
    update(0.0f);
    set_args({model_instance, K::intake_part_name, 0, part_out});
    set_stack_arg(0, 0);
    set_stack_arg(1, 0);
    call(func_8004FBC4);
    const Vector3f part = get(part_out), facing = get(part_out + 12);
    const Vector3f to = c.player - part;
    const float d = to.norm();
    ASSERT_EQ(facing.dot(to / d) > 0.5f && d < 100.0f, c.pulls) << "the case's geometry";
    const Vector3f pushed = get(push);
    if (!c.pulls) {
        EXPECT_EQ(pushed, untouched);
        return;
    }
    const float x = (100.0f - d) * 0.5f;
    const Vector3f expected = to / d * -(x * x);
    EXPECT_TRUE(pushed.isApprox(expected, 1e-4f)) << pushed.transpose() << " against " << expected.transpose();
}

// Drawing tells every falling section with the same draw context.
TEST_F(Kind55Hover, DrawTellsTheFallingSections) {
    std::uint32_t falling[2];
    for (std::uint32_t j = 0; j < 2; ++j) {
        falling[j] = create(30);
        write_u16(D + B::falling_sections + 2 * (2 * j + 1), falling[j]);
    }
    write_u16(D + B::falling_sections, none);
    write_u16(D + B::falling_sections + 4, none);
    notices.clear();
    call_v0(func_80073A80, {record_of(self), task_msg_draw, context});
    EXPECT_EQ(notices, (std::vector<Notice>{{falling[0], 14, 0}, {falling[1], 14, 0}}));
}

// Settled, the instance takes the squashed vertical scale along the up axis.
TEST_F(Kind55Hover, SettledDrawsSquashed) {
    write_u16(D + B::state, B::state_settled);
    write_float(D + B::scale, 2.0f);
    write_float(D + B::vertical_scale, 0.5f);
    write_float(D + B::vertical_floor, 0.5f);
    update(0.1f);
    const std::uint32_t m = model_instance + ModelInstance::part(0) + ModelNode::matrix;
    const Vector3f up_column(read_float(m + 4 * 1), read_float(m + 4 * 4), read_float(m + 4 * 7));
    const Vector3f forward_column(read_float(m + 4 * 2), read_float(m + 4 * 5), read_float(m + 4 * 8));
    EXPECT_TRUE(up_column.isApprox(0.5f * get(D + B::up), 1e-6f)) << up_column.transpose();
    EXPECT_TRUE(forward_column.isApprox(2.0f * get(D + B::forward), 1e-6f)) << forward_column.transpose();
}

// The burst: one flash, and the object ends itself without the common tail.
TEST_F(Kind55Hover, BurstFlashesAndEnds) {
    write_u16(D + B::state, B::state_burst);
    write_u32(placement + P::kind55_out_of_view_end, 1);
    write_u32(D + B::out_of_view, 7);
    const std::size_t sprites = tasks_along(list()).size();
    notices.clear();
    update(0.1f);
    EXPECT_EQ(tasks_along(list()).size(), sprites + 1) << "the flash";
    EXPECT_EQ(notices, (std::vector<Notice>{{self, task_msg_end, 0}}));
    EXPECT_EQ(read_u32(D + B::out_of_view), 7u);
}

// ---- creation ----

class Kind55Create : public Kind55Hover {
protected:
    static constexpr std::uint32_t model = 0x80602000u, node_index = 0x80602100u, tree_node = 0x80602200u;
    static constexpr std::uint32_t other_placement = 0x80602800u;
    static constexpr std::uint32_t level = 0x80603000u;
    static constexpr std::uint32_t lists[6] = {14, 5, 24, 25, 12, 13};

    void SetUp() override {
        Kind55Hover::SetUp();
        // A level without named entries: the fittings' names find nothing.
        for (std::uint32_t a = 0; a < LevelFile::header_size; a += 4) write_u32(level + a, 0);
        write_u32(ObjectGrid::address + ObjectGrid::level, level);
        // The model, one part with no meshes, registered under the object's name.
        write_cstring(K::model_name, "k55");
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        write_u16(ModelRegistry::bucket(('k' + '5' + '5') % ModelRegistry::bucket_count), 0);
        write_u16(ModelRegistry::entry(0) + ModelRegistry::next, ModelRegistry::none);
        write_u32(ModelRegistry::entry(0) + ModelRegistry::record, model);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(model + a, 0);
        write_cstring(model + ModelRecord::name, "k55");
        write_u32(model + ModelRecord::node_index, node_index);
        write_float(model + ModelRecord::extent, 2.0f);
        write_float(model + ModelRecord::radius_scale, 3.0f);
        write_u32(model + EffectSceneData::description, model_description);  // no features: no lights
        write_u16(node_index + NodeIndexBlock::part_count, 1);
        write_u16(node_index + NodeIndexBlock::mesh_count, 0);
        write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::links, 0);
        write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::node, tree_node);
        for (std::uint32_t e = 0; e < 16; ++e) write_u32(tree_node + 4 * e, 0);
        write_u8(InstancePool::free_count, 0);
        translated::testing::plant(rdram, {float_datum(K::model_unit, 4.0f, "a model of extent 4 at size 1")});
        // Every palette cycle slot taken: the registrations find none free.
        for (std::uint32_t i = 0; i < palette_cycle_slot_count; ++i) write_u16(PaletteCycleSlot::at(i) + PaletteCycleSlot::flags, 1);
        for (std::uint32_t l : lists) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        write_u32(ObjectBlockPool::open_pages, 0);
        write_u32(ObjectBlockPool::full_pages, 0);
        write_u32(mission_setting_index, 0);
        for (std::uint32_t p : {placement, other_placement}) {
            for (std::uint32_t a = 0; a < 0x110; a += 4) write_u32(p + a, 0);
            put(p + P::position, {10, 20, 30});
            write_float(p + P::kind55_size, 1.5f);
            put(p + P::kind55_axis_scale, {1, 2, 3});
            write_u32(p + P::kind55_name, 0x100);
            write_cstring(p + 0x100, "-");
            write_u32(p + P::hit_points_per_setting, 300);
            write_float(p + P::kind55_tilt_period, 1.0f);
            write_u32(p + P::kind55_side, 1);
            write_u32(p + P::kind55_targeted, 1);
        }
        write_u32(record_of(self) + GameTaskRecord::data, 0);
        write_u8(kind55_registered, 0);
    }
    std::uint32_t make(std::uint32_t task, std::uint32_t where) {
        call_v0(func_80073A80, {record_of(task), task_msg_create, where});
        return read_u32(record_of(task) + GameTaskRecord::data);
    }
    std::uint32_t registrations(std::uint32_t task, std::uint32_t where) {
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        make(task, where);
        return static_cast<std::uint32_t>(calls.named({"func_8004C47C"}).size());
    }
    bool listed(std::uint32_t list, std::uint32_t task) const {
        const auto along = tasks_along(read_u16(ObjectListHeads::at(list)));
        return std::find(along.begin(), along.end(), task) != along.end();
    }
};

TEST_F(Kind55Create, BlockFrameListsBodyAndChildren) {
    const std::uint32_t block = make(self, placement);
    ASSERT_NE(block, 0u);
    ASSERT_NE(block, D);
    const std::uint32_t r = record_of(self);
    EXPECT_EQ(read_u32(block + B::placement), placement);
    EXPECT_EQ(read_u32(r + GameTaskRecord::object), block);
    const std::uint32_t instance = read_u32(block + B::instance);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(read_u32(r + GameTaskRecord::instance), instance);
    EXPECT_NE(read_u16(r + GameTaskRecord::flags) & 0x100, 0u);
    EXPECT_EQ(get(block + B::position), Vector3f(10, 20, 30));
    EXPECT_EQ(get(block + B::velocity), Vector3f(0, 0, 0));
    EXPECT_EQ(read_float(block + B::scale), 1.5f * 2.0f);
    EXPECT_EQ(read_float(block + B::draw_radius), 3.0f * 3.0f);
    // The unturned instance matrix: the per-axis scales by the model's unit, then the position.
    const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
    Eigen::Matrix3f got;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) got(i, j) = read_float(m + 4 * (3 * i + j));
    }
    EXPECT_TRUE(got.isApprox(Eigen::Vector3f(2, 4, 6).asDiagonal().toDenseMatrix())) << got;
    EXPECT_EQ(get(m + 36), Vector3f(10, 20, 30));
    // Side 1, in the target lists: the side-1 lists.
    EXPECT_TRUE(listed(14, self));
    EXPECT_TRUE(listed(5, self));
    EXPECT_TRUE(listed(25, self));
    EXPECT_FALSE(listed(24, self));
    EXPECT_TRUE(listed(13, self));
    EXPECT_FALSE(listed(12, self));
    // The body, set up through its callback.
    const std::uint32_t body_at = read_u32(block + B::body);
    ASSERT_NE(body_at, 0u);
    EXPECT_EQ(read_u16(block + B::state), 0u) << "set by the callback";
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_EQ(read_u32(block + B::hit_points + 4 * j), 300u);
    EXPECT_EQ(read_u8(body_at + MissionObjectBlock::motion_mode), 0u) << "no movement without a name";
    // The children alone: no movement without a name, and no fittings or
    // intake without their named entries; each section's marker is created
    // and has its first update.
    const auto& log = stand_ins.log();
    ASSERT_EQ(log.size(), 8u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].name, "func_80076648");
        EXPECT_EQ(log[i].a[1], i % 2 == 0 ? 1u : 3u);
    }
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_NE(read_u16(block + B::markers + 2 * j), 0xFFFFu);
    EXPECT_EQ(read_u16(block + B::intake), 0xFFFFu);
    EXPECT_EQ(read_u8(block + B::sound_1_on), 1u);
    EXPECT_EQ(read_u8(block + B::sound_2_on), 1u);
}

TEST_F(Kind55Create, TheSecondObjectRegistersNothingUntilReArmed) {
    const std::uint32_t other = create(85, 4);
    const std::uint32_t third = create(85, 4);
    EXPECT_EQ(registrations(self, placement), 4u);
    EXPECT_EQ(read_u8(kind55_registered), 1u);
    EXPECT_EQ(registrations(other, other_placement), 0u);
    call_v0(func_80076C70, {});
    EXPECT_EQ(registrations(third, other_placement), 4u);
}

// A movement name: the named entry (none in this level) drives the body
// through the overlay's three set-up calls with the placement's words.
TEST_F(Kind55Create, ANamedMovementSetsUpTheBodysPath) {
    write_cstring(placement + 0x100, "path");
    write_u32(placement + P::kind55_movement_a, 11);
    write_float(placement + P::kind55_movement_b, 2.5f);
    write_float(placement + P::kind55_movement_c, 3.5f);
    write_u32(placement + P::kind55_movement_d, 44);
    write_float(placement + P::kind55_movement_speed, 7.0f);
    const std::uint32_t block = make(self, placement);
    const std::uint32_t body_at = read_u32(block + B::body);
    std::vector<translated::testing::StandInCall> log;
    for (const auto& c : stand_ins.log()) {
        if (c.name.starts_with("ovl0_")) log.push_back(c);
    }
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, "ovl0_func_800EB004");
    EXPECT_EQ((std::vector<std::uint32_t>{log[0].a[0], log[0].a[1], log[0].a[2], log[0].a[3]}),
              (std::vector<std::uint32_t>{body_at, 0, 11, 44}));
    EXPECT_EQ(log[0].stack, (std::vector<std::uint32_t>{bits(2.5f), bits(3.5f), bits(0.0f)}));
    EXPECT_EQ(log[1].name, "ovl0_func_800EB37C");
    EXPECT_EQ(log[1].a[0], body_at);
    EXPECT_EQ(log[1].a[1], bits(7.0f));
    EXPECT_EQ(log[2].name, "ovl0_func_800EB67C");
    EXPECT_EQ((std::vector<std::uint32_t>{log[2].a[0], log[2].a[1], log[2].a[2]}), (std::vector<std::uint32_t>{body_at, 4, 0}));
}

INSTANTIATE_TEST_SUITE_P(Player, Kind55Hover,
                         ::testing::Values(SuctionCase{"in_front_near", {0, 0, 40}, true},
                                           SuctionCase{"in_front_deep", {0, 5, 80}, true},
                                           SuctionCase{"beyond_the_range", {0, 0, -10}, false},
                                           SuctionCase{"beside_the_cone", {80, 0, 100}, false}),
                         [](const ::testing::TestParamInfo<SuctionCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The object's whole life through its own handler: made from its placement,
// hovering, three sections shot away by hits on their parts' names, the
// collapse that follows from the tilt, the fall under gravity and the rest
// on the ground, squashed.
TEST_F(Kind55Create, ALifeFromItsPlacementToItsRest) {
    write_u16(placement + P::zone_list, ZoneList::end_mark);
    // Heights grow downwards: placed twenty units above the flat ground at 0.
    put(placement + P::position, {10, -20, 30});
    place_far_viewer();
    const std::uint32_t block = make(self, placement);
    ASSERT_NE(block, 0u);
    translated::testing::plant(rdram, {float_datum(K::gravity, 20.0f, "falling faster each step, down the y axis"),
                                       float_datum(K::squash, 0.5f, "settles to half its height")});
    const auto state_of = [&] { return static_cast<std::int16_t>(read_u16(block + B::state)); };
    // Every update's state, and the height where the fall began.
    std::vector<std::int16_t> states;
    float fall_from = 0.0f;
    const auto step_by = [&](float dt) {
        const bool was_hovering = state_of() == B::state_hover;
        write_float(step, dt);
        call_v0(func_80073A80, {record_of(self), task_msg_step, step});
        states.push_back(state_of());
        if (was_hovering && state_of() == B::state_falling) fall_from = read_float(block + B::position + 4);
    };
    step_by(0.1f);
    EXPECT_EQ(state_of(), B::state_hover);
    const std::uint32_t report = 0x80612200u, motion = 0x80612300u, name = 0x80612400u, notice = 0x80612500u;
    // Its intake shot down (stood in for here): what it tells the object
    // lets the hits through.
    EXPECT_EQ(read_u8(block + B::deflect), 1u);
    for (std::uint32_t a = 0; a < Kind55Notice::size; a += 4) write_u32(notice + a, 0);
    write_u16(notice + Kind55Notice::sender, none);
    write_u16(notice + Kind55Notice::code, Kind55Notice::from_intake);
    write_u8(notice + Kind55Notice::kind, Kind55Notice::fitting_destroyed);
    call_v0(func_80073A80, {record_of(self), Kind55Notice::message, notice});
    EXPECT_EQ(read_u8(block + B::deflect), 0u);
    for (const char* section : {"f_x1", "f_x2", "f_x3"}) {
        SCOPED_TRACE(section);
        write_u16(report + HitRecord::sender, none);
        write_u16(report + HitRecord::owner, none);
        write_u16(report + HitRecord::kind, 1);
        write_u16(report + HitRecord::amount, 300);
        for (std::uint32_t a = 0; a < HitterMotion::size; a += 4) write_u32(motion + a, 0);
        put(motion + HitterMotion::direction, {0, 0, 1});
        write_cstring(name, section);
        write_u32(motion + HitterMotion::part_name, name);
        write_u32(report + HitRecord::motion, motion);
        call_v0(func_80073A80, {record_of(self), task_msg_hit, report});
        step_by(0.1f);
    }
    EXPECT_EQ(read_u8(block + B::destroyed_mask), 7u);
    for (int steps = 0; steps < 400 && state_of() != B::state_settled; ++steps) step_by(0.1f);
    // Hover, then the fall the collapse starts, then rest: in that order,
    // each for at least one update.
    ASSERT_EQ(states.back(), B::state_settled);
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end())) << "no state comes back";
    EXPECT_EQ(states.front(), B::state_hover);
    EXPECT_NE(std::find(states.begin(), states.end(), B::state_falling), states.end());
    EXPECT_NE(read_u16(record_of(self) + GameTaskRecord::flags) & task_flag_destroyed, 0u) << "collapsed";
    EXPECT_LE(fall_from, -19.0f);
    EXPECT_EQ(read_float(block + B::position + 4), 0.0f) << "it lies on the ground";
    EXPECT_GT(std::count(states.begin(), states.end(), B::state_falling), 5) << "a fall of twenty units takes its time";
    EXPECT_EQ(read_float(block + B::vertical_scale), read_float(block + B::scale));
    EXPECT_EQ(read_float(block + B::vertical_floor), read_float(block + B::scale) * 0.5f);
}

}  // namespace

namespace {

// ---- The whole life with the real children ---------------------------------
// The object made from its placement with its own children running their own
// handlers: a model of a root and the four sections' parts ("f_x1".."f_x4"),
// the sections' points "01".."04", the intake's point and one fitting's; the
// fittings' named entries in the level, the children's models the fittings'.
// The covers' models "cv1".."cv4" share one lit part of a single vertex.
// The ground slopes along x: heights grow downwards, falling 0.5 for every
// unit of x, at 0 where x is 20.
class Kind55Life : public Kind55Create {
protected:
    static constexpr std::uint32_t trees = 0x80604000u, part_names_at = 0x80604800u;
    static constexpr std::uint32_t parts = 5;
    static constexpr std::uint32_t cover_model = 0x80606000u, cover_index = 0x80606100u, cover_tree = 0x80606200u;
    static constexpr std::uint32_t cover_level = 0x80606300u, cover_mesh = 0x80606400u, cover_group = 0x80606500u;
    static constexpr std::uint32_t cover_vertices = 0x80606600u;
    bool real_children() const override { return true; }
    // The lattice's plane: vertex i sits at x = i / 2 with height (i - 40) / 4.
    static float ground(float x) { return 0.5f * x - 10.0f; }
    void plant_slope() {
        using translated::testing::GroundGrid;
        GroundGrid grid = GroundGrid::distinct(64, 64);
        grid.height_step = 0.25f;
        for (int i = 0; i <= 4 * 64; ++i) {
            const auto h = static_cast<std::int8_t>(std::clamp(i - 40, -128, 127));
            for (int k = 0; k <= 4 * 64; ++k) grid.set_vertex(i, k, h);
        }
        translated::testing::plant_ground_grid(rdram, grid);
    }
    // Registry entries `first`.. for the covers' names, all of one model.
    void register_covers(std::uint32_t first) {
        write_cstring(Kind55ChildData::cover_name_format, "cv%d");
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::string name = "cv" + std::to_string(j + 1);
            std::uint32_t hash = 0;
            for (unsigned char c : name) hash += c;
            const std::uint32_t bucket = ModelRegistry::bucket(hash % ModelRegistry::bucket_count);
            write_u16(ModelRegistry::entry(first + j) + ModelRegistry::next, read_u16(bucket));
            write_u16(bucket, first + j);
            write_u32(ModelRegistry::entry(first + j) + ModelRegistry::record, cover_model);
        }
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(cover_model + a, 0);
        write_cstring(cover_model + ModelRecord::name, "cv");
        write_u32(cover_model + ModelRecord::node_index, cover_index);
        write_u32(cover_model + ModelRecord::level(0), cover_level);
        write_float(cover_model + ModelRecord::extent, 2.0f);
        write_float(cover_model + ModelRecord::radius_scale, 3.0f);
        write_u16(cover_index + NodeIndexBlock::part_count, 1);
        write_u16(cover_index + NodeIndexBlock::mesh_count, 1);
        write_u32(cover_index + NodeIndexBlock::entry(0) + NodeIndexBlock::links, 0);
        write_u32(cover_index + NodeIndexBlock::entry(0) + NodeIndexBlock::node, cover_tree);
        for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(cover_tree + a, 0);
        for (std::uint32_t k : {0u, 4u, 8u}) write_float(cover_tree + ModelNode::matrix + 4 * k, 1.0f);
        write_u16(cover_level + LodBlock::group_count, 1);
        write_u16(cover_level + LodBlock::mesh_count, 1);
        write_u32(cover_level + LodBlock::groups, cover_mesh);
        write_u32(cover_level + LodBlock::groups + 4, 0);
        for (std::uint32_t a = 0; a < ModelMesh::size; a += 4) write_u32(cover_mesh + a, 0);
        write_u32(cover_mesh + ModelMesh::vertex_count, 1);
        write_u32(cover_mesh + ModelMesh::geometry, cover_group);
        write_u32(cover_mesh + ModelMesh::vertices, cover_vertices);
        for (std::uint32_t a = 0; a < PrimitiveGroup::size; a += 4) write_u32(cover_group + a, 0);
        for (std::uint32_t a = 0; a < 8; a += 4) write_u32(cover_vertices + a, 0);
    }

    void SetUp() override {
        Kind55Create::SetUp();
        if (HasFatalFailure()) return;
        // The fittings' models take the registry's first entries; the
        // object's own goes after them.
        FittingWorld::plant(rdram);
        const std::uint32_t entry = FittingValues::types;
        const std::uint32_t bucket = ModelRegistry::bucket(('k' + '5' + '5') % ModelRegistry::bucket_count);
        write_u16(ModelRegistry::entry(entry) + ModelRegistry::next, read_u16(bucket));
        write_u16(bucket, entry);
        write_u32(ModelRegistry::entry(entry) + ModelRegistry::record, model);
        register_covers(entry + 1);
        plant_slope();
        write_u16(node_index + NodeIndexBlock::part_count, parts);
        for (std::uint32_t p = 0; p < parts; ++p) {
            const std::uint32_t tree = trees + 0x100 * p;
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(tree + a, 0);
            for (std::uint32_t k : {0u, 4u, 8u}) write_float(tree + ModelNode::matrix + 4 * k, 1.0f);
            write_u32(node_index + NodeIndexBlock::entry(p) + NodeIndexBlock::links, 0);
            write_u32(node_index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, tree);
        }
        write_u32(model + ModelRecord::part_names, part_names_at);
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::uint32_t e = part_names_at + PartNameEntry::size * j;
            write_cstring(e, "f_x" + std::to_string(j + 1));
            write_u8(e + PartNameEntry::part, j + 1);
        }
        write_u8(part_names_at + PartNameEntry::size * 4, 0);
        write_u32(model + ModelRecord::named_points, model_groups);
        set_groups({{"01", 1}, {"02", 1}, {"03", 1}, {"04", 1}, {"ntk", 1}, {"btg1", 1}, {"suck", 1}});
        // The sections' points a little ahead rather than far out, so the
        // markers stand over the slope: x from 10 to 19, z 36.
        for (std::uint32_t g = 0; g < 4; ++g) write_float(model_groups + NamedPointEntry::size(1) * g + NamedPointEntry::variant(0) + 8, 2.0f);
        write_cstring(Kind55ChildData::intake_part_name, "ntk");
        // The fittings' five named entries.
        translated::testing::LevelPlan plan;
        for (int i = 0; i < 5; ++i) plan.entries.push_back(translated::testing::named_object("e" + std::to_string(i)));
        level_file = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_file, 0u);
        translated::testing::write_mission_level(rdram, level_file, plan);
        for (std::uint32_t i = 0; i < 5; ++i) {
            write_u32(placement + P::kind55_fitting_names + 4 * i, 0x180 + 8 * i);
            write_cstring(placement + 0x180 + 8 * i, "e" + std::to_string(i));
        }
        for (std::uint32_t c = 0; c < 16; ++c) write_u8(placement + P::kind55_children + c, 0);
        write_u32(placement + P::kind55_children, 3);  // the intake's hit points
        // The shots' scene (the ground marks' light tasks) and the grid's
        // link nodes, as the fittings' world has them.
        call_v0(func_80053E30, {});
        call_v0(func_800392C0, {64});
        // The children know their host by its handler.
        write_u32(record_of(self) + GameTaskRecord::handler, translated::level_objects::KindHandlers::large);
        // The children's models, lists and constants.
        write_cstring(IntakeData::model_name, FittingWorld::model_name(0));
        write_cstring(SectionMarkerData::model_name, FittingWorld::model_name(0));
        for (std::uint32_t l : {6u, 11u}) write_u16(ObjectListHeads::at(l), call_v0(func_800359C8, {0}));
        translated::testing::plant(rdram, {float_datum(IntakeData::unit, 1.0f, "unscaled host frames"),
                                           float_datum(Kind55ChildData::marker_size, 2.0f, "markers of three units, twice the placed size"),
                                           float_datum(SectionMarkerData::fade_rate, 4.0f, "shrinks by four a time unit"),
                                           float_datum(SectionMarkerData::base_offset, 50.0f, "hung well into the ground"),
                                           float_datum(SectionMarkerData::spin_wrap, 6.2831855f, "a whole turn"),
                                           float_datum(AttachedNodeData::relative_scale, 1.0f, "the section tasks' frames unscaled"),
                                           float_datum(DetachedPartData::one, 1.0f, "unit spin axes"),
                                           float_datum(DetachedPartData::axis, 1.0f, "unit spin axes"),
                                           float_datum(DetachedPartData::young, 0.05f, "a bounce this soon after the last is a roll"),
                                           float_datum(DetachedPartData::slow2, 0.01f, "and this slow along the ground"),
                                           float_datum(DetachedPartData::rest, 0.3f, "a piece this slow after its bounce lies still"),
                                           float_datum(DetachedPartData::bounce_step, 0.25f, "four bounces and the report")});
    }
    void TearDown() override {
        if (rdram != nullptr && level_file != 0) call_v0(func_8000227C, {level_file});
        Kind55Create::TearDown();
    }
    std::uint32_t level_file = 0;
};

TEST_F(Kind55Life, FromItsPlacementThroughItsChildrenToItsRest) {
    write_u16(placement + P::zone_list, ZoneList::end_mark);
    // Placed fifteen units above the slope, which lies at -5 below it.
    put(placement + P::position, {10, -20, 30});
    place_far_viewer();
    const std::uint32_t block = make(self, placement);
    ASSERT_NE(block, 0u);
    using DD = Kind55DamageData;
    translated::testing::plant(rdram, {float_datum(K::gravity, 20.0f, "falling faster each step, down the y axis"),
                                       float_datum(K::squash, 0.5f, "settles to half its height"),
                                       float_datum(DD::piece_rise, -2.0f, "a falling piece first rises"),
                                       float_datum(DD::piece_gravity, 9.0f, "then falls"),
                                       float_datum(DD::piece_timer, 4.0f, "for four time units"),
                                       float_datum(DD::piece_spin, 0.75f, "turning slowly")});
    // A child still runs while its slot runs its handler.
    const auto runs = [&](std::uint32_t h, std::uint32_t handler) {
        return h != none && record_of(h) != 0 && read_u32(record_of(h) + GameTaskRecord::handler) == handler;
    };
    const std::uint32_t intake = read_u16(block + B::intake);
    EXPECT_TRUE(runs(intake, Kind55ChildData::intake_handler));
    EXPECT_EQ(read_u8(block + B::deflect), 1u) << "protected while the intake lives";
    ASSERT_EQ(read_u16(block + B::fitting_count), 1u) << "the one fitting point";
    EXPECT_TRUE(runs(read_u16(block + B::fittings), Kind55ChildData::fitting_handler));
    std::uint32_t markers[4];
    for (std::uint32_t j = 0; j < 4; ++j) {
        markers[j] = read_u16(block + B::markers + 2 * j);
        EXPECT_TRUE(runs(markers[j], Kind55ChildData::marker_handler)) << j;
        EXPECT_NE(read_u16(block + B::section_tasks + 2 * j), none) << j;
    }
    // Each section's cover made its model and rides on the object.
    std::uint32_t covers[4];
    for (std::uint32_t j = 0; j < 4; ++j) {
        covers[j] = read_u16(block + B::covers + 2 * j);
        ASSERT_TRUE(runs(covers[j], Kind55ChildData::cover_handler)) << j;
        const std::uint32_t cover_instance = read_u32(record_of(covers[j]) + GameTaskRecord::instance);
        ASSERT_NE(cover_instance, 0u) << j;
        EXPECT_EQ(read_u32(cover_instance + ModelInstance::model), cover_model) << j;
    }
    // The fitting's named entry gives it no hit points here: five of its own.
    const std::uint32_t fitting = read_u16(block + B::fittings);
    const std::uint32_t fitting_body = read_u32(read_u32(record_of(fitting) + GameTaskRecord::data) + FittingBlock::body);
    write_u8(fitting_body + MissionObjectBlock::hp_is_local, 1);
    write_u32(fitting_body + MissionObjectBlock::hit_points, 5);
    // A frame of the game: every task of the run list has its update.
    std::vector<std::int16_t> states;
    const auto frame = [&](float dt) {
        write_float(step, dt);
        call_v0(func_80035CAC, {GameTaskSlotTable::run_head, task_msg_step, step});
        states.push_back(static_cast<std::int16_t>(read_u16(block + B::state)));
    };
    const std::uint32_t report = 0x80612200u, motion = 0x80612300u, name = 0x80612400u;
    // A shot's hit on a part by its name (none: a blast), sent through the
    // task system.
    const auto hit = [&](std::uint32_t task, const std::string& part, std::uint32_t amount) {
        write_u16(report + HitRecord::sender, none);
        write_u16(report + HitRecord::owner, none);
        write_u16(report + HitRecord::kind, 1);
        write_u16(report + HitRecord::amount, amount);
        for (std::uint32_t a = 0; a < HitterMotion::size; a += 4) write_u32(motion + a, 0);
        put(motion + HitterMotion::direction, {0, 0, 1});
        write_cstring(name, part);
        write_u32(motion + HitterMotion::part_name, part.empty() ? 0 : name);
        write_u32(report + HitRecord::motion, motion);
        send(task, task_msg_hit, report);
    };
    for (int k = 0; k < 10; ++k) frame(0.1f);
    EXPECT_EQ(states.back(), B::state_hover);
    // Every marker reaches down to the slope below its own place.
    std::vector<float> reaches;
    for (std::uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const std::uint32_t m = read_u32(record_of(markers[j]) + GameTaskRecord::data);
        const Vector3f at = get(m + SectionMarkerBlock::position);
        const float expected = (ground(at.x()) - at.y() + 50.0f) / read_float(m + SectionMarkerBlock::base_size);
        EXPECT_NEAR(read_float(m + SectionMarkerBlock::vertical), expected, 1e-4f) << at.transpose();
        reaches.push_back(read_float(m + SectionMarkerBlock::vertical));
    }
    EXPECT_NE(*std::min_element(reaches.begin(), reaches.end()), *std::max_element(reaches.begin(), reaches.end()))
        << "sections to either side of the object stand over different heights";
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_TRUE(runs(covers[j], Kind55ChildData::cover_handler)) << j;
    hit(self, "f_x1", 300);
    EXPECT_EQ(read_u32(block + B::hit_points), 300u) << "turned aside while the intake lives";
    // The intake shot down: its burst, its notice, and the object open to
    // damage.
    hit(intake, "", 3);
    for (int k = 0; k < 3; ++k) frame(0.1f);
    EXPECT_FALSE(runs(intake, Kind55ChildData::intake_handler));
    EXPECT_EQ(read_u16(block + B::intake), none);
    EXPECT_EQ(read_u8(block + B::deflect), 0u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(read_u16(block + B::covers + 2 * j), none) << j;
        EXPECT_FALSE(runs(covers[j], Kind55ChildData::cover_handler)) << "the intake's end takes the covers with it";
    }
    // The sections shot away one by one, each dropping its real part. What
    // the fitting is hit with is read as its handler is entered, while the
    // record still holds it.
    translated::testing::CallRecorder calls(rdram, ctx);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fitting_hits;
    calls.entered = [&](std::string_view routine) {
        const auto& c = calls.calls.back();
        if (routine == "func_80074C34" && (c.a[1] & 0xFFFF) == task_msg_hit) {
            fitting_hits.emplace_back(read_u16(c.a[2] + HitRecord::kind), read_u16(c.a[2] + HitRecord::amount));
        }
    };
    calls.trace(true);
    std::uint32_t pieces[4];
    for (std::uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        hit(self, "f_x" + std::to_string(j + 1), 300);
        EXPECT_EQ(read_u8(block + B::destroyed_mask), (2u << j) - 1);
        EXPECT_EQ(read_u16(block + B::destroyed_count), j + 1);
        pieces[j] = read_u16(block + B::falling_sections + 2 * j);
        EXPECT_TRUE(runs(pieces[j], DetachedPartData::handler)) << "a falling piece of the section's part";
        for (int k = 0; k < 5; ++k) frame(0.1f);
    }
    // Then every task goes on by itself: the markers fade and report, the
    // pieces fall and report where they lie, the object falls and rests.
    const auto all_down = [&] {
        for (std::uint32_t j = 0; j < 4; ++j) {
            if (read_u16(block + B::falling_sections + 2 * j) != none || read_u16(block + B::fallen_markers + 2 * j) != none ||
                runs(markers[j], Kind55ChildData::marker_handler))
                return false;
        }
        return states.back() == B::state_settled;
    };
    for (int k = 0; k < 600 && !all_down(); ++k) frame(0.1f);
    calls.trace(false);
    ASSERT_EQ(states.back(), B::state_settled);
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end())) << "no state comes back";
    EXPECT_NE(std::find(states.begin(), states.end(), B::state_falling), states.end());
    const Vector3f rest = get(block + B::position);
    EXPECT_FLOAT_EQ(rest.y(), ground(rest.x())) << "it lies on the slope below it: " << rest.transpose();
    // Its landing dealt the fitting a hit past any hit points: forgotten by
    // the object, the fitting blows up and ends itself.
    EXPECT_EQ(read_u16(block + B::fittings), none);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> landing_hit = {{7u, 0xFFFFu}};
    EXPECT_EQ(fitting_hits, landing_hit);
    for (int k = 0; k < 50 && runs(fitting, Kind55ChildData::fitting_handler); ++k) frame(0.1f);
    EXPECT_FALSE(runs(fitting, Kind55ChildData::fitting_handler)) << "the fitting outlives the landing only by its blasts";
    for (std::uint32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_FALSE(runs(markers[j], Kind55ChildData::marker_handler)) << "faded and gone";
        EXPECT_EQ(read_u16(block + B::fallen_markers + 2 * j), none) << "its report heard";
        EXPECT_EQ(read_u16(block + B::falling_sections + 2 * j), none) << "the piece's landing heard";
    }
    std::size_t landings = 0;
    for (const auto& c : calls.named({"func_80073A80"})) landings += (c.a[1] & 0xFFFF) == FallingSectionReport::message;
    EXPECT_EQ(landings, 4u) << "each piece reports its landing once";
}

}  // namespace
