#pragma once
// The mission scripts' own words in the overlay, and the constants, names
// and values their routines read from the overlay's data block (the game
// image supplies them; the routines read them at these addresses).
// address-check: overlay 0
#include <cstdint>

namespace translated::records {

// Mission script 1: the prompt chain's marks, its pause, and what the
// per-frame routine compares and hands on.
struct MissionScriptOne {
    // s32 words, zeroed by the set-up: each 1 once given.
    static constexpr std::uint32_t prompt_a_given = 0x800FD280;
    static constexpr std::uint32_t prompt_b_given = 0x800FD284;
    static constexpr std::uint32_t prompt_c_given = 0x800FD288;
    static constexpr std::uint32_t prompt_d_given = 0x800FD28C;
    static constexpr std::uint32_t prompt_e_given = 0x800FD290;
    static constexpr std::uint32_t final_stage_begun = 0x800FD294;
    static constexpr std::uint32_t prompt_pause = 0x800FD298;  // 1 from a prompt until timer 7 reaches pause_length
    static constexpr std::uint32_t first_word = prompt_a_given;
    static constexpr std::uint32_t word_count = 7;
    // The overlay's data.
    static constexpr std::uint32_t script_float = 0x8009A7F0;    // float: the script's float at set-up
    static constexpr std::uint32_t watched_name = 0x8009A7F4;    // the watched object's name
    static constexpr std::uint32_t final_camera = 0x8009A800;    // handed to the scripted camera
    static constexpr std::uint32_t watch_after = 0x8009A814;     // float: timer 2 from which the object is watched
    static constexpr std::uint32_t watch_distance = 0x8009A818;  // float: at least this far it is worn down
    static constexpr std::uint32_t swap_after = 0x8009A81C;      // float: timer 6 at which 60 gives way to 61
    static constexpr std::uint32_t pause_length = 0x8009A820;    // float: timer 7 that ends a prompt's pause
    static constexpr std::uint32_t line_wait = 0x8009A824;       // float: the wait of the three lines of word 20
    static constexpr std::int32_t watched_wear = 30;             // taken off the watched object each frame
};

// Mission script 2.
struct MissionScriptTwo {
    static constexpr std::uint32_t decided = 0x800FEC30;       // s32: 1 once a request was raised
    static constexpr std::uint32_t second_word = 0x800FEC34;   // s32, zeroed by the set-up
    static constexpr std::uint32_t armed = 0x800FD2A0;         // s32, 1 from the set-up on
    static constexpr std::uint32_t sequence_name = 0x8009A830;  // the entry whose sequence byte 7 starts
};

// Mission script 7: no words of its own.
struct MissionScriptSeven {
    static constexpr std::uint32_t script_float = 0x8009AA18;   // float: the script's float at set-up
    static constexpr std::uint32_t sequence_name = 0x8009AA00;  // the entry whose sequence byte 127 starts
};

// Mission script 3: one of three branches chosen at random, each watched
// for its warning, its completion and its announcement.
struct MissionScriptThree {
    // s32 words, zeroed by the set-up: branch i's announcement made (0/1).
    static constexpr std::uint32_t branch_announced = 0x800FD2B4;  // + 4 * (i - 1), i = 1..3
    static constexpr std::uint32_t branches = 3;
    static constexpr std::uint32_t announced_at(std::uint32_t i) { return branch_announced + 4 * (i - 1); }
    // A zero-terminated list of byte variables cleared at an announcement;
    // the first announcement word ends it at the latest.
    static constexpr std::uint32_t cleared_list = 0x800FD2B0;
    // The overlay's data.
    static constexpr std::uint32_t script_float = 0x8009A850;   // float: the script's float at set-up
    static constexpr std::uint32_t sequence_name = 0x8009A854;  // the entry whose sequence an announcement starts
    static constexpr std::uint32_t announcement_camera = 0x8009A86C;  // + 12 * (i - 1): branch i's announcement
    static constexpr std::uint32_t pause_length = 0x8009A890;   // float: timer 7 that ends a warning's pause
    static constexpr std::uint32_t first_stage_after = 0x8009A894;   // float: timer 1 that sets bytes 21..23
    static constexpr std::uint32_t second_stage_after = 0x8009A898;  // float: timer 2 that sets bytes 11..13
    static constexpr std::uint32_t arrival_camera = 0x8009A89C;  // + 12 * k: the k-th timed routine's
    static constexpr std::uint32_t camera_stride = 12;
};

// Mission script 4: the guard of its three losses, its result, and the
// names, waits and cameras of its chains.
struct MissionScriptFour {
    static constexpr std::uint32_t loss_guard = 0x800FEC40;  // s32: 1 once one of the losses acted
    static constexpr std::uint32_t result_sum = 0x800FEC44;  // s32: words 27 + 28, stored by the result
    // The overlay's data.
    static constexpr std::uint32_t script_float = 0x8009A8C0;    // float: the script's float at set-up
    static constexpr std::uint32_t lost_first = 0x8009A8C4;      // the two objects the first loss wears out
    static constexpr std::uint32_t lost_second = 0x8009A8D8;
    static constexpr std::uint32_t camera_first_chain = 0x8009A8F4;   // of the row 6 chain
    static constexpr std::uint32_t camera_second_chain = 0x8009A904;  // of the row 12 chain's second step
    static constexpr std::uint32_t camera_third_chain = 0x8009A910;   // of the row 10 chain
    static constexpr std::uint32_t camera_fourth_chain = 0x8009A920;  // of the row 1 chain
    static constexpr std::uint32_t worn_first = 0x8009A934;   // worn by 15000 at bytes 36 and 38
    static constexpr std::uint32_t worn_second = 0x8009A944;  // worn by 13000 at byte 37
    static constexpr std::uint32_t chain_line_wait = 0x8009A958;  // float: the wait of two lines of the row 12 chain
    static constexpr std::int32_t loss_wear = 99999;
    static constexpr std::int32_t first_wear = 15000;
    static constexpr std::int32_t second_wear = 13000;
};

// Mission script 5: its marks, the pacing steps' readiness, and the names
// its timed steps wear down or set moving.
struct MissionScriptFive {
    // s32 words, all zeroed by the set-up.
    static constexpr std::uint32_t goal_armed = 0x800FEC50;       // 1 once byte 3's event fired
    static constexpr std::uint32_t pair_given = 0x800FEC54;       // lines 49 and 323 given
    static constexpr std::uint32_t seven_given = 0x800FEC58;      // line 7 given
    static constexpr std::uint32_t step_one_ready = 0x800FEC5C;   // 1 from the set-up's timed step until step 1 runs
    static constexpr std::uint32_t step_two_ready = 0x800FEC60;   // 1 from step 1's timed step until step 2 runs
    static constexpr std::uint32_t byte_26_given = 0x800FEC64;    // byte 26's loss asked
    static constexpr std::uint32_t step_three_done = 0x800FEC68;
    static constexpr std::uint32_t step_four_done = 0x800FEC6C;
    static constexpr std::uint32_t first_word = goal_armed;
    static constexpr std::uint32_t word_count = 8;
    // The overlay's data.
    static constexpr std::uint32_t branch_camera = 0x8009A960;   // handed on by the second branch
    static constexpr std::uint32_t paced_first = 0x8009A96C;     // worn by step 2's timed step
    static constexpr std::uint32_t move_target = 0x8009A978;     // the entry the three paced objects move towards
    static constexpr std::uint32_t paced_second = 0x8009A98C;    // worn by step 3's
    static constexpr std::uint32_t paced_third = 0x8009A998;     // worn by step 4's
    static constexpr std::uint32_t branch_worn_first = 0x8009A9A4;
    static constexpr std::uint32_t branch_worn_second = 0x8009A9B4;
    static constexpr std::int32_t paced_wear = 211;
    static constexpr std::int32_t branch_wear = 2;
};

// Mission script 6: the marks of its two requests and the data of its long
// spoken sequence.
struct MissionScriptSix {
    static constexpr std::uint32_t loss_given = 0x800FEC70;  // s32: 1 once the loss was asked
    static constexpr std::uint32_t goal_given = 0x800FEC74;  // s32: 1 once the goal was asked
    // The overlay's data.
    static constexpr std::uint32_t sequence_camera = 0x8009A9D0;  // handed on as the spoken sequence begins
    static constexpr std::uint32_t sequence_name = 0x8009A9D8;    // the entry whose sound sequence it starts
    static constexpr std::uint32_t sequence_wait = 0x8009A9F0;    // float: the wait of two of its lines
    static constexpr std::uint32_t loss_wait = 0x8009A9F4;        // float: the wait of two of the loss's lines
    static constexpr std::uint32_t held_class = 0;                // the enabling byte the sequence holds at 0 for a while
};

// Mission script 8: its marks, the zone watch's state, and the names and
// distances of its proximity tests.
struct MissionScriptEight {
    // Words (the last a float), all zeroed by the set-up.
    static constexpr std::uint32_t first_reached = 0x800FECA0;   // s32
    static constexpr std::uint32_t second_reached = 0x800FECA4;  // s32
    static constexpr std::uint32_t loss_given = 0x800FECA8;      // s32: shared by both losses
    static constexpr std::uint32_t goal_given = 0x800FECAC;      // s32
    static constexpr std::uint32_t zone_active = 0x800FECB0;     // s32: mode 1 asked
    static constexpr std::uint32_t zone_watched = 0x800FECB4;    // s32: set by the first proximity
    static constexpr std::uint32_t zone_hold_off = 0x800FECB8;   // float: seconds left before mode 0
    static constexpr std::uint32_t first_word = first_reached;
    static constexpr std::uint32_t word_count = 7;
    // The overlay's data.
    static constexpr std::uint32_t sequence_name = 0x8009AA70;   // the entry whose sequence the zone switches
    static constexpr std::uint32_t first_name = 0x8009AA88;      // the first proximity's object, sent its messages
    static constexpr std::uint32_t second_name = 0x8009AA98;     // the second proximity's object
    static constexpr std::uint32_t loss_camera = 0x8009AAA4;     // handed on by byte 5's loss
    static constexpr std::uint32_t first_reach = 0x8009AAAC;     // float K1: reached at or below
    static constexpr std::uint32_t second_reach = 0x8009AAB0;    // float K2
    static constexpr std::uint32_t zone_name = 0x8009AAB4;       // the zone's object
    static constexpr std::uint32_t zone_inside = 0x8009AAC4;     // float K3: inside below
    static constexpr std::uint32_t zone_hold = 0x8009AAC8;       // float K4: seconds away before mode 0
};

// Mission script 9: its loss mark, the one-shot marks of its three value
// comments and its result's sum; the watched object and its thresholds.
struct MissionScriptNine {
    // s32 words, all zeroed by the set-up.
    static constexpr std::uint32_t loss_noted = 0x800FECC0;      // 1 once the loss was asked: word 7's line then stays silent
    static constexpr std::uint32_t first_comment = 0x800FECC4;   // each 1 once its comment was given
    static constexpr std::uint32_t second_comment = 0x800FECC8;
    static constexpr std::uint32_t third_comment = 0x800FECCC;
    static constexpr std::uint32_t result_sum = 0x800FECD0;      // words 37 + 38, stored by the result
    static constexpr std::uint32_t first_word = loss_noted;
    static constexpr std::uint32_t word_count = 5;
    // The overlay's data.
    static constexpr std::uint32_t script_float = 0x8009AAD0;     // float: the script's float at set-up
    static constexpr std::uint32_t watched_name = 0x8009AAD4;     // the object whose value fraction is watched
    static constexpr std::uint32_t first_threshold = 0x8009AAE4;  // floats: a comment once the fraction is below
    static constexpr std::uint32_t second_threshold = 0x8009AAE8;
    static constexpr std::uint32_t third_threshold = 0x8009AAEC;
    static constexpr std::uint32_t camera = 0x8009AAF0;           // handed on by word 3's delayed step
};

// Mission script 10: no words of its own.
struct MissionScriptTen {
    static constexpr std::uint32_t script_float = 0x8009AB00;  // float: the script's float at set-up
};

// Mission script 12: the proximity watch's state, and the names, cameras
// and distances it reads.
struct MissionScriptTwelve {
    static constexpr std::uint32_t countdown = 0x800FED30;      // float: seconds left of mode 1 after leaving; 0 at set-up
    static constexpr std::uint32_t mode_one = 0x800FED34;       // s32: mode 1 asked; 0 at set-up
    static constexpr std::uint32_t watch_active = 0x800FED38;   // s32: 1 from the set-up until byte 61's delayed step
    // The overlay's data.
    static constexpr std::uint32_t script_float = 0x8009AB90;   // float: the script's float at set-up
    static constexpr std::uint32_t watch_end_camera = 0x8009AB94;   // handed on by byte 61's delayed step
    static constexpr std::uint32_t sequence_name = 0x8009ABA0;  // the entry whose sequence the watch switches
    static constexpr std::uint32_t word_40_camera = 0x8009ABB8;     // word 40's delayed step
    static constexpr std::uint32_t word_32_camera = 0x8009ABC8;     // word 32's delayed step
    static constexpr std::uint32_t messaged_name = 0x8009ABD4;  // sent byte 97's task message; the target while words 120, 121 are set
    static constexpr std::uint32_t first_target = 0x8009ABE4;   // the target while word 120 is 0
    static constexpr std::uint32_t last_target = 0x8009ABF4;    // the target once word 120 is set and word 121 is 0
    static constexpr std::uint32_t range = 0x8009AC04;          // float: near below
    static constexpr std::uint32_t keep = 0x8009AC08;           // float: seconds away before mode 0
};

// Mission script 13: the mark of its one reaction.
struct MissionScriptThirteen {
    static constexpr std::uint32_t reacted = 0x800FED40;        // s32: 1 once word 50 was seen at 12; 0 at set-up
    // The overlay's data.
    static constexpr std::uint32_t camera = 0x8009AC10;         // handed on by the reaction
    static constexpr std::uint32_t sequence_name = 0x8009AC1C;  // the entry whose sequence the reaction sets to mode 0
    static constexpr std::uint32_t script_float = 0x8009AC34;   // float: the script's float at set-up
};

// Mission script 16's decision (s32: 1 once its mission was decided),
// which mission script 17's set-up clears.
inline constexpr std::uint32_t mission16_decided = 0x800FEDE0;

}  // namespace translated::records
