// Particle groups through their handler: the budget, emission accumulated
// over steps and spent at per-spawn shares of the movement, following a task
// and its end, the group's own end, two steps before one draw, the queuing
// behind a visible sphere; the defaults, the force list and the object
// routines.
#include <glm/glm.hpp>

#include "effects/tests/effects_fixture.h"

namespace {

using namespace effects_test;
using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;
using G = ParticleGroup;

// Places within the scratch area, 0x100 bytes apart. Three forces at 0x40 bytes each take 0xC0,
// which ends below words.
constexpr std::uint32_t target_frame = 0x80580000u, offset = 0x80580100u, forces = 0x80580200u, words = 0x80580300u;

// Base for the group tests. The emitter block in scratch memory is a template: make() copies it
// into the new group's own object, so settings belong in emitter before make() and in the object E
// after it.
class Groups : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        default_emitter();
        // Ahead of the view: in sight.
        put(emitter + E_::position, {0.0, 0.0, 500.0});
    }
    std::uint32_t make() { return call_v0(func_8003908C, {emitter}); }
    // Asks the game for the group's object instead of reading the task record, so it answers 0
    // once the group has ended, and tests use that to see the end.
    std::uint32_t object(std::uint32_t g) { return call_v0(func_8003927C, {g}); }
    void draw_group(std::uint32_t g) { send(g, task_msg_draw, context); }
    std::vector<std::uint32_t> particles_of(std::uint32_t E) const { return list(read_u16(E + G::particles)); }
};

TEST_F(Groups, CreationMakesTheObjectOnTheGroupsList) {
    write_u32(emitter + E_::mesh_flags, 0x123u);
    const std::uint32_t g = make();
    ASSERT_NE(g, none);
    const std::uint32_t r = record_of(g);
    EXPECT_EQ(flags_of(r) & 0xFF, task_flag_heap_data);
    EXPECT_EQ(read_u8(r + GameTaskRecord::priority), 15u);
    const std::uint32_t E = object(g);
    ASSERT_NE(E, 0u);
    EXPECT_EQ(E, read_u32(r + GameTaskRecord::data));
    EXPECT_EQ(read_bytes(E, E_::size), read_bytes(emitter, E_::size));
    EXPECT_EQ(read_u16(E + G::particles), 0xFFFFu);
    EXPECT_EQ(read_u16(E + G::follow), none);
    // The part points at the mesh inside the same block, so the group draws from its own memory
    // and the pointer holds only for as long as that block does.
    EXPECT_EQ(read_u32(E + G::part + ModelNode::meshes), E + G::mesh);
    // The emitter's mesh flags are kept and one high bit is added: 0x123 becomes 0x40000123.
    EXPECT_EQ(read_u32(E + G::mesh + ModelMesh::flags), 0x40000123u);
    EXPECT_EQ(read_u32(E + G::forces), 0u);
    // The first entry is the list head, which has no task; the group is the only member after it.
    EXPECT_EQ(tasks_along(read_u16(ParticleGlobals::group_list_head)), (std::vector<std::uint32_t>{none, g}));
}

TEST_F(Groups, ABudgetOfOneEmitsOneParticleAndEndsAfterItExpires) {
    // At the default rate of 10, a step of 0.5 accumulates 5 units, enough for five particles. The
    // budget cuts that to one, and using it up sets finished.
    write_u16(emitter + E_::budget, 1);
    write_float(emitter + E_::life, 1.0f);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    // Taken while the group lives, so the value one higher at the end of the test is the group's
    // own record coming back.
    const std::int32_t top = free_record_top();
    send_step(g, 0.5f);
    draw_group(g);
    EXPECT_EQ(particles_of(E).size(), 1u);
    EXPECT_EQ(read_u8(E + G::finished), 1u);
    EXPECT_EQ(read_u16(E + E_::budget), 0u);
    // Life 1: left 0.5, then 0 (not yet below), then gone.
    for (std::size_t left : {1u, 0u}) {
        send_step(g, 0.5f);
        EXPECT_EQ(read_float(E + G::accumulator), 0.0f) << "a finished group keeps no emission";
        draw_group(g);
        EXPECT_EQ(particles_of(E).size(), left);
    }
    // The draw that drops the last particle does not end the task. Only the next step finds the
    // group both finished and empty, so a finished group outlives its last particle by one step.
    EXPECT_NE(record_of(g), 0u) << "ends at the step after";
    send_step(g, 0.5f);
    EXPECT_EQ(free_record_top(), top + 1);
    EXPECT_EQ(object(g), 0u);
    EXPECT_EQ(free_chain().size(), 128u);
}

TEST_F(Groups, EmissionSpendsEachStepAtItsOwnShareOfTheMovement) {
    // A rate of 2.5 over a step of 1 leaves a remainder: two whole units are spent on two
    // particles and 0.5 is carried over.
    write_float(emitter + E_::rate, 2.5f);
    write_float(emitter + E_::life, 50.0f);
    put(target_frame + OrientationFrame::forward, {0, 0, 1});
    put(target_frame + OrientationFrame::up, {0, 1, 0});
    put(target_frame, {0.0, 0.0, 500.0});
    const std::uint32_t target = create(30);
    write_u32(record_of(target) + GameTaskRecord::object, target_frame);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    // A null offset and a velocity scale of 0 leave the follow with the movement alone, so the
    // particles' places below depend on nothing but M.
    call_v0(func_8003915C, {g, target, 0, 0});
    // The followed task moves by M within the step.
    const glm::dvec3 M(8.0, -4.0, 20.0);
    // The move comes after the follow is set up and before the step, so the group sees the whole
    // of M within one step.
    put(target_frame, glm::dvec3(0.0, 0.0, 500.0) + M);
    draw();  // the step's extra rate
    send_step(g, 1.0f);
    ASSERT_FLOAT_EQ(read_float(E + G::accumulator), 2.5f);
    draw_group(g);
    const std::vector<std::uint32_t> ps = particles_of(E);
    ASSERT_EQ(ps.size(), 2u);
    // Newest first: the second spawn at t = 2 / 2.5, the first at 1 / 2.5;
    // each placed back along the movement, then moved by the whole shift.
    const glm::dvec3 V = -M;
    // Positions are kept relative to the group, so they lie near the origin although the group
    // stands at z = 500. The newest sits at -1.8 M, which is (-14.4, 7.2, -36), and the older one
    // at -1.4 M, which is (-11.2, 5.6, -28).
    EXPECT_NEAR(glm::length(vec(particle(ps[0]) + P_::position) - (V * 0.8 + V)), 0.0, 1e-4);
    EXPECT_NEAR(glm::length(vec(particle(ps[1]) + P_::position) - (V * 0.4 + V)), 0.0, 1e-4);
    EXPECT_EQ(vec(E + E_::position), glm::dvec3(0.0, 0.0, 500.0) + M);
    EXPECT_FLOAT_EQ(read_float(E + G::accumulator), 0.5f) << "the unspent half stays";
}

TEST_F(Groups, AGroupWhoseFollowedTaskEndsIsFinishedAtTheNextDraw) {
    put(target_frame + OrientationFrame::forward, {0, 0, 1});
    put(target_frame + OrientationFrame::up, {0, 1, 0});
    const std::uint32_t target = create(30);
    write_u32(record_of(target) + GameTaskRecord::object, target_frame);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    put(offset, {1.0, 2.0, 3.0});
    // The offset goes by address and the velocity scale by its bits; the checks that follow show
    // that both are held in the group's object, so the scratch copy is free for other use.
    call_v0(func_8003915C, {g, target, offset, std::bit_cast<std::uint32_t>(0.5f)});
    EXPECT_EQ(vec(E + G::follow_offset), glm::dvec3(1.0, 2.0, 3.0));
    EXPECT_EQ(read_float(E + G::velocity_scale), 0.5f);
    send_step(g, 0.1f);
    draw_group(g);
    EXPECT_EQ(read_u8(E + G::finished), 0u);
    end(target);
    // Ending the followed task does not reach into the group at once. The flag changes only after
    // the group's own next step and draw, so code between the two still sees an unfinished group.
    EXPECT_EQ(read_u8(E + G::finished), 0u);
    send_step(g, 0.1f);
    draw_group(g);
    EXPECT_EQ(read_u8(E + G::finished), 1u);
}

TEST_F(Groups, ASpawnWithoutAFreeParticleStillSpendsItsEmission) {
    write_float(emitter + E_::rate, 2.5f);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    // Makes the pool look used up without spawning anything; the 128 records themselves stay as
    // they were.
    write_u16(ParticleGlobals::free_head, 0xFFFF);
    send_step(g, 1.0f);
    draw_group(g);
    EXPECT_TRUE(particles_of(E).empty());
    // 2.5 units less two failed spawns leaves 0.5. Were failed spawns not charged, the emission
    // would pile up and burst out as soon as records came free.
    EXPECT_FLOAT_EQ(read_float(E + G::accumulator), 0.5f);
}

TEST_F(Groups, EndingAGroupExpiresItsParticlesAndEndsTheirTasks) {
    // Replaces the default flags altogether, so each particle gets a task of its own and the
    // drawing flag is off.
    write_u16(emitter + E_::flags, E_::flag_task);
    write_u32(emitter + E_::task_handler, handler_vram);
    // A long life keeps particles from expiring by themselves, so what frees them below can only
    // be the end of the group.
    write_float(emitter + E_::life, 1000.0f);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    send_step(g, 0.3f);  // three particles
    draw_group(g);
    ASSERT_EQ(particles_of(E).size(), 3u);
    std::vector<std::uint32_t> tasks;
    // With the task flag set, this field of the particle holds its task's handle. The handles must
    // be gathered now, since the records go back to the free chain when the group ends.
    for (std::uint32_t i : particles_of(E)) tasks.push_back(read_u16(particle(i) + P_::frame_end));
    // Drops the create and step messages seen so far, leaving only what ending the group sends.
    deliveries.clear();
    end(g);
    EXPECT_EQ(free_chain().size(), 128u);
    std::vector<std::uint32_t> ended;
    for (const Delivery& d : deliveries) {
        if (d.message == task_msg_end) ended.push_back(d.task);
    }
    // Both lists are sorted because the test asks that each task is ended exactly once, not in
    // which order.
    std::sort(tasks.begin(), tasks.end());
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, tasks);
    for (std::uint32_t t : tasks) EXPECT_EQ(record_of(t), 0u);
}

TEST_F(Groups, TwoStepsBeforeOneDrawStepTheParticlesOnceWithTheSum) {
    write_float(emitter + E_::rate, 1.0f);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    send_step(g, 1.0f);
    draw_group(g);
    ASSERT_EQ(particles_of(E).size(), 1u);
    const std::uint32_t P = particle(particles_of(E).front());
    const float life = read_float(P + P_::life);
    // Stops emission on the live object so the particle count stays at one. A rate of exactly 0
    // does not finish the group; only one below 0 does.
    write_float(E + E_::rate, 0.0f);
    send_step(g, 0.25f);
    send_step(g, 0.5f);
    // Steps only add to elapsed, here 0.25 + 0.5. The draw spends the sum on the particles and
    // sets it back to 0, so a second draw without a step would not age them again.
    EXPECT_FLOAT_EQ(read_float(E + G::elapsed), 0.75f);
    EXPECT_FLOAT_EQ(read_float(P + P_::life), life) << "steps alone move nothing";
    draw_group(g);
    EXPECT_FLOAT_EQ(read_float(P + P_::life), life - 0.75f);
    EXPECT_EQ(read_float(E + G::elapsed), 0.0f);
}

TEST_F(Groups, RateDecaysAndBelowZeroTheGroupIsFinished) {
    write_float(emitter + E_::rate, 1.0f);
    write_float(emitter + E_::rate_decay, 2.0f);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    send_step(g, 0.25f);
    draw_group(g);
    // The rate drops by the decay times the step: 1 - 2 x 0.25 = 0.5. The next step takes 2 x 0.5
    // more and reaches -0.5, which finishes the group.
    EXPECT_FLOAT_EQ(read_float(E + E_::rate), 0.5f);
    EXPECT_EQ(read_u8(E + G::finished), 0u);
    send_step(g, 0.5f);
    draw_group(g);
    EXPECT_FLOAT_EQ(read_float(E + E_::rate), -0.5f);
    EXPECT_EQ(read_u8(E + G::finished), 1u);
}

TEST_F(Groups, AGroupIsQueuedOnlyWithAQueuedParticleAndAVisibleSphere) {
    struct Case {
        const char* name;
        glm::dvec3 at;
        bool particle, queued;
    };
    for (const Case& c : {Case{"seen", {0, 0, 500}, true, true}, Case{"behind", {0, 0, -500}, true, false},
                          Case{"no_particle", {0, 0, 500}, false, false}}) {
        // Clears the view's queue for each case, or the group queued by the first would be taken
        // for this one's.
        write_u32(view + view_record::root, 0);
        put(emitter + E_::position, c.at);
        // Ten a time unit over 0.15 accumulates 1.5, so one particle is spawned; a rate of 0
        // spawns none.
        write_float(emitter + E_::rate, c.particle ? 10.0f : 0.0f);
        const std::uint32_t g = make();
        const std::uint32_t E = object(g);
        send_step(g, 0.15f);
        draw_group(g);
        // Two separate decisions: particles are queued on the group whether or not its sphere is
        // in sight, and the group is queued on the view only if both hold. The case behind the
        // view has the first without the second.
        EXPECT_EQ(read_u32(E + G::queued) != 0, c.particle) << c.name;
        EXPECT_EQ(read_u32(view + view_record::root), c.queued ? E + G::part : 0u) << c.name;
        if (c.queued) {
            // Nine floats of rotation come first, so the translation starts at byte 36 and its z
            // is at 44. The node carries the group's place, and the particles stay relative to it.
            EXPECT_EQ(read_float(E + G::part + ModelNode::matrix + 36), 0.0f) << c.name;
            EXPECT_EQ(read_float(E + G::part + ModelNode::matrix + 44), 500.0f) << c.name;
            EXPECT_EQ(read_float(E + G::part + ModelNode::matrix), 1.0f) << c.name;
        }
        end(g);
    }
}

TEST_F(Groups, TheForceListHoldsTwoAndIgnoresAThird) {
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    for (std::uint32_t k = 0; k < 3; ++k) call_v0(func_800390D8, {g, forces + 0x40 * k});
    EXPECT_EQ(read_u32(E + G::forces), forces);
    EXPECT_EQ(read_u32(E + G::forces + 4), forces + 0x40);
    // The word after the two slots must stay 0 as the list's end; a third force written there
    // would leave the list without one.
    EXPECT_EQ(read_u32(E + G::forces_end), 0u);
    call_v0(func_800390D8, {none, forces});
}

TEST_F(Groups, DefaultsFillTheEmitterFromAFrame) {
    const std::uint32_t A = 0x80580400u;
    // A pattern no default equals, so a field that still reads 0xAAAA was plainly not written.
    for (std::uint32_t w = 0; w < E_::size; w += 4) write_u32(A + w, 0xAAAAAAAAu);
    put(target_frame, {1, 2, 3});
    put(target_frame + OrientationFrame::forward, {0, 0, 1});
    put(target_frame + OrientationFrame::up, {0, 1, 0});
    write_u32(ParticleGlobals::effect_texture_indexes, frames);
    set_args({A, target_frame});
    call(func_80038F5C);
    EXPECT_EQ(vec(A + E_::position), glm::dvec3(1, 2, 3));
    EXPECT_EQ(vec(A + E_::axis_a), glm::dvec3(0, 0, 1));
    // The second axis is forward x up: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). Without a frame it is
    // (1, 0, 0) instead, so the sign tells the two paths apart.
    EXPECT_EQ(vec(A + E_::axis_b), glm::dvec3(-1, 0, 0));
    EXPECT_EQ(read_float(A + E_::rate), Values::default_rate);
    EXPECT_EQ(read_float(A + E_::life), Values::default_life);
    EXPECT_EQ(read_float(A + E_::radius), Values::default_radius);
    EXPECT_EQ(read_u32(A + E_::frames), frames);
    EXPECT_EQ(read_u16(A + E_::size_birth), 12u);
    EXPECT_EQ(read_u16(A + E_::flags), 1u);
    EXPECT_EQ(read_u32(A + E_::task_handler), 0xAAAAAAAAu) << "left as it was";
    EXPECT_EQ(read_u16(A + E_::frame_rate), 0xAAAAu) << "left as it was";
    // A second call on the same block, now without a frame: the axes are reset while the position
    // from the first call remains.
    set_args({A, 0});
    call(func_80038F5C);
    EXPECT_EQ(vec(A + E_::axis_a), glm::dvec3(0, 0, 1));
    EXPECT_EQ(vec(A + E_::axis_b), glm::dvec3(1, 0, 0));
    EXPECT_EQ(vec(A + E_::position), glm::dvec3(1, 2, 3)) << "no frame keeps the position";
}

TEST_F(Groups, ObjectRoutinesAnswerForTasksAndNone) {
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    EXPECT_EQ(call_v0(func_8003927C, {none}), 0u);
    write_words(words, {1, 2, 3});
    call_v0(func_8003921C, {g, words});
    EXPECT_EQ(read_u32(E + 4), 1u);
    EXPECT_EQ(read_u32(E + 8), 2u);
    EXPECT_EQ(read_u32(E + 12), 3u);
    // The calls with none as the group must simply return. The last one passes a real group and no
    // task to follow, and must leave it following nothing.
    call_v0(func_8003921C, {none, words});
    call_v0(func_8003915C, {none, g, 0, 0});
    call_v0(func_8003915C, {g, none, 0, 0});
    EXPECT_EQ(read_u16(E + G::follow), none);
}

// The group's object the heap cannot give: one line, and the task that
// asked ends; nothing is written through the missing block.
TEST_F(Groups, AHeapTooFullForTheGroupsObjectEndsTheGroup) {
    // Drains the heap from large blocks to small, each size until it is refused. Once not even 16
    // bytes can be had, the group's 356 cannot be either.
    for (std::uint32_t size : {0x10000u, 0x1000u, 0x100u, 0x10u}) {
        while (call_v0(func_800020C0, {size, 0}) != 0) {
        }
    }
    const std::int32_t top = free_record_top();
    // Capturing starts after the draining, so the refusals provoked there do not mix with the line
    // expected from creating the group.
    testing::internal::CaptureStdout();
    const std::uint32_t g = make();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_800377BC: the game heap has no block of 356 bytes\n"), std::string::npos) << out;
    EXPECT_EQ(free_record_top(), top);
    EXPECT_EQ(object(g), 0u);
    // The group may not stay on the list once it has ended, or later messages sent along the list
    // would reach a freed record.
    EXPECT_EQ(tasks_along(read_u16(ParticleGlobals::group_list_head)), (std::vector<std::uint32_t>{none}));
}

TEST_F(Groups, ThePresetRisesFromItsTaskAndFollowsThePresetTarget) {
    put(target_frame, {1.0, 2.0, 3.0});
    put(target_frame + OrientationFrame::forward, {0, 0, 1});
    put(target_frame + OrientationFrame::up, {0, 1, 0});
    const std::uint32_t source = create(30);
    write_u32(record_of(source) + GameTaskRecord::object, target_frame);
    const std::uint32_t followed = create(31);
    write_u32(record_of(followed) + GameTaskRecord::object, target_frame);
    // The preset takes its place from the task passed in but follows the one named here, so the
    // test uses two tasks and can tell them apart.
    write_u16(ParticleGlobals::preset_target, followed);
    write_u32(ParticleGlobals::effect_texture_indexes, frames);
    write_u32(ParticleGlobals::effect_colour_table, colours);
    call_v0(func_80038CEC, {source});
    const std::vector<std::uint32_t> groups = tasks_along(read_u16(ParticleGlobals::group_list_head));
    ASSERT_EQ(groups.size(), 2u);
    // Entry 0 is the list head without a task, so the new group is entry 1.
    const std::uint32_t E = object(groups[1]);
    EXPECT_EQ(vec(E + E_::position), glm::dvec3(1, 2, 3));
    EXPECT_EQ(vec(E + E_::velocity), glm::dvec3(0, Values::preset_rise, 0));
    EXPECT_EQ(vec(E + E_::axis_b), glm::dvec3(-1, 0, 0));
    EXPECT_EQ(read_u16(E + E_::range_a), 360u);
    EXPECT_EQ(read_float(E + E_::rate), Values::preset_rate);
    EXPECT_EQ(read_float(E + E_::radius), Values::preset_radius);
    EXPECT_EQ(read_u32(E + E_::colours), colours);
    EXPECT_EQ(read_u8(E + E_::frame_count), 6u);
    EXPECT_EQ(read_u8(E + E_::colour_count), 16u);
    EXPECT_EQ(read_u16(E + E_::size_death), 256u);
    EXPECT_EQ(read_u16(E + E_::flags), 3u);
    // The follow field is the head of a watch list, not the followed task's handle; the handle is
    // found one entry along it.
    EXPECT_EQ(tasks_along(read_u16(E + G::follow)), (std::vector<std::uint32_t>{none, followed}));
    EXPECT_EQ(read_float(E + G::velocity_scale), 0.0f);
    // The preset's force is a single record at a fixed address, outside the group's object. Its
    // strength is read from the same constant as the group's first drawing parameter, so changing
    // that constant alters both.
    const std::uint32_t F = ParticleGlobals::shared_force;
    EXPECT_EQ(read_u8(F + ParticleForce::kind), 1u);
    EXPECT_EQ(vec(F + ParticleForce::position), glm::dvec3(Values::preset_force_x, 0, Values::preset_force_z));
    EXPECT_EQ(read_float(F + ParticleForce::range), Values::preset_force_range);
    EXPECT_EQ(read_float(F + ParticleForce::strength), Values::preset_draw_a);
    // A task without object gives no group.
    call_v0(func_80038CEC, {create(5)});
    EXPECT_EQ(tasks_along(read_u16(ParticleGlobals::group_list_head)).size(), 2u);
}

TEST_F(Groups, FollowingAxesTurnWithTheFollowedObject) {
    write_u16(emitter + E_::flags, E_::flag_draw | E_::flag_follow_axes);
    write_float(emitter + E_::rate, 3.0f);
    put(target_frame + OrientationFrame::forward, {1, 0, 0});
    put(target_frame + OrientationFrame::up, {0, 1, 0});
    const std::uint32_t target = create(30);
    write_u32(record_of(target) + GameTaskRecord::object, target_frame);
    const std::uint32_t g = make();
    const std::uint32_t E = object(g);
    call_v0(func_8003915C, {g, target, 0, std::bit_cast<std::uint32_t>(1.0f)});
    put(target_frame, {10.0, 0.0, 500.0});
    send_step(g, 0.5f);
    draw_group(g);
    EXPECT_EQ(vec(E + E_::axis_a), glm::dvec3(1, 0, 0));
    EXPECT_EQ(vec(E + E_::axis_b), glm::dvec3(0, 0, 1));
    // The group's velocity: the movement over the time, times the scale.
    EXPECT_EQ(vec(E + G::velocity), glm::dvec3(20.0, 0.0, 0.0));
}

}  // namespace
