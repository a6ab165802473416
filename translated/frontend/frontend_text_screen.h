#pragma once
// The front end's text screen with its marked-up pages and two-column
// scroller, and the timed notice before the first main menu.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

// a0 0: the text screen (front-end state 8).
[[gnu::noinline]] void ovl1_func_800B8098(std::uint8_t* rdram, RegisterContext* ctx);
// The text screen's view record and draw lists.
[[gnu::noinline]] void ovl1_func_800B8530(std::uint8_t* rdram, RegisterContext* ctx);
// a0 text record, a1 brightness, a2 frame step (float bits): one frame of
// the page states and the alpha of the elements in use.
[[gnu::noinline]] void ovl1_func_800B85F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 text record: lays out the next page; v0 the mask of the elements it
// used, 0 for a scroll page or a page without lines.
[[gnu::noinline]] void ovl1_func_800B88CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 text record, a1 frame step (float bits): one frame of a scroll page;
// v0 1 once its '~' was reached, else 0.
[[gnu::noinline]] void ovl1_func_800B8E5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 0: the timed notice (front-end state 9).
[[gnu::noinline]] void ovl1_func_800B966C(std::uint8_t* rdram, RegisterContext* ctx);
// The notice's view record, draw list and text group.
[[gnu::noinline]] void ovl1_func_800B9B6C(std::uint8_t* rdram, RegisterContext* ctx);
// The notice's lines.
[[gnu::noinline]] void ovl1_func_800B9C60(std::uint8_t* rdram, RegisterContext* ctx);
// The text screen's sound settings, sound bank and music file.
[[gnu::noinline]] void ovl1_func_800BB6A0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 a new text record over the text of the overlay's data, its text group
// made and coloured.
[[gnu::noinline]] void ovl1_func_800BC084(std::uint8_t* rdram, RegisterContext* ctx);
// a0 text record: the scroll buffers, the position 0, the speed.
[[gnu::noinline]] void ovl1_func_800BC158(std::uint8_t* rdram, RegisterContext* ctx);
// a0 text record: frees the scroll buffers.
[[gnu::noinline]] void ovl1_func_800BC1FC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::frontend {

// The front end's view record for a 2D screen: no lights or chains, the
// picture size and its centre, the three floats at `values`.
void set_up_view(std::uint8_t* rdram, std::uint32_t width, std::uint32_t height, std::uint32_t values);

// What the text screen's frame loop carries from frame to frame.
struct TextScreenFrame {
    mips::gpr record = 0;     // the text record
    std::uint32_t sub_state = 0;
    float elapsed = 0.0f;     // T
    float curtain = 0.0f;     // C
    float text_level = 0.0f;  // L
    bool music = false;
};

// One frame of the text screen after its time step (T already advanced):
// the music once it is due, the sub-state, the curtain; true once the
// screen is to end.
bool text_screen_frame(std::uint8_t* rdram, RegisterContext* ctx, TextScreenFrame& f, float dt);

// What the timed notice's frame loop carries from frame to frame.
struct NoticeFrame {
    mips::gpr instance = 0;  // the swinging model
    std::uint32_t sub_state = 0;
    float level = 0.0f;
    float hold = 0.0f;
    float amplitude = 0.0f;
    float display_time = 0.0f;  // D
};

// One frame of the notice after its time step (the angle already
// advanced): the fades and the hold, the hint line and the model; true once
// the screen is to end.
bool notice_frame(std::uint8_t* rdram, RegisterContext* ctx, NoticeFrame& f, float dt);

}  // namespace translated::frontend
