/*
 * Calls the controller routines and compares the bytes they leave in game memory, and the on and
 * off calls that reach the host's rumble callback, with expected values. Before each test the
 * fixture sets a free lock, four answering ports, and a frame time and blend constant of 1, so
 * positions and lengths come out as whole numbers. The pattern tests call the rumble step
 * themselves, one call standing for one frame. The last two tests start the real controller thread
 * and feed it ticks instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "retrace/retrace.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/queues.h"
#include "veskor/threads.h"

using namespace translated::records;

namespace {

namespace fr = translated::frame;

// What the host's rumble output saw, in order.
std::vector<std::string> motor_events;

std::uint32_t port_record(std::uint32_t port) { return PortRecord::table + PortRecord::size * port; }

// Holds the pattern header, its two length lists and the pad copy area at fixed addresses. The
// lists start 0x20 bytes apart, so a pattern may have at most 16 on lengths before they run into
// the off lengths.
class ControllerTest : public veskor::testing::GameThreadTest {
protected:
    static constexpr std::uint32_t pattern = 0x80310000u;
    static constexpr std::uint32_t on_lengths = 0x80310020u;
    static constexpr std::uint32_t off_lengths = 0x80310040u;
    static constexpr std::uint32_t area = 0x80311000u;

    void SetUp() override {
        GameThreadTest::SetUp();
        motor_events.clear();
        veskor::InputCallbacks input;
        // Each call becomes one string such as "0 on", so a test can compare both the order and
        // the number of motor switches.
        input.drive_rumble = [](int channel, bool on) {
            motor_events.push_back(std::to_string(channel) + (on ? " on" : " off"));
        };
        veskor::store_input_callbacks(input);
        // The lock with its token.
        write_words(controller_lock, {0, 0, 1, 0, 1, controller_lock + 0x18});
        // Index 0 makes func_80002DD0 load frame_time_other, the value planted next as 1.
        write_u8(tv_index, 0);
        translated::testing::plant(
            rdram, {translated::testing::float_datum(frame_time_other, 1.0f, "one step a frame: positions count frames"),
                    translated::testing::float_datum(blend_constant, 1.0f, "lengths blend as the pattern has them")});
        // Type 0x0005 with error 0 is a port the routines accept. A test that wants an unusable
        // port overrides this afterwards.
        for (std::uint32_t port = 0; port < port_count; ++port) set_status(port, 0x0005, 0);
    }

    void TearDown() override {
        // An empty set replaces the recording callback, so nothing that runs later adds to
        // motor_events.
        veskor::store_input_callbacks({});
        GameThreadTest::TearDown();
    }

    void set_status(std::uint32_t port, std::uint16_t type, std::uint8_t error) {
        std::uint32_t status = ControllerStatus::table + ControllerStatus::size * port;
        write_u16(status + ControllerStatus::type, type);
        write_u8(status + ControllerStatus::error, error);
    }

    // Writes the header as length, number of points, address of the on lengths and address of the
    // off lengths. offs needs at least as many entries as ons, because the loop runs over ons and
    // indexes both. Planting again overwrites the former pattern at the same address.
    void plant_pattern(std::uint16_t length, std::vector<std::uint16_t> ons, std::vector<std::uint16_t> offs) {
        write_u16(pattern + 0, length);
        write_u16(pattern + 2, static_cast<std::uint16_t>(ons.size()));
        write_u32(pattern + 4, on_lengths);
        write_u32(pattern + 8, off_lengths);
        for (std::size_t i = 0; i < ons.size(); ++i) {
            write_u16(on_lengths + 2 * static_cast<std::uint32_t>(i), ons[i]);
            write_u16(off_lengths + 2 * static_cast<std::uint32_t>(i), offs[i]);
        }
    }

    // Starts the planted pattern, so plant_pattern has to come first. The result is read as
    // signed, so a refusal shows as -1. No motor moves yet: the start only leaves a request for
    // the next step.
    std::int32_t start_pattern(std::uint32_t port) {
        set_args({port, pattern});
        call(func_8000320C);
        return static_cast<std::int32_t>(v0());
    }

    void step() { call(func_80002EF0); }

    // The routines send and receive on queues, which only a game thread may.
    void run(const std::function<void()>& body) {
        // The lambda holds body by reference, which works because run waits for the thread to
        // finish. A failed ASSERT inside body returns from body alone, so finish is still reached
        // and the wait ends.
        start(make(1, 10, [this, &body] {
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

    std::uint8_t port_byte(std::uint32_t port, std::uint32_t offset) { return read_u8(port_record(port) + offset); }
    // Read as signed, since a port without a running pattern holds -1 once its pattern has ended.
    std::int32_t pattern_id(std::uint32_t port) {
        return static_cast<std::int32_t>(read_u32(port_record(port) + PortRecord::pattern_id));
    }
    // The lock is a queue for one message, the token. One valid message means the lock is free,
    // none means somebody holds it.
    bool lock_free() { return read_u32(controller_lock + veskor::os_mesg_queue::valid_offset) == 1; }
};

// ---- pad copy -----------------------------------------------------------------

TEST_F(ControllerTest, PadCopyKeepsOnlyPortsThatDeliveredData) {
    run([&] {
        // Port 0 delivers; 1 does not answer; 2 is no standard controller; 3's pad
        // read failed with error 4.
        set_status(1, 0x0005, 8);
        set_status(2, 0x0000, 0);
        const std::uint8_t pad_errors[4] = {0, 0, 0, 4};
        // Every port gets different buttons and stick bytes, so data copied from the wrong port
        // would show.
        for (std::uint32_t port = 0; port < 4; ++port) {
            std::uint32_t pad = PadRecord::table + PadRecord::size * port;
            write_u16(pad, static_cast<std::uint16_t>(0x9000 + port));
            write_u8(pad + 2, static_cast<std::uint8_t>(0x10 + port));
            write_u8(pad + 3, static_cast<std::uint8_t>(0xF0 - port));
            write_u8(pad + 4, pad_errors[port]);
        }
        // The area holds four records of 6 bytes. The 0xAA filling makes bytes that the copy
        // leaves alone recognisable.
        write_bytes(area, std::vector<std::uint8_t>(24, 0xAA));
        set_args({0x101, area});  // only the low byte chooses
        call(func_80003834);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(read_u32(pad_copy_area), area);
        // Setting the area already clears byte 4 of each record, the mark for delivered data, so a
        // reader sees no stale 0xAA there before the first copy.
        for (std::uint32_t port = 0; port < 4; ++port) EXPECT_EQ(read_u8(area + 6 * port + 4), 0u);

        call(func_80003724);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(read_u16(area), 0x9000u);
        EXPECT_EQ(read_u8(area + 2), 0x10u);
        EXPECT_EQ(read_u8(area + 3), 0xF0u);
        EXPECT_EQ(read_u8(area + 4), 1u);
        // For a port left out, the copy writes the mark 0 but leaves the buttons as they were, so
        // a reader must look at the mark first.
        for (std::uint32_t port = 1; port < 4; ++port) {
            SCOPED_TRACE(::testing::Message() << "port " << port);
            EXPECT_EQ(read_u8(area + 6 * port + 4), 0u);
            EXPECT_EQ(read_u16(area + 6 * port), 0xAAAAu) << "no data copied";
        }
        EXPECT_TRUE(lock_free());
    });
}

TEST_F(ControllerTest, AreaIsSetOnlyByOneAndCopyNeedsAnArea) {
    run([&] {
        write_bytes(area, std::vector<std::uint8_t>(24, 0xAA));
        // The low byte is 2 here, so the call is refused with 0 and the area pointer stays 0.
        set_args({2, area});
        call(func_80003834);
        EXPECT_EQ(v0(), 0u);
        EXPECT_EQ(read_u32(pad_copy_area), 0u);
        // Without an area the copy still answers 1; its result does not tell whether anything was
        // written.
        call(func_80003724);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(read_bytes(area, 24), std::vector<std::uint8_t>(24, 0xAA));
    });
}

// ---- pattern ids, start and stop ------------------------------------------------

struct IdCase {
    // The counter's value before two starts in a row, followed by the ids those two starts must
    // return.
    std::uint32_t counter;
    std::int32_t first;
    std::int32_t second;
};

// The id is the counter read as a signed number, so 0x7FFFFFFF is followed by INT32_MIN. After
// 0xFFFFFFFE, which is -2, the next value would be -1, the answer for a refused start, so the
// count goes on at 0.
const IdCase id_cases[] = {
    {0, 0, 1},
    {0x7FFFFFFFu, 0x7FFFFFFF, INT32_MIN},
    {0xFFFFFFFEu, -2, 0},  // -1 is never handed out
};

TEST_F(ControllerTest, PatternIdsCountAndSkipMinusOne) {
    run([&] {
        plant_pattern(10, {1}, {1});
        for (const IdCase& c : id_cases) {
            SCOPED_TRACE(::testing::Message() << "counter " << c.counter);
            // One counter serves all ports: starts on ports 1 and 2 take consecutive ids.
            write_u32(next_pattern_id, c.counter);
            EXPECT_EQ(start_pattern(1), c.first);
            EXPECT_EQ(start_pattern(2), c.second);
            EXPECT_EQ(pattern_id(1), c.first);
            EXPECT_EQ(pattern_id(2), c.second);
        }
    });
}

TEST_F(ControllerTest, StartArmsThePortRecord) {
    run([&] {
        plant_pattern(10, {1}, {1});
        std::uint32_t record = port_record(3);
        // These values stand for a pattern cut short earlier. The start has to clear them, or the
        // new pattern would begin part of the way through.
        write_float(record + PortRecord::countdown, 5.0f);
        write_float(record + PortRecord::position, 7.0f);
        start_pattern(3);
        EXPECT_EQ(port_byte(3, PortRecord::pattern_active), 1u);
        EXPECT_EQ(port_byte(3, PortRecord::requests), PortRecord::request_start);
        EXPECT_EQ(read_u32(record + PortRecord::pattern), pattern);
        EXPECT_EQ(read_float(record + PortRecord::countdown), 0.0f);
        EXPECT_EQ(read_float(record + PortRecord::position), 0.0f);
        EXPECT_TRUE(lock_free());
    });
}

TEST_F(ControllerTest, StopFlagsTheFirstActivePortWithTheId) {
    run([&] {
        // All four ports share one id, so the id alone cannot pick the port. What decides is the
        // active byte and then the lowest port number.
        for (std::uint32_t port = 0; port < 4; ++port) write_u32(port_record(port) + PortRecord::pattern_id, 5);
        write_u8(port_record(1) + PortRecord::pattern_active, 1);
        write_u8(port_record(2) + PortRecord::pattern_active, 1);
        set_args({5});
        call(func_800032D8);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(port_byte(0, PortRecord::requests), 0u) << "inactive";
        EXPECT_EQ(port_byte(1, PortRecord::requests), PortRecord::request_stop);
        EXPECT_EQ(port_byte(2, PortRecord::requests), 0u) << "only the first";
        // No port carries id 6, so the answer is 0 and no request is filed.
        set_args({6});
        call(func_800032D8);
        EXPECT_EQ(v0(), 0u);
        EXPECT_TRUE(lock_free());
    });
}

TEST_F(ControllerTest, RumbleOffStopsEverythingAndRefusesNewPatterns) {
    run([&] {
        plant_pattern(10, {1}, {1});
        std::int32_t id = start_pattern(0);
        // The step has to run before the rumble is turned off: a start alone does not switch the
        // motor on, and the list below needs a running one.
        step();
        ASSERT_EQ(motor_events, std::vector<std::string>{"0 on"});
        call(func_8000338C);
        EXPECT_EQ(read_u8(rumble_off), 1u);
        // Every motor found is switched off, not only the running one.
        EXPECT_EQ(motor_events, (std::vector<std::string>{"0 on", "0 off", "1 off", "2 off", "3 off"}));
        EXPECT_EQ(port_byte(0, PortRecord::pattern_active), 0u);
        EXPECT_EQ(port_byte(0, PortRecord::motor_on), 0u);
        EXPECT_EQ(pattern_id(0), -1);

        // The records and the counter are kept to show that a refused start and a stop without a
        // match change neither.
        std::vector<std::uint8_t> before = read_bytes(PortRecord::table, PortRecord::size * 4);
        std::uint32_t counter = read_u32(next_pattern_id);
        EXPECT_EQ(start_pattern(0), -1);
        set_args({static_cast<std::uint32_t>(id)});
        call(func_800032D8);
        EXPECT_EQ(v0(), 0u);
        EXPECT_EQ(read_bytes(PortRecord::table, PortRecord::size * 4), before);
        EXPECT_EQ(read_u32(next_pattern_id), counter);
    });
}

TEST_F(ControllerTest, PortQueriesRefusePortsOfFourOrMore) {
    run([&] {
        write_u8(port_record(2) + PortRecord::pattern_active, 1);
        write_u8(port_record(2) + PortRecord::motor_present, 1);
        write_u8(port_record(2) + PortRecord::detection_done, 1);
        set_args({2});
        call(func_80003880);
        EXPECT_EQ(v0(), 1u);
        // a0 is not set again here; the call relies on it still holding port 2.
        call(func_800038B8);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(port_byte(2, PortRecord::detection_done), 0u);
        EXPECT_EQ(port_byte(2, PortRecord::motor_present), 0u);
        call(func_800038B8);
        EXPECT_EQ(v0(), 1u) << "detection not done";
        // 4 is the first port out of range. 0xFFFFFFFF is -1 as a signed number and would slip
        // past a signed comparison with 4.
        for (std::uint32_t port : {4u, 0xFFFFFFFFu}) {
            set_args({port});
            call(func_80003880);
            EXPECT_EQ(v0(), 0u);
            call(func_800038B8);
            EXPECT_EQ(v0(), 0u);
            EXPECT_EQ(start_pattern(port), -1);
        }
        // A start also answers -1 while rumble is off, so this shows that the refusals above came
        // from the port number.
        EXPECT_EQ(read_u8(rumble_off), 0u);
    });
}

// ---- the rumble step -------------------------------------------------------------

TEST_F(ControllerTest, PatternDrivesTheMotorThroughItsPhasesAndEnds) {
    run([&] {
        // On 2 and off 1 frame time throughout; the pattern lasts 4.
        plant_pattern(4, {2, 2}, {1, 1});
        std::int32_t id = start_pattern(0);
        const std::vector<std::vector<std::string>> expected = {
            {"0 on"}, {"0 on"}, {"0 on", "0 off"}, {"0 on", "0 off", "0 on"},
            {"0 on", "0 off", "0 on", "0 off"}, {"0 on", "0 off", "0 on", "0 off"},
        };
        // Steps 1 and 2 are the on phase, step 3 the off phase, and step 4 switches on again. That
        // phase would last through step 5, but by then the position has reached the length of 4,
        // so the pattern ends and the motor goes off early. Step 6 adds nothing.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            step();
            EXPECT_EQ(motor_events, expected[i]) << "after step " << i + 1;
        }
        EXPECT_EQ(port_byte(0, PortRecord::pattern_active), 0u);
        EXPECT_EQ(port_byte(0, PortRecord::motor_on), 0u);
        // The end of a pattern clears the motor's running state but not its detection, so the next
        // pattern needs no new probe.
        EXPECT_EQ(port_byte(0, PortRecord::motor_present), 1u);
        EXPECT_EQ(pattern_id(0), -1);
        set_args({static_cast<std::uint32_t>(id)});
        call(func_800032D8);
        EXPECT_EQ(v0(), 0u) << "an ended pattern cannot be stopped";
        EXPECT_TRUE(lock_free());
    });
}

struct Blend {
    // The value planted as blend_constant for this case.
    float constant;
    float on[3];  // after steps 1 to 3
    float off[3];
};

// Lengths on {4, 2}, off {2, 6} over length 4: positions 0, 1, 2 are the
// points 0, 0.5 and 1 (the last point is taken as it is).
const Blend blends[] = {
    {1.0f, {4.0f, 3.0f, 2.0f}, {2.0f, 4.0f, 6.0f}},
    {2.0f, {8.0f, 7.0f, 2.0f}, {4.0f, 6.0f, 6.0f}},
};

TEST_F(ControllerTest, OnAndOffLengthsBlendBetweenPoints) {
    run([&] {
        // The expected values follow first * (constant - fraction) + second * fraction. At
        // fraction 0.5 with constant 2, the on length is 4 * 1.5 + 2 * 0.5 = 7 and the off length
        // 2 * 1.5 + 6 * 0.5 = 6. With constant 1 the same point gives 3 and 4, a plain mean.
        for (const Blend& b : blends) {
            SCOPED_TRACE(::testing::Message() << "constant " << b.constant);
            translated::testing::plant(
                rdram, {translated::testing::float_datum(blend_constant, b.constant, "the case's blend constant")});
            plant_pattern(4, {4, 2}, {2, 6});
            // In the second case the pattern of the first is still active at position 3. The new
            // start takes the port over and sets the position back to 0.
            start_pattern(1);
            for (int i = 0; i < 3; ++i) {
                step();
                // The lengths belong to position i, where the step began; the position read below
                // has already moved on to i + 1.
                EXPECT_EQ(read_float(port_record(1) + PortRecord::on_length), b.on[i]) << "step " << i + 1;
                EXPECT_EQ(read_float(port_record(1) + PortRecord::off_length), b.off[i]) << "step " << i + 1;
                EXPECT_EQ(read_float(port_record(1) + PortRecord::position), static_cast<float>(i + 1));
            }
        }
    });
}

TEST_F(ControllerTest, FrameTimeOfTheStandardAdvancesThePattern) {
    run([&] {
        // frame_time_other keeps its planted 1, so picking the wrong frame time would show as
        // position 1 instead of 0.25.
        write_u8(tv_index, 1);
        translated::testing::plant(rdram, {translated::testing::float_datum(
                                              frame_time_index1, 0.25f, "the standard's frame time, apart from 1")});
        plant_pattern(4, {2}, {1});
        start_pattern(0);
        step();
        EXPECT_EQ(read_float(port_record(0) + PortRecord::position), 0.25f);
        // The on phase starts with length 2 and the same step takes one frame time off: 2 - 0.25 =
        // 1.75.
        EXPECT_EQ(read_float(port_record(0) + PortRecord::countdown), 1.75f);
    });
}

TEST_F(ControllerTest, LengthZeroPatternEndsAtTheFirstStep) {
    run([&] {
        plant_pattern(2, {3}, {3});
        step();  // the motor is found first
        plant_pattern(0, {3}, {3});
        std::int32_t id = start_pattern(0);
        // The start itself is accepted, so the -1 found after the step comes from the pattern's
        // end and not from a refusal.
        ASSERT_GE(id, 0);
        step();
        EXPECT_EQ(port_byte(0, PortRecord::pattern_active), 0u);
        EXPECT_EQ(pattern_id(0), -1);
        // Ending a pattern switches the motor off even when it was never on, hence the single off
        // event.
        EXPECT_EQ(motor_events, std::vector<std::string>{"0 off"}) << "never switched on";
    });
}

TEST_F(ControllerTest, StopRequestEndsThePatternAtTheNextStep) {
    run([&] {
        plant_pattern(100, {50}, {50});
        std::int32_t id = start_pattern(2);
        step();
        set_args({static_cast<std::uint32_t>(id)});
        // The stop only files a request. The motor keeps running until the next step, which sends
        // the off event and ends the pattern long before its length of 100.
        call(func_800032D8);
        ASSERT_EQ(v0(), 1u);
        step();
        EXPECT_EQ(motor_events, (std::vector<std::string>{"2 on", "2 off"}));
        EXPECT_EQ(port_byte(2, PortRecord::pattern_active), 0u);
    });
}

TEST_F(ControllerTest, WithoutAPatternMotorsAreFoundButNeverSwitched) {
    run([&] {
        // Five steps would reach all four ports even if a step probed just one of them.
        for (int i = 0; i < 5; ++i) step();
        EXPECT_TRUE(motor_events.empty());
        for (std::uint32_t port = 0; port < 4; ++port) {
            EXPECT_EQ(port_byte(port, PortRecord::motor_present), 1u);
            EXPECT_EQ(port_byte(port, PortRecord::detection_done), 1u);
            EXPECT_EQ(port_byte(port, PortRecord::motor_on), 0u);
            EXPECT_EQ(read_u32(port_record(port) + 8), port) << "the motor record names its port";
        }
    });
}

TEST_F(ControllerTest, UnansweringPortForgetsItsMotorAndIsNotDriven) {
    run([&] {
        plant_pattern(100, {50}, {50});
        start_pattern(3);
        step();
        ASSERT_EQ(motor_events, std::vector<std::string>{"3 on"});
        // Error 8 is error_no_response. The countdown went from 50 to 49 in the step before and
        // has to stay there while the port is silent.
        set_status(3, 0x0005, 8);
        step();
        EXPECT_EQ(port_byte(3, PortRecord::detection_done), 0u);
        EXPECT_EQ(read_float(port_record(3) + PortRecord::countdown), 49.0f) << "not driven";
        // Back again, the motor it still counts as present carries on the phase.
        set_status(3, 0x0005, 0);
        step();
        EXPECT_EQ(read_float(port_record(3) + PortRecord::countdown), 48.0f);
        // motor_on was never cleared, so the returning port resumes its on phase without a second
        // on event.
        EXPECT_EQ(motor_events, std::vector<std::string>{"3 on"});
    });
}

// A pattern whose lengths lie outside RDRAM stops the program with a message
// instead of reading host memory.
TEST_F(ControllerTest, PatternOutsideRdramStopsWithAMessage) {
    // This test runs outside a game thread, so it fills the port record by hand: func_8000320C
    // takes the lock, which is a queue operation.
    plant_pattern(10, {1, 1}, {1, 1});
    // This address lies below RDRAM's range at 0x80000000. The address in the expected message is
    // 2 bytes, one length entry, below it.
    write_u32(pattern + 4, 0x00001000u);
    std::uint32_t record = port_record(0);
    write_u8(record + PortRecord::pattern_active, 1);
    write_u32(record + PortRecord::pattern, pattern);
    // The block runs in a child process, and gtest matches the pattern against that process's
    // stderr only, so stdout is redirected there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            step();
        },
        ::testing::ExitedWithCode(1), "rumble pattern 0x80310000 reaches outside RDRAM at 0x00000FFE");
}

// ---- the frame tick and the thread ----------------------------------------------

TEST_F(ControllerTest, TickIsOneMessageAndNoneWhileStopped) {
    run([&] {
        // An empty queue with room for one message. No controller thread runs in this test, so a
        // sent tick stays in the queue and can be counted.
        write_words(tick_queue, {0, 0, 0, 0, 1, tick_buffer});
        call(func_80003980);
        call(func_80003980);
        EXPECT_EQ(read_u32(tick_queue + veskor::os_mesg_queue::valid_offset), 1u) << "the second is dropped";
        // The queue is emptied again, so the 0 below can only come from the stopped flag and not
        // from a full queue.
        write_words(tick_queue, {0, 0, 0, 0, 1, tick_buffer});
        write_u8(thread_stopped, 1);
        call(func_80003980);
        EXPECT_EQ(read_u32(tick_queue + veskor::os_mesg_queue::valid_offset), 0u);
    });
}

// The controller thread over the input service: one tick gives one poll, whose
// pads reach the copy and whose rumble step drives the motor; a stopped thread
// gets no tick.
TEST_F(ControllerTest, ThreadPollsOncePerTickAndStopsAndStartsAgain) {
    veskor::InputCallbacks input;
    input.describe_port = [](int port) -> std::uint64_t { return port == 0 ? (1ull << 32) | 1u : 0u; };
    input.read_controller = [](int port, std::uint16_t* buttons, float* x, float* y) {
        if (port != 0) return false;
        *buttons = 0x1234;
        *x = 1.0f;
        *y = -1.0f;
        return true;
    };
    input.drive_rumble = [](int channel, bool on) {
        motor_events.push_back(std::to_string(channel) + (on ? " on" : " off"));
    };
    veskor::store_input_callbacks(input);
    // The thread is started by its game address, so the address has to be bound to the host
    // function before the launch.
    vantor::bind_function_address(controller_thread_entry, func_80003540);
    plant_pattern(100, {50}, {50});
    run([&] {
        veskor::make_thread(rdram, mips::addr(controller_thread), 0, controller_thread_entry, 0, controller_thread + 0x5B0,
                            118);
        veskor::launch_thread(rdram, mips::addr(controller_thread));
        set_args({1, area});
        call(func_80003834);
        start_pattern(0);
        // The thread is already running but waits for its first tick, so the started pattern has
        // not reached a motor.
        EXPECT_TRUE(motor_events.empty());

        // The whole poll is over when this call returns: the checks below follow without any wait.
        call(func_80003980);
        EXPECT_EQ(read_u8(present_pattern), 1u);
        EXPECT_EQ(motor_events, std::vector<std::string>{"0 on"});
        EXPECT_EQ(read_u8(poll_in_progress), 0u);
        EXPECT_TRUE(lock_free());
        call(func_80003724);
        EXPECT_EQ(read_u16(area), 0x1234u);
        // The host's stick range of -1 to 1 becomes a signed byte: 1.0 gives 127 and -1.0 gives
        // -127, stored as 0x81.
        EXPECT_EQ(read_u8(area + 2), 127u);
        EXPECT_EQ(read_u8(area + 3), 0x81u);
        EXPECT_EQ(read_u8(area + 4), 1u);
        for (std::uint32_t port = 1; port < 4; ++port) EXPECT_EQ(read_u8(area + 6 * port + 4), 0u) << port;

        call(func_800039B4);
        EXPECT_EQ(read_u8(thread_stopped), 1u);
        // A tick sent while stopped is dropped, not saved up, so the restart below does not begin
        // with a stale poll.
        call(func_80003980);
        EXPECT_EQ(read_u32(tick_queue + veskor::os_mesg_queue::valid_offset), 0u);
        call(func_80003A10);
        EXPECT_EQ(read_u8(thread_stopped), 0u);
        call(func_80003980);
        // The first poll moved the position to 1 and the tick during the stop added nothing, so 2
        // proves exactly one more poll.
        EXPECT_FLOAT_EQ(read_float(port_record(0) + PortRecord::position), 2.0f) << "a second poll";
    });
}


// Start-up from any earlier state: rumble on, no copy area, the lock free,
// ports unknown; the controller thread runs at its priority and its tick is
// the retrace callback the start-up registered.
TEST_F(ControllerTest, StartUpStartsTheThreadAndRegistersItsTick) {
    veskor::InputCallbacks input;
    input.describe_port = [](int port) -> std::uint64_t { return port == 0 ? (1ull << 32) | 1u : 0u; };
    input.read_controller = [](int port, std::uint16_t* buttons, float* x, float* y) {
        if (port != 0) return false;
        *buttons = 0x4321;
        *x = 0.0f;
        *y = 0.0f;
        return true;
    };
    veskor::store_input_callbacks(input);
    vantor::bind_function_address(controller_thread_entry, func_80003540);
    vantor::bind_function_address(controller_tick_routine, func_80003980);
    // Each value here differs from what the start-up has to leave, so a step it skipped would
    // show. The lock is planted without its token, as if held.
    write_u8(rumble_off, 1);
    write_u8(thread_stopped, 1);
    write_u8(poll_in_progress, 1);
    write_u32(next_pattern_id, 5);
    write_u32(pad_copy_area, area);
    write_words(controller_lock, {0, 0, 0, 0, 1, controller_lock + 0x18});
    for (std::uint32_t port = 0; port < 4; ++port) {
        for (std::uint32_t offset : {PortRecord::motor_present, PortRecord::detection_done, PortRecord::pattern_active}) {
            write_u8(port_record(port) + offset, 1);
        }
    }
    // One callback is already registered. The start-up must leave it in the first entry and put
    // its own tick in the second.
    const std::uint32_t other_callback = 0x80001234u;
    write_u32(RenderState::at(RenderState::callbacks), other_callback);
    std::uint32_t callback = 0;
    run([&] {
        call(func_80003A38);
        EXPECT_EQ(read_u8(rumble_off), 0u);
        EXPECT_EQ(read_u8(thread_stopped), 0u);
        EXPECT_EQ(read_u8(poll_in_progress), 0u);
        EXPECT_EQ(read_u32(next_pattern_id), 0u);
        EXPECT_EQ(read_u32(pad_copy_area), 0u);
        EXPECT_EQ(read_u32(controller_lock + veskor::os_mesg_queue::capacity_offset), 1u);
        EXPECT_EQ(read_u32(controller_lock + veskor::os_mesg_queue::buffer_offset), controller_lock_buffer);
        EXPECT_TRUE(lock_free());
        for (std::uint32_t port = 0; port < 4; ++port) {
            SCOPED_TRACE(::testing::Message() << "port " << port);
            // Error 8, no response, marks the pads as having no data until the first poll.
            EXPECT_EQ(read_u8(PadRecord::table + PadRecord::size * port + PadRecord::error), 8u);
            EXPECT_EQ(port_byte(port, PortRecord::motor_present), 0u);
            EXPECT_EQ(port_byte(port, PortRecord::detection_done), 0u);
            EXPECT_EQ(port_byte(port, PortRecord::pattern_active), 0u);
        }
        EXPECT_EQ(read_u32(controller_thread + veskor::os_thread::priority_offset), 118u);
        EXPECT_EQ(read_u8(present_pattern), 1u) << "the thread ran up to its first wait";
        EXPECT_EQ(read_u32(RenderState::at(RenderState::callbacks)), other_callback);
        callback = read_u32(RenderState::at(RenderState::callbacks) + 4);
        // An ASSERT, because the value is called as a function address next.
        ASSERT_EQ(callback, controller_tick_routine);

        // One retrace's call of the callback is one poll.
        mips::call_by_address(rdram, &ctx, mips::addr(callback));
        // The pad now holds the host's buttons and its error has gone from 8 to 0, so the
        // registered callback alone was enough to drive a poll.
        EXPECT_EQ(read_u16(PadRecord::table), 0x4321u);
        EXPECT_EQ(read_u8(PadRecord::table + PadRecord::error), 0u);
    });
}

}  // namespace
