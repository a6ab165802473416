// The cutscene's time line over a loaded file: the events due carried out
// in list order at most 200 to a list, the skipped types counted, the slots
// with their masks written back, the quiet flag, each type's services and
// arguments, the unsigned conversions, the later routines reached through
// the lookup, actor events past the array skipped, unbounded slots and
// entries stopped, and the set-up pass's node motions.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/assets.h"
#include "tasks/tasks.h"

namespace {

using namespace cutscene_test;
using E = CutsceneEvent;
using G = CutsceneAddresses;
using X = CutsceneEventData;
using S = CutsceneActorState;
using M = CutsceneNodeMotion;
using translated::testing::RecordedCall;

constexpr std::uint32_t room = 200;  // events the file makes room for: its whole event area
// The same number as the names in time_line_file, so actor entries 0 to 2 exist and 3 is the first
// one past the array.
constexpr std::uint32_t actors = 3;
constexpr std::uint32_t frame_size = 0xC8;
constexpr float length = 2.0f, rate = 50.0f, speed_divisor = 8.0f, progress = 0.375f;
constexpr std::uint16_t sound_ids[4] = {501, 502, 503, 504};
// Two places in emulated memory where the set-up pass test builds a minimal model instance and its
// model record, enough for the part look-ups to run without a real model.
constexpr std::uint32_t fake_instance = 0x80538000u, fake_model = 0x80538100u;

// The events are placeholders that reserve the records in the loaded block: set_events writes each
// test's list over them in place. The three actors make the loader build the state array that
// actor() reads.
FileSpec time_line_file() {
    FileSpec f;
    for (std::uint32_t i = 0; i < room; ++i) f.events.push_back({E::name_by_variant, 0});
    f.actors = {{"ship_a", CutsceneActor::no_parent}, {"tank", CutsceneActor::no_parent}, {"mover", CutsceneActor::no_parent}};
    return f;
}

// Tests work inside with_data, which loads the file and sets data_. There set_events replaces the
// list, and interpret or calls_at runs the interpreter on it. The event index lives in emulated
// memory and carries over from one run to the next, so a second run goes on where the first ended
// until set_events puts it back to 0.
class TimeLine : public CutsceneTest {
protected:
    std::vector<system_test::FixtureFile> cutscene_files() override { return {{file_name(1, 0), cutscene_file(time_line_file())}}; }

    // A fatal assertion in the base set-up only returns from that function, so the failure is
    // asked for here before anything is planted in a world that may not be ready.
    void SetUp() override {
        CutsceneTest::SetUp();
        if (HasFatalFailure()) return;
        plant_time_line_data(rdram);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(X::speed_divisor, speed_divisor, "the animation speed's divisor"),
                                           float_datum(X::size_divisor, 4.0f, "the effect size's divisor"),
                                           float_datum(X::size_default, 1.5f, "the effect size without B"),
                                           float_datum(X::puff_divisor, 2.0f, "the puff's divisor"),
                                           float_datum(X::puff_last, 0.25f, "the puff's last"),
                                           float_datum(X::strength_divisor, 10.0f, "the shot strength's divisor"),
                                           float_datum(X::strength_default, 1.0f, "the shot strength without C")});
        // The table holds 16-bit entries two bytes apart, so sound 2 is read at offset 4 and gives
        // 503.
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(X::sound_ids + 2 * i, sound_ids[i]);
    }

    // Runs body with the file loaded: data_ and the actor array ready.
    void with_data(const std::function<void()>& body) {
        run_with_files([&] {
            data_ = load(1, 0);
            write_u32(G::loaded_data, data_);
            write_float(data_ + CutsceneData::length, length);
            write_float(data_ + CutsceneData::rate, rate);
            // An occupied slot changes what a start or stop does, so every test begins with both
            // tables free and marks the slots it wants in use itself.
            for (std::uint32_t s = 0; s < G::slot_count; ++s) {
                write_u32(G::music_slots + 4 * s, G::free_slot);
                write_u32(G::sound_slots + 4 * s, G::free_slot);
            }
            body();
        });
    }
    // The records go in as given, without the loader's sorting by frame. The set-up pass test
    // relies on this to keep a frame 1 event between events of frame 0. The index returns to 0 so
    // that the next run starts with the first record.
    void set_events(const std::vector<Event>& events) {
        write_u16(data_ + CutsceneData::event_count, static_cast<std::uint16_t>(events.size()));
        for (std::uint32_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            const std::uint32_t at = data_ + CutsceneData::event_at(i);
            write_words(at, {e.type, e.frame, e.a, e.b, e.c, e.d});
        }
        write_u16(G::event_index, 0);
    }
    // Four arguments travel in integer registers, so progress is passed as the bits of the float,
    // and the fifth, quiet, goes on the stack. The result is the camera slot: the one handed in,
    // unless a camera cut that ran chose another.
    std::uint32_t interpret(std::uint32_t frame, std::uint32_t camera = 1, std::uint32_t quiet = 0) {
        set_args({data_, frame, camera, std::bit_cast<std::uint32_t>(progress)});
        set_stack_arg(0, quiet);
        call(ovl2_func_80099980);
        return v0();
    }
    // The interpreter's own calls of the engine while it runs at frame.
    std::vector<RecordedCall> calls_at(std::uint32_t frame, std::uint32_t quiet = 0) {
        stand_ins.clear();
        return own_calls("ovl2_func_80099980", frame_size, [&] { camera_ = interpret(frame, 1, quiet); });
    }
    // Copies the leading argument registers into a vector, so that one comparison covers them and
    // a failure prints them all. A call has four such registers, which bounds n.
    static std::vector<std::uint32_t> first(const RecordedCall& c, std::size_t n) { return {c.a, c.a + n}; }
    static std::vector<std::string> names(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.name);
        return out;
    }
    // Reads an event's field back from the loaded record, not from the test's list; this is how
    // the tests see that a masked slot was written back.
    std::uint32_t field(std::uint32_t i, std::uint32_t f) const { return read_u32(data_ + CutsceneData::event_at(i) + f); }
    std::uint32_t actor(std::uint32_t k) const { return read_u32(G::actor_states) + S::size * k; }
    std::uint32_t index() const { return read_u16(G::event_index); }

    std::uint32_t data_ = 0, camera_ = 0;
};

TEST_F(TimeLine, EveryEventDueRunsInOneCallInListOrder) {
    with_data([&] {
        set_events({{E::sequence_bank, 10, 1}, {E::sequence_bank, 10, 2}, {E::sequence_bank, 10, 3}, {E::linear_position, 11, 9}});
        write_u16(G::linear_position, 0);
        interpret(9);
        EXPECT_EQ(index(), 0u) << "nothing due before frame 10";
        interpret(10);
        EXPECT_EQ(index(), 3u);
        EXPECT_EQ(read_u32(G::sequence_bank), 3u) << "the last of the three ran last";
        EXPECT_EQ(read_u16(G::linear_position), 0u) << "frame 11's event waits";
        // The largest unsigned frame makes everything due. Compared as signed it would be -1, and
        // the event of frame 11 would still wait.
        interpret(0xFFFFFFFFu);
        EXPECT_EQ(index(), 4u);
        EXPECT_EQ(read_u16(G::linear_position), 9u);
    });
}

TEST_F(TimeLine, AnUnknownTypeIsSkippedAndCounted) {
    with_data([&] {
        // Both type 30 and type_count must be passed over. With one in the middle and one at the
        // end, index 4 shows that a skipped event moves the index in either place.
        set_events({{E::fourth_pass, 0, 1}, {30, 0, 1, 2, 3, 4}, {E::linear_position, 0, 4}, {E::type_count, 0, 1}});
        const std::vector<RecordedCall> calls = calls_at(0);
        EXPECT_EQ(index(), 4u);
        EXPECT_EQ(read_u8(G::fourth_pass), 1u);
        EXPECT_EQ(read_u16(G::linear_position), 4u) << "the event after the unknown one ran";
        EXPECT_TRUE(calls.empty());
    });
}

TEST_F(TimeLine, AMusicStartOnASlotInUseDoesNothingButMasksItsSlot) {
    with_data([&] {
        set_events({{E::music_start, 0, 5, 0, 6}});
        // 6 & 3 is 2, and slot 2's word lies 8 bytes into the table. A value other than free_slot
        // marks it as in use.
        write_u32(G::music_slots + 8, 0x55);
        EXPECT_TRUE(calls_at(0).empty());
        EXPECT_EQ(field(0, E::c), 2u) << "6 masked to 0..3 in the record";
        EXPECT_EQ(read_u32(G::music_slots + 8), 0x55u);
    });
}

TEST_F(TimeLine, AMusicStartLooksUpItsSequencesBankAndBlock) {
    with_data([&] {
        set_events({{E::music_start, 0, 5, 90, 1}});
        write_u32(G::sequence_bank, 0x12340056);
        const std::vector<RecordedCall> calls = calls_at(0);
        // Fatal, because the lines below index the first three calls; the exact count is checked
        // at the end.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].name, "ovl2_func_800A001C");
        EXPECT_EQ(calls[0].a[0], default_sequence(5));
        EXPECT_EQ(calls[1].name, "func_8005B468");
        EXPECT_EQ(calls[1].a[0], default_sequence(5));
        EXPECT_EQ(calls[2].name, "func_800847E8");
        EXPECT_EQ(first(calls[2], 2), (std::vector<std::uint32_t>{default_bank(5), default_sequence(5)}));
        EXPECT_EQ(calls[2].a[3], 0u);
        // No bank is installed in this world: the start fails and the slot stays free.
        EXPECT_EQ(read_u32(G::music_slots + 4), G::free_slot);
        EXPECT_EQ(calls.size(), 3u) << "no volume for a start that failed";
    });
}

TEST_F(TimeLine, StopsOnFreeSlotsDoNothing) {
    with_data([&] {
        // The two types treat a slot differently: a music slot is masked, 5 & 3 = 1, while a sound
        // slot has to be in range already, as the SoundSlot4 case shows.
        set_events({{E::music_stop, 0, 5}, {E::sound_stop, 0, 1}});
        EXPECT_TRUE(calls_at(0).empty());
        EXPECT_EQ(field(0, E::a), 1u) << "5 masked in the record";
        EXPECT_EQ(index(), 2u);
    });
}

TEST_F(TimeLine, StopsOnSlotsInUseCallTheirServicesAndFreeTheSlots) {
    with_data([&] {
        set_events({{E::music_stop, 0, 6}, {E::sound_stop, 0, 3}});
        // Music slot 6 masks to 2, at offset 8, and sound slot 3 is at offset 12. The bank's high
        // half is filled so that the 0x56 expected below shows it is cut off before the call.
        write_u32(G::music_slots + 8, 0x77);
        write_u32(G::sound_slots + 12, 0x99);
        write_u32(G::sequence_bank, 0x12340056);
        const std::vector<RecordedCall> calls = calls_at(0);
        ASSERT_EQ(names(calls), (std::vector<std::string>{"func_8007DF44", "func_8008DC34"}));
        EXPECT_EQ(first(calls[0], 4), (std::vector<std::uint32_t>{0, 0x56, 0x77, 1}));
        EXPECT_EQ(calls[1].a[0], 0x99u);
        EXPECT_EQ(read_u32(G::music_slots + 8), G::free_slot);
        EXPECT_EQ(read_u32(G::sound_slots + 12), G::free_slot);
    });
}

TEST_F(TimeLine, TheQuietFlagSkipsSpeechAndSoundsOnly) {
    with_data([&] {
        const std::vector<Event> events = {{E::speech, 0, 42, 0x1FF}, {E::sound, 0, 2, 0, 0x30, 5}, {E::end_request, 0}};
        set_events(events);
        // Cleared beforehand so that the 1 read afterwards can only come from this run.
        write_u8(G::end_request, 0);
        EXPECT_TRUE(calls_at(0, 1).empty());
        EXPECT_EQ(read_u8(G::end_request), 1u) << "the end request ran";
        EXPECT_EQ(field(1, E::d), 5u) << "a skipped sound leaves its slot unmasked";

        // The first run moved the index past all three events, so the list is set again to bring
        // it back to 0.
        set_events(events);
        const std::vector<RecordedCall> calls = calls_at(0, 0x100);  // only the low byte counts
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, "func_8005B934");
        EXPECT_EQ(first(calls[0], 4), (std::vector<std::uint32_t>{42, 0xFF, 0, X::speech_mode}));
        EXPECT_EQ(calls[1].name, "func_8008DB88");
        // A = 2 picks the third planted id, 503; B = 0 gives the default volume; C is passed on as
        // it is.
        EXPECT_EQ(first(calls[1], 3), (std::vector<std::uint32_t>{sound_ids[2], X::default_volume, 0x30}));
        EXPECT_EQ(field(1, E::d), 1u) << "5 masked to its slot";
    });
}

TEST_F(TimeLine, TheTwoHundredthEventIsTheLastCarriedOut) {
    with_data([&] {
        std::vector<Event> events;
        // Each event stores its own number, so the bank tells which one ran last: 199 is the
        // 200th. The second run starts at index 200 and must leave event 200 alone.
        for (std::uint32_t i = 0; i < 201; ++i) events.push_back({E::sequence_bank, 0, i});
        set_events(events);
        interpret(0);
        EXPECT_EQ(index(), X::most_events);
        EXPECT_EQ(read_u32(G::sequence_bank), 199u);
        interpret(0);
        EXPECT_EQ(read_u32(G::sequence_bank), 199u) << "nothing past the 200th";
    });
}

TEST_F(TimeLine, ANodeMotionTakesItsTimeOrWaitsForTheSetUp) {
    with_data([&] {
        set_events({{E::node_motion, 0, 0x10002, 0xFFFFFFFFu, 0}, {E::node_motion, 6, 0x10002, 0xFFFFFFFFu, 24}});
        // With no motion running, the new one must take entry 0, which the checks at the end read.
        for (std::uint32_t i = 0; i < M::count; ++i) write_u8(M::at(i) + M::running, 0);
        EXPECT_TRUE(calls_at(4).empty()) << "C = 0 does nothing at run time";
        const std::vector<RecordedCall> added = calls_at(6);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].name, "ovl2_func_8009FBB0");
        EXPECT_EQ(added[0].a[0], 2u) << "the low half of A";
        // 0xFFFFFFFF converted as unsigned rounds to 4294967296 in a float; a signed conversion
        // would give -1.
        EXPECT_EQ(std::bit_cast<float>(added[0].a[1]), 4294967296.0f) << "B unsigned";
        EXPECT_EQ(std::bit_cast<float>(added[0].a[2]), progress);
        // The end of the motion as a share of the whole cutscene: frame 6 plus C = 24 is 30, over
        // 2 * 50 = 100 frames, about 0.3.
        EXPECT_EQ(std::bit_cast<float>(added[0].a[3]), 30.0f / (length * rate));
        EXPECT_EQ(read_u8(M::at(0) + M::running), 1u);
        EXPECT_EQ(read_u16(M::at(0) + M::actor), 2u);
    });
}

TEST_F(TimeLine, ACameraCutReturnsItsSlotAndEmptiesThreeFrames) {
    with_data([&] {
        // Slots above 5 stop the run, so 0x304 is accepted only because its low byte, 4, is taken
        // first. The run is handed slot 1, so the 4 must come from the event.
        set_events({{E::camera_cut, 0, 0x304}});
        write_u8(G::first_frames, 0);
        calls_at(0);
        EXPECT_EQ(camera_, 4u) << "the low byte of A";
        EXPECT_EQ(read_u8(G::first_frames), 3u);
        set_events({});
        EXPECT_EQ(interpret(0, 5), 5u) << "without a cut the slot comes back";
    });
}

TEST_F(TimeLine, SwitchesAndTheEndRequest) {
    with_data([&] {
        // Each value tells one width from another: 0x10007 keeps its low half, 7; 0x100 has a zero
        // low byte and still sets the pass to 1, so the whole word is tested; the bank is stored
        // in full.
        set_events({{E::end_request, 0}, {E::model_name_switch, 0, 0x10007}, {E::fourth_pass, 0, 0x100}, {E::sequence_bank, 0, 0xABCD1234}});
        write_u8(G::end_request, 0);
        calls_at(0);
        EXPECT_EQ(read_u8(G::end_request), 1u);
        EXPECT_EQ(read_u16(G::model_name_switch), 7u);
        EXPECT_EQ(read_u8(G::fourth_pass), 1u) << "any non-zero A";
        EXPECT_EQ(read_u32(G::sequence_bank), 0xABCD1234u);
    });
}

TEST_F(TimeLine, AnAnimationSpeedIsNeverNegative) {
    with_data([&] {
        set_events({{E::animation_speed, 0, 1, 0xFFFFFFFFu}});
        calls_at(0);
        // That is 536870912; read as signed, B would give -0.125.
        EXPECT_EQ(read_float(actor(1) + S::animation_speed), 4294967296.0f / speed_divisor);
    });
}

TEST_F(TimeLine, ShowAndHide) {
    with_data([&] {
        set_events({{E::hide_actor, 0, 2}, {E::show_actor, 0, 0}});
        // Actor 0 starts hidden so that showing it is visible. The one call expected below carries
        // actor 2, so it belongs to the hiding; showing makes none.
        write_u8(actor(0) + S::hidden, 1);
        const std::vector<RecordedCall> calls = calls_at(0);
        EXPECT_EQ(read_u8(actor(2) + S::hidden), 1u);
        EXPECT_EQ(read_u8(actor(0) + S::hidden), 0u);
        ASSERT_EQ(names(calls), (std::vector<std::string>{"ovl2_func_8009FF10"}));
        EXPECT_EQ(calls[0].a[0], 2u);
    });
}

TEST_F(TimeLine, TheServicesOfTheOtherTypes) {
    with_data([&] {
        // Type 20 ends the children of a task list this world has not made:
        // the played cutscenes carry it out.
        set_events({{E::sound_command, 0, 0x1203, 0x50064}, {E::terrain_point, 0, 0xFFFFFFFFu, 300},
                    {E::scripted_effects, 0, 7}, {E::effect, 0, 0x102, 0x305}});
        // The effect is a task of the task system, made by its own inits.
        call(func_80035930);
        // Both inits run before calls_at starts recording, so their own calls stay out of the four
        // expected ones.
        call(func_80037124);
        const std::vector<RecordedCall> calls = calls_at(0);
        ASSERT_EQ(names(calls),
                  (std::vector<std::string>{"func_8008D91C", "func_8003CB48", "ovl2_func_8009BC50", "ovl2_func_8009D73C"}));
        // Only the low parts reach the service: 0x1203 gives 3 and 0x50064 gives 0x64. The effect
        // event likewise passes 2 and 5 from 0x102 and 0x305.
        EXPECT_EQ(first(calls[0], 3), (std::vector<std::uint32_t>{3, 0x64, X::command_value}));
        EXPECT_EQ(calls[1].f12, 4294967296.0f) << "A unsigned";
        EXPECT_EQ(calls[2].a[0], data_ + CutsceneData::event_at(2)) << "the event record itself";
        EXPECT_EQ(first(calls[3], 4), (std::vector<std::uint32_t>{2, 5, 0, 0}));
    });
}

TEST_F(TimeLine, ShotsNeedAModelAndAKindUpTo14) {
    with_data([&] {
        // Kind 13 is allowed but finds no model, since the instance is cleared below; kind 15 is
        // over the limit. Both still count as carried out, hence index 2.
        set_events({{E::actor_shots, 0, 1, 13, 0, 9}, {E::actor_shots, 0, 1, 15, 0, 9}});
        write_u32(actor(1) + S::instance, 0);
        EXPECT_TRUE(calls_at(0).empty());
        EXPECT_EQ(index(), 2u);
    });
}

TEST_F(TimeLine, ActorEventsPastTheArrayDoNothing) {
    with_data([&] {
        const std::uint32_t states = read_u32(G::actor_states);
        // The copy takes in two entries beyond the three actors, just where events for actors 3
        // and 4 would write.
        const Bytes before = read_bytes(states, S::size * (actors + 2));
        set_events({{E::actor_effect, 0, actors, 0, 0}, {E::show_actor, 0, actors}, {E::hide_actor, 0, actors},
                    {E::actor_shots, 0, actors + 1, 13}, {E::node_motion, 0, actors, 5, 3}, {E::animation_speed, 0, 0xFFFFFFFFu, 7}});
        EXPECT_TRUE(calls_at(0).empty());
        EXPECT_TRUE(stand_ins.log().empty());
        EXPECT_EQ(index(), 6u);
        EXPECT_EQ(read_bytes(states, S::size * (actors + 2)), before) << "nothing written past the array";
    });
}

// One stopping case: the test's name suffix, the event that must stop the run and the text the
// stop must give.
struct Unbounded {
    const char* name;
    Event event;
    const char* message;
};

class TimeLineDeathTest : public TimeLine, public ::testing::WithParamInterface<Unbounded> {};

TEST_P(TimeLineDeathTest, AnUnboundedSlotOrEntryStopsNamingTheEvent) {
    const Unbounded& u = GetParam();
    expect_stop(
        [&] {
            data_ = load(1, 0);
            // A music start on a slot in use does nothing, so the SequenceEntry94 case needs a
            // free slot for its start to be carried out at all.
            for (std::uint32_t s = 0; s < G::slot_count; ++s) write_u32(G::music_slots + 4 * s, G::free_slot);
            // A harmless event comes first, so the stop has to name event 1 and a message that
            // always said 0 would not pass.
            set_events({{E::sequence_bank, 0, 1}, u.event});
            interpret(0);
        },
        u.message);
}

// Each value is the first one out of range: camera slots end at 5, sound slots at 3 and sequence
// entries at 93.
INSTANTIATE_TEST_SUITE_P(
    Cutscene, TimeLineDeathTest,
    ::testing::Values(Unbounded{"CameraSlot6", {E::camera_cut, 0, 6}, "ovl2_func_80099980: camera slot above 5: 6, event 0x00000001"},
                      Unbounded{"SoundSlot4", {E::sound_stop, 0, 4}, "ovl2_func_80099980: sound slot above 3: 4, event 0x00000001"},
                      Unbounded{"SequenceEntry94", {E::music_start, 0, 94}, "ovl2_func_80099980: sequence entry past the table's 94: 94, event 0x00000001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeLine, TheSetUpPassPosesTheMotionsDueAtOnceOfKinds2_15And16) {
    with_data([&] {
        // Only the first and last events qualify. The second's actor 1 is of kind 3, the third is
        // due at frame 1, and the fourth has a time, C = 4, which leaves it to the interpreter.
        set_events({{E::node_motion, 0, 0, 0xFFFFFFFFu, 0}, {E::node_motion, 0, 1, 3, 0}, {E::node_motion, 1, 2, 3, 0},
                    {E::node_motion, 0, 2, 3, 4}, {E::node_motion, 0, 2, 12, 0}});
        write_u32(G::loaded_data, data_);
        // Models without named parts: the look-ups find none.
        const std::uint32_t kinds[actors] = {15, 3, 2};
        for (std::uint32_t k = 0; k < actors; ++k) {
            write_u8(actor(k) + S::kind, static_cast<std::uint8_t>(kinds[k]));
            write_u32(actor(k) + S::instance, fake_instance);
        }
        // All three actors share one instance, so a single model without a part name table serves
        // every look-up.
        write_u32(fake_instance + ModelInstance::model, fake_model);
        write_u32(fake_model + ModelRecord::part_names, 0);
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call(ovl2_func_8009B4BC);
        recorder.trace(false);
        EXPECT_EQ(recorder.named({"func_80050C98"}).size(), 4u) << "two parts for each of the two motions";
        const auto posed = recorder.named({"ovl2_func_8009FC28"});
        ASSERT_EQ(posed.size(), 2u);
        EXPECT_EQ(std::bit_cast<float>(posed[0].stack[0]), 4294967296.0f) << "kind 15's value, unsigned";
        EXPECT_EQ(std::bit_cast<float>(posed[1].stack[0]), 12.0f) << "kind 2's";
        EXPECT_EQ(posed[0].a[0], 0u) << "no part found";

        // Without its model an actor has nothing to pose.
        write_u32(actor(0) + S::instance, 0);
        write_u32(actor(2) + S::instance, 0);
        // The recorder still holds the first pass's two posings, which would otherwise be found
        // again below.
        recorder.calls.clear();
        recorder.trace(true);
        call(ovl2_func_8009B4BC);
        recorder.trace(false);
        EXPECT_TRUE(recorder.named({"ovl2_func_8009FC28"}).empty());
    });
}

}  // namespace
