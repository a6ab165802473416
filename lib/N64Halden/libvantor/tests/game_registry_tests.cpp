/*
 * Tests the table of registered games and the process-wide state of starting and quitting.
 * begin_game leaves idle, reset_game_state_to_idle goes back, and request_exit bars later starts
 * and wakes threads waiting on the state. Only return_to_idle_after_quit undoes a quit here, which
 * is why the fixture calls it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/thread.h"
#include "halden/idle_after_quit.h"
#include "vantor/game_registry.h"

namespace {

// The game state is the process's: each test starts idle, as after a quit
// the runtime ended, and leaves it so.
class GameState : public testing::Test {
protected:
    void SetUp() override { vantor::return_to_idle_after_quit(); }
    void TearDown() override { vantor::return_to_idle_after_quit(); }
};
class GameStateDeathTest : public GameState {};

TEST(GameRegistry, FirstRegistrationOfAnIdWins) {
    vantor::GameRegistration first;
    first.game_id = "b.game";
    first.save_type = 1;
    // The copy differs only in save_type, so the value found later tells which registration was
    // kept. Adding the duplicate still returns true.
    vantor::GameRegistration second = first;
    second.save_type = 3;
    vantor::GameRegistration other;
    other.game_id = "a.game";
    EXPECT_TRUE(vantor::add_game_entry(first));
    EXPECT_TRUE(vantor::add_game_entry(second));
    EXPECT_TRUE(vantor::add_game_entry(other));
    EXPECT_EQ(vantor::find_game_registration("b.game")->save_type, 1u);
    EXPECT_FALSE(vantor::find_game_registration("c.game").has_value());
    // Ids come back sorted, not in order of registration. The exact list also requires that no
    // other game was registered earlier in this process.
    EXPECT_EQ(vantor::registered_game_ids(), (std::vector<std::string>{"a.game", "b.game"}));
}

TEST(GameRegistry, UserFolderAndUtf8Names) {
    vantor::set_user_config_folder("/tmp/user one");
    EXPECT_EQ(vantor::user_config_folder(), std::filesystem::path("/tmp/user one"));
    // Linux paths are the UTF-8 bytes themselves.
    EXPECT_EQ(vantor::path_from_utf8("sp\xC3\xA9l").native(), "sp\xC3\xA9l");
}

TEST_F(GameState, StartMovesFromIdleOnlyAndQuitIsFinal) {
    EXPECT_FALSE(vantor::game_has_started());
    EXPECT_TRUE(vantor::begin_game("first"));
    EXPECT_EQ(vantor::game_state(), vantor::game_state_start_requested);
    EXPECT_FALSE(vantor::begin_game("second")) << "a running start is not replaced";
    EXPECT_EQ(vantor::running_game_id(), "first");

    vantor::reset_game_state_to_idle();
    EXPECT_EQ(vantor::game_state(), vantor::game_state_idle);
    EXPECT_TRUE(vantor::begin_game("second"));

    vantor::request_exit();
    EXPECT_TRUE(vantor::exit_requested());
    EXPECT_EQ(vantor::game_state(), vantor::game_state_start_requested) << "a running game keeps its state";
    EXPECT_EQ(vantor::running_game_id(), "second") << "game threads may still look the id up";
    vantor::reset_game_state_to_idle();
    EXPECT_FALSE(vantor::begin_game("third")) << "nothing starts once the program is quitting";
}

TEST_F(GameState, QuitBeforeAnyStartCannotBeRevived) {
    vantor::request_exit();
    EXPECT_EQ(vantor::game_state(), vantor::game_state_quit_before_start);
    // The quit state counts as started even though no game was ever chosen, so this answer alone
    // does not mean that a game is running.
    EXPECT_TRUE(vantor::game_has_started());
    EXPECT_FALSE(vantor::begin_game("late")) << "a delayed automatic start racing the quit";
    vantor::reset_game_state_to_idle();
    EXPECT_EQ(vantor::game_state(), vantor::game_state_quit_before_start);
}

TEST_F(GameState, QuitWakesAWaiterPromptly) {
    std::atomic<bool> woke{false};
    // 0 means the thread has not yet stored its id.
    std::atomic<pid_t> waiter_id{0};
    std::thread waiter([&] {
        waiter_id = static_cast<pid_t>(hostos::current_thread_id());
        vantor::wait_while_game_state(vantor::game_state_idle);
        woke = true;
    });
    EXPECT_TRUE(aesk_testing::wait_until([&] { return waiter_id.load() != 0; }));
    // The quit must come only once the waiter is asleep; otherwise the wait could return without
    // ever having been woken.
    EXPECT_TRUE(aesk_testing::wait_until_waiting(waiter_id)) << "the idle state keeps the waiter waiting";
    EXPECT_FALSE(woke);
    auto before = std::chrono::steady_clock::now();
    vantor::request_exit();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

// The fixture guarantees that no game is chosen here, which is the one condition this call needs
// to fail.
TEST_F(GameStateDeathTest, RunningGameIdWithoutAChoiceEndsTheProcess) {
    EXPECT_DEATH(vantor::running_game_id(), "No game is running");
}

}  // namespace
