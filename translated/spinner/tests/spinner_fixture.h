#pragma once
// The spinner's world: the effect tasks' world (tasks, the view, a model
// instance whose named part groups are the eight parts' short names and the
// reference part), the spinner's constants (plausible values, each with its
// reason), a block at a fixed address over that instance, a body record
// with hit points, the eight attached children as plain tasks, the lists the
// block is a member of, and the falling piece stood in for, recording the
// block it is thrown with.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_objects.h"
#include "records/spinner.h"
#include "mission_objects/mission_objects.h"
#include "spinner/spinner.h"

namespace spinner_test {

using namespace translated::records;
using translated::testing::float_datum;
using translated::testing::double_datum;
using B = SpinnerBlock;
using K = SpinnerData;
using P = LevelObjectRecord;
using A = DetachedPartArgs;

// These values are exact in binary, so sums and products of them can be compared closely with what
// the translated code computes. The tests build their expected results from the same names, so a
// value changed here carries over to them.
struct Values {
    // No wrap within a test: the angles grow as they are added.
    static constexpr float spin_rate = 0.5f, spin_wrap = 1000.0f, collapse_rate = 2.0f, collapse_end = 1.0f;
    // With a base of 1 the second model's factor is 1 minus the progress, which reaches 0 just as
    // the ease ends at 1.
    static constexpr float collapse_spin_rate = 0.25f, impact_drop = 0.75f, collapse_scale_base = 1.0f;
    // The three roll-offs must stay different from one another: the hit tests tell the sounds
    // apart by this value alone.
    static constexpr float part_sound = 21.0f, part_rolloff = 0.125f, explosion_rolloff = 0.375f, default_rolloff = 0.0625f;
};

// Pairs each constant's address with a test value and a reason; SetUp plants the result before any
// spinner code runs. A constant that several places read, such as k1D8, is listed once.
inline std::vector<translated::testing::GameDatum> spinner_game_data() {
    using V = Values;
    // The collapse time grows by the step divided by collapse_rate, so a step of 0.5 adds 0.25 and
    // the end at 1 is reached after two time units.
    std::vector<translated::testing::GameDatum> d = {
        float_datum(K::spin_rate, V::spin_rate, "half a unit of angle a time unit"),
        float_datum(K::spin_wrap, V::spin_wrap, "no wrap within a test"),
        float_datum(K::collapse_rate, V::collapse_rate, "the collapse takes two time units"),
        float_datum(K::collapse_duration, V::collapse_end, "the collapse's end, in the ease's units"),
        float_datum(K::collapse_spin_rate, V::collapse_spin_rate, "a slower spin while it collapses"),
        float_datum(K::collapse_spin_wrap, V::spin_wrap, "no wrap within a test"),
        float_datum(K::impact_drop, V::impact_drop, "the burst below the reported point"),
        float_datum(K::collapse_scale_base, V::collapse_scale_base, "the second model gone when the ease ends"),
        float_datum(K::part_sound, V::part_sound, "the part's sound's loudness"),
        float_datum(K::part_sound_rolloff, V::part_rolloff, "the part's sound's roll-off"),
        float_datum(K::k1D8, V::explosion_rolloff, "the explosion's roll-off, also an effect's duration"),
        float_datum(K::default_sound_rolloff, V::default_rolloff, "the default hit's roll-off"),
        float_datum(K::scale_reference, 4.0f, "a model of extent 4 at scale 1"),
        float_datum(K::second_scale_across, 1.5f, "the second model wider than the scale"),
        float_datum(K::second_scale_up, 2.0f, "and twice as tall"),
        float_datum(K::sound_parameter, 0.5f, "the loop's roll-off"),
        float_datum(PathData::ease_clamp, 1.0f, "the ease over [0, 1]"),
        float_datum(PathData::ease_knee, 0.5f, "its two halves meet at a half"),
        float_datum(PathData::ease_end, 1.0f, "and it ends at one"),
        float_datum(SpinnerPieceData::acceleration, 9.5f, "the pieces fall"),
        float_datum(SpinnerPieceData::speed, 6.0f, "thrown at six"),
        float_datum(SpinnerPieceData::spin_speed, 3.0f, "tumbling"),
        float_datum(SpinnerPieceData::bounce_ratio, 0.5f, "half the speed kept"),
        float_datum(SpinnerPieceData::timer, 2.5f, "the report after two and a half"),
        float_datum(SpinnerPieceData::pivot_up, -1.5f, "the pivot above the node"),
        float_datum(SpinnerBurstData::k422C, 64.0f, "seven random bits centred"),
        float_datum(SpinnerBurstData::k4228, 1.0f, "the burst's unit speed"),
        float_datum(SpinnerBurstData::k4230, 64.0f, "as a fraction"),
        float_datum(SpinnerBurstData::k4240, 1.0f / 64, "as a fraction"),
        float_datum(SpinnerBurstData::k4260, 64.0f, "as a fraction"),
        double_datum(SpinnerBurstData::d4238, 0.7, "a rate of at least seven tenths"),
        double_datum(SpinnerBurstData::d4248, 0.5, "a size of at least a half"),
        double_datum(SpinnerBurstData::d4250, 0.1, "a tenth of it: not a float, so that the double sums show"),
        double_datum(SpinnerBurstData::d4258, 0.3, "and three tenths more"),
        double_datum(SpinnerBurstData::d4268, 1.0, "a life of at least one"),
        double_datum(SpinnerBurstData::d4270, 1.1, "a tenth longer"),
        float_datum(SpinnerBurstData::k4278, 1.0f / 128, "the flash's size spread"),
        float_datum(SpinnerBurstData::k427C, 2.0f, "the flash's size"),
    };
    // The effects' and the pieces' fields: distinct values, so that a field
    // from the wrong constant shows.
    const auto distinct = translated::testing::distinct_floats(
        {K::k1CC, K::k1D0, K::k1D4, K::k1DC, K::k1E0, K::k1E4, K::k1E8, K::k1EC, K::k1F0, K::k1F4, K::k1F8, K::k1FC,
         K::k200, K::k204, K::k208, K::k20C, K::k210, SpinnerBurstData::k4280, SpinnerBurstData::k4284,
         SpinnerBurstData::k4288, SpinnerBurstData::k428C, SpinnerBurstData::k4290, SpinnerBurstData::k4294,
         SpinnerBurstData::k4298, SpinnerBurstData::k429C},
        "an effect's or a piece's field");
    // The generated values join the chosen ones, so that a single plant call covers both.
    d.insert(d.end(), distinct.begin(), distinct.end());
    return d;
}

// A piece the spinner threw off: the block it was created from.
struct Piece {
    // The handle the piece's task was created under, to match against the block's slots and the
    // recorded messages.
    std::uint32_t handle;
    // A copy of the text and not its address, so it stays valid if the emulated memory is reused.
    std::string part;
    float velocity[3], acceleration, timer, spin;
};

// Base of the spinner's test classes. The spinner's own handler and the overlay run for real; the
// piece, debris and model effect handlers are replaced.
class SpinnerTest : public effect_tasks_test::EffectTasksTest {
protected:
    // SetUp zeroes B::size bytes from D, and the placement record starts 0x800 later, so the block
    // has to fit in that gap.
    static constexpr std::uint32_t D = 0x80600000u, placement = 0x80600800u;
    // Scratch records the handler receives by address. They are spaced so that a hit, its motion
    // record and a step can exist together; motion has 0x80 bytes before step begins.
    static constexpr std::uint32_t names = 0x80600A00u, hit_at = 0x80600C00u, motion = 0x80600C40u, step = 0x80600CC0u,
                                   report_at = 0x80600D00u, second_instance = 0x80600E00u;
    // The lists the block is a member of: the side-1 ones.
    static constexpr std::uint32_t member_lists[] = {K::target_list_side1, K::optional_list_side1, K::group_list,
                                                     K::side_lists[1], K::collapsed_list};

    translated::testing::StandIns stand_ins;
    // In the order they were thrown, which the collapse test relies on to tell part B's piece from
    // part A's.
    std::vector<Piece> pieces;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> piece_messages;  // handle, message
    std::uint32_t self = 0;
    std::uint32_t children[B::part_count] = {};
    // The task made by the latest hit(); a later hit replaces it, so check its end before hitting
    // again.
    std::uint32_t shot = 0;
    std::uint32_t body = 0;  // the mission object record, from the overlay's pool

    void SetUp() override {
        EffectTasksTest::SetUp();
        translated::testing::plant(rdram, spinner_game_data());
        self = create(100, 4);
        // Takes the place of the piece's handler. It answers 1 to any message, logs the handle and
        // message, and copies the thrown values when the message is a create.
        stand_ins.add_in_place_of_landed(
            {"piece", DetachedPartData::handler, translated::section_main, 0, {}, {}, {},
             [this](std::uint8_t* rd, translated::testing::StandInRegisters& r) {
                 r.set_v0(1);
                 const mips::gpr record = r.a(0);
                 const std::uint32_t h = mips::load_u16(rd, record + GameTaskRecord::own);
                 // The message is taken from the low 16 bits of the second argument.
                 const std::uint32_t m = mips::lo32(r.a(1)) & 0xFFFF;
                 piece_messages.emplace_back(h, m);
                 // Only a create message carries the argument block read below; for others the
                 // third argument must not be read as one.
                 if (m != task_msg_create) return;
                 const mips::gpr a = r.record(2, A::size);
                 Piece p{h, read_cstring(mips::load_u32(rd, a + A::part_name)), {}, 0, 0, 0};
                 for (int c = 0; c < 3; ++c) p.velocity[c] = read_float(static_cast<std::uint32_t>(a) + A::velocity + 4 * c);
                 p.acceleration = read_float(static_cast<std::uint32_t>(a) + A::acceleration);
                 p.timer = read_float(static_cast<std::uint32_t>(a) + A::timer);
                 p.spin = read_float(static_cast<std::uint32_t>(a) + A::spin_speed);
                 pieces.push_back(p);
             }},
            "the spinner's tests read the blocks its pieces are thrown with; the piece's own tests run it");
        const std::string counted = "the spinner's tests count the effects it asks for; the effects have their own tests";
        // These handlers do nothing but answer 1, so spawned effects cannot alter the world while
        // the calls that request them are being counted.
        for (const auto& [n, vram] : {std::pair<const char*, std::uint32_t>{"debris", EffectSpawnerData::debris_handler},
                                      {"model effect", EffectSpawnerData::model_effect_handler}}) {
            stand_ins.add_in_place_of_landed({n, vram, translated::section_main, 0, {}, {}, {},
                                              [](std::uint8_t*, translated::testing::StandInRegisters& r) { r.set_v0(1); }},
                                             counted);
        }
        stand_ins.bind();
        plant_model();
        set_groups({{"cb1", 1}, {"cb2", 1}, {"cb3", 1}, {"cb4", 1}, {"cb5", 1}, {"cb6", 1}, {"cb7", 1}, {"cb8", 1}, {"ref", 1}});
        write_cstring(K::reference_part_name, "ref");
        write_cstring(K::part_a_name, "turna");
        write_cstring(K::part_b_name, "turnb");
        // The block.
        for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(D + a, 0);
        for (std::uint32_t a = 0; a < P::spinner_record_size; a += 4) write_u32(placement + a, 0);
        // The handler finds its block through the task record's data word, so this link is needed
        // before the first message.
        write_u32(record_of(self) + GameTaskRecord::data, D);
        write_u32(D + B::instance, model_instance);
        write_u32(D + B::second_instance, second_instance);
        write_u32(second_instance + ModelInstance::model, model_record);
        // Marks the second instance's memory as the caller's, since it sits at a fixed address and
        // was not allocated.
        write_u16(second_instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(D + B::placement, placement);
        write_float(D + B::scale, 1.0f);
        write_u8(D + B::lights, B::no_lights);
        for (std::uint32_t i = 0; i < B::part_count; ++i) {
            // Real tasks, so that ending a child shows up as a delivery to its handle.
            children[i] = create(10);
            write_u16(D + B::child(i), children[i]);
        }
        // Empty handle slots hold none, not the zero the clearing loop left, so they are filled
        // halfword by halfword.
        for (std::uint32_t o = B::pieces; o < B::impact_points; o += 2) write_u16(D + o, none);
        // Doubles the spin: a step of 0.5 counts as 1 when the angles advance.
        write_float(placement + P::spinner_spin_rate, 2.0f);
        write_u32(placement + P::spinner_side, 1);
        write_u32(placement + P::spinner_optional, 1);
        for (std::uint32_t w = 0; w < 6; ++w) write_u32(placement + P::destroy_effects + 4 * w, 0);
        // The body record through the overlay, which calls the set-up
        // callback: every part's strength from the setting's word.
        write_u32(ObjectBlockPool::open_pages, 0);
        write_u32(ObjectBlockPool::full_pages, 0);
        // Setting 1 selects the second word of hit_points_per_setting, which is 3. The first holds
        // 99, so reading the wrong word would show at once.
        write_u32(mission_setting_index, 1);
        write_u32(placement + P::hit_points_per_setting + 4, 3);
        write_u32(placement + P::hit_points_per_setting, 99);
        // Strengths of 0 and a state of 0xEE are values the callback must replace, which proves
        // that it ran and wrote them.
        for (std::uint32_t i = 0; i < B::part_count; ++i) write_u32(D + B::strength(i), 0);
        write_u8(D + B::state, 0xEE);
        // The overlay stores the new record's address in the block's mission_object field, which
        // is read back into body below.
        ASSERT_TRUE(translated::mission_objects::create_handler_block(rdram, &ctx, "the spinner's tests", mips::addr(D + B::mission_object),
                                                                       0, mips::addr(record_of(self)), K::set_up_callback, 0));
        body = read_u32(D + B::mission_object);
        // Its memberships, as the creation leaves them.
        for (std::uint32_t l : member_lists) write_u16(l, call_v0(func_800359C8, {0}));
        // The call that adds the spinner to a list answers with a membership handle; the block
        // keeps it so the spinner can later be taken out. The collapsed list is created too but
        // starts without the spinner.
        write_u16(D + B::target_membership, call_v0(func_80035A54, {read_u16(K::target_list_side1), record_of(self)}));
        write_u16(D + B::optional_membership, call_v0(func_80035A54, {read_u16(K::optional_list_side1), record_of(self)}));
        write_u16(D + B::group_membership, call_v0(func_80035A54, {read_u16(K::group_list), record_of(self)}));
        write_u16(D + B::side_membership, call_v0(func_80035A54, {read_u16(K::side_lists[1]), record_of(self)}));
        // Forgets the deliveries caused by the set-up, so a test begins with an empty list.
        deliveries.clear();
    }

    // Calls the handler directly and returns its answer. The message itself is not logged as a
    // delivery, so ended(self) is true only if an end was sent to the spinner through the task
    // system.
    std::uint32_t message(std::uint32_t m, std::uint32_t argument = 0) {
        return call_v0(func_8006C620, {record_of(self), m, argument});
    }
    // The handler takes the address of the time step and not its value, so dt is written to memory
    // first.
    void update(float dt) {
        write_float(step, dt);
        message(task_msg_step, step);
    }
    // A hit on the part named `part` (0: no name) by the shot.
    void hit(const char* part, std::uint32_t damage) {
        shot = create(5);
        write_u16(hit_at + HitRecord::sender, shot);
        write_u16(hit_at + HitRecord::owner, none);
        write_u16(hit_at + HitRecord::kind, 9);  // a kind that leaves no effect where the shot was
        write_u16(hit_at + HitRecord::amount, damage);
        // Clearing the record removes the surface pointer of an earlier hit; with a null part it
        // stays 0, which is how a hit without a name is expressed.
        for (std::uint32_t a = 0; a < CollisionHit::size; a += 4) write_u32(motion + a, 0);
        write_u32(hit_at + HitRecord::motion, motion);
        if (part != nullptr) {
            write_cstring(names, part);
            write_u32(motion + CollisionHit::surface, names);
        }
        message(task_msg_hit, hit_at);
    }
    // Stops at the terminator or after 64 characters, so a bad pointer cannot make it run on.
    std::string read_cstring(std::uint32_t a) const {
        std::string s;
        for (std::uint32_t c = 0; c < 64 && read_u8(a + c) != 0; ++c) s.push_back(static_cast<char>(read_u8(a + c)));
        return s;
    }
    // Counts from 0, so "cb_part3" is index 2. Signed, because a strong hit takes the value below
    // zero: 3 - 200 = -197.
    std::int32_t strength(std::uint32_t i) const { return static_cast<std::int32_t>(read_u32(D + B::strength(i))); }
    bool ended(std::uint32_t h) const {
        return std::any_of(deliveries.begin(), deliveries.end(),
                           [h](const Delivery& d) { return d.task == h && d.message == task_msg_end; });
    }
    bool piece_ended(std::uint32_t h) const {
        return std::find(piece_messages.begin(), piece_messages.end(), std::make_pair(h, task_msg_end)) != piece_messages.end();
    }
    bool listed(std::uint32_t list) const {
        const auto along = tasks_along(read_u16(list));
        return std::find(along.begin(), along.end(), self) != along.end();
    }
    void cutscene(bool on) { write_u8(game_cutscene_active, on ? 1 : 0); }
    // Registers and stack slots are recorded as words, so a float argument is compared through its
    // bit pattern.
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
};

}  // namespace spinner_test
