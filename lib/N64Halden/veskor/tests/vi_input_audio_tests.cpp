/*
 * Drives the video, input and audio services by direct calls and reads back what they leave in
 * RDRAM, in message queues and in host callbacks. Video setters fill a pending state that vi_tick
 * turns into registers and retrace messages. Input tests install an InputCallbacks first, and the
 * services ask the host through it. Audio tests append buffers to a list that
 * release_next_audio_buffer or ai_pass empties towards AudioLog. AudioLog is static and outlives a
 * test, so tests clear its events or set its queued count before relying on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/veskor/game_thread_fixture.h"
#include "halden/games.h"
#include "veskor/audio.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/input.h"
#include "veskor/queues.h"
#include "veskor/vi.h"

namespace veskor::testing {
namespace {

using namespace os_mesg_queue;

// Makes the inherited write_u32 public, so that plant_mode, a free function, can call it through a
// reference to the fixture.
class DeviceServices : public GameThreadTest {
public:
    using GameThreadTest::write_u32;
};

// ---- video interface ---------------------------------------------------------

constexpr std::uint32_t mode_record = 0x80500000u;

void plant_mode(DeviceServices& t, std::uint32_t control) {
    // Words at 0x04..0x38 of an OSViMode record: distinct values to see where each lands.
    std::uint32_t words[20];
    // Each value names its own place: word 2, at offset 0x08, holds 0x2011 and word 10, at 0x28,
    // holds 0xA011. A register filled from the wrong offset shows which word it took. Word 1 is
    // the exception, as it carries the caller's control value.
    for (std::uint32_t i = 0; i < 20; ++i) words[i] = 0x1000u * i + 0x11u;
    words[1] = control;
    for (std::uint32_t i = 0; i < 20; ++i) t.write_u32(mode_record + 4 * i, words[i]);
}

TEST_F(DeviceServices, ViRegistersComeFromTheModeOnTheTickAfterTheChange) {
    vantor::begin_game("any");
    plant_mode(*this, 0x0000311E);
    set_vi_mode(rdram, static_cast<std::int32_t>(mode_record));
    set_vi_framebuffer(0x80100000u);
    // The setters above change only the pending state, so the computed registers must still be
    // empty here.
    EXPECT_EQ(computed_vi_registers().width, 0u) << "nothing is computed before a tick";
    vi_tick(rdram);
    ViRegisters r = computed_vi_registers();
    EXPECT_EQ(r.status, 0x0000311Eu);
    // The framebuffer address 0x80100000 loses its segment bits and becomes 0x00100000; with word
    // 10 added the origin is 0x0010A011.
    EXPECT_EQ(r.origin, 0x00100000u + 0xA011u) << "physical framebuffer + the first field's origin offset";
    EXPECT_EQ(r.width, 0x2011u);
    EXPECT_EQ(r.h_start, 0x7011u);
    EXPECT_EQ(r.x_scale, 0x8011u);
    EXPECT_EQ(r.y_scale, 0xB011u);
    EXPECT_EQ(r.v_intr, 0xE011u);
    // Blackening also waits for a tick, hence the second vi_tick before h_start is looked at
    // again.
    set_vi_black(true);
    vi_tick(rdram);
    EXPECT_EQ(computed_vi_registers().h_start, 0u) << "black shows as h_start 0";
}

// The next game must not find the last one's mode, which lay in its RDRAM.
TEST_F(DeviceServices, AResetLeavesTheStateAsBeforeAnyGame) {
    vantor::begin_game("any");
    plant_mode(*this, 0x0000311E);
    set_vi_mode(rdram, static_cast<std::int32_t>(mode_record));
    set_vi_framebuffer(0x80100000u);
    // The retrace count of 2 differs from the 1 expected after the reset, and the tick below fills
    // the computed registers, so both the pending and the computed state have something to lose.
    set_vi_event(0x80300000, 7, 2);
    vi_tick(rdram);
    reset_vi_state();
    const PendingViState s = pending_vi_state();
    EXPECT_EQ(s.mode, nullptr);
    EXPECT_EQ(s.framebuffer, 0u);
    EXPECT_EQ(s.event_queue, 0);
    EXPECT_EQ(s.retrace_count, 1u);
    EXPECT_EQ(computed_vi_registers().width, 0u);
}

TEST_F(DeviceServices, SpecialFeaturesEditTheControlWord) {
    // start is the control word when the mode is set, mode_control the word the record holds when
    // the features are applied.
    struct Case { std::uint32_t features, mode_control, start, expected; };
    // Feature bits work in pairs, one setting a control bit and the next clearing it: 0x01 sets
    // 0x08 and 0x02 clears it. When both bits of a pair are given, clearing wins, so 0x03 leaves
    // 0x00 and 0x30 turns 0x10 into 0. Bit 0x40 sets 0x10000 and clears 0x300, so 0x10310 becomes
    // 0x10010. Bit 0x80 clears 0x10000 and brings back the record's 0x300 bits; with 0xC0 it wins
    // again and 0x200 comes from the record.
    const Case cases[] = {
        {0x01, 0, 0, 0x08},          {0x02, 0, 0x0C, 0x04},       {0x04, 0, 0, 0x04},
        {0x03, 0, 0, 0x00},          {0x10, 0, 0, 0x10},          {0x30, 0, 0x10, 0x00},
        {0x40, 0, 0x10310, 0x10010}, {0x80, 0x300, 0x10000, 0x300}, {0xC0, 0x200, 0, 0x200},
    };
    for (const Case& c : cases) {
        // set_vi_mode takes the record's control word as the start value; the
        // dither-off bits then come from the record's word as it is now.
        plant_mode(*this, c.start);
        set_vi_mode(rdram, static_cast<std::int32_t>(mode_record));
        write_u32(mode_record + 4, c.mode_control);
        set_vi_special_features(c.features);
        EXPECT_EQ(pending_vi_state().control, c.expected) << std::hex << c.features;
    }
}

TEST_F(DeviceServices, RetraceMessageEveryCountTicks) {
    vantor::begin_game("any");
    std::int32_t queue = make_queue(0, 8);
    plant_mode(*this, 0);
    set_vi_mode(rdram, static_cast<std::int32_t>(mode_record));
    set_vi_event(queue, 0x66, 2);
    // Ticks 1, 3 and 5 send, which makes three messages. The queue has room for 8 and holds at
    // most 4 in this test, so no send is lost for want of space.
    for (int i = 0; i < 6; ++i) vi_tick(rdram);
    // The first tick sends (countdown starts at 1), then every second tick.
    EXPECT_EQ(held_messages(queue).size(), 3u);
    // A retrace count of 0 sends once more when due and then stays silent.
    set_vi_event(queue, 0x67, 0);
    for (int i = 0; i < 8; ++i) vi_tick(rdram);
    EXPECT_EQ(held_messages(queue).size(), 4u);
}

TEST_F(DeviceServices, SpecialFeatureDitherOffWithoutAModeIsSafe) {
    // Bit 0x80 normally takes bits from the mode record; this test sets no mode, so the call has
    // to finish without one.
    set_vi_special_features(0x80);
    EXPECT_EQ(pending_vi_state().control & 0x10000u, 0u);
}

// ---- input ------------------------------------------------------------------

constexpr std::uint32_t status_array = 0x80510000u;

// Describes a port in 64 bits: the low half is the kind of device (1 a controller, 2 a mouse, 0
// nothing), and bit 32 says that an accessory is plugged in, which the status byte reports as 1.
std::uint64_t two_controllers_and_a_mouse(int port) {
    switch (port) {
        case 0: return 1;
        case 1: return 1 | (1ull << 32);
        case 2: return 2;
        default: return 0;
    }
}

TEST_F(DeviceServices, ControllerInitDescribesEachPort) {
    InputCallbacks input;
    input.describe_port = two_controllers_and_a_mouse;
    store_input_callbacks(input);
    // Starting from all ones shows that the call writes the whole byte: ports 0 to 2 set bits 0 to
    // 2, giving 0x07, and the bit of the empty port 3 has to be cleared.
    std::uint8_t pattern = 0xFF;
    input_controller_init(rdram, 0, &pattern, static_cast<std::int32_t>(status_array));
    EXPECT_EQ(pattern, 0x07);
    // The mouse on port 2 counts as present, with its pattern bit set and no error, although its
    // type is 0. Only the empty port 3 carries error 8.
    const std::uint32_t expected_type[4] = {5, 5, 0, 0};
    const std::uint8_t expected_status[4] = {0, 1, 0, 0};
    const std::uint8_t expected_error[4] = {0, 0, 0, 8};
    for (int i = 0; i < 4; ++i) {
        // A status entry takes 4 bytes, a 16-bit type, then status and error, so port 1 begins at
        // 0x80510004.
        EXPECT_EQ(read_u16(status_array + 4 * i), expected_type[i]) << i;
        EXPECT_EQ(read_u8(status_array + 4 * i + 2), expected_status[i]) << i;
        EXPECT_EQ(read_u8(status_array + 4 * i + 3), expected_error[i]) << i;
    }
}

TEST_F(DeviceServices, NothingIsReadBeforeInit) {
    OSContPad pads[4] = {};
    // 0x77 is a marker: it survives only if the read leaves the pad untouched.
    pads[0].error = 0x77;
    input_get_read_data(pads);
    input_get_query(rdram, static_cast<std::int32_t>(status_array));
    EXPECT_EQ(pads[0].error, 0x77);
    EXPECT_EQ(read_u32(status_array), 0u);
}

// Gives each connected port its own button bit, 0x8000 shifted right by the port number, and a y
// that mirrors x. Port 3 returns false after writing x and y, so the caller has to go by the
// result and not by the values.
bool stick_at(int port, std::uint16_t* buttons, float* x, float* y) {
    const float values[] = {1.0f, -1.0f, 0.5f, 1.5f};
    if (port == 3) {
        *x = values[3];
        *y = NAN;
        return false;
    }
    *buttons = static_cast<std::uint16_t>(0x8000 >> port);
    *x = values[port];
    *y = -values[port];
    return true;
}

TEST_F(DeviceServices, ReadDataScalesSticksAndMarksMissingPorts) {
    InputCallbacks input;
    input.read_controller = stick_at;
    store_input_callbacks(input);
    std::uint8_t pattern;
    // Reads do nothing before this call, so it is needed even though the pattern is not checked.
    input_controller_init(rdram, 0, &pattern, static_cast<std::int32_t>(status_array));
    OSContPad pads[4] = {};
    pads[3].buttons = 0x1234;
    input_get_read_data(pads);
    EXPECT_EQ(pads[0].stick_x, 127);
    EXPECT_EQ(pads[1].stick_x, -127);
    // 0.5 * 127 is 63.5 and gives 63, and -63.5 gives -63: the fraction is dropped towards zero.
    EXPECT_EQ(pads[2].stick_x, 63);
    EXPECT_EQ(pads[2].stick_y, -63);
    EXPECT_EQ(pads[1].buttons, 0x4000);
    EXPECT_EQ(pads[3].error, 8);
    EXPECT_EQ(pads[3].buttons, 0x1234) << "a missing port keeps its other fields";
}

// Reports a connected controller whose x lies outside -1 to 1 on both sides and whose y is not a
// number.
bool beyond_full_deflection(int port, std::uint16_t*, float* x, float* y) {
    *x = port == 0 ? 1.5f : -7.0f;
    *y = NAN;
    return true;
}

TEST_F(DeviceServices, SticksBeyondFullDeflectionClampInsteadOfWrapping) {
    InputCallbacks input;
    input.read_controller = beyond_full_deflection;
    store_input_callbacks(input);
    std::uint8_t pattern;
    input_controller_init(rdram, 0, &pattern, static_cast<std::int32_t>(status_array));
    OSContPad pads[4] = {};
    input_get_read_data(pads);
    // 1.5 * 127 is 190.5; cut to 190 and squeezed into a signed byte it would read as -66, a push
    // to the other side. The limits are symmetric, so the lowest value is -127 and not -128.
    EXPECT_EQ(pads[0].stick_x, 127);
    EXPECT_EQ(pads[1].stick_x, -127);
    // Comparisons with NaN are false, so limit checks alone would not catch it.
    EXPECT_EQ(pads[0].stick_y, 0) << "NaN reads as centred";
}

TEST_F(DeviceServices, StartReadRefreshesThenSendsTheSiMessage) {
    // Static, so that the callback can reach it without a capture; it is cleared because it keeps
    // its contents when the test is repeated in one process.
    static std::vector<std::string> order;
    order.clear();
    InputCallbacks input;
    input.refresh_input = [] { order.push_back("refresh"); };
    store_input_callbacks(input);
    std::int32_t queue = make_queue(0, 4);
    // The read's completion is reported through the queue bound to this event, with 0x51 as the
    // message.
    bind_event_queue(event_si, queue, 0x51);
    input_start_read(rdram, queue);
    EXPECT_EQ(order, std::vector<std::string>{"refresh"});
    EXPECT_EQ(held_messages(queue), std::vector<std::uint32_t>{0x51});
}

TEST_F(DeviceServices, RumbleGoesToTheAccessoryChannel) {
    // No callback has run while this is -1, so a 2 can only have come from drive_rumble.
    static int seen_channel = -1;
    static bool seen_on = false;
    InputCallbacks input;
    input.drive_rumble = [](int channel, bool on) {
        seen_channel = channel;
        seen_on = on;
    };
    store_input_callbacks(input);
    constexpr std::uint32_t pak = 0x80520000u;
    // The channel is stored in the pak record at offset 8. input_set_rumble gets only the record's
    // address and finds channel 2 there.
    input_set_pak_channel(rdram, 0, static_cast<std::int32_t>(pak), 2);
    EXPECT_EQ(read_u32(pak + 8), 2u);
    input_set_rumble(rdram, static_cast<std::int32_t>(pak), true);
    EXPECT_EQ(seen_channel, 2);
    EXPECT_TRUE(seen_on);
}

// ---- audio ------------------------------------------------------------------

struct AudioLog {
    // Shared by the callbacks below, which have no captures. install() replaces the callbacks but
    // leaves both values as they were.
    static inline std::vector<std::string> events;
    static inline std::uint32_t queued = 0;
    static void install() {
        AudioCallbacks audio;
        // count is in 16-bit samples, so an 8-byte buffer logs "push 4".
        audio.push_samples = [](const std::int16_t* samples, std::size_t count) {
            events.push_back("push " + std::to_string(count) + " first " + std::to_string(samples[0]));
        };
        audio.change_sample_rate = [](std::uint32_t rate) { events.push_back("rate " + std::to_string(rate)); };
        // Stands for the frames the host has still to play; ai_pass compares it with its limit.
        audio.host_frames_queued = [] { return queued; };
        store_audio_callbacks(audio);
    }
};

TEST_F(DeviceServices, NinthBufferDropsTheOldest) {
    AudioLog::install();
    default_audio_rate_48k();
    for (std::uint32_t i = 0; i < 9; ++i) {
        // The host reads the buffer as RDRAM holds it: its first host halfword
        // is the game's second sample.
        write_u16(0x80600000u + 0x100u * i + 2, static_cast<std::uint16_t>(i));
        append_audio_buffer(rdram, 0x80600000u + 0x100u * i, 8);
    }
    // Cleared after the set-up, so the log holds only what the releases below cause.
    AudioLog::events.clear();
    // The call returns false once no buffer is left. Buffers 0 to 8 were appended and eight are
    // kept, so 1 to 8 come out, oldest first.
    while (release_next_audio_buffer()) {
    }
    ASSERT_EQ(AudioLog::events.size(), 8u);
    EXPECT_EQ(AudioLog::events.front(), "push 4 first 1");
    EXPECT_EQ(AudioLog::events.back(), "push 4 first 8");
}

TEST_F(DeviceServices, BufferOutsideRdramIsReleasedUnplayed) {
    AudioLog::install();
    append_audio_buffer(rdram, 0x9FFFFF00u, 0x400);  // runs past the end of RDRAM
    AudioLog::events.clear();
    // True means that a buffer left the list, not that its samples were played.
    EXPECT_TRUE(release_next_audio_buffer());
    EXPECT_TRUE(AudioLog::events.empty());
}

TEST_F(DeviceServices, RateChangeWaitsForTheFirstBufferThatCarriesIt) {
    AudioLog::install();
    default_audio_rate_48k();
    append_audio_buffer(rdram, 0x80600000u, 8);
    append_audio_buffer(rdram, 0x80600000u, 8);
    // The two buffers already waiting keep the old rate; the third carries 32000, so the rate
    // event stands directly before its push.
    change_audio_rate(32000);
    append_audio_buffer(rdram, 0x80600000u, 8);
    AudioLog::events.clear();
    while (release_next_audio_buffer()) {
    }
    EXPECT_EQ(AudioLog::events, (std::vector<std::string>{"push 4 first 0", "push 4 first 0", "rate 32000",
                                                           "push 4 first 0"}));
}

TEST_F(DeviceServices, AiThreadPacesBuffersByWhatTheHostHolds) {
    AudioLog::install();
    vantor::begin_game("any");
    std::int32_t queue = make_queue(0, 8);
    bind_event_queue(event_ai, queue, 0xA1);
    std::uint64_t now = 1000000000ull;
    ai_pass(rdram, now);  // more than 100 ms since the start: a message even with nothing pending
    EXPECT_EQ(held_messages(queue).size(), 1u);

    // The limit is three times the buffer's length: 1600 bytes are 400 stereo frames of 4 bytes. A
    // buffer goes out only while the host holds fewer than 1200, so 1200 itself holds it back and
    // 1000 lets it go.
    append_audio_buffer(rdram, 0x80600000u, 1600);  // 400 frames: limit 1200
    AudioLog::queued = 1200;
    ai_pass(rdram, now + 1000000);
    EXPECT_EQ(held_messages(queue).size(), 1u) << "the host holds enough";
    AudioLog::queued = 1000;
    ai_pass(rdram, now + 2000000);
    EXPECT_EQ(held_messages(queue).size(), 2u) << "released at once, then the message";
    ai_pass(rdram, now + 3000000);
    EXPECT_EQ(held_messages(queue).size(), 2u) << "nothing pending, less than 100 ms";
    // Exactly 100 ms after the last message, which was sent at now + 2 ms, so the limit itself
    // counts as due.
    ai_pass(rdram, now + 2000000 + 100000000);
    EXPECT_EQ(held_messages(queue).size(), 3u) << "every 100 ms regardless";
}

// The AI Thread is a host thread: its messages wait until the game passes a
// delivery point. While the game does not run, the 100 ms message is held
// back: the game answers every message it finds with its next buffer.
TEST_F(DeviceServices, TheHundredMillisecondMessageWaitsWhileTheLastHasNotReachedTheGame) {
    AudioLog::install();
    vantor::begin_game("any");
    std::int32_t queue = make_queue(0, 8);
    bind_event_queue(event_ai, queue, 0xA1);
    AudioLog::queued = 0;
    const std::uint64_t start = 1000000000000ull;
    // A new thread makes the pass count as host work, and the join at once keeps the passes in
    // order and the captured reference valid.
    const auto pass_on_host_thread = [&](std::uint64_t now) { std::thread([&] { ai_pass(rdram, now); }).join(); };
    append_audio_buffer(rdram, 0x80600000u, 1600);
    pass_on_host_thread(start);  // the buffer taken, its message sent
    // This pass and the next come 150 and 300 ms after the message, long past the 100 ms, yet
    // neither may add another.
    pass_on_host_thread(start + 150000000ull);
    pass_on_host_thread(start + 300000000ull);
    // Counting the messages also brings the waiting one to the game, which is why the pass after
    // it may send again.
    EXPECT_EQ(held_messages(queue).size(), 1u) << "messages piled up while the game did not run";
    pass_on_host_thread(start + 400000000ull);
    EXPECT_EQ(held_messages(queue).size(), 2u) << "the last message reached the game: the next is sent";
}

// Buffers and host messages a game left behind never reach the next game.
TEST_F(DeviceServices, AnEndedGamesBuffersAndMessagesDoNotReachTheNext) {
    AudioLog::install();
    std::int32_t queue = make_queue(0, 8);
    append_audio_buffer(rdram, 0x80600000u, 8);
    append_audio_buffer(rdram, 0x80600100u, 8);
    // Posted from another thread, the message is held on the host side until the game takes it,
    // which is the state to be discarded.
    std::thread([&] { post_message(rdram, queue, 0x55, 0); }).join();
    EXPECT_TRUE(host_message_waiting(queue));
    // Buffers and host messages are kept apart, so it takes both calls to leave nothing behind.
    forget_audio_buffers();
    discard_external_messages();
    EXPECT_FALSE(host_message_waiting(queue));
    AudioLog::events.clear();
    EXPECT_FALSE(release_next_audio_buffer());
    EXPECT_TRUE(AudioLog::events.empty());
    EXPECT_EQ(last_audio_buffer_frames(), 0u);
    EXPECT_TRUE(held_messages(queue).empty());
}

TEST_F(DeviceServices, EmptyLimitUsesSixtyFourFrames) {
    AudioLog::install();
    vantor::begin_game("any");
    append_audio_buffer(rdram, 0x80600000u, 0);
    // With 64 frames the limit is 3 * 64 = 192, and 191 is just below it. A limit worked out from
    // the 0 frames of the buffer would be 0, and the buffer would stay in the list.
    AudioLog::queued = 191;
    AudioLog::events.clear();
    ai_pass(rdram, 1000);  // within 100 ms of nothing: pacing decides
    EXPECT_TRUE(AudioLog::events.empty()) << "a 0-byte buffer is released without a push";
    EXPECT_FALSE(release_next_audio_buffer()) << "but it was released";
}

}  // namespace
}  // namespace veskor::testing
