// The aim target selection over four groups of 64 members each, spread
// ahead of and around the craft, with lead (goal: under 20 us a call; a
// frame makes up to four), the vibration by level and the bit number of a
// mask (ns a call), the class-1 kind's frame with its turret's search over
// the same groups (goal: under 30 us), a node posed with every flag of its
// rest record (ns a pose), a frame of the class-2 kind with a target
// (goal: under 30 us), the class-5 kind's frame with both turrets' searches
// over the groups (goal: under 40 us), alone and through the template, and
// the class-3 kind's twin fire with a lock.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "assets/assets.h"
#include "math/math.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_kinds/tests/kind_geometry.h"
#include "records/assets.h"
#include "records/model_mesh.h"
#include "records/addresses.h"
#include "records/math_constants.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "records/shots.h"

using namespace translated::records;

namespace {

using G = AimTargetGroups;

struct Bound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    static translated::testing::StandIns& made(translated::testing::StandIns& s) { return s; }
    Bound() : binder(made(stand_ins).entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

// The task machine with the aim groups filled. Bound is the first base, so the routines are bound
// before TaskMachine is built and before the constructor below starts calling them.
struct KindMachine : Bound, translated::testing::TaskMachine {
    static constexpr std::uint32_t frame = 0x80600000u, out = 0x80600040u, blocks = 0x80601000u;
    static constexpr std::uint32_t groups = 4, members = 64;

    KindMachine() {
        // The scales multiply the range given to the search: a range of 10 gives a band from 5 to
        // 400.
        real(G::near_scale, 0.5f);
        real(G::far_scale, 40.0f);
        real(G::score_base, 1.0f);
        real(G::score_weight, 2.0f);
        // Position at the origin, axis +z and up +y, in the order in which the selection reads its
        // 36 bytes.
        const float f[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
        for (std::uint32_t k = 0; k < 9; ++k) real(frame + 4 * k, f[k]);
        // Every head is emptied before the four groups are made. A head left at 0 would be read as
        // slot 0 and not as an empty group, because the selection passes over no_task alone.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), no_task);
        for (std::uint32_t g = 0; g < groups; ++g) {
            // List entries 0 to 3 name groups 11 to 14; the end mark goes into entry 4 after the
            // loop.
            mips::sh(rdram, mips::addr(G::address + 2 * g), 11 + g);
            const std::uint32_t head = call(func_800359C8, {0});
            mips::sh(rdram, mips::addr(ObjectListHeads::at(11 + g)), head);
            for (std::uint32_t i = 0; i < members; ++i) {
                const std::uint32_t n = g * members + i;
                // The creating call returns a handle, which the next call turns into the address
                // of the task's record. The fields are written through that address, and the
                // record is linked into its group last.
                const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 5});
                const std::uint32_t rec = call(func_8003750C, {t});
                const std::uint32_t p = blocks + 0x40 * n;
                // Most within the band and the cone, some behind or too far.
                real(p, static_cast<float>(n % 9) - 4.0f);
                // Member 1, for example, stands at (-3, -1, 21). The numbers divisible by 11, 24
                // of the 256, stand at z = -20 behind the craft, where the cone turns them away.
                real(p + 4, static_cast<float>(n % 5) - 2.0f);
                real(p + 8, static_cast<float>(n % 11 == 0 ? -20 : 20 + static_cast<int>(n % 300)));
                // A velocity of (1, 0, -0.5) makes the lead move the aim point in two axes, so
                // that branch does real work.
                real(p + G::block_velocity, 1.0f);
                real(p + G::block_velocity + 4, 0.0f);
                real(p + G::block_velocity + 8, -0.5f);
                // Without an instance the selection takes the position straight from the member's
                // block and makes no call for it.
                word(rec + GameTaskRecord::instance, 0);
                word(rec + GameTaskRecord::object, p);
                call(func_80035A54, {head, rec});
            }
        }
        mips::sh(rdram, mips::addr(G::address + 2 * groups), G::end_mark);
    }
    // Stores a float as its bit pattern, since memory is written here by words.
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

// The held handle is no_task, so no member ends the search early and a call walks the four groups
// to their ends.
void BM_AimSelection(benchmark::State& state) {
    KindMachine m;
    // The range goes in a register and the cosine and speed on the stack, as the bit patterns the
    // selection turns back into floats.
    const std::uint32_t range = std::bit_cast<std::uint32_t>(10.0f);
    const std::uint32_t cosine = std::bit_cast<std::uint32_t>(0.5f), speed = std::bit_cast<std::uint32_t>(30.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.call(ovl0_func_800A7A58, {KindMachine::frame, KindMachine::out, no_task, range}, {cosine, speed, 0}));
    // An inverted rate is the elapsed time divided by the value given. 100000 iterations in one
    // second give 1 / (100000 * 1e-6) = 10 us a call.
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AimSelection);

// Level 2 over a playing level 2: the running pattern stopped, the new one
// started, every call.
void BM_VibrationLevel(benchmark::State& state) {
    KindMachine m;
    using R = ObjectStateRecord;
    // The record is set up once, before the loop. The first call therefore starts from level 0,
    // and the later ones start from the state the call before them left.
    const std::uint32_t record = R::at(0);
    m.word(record + R::object_index, 0);
    m.word(record + R::vibration_handle, 0xFFFFFFFFu);
    m.word(record + R::vibration_level, 0);
    m.word(GameProgress::address + GameProgress::flags, 0);
    m.word(CameraGlobals::mission_end_code, 0);
    // The controller lock with its token.
    const std::uint32_t lock[6] = {0, 0, 1, 0, 1, controller_lock_buffer};
    for (std::uint32_t k = 0; k < 6; ++k) m.word(controller_lock + 4 * k, lock[k]);
    mips::sb(m.rdram, mips::addr(rumble_off), 0);
    // The argument is the address of the start_block field inside the record and not the record's
    // own start.
    for (auto _ : state) m.call(ovl0_func_800A54D8, {record + R::start_block, 2});
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VibrationLevel);

void BM_MaskBitNumber(benchmark::State& state) {
    KindMachine m;
    std::uint32_t mask = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(ovl0_func_800B099C, {mask}));
        // The step changes the input between calls. From 1 it goes to 262, then 1567, and it
        // passes through all 65536 values of 16 bits, 0 and masks with several bits among them,
        // before it repeats.
        mask = (mask * 5 + 0x0101) & 0xFFFF;
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaskBitNumber);

// A hit without a position record on a craft of class 3: damage, chatter's
// pause, the level-0 pattern and the notice to an empty group 15.
void BM_HitReaction(benchmark::State& state) {
    KindMachine m;
    using R = ObjectStateRecord;
    constexpr std::uint32_t hit = 0x80602300u;
    // State record 0 is prepared once and then hit again and again, so the values below have to
    // hold for the whole run and not just for one hit.
    const std::uint32_t record = R::at(0);
    m.word(record + R::object_index, 0);
    m.word(record + R::vibration_handle, 0xFFFFFFFFu);
    m.word(record + R::vibration_level, 0);
    m.word(record + R::camera_flags, 0);
    mips::sh(m.rdram, mips::addr(record + R::camera_set), 3);
    // Floats near 1e9 are 64 apart, so taking away less than 32 rounds back to the same value.
    // Small losses cannot use the energy up, however many iterations the run takes.
    m.real(record + R::energy, 1.0e9f);
    m.real(record + R::energy_maximum, 1.0e9f);
    m.real(record + R::protection_timer, 0.0f);
    m.real(HitReactionConstants::strength_divisor, 8.0f);
    m.real(HitReactionConstants::strength_cap, 2.0f);
    // Large enough to keep the pause running through the whole bench, so later hits take the same
    // path as the first.
    m.real(FlightGlobals::voice_pause_timer, 1.0e9f);
    m.word(GameProgress::address + GameProgress::flags, 0);
    m.word(CameraGlobals::mission_end_code, 0);
    m.word(CameraGlobals::option_words, 0);
    mips::sb(m.rdram, mips::addr(CameraGlobals::free_camera_flag), 0);
    mips::sb(m.rdram, mips::addr(CameraGlobals::free_camera_bytes + 1), 0);
    const std::uint32_t lock[6] = {0, 0, 1, 0, 1, controller_lock_buffer};
    for (std::uint32_t k = 0; k < 6; ++k) m.word(controller_lock + 4 * k, lock[k]);
    mips::sb(m.rdram, mips::addr(rumble_off), 0);
    // The hit names no task as its sender. The record is built once, outside the timed loop, and
    // passed again for each hit.
    mips::sh(m.rdram, mips::addr(hit + HitRecord::sender), no_task);
    mips::sh(m.rdram, mips::addr(hit + HitRecord::kind), 5);
    mips::sh(m.rdram, mips::addr(hit + HitRecord::amount), 4);
    m.word(hit + HitRecord::motion, 0);
    for (auto _ : state) m.call(ovl0_func_800A5098, {record + R::start_block, hit});
    state.counters["us_per_hit"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitReaction);

// The class-1 object of state record 0 flying at the groups' members, its
// turret node posed with every rest flag, the muzzle a named point.
struct Kind1Machine : KindMachine {
    using R = ObjectStateRecord;
    // Places in the machine's memory for what the constructor links together: the kind's block,
    // the model instance and its model, the list of named points, the turret's rest record and the
    // camera.
    static constexpr std::uint32_t block = 0x80603000u, instance = 0x80603100u, model = 0x80603400u,
                                   points = 0x80603500u, rest = 0x80603600u, camera = 0x80603700u;
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t dt_bits = 0x3D088889;  // 1/30

    Kind1Machine() {
        kinds_testing::plant_geometry_game_data(rdram);
        word(CameraGlobals::mission_end_code, mission_end_frozen);  // the flight control's own bench times it
        mips::sb(rdram, mips::addr(CameraGlobals::camera_hold_flag), 1);
        word(record + R::object_index, 0);
        mips::sh(rdram, mips::addr(record + R::camera_flags), KindFrameConstants::active_flag);
        mips::sh(rdram, mips::addr(record + R::craft_task), no_task);
        // The same layout as the search frame: position at the origin, forward +z, up +y. The
        // craft thus faces the z direction along which most members are spread.
        const float f[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
        for (std::uint32_t k = 0; k < 9; ++k) real(record + R::position + 4 * k, f[k]);
        // Speed and target speed start equal at 5, inside the limits of 1 and 9 planted below, so
        // the throttle begins with no gap to close.
        real(record + R::speed, 5.0f);
        real(record + R::target_speed, 5.0f);
        real(record + R::speed_rise, 0.25f);
        real(record + R::speed_fall, 0.5f);
        // Taking 1/30 from 1e9 rounds back to 1e9 in a float, so the timer does not run out during
        // the bench.
        real(record + R::refire_timer, 1.0e9f);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        mips::sh(rdram, mips::addr(camera + CameraRecord::mode), 0);
        // A cosine of -0.5 lets the turret accept directions up to 120 degrees off its axis, a far
        // wider cone than the 60 degrees of the selection bench. 57.29578 is 180 / pi, which turns
        // radians into degrees.
        const std::pair<std::uint32_t, float> constants[] = {{Kind1Constants::lowest_target, 1.0f},   {Kind1Constants::highest_target, 9.0f},
                                      {Kind1Constants::turret_cosine, -0.5f},  {Kind1Constants::turret_shot_speed, 30.0f},
                                      {Kind1Constants::angle_scale, 57.29578f}, {Kind1Constants::pitch_limit, 40.0f},
                                      {Kind1Constants::yaw_rise, 60.0f},       {Kind1Constants::yaw_fall, 60.0f}};
        for (const auto& [at, v] : constants) real(at, v);
        for (std::uint32_t k = 0; k < 3; ++k) real(Kind1Constants::yaw_reference + 4 * k, k == 0 ? 1.0f : 0.0f);
        // A one-part model: the muzzle on part 0, the turret node part 0's.
        word(record + R::model_instance, instance);
        word(instance + ModelInstance::model, model);
        mips::sh(rdram, mips::addr(instance + ModelInstance::flags), 0);
        word(model + ModelRecord::node_index, 0);
        word(model + ModelRecord::named_points, points);
        // Ones at 0, 4 and 8 make the nine rotation floats the identity, and the three floats
        // after them are zero. The node thus starts unturned and at the origin.
        for (std::uint32_t k = 0; k < 12; ++k) real(instance + ModelInstance::part(0) + ModelNode::matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
        word(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        const char name[] = "tmz";
        // The same name goes into the constant that is looked up and into the model's point entry,
        // so that the two match. Four bytes are copied, the terminating zero with them.
        for (std::uint32_t k = 0; k < 4; ++k) {
            mips::sb(rdram, mips::addr(Kind1Constants::turret_muzzle_name + k), static_cast<std::uint8_t>(name[k]));
            mips::sb(rdram, mips::addr(points + k), static_cast<std::uint8_t>(name[k]));
        }
        mips::sh(rdram, mips::addr(points + 4), 0);
        mips::sb(rdram, mips::addr(points + NamedPointEntry::part), 0);
        mips::sb(rdram, mips::addr(points + NamedPointEntry::count), 1);
        // The point's single occurrence reuses the nine floats of the frame: at the part's origin,
        // facing +z with +y up.
        for (std::uint32_t k = 0; k < 9; ++k) real(points + NamedPointEntry::variant(0) + 4 * k, f[k]);
        // A zero byte where the next entry's name would begin ends the list after one entry.
        mips::sb(rdram, mips::addr(points + NamedPointEntry::size(1)), 0);
        pose_all_flags(rest);
        word(block + Kind1Block::object_index, 0);
        // The block starts without a target, so the first frame's search has nothing held and
        // compares the members by score. Later frames hold whatever the frame before found.
        mips::sh(rdram, mips::addr(block + Kind1Block::target), no_task);
        real(block + Kind1Block::yaw_goal, 0.0f);
        real(block + Kind1Block::yaw, 0.0f);
        // The rest record and the node are handed over as addresses, so the block is ready without
        // running a set-up routine.
        word(block + Kind1Block::turret_rest, rest);
        word(block + Kind1Block::turret_node, instance + ModelInstance::part(0));
    }
    // A rest record with a pivot, a scale, a rotation and an offset.
    void pose_all_flags(std::uint32_t at) {
        using N = ModelTreeNode;
        // With the four flags set, the pose has to apply the pivot, the scale, the rotation and
        // the offset, and none of these steps drops out of the timing.
        word(at + N::transform_flags, N::has_pivot | N::has_scale | N::has_rotation | N::has_translation);
        const float pivot[3] = {1.5f, -2.0f, 0.75f}, scale[3] = {2.0f, 0.5f, 3.0f}, offset[3] = {4.0f, -1.0f, 2.5f};
        // A unit quaternion, 1, 2, 3 and 4 divided by the square root of 30, so the rotation adds
        // no scaling of its own.
        const float rotation[4] = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
        for (std::uint32_t k = 0; k < 3; ++k) {
            real(at + N::pivot + 4 * k, pivot[k]);
            real(at + N::scale + 4 * k, scale[k]);
            real(at + N::translation + 4 * k, offset[k]);
        }
        for (std::uint32_t k = 0; k < 4; ++k) real(at + N::rotation + 4 * k, rotation[k]);
    }
};

// The update (the throttle and the engine sound's requests) and the step
// (the refire timer running, both channels idle, the turret's search over
// 4 x 64 members, its aim and pose, the mode advance): goal under 30 us.
void BM_Kind1Frame(benchmark::State& state) {
    Kind1Machine m;
    for (auto _ : state) {
        // The update runs before the step, both with the same time of 1/30 s. State carries over
        // from frame to frame, so what is timed is a running flight and not a first frame
        // repeated.
        m.call(ovl0_func_800A8E50, {Kind1Machine::block, Kind1Machine::dt_bits});
        m.call(ovl0_func_800A947C, {Kind1Machine::block, Kind1Machine::dt_bits});
        m.stand_ins.clear();
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Reported as 1 or 0 from the state after the last frame. A 0 warns that the time was taken
    // without a target, but it does not fail the run.
    state.counters["turret_has_target"] = mips::lhu(m.rdram, mips::addr(Kind1Machine::block + Kind1Block::target)) != no_task;
}
BENCHMARK(BM_Kind1Frame);

// The class-5 object on the class-1 bench's flight, its four turret nodes
// (parts 1..4 under a part above the root) posed with every rest flag, the
// block as the set-up leaves it with the parents' products the identity.
struct Kind5Machine : Kind1Machine {
    using K = Kind5Constants;
    using B = Kind5Block;
    // The class-5 block and its rest records get their own places, while the instance, the model
    // and state record 0 are those the class-1 constructor has already filled.
    static constexpr std::uint32_t block5 = 0x80604400u, rests = 0x80604000u, task = 0x80604600u, dt_word = 0x80604700u;

    Kind5Machine() {
        // Part 1 hangs from part 0, and parts 2 to 5 hang from part 1. The identity matrices make
        // the product of a node's parents the identity as well, which matches the ancestors
        // matrices stored in the block below.
        for (std::uint32_t p = 1; p < 6; ++p) {
            for (std::uint32_t k = 0; k < 12; ++k) real(instance + ModelInstance::part(p) + ModelNode::matrix + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
            word(instance + ModelInstance::part(p) + ModelNode::parent, instance + ModelInstance::part(p == 1 ? 0 : 1));
        }
        const std::pair<std::uint32_t, float> constants[] = {
            {K::throttle.lowest_factor, 1.0f},  {K::throttle.highest_factor, 9.0f}, {K::throttle.cruise_factor, 5.0f},
            {K::throttle.active_scale, 1.0f},   {K::throttle.camera_span, 1.0f},    {K::turret_cosine, -0.5f},
            {K::turret_shot_speed, 30.0f},      {K::yaw_scale, 57.29578f},          {K::pitch_scale, 57.29578f},
            {K::wrap, 360.0f},                  {K::rising_rate, 90.0f},            {K::yaw_other_rate, -90.0f},
            {K::pitch_other_rate, -60.0f},      {K::yaw_rise_within, 180.0f},       {K::yaw_fall_beyond, 180.0f},
            {K::pitch_rise_within, 180.0f},     {K::pitch_fall_beyond, 180.0f}};
        for (const auto& [at, v] : constants) real(at, v);
        // The two snap limits are doubles and take two words. MIPS memory here is big-endian, so
        // the high word goes to the lower address; swapped words would give quite another number.
        for (std::uint32_t at : {K::yaw_snap, K::pitch_snap}) {
            const std::uint64_t snap = std::bit_cast<std::uint64_t>(0.01);
            word(at, static_cast<std::uint32_t>(snap >> 32));
            word(at + 4, static_cast<std::uint32_t>(snap));
        }
        // The block is cleared first, so that the fields not named below start at zero; the values
        // after this loop would be lost if the order were changed.
        for (std::uint32_t a = block5; a < block5 + B::size; a += 4) word(a, 0);
        real(block5 + B::speed_scale, 1.0f);
        // Turret node j is the model's part 2 + j. Each node gets a rest record of its own, with
        // equal contents, at the same index in the block's two address tables.
        for (std::uint32_t j = 0; j < B::node_count; ++j) {
            pose_all_flags(rests + ModelTreeNode::size * j);
            word(block5 + B::rest + 4 * j, rests + ModelTreeNode::size * j);
            word(block5 + B::node + 4 * j, instance + ModelInstance::part(2 + j));
        }
        for (std::uint32_t t = 0; t < B::turret_count; ++t) {
            // A cleared target field would read as handle 0, so the none value has to be written.
            // The targets are halfwords, hence the step of 2.
            mips::sh(rdram, mips::addr(block5 + B::target + 2 * t), B::no_target);
            for (std::uint32_t k = 0; k < 12; ++k) real(block5 + B::ancestors + B::matrix_size * t + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
        }
        // The member's task record as the template's frame message reads it.
        for (std::uint32_t k = 0; k < GameTaskRecord::size; k += 4) word(task + k, 0);
        // The task's data word leads to the block: a message is given the task's address, while
        // the direct calls are given the block itself.
        word(task + GameTaskRecord::data, block5);
        word(mission_flags, 0);
        // The message takes the address of the time step and not its value, so 1/30 is kept in
        // memory. It has the same bits as dt_bits, which keeps the two class-5 benches comparable.
        real(dt_word, 1.0f / 30.0f);
    }
    // True when both target halfwords hold something other than the none value. The benches use it
    // to make sure that the time includes aiming at a target.
    bool both_tracking() const {
        return mips::lhu(rdram, mips::addr(block5 + B::target)) != B::no_target &&
               mips::lhu(rdram, mips::addr(block5 + B::target + 2)) != B::no_target;
    }
};

// The update (the scaled throttle) and the step (the refire timer running,
// channel 0 idle, both turrets' searches over 4 x 64 members, their aim,
// approach and the four poses, the mode advance): goal under 40 us.
void BM_Kind5FrameBothTurrets(benchmark::State& state) {
    Kind5Machine m;
    for (auto _ : state) {
        // Update first, then step, on the same block and time step, as in the class-1 bench.
        m.call(ovl0_func_800ABCB0, {Kind5Machine::block5, Kind5Machine::dt_bits});
        m.call(ovl0_func_800ACCA0, {Kind5Machine::block5, Kind5Machine::dt_bits});
        m.stand_ins.clear();
    }
    // Looked at once, after the loop, so it speaks for the last frame. Without a target the
    // turrets would skip work, and the time would look better than a real frame's, so the run is
    // marked as failed.
    if (!m.both_tracking()) state.SkipWithError("a turret found no target");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kind5FrameBothTurrets);

// The same frame as message 3 through the template: against the frame above,
// the template's own cost (goal: under 1 us more).
void BM_KindFrameMessage(benchmark::State& state) {
    Kind5Machine m;
    for (auto _ : state) {
        // One call takes the place of the two direct calls above. A machine of the same make is
        // used, so the difference between the two results is the way through the template.
        m.call(ovl0_func_800ACEC8, {Kind5Machine::task, task_msg_step, Kind5Machine::dt_word});
        m.stand_ins.clear();
    }
    if (!m.both_tracking()) state.SkipWithError("a turret found no target");
    state.counters["us_per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KindFrameMessage);

void BM_NodePoseAllFlags(benchmark::State& state) {
    Kind1Machine m;
    // Node and rest record stay the same through the loop, so each iteration poses the same node
    // from the same rest values.
    const mips::gpr node = mips::addr(Kind1Machine::instance + ModelInstance::part(0));
    const mips::gpr rest = mips::addr(Kind1Machine::rest);
    RegisterContext& ctx = m.ctx;
    for (auto _ : state) {
        // pose_node is called as a C++ function and not through the machine's call. It works on
        // the machine's own memory and registers, which the routines called inside it share.
        translated::mission_kinds::pose_node(m.rdram, &ctx, "bench", node, rest, [&](mips::gpr matrix) {
            // The callback receives the matrix being built and passes it to two routines, with 12
            // and -30. The floats travel as register bit patterns, so they are converted first.
            translated::support::call(m.rdram, &ctx, func_80017EDC, {matrix, translated::support::float_gpr(12.0f)});
            translated::support::call(m.rdram, &ctx, func_80017F78, {matrix, translated::support::float_gpr(-30.0f)});
        });
    }
    state.counters["ns_per_pose"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NodePoseAllFlags);

// A kind's frame bench: the spawner's notice standing in, and the new
// shots' handler too (the shots are ended between frames);
// object 0 under control with no button held, the flight control held by
// a frozen mission end, the cameras held still; the math constants, and one
// target ahead, a little up and aside.
struct KindFrameBound {
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    static translated::testing::StandIns& made(translated::testing::StandIns& s) {
        using translated::section_overlay0;
        s.add_in_place_of_landed({"notice", spawn_notice_entry, section_overlay0, 0, {}, {}, {}, {}}, "an empty routine");
        s.add_in_place_of_landed({"shot", shot_handler, translated::section_main, 0, {}, {}, {},
                                  [](std::uint8_t*, translated::testing::StandInRegisters& r) { r.set_v0(1); }},
                                 "the bench times the kind, not its shots");
        return s;
    }
    KindFrameBound() : binder(made(stand_ins).entries()) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

// Base for the benches of classes 2, 6, 0 and 3. It prepares what a frame reads from outside its
// kind's block: state record 0, the camera, the controls, the model, the spawner's tables and one
// target. The derived constructors run after it and overwrite what they need differently.
struct KindFrameMachine : KindFrameBound, translated::testing::TaskMachine {
    using R = ObjectStateRecord;
    static constexpr std::uint32_t block = 0x80600000u, instance = 0x80601000u, model = 0x80601800u;
    static constexpr std::uint32_t camera = 0x80602000u, target = 0x80602200u, power = 0x80602400u, dt = 0x3D088889u;
    static constexpr std::uint32_t record = R::at(0);

    KindFrameMachine() {
        translated::testing::plant(rdram, translated::testing::trig_game_data());
        translated::testing::plant(rdram, translated::testing::mission_ground_game_data());
        // Plain values for the math routines: ones for the diagonals and the numerator, a half for
        // half angles, and 0.017453292, which is pi / 180, to turn degrees into radians.
        real(identity43_one, 1.0f);
        real(inverse_numerator, 1.0f);
        real(unit_axis_half_angle, 0.5f);
        for (const auto& k : apply_rotation_constants) {
            real(k.degrees_to_radians, 0.017453292f);
            real(k.diagonal_one, 1.0f);
        }
        // Clearing the whole state record comes before its fields are set, so fields not named
        // below are known to be zero.
        for (std::uint32_t a = R::at(0); a < R::at(0) + R::size; a += 4) word(a, 0);
        word(record + R::model_instance, instance);
        mips::sh(rdram, mips::addr(record + R::camera_flags), KindFrameConstants::active_flag);
        // Forward is +z and up is +y: the offsets 8 and 4 pick the z and the y component, and the
        // clearing has left the other components and the position at zero.
        real(record + R::position + OrientationFrame::forward + 8, 1.0f);
        real(record + R::position + OrientationFrame::up + 4, 1.0f);
        real(record + R::speed_rise, 1.0f);
        real(record + R::speed_fall, 1.0f);
        // Keeps the refire timer from running out. The benches that fire put it back to 0 before
        // each frame.
        real(record + R::refire_timer, 1.0e9f);
        word(CameraGlobals::mission_end_code, mission_end_frozen);
        mips::sb(rdram, mips::addr(CameraGlobals::camera_hold_flag), 1);
        // No button is bound and none is held at this point. The firing kinds write their mask
        // into the bindings and the buttons afterwards.
        for (std::uint32_t m = 0; m < CameraGlobals::binding_size; m += 4) word(CameraGlobals::camera_button_bindings + m, 0);
        word(CameraGlobals::player_buttons_table, 0);
        real(CameraGlobals::camera_stick_values, 0.25f);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        mips::sh(rdram, mips::addr(camera + CameraRecord::mode), 0);
        word(instance + ModelInstance::model, model);
        mips::sh(rdram, mips::addr(instance + ModelInstance::flags), 0);
        // What the spawner reads.
        word(ShotGlobals::power_table, power);
        // Each word holds 100 in both halves, so the entries within these 64 bytes give the same
        // power.
        for (std::uint32_t k = 0; k < 64; k += 4) word(power + k, 0x00640064u);
        word(mission_setting_index, 0);
        mips::sb(rdram, mips::addr(game_cutscene_active), 0);
        // A range of 10 gives a band from 5 to 40. The far scale is a tenth of the one in the
        // group benches, as there is just one near target to find.
        real(AimTargetGroups::near_scale, 0.5f);
        real(AimTargetGroups::far_scale, 4.0f);
        real(AimTargetGroups::score_base, 1.0f);
        real(AimTargetGroups::score_weight, 2.0f);
        // As in the group machine, the heads are emptied first, so that group 1 is the one group
        // with a member.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), no_task);
        const std::uint32_t head = call(func_800359C8, {0});
        mips::sh(rdram, mips::addr(ObjectListHeads::at(1)), head);
        // The aim list is group 1 followed by the end mark, so a search visits a single member.
        mips::sh(rdram, mips::addr(AimTargetGroups::address), 1);
        mips::sh(rdram, mips::addr(AimTargetGroups::address + 2), AimTargetGroups::end_mark);
        const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 5});
        const std::uint32_t rec = call(func_8003750C, {t});
        // Seen from a craft at the origin facing +z, with the search point 5 behind it, the target
        // at (3, 2, 20) is about 25.3 away at a cosine of about 0.99. It passes the band above and
        // the cones of 0.5 used below.
        real(target, 3.0f);
        real(target + 4, 2.0f);
        real(target + 8, 20.0f);
        word(rec + GameTaskRecord::instance, 0);
        word(rec + GameTaskRecord::object, target);
        call(func_80035A54, {head, rec});
    }
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    // Copies a string into the machine's memory. The test comes after the store, so the
    // terminating zero is written too: a name of three letters takes four bytes.
    void text(std::uint32_t a, const char* s) {
        for (std::uint32_t k = 0;; ++k) {
            mips::sb(rdram, mips::addr(a + k), static_cast<std::uint8_t>(s[k]));
            if (s[k] == 0) break;
        }
    }
    // Four muzzles: two named points of the hull, two occurrences each, at
    // x = 1 and 2 facing +z with +y up; the names at the given addresses.
    void four_muzzles(std::uint32_t low_at, const char* low, std::uint32_t high_at, const char* high) {
        static constexpr std::uint32_t points = 0x80601900u;
        text(low_at, low);
        text(high_at, high);
        word(model + ModelRecord::named_points, points);
        std::uint32_t e = points;
        // The two entries lie one behind the other, each as long as an entry with two occurrences.
        // An entry is cleared before it is filled, which leaves its part number at 0, the hull.
        for (const char* name : {low, high}) {
            for (std::uint32_t c = 0; c < NamedPointEntry::size(2); c += 4) word(e + c, 0);
            text(e + NamedPointEntry::name, name);
            mips::sb(rdram, mips::addr(e + NamedPointEntry::count), 2);
            for (std::uint32_t v = 0; v < 2; ++v) {
                real(e + NamedPointEntry::variant(v) + OrientationFrame::position, 1.0f + static_cast<float>(v));
                real(e + NamedPointEntry::variant(v) + OrientationFrame::forward + 8, 1.0f);
                real(e + NamedPointEntry::variant(v) + OrientationFrame::up + 4, 1.0f);
            }
            e += NamedPointEntry::size(2);
        }
        // The zero byte behind the second entry ends the list for a lookup that finds no match.
        mips::sb(rdram, mips::addr(e), 0);
    }
    // The shots the frame spawned, ended.
    void end_shots() {
        // Goes through the whole task table and ends the tasks whose handler is the shots' one.
        // The target's task was made with another handler and stays. Without this, the shots of
        // each frame would pile up until the table had no room for new ones.
        const std::uint32_t records = word(GameTaskGlobals::records);
        for (std::uint32_t k = 0; k < GameTaskRecord::count; ++k) {
            const std::uint32_t r = records + GameTaskRecord::size * k;
            if (word(r + GameTaskRecord::handler) == shot_handler)
                call(func_80036144, {mips::load_u16(rdram, mips::addr(r + GameTaskRecord::own))});
        }
    }
};

// Class 2: seven parts, the six moving ones named, each rest record with a
// pivot and an offset; the block as the set-up leaves it (its common part
// needs the camera sets, which are not the frame's cost).
struct Kind2Machine : KindFrameMachine {
    using K = Kind2Constants;
    // Part names, node index and rest records for seven parts, placed behind the model record of
    // the base.
    static constexpr std::uint32_t names = 0x80601900u, index = 0x80601A00u, rest = 0x80601B00u, parts = 7;

    Kind2Machine() {
        word(model + ModelRecord::node_index, index);
        mips::sh(rdram, mips::addr(index + NodeIndexBlock::part_count), parts);
        // Each part's index entry holds the address of its rest record. One component of the pivot
        // and one of the offset are written, and the flags for scale and rotation stay off.
        for (std::uint32_t p = 0; p < parts; ++p) {
            const std::uint32_t r = rest + ModelTreeNode::size * p;
            word(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, r);
            word(r + ModelTreeNode::transform_flags, ModelTreeNode::has_pivot | ModelTreeNode::has_translation);
            real(r + ModelTreeNode::pivot, 0.5f);
            real(r + ModelTreeNode::translation + 8, 1.0f);
        }
        word(model + ModelRecord::part_names, names);
        // The names follow the order of the kind's node table. Name k belongs to part k + 1, so
        // "sfa" is part 1 and "gnb" part 6, while part 0 stays without a name.
        const char* part_names[6] = {"sfa", "sfc", "sfb", "sfd", "gna", "gnb"};
        for (std::uint32_t k = 0; k < 6; ++k) {
            // Written twice, once as the constant the kind looks up and once in the model's table,
            // so that the lookup below finds its part.
            text(K::nodes[k].name, part_names[k]);
            const std::uint32_t e = names + PartNameEntry::size * k;
            text(e + PartNameEntry::name, part_names[k]);
            mips::sb(rdram, mips::addr(e + PartNameEntry::part), k + 1);
        }
        mips::sb(rdram, mips::addr(names + PartNameEntry::size * 6), 0);
        real(K::aim_cosine, 0.5f);
        real(K::aim_shot_speed, 30.0f);
        real(K::angle_scale, 57.29578f);
        for (std::uint32_t k = 0; k < 3; ++k) {
            // The side reference is the x axis and the elevation reference the y axis.
            real(K::side_reference + 4 * k, k == 0 ? 1.0f : 0.0f);
            real(K::elevation_reference + 4 * k, k == 1 ? 1.0f : 0.0f);
        }
        real(K::elevation_rise, 30.0f);
        real(K::elevation_fall, 15.0f);
        // This has to come before the lookups: each of them returns a node for the block and is
        // given the place in the block for the rest record's address, and a later clearing would
        // wipe both.
        for (std::uint32_t a = block; a < block + Kind2Block::size; a += 4) word(a, 0);
        for (const Kind2Node& n : K::nodes) word(block + n.node, call(func_80050C98, {instance, n.name, block + n.rest}));
        // Written after the clearing, since a target field of 0 would read as a handle.
        mips::sh(rdram, mips::addr(block + Kind2Block::target), Kind2Block::no_target);
    }
};

void BM_Kind2FrameWithATarget(benchmark::State& state) {
    Kind2Machine m;
    for (auto _ : state) {
        // Update, then step. With a single target in the list, the search settles on it and later
        // frames find it already held.
        m.call(ovl0_func_800A71DC, {Kind2Machine::block, Kind2Machine::dt});
        m.call(ovl0_func_800A8020, {Kind2Machine::block, Kind2Machine::dt});
        m.stand_ins.clear();
    }
    // Guards the result: if the target was not held at the end, the frame was timed without aiming
    // and the number is rejected.
    if (mips::load_u16(m.rdram, mips::addr(Kind2Machine::block + Kind2Block::target)) == Kind2Block::no_target)
        state.SkipWithError("the target was not found");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kind2FrameWithATarget);

// Class 6 in fire mode 2 with fire held and the refire timer run down each
// frame: four muzzles looked up, four shots spawned and turned toward the
// held target in the cockpit camera, the target chosen again.
struct Kind6Machine : KindFrameMachine {
    using K = Kind6Constants;
    // The button used for firing. The same mask goes into the binding and into the held buttons,
    // which is what makes fire count as held in each frame.
    static constexpr std::uint32_t fire = 0x8000;

    Kind6Machine() {
        mips::sh(rdram, mips::addr(instance + ModelInstance::flags), ModelInstance::caller_memory);
        // Identity rotation, no offset and no parent, so the muzzle points come out where the
        // model has them, at x = 1 and x = 2.
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (std::uint32_t k = 0; k < 12; ++k) real(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        word(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        four_muzzles(K::low_guns_name, "glo", K::high_guns_name, "ghi");
        mips::sh(rdram, mips::addr(CameraGlobals::camera_button_bindings + CameraGlobals::fire_mask), fire);
        mips::sh(rdram, mips::addr(CameraGlobals::player_buttons_table), fire);
        mips::sh(rdram, mips::addr(camera + CameraRecord::mode), CameraRecord::mode_cockpit);
        word(record + R::fire_mode, K::mode_all);
        real(record + R::twin_refire_interval, 0.25f);
        // A double, stored high word first like the snap limits of class 5.
        const std::uint64_t scale = std::bit_cast<std::uint64_t>(0.7);
        word(K::all_guns_interval_scale, static_cast<std::uint32_t>(scale >> 32));
        word(K::all_guns_interval_scale + 4, static_cast<std::uint32_t>(scale));
        real(K::aim_cosine, 0.5f);
        real(K::aim_shot_speed, 30.0f);
        real(K::turn_share, 0.5f);
        real(K::turn_gain, 0.5f);
        real(K::shot_speed, 90.0f);
        // Clear first, then mark the target as none; in the other order the mark would be lost.
        for (std::uint32_t a = block; a < block + Kind6Block::size; a += 4) word(a, 0);
        mips::sh(rdram, mips::addr(block + Kind6Block::target), Kind6Block::no_target);
    }
};

void BM_Kind6AllGunsFrame(benchmark::State& state) {
    Kind6Machine m;
    for (auto _ : state) {
        // Firing sets the refire timer again, so it is put back to 0 before each frame. Without
        // that, many frames would pass without shots and the average would be too low.
        m.real(KindFrameMachine::record + ObjectStateRecord::refire_timer, 0.0f);
        m.call(ovl0_func_800ADB98, {Kind6Machine::block, Kind6Machine::dt});
        // Ending the shots belongs to the bench and not to the frame, so the clock stands still
        // meanwhile. It still has to happen in each iteration to free the tasks for the next four
        // shots.
        state.PauseTiming();
        m.end_shots();
        m.stand_ins.clear();
        state.ResumeTiming();
    }
    if (mips::load_u16(m.rdram, mips::addr(Kind6Machine::block + Kind6Block::target)) == Kind6Block::no_target)
        state.SkipWithError("the target was not found");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kind6AllGunsFrame);

// Class 0 during a rising transition in fire mode 2 with a target held:
// the update (throttle fixed by the transition, the speed scale, both nodes
// swung) and the step (four muzzles looked up, four shots spawned and
// turned toward the target, the target chosen again).
struct Kind0Machine : KindFrameMachine {
    using K = Kind0Constants;
    static constexpr std::uint32_t fire = 0x8000;

    Kind0Machine() {
        mips::sh(rdram, mips::addr(instance + ModelInstance::flags), ModelInstance::caller_memory);
        // The hull and the two swinging nodes each get an identity matrix and no parent, so they
        // do not inherit each other's motion.
        for (std::uint32_t p = 0; p < 3; ++p) {
            const std::uint32_t m = instance + ModelInstance::part(p) + ModelNode::matrix;
            for (std::uint32_t k = 0; k < 12; ++k) real(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
            word(instance + ModelInstance::part(p) + ModelNode::parent, 0);
        }
        four_muzzles(K::low_muzzles_name, "lo", K::high_muzzles_name, "hi");
        mips::sh(rdram, mips::addr(CameraGlobals::camera_button_bindings + CameraGlobals::fire_mask), fire);
        mips::sh(rdram, mips::addr(CameraGlobals::player_buttons_table), fire);
        word(record + R::fire_mode, K::mode_all);
        real(record + R::twin_refire_interval, 0.25f);
        const std::uint64_t scale = std::bit_cast<std::uint64_t>(0.7);
        word(K::all_muzzles_interval_scale, static_cast<std::uint32_t>(scale >> 32));
        word(K::all_muzzles_interval_scale + 4, static_cast<std::uint32_t>(scale));
        // A top this high keeps the rising transition from reaching its end within a frame, so the
        // frame stays in the transition branch.
        real(K::rise_top, 1.0e9f);
        real(K::scale_gain, 0.5f);
        real(K::scale_base, 1.0f);
        real(K::swing_gain, 30.0f);
        real(K::transition_target, 3.0f);
        real(K::highest_factor, 10.0f);
        // With the base's scales this range gives the band from 5 to 40, in which the target at
        // about 25.3 lies.
        real(K::aim_range, 10.0f);
        real(K::aim_cosine, 0.5f);
        real(K::aim_shot_speed, 30.0f);
        real(K::assist_scale, 1.0f);
        real(K::assist_outside, 0.5f);
        real(K::shot_speed, 90.0f);
        for (std::uint32_t a = block; a < block + Kind0Block::size; a += 4) word(a, 0);
        // The two swung nodes are the model's parts 1 and 2, entered here by address after the
        // block has been cleared. The speed scale likewise has to be set after the clearing, or it
        // would start at 0.
        word(block + Kind0Block::node_1, instance + ModelInstance::part(1));
        word(block + Kind0Block::node_2, instance + ModelInstance::part(2));
        real(block + Kind0Block::speed_scale, 1.0f);
        mips::sh(rdram, mips::addr(block + Kind0Block::target), Kind0Block::no_target);
    }
};

void BM_Kind0TransitionAllMuzzlesFrame(benchmark::State& state) {
    Kind0Machine m;
    for (auto _ : state) {
        // The transition would move on from frame to frame, so it is set back to 0.05 each time.
        // Together with the timer below, this gives each frame the same starting point.
        m.real(Kind0Machine::block + Kind0Block::transition, 0.05f);
        m.real(KindFrameMachine::record + ObjectStateRecord::refire_timer, 0.0f);
        m.call(ovl0_func_800A5C18, {Kind0Machine::block, Kind0Machine::dt});
        m.call(ovl0_func_800A65E4, {Kind0Machine::block, Kind0Machine::dt});
        state.PauseTiming();
        m.end_shots();
        m.stand_ins.clear();
        state.ResumeTiming();
    }
    // The target is checked after the last frame; a run in which it was not found would have left
    // the turning of the shots out of the time.
    if (mips::load_u16(m.rdram, mips::addr(Kind0Machine::block + Kind0Block::target)) == Kind0Block::no_target)
        state.SkipWithError("the target was not found");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kind0TransitionAllMuzzlesFrame);

// Class 3 in twin mode in the cockpit camera with fire held, the refire
// timer and the heat run down each frame: both barrels' muzzles looked up,
// swung by the spin, turned toward the locked target and spawned, then the
// lock taken again.
struct Kind3Machine : KindFrameMachine {
    using K = Kind3Constants;
    // The spare name has its own place because four_muzzles writes two names, while this kind
    // looks up a single one.
    static constexpr std::uint32_t fire = 0x8000, spare_name = 0x80602600u;

    Kind3Machine() {
        mips::sh(rdram, mips::addr(instance + ModelInstance::flags), ModelInstance::caller_memory);
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        for (std::uint32_t k = 0; k < 12; ++k) real(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        word(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        // Both barrels are the two occurrences of "mz". The second entry, "zz", fills the helper's
        // other place and stands behind the one wanted.
        four_muzzles(K::muzzle_name, "mz", spare_name, "zz");
        mips::sh(rdram, mips::addr(CameraGlobals::camera_button_bindings + CameraGlobals::fire_mask), fire);
        mips::sh(rdram, mips::addr(CameraGlobals::player_buttons_table), fire);
        mips::sh(rdram, mips::addr(camera + CameraRecord::mode), CameraRecord::mode_cockpit);
        word(record + R::fire_mode, K::twin_mode);
        real(record + R::twin_refire_interval, 0.25f);
        // The overheat limit of 2 stays out of reach because the bench clears the heat before each
        // frame, and the target speeds are held between 1 and 9.
        const std::pair<std::uint32_t, float> constants[] = {
            {K::twin_threshold, 1.0f}, {K::overheat_heat, 2.0f},      {K::spin_rate, 90.0f},       {K::spin_wrap, 360.0f},
            {K::spin_radius, 0.5f},    {K::assist_share, 1.0f},       {K::assist_cockpit_twin, 0.5f}, {K::shot_speed, 90.0f},
            {K::aim_cosine, 0.5f},     {K::aim_shot_speed, 30.0f},    {K::lowest_target, 1.0f},    {K::highest_target, 9.0f}};
        for (const auto& [at, v] : constants) real(at, v);
        for (std::uint32_t a = block; a < block + Kind3Block::size; a += 4) word(a, 0);
        mips::sh(rdram, mips::addr(block + Kind3Block::target), Kind3Block::no_target);
    }
};

void BM_Kind3TwinFrameWithALock(benchmark::State& state) {
    Kind3Machine m;
    for (auto _ : state) {
        m.real(KindFrameMachine::record + ObjectStateRecord::refire_timer, 0.0f);
        // Heat left from earlier shots would add up and in time stop the guns, so it is cleared
        // along with the refire timer before each frame.
        m.real(Kind3Machine::block + Kind3Block::heat, 0.0f);
        // The first call is the update and the second the step, both inside the measured time; the
        // cleaning up after them is not.
        m.call(ovl0_func_800AA2B0, {Kind3Machine::block, Kind3Machine::dt});
        m.call(ovl0_func_800AAFD0, {Kind3Machine::block, Kind3Machine::dt});
        state.PauseTiming();
        m.end_shots();
        m.stand_ins.clear();
        state.ResumeTiming();
    }
    // As in the other firing benches, a run that ends without a target is reported as an error,
    // since its shots were not turned toward anything.
    if (mips::load_u16(m.rdram, mips::addr(Kind3Machine::block + Kind3Block::target)) == Kind3Block::no_target)
        state.SkipWithError("the target was not locked");
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kind3TwinFrameWithALock);

}  // namespace

BENCHMARK_MAIN();
