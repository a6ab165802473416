#pragma once
// The front end's extras screen: two extras and a music player on the menu
// panel over a backdrop, the music loaded by a job of its own, and behind
// the panel a gallery of turning models.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

// a0 controller: the extras screen (front-end state 10).
[[gnu::noinline]] void ovl1_func_800B9EA0(std::uint8_t* rdram, RegisterContext* ctx);
// The screen's view record, draw lists, text group and scene set-up.
[[gnu::noinline]] void ovl1_func_800BAD64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 view record, a1 gallery record, a2 level, a3 frame step (float
// bits): one frame of the gallery, its model put into the view's chain.
[[gnu::noinline]] void ovl1_func_800BAF08(std::uint8_t* rdram, RegisterContext* ctx);
// The screen's sound bank, music file and sound settings.
[[gnu::noinline]] void ovl1_func_800BB5FC(std::uint8_t* rdram, RegisterContext* ctx);
// v0 a new gallery record, the gallery's model files loaded.
[[gnu::noinline]] void ovl1_func_800BC468(std::uint8_t* rdram, RegisterContext* ctx);
// a0 priority: the loader job made and started, its id kept.
[[gnu::noinline]] void ovl1_func_800BC550(std::uint8_t* rdram, RegisterContext* ctx);
// The loader job ended when there is one.
[[gnu::noinline]] void ovl1_func_800BC58C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::frontend {

// The music player's switch from the piece playing to a requested one.
struct MusicSwitch {
    static constexpr std::uint32_t idle = 0, loading = 1, fading = 2;
    std::uint32_t state = idle;
    std::uint32_t request = 0xFFFFFFFF;  // the entry asked for, all ones none
    std::uint32_t bank = 0xFFFFFFFF;     // of the load under way
    std::uint32_t file = 0;
};

// One frame of the switch: a request fades the piece out, its end sends
// the load to the loader job, the loader's reply starts the new piece.
void music_switch_step(std::uint8_t* rdram, RegisterContext* ctx, MusicSwitch& m);

// The music list's entries: the one before the first empty name (or the
// table's end), the one after `entry` (0 past the end), the one before it
// (the last from 0).
std::uint32_t last_music_entry(std::uint8_t* rdram);
std::uint32_t next_music_entry(std::uint8_t* rdram, std::uint32_t entry);
std::uint32_t previous_music_entry(std::uint8_t* rdram, std::uint32_t entry);

// The sound bank of a music file, all ones when the pair table has none.
std::uint32_t music_bank(std::uint8_t* rdram, std::uint32_t file);

}  // namespace translated::frontend

namespace translated::frontend {

// What the extras screen's frame loop carries from frame to frame.
struct ExtrasFrame {
    mips::gpr controller = 0;
    mips::gpr gallery = 0;   // the gallery record
    mips::gpr scratch = 0;   // 4 bytes of the routine's frame: the pulse colour
    bool reduced = false;    // no panel, no gallery, A, B or Start leave
    std::uint32_t sub_state = 0;
    float curtain = 0.0f;         // C
    float panel = 0.0f;           // P
    float previous_panel = 0.0f;
    float backdrop = 0.0f;        // B
    bool backdrop_done = false;
    std::uint32_t next_page = 0;
    MusicSwitch music;
    float auto_timer = 0.0f;
    bool auto_done = false;
    bool exit = false;
};

// One frame of the screen after its time step (the angle already
// advanced), up to its drawing: true once the screen is to end.
bool extras_frame(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, float dt);

// The input of the interactive sub-state.
void extras_input(std::uint8_t* rdram, RegisterContext* ctx, ExtrasFrame& f, float dt);

// The panel's cursor moved one way, over items without a text or of kind
// 0 or 13; at most one lap: with none to stand on it stays. v0 1 when a
// place was found.
bool move_cursor(std::uint8_t* rdram, mips::gpr panel, bool forward);

}  // namespace translated::frontend

namespace translated::frontend {

// The companion record of a new gallery instance, 0 when its model has
// none of the companion's effects (the record given back at once).
mips::gpr gallery_companion(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr instance);

}  // namespace translated::frontend
