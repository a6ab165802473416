// The steps every object handler shares, run by a handler of the tests' own
// written in the handlers' form (a message table over the shared steps) and
// bound where the spawner finds kind 37's handler: made by the real spawner
// from a placement in a planted level, in its lists, hit by a shot task,
// destroyed with its placement's mission-variable update, moved to another
// side, counted out of range and ended with its placement handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/assets.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_objects/mission_objects.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
namespace mo = translated::mission_objects;
using mips::gpr;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;

// The test kind's block after the prefix.
struct TestKind {
    // Offsets count from the start of the block, not from the end of the prefix; the tests read
    // them as block address plus offset. Each link is 16 bits wide, so the pair fills 0x3C to
    // 0x3F.
    static constexpr std::uint32_t intact_link = 0x3C;  // u16
    static constexpr std::uint32_t side_link = 0x3E;    // u16
    static constexpr std::uint32_t range_count = 0x40;  // byte
    static constexpr std::uint32_t hits_seen = 0x44;    // u32: the kind's hit effect counts here
    // The last field ends here: 0x44 plus 4 bytes is 0x48. The shared steps take this size, and
    // the heap kind allocates exactly this much, so a new field must raise it.
    static constexpr std::uint32_t size = 0x48;
    static constexpr std::uint32_t kind = 37;
    // Nothing is loaded at this address; the fixture binds test_setup to it, and attaching the
    // combat record is handed the address as its callback.
    static constexpr std::uint32_t setup_vram = 0x80790000u;
};
using K = TestKind;
// Joining, destroying and changing side must be given the same link fields and list pair, so that
// the later steps find the memberships the first one made.
constexpr mo::ObjectLinks links{K::intact_link, K::side_link, side_list_first};

// Both handlers enter under this name. The call recorder reports it and the bad-input tests match
// it in the error text, so those literal patterns must change along with it.
constexpr const char* handler_name = "protocol test handler";

// The side the set-up gives; the tests set it before the spawn.
std::uint32_t created_side = 0;

// The order matters. The set-up callback finds the placement through the block, so the block must
// be begun and placed before the combat record is attached.
void on_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    const gpr placement = mo::begin_creation(rdram, handler_name, record, block, K::size, task_msg_create, argument);
    mo::place_object(rdram, ctx, handler_name, record, block, placement, 0, 0);
    // The wreck answer picks the lists: a placement with 50 hit points joins the blockers and one
    // side list, while one with 0 joins the particles and no side list.
    mo::join_object_lists(rdram, ctx, record, block, links, mo::placed_as_wreck(rdram, handler_name, placement), created_side);
    mo::attach_combat_record(rdram, ctx, handler_name, record, block, 0, K::setup_vram, 0);
}

// Made from a spawn request: at the request's position when its named
// entry asks for it.
void on_spawn(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // The argument here is a spawn request and not a placement; the message number passed along
    // tells the shared step which of the two it was given.
    const gpr placement = mo::begin_creation(rdram, handler_name, record, block, K::size, task_msg_spawn, argument);
    const gpr entry = mips::lw(rdram, argument + ObjectSpawnRequest::named_entry);
    // The entry may be null, so it is tested before its mode byte is read.
    const bool given = entry != 0 && mips::lbu(rdram, entry + ObjectSpawnRequest::entry_mode) ==
                                         ObjectSpawnRequest::entry_mode_given_position;
    // A position of 0 means the placement's own position is used, as in on_create.
    mo::place_object(rdram, ctx, handler_name, record, block, placement, 0,
                     given ? mips::lw(rdram, argument + ObjectSpawnRequest::position) : 0);
    // Unlike on_create, this joins the object as intact without asking whether the placement
    // describes a wreck.
    mo::join_object_lists(rdram, ctx, record, block, links, false, created_side);
    mo::attach_combat_record(rdram, ctx, handler_name, record, block, 0, K::setup_vram, 0);
}

// Takes no argument from the message; the shared step releases what the object holds and hands its
// placement back, leaving live_handle at none.
void on_end(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr) {
    mo::end_object(rdram, ctx, handler_name, record, block, 0, false);
}

// The kind has no motion of its own, so an update is just the shared tail. It keeps its
// out-of-range count in the byte named here and also acts on the combat record's remove request.
void on_update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr) {
    mo::update_tail(rdram, ctx, record, block, K::range_count);
}

// Ending the hitter comes last and under no condition, so a shot ends even when the object was
// already destroyed and the hit itself is ignored.
void on_hit(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    // The callback runs for a hit that is accepted, which lets hits_seen tell accepted hits from
    // ignored ones: a late hit on a destroyed object leaves it at 1.
    const mo::HitOutcome outcome = mo::take_hit(rdram, ctx, handler_name, block, argument, [&] {
        mips::sw(rdram, block + K::hits_seen, mips::lw(rdram, block + K::hits_seen) + 1);
    });
    // Only the hit that brings the destroyed outcome moves the lists and applies the placement's
    // effects; an ignored later hit does not repeat them.
    if (outcome == mo::HitOutcome::destroyed) mo::destroy_object(rdram, ctx, record, block, links);
    mo::end_hitter(rdram, ctx, handler_name, argument);
}

// Hands the order to the game's own relay routine, which turns it into a hit on this object: an
// amount of 15 takes the counter from 50 to 35.
void on_order(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr, gpr argument) {
    translated::support::call(rdram, ctx, ovl0_func_800E1840, {record, argument});
}

// The report's kind decides whether anything happens. A side change moves an intact object between
// the two side lists, while a script event or a destroyed object leaves them as they are.
void on_event(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    mo::change_side(rdram, ctx, handler_name, record, block, links, argument);
}

// A kind whose task takes no pool block: its create message makes the
// block on the heap (the task system frees it at the end), then goes on
// as the others.
constexpr std::uint32_t heap_kind_vram = 0x80790100u;
// The new block must be stored in the task record before on_create runs, because the set-up
// callback reaches the block through that record and not through the argument.
void on_heap_create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, gpr argument) {
    if (block == 0) {
        block = translated::support::call(rdram, ctx, func_800020C0, {K::size, 0});
        mips::sw(rdram, record + T::data, block);
    }
    on_create(rdram, ctx, record, block, argument);
}

// Entry i answers message i + 1: creation is message 1, a hit is 5 and a spawn request is 8. The
// null entries leave messages 4 and 6 without a step, so moving an entry changes the message it
// answers.
constexpr mo::MessageStep steps[] = {on_create, on_end, on_update, nullptr, on_hit, nullptr, on_order, on_spawn, on_event};

// Bound at kind 37's address, so the spawner and the tests' direct calls both enter here. It opens
// the frame the steps run in and leaves the choice of step to the table.
void test_handler(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mo::dispatch_message(rdram, ctx, handler_name, steps, K::size);
}

// The table stops after message 3, so this kind has no step for hits, orders, spawn requests or
// motion reports.
constexpr mo::MessageStep heap_steps[] = {on_heap_create, on_end, on_update};
void heap_kind_handler(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mo::dispatch_message(rdram, ctx, handler_name, heap_steps, K::size);
}

// The kind's set-up callback: hit points from the placement, and the side.
void test_setup(std::uint8_t* rdram, RegisterContext* ctx) {
    // Called while the combat record is being attached, with the task record in a0. It relies on
    // the task already pointing at both its combat record and its block.
    mips::prologue("protocol test set-up");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr owner = ctx->r[mips::a0];
    const gpr r = mips::lw(rdram, owner + T::mission_block);
    const gpr placement = mips::lw(rdram, mips::lw(rdram, owner + T::data) + X::placement);
    // The combat record is given the address of the placement's counter and not a copy of it. A
    // hit of 20 therefore changes the placement's own word from 50 to 30, which is where the tests
    // look.
    translated::support::call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + P::hit_points_per_setting, placement});
    // This must be the same side that was given when the lists were joined, or the record's side
    // and the list membership would disagree.
    translated::support::call(rdram, ctx, ovl0_func_800E431C, {r, created_side});
}

// The groups a test object can be in: particles for a wreck, blockers for an intact one, and the
// side pair. The fixture makes a list for each of them.
constexpr std::uint32_t listed_groups[] = {ObjectListHeads::particles, ObjectListHeads::blockers, side_list_first.other,
                                           side_list_first.side1};

class ObjectProtocol : public MissionLevelTest {
protected:
    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        bind_test_routine(translated::level_objects::KindHandlers::kind37, test_handler);
        bind_test_routine(K::setup_vram, test_setup);
        bind_test_routine(heap_kind_vram, heap_kind_handler);
        // Every head is first set to none, so the groups outside listed_groups have no list; the
        // next loop then stores a new list's 16-bit handle in each group used here.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        for (std::uint32_t g : listed_groups) write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        PlannedRecord unit = named_object("unit", K::kind);
        unit.floats[P::x] = 10.0f;
        unit.floats[P::y] = 20.0f;
        unit.floats[P::z] = 30.0f;
        // The second of the three angles. The spawn test passes the same 90 degrees to the frame
        // routine and compares the axes.
        unit.floats[P::angles + 4] = 90.0f;
        placement = plant_level({{unit}, {}}).named.at("unit");
        // No live object yet. The spawner stores its handle here and the end of the object puts
        // none back, which is how the tests see the placement returned.
        write_u16(placement + P::live_handle, none);
        write_u32(placement + P::spawn_hp_max, P::named_word_value);
        write_u32(mission_setting_index, 0);
        write_u32(placement + P::hit_points_per_setting, 50);
        const std::uint32_t effects[6] = {3, 7, 2, 9, 4, 11};  // word 3 += 7, byte 2 = 9, word 4 += 11
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(placement + P::destroy_effects + 4 * k, effects[k]);
        // Each word starts at a different value, so an effect on the wrong variable shows: word 3
        // goes from 300 to 307 and word 4 from 400 to 411, while byte 2 goes from 0 to 9.
        for (std::uint32_t v = 1; v <= 4; ++v) {
            write_u32(MissionVariables::word_at(v), 100 * v);
            write_u8(MissionVariables::byte_at(v), 0);
        }
        write_u16(side1_destroyed_count, 0);
        // The active range: the activation point, a radius of 100.
        write_u8(game_cutscene_active, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_u32(mission_number, 1);
        write_float(LevelData::range_scale, 1.0f);
        // The range is kept as a square, so a radius of 100 is stored as 10000.
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        in_range(true);
        write_float(dt, 1.0f / 30.0f);
        // The side is a global that outlives a test, so it is reset here before a test may set it
        // to 1.
        created_side = 0;
        // The pools' pages and the level are the test's set-up.
        end(TaskTest::create(10, 2));
        // The combat records' pool is used once and the block given back, before the heap's use is
        // noted below.
        const std::uint32_t pool_page = call_v0(ovl0_func_800DDBD0, {M::size});
        call_v0(ovl0_func_800DDE48, {pool_page});
        // This stays last: the heap check after the test measures from this point, and anything
        // the set-up allocated later would count as left behind by the test.
        keep_heap_use();
    }

    // Near puts the point at the object's own x and z; far moves it 150 along x, beyond the radius
    // of 100. The height difference of 20 is well inside the radius either way.
    void in_range(bool near) {
        const float x = near ? 10.0f : 10.0f + 150.0f;
        write_float(ActivationPoint::address + ActivationPoint::x, x);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 30.0f);
    }

    // Returns the low 16 bits of the spawner's result, since handles are 16 bits wide. A handle
    // does not prove the object lives: its task may have ended during creation.
    std::uint32_t spawn() {
        set_args({placement});
        call_game(func_80059DD4);
        return mips::lo32(ctx.r[mips::v0]) & 0xFFFF;
    }
    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + T::data); }
    std::uint32_t combat_of(std::uint32_t h) const { return read_u32(record_of(h) + T::mission_block); }
    // Walks the chain from the handle in the group's head, so the result reflects the lists at the
    // moment of the call.
    std::vector<std::uint32_t> members(std::uint32_t group) const { return tasks_along(read_u16(ObjectListHeads::at(group))); }
    bool in_list(std::uint32_t group, std::uint32_t h) const {
        const std::vector<std::uint32_t> m = members(group);
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    // Calls the handler directly with the record, message and argument, without the task system's
    // sending. The answer must be 1 even for a message that has no step. It enters at kind 37's
    // address, so it does not suit the heap kind.
    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) {
        set_args({record_of(h), m, argument});
        call_game_at(translated::level_objects::KindHandlers::kind37);
        EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 1u) << "message " << m;
    }
    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    // A hit as a shot sends it, from a task that stands for the shot.
    std::uint32_t hit_by_shot(std::uint32_t h, std::uint32_t amount) {
        // The returned handle names the task standing for the shot; a caller checks that it is no
        // longer alive once the hit has been handled.
        const std::uint32_t shot = write_shot_hit(hit_record, amount);
        send(h, task_msg_hit, hit_record);
        return shot;
    }
    bool alive(std::uint32_t h) const { return call_v0_const(func_8003750C, h) != 0; }
    // Running game code changes the context, so call_v0 is not const; the cast lets the read-only
    // helpers and checks use it.
    std::uint32_t call_v0_const(GeneratedFunction* f, std::uint32_t a) const {
        return const_cast<ObjectProtocol*>(this)->call_v0(f, {a});
    }

    // Scratch addresses, not values. Tests place more records at 0x20A0, 0x2100 and above, so a
    // longer record here must not run into those.
    static constexpr std::uint32_t dt = scratch_start + 0x2000, hit_record = scratch_start + 0x2010,
                                   event_record = scratch_start + 0x2040, order_record = scratch_start + 0x2080;
    std::uint32_t placement = 0;
};

TEST_F(ObjectProtocol, TheSpawnerMakesTheObjectFromItsPlacement) {
    const std::uint32_t h = spawn();
    ASSERT_NE(h, none);
    EXPECT_EQ(read_u16(placement + P::live_handle), h);
    const std::uint32_t D = block_of(h);
    // The task's object pointer is the block itself, since the object body lies at the block's
    // start.
    EXPECT_EQ(read_u32(record_of(h) + T::object), D);
    EXPECT_EQ(read_u32(record_of(h) + T::instance), 0u) << "no model asked";
    EXPECT_EQ(read_u32(D + X::placement), placement);
    EXPECT_EQ(read_float(D + ObjectBody::position), 10.0f);
    EXPECT_EQ(read_float(D + ObjectBody::position + 4), 20.0f);
    EXPECT_EQ(read_float(D + ObjectBody::position + 8), 30.0f);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u32(D + ObjectBody::velocity + 4 * i), 0u);
    // The axes as the frame routine makes them from the placement's angles.
    constexpr std::uint32_t frame = scratch_start + 0x3000;
    set_args({frame, 0, std::bit_cast<std::uint32_t>(90.0f), 0});
    call_game(func_800515D8);
    // Words 0 to 2 are the position, checked above; words 3 to 8 hold two axes of three floats.
    // Comparing bits demands the frame routine's exact result.
    for (std::uint32_t w = 3; w < 9; ++w) EXPECT_EQ(read_u32(D + 4 * w), read_u32(frame + 4 * w)) << "axis word " << w;
    EXPECT_TRUE(in_list(ObjectListHeads::blockers, h));
    EXPECT_TRUE(in_list(side_list_first.other, h));
    EXPECT_FALSE(in_list(side_list_first.side1, h));
    EXPECT_FALSE(in_list(ObjectListHeads::particles, h));
    const std::uint32_t r = combat_of(h);
    ASSERT_NE(r, 0u);
    EXPECT_EQ(read_u32(D + X::combat_record), r);
    // The field holds an address, so it is compared with where the counter lies and not with 50.
    EXPECT_EQ(read_u32(r + M::hit_points), placement + P::hit_points_per_setting) << "the set-up ran";
    EXPECT_EQ(read_u8(D + K::range_count), 0u) << "the spawner's first update was in range";
    end(h);
}

// Message 8 takes the placement from the request, and the request's
// position when its named entry asks for it.
TEST_F(ObjectProtocol, ASpawnRequestMakesTheObjectFromTheRequestsPlacement) {
    constexpr std::uint32_t request = scratch_start + 0x2100, entry = scratch_start + 0x2140, at = scratch_start + 0x2160;
    // Cleared first, so that the fields the test does not set read 0 and not leftover scratch
    // data.
    for (std::uint32_t a = 0; a < ObjectSpawnRequest::size; a += 4) write_u32(request + a, 0);
    write_u32(request + ObjectSpawnRequest::placement, placement);
    write_u32(request + ObjectSpawnRequest::named_entry, entry);
    write_u32(request + ObjectSpawnRequest::position, at);
    write_u32(entry, 0);
    write_u8(entry + ObjectSpawnRequest::entry_mode, ObjectSpawnRequest::entry_mode_given_position);
    write_float(at, -1.0f);
    write_float(at + 4, -2.0f);
    write_float(at + 8, -3.0f);
    // Creates the task straight from the request without going through the placement spawner, so
    // the handler receives the spawn message and not the create message.
    const std::uint32_t h = call_v0(func_8003726C, {translated::level_objects::KindHandlers::kind37, request, 0x22, 85});
    ASSERT_NE(h, none);
    const std::uint32_t D = block_of(h);
    EXPECT_EQ(read_u32(D + X::placement), placement);
    EXPECT_EQ(read_float(D + ObjectBody::position), -1.0f);
    EXPECT_EQ(read_float(D + ObjectBody::position + 8), -3.0f);
    EXPECT_TRUE(in_list(ObjectListHeads::blockers, h));
    end(h);
}

TEST_F(ObjectProtocol, AKindMakingItsOwnHeapBlockIsHandedNoneFirst) {
    // The heap flag leaves the task without a pool block, so the create message arrives with block
    // 0 and on_heap_create has to make one.
    const std::uint32_t h = call_v0(func_800373BC, {heap_kind_vram, placement, task_flag_heap_data, 85});
    ASSERT_NE(h, none);
    const std::uint32_t D = block_of(h);
    ASSERT_NE(D, 0u);
    EXPECT_EQ(read_u32(D + X::placement), placement);
    EXPECT_EQ(read_float(D + ObjectBody::position + 4), 20.0f);
    EXPECT_TRUE(in_list(ObjectListHeads::blockers, h));
    EXPECT_NE(combat_of(h), 0u);
    end(h);
}

TEST_F(ObjectProtocol, SideOneJoinsTheSecondListOfThePair) {
    // Set before the spawn, because both the list join and the set-up callback read it during
    // creation.
    created_side = 1;
    const std::uint32_t h = spawn();
    EXPECT_TRUE(in_list(side_list_first.side1, h));
    EXPECT_FALSE(in_list(side_list_first.other, h));
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    end(h);
}

TEST_F(ObjectProtocol, APlacementWithoutHitPointsIsMadeAWreck) {
    write_u32(placement + P::hit_points_per_setting, 0);
    const std::uint32_t h = spawn();
    EXPECT_TRUE(in_list(ObjectListHeads::particles, h));
    EXPECT_FALSE(in_list(ObjectListHeads::blockers, h));
    EXPECT_FALSE(in_list(side_list_first.other, h));
    end(h);
}

// The block comes from the pool as its last task left it: the kind's own
// fields read 0 when its first step runs.
TEST_F(ObjectProtocol, TheBlockIsClearedBeforeTheKindsFirstStep) {
    const std::uint32_t before = TaskTest::create(10, 2);
    const std::uint32_t dirty = read_u32(record_of(before) + T::data);
    // Fills 0x100 bytes, well past the kind's 0x48, with a nonzero pattern so that any field left
    // uncleared would show.
    for (std::uint32_t a = 0; a < 0x100; a += 4) write_u32(dirty + a, 0x15151515u);
    end(before);
    const std::uint32_t h = spawn();
    const std::uint32_t D = block_of(h);
    // If the pool gave another block, zeros in it would prove nothing about clearing, so the test
    // stops here.
    ASSERT_EQ(D, dirty) << "the pool hands the same block again";
    EXPECT_EQ(read_u8(D + K::range_count), 0u);
    EXPECT_EQ(read_u32(D + K::hits_seen), 0u);
    EXPECT_EQ(read_u32(D + X::model), 0u);
    end(h);
}

TEST_F(ObjectProtocol, AHitLowersTheCounterPlaysTheEffectAndEndsTheShot) {
    const std::uint32_t h = spawn();
    const std::uint32_t shot = hit_by_shot(h, 20);
    EXPECT_EQ(read_u32(placement + P::hit_points_per_setting), 30u);
    EXPECT_EQ(read_u32(block_of(h) + K::hits_seen), 1u);
    EXPECT_FALSE(alive(shot));
    EXPECT_TRUE(in_list(ObjectListHeads::blockers, h)) << "still intact";
    EXPECT_EQ(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
    end(h);
}

TEST_F(ObjectProtocol, TheLastHitDestroysWithTheMissionVariableUpdate) {
    created_side = 1;
    const std::uint32_t h = spawn();
    const std::uint32_t shot = hit_by_shot(h, 60);
    EXPECT_FALSE(alive(shot));
    // The counter is signed and not held at zero: 50 less 60 leaves -10.
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(placement + P::hit_points_per_setting)), -10);
    EXPECT_FALSE(in_list(ObjectListHeads::blockers, h));
    EXPECT_FALSE(in_list(side_list_first.side1, h));
    EXPECT_TRUE(in_list(ObjectListHeads::particles, h));
    EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
    EXPECT_EQ(read_u32(MissionVariables::word_at(3)), 307u);
    EXPECT_EQ(read_u32(MissionVariables::word_at(4)), 411u);
    EXPECT_EQ(read_u8(MissionVariables::byte_at(2)), 9u);
    EXPECT_EQ(read_u16(side1_destroyed_count), 1u) << "a side-1 object is counted";
    // A destroyed object takes no more hits, but the shot still ends.
    const std::uint32_t late = hit_by_shot(h, 5);
    EXPECT_FALSE(alive(late));
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(placement + P::hit_points_per_setting)), -10);
    EXPECT_EQ(read_u32(block_of(h) + K::hits_seen), 1u);
    EXPECT_EQ(read_u32(MissionVariables::word_at(3)), 307u) << "the update is applied once";
    end(h);
    EXPECT_EQ(read_u16(placement + P::live_handle), none) << "the placement handed back";
}

TEST_F(ObjectProtocol, ADamageOrderHitsThroughTheRelay) {
    const std::uint32_t h = spawn();
    constexpr std::uint32_t amount = scratch_start + 0x20A0;
    // The order carries the address of a 16-bit amount and not the amount itself.
    write_u16(amount, 15);
    write_u32(order_record + 0, h);
    write_u32(order_record + HitOrder::kind, HitOrder::relayed_kind);
    write_u32(order_record + HitOrder::amount, amount);
    message(h, HitOrder::message, order_record);
    EXPECT_EQ(read_u32(placement + P::hit_points_per_setting), 35u);
    end(h);
}

TEST_F(ObjectProtocol, ASideChangeMovesTheSideListsOfAnIntactObject) {
    const std::uint32_t h = spawn();
    for (std::uint32_t i = 0; i < MotionReport::size; i += 4) write_u32(event_record + i, 0);
    write_u32(event_record + MotionReport::side_mode, 1);
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    EXPECT_TRUE(in_list(side_list_first.side1, h));
    EXPECT_FALSE(in_list(side_list_first.other, h));
    EXPECT_TRUE(in_list(ObjectListHeads::blockers, h));
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    // The task flags store the side as 3 less its value, so side 1 reads back as 2.
    EXPECT_EQ((read_u16(record_of(h) + T::flags) & task_side_mask) >> task_side_shift, 2u) << "3 - side";
    // Another command changes nothing.
    write_u32(event_record + MotionReport::side_mode, 0);
    // The side mode is now 0, so if the report's kind were ignored the object would go back to the
    // other list.
    write_u8(event_record + MotionReport::kind, MotionReport::script_event);
    message(h, task_msg_motion_report, event_record);
    EXPECT_TRUE(in_list(side_list_first.side1, h));
    // A destroyed object keeps its side.
    hit_by_shot(h, 100);
    // The report still asks for side 0 while the object is on side 1, so an unchanged 1 shows that
    // the request was refused.
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    EXPECT_TRUE(in_list(ObjectListHeads::particles, h));
    EXPECT_FALSE(in_list(side_list_first.other, h));
    end(h);
}

// 20 updates in a row out of range stay, the 21st ends the task; one in
// range starts the count again.
TEST_F(ObjectProtocol, TheTwentyFirstUpdateOutOfRangeEndsTheObject) {
    const std::uint32_t h = spawn();
    in_range(false);
    for (int i = 0; i < 15; ++i) step(h);
    EXPECT_EQ(read_u8(block_of(h) + K::range_count), 15u);
    in_range(true);
    step(h);
    EXPECT_EQ(read_u8(block_of(h) + K::range_count), 0u);
    in_range(false);
    // With the 15 updates from before, these would make 35 and pass the limit; the object survives
    // only because the one update in range reset the count.
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h)) << "20 out of range stay";
    EXPECT_EQ(read_u8(block_of(h) + K::range_count), 20u);
    step(h);
    EXPECT_FALSE(alive(h)) << "the 21st ends";
    EXPECT_EQ(read_u16(placement + P::live_handle), none) << "the placement handed back";
}

TEST_F(ObjectProtocol, TheEndRequestOfTheRecordEndsTheTask) {
    const std::uint32_t h = spawn();
    // The object is in range, so the request alone ends it, at the next update and not at once.
    write_u8(combat_of(h) + M::remove_request, 1);
    step(h);
    EXPECT_FALSE(alive(h));
}

TEST_F(ObjectProtocol, MessagesOutsideTheTableDoNothingAndAnswerOne) {
    const std::uint32_t h = spawn();
    const std::uint32_t D = block_of(h);
    std::vector<std::uint32_t> before;
    for (std::uint32_t a = 0; a < K::size; a += 4) before.push_back(read_u32(D + a));
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    // 4 and 6 are the null entries; 0, 10, 11 and 0xFFFF lie outside the nine-entry table.
    for (std::uint32_t m : {0u, 4u, 6u, 10u, 11u, 0xFFFFu}) message(h, m, 0);
    recorder.trace(false);
    std::vector<std::string> called;
    for (const RecordedCall& c : recorder.calls) called.push_back(c.name);
    // Six entries of the handler and nothing else: a step calling any recorded routine would add a
    // name to the list.
    EXPECT_EQ(called, (std::vector<std::string>(6, handler_name))) << "no step ran";
    for (std::uint32_t a = 0; a < K::size; a += 4) EXPECT_EQ(read_u32(D + a), before[a / 4]) << a;
    // Only the low 16 bits count.
    in_range(false);
    // The upper half is dropped, so 0x10003 acts as message 3 and the out-of-range count becomes
    // 1.
    message(h, 0x10000u | task_msg_step, dt);
    EXPECT_EQ(read_u8(D + K::range_count), 1u);
    end(h);
}

TEST_F(ObjectProtocol, ARefusedRecordEndsTheObjectWithNothingToRelease) {
    // The heap taken, so that the pool has no page for the record.
    std::vector<std::uint32_t> hoard;
    // Takes blocks of one size until the heap refuses, then halves the size and goes on down to 8
    // bytes, so that small gaps are filled too.
    for (std::uint32_t size = 0x40000; size >= 8;) {
        const std::uint32_t b = call_v0(func_800020C0, {size, 1});
        if (b != 0) hoard.push_back(b);
        else size /= 2;
    }
    testing::internal::CaptureStdout();
    const std::uint32_t h = spawn();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("[aesk] ") + handler_name + ": object block pool exhausted"), std::string::npos) << out;
    // The task ended after its create message; the end found no record or
    // model to release (the heap check after the test), and the handle the
    // spawner stored afterwards names no live task.
    EXPECT_FALSE(alive(h));
    EXPECT_FALSE(alive(read_u16(placement + P::live_handle)));
    // Given back before the test ends, or the heap check would count the hoard as left behind.
    for (std::uint32_t b : hoard) call_v0(func_8000227C, {b});
}

}  // namespace

namespace {

using ObjectProtocolBadInput = ObjectProtocol;

// Level data and scripts reach the steps: a record outside RDRAM stops
// naming the handler.
TEST_F(ObjectProtocolBadInput, APlacementOutsideRdramStopsNamingTheHandler) {
    // The threadsafe style runs the statement in a freshly started child process, which goes
    // through the fixture's set-up again before it reaches the death test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address passed is 8 bytes below the end of 8 MB of RDRAM: the placement starts inside
    // but its fields run past the end. Output goes to stderr because that is the stream the
    // pattern is matched against.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(func_800373BC, {translated::level_objects::KindHandlers::kind37, 0x80800000u - 8, 2, 85});
        },
        ::testing::ExitedWithCode(1), "protocol test handler.*outside RDRAM");
}

TEST_F(ObjectProtocolBadInput, AHitRecordOutsideRdramStopsNamingTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = spawn();
    // Only the first 4 bytes of the hit record lie inside RDRAM, so checking its start address
    // alone would not catch this.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            message(h, task_msg_hit, 0x80800000u - 4);
        },
        ::testing::ExitedWithCode(1), "protocol test handler.*outside RDRAM");
    // The exit happened in the child process; here the object is still alive and must be ended for
    // the heap check.
    end(h);
}

TEST_F(ObjectProtocolBadInput, AnEventOutsideRdramStopsNamingTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = spawn();
    // The report starts 8 bytes before the end of RDRAM, so it too begins inside and runs out of
    // it.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            message(h, task_msg_motion_report, 0x80800000u - 8);
        },
        ::testing::ExitedWithCode(1), "protocol test handler.*outside RDRAM");
    end(h);
}

}  // namespace
