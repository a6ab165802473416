// The audio lock on real game threads: nesting on the holder, the token
// given back once, and a second thread waiting for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_driver/audio_driver.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "halden/translated.h"
#include "vantor/os_routines.h"
#include "veskor/queues.h"

using translated::records::AudioDriver;

namespace {

// Fixture for the lock. on_thread() calls a routine on the game thread that is running, while
// tokens() and nesting() read the lock's queue and counter straight from RDRAM, so a test can look
// at the state between two calls.
class AudioLock : public veskor::testing::GameThreadTest {
protected:
    // Each game thread calls with a context of its own.
    void on_thread(int index, GeneratedFunction* fn) {
        RegisterContext c{};
        // The stacks lie 0x1000 bytes apart, 0x807DF000 for index 1 and 0x807DE000 for index 2, so
        // a thread blocked inside the lock keeps its frame while the other one runs.
        c.r[mips::sp] = mips::addr(0x807E0000u - 0x1000u * static_cast<std::uint32_t>(index));
        fn(rdram, &c);
    }
    void start_from_game(std::int32_t thread) {
        RegisterContext c{};
        c.r[mips::a0] = thread;
        osStartThread_vantor(rdram, &c);
    }
    std::uint32_t tokens() { return read_u32(AudioDriver::lock_queue + veskor::os_mesg_queue::valid_offset); }
    std::int32_t nesting() { return static_cast<std::int32_t>(read_u32(AudioDriver::lock_nesting)); }
};

TEST_F(AudioLock, NestedCallsTakeAndGiveTheTokenOnce) {
    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
    start(make(1, 10, [&] {
        on_thread(1, func_80081458);
        seen.emplace_back(tokens(), nesting());
        // Two locks, then three unlocks: nesting goes 1, 2, 1, 0, 0 and the token is back after
        // the fourth call. If the fifth call still counted down, nesting() would read -1.
        for (GeneratedFunction* fn : {func_80081380, func_80081380, func_800813C8, func_800813C8, func_800813C8}) {
            on_thread(1, fn);
            seen.emplace_back(tokens(), nesting());
        }
        finish();
    }));
    ASSERT_TRUE(wait_finished());
    // Held from the first lock to the last unlock; the extra unlock at 0
    // changes nothing.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 0}, {0, 1}, {0, 2}, {0, 1}, {1, 0}, {1, 0}}));
}

TEST_F(AudioLock, ASecondThreadWaitsForTheHoldersLastUnlock) {
    std::int32_t second = 0;
    // The handle is stored before the first thread starts, because that thread reads it by
    // reference for start_from_game().
    second = make(2, 20, [&] {
        log("second asks");
        on_thread(2, func_80081380);
        log("second holds, nesting " + std::to_string(nesting()));
        on_thread(2, func_800813C8);
        log("second gives back");
        finish();
    });
    start(make(1, 10, [&] {
        on_thread(1, func_80081458);
        on_thread(1, func_80081380);
        on_thread(1, func_80081380);
        log("first holds");
        // The second thread runs at once (higher priority) and must wait.
        start_from_game(second);
        log("first unlocks");
        on_thread(1, func_800813C8);
        // One of two unlocks is done, so nesting is 1, the token is still out and the second
        // thread stays blocked.
        log("first still holds, nesting " + std::to_string(nesting()));
        // This unlock gives the token back, and the waiting thread (priority 20 against 10) runs
        // at once up to its finish(). The expected trace therefore ends without "first gave back".
        on_thread(1, func_800813C8);
        log("first gave back");
        end_or_finish();
    }));
    ASSERT_TRUE(wait_finished()) << ::testing::PrintToString(trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"first holds", "second asks", "first unlocks",
                                               "first still holds, nesting 1", "second holds, nesting 1",
                                               "second gives back"}));
    EXPECT_EQ(tokens(), 1u);
}

TEST_F(AudioLock, TheFrameLockIsTheSameToken) {
    std::int32_t caller = make(2, 20, [&] {
        log("call asks");
        on_thread(2, func_80081380);
        log("call holds");
        on_thread(2, func_800813C8);
        finish();
    });
    start(make(1, 10, [&] {
        on_thread(1, func_80081458);
        // The frame routine takes the lock here, and the other thread then asks through
        // func_80081380. It blocks only if both use one token.
        on_thread(1, func_80081408);
        log("frame holds");
        start_from_game(caller);
        log("frame ends");
        on_thread(1, func_80081430);
        end_or_finish();
    }));
    ASSERT_TRUE(wait_finished()) << ::testing::PrintToString(trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"frame holds", "call asks", "frame ends", "call holds"}));
}

}  // namespace
