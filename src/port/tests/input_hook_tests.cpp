// Input segments, recording and replay over real RDRAM: the game's frame
// clock in its render state, controller 1's pad record where the controller
// read left it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "port/input_hook.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/render_state.h"

namespace {

namespace fs = std::filesystem;
using tollan64::InputHook;
using tollan64::InputHookSettings;
using tollan64::InputRecordEntry;

// The hook takes its time from this word in RDRAM, so a test moves time by writing it.
constexpr std::uint32_t frame_clock = translated::records::RenderState::at(translated::records::RenderState::view_stamp);
constexpr std::uint32_t pad = 0x80200000;

// The pad record as the game reads it: the buttons in two bytes at +0, then x at +2 and y at +3 as
// signed bytes.
struct Pad {
    std::uint16_t buttons;
    std::int8_t x, y;
    bool operator==(const Pad&) const = default;
};

// Writes the entries as they lie in memory. This relies on InputRecordEntry being exactly 12
// bytes; with another size the file would end in the wrong place.
void write_entries(const fs::path& file, const std::vector<InputRecordEntry>& entries) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * 12));
}

class InputHookTest : public vantor::testing::RdramTest {
protected:
    // One controller read at `clock` with the controller holding `held`;
    // returns what the game then finds in the pad record.
    Pad read(InputHook& hook, std::int32_t clock, Pad held = {0x8000, 20, -30}) {
        // Clock and pad must both be in RDRAM before the tick, which reads them there. A replay
        // overwrites the pad record in place, so the result is read back from the same bytes and
        // not taken from held.
        write_u32(frame_clock, static_cast<std::uint32_t>(clock));
        write_u16(pad, held.buttons);
        // The stick values pass through unsigned bytes and back: -30 is stored as 0xE2 and read as
        // -30 again.
        write_u8(pad + 2, static_cast<std::uint8_t>(held.x));
        write_u8(pad + 3, static_cast<std::uint8_t>(held.y));
        hook.tick(rdram, pad);
        return {read_u16(pad), static_cast<std::int8_t>(read_u8(pad + 2)), static_cast<std::int8_t>(read_u8(pad + 3))};
    }
    aesk_testing::TempFolder folder{"input_hook"};
};

TEST_F(InputHookTest, RecordingNumbersReadsByTickAndSubTick) {
    AESK_NEEDS_PROGRAM("python3", "python3");
    InputHookSettings settings;
    settings.record_prefix = (folder / "rec").string();
    InputHook hook(settings);
    // Nothing before the first missions load.
    read(hook, 50);
    testing::internal::CaptureStderr();
    hook.start_segment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[input] recording segment 0 to " + (folder / "rec_seg0.bin").string() + "\n");
    // The first clock of a segment becomes tick 0. Its first read is sub-tick 1, whereas later
    // ticks start at sub-tick 0, so 100, 100, 101 give (0, 1), (0, 2) and (1, 0). The step from
    // 101 to 103 leaves tick 2 without an entry, and 102 after 103 goes back and forces a new
    // base.
    const std::int32_t clocks[] = {100, 100, 101, 101, 101, 103, 102};
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < std::size(clocks); ++i) {
        // Buttons and x both carry the index of the read, so a lost or reordered entry can be told
        // from the output.
        read(hook, clocks[i], {static_cast<std::uint16_t>(0x100 * i), static_cast<std::int8_t>(i), -5});
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("[input] game clock reset, rebased\n"), std::string::npos);
    // A second segment goes to a file of its own.
    testing::internal::CaptureStderr();
    hook.start_segment();
    testing::internal::GetCapturedStderr();
    // The two ends of the signed byte range, to show that neither stick value changes on its way
    // to the file.
    read(hook, 7, {0x1234, -128, 127});

    // The files as Python's struct module reads them.
    const std::string script = "import struct,sys\n"
                               "for path in sys.argv[1:]:\n"
                               "  data=open(path,'rb').read()\n"
                               "  for e in struct.iter_unpack('<iHHbbH',data): print(*e)\n"
                               "  print('--')\n";
    // The format string in the script is little-endian without padding, 4 + 2 + 2 + 1 + 1 + 2 = 12
    // bytes. It fixes the layout on disk without help from the C++ struct.
    const fs::path script_file = folder / "read.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python opens it.
    std::ofstream(script_file) << script;
    const std::string command = "python3 '" + script_file.string() + "' '" + (folder / "rec_seg0.bin").string() +
                                "' '" + (folder / "rec_seg1.bin").string() + "'";
    // The hook is still alive here and has not been told to stop. Its entries must therefore reach
    // the files without waiting for its destructor.
    const aesk_testing::ShellResult reader = aesk_testing::shell_run(command);
    ASSERT_EQ(reader.exit_code, 0);
    const std::string& out = reader.output;
    EXPECT_EQ(out,
              "0 1 0 0 -5 0\n"
              "0 2 256 1 -5 0\n"
              "1 0 512 2 -5 0\n"
              "1 1 768 3 -5 0\n"
              "1 2 1024 4 -5 0\n"
              "3 0 1280 5 -5 0\n"
              // The clock went back a frame: a new base, tick 0 again.
              "0 0 1536 6 -5 0\n"
              "--\n"
              "0 1 4660 -128 127 0\n"
              "--\n");
}

TEST_F(InputHookTest, ReplayKeepsTheEntryInForceAndIsNeutralOutsideTheRecording) {
    const fs::path recording = folder / "replay.bin";
    // The entries leave gaps at (2, 2) and at tick 3, where the one before must hold. Each has its
    // own values, so a read shows which entry it came from.
    write_entries(recording, {{2, 1, 0x0001, 1, 1, 0}, {2, 3, 0x0002, 2, 2, 0}, {4, 0, 0x0004, 4, 4, 0}});
    InputHookSettings settings;
    settings.replay_path = recording.string();
    settings.replay_segment = 1;
    InputHook hook(settings);
    testing::internal::CaptureStderr();
    // The first start is segment 0, which is not the one to replay and must print nothing. The
    // second is segment 1, and the one expected line comes from it.
    hook.start_segment();
    hook.start_segment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[input] replaying 3 entries from " + recording.string() + " in segment 1\n");
    const Pad neutral{0, 0, 0};
    struct Read {
        std::int32_t clock;
        Pad expected;
    };
    // The segment's clock starts at 1000: ticks are clock - 1000.
    const Read reads[] = {
        {1000, neutral},           // (0, 1): before the first entry
        {1002, neutral},           // (2, 0)
        {1002, {1, 1, 1}},         // (2, 1)
        {1002, {1, 1, 1}},         // (2, 2): between entries, the earlier one
        {1002, {2, 2, 2}},         // (2, 3)
        {1003, {2, 2, 2}},         // (3, 0)
        {1004, {4, 4, 4}},         // (4, 0)
        {1124, {4, 4, 4}},         // the last tick + 120
        {1125, neutral},           // and after it
        {1126, neutral},
    };
    testing::internal::CaptureStderr();
    // The order of the reads matters: repeated clocks are what counts up the sub-ticks. The
    // controller holds buttons all the while, so a neutral result also shows that live input does
    // not come through.
    for (const Read& r : reads) EXPECT_EQ(read(hook, r.clock), r.expected) << r.clock;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("[input] replay finished at tick 125\n"), std::string::npos);
    // Looks for a second "finished" after the first. The read at clock 1126 is there for this, as
    // it lies past the end as well.
    EXPECT_EQ(printed.find("finished", printed.find("finished") + 1), std::string::npos) << "said once";

    // Another segment plays live again.
    testing::internal::CaptureStderr();
    hook.start_segment();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(hook, 1, {0x0808, 8, 8}), (Pad{0x0808, 8, 8}));
}

TEST_F(InputHookTest, BadRecordingsGiveDefaultsAndNoFault) {
    std::mt19937 random(1234);
    // 500 whole entries and 7 bytes over, which must be dropped. The fixed seed gives the same
    // noise in every run, so a failure can be repeated.
    std::vector<char> noise(12 * 500 + 7);
    for (char& c : noise) c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::vector<char> bytes;
        std::size_t entries;
    };
    std::vector<char> odd(12 * 2 + 5, 0);
    // The buttons follow the 4-byte tick and the 2-byte sub-tick, hence index 6.
    odd[6] = 0x20;  // the first entry's buttons; its tick 0, sub-tick 0
    const Case cases[] = {{"odd", odd, 2}, {"noise", noise, 500}, {"empty", {}, 0}};
    for (const Case& c : cases) {
        const fs::path file = folder / c.name;
        std::ofstream(file, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        InputHookSettings settings;
        settings.replay_path = file.string();
        InputHook hook(settings);
        testing::internal::CaptureStderr();
        hook.start_segment();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("replaying " + std::to_string(c.entries) + " entries"), std::string::npos) << printed;
        // Steps of 37 pass over most ticks and run up to clock 11063. The pads are not compared
        // here: with ticks and sub-ticks of noise, the point is that every read returns.
        for (std::int32_t clock = 0; clock < 300; ++clock) read(hook, clock * 37);
        if (std::string(c.name) == "odd") {
            // The clock falls from 11063 back to 0. The controller holds 0x8000, so buttons of 0
            // show that its input is still kept out.
            EXPECT_EQ(read(hook, 0).buttons, 0);
        }
    }
    // No file at all: no replay, the controller's own input.
    InputHookSettings settings;
    // The start line still speaks of a replay, with 0 entries, but the pad must come through
    // unchanged.
    settings.replay_path = (folder / "missing.bin").string();
    InputHook hook(settings);
    testing::internal::CaptureStderr();
    hook.start_segment();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("replaying 0 entries"), std::string::npos);
    EXPECT_EQ(read(hook, 0, {0x0101, 3, 4}), (Pad{0x0101, 3, 4}));
    // A pad address outside RDRAM is left alone.
    hook.tick(rdram, 0x7FFFFFFE);
}

TEST_F(InputHookTest, ReplayRequestsRdpTracesAtTheListedTicks) {
    const fs::path recording = folder / "replay.bin";
    // One entry at tick 0 is enough: a replay lasts until 120 ticks after its last entry, and the
    // loop below stops at tick 9.
    write_entries(recording, {{0, 0, 1, 0, 0, 0}});
    const fs::path dev = folder / "dev";
    // Without a recording the same list of ticks must request nothing.
    for (bool replay : {false, true}) {
        InputHookSettings settings;
        if (replay) settings.replay_path = recording.string();
        settings.rdp_log_ticks = "2,,5";
        // The test does not create this folder, so the hook has to do so before it can leave its
        // request file there.
        settings.developer_folder = dev;
        InputHook hook(settings);
        testing::internal::CaptureStderr();
        hook.start_segment();
        std::vector<std::int32_t> requested;
        for (std::int32_t clock = 10; clock < 20; ++clock) {
            read(hook, clock);
            // The file is removed as soon as it is seen. Left in place, one request would be
            // counted again at every later tick.
            if (fs::exists(dev / "aesk-rdp-log-now")) {
                requested.push_back(clock - 10);
                fs::remove(dev / "aesk-rdp-log-now");
            }
        }
        testing::internal::GetCapturedStderr();
        // "2,,5" is 2, 0 and 5: the 0 is due at once after 2.
        EXPECT_EQ(requested, replay ? (std::vector<std::int32_t>{2, 3, 5}) : std::vector<std::int32_t>{});
    }
    // Each field gives its leading number, with a space before it allowed and anything after it
    // ignored. A field without digits counts as 0 and is not skipped.
    EXPECT_EQ(tollan64::parse_rdp_log_ticks("12,x,7y, 40"), (std::vector<std::int32_t>{12, 0, 7, 40}));
}

}  // namespace

namespace {

// The consumer is a plain function that is handed nothing but rdram, so what it sees has to be
// kept outside the test.
std::vector<std::uint16_t> consumer_saw;

void record_pad(std::uint8_t* rdram) { consumer_saw.push_back(static_cast<std::uint16_t>(mips::lhu(rdram, mips::addr(pad)))); }

// The consumer runs after each tick, on the thread of the tick, and sees the
// pad record as the tick left it; without one the tick runs alone.
TEST_F(InputHookTest, TheTickConsumerRunsAfterEachTick) {
    // The vector outlives the test, so a repeated run in the same process would find the earlier
    // values.
    consumer_saw.clear();
    tollan64::set_input_tick_consumer(record_pad);
    // The last value is 0, so the consumer has to run even when no button is held.
    for (std::uint16_t buttons : {0x8000, 0x0010, 0x0000}) {
        mips::sh(rdram, mips::addr(pad), buttons);
        tollan64::input_tick_hook(rdram, pad);
    }
    // The consumer is set for the whole process, so it must be taken out again. The tick after it
    // finds the pad at 0, and a consumer still in place would add a fourth value to the three
    // expected.
    tollan64::set_input_tick_consumer(nullptr);
    tollan64::input_tick_hook(rdram, pad);
    EXPECT_EQ(consumer_saw, (std::vector<std::uint16_t>{0x8000, 0x0010, 0x0000}));
}

}  // namespace
