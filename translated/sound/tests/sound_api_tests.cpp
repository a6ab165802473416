// The sound API's entry points: their defaults before start-up, the lock
// they hold against the frame function on another game thread, the bus
// fades with their class selectors, the idle test, and the entries without
// the locked pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/game_hooks.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "music/tests/music_bank_writer.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "records/music.h"
#include "sound/sound_api.h"
#include "sound/sound_mix.h"
#include "sound/sound_positional.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "vantor/os_routines.h"

using namespace translated::records;
using sound_test::Cmd;

namespace {

// Handle 0 is valid, the first song gets it, so failure must be tested against this value and not
// against zero.
constexpr std::uint32_t none = 0xFFFFFFFFu;
// Everything the engine, the tests' data and their stack use.
constexpr std::uint32_t used_begin = 0x80000000u, used_end = 0x80800000u;

// v0_of is made public because the fade table's lambdas call it through a SoundApi reference, and
// a derived test class cannot reach a protected member that way.
class SoundApi : public sound_test::SoundTest {
public:
    using SoundCalls::v0_of;

protected:
    // Copies the whole 8 MB, so comparing two snapshots finds a write at any address and not only
    // in the records a test thought of.
    std::vector<std::uint8_t> snapshot() {
        std::vector<std::uint8_t> bytes(used_end - used_begin);
        std::memcpy(bytes.data(), mips::host_address(rdram, mips::addr(used_begin)), bytes.size());
        return bytes;
    }
    std::uint32_t bus_u32(std::uint32_t bus, std::uint32_t field) { return read_u32(MixBusRecord::at(bus) + field); }
    std::uint32_t bus_u8(std::uint32_t bus, std::uint32_t field) { return read_u8(MixBusRecord::at(bus) + field); }
    // Every bus at `level`, the classes as given, no fade and no end action.
    void plant_buses(std::uint32_t level, std::initializer_list<std::uint32_t> classes) {
        // Buses past the given list get class 4, which no class selector names, so only the listed
        // buses can answer to one.
        std::vector<std::uint32_t> c(classes);
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
            // The whole record is cleared first, because the levels, the class and the end action
            // written next lie inside it.
            for (std::uint32_t f = 0; f < MixBusRecord::size; f += 4) write_u32(MixBusRecord::at(b) + f, 0);
            write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, level);
            write_u32(MixBusRecord::at(b) + MixBusRecord::level_b, level);
            write_u8(MixBusRecord::at(b) + MixBusRecord::bus_class, b < c.size() ? c[b] : 4);
            // 0x55 is a mark: if it is still there after a fade, the fade did not set an end
            // action.
            write_u8(MixBusRecord::at(b) + MixBusRecord::end_action, 0x55);
        }
    }
    // A song of one long note started through a music bank: its handle.
    std::uint32_t start_song() {
        constexpr std::uint32_t file = 0x80520000u, sequence_at = 0x80570000u, pool = 0x80580000u;
        // The bank's id 4 and the program set's id 3 are the numbers the song is started with
        // below, so they have to change together.
        bank_test::BankSpec bank{.id = 4, .melodic = {{90, 40, 4, 0, 1}}};
        bank_test::ProgramSetSpec set{.id = 3};
        set.presets[0] = {1, 100, 64, 0, 0};
        bank.program_sets = {set};
        bank_test::lay_bank_file(rdram, file, {bank});
        music_test::Sequence sequence;
        // The note lasts 5000 and the track ends at 10000, so the song does not finish by itself
        // while a test runs a few ticks.
        sequence.track(0, {music_test::play(0, sequence.pattern({{music_test::note(0, 60, 100, 5000), music_test::end_of_stream()}})),
                           music_test::end_at(10000)});
        const std::vector<std::uint8_t> bytes = sequence.bytes();
        for (std::uint32_t k = 0; k < bytes.size(); ++k) write_u8(sequence_at + k, bytes[k]);
        v0_of(func_8007DBF8, {});
        // The bank names no pool object and no sample.
        bank_test::lay_pool(rdram, pool, {{}, {}, {}, {}});
        // The install must answer 1 before the song can find its bank. A failed check here does
        // not stop the helper, so callers also check the handle it returns.
        EXPECT_EQ(v0_of(func_80084290, {file, 4, 0x80600000u, pool}, {pool}), 1u);
        return v0_of(func_800847E8, {4, 3, sequence_at, 0});
    }
    std::uint32_t player_free(std::uint32_t n) { return read_u8(MusicPlayer::at(n) + MusicPlayer::free); }

    // An effect 9 of sound 90 whose voice waits until stopped.
    void plant_effect() {
        reset_voices();
        // Without the endless wait the voice could end by itself and its handle would vanish
        // before a test looks it up.
        program(90, {sound_test::wait_ms(SoundMacros::wait_forever), sound_test::end_macro()});
        // 9 is the id that callers pass to start the effect, and 90 is the macro it runs.
        effects(1, {{9, 90, 8, 50, 100, 64, 60}});
    }
};

// What one entry point is called with and answers before start-up: v0's
// default, or nothing to compare for an entry without a result.
struct Entry {
    const char* name;
    GeneratedFunction* fn;
    // args go into the registers from a0 on and stack into the words after them, as the calling
    // convention wants.
    std::vector<std::uint32_t> args, stack;
    bool result;
    std::uint32_t fallback;
};

TEST_F(SoundApi, BeforeStartUpEveryLockedEntryAnswersItsDefaultAndTouchesNothing) {
    // The address lies inside the range the snapshots cover, so a write through any of these
    // pointers would show.
    constexpr std::uint32_t data = 0x80480000u;
    const Entry entries[] = {
        {"fade level A", func_8008D91C, {0x40, 100, 0xFC}, {}, false, 0},
        {"fade the master buses", func_8008D988, {0x40, 100, 1, 1}, {}, false, 0},
        {"fade level B", func_8008DA34, {0x40, 100, 3}, {}, false, 0},
        {"start an effect", func_8008DB88, {9, 100, 64}, {}, true, none},
        {"release a sound", func_8008DC34, {1}, {}, true, none},
        {"bend a sound", func_8008DD50, {1, 0x2000}, {}, true, none},
        {"a sound's volume", func_8008DE18, {1, 100}, {}, true, none},
        {"a sound's bus", func_8008DE7C, {9, 5}, {}, false, 0},
        {"stop all", func_8008DA98, {}, {}, false, 0},
        {"make the delay effect", func_8008DF84, {data}, {}, false, 0},
        {"release the delay effect", func_8008DFAC, {}, {}, false, 0},
        {"install a bank", func_80084290, {data, 1, data, data}, {data}, true, 0},
        {"remove a bank", func_80084624, {}, {}, true, 0},
        {"start a song", func_800847E8, {1, 1, data, 0}, {}, true, none},
        {"start a song, lock held", func_80084914, {1, 1, data, 0}, {1}, true, none},
        {"start an emitter", func_800864BC, {0, data, data, 0}, {0, 0, 9, 100, 100}, true, none},
        {"start a keyed emitter", func_800866C0, {0, data, data, 0}, {0, 0, 9, 1, 100, 100}, true, none},
        {"stop an emitter", func_800868BC, {data}, {}, true, 0},
        {"move an emitter", func_80086958, {data, data, data, 100}, {}, true, 0},
        {"an emitter's handle", func_80086458, {data}, {}, true, none},
        {"whether an emitter is registered", func_80086434, {data}, {}, true, 0},
        {"add a listener", func_80086074, {data, data, data, data}, {data, 0, 0, 0, 0, 127}, true, 0},
        {"update a listener", func_80086234, {data, data, data, data}, {data, 127}, true, 0},
        {"remove a listener", func_800863B8, {data}, {}, true, 0},
        {"fade a song", func_8007DF44, {0x40, 100, 0, 1}, {}, false, 0},
        {"stop a song", func_8007DC6C, {0}, {}, false, 0},
        {"play a song", func_8007DCF4, {0}, {}, false, 0},
        {"mask a song's tracks", func_8007DD38, {0, 1, 2}, {}, false, 0},
        {"change the music", func_8007E0F8, {data, data}, {}, false, 0},
        {"whether a song is allocated", func_8007DED4, {0}, {}, true, 0},
    };
    // From here each entry must turn back before it takes the lock or follows a pointer.
    write_u8(AudioDriver::initialised, 0);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        // Registers are 64 bits wide and hold 32-bit values sign-extended, so 0x80480000 has to go
        // in as 0xFFFFFFFF80480000.
        for (std::size_t a = 0; a < e.args.size(); ++a) ctx.r[mips::a0 + static_cast<int>(a)] = mips::sx32(e.args[a]);
        std::size_t k = 0;
        for (const std::uint32_t w : e.stack) set_stack_arg(k++, w);
        // The snapshot comes after the stack arguments are written, because they lie in RDRAM too
        // and would count as a change.
        const std::vector<std::uint8_t> before = snapshot();
        const mips::gpr sp = ctx.r[mips::sp];
        // 0x1234 is no entry's default, so an entry that returns without setting v0 is caught.
        ctx.r[mips::v0] = 0x1234;
        call(e.fn);
        if (e.result) {
            EXPECT_EQ(v0(), e.fallback);
        }
        EXPECT_EQ(ctx.r[mips::sp], sp);
        EXPECT_TRUE(snapshot() == before) << "RDRAM changed";
    }
    // The idle test answers 1 here, where the table's entries give 0 or none, so a caller waiting
    // for silence is not held up before start-up.
    EXPECT_EQ(v0_of(func_8008DAE0, {}), 1u) << "not initialised is idle";
}

TEST_F(SoundApi, AnEntryOnASecondGameThreadWaitsWhileTheFrameHoldsTheLock) {
    plant_effect();
    // Priority 20 is above the frame thread's 10, so the caller runs as soon as it is started.
    // Only the lock can stop it before it logs its effect.
    const std::int32_t caller = make(2, 20, [&] {
        log("entry called");
        const std::uint32_t handle = v0_of(func_8008DB88, {9, 100, 64});
        log(handle != none ? "entry started its effect" : "entry failed");
        end_or_finish();
    });
    start(make(1, 10, [&] {
        call(func_80081458);
        // The frame function takes the token itself for its whole body.
        call(func_80081408);
        set_args({static_cast<std::uint32_t>(caller)});
        call(osStartThread_vantor);
        log("frame gives the token back");
        // Giving the token back wakes the higher thread at once, which is why its effect line
        // stands before "frame done".
        call(func_80081430);
        log("frame done");
        finish();
    }));
    // The trace is read only after both threads have run, so a deadlock fails here instead of
    // leaving a half-filled trace to compare.
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"entry called", "frame gives the token back", "entry started its effect",
                                               "frame done"}));
}

TEST_F(SoundApi, LockedEntriesPassTheEnginesAnswersWithArgumentsNarrowed) {
    run([&] {
        plant_effect();
        // Only the low 16 bits name the effect, the low 8 the volume and pan.
        const std::uint32_t handle = v0_of(func_8008DB88, {0x30009, 0x164, 0x140});
        ASSERT_NE(handle, none);
        // The query answers the handle itself while its sound exists and none otherwise.
        EXPECT_EQ(v0_of(func_8008DBFC, {handle}), handle);
        // The low byte of the voice id is the slot, which leads to the record holding the volume
        // as it arrived.
        const std::uint32_t slot = v0_of(func_8008AA04, {handle}) & 0xFF;
        EXPECT_EQ(read_u8(SoundVoiceRecord::at(slot) + SoundVoiceRecord::start_volume), 0x64u);
        EXPECT_EQ(v0_of(func_8008DD50, {handle, 0x12000}), 0u);
        EXPECT_EQ(v0_of(func_8008DE18, {handle, 0x150}), 0u);
        EXPECT_EQ(v0_of(func_8008DC34, {handle}), 0u);
        // 12345 was never issued. The same entries that answered 0 for a live handle must now pass
        // on the engine's failure.
        EXPECT_EQ(v0_of(func_8008DC34, {12345}), none);
        EXPECT_EQ(v0_of(func_8008DD50, {12345, 0}), none);
        EXPECT_EQ(v0_of(func_8008DE18, {12345, 0}), none);
        EXPECT_EQ(v0_of(func_8008DBFC, {12345}), none);
        // The failed calls count here as well: an early return that kept the lock would leave the
        // nesting above 0.
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 0u) << "every lock given back";
    });
}

// The fade rows: a call and what it leaves in the buses it names.
struct FadeCase {
    const char* what;
    std::function<void(SoundApi&)> call;
    std::vector<std::uint32_t> buses;  // faded
    // Level A and level B share one layout from this field on: the level, its target at +4, the
    // step at +8 and the remaining time at +0xC.
    std::uint32_t field;               // the level's first field
    // Signed, because a fade down has a negative step for each millisecond.
    std::int32_t step;
    // The count is in 1/256 ms, so 100 ms is 25600. The handle and action are compared for level A
    // only.
    std::uint32_t count, target, handle, action;
};

TEST_F(SoundApi, FadesSetTargetStepAndCountOfTheBusesTheyName) {
    // Levels carry 16 fraction bits, so 0x7F0000 is 127 and an argument of 0x40 becomes 0x400000.
    constexpr std::uint32_t level = 0x7F0000, A = MixBusRecord::level_a, B = MixBusRecord::level_b;
    // The step is the distance divided by the milliseconds, rounded toward zero: -0x7F0000 / 100
    // is -83230. A class selector sets no end action, so the handle becomes none and the mark 0x55
    // stays, whatever was passed. Times are cut to 16 bits: 0x10000 becomes 0 and then counts as 1
    // ms. The master entry looks at the low byte of its switches, so 0x100 leaves bus 21 alone and
    // only bus 22 fades.
    const FadeCase cases[] = {
        {"one bus over 100 ms", [](SoundApi& t) { t.v0_of(func_8008376C, {0, 100, 5, 1}, {0x77}); }, {5}, A,
         -0x7F0000 / 100, 100 << 8, 0, 0x77, 1},
        {"time 0 counts as 1 ms", [](SoundApi& t) { t.v0_of(func_8008376C, {0x40, 0, 6, 2}, {0x78}); }, {6}, A,
         0x400000 - 0x7F0000, 1 << 8, 0x400000, 0x78, 2},
        {"to the present level", [](SoundApi& t) { t.v0_of(func_8008376C, {0x7F, 50, 7, 1}, {0x79}); }, {7}, A, 0,
         50 << 8, 0x7F0000, 0x79, 1},
        {"classes 2 and 3", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFC, 3}, {0x7A}); }, {2, 3, 6, 7}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"class 2", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFA, 3}, {0}); }, {2, 6}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"class 3", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFB, 3}, {0}); }, {3, 7}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"class 0", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFD, 3}, {0}); }, {0, 4}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"class 1", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFE, 3}, {0}); }, {1, 5}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"classes 0 and 1", [](SoundApi& t) { t.v0_of(func_8008376C, {0x10, 200, 0xFF, 3}, {0}); }, {0, 1, 4, 5}, A,
         (0x100000 - 0x7F0000) / 200, 200 << 8, 0x100000, none, 0x55},
        {"level B of one bus", [](SoundApi& t) { t.v0_of(func_80083A38, {0x20, 30, 9}); }, {9}, B,
         (0x200000 - 0x7F0000) / 30, 30 << 8, 0x200000, 0, 0x55},
        {"level B of classes 2 and 3", [](SoundApi& t) { t.v0_of(func_80083A38, {0x20, 0x10000, 0xFC}); }, {2, 3, 6, 7}, B,
         0x200000 - 0x7F0000, 1 << 8, 0x200000, 0, 0x55},
        {"the locked level A entry", [](SoundApi& t) { t.v0_of(func_8008D91C, {0x120, 0x10064, 0x105}); }, {5}, A,
         (0x200000 - 0x7F0000) / 100, 100 << 8, 0x200000, 0, 0},
        {"the locked level B entry", [](SoundApi& t) { t.v0_of(func_8008DA34, {0x20, 100, 0xFB}); }, {3, 7}, B,
         (0x200000 - 0x7F0000) / 100, 100 << 8, 0x200000, 0, 0x55},
        {"the master buses", [](SoundApi& t) { t.v0_of(func_8008D988, {0, 10, 0x100, 1}); }, {22}, A, -0x7F0000 / 10,
         10 << 8, 0, 0, 0},
        {"both master buses", [](SoundApi& t) { t.v0_of(func_8008D988, {0, 10, 1, 1}); }, {21, 22}, A, -0x7F0000 / 10,
         10 << 8, 0, 0, 0},
    };
    run([&] {
        for (const FadeCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Buses 0 to 7 carry classes 0 to 3 twice, so a selector must find both buses of its
            // class: class 2 is buses 2 and 6. Planting anew for each case removes the previous
            // fade.
            plant_buses(level, {0, 1, 2, 3, 0, 1, 2, 3});
            c.call(*this);
            for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
                const bool faded = std::find(c.buses.begin(), c.buses.end(), b) != c.buses.end();
                SCOPED_TRACE("bus " + std::to_string(b));
                // Every bus is checked, so a fade that reaches one it does not name shows as a
                // count other than 0.
                EXPECT_EQ(bus_u32(b, c.field + 0xC), faded ? c.count : 0u);
                if (!faded) continue;
                EXPECT_EQ(bus_u32(b, c.field + 0x4), c.target);
                EXPECT_EQ(static_cast<std::int32_t>(bus_u32(b, c.field + 0x8)), c.step);
                EXPECT_EQ(bus_u32(b, c.field), level) << "the level itself moves only as the ticks run";
                if (c.field == A) {
                    EXPECT_EQ(bus_u32(b, MixBusRecord::end_handle), c.handle);
                    EXPECT_EQ(bus_u8(b, MixBusRecord::end_action), c.action);
                }
            }
        }
    });
}

TEST_F(SoundApi, AFadeOfNoMixBusIsSkippedWithOneMessage) {
    run([&] {
        plant_buses(0x7F0000, {});
        // The handle argument is written before the snapshot, so it does not count as a change
        // made by the calls.
        set_stack_arg(0, 5);
        const std::vector<std::uint8_t> before = snapshot();
        testing::internal::CaptureStderr();
        // 0x20 is the first number past the last bus, and 0xF9 is the last one before the
        // selectors begin at 0xFA.
        v0_of(func_8008376C, {0, 100, 0x20, 1});
        v0_of(func_80083A38, {0, 100, 0xF9});
        // The second bad bus given to the same routine must stay silent, so a call repeated every
        // frame cannot flood the output.
        v0_of(func_80083A38, {0, 100, 0x40});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[aesk] func_8008376C: bus 32 is no mix bus (0-31 or 0xFA-0xFF); the fade is skipped"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("[aesk] func_80083A38: bus 249 is no mix bus"), std::string::npos) << err;
        EXPECT_EQ(err.find("bus 64"), std::string::npos) << "one message a routine";
        std::vector<std::uint8_t> after = snapshot();
        // Only the stack below the caller's frame was written.
        const std::uint32_t stack_from = mips::lo32(ctx.r[mips::sp]) - 64 - used_begin;
        std::fill(after.begin() + stack_from, after.begin() + stack_from + 64, 0);
        std::vector<std::uint8_t> expected = before;
        std::fill(expected.begin() + stack_from, expected.begin() + stack_from + 64, 0);
        // The first differing byte is located so that a failure can print its address.
        const auto differs = std::mismatch(after.begin(), after.end(), expected.begin());
        EXPECT_TRUE(differs.first == after.end())
            << std::hex << "first change at 0x" << used_begin + (differs.first - after.begin());
    });
}

TEST_F(SoundApi, AFadeRunsOutOnTheTicksAndEndsAtItsTarget) {
    run([&] {
        plant_buses(0x7F0000, {});
        // A time of 0 counts as 1 ms, so the step is the whole distance, -0x400000. Five such
        // steps would fall far below the target, so the tick has to stop at 0x3F0000 exactly.
        v0_of(func_8008376C, {0x3F, 0, 4, 0}, {0});
        v0_of(func_8008376C, {0x7F, 10, 5, 0}, {0});
        // One tick of 5 ms: the 1 ms fade ends, the 10 ms fade to the present
        // level stays where it is.
        write_u32(SoundVoices::frame_step, 5 << 8);
        call(func_800828A8);
        EXPECT_EQ(bus_u32(4, MixBusRecord::level_a), 0x3F0000u);
        EXPECT_EQ(bus_u32(4, MixBusRecord::level_a_remaining), 0u);
        EXPECT_EQ(bus_u32(5, MixBusRecord::level_a), 0x7F0000u);
        // Half of the 10 ms is left. The time runs down even though the step is 0 and the level
        // does not move.
        EXPECT_EQ(bus_u32(5, MixBusRecord::level_a_remaining), 5u << 8);
        call(func_800828A8);
        EXPECT_EQ(bus_u32(5, MixBusRecord::level_a_remaining), 0u);
    });
}

TEST_F(SoundApi, AFadeToThePresentLevelStillRunsItsEndAction) {
    run([&] {
        plant_effect();
        const std::uint32_t handle = start_song();
        ASSERT_EQ(handle, 0u);
        // The song's own bus is faded, read from its player record, since its number is not fixed
        // here.
        const std::uint32_t bus = read_u8(MusicPlayer::at(0) + MusicPlayer::own_bus);
        // The present level is made equal to the target, 0x40 << 16, so the rate comes out as 0
        // and only the time can end the fade.
        write_u32(MixBusRecord::at(bus) + MixBusRecord::level_a, 0x400000);
        v0_of(func_8008376C, {0x40, 10, bus, 1}, {handle});
        EXPECT_EQ(bus_u32(bus, MixBusRecord::level_a_rate), 0u);
        write_u32(SoundVoices::frame_step, 5 << 8);
        call(func_800828A8);
        // After 5 of the 10 ms the song must still hold its player; a fade treated as done at once
        // would already have stopped it.
        EXPECT_EQ(player_free(0), 0u);
        call(func_800828A8);
        EXPECT_EQ(player_free(0), 1u) << "the stop ran at the fade's end";
        EXPECT_EQ(bus_u32(bus, MixBusRecord::level_a), 0x400000u);
    });
}

TEST_F(SoundApi, StopAllEndsEveryPlayerEmitterAndVoice) {
    constexpr std::uint32_t emitter = 0x80490000u;
    run([&] {
        plant_effect();
        const std::uint32_t song = start_song();
        ASSERT_NE(song, none);
        const std::uint32_t effect = v0_of(func_8008DB88, {9, 100, 64});
        ASSERT_NE(effect, none);
        // The emitter is planted by hand as registered but without a sounding voice, so stop all
        // must unlink it even when it has no handle to stop.
        write_u32(emitter + SoundEmitter::flags, SoundEmitter::flag_registered);
        write_u32(emitter + SoundEmitter::handle, none);
        write_u32(PositionalSound::emitters, emitter);
        v0_of(func_8008DA98, {});
        EXPECT_EQ(player_free(0), 1u);
        EXPECT_EQ(read_u32(PositionalSound::emitters), 0u);
        // The effect's macro waits forever, so only stop all can have ended it.
        EXPECT_EQ(v0_of(func_8008DBFC, {effect}), none);
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 0u);
    });
}

TEST_F(SoundApi, TheBusOfASoundDefinition) {
    run([&] {
        plant_effect();
        // Bus 5 starts in class 1 here, which makes the change to class 3 below visible.
        plant_buses(0x7F0000, {0, 1, 2, 3, 0, 1, 2, 3});
        const std::uint32_t entry = v0_of(func_80089970, {9});
        // Cut to 16 and 8 bits the arguments are effect 9 and bus 5. The call writes the bus into
        // the effect's table entry and also moves that bus into class 3.
        v0_of(func_8008DE7C, {0x10009, 0x105});
        EXPECT_EQ(read_u8(entry + EffectEntry::start_argument), 5u);
        EXPECT_EQ(bus_u8(5, MixBusRecord::bus_class), 3u);
        // 0xFE stands for bus 31 and is not masked, which would give 30. Both buses must keep
        // class 4.
        v0_of(func_8008DE7C, {9, 0xFE});
        EXPECT_EQ(read_u8(entry + EffectEntry::start_argument), 31u);
        EXPECT_EQ(bus_u8(30, MixBusRecord::bus_class), 4u);
        EXPECT_EQ(bus_u8(31, MixBusRecord::bus_class), 4u) << "no class change";
        v0_of(func_8008DE7C, {77, 5});
        EXPECT_EQ(read_u8(entry + EffectEntry::start_argument), 31u) << "an id no table holds changes nothing";
        // The effect's next voice starts on the bus.
        v0_of(func_8008DE7C, {9, 12});
        // The bus is copied into the voice when it starts, so it takes a new start to see the
        // change.
        const std::uint32_t handle = v0_of(func_8008DB88, {9, 100, 64});
        const std::uint32_t slot = v0_of(func_8008AA04, {handle}) & 0xFF;
        EXPECT_EQ(read_u8(SoundVoiceRecord::at(slot) + SoundVoiceRecord::start_argument), 12u);
    });
}

TEST_F(SoundApi, TheSoundScriptVariablesSwapByTheLowFourBitsOfTheIndex) {
    // 17 and 0x2F reach variables 1 and 15 through their low four bits. The second row meets the
    // 0x1234 that the first one left in variable 1.
    const struct {
        std::uint32_t index, value, variable;
    } cases[] = {{1, 0x1234, 1}, {17, 0xFFFF, 1}, {0x2F, 7, 15}, {0, 0x8000, 0}};
    run([&] {
        for (std::uint32_t k = 0; k < SoundVoices::macro_global_count; ++k) write_u16(SoundVoices::macro_globals + 2 * k, 100 + k);
        // A mirror of the variables: each swap must return what the mirror holds, and the mirror
        // then takes the new value.
        std::uint32_t expected_previous[16];
        for (std::uint32_t k = 0; k < 16; ++k) expected_previous[k] = 100 + k;
        for (const auto& c : cases) {
            // The old value comes back sign-extended from 16 bits, so a stored 0x8000 would return
            // as 0xFFFF8000.
            EXPECT_EQ(v0_of(func_8008DF28, {c.index, c.value}),
                      static_cast<std::uint32_t>(static_cast<std::int16_t>(expected_previous[c.variable])))
                << c.index;
            EXPECT_EQ(read_u16(SoundVoices::macro_globals + 2 * c.variable), c.value);
            expected_previous[c.variable] = c.value;
        }
        // Variable 1 still holds the 0xFFFF of the second row. Its return equals none, so a caller
        // cannot tell it from a failure.
        EXPECT_EQ(v0_of(func_8008DF28, {1, 0}), 0xFFFFFFFFu) << "0xFFFF comes back as -1";
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 0u);
    });
    // Before start-up it swaps without the lock, whose queue may not exist.
    write_u8(AudioDriver::initialised, 0);
    // No row touched variable 3, so its planted value 103 comes back; its half-word lies at offset
    // 6.
    EXPECT_EQ(v0_of(func_8008DF28, {3, 9}), 103u);
    EXPECT_EQ(read_u16(SoundVoices::macro_globals + 6), 9u);
}

TEST_F(SoundApi, TheIdleTestYieldsThenAsksTheSwitchTheStateAndTheVoices) {
    // Static, so that the hook lambdas can use them without a capture.
    static int yields = 0;
    static bool switch_on = false;
    translated::support::GameHooks& hooks = translated::support::game_hooks();
    // The hook counts the pass and still yields, so other threads get their turn as usual.
    hooks.poll_pass = [](std::uint8_t* r, RegisterContext* c) {
        ++yields;
        translated::support::yield_in_poll(r, c);
    };
    hooks.audio_idle_switch = [](std::uint8_t*, RegisterContext* c) { c->r[mips::v0] = switch_on ? 1 : 0; };
    struct Case {
        const char* what;
        bool initialised, switch_on;
        std::vector<std::uint32_t> sounding;
        std::uint32_t idle;
    };
    // The fourth row has voices 3 and 4 sounding and still expects idle, so the switch decides
    // before any voice is looked at. Slot 31 shows that the scan reaches the end.
    const Case cases[] = {
        {"nothing sounds", true, false, {}, 1},
        {"voice 0 sounds", true, false, {0}, 0},
        {"the last voice sounds", true, false, {31}, 0},
        {"the switch is on", true, true, {3, 4}, 1},
        {"not initialised", false, false, {3}, 1},
    };
    run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // All voices are silenced first, or those of the previous case would still sound.
            for (std::uint32_t i = 0; i < 32; ++i) sounding(i, false);
            for (const std::uint32_t i : c.sounding) sounding(i, true);
            write_u8(AudioDriver::initialised, c.initialised ? 1 : 0);
            switch_on = c.switch_on;
            yields = 0;
            // 0x33 is a mark. The voice scan leaves the flag at 0, so a mark still there proves
            // that the scan was skipped.
            write_u8(AudioDriver::allocation_block, 0x33);
            EXPECT_EQ(v0_of(func_8008DAE0, {}), c.idle);
            // One yield is due in every case, even before start-up, or a loop polling for silence
            // would starve the other threads.
            EXPECT_EQ(yields, 1);
            EXPECT_EQ(read_u8(AudioDriver::allocation_block), c.initialised && !c.switch_on ? 0u : 0x33u)
                << "the scan's flag is set back";
        }
    });
    // The hooks are shared by the whole process, so the defaults must go back before another test
    // runs.
    hooks.poll_pass = translated::support::yield_in_poll;
    hooks.audio_idle_switch = translated::support::audio_scan_needed;
}

TEST_F(SoundApi, TheUnlockedSettings) {
    constexpr std::uint32_t table = 0x80480000u;
    // Every slot gets a different address, so two callbacks copied to the wrong places would show.
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k) write_u32(table + 4 * k, 0x80700000u + 0x10 * k);
    // These settings have to take effect before start-up too, unlike the locked entries.
    write_u8(AudioDriver::initialised, 0);
    v0_of(func_8008D8B0, {table});
    for (std::uint32_t k = 0; k < AudioCallbackTable::slots; ++k)
        EXPECT_EQ(read_u32(AudioDriver::callbacks + AudioCallbackTable::slot(k)), 0x80700000u + 0x10 * k) << k;
    // Only the low byte counts: 0x101 is stored as 1.
    v0_of(func_8008DA28, {0x101});
    EXPECT_EQ(read_u8(SoundVoices::mono), 1u);
    // Cleared first, so the 1 read below can only come from the call.
    write_u8(AudioDriver::feed_suspended, 0);
    v0_of(func_8008D900, {});
    EXPECT_EQ(read_u8(AudioDriver::feed_suspended), 1u);
    // 0x7FFFFFF0 lies just below the start of RDRAM. The check ends the process, so the call runs
    // in a child, and its output goes to stderr, the only stream the exit test matches.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            v0_of(func_8008D8B0, {0x7FFFFFF0u});
        },
        ::testing::ExitedWithCode(1), "func_8008D8B0: record outside RDRAM at 0x7FFFFFF0");
}

}  // namespace
