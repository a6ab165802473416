#pragma once
// The carousel scene's frame: the speech prompt that speaks the selected
// entry's clips, the state machine that moves the camera between the
// entries and into an entry's close-up, and the camera transitions that
// blend the view from where it stood toward a new eye and target; the
// drawing of its elements and quads, their motion, the captions and the
// pictures; and the driver the front end's loop runs each frame.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 variant index (chooses the presentation path when a close-up ends):
// one frame of the scene.
[[gnu::noinline]] void ovl1_func_8009C6AC(std::uint8_t* rdram, RegisterContext* ctx);
// The speech prompt's step, first of every frame.
[[gnu::noinline]] void ovl1_func_8009F2EC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination eye, a1 destination target, a2 step (float bits): advances
// the running transition; v0 1 once both progress values are at their end.
[[gnu::noinline]] void ovl1_func_8009F474(std::uint8_t* rdram, RegisterContext* ctx);
// a0 current eye, a1 current target: starts a transition from them.
[[gnu::noinline]] void ovl1_func_8009FB78(std::uint8_t* rdram, RegisterContext* ctx);

// a0 controller index, a1 kind to preselect, a2 availability mask, a3
// variant index: the scene set up and its first frame run.
[[gnu::noinline]] void ovl1_func_8009A3F4(std::uint8_t* rdram, RegisterContext* ctx);

// a0 element index: entered at the head of the view's 3D chain unless the
// visibility test finds it outside the view.
[[gnu::noinline]] void ovl1_func_8009A300(std::uint8_t* rdram, RegisterContext* ctx);
// The slot quads and the ground quads placed, their alpha following their
// entry's height, and entered into the view's chain when visible.
[[gnu::noinline]] void ovl1_func_8009C21C(std::uint8_t* rdram, RegisterContext* ctx);
// The fourteen pictures read from their file and registered, their handles
// in the ground sprites' texture table.
[[gnu::noinline]] void ovl1_func_8009FA68(std::uint8_t* rdram, RegisterContext* ctx);
// a0 picture quad, a1 texture handle, a2 colour (its byte 3 the alpha):
// the quad built flat on the ground plane with the picture.
[[gnu::noinline]] void ovl1_func_8009F110(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a picture quad's PrimitiveGroup, a1 alpha: every primitive's alpha.
[[gnu::noinline]] void ovl1_func_8009FB48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 variant index, a1 entry id: v0 the entry's caption, printed into the
// next buffer of the caption ring.
[[gnu::noinline]] void ovl1_func_8009F5B8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 variant index, a1 entry id: the status caption's pair made in text
// page 2 with the entry's text.
[[gnu::noinline]] void ovl1_func_8009FBD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 variant index, a1 entry id, a2 frame step (float bits): the status
// caption, cross-faded to the entry's text when the entry changes.
[[gnu::noinline]] void ovl1_func_8009FC60(std::uint8_t* rdram, RegisterContext* ctx);

// a0 variant index: one frame of the scene as the front end's loop runs it;
// v0 0xFFFFFF while it goes on, else the result (the chosen kind, or
// 0xFFFFFE when cancelled) once the closing fade has held.
[[gnu::noinline]] void ovl1_func_8009BDF0(std::uint8_t* rdram, RegisterContext* ctx);
// The scene's end: every sound stopped and the audio idle, the frame handed
// over, the fade ended and the speech player released.
[[gnu::noinline]] void ovl1_func_8009F7D4(std::uint8_t* rdram, RegisterContext* ctx);

// Every element in use moved, its model matrix built and the element
// entered into the view's chain unless hidden.
[[gnu::noinline]] void ovl1_func_8009EBF8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> carousel_functions();

}  // namespace translated
