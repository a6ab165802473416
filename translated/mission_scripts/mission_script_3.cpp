// Mission script 3: one of three branches chosen at random once byte 128 is
// set; for the active branch two warnings (each once, then the loss at the
// first frame out of their pause), two stages on timers 1 and 2, the
// branch's announcement, and the goal once bytes 31, 32, 33 and 99 hold.
#include "mission_scripts/mission_scripts.h"

#include <cstdint>

#include "mission_core/mission_core.h"
#include "mission_scripts/script_form.h"
#include "records/mission_scripts.h"

using mips::addr;
using namespace translated::records;
using translated::mission_scripts::answer_zero;
using translated::mission_scripts::Script;
using S = MissionScriptThree;

namespace {

// A warning given: marked, the pause begun from timer 7 at 0, its line.
void warn(Script& s, std::uint32_t given, std::uint32_t clip) {
    // The given byte does two jobs: it stops the same warning from being chosen again, and it arms
    // the loss that warnings() asks for on a later call.
    s.set_byte(given, 1);
    // Byte 101 and timer 7 belong together. The frame ends the pause by comparing timer 7 with
    // pause_length, so raising the byte without restarting the timer could end the pause on the
    // next frame.
    s.set_byte(101, 1);
    s.set_timer(7, 0.0f);
    s.speak(clip, 0.0f);
}

// The warnings, while no pause holds; true when one was given this frame.
bool warnings(Script& s) {
    // Branch i is active while byte i is 1, and byte i + 6 is its warning trigger: for branch 2
    // these are bytes 2 and 8. Once byte 99 is 1 this warning can no longer be given.
    for (std::uint32_t i = 1; i <= S::branches; ++i) {
        if (s.byte(i) == 1 && s.byte(99) == 0 && s.byte(i + 6) == 1 && s.byte(100) == 0) {
            warn(s, 100, 85);
            return true;
        }
    }
    // Reached only outside a pause, since the frame skips this function while byte 101 is 1. The
    // trigger is not tested again: once byte 100 is set, the loss follows even if byte i + 6 has
    // dropped back to 0.
    if (s.byte(100) == 1) s.request_loss();
    // The second warning depends on word 40 alone, whatever the branch. It can still be given
    // after the first has led to a loss request, and it then begins a new pause of its own.
    if (s.word(40) > 0 && s.byte(109) == 0) {
        warn(s, 109, 86);
        return true;
    }
    if (s.byte(109) == 1) s.request_loss();
    return false;
}

// The order of steps matters: the pause ends first, so warnings are looked at in that same frame.
// A frame that gives a warning stops there, leaving draw, stages, announcement and goal to the
// next one. During a pause only the warnings are skipped and the rest still runs.
void frame(Script& s) {
    if (s.byte(101) == 1 && s.timer(7) >= s.datum(S::pause_length)) s.set_byte(101, 0);
    if (s.byte(101) == 0 && warnings(s)) return;
    // Byte 127 makes the draw happen once. The answer r counts from 0 while branches count from 1,
    // so r = 0 sets byte 1 and r = 2 sets byte 3. An r of 3 would set byte 4, which the loops
    // below read as branch 1's i + 3 byte.
    if (s.byte(128) == 1 && s.byte(127) == 0) {
        s.set_byte(127, 1);
        const std::uint32_t r = mips::lo32(s.call(ovl0_func_800B909C, {3}));
        s.set_byte(r + 1, 1);
    }
    // Byte 59 is set only when an active branch with byte i + 6 at 0 is found. Until then the test
    // is repeated on every full frame after the time has passed, so the stage can come late. For
    // branch 2 it raises byte 22.
    if (s.byte(59) == 0 && s.timer(1) >= s.datum(S::first_stage_after)) {
        for (std::uint32_t i = 1; i <= S::branches; ++i) {
            if (s.byte(i) == 1 && s.byte(i + 6) == 0) {
                s.set_byte(20 + i, 1);
                s.set_byte(59, 1);
                s.second_flag(false, 3);
            }
        }
    }
    // Unlike the first stage, this one ignores byte i + 6 and needs only an active branch. For
    // branch 2 it raises byte 12.
    if (s.byte(60) == 0 && s.timer(2) >= s.datum(S::second_stage_after)) {
        for (std::uint32_t i = 1; i <= S::branches; ++i) {
            if (s.byte(i) == 1) {
                s.set_byte(10 + i, 1);
                s.set_byte(60, 1);
            }
        }
    }
    for (std::uint32_t i = 1; i <= S::branches; ++i) {
        // The announced word of each branch keeps the announcement from repeating while byte 99
        // stays 1. Setup must clear these words, or a value left in memory would silence it.
        if (s.byte(99) == 1 && s.byte(i) == 1 && s.load(S::announced_at(i)) == 0) {
            s.store(S::announced_at(i), 1);
            // Camera records lie camera_stride apart and branches count from 1, hence i - 1:
            // branch 1 uses the first record and branch 3 the one two strides on.
            s.scripted_camera(S::announcement_camera + S::camera_stride * (i - 1));
            s.set_first_flag(2);
            s.call(ovl0_func_800B8E34, {addr(S::cleared_list), 0});
            s.sequence_of(S::sequence_name);
        }
    }
    for (std::uint32_t i = 1; i <= S::branches; ++i) {
        // Byte i + 3 counts here only for the active branch and only with byte 99 at 1. Both
        // timers restart after the stage tests above have run, so a stage still waiting has its
        // full time to wait again. Byte 31 makes the restart happen once.
        if (s.byte(31) == 0 && s.byte(i) == 1 && s.byte(i + 3) == 1 && s.byte(99) == 1) {
            s.set_timer(1, 0.0f);
            s.set_timer(2, 0.0f);
            s.set_byte(31, 1);
        }
        // This test does not ask whether branch i is active: the first of bytes 4, 5 and 6 to be 1
        // raises first flag 1, and byte 102 blocks the other two.
        if (s.byte(i + 3) == 1 && s.byte(102) == 0) {
            s.set_byte(102, 1);
            s.set_first_flag(1);
        }
    }
    // Byte 31 may have been set just above, so the goal can be asked for in the same frame. Byte
    // 32 is 1 from setup on, which leaves 31, 33 and 99 as the bytes to wait for.
    if (s.byte(31) == 1 && s.byte(32) == 1 && s.byte(33) == 1 && s.byte(99) == 1) s.request_goal();
}

// The branch's three lines.
void branch_lines(Script& s) {
    // Shared by the events of bytes 1, 2 and 3, so the words are the same whichever branch the
    // draw picked.
    s.speak(312, 0.0f);
    s.speak(495, 0.0f);
    s.speak(269, 1.0f);
}

// A stage reached: its two lines, its camera and sequence 3.
void arrival(Script& s, std::uint32_t k) {
    // Here k counts from 0, so the camera offset needs no subtraction, unlike in the frame: k = 2
    // gives the record two strides after arrival_camera.
    s.speak(285, 0.0f);
    s.speak(483, 0.5f);
    s.scripted_camera(S::arrival_camera + S::camera_stride * k);
    s.sequence(3);
}

}  // namespace

// Setup: clears the announced words, sets the starting bytes and flag, and registers the events.
// Each address given to condition() is that of a handler below, so 0x800F43B0 is
// ovl0_func_800F43B0, and the two must change together.
void ovl0_func_800F3890(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3890");
    Script s(rdram, ctx);
    for (std::uint32_t i = 1; i <= S::branches; ++i) s.store(S::announced_at(i), 0);
    s.script_float_from(S::script_float);
    s.set_byte(32, 1);
    // The four numbers form two pairs: a byte with its value, or a word with its count. This row
    // waits on word 61, while the later row with 61 in front waits on byte 61; the two are
    // separate stores.
    s.condition(0x800F428C, 0, 0, 61, 1);
    s.condition(0x800F42AC, 4, 1, 0, 0);
    s.condition(0x800F42CC, 5, 1, 0, 0);
    s.condition(0x800F42EC, 6, 1, 0, 0);
    s.condition(0x800F430C, 64, 1, 0, 0);
    s.condition(0x800F432C, 65, 1, 0, 0);
    s.condition(0x800F434C, 66, 1, 0, 0);
    // Bytes 1 to 3 are the ones the random draw sets, so one of these three rows answers the draw
    // with the branch's lines.
    s.condition(0x800F436C, 1, 1, 0, 0);
    s.condition(0x800F43B0, 2, 1, 0, 0);
    s.condition(0x800F43F4, 3, 1, 0, 0);
    s.condition(0x800F4438, 61, 1, 0, 0);
    s.condition(0x800F4470, 62, 1, 0, 0);
    s.condition(0x800F44B4, 63, 1, 0, 0);
    s.condition(0x800F44F8, 0, 0, 11, 4);
    s.condition(0x800F455C, 0, 0, 12, 4);
    s.condition(0x800F45C0, 0, 0, 13, 4);
    // Raised here and lowered again by the first stage in the frame.
    s.second_flag(true, 3);
    answer_zero(ctx);
}

void ovl0_func_800F3AB4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F3AB4");
    Script s(rdram, ctx);
    frame(s);
    answer_zero(ctx);
}

void ovl0_func_800F428C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F428C");
    Script(rdram, ctx).speak(164, 0.0f);
}

void ovl0_func_800F42AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F42AC");
    Script(rdram, ctx).speak(313, 0.0f);
}

void ovl0_func_800F42CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F42CC");
    Script(rdram, ctx).speak(313, 0.0f);
}

void ovl0_func_800F42EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F42EC");
    Script(rdram, ctx).speak(313, 0.0f);
}

void ovl0_func_800F430C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F430C");
    Script(rdram, ctx).speak(501, 0.0f);
}

void ovl0_func_800F432C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F432C");
    Script(rdram, ctx).speak(501, 0.0f);
}

void ovl0_func_800F434C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F434C");
    Script(rdram, ctx).speak(501, 0.0f);
}

void ovl0_func_800F436C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F436C");
    Script s(rdram, ctx);
    branch_lines(s);
}

void ovl0_func_800F43B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F43B0");
    Script s(rdram, ctx);
    branch_lines(s);
}

void ovl0_func_800F43F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F43F4");
    Script s(rdram, ctx);
    branch_lines(s);
}

// The events of bytes 61, 62 and 63 speak the same two lines and mark bytes 110, 111 and 112 in
// turn. Only this one has waits, 3 s and 0.5 s.
void ovl0_func_800F4438(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4438");
    Script s(rdram, ctx);
    s.speak(83, 3.0f);
    s.speak(37, 0.5f);
    s.set_byte(110, 1);
}

void ovl0_func_800F4470(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4470");
    Script s(rdram, ctx);
    s.speak(83, 0.0f);
    s.speak(37, 0.0f);
    s.set_byte(111, 1);
}

void ovl0_func_800F44B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F44B4");
    Script s(rdram, ctx);
    s.speak(83, 0.0f);
    s.speak(37, 0.0f);
    s.set_byte(112, 1);
}

void ovl0_func_800F44F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F44F8");
    Script(rdram, ctx).timed(0x800F451C, 1.5f);
}

void ovl0_func_800F451C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F451C");
    Script s(rdram, ctx);
    arrival(s, 0);
}

void ovl0_func_800F455C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F455C");
    Script(rdram, ctx).timed(0x800F4580, 1.5f);
}

void ovl0_func_800F4580(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4580");
    Script s(rdram, ctx);
    arrival(s, 1);
}

void ovl0_func_800F45C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F45C0");
    Script(rdram, ctx).timed(0x800F45E4, 1.5f);
}

void ovl0_func_800F45E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F45E4");
    Script s(rdram, ctx);
    arrival(s, 2);
}

void ovl0_func_800F4624(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F4624");
    answer_zero(ctx);
}

void ovl0_func_800F462C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800F462C");
    Script s(rdram, ctx);
    // The subtraction is unsigned so that it wraps instead of overflowing: word 40 at 0 gives 1,
    // at 1 gives 0, and at 3 gives -2.
    s.result(static_cast<std::int32_t>(1u - static_cast<std::uint32_t>(s.word(40))));
    answer_zero(ctx);
}
