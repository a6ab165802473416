// The audio idle switch: read once per process, so each case runs in a
// child of its own; with it set the game's idle test answers idle while a
// voice still sounds, without it the test finds the voice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "aesk_testing/child_process.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "common/game_hooks.h"
#include "port/game_hooks.h"
#include "sound/sound_api.h"
#include "aesk_testing/translated/sound_fixture.h"

namespace {

using translated::records::SynthVoice;

class AudioIdleSwitch : public sound_test::SoundCalls<vantor::testing::RdramTest> {
protected:
    std::string in_child(bool set) {
        const aesk_testing::ChildResult r = aesk_testing::run_in_child([&] {
            if (set) setenv("AESK_TEST_AUDIO_IDLE", "1", 1);
            else unsetenv("AESK_TEST_AUDIO_IDLE");
            translated::support::GameHooks& hooks = translated::support::game_hooks();
            hooks.poll_pass = translated::support::no_game_hook;
            hooks.audio_idle_switch = tollan64::report_test_audio_idle;
            plant_engine();
            write_u8(sound_test::synth_voices + 5 * SynthVoice::size + SynthVoice::state, 2);
            std::printf("idle %u switch %d", v0_of(func_8008DAE0, {}), tollan64::test_audio_idle_enabled() ? 1 : 0);
            std::fflush(stdout);
        });
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return r.output;
    }
};

TEST_F(AudioIdleSwitch, SetItAnswersIdleAtOnceWhileAVoiceSounds) {
    EXPECT_EQ(in_child(false), "idle 0 switch 0");
    EXPECT_EQ(in_child(true), "idle 1 switch 1");
}

}  // namespace
