// The drawing of a view in up to five 3D passes, each with its own
// draw-layer word, the render-state bytes set between them and the tables
// cleared; the words the passes change are put back after them.
#include <array>

#include "camera/camera.h"

#include "camera/camera_internal.h"
#include "display_list/display_list.h"
#include "math/math.h"

using mips::addr;
using namespace translated::records;
using namespace translated::camera;
namespace support = translated::support;

// Draws the same scene several times, changing the view record's words in place between the draws.
// An inactive view returns before any state is touched.
[[gnu::noinline]] void func_8004A484(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8004A484");
    const char* routine = "func_8004A484";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // One view in practice: the loop over the others ends after view 0.
    const gpr v = view_at(routine, 0);
    if (mips::lbu(rdram, v + CameraViewRecord::active) == 0) return;
    const auto word = [&](std::uint32_t field) { return mips::lw(rdram, v + field); };
    const auto set_word = [&](std::uint32_t field, gpr value) { mips::sw(rdram, v + field, value); };
    const auto call = [&](GeneratedFunction* fn, std::initializer_list<gpr> args) { support::call(rdram, ctx, fn, args); };
    const gpr scene = v + CameraViewRecord::scene;
    const std::uint32_t first_pass_word = CameraViewRecord::pass_words, second_pass_word = CameraViewRecord::pass_words + 4;
    const auto layer = [](std::uint32_t k) { return CameraViewRecord::more_layers + 4 * k; };

    const std::uint32_t mission = support::load(rdram, CameraGlobals::game_mission_number);
    // The tests are ordered: the mission without checks wins even when a render record is set, and
    // mission 7 matters only when there is none. The state chosen here holds for the first pass
    // alone, since the loop below sets it to 0 after each draw.
    if (mission == CameraGlobals::mission_without_checks) {
        call(func_800129B4, {0});
    } else if (word(CameraViewRecord::render_record) != 0) {
        call(func_800129E4, {v + CameraViewRecord::render_record});
        call(func_800129B4, {1});
    } else if (mission == 7) {
        call(func_800129E4, {0});
        call(func_800129B4, {1});
    } else {
        call(func_800129B4, {0});
    }
    // These must be read before the loop, which zeroes both pass words and replaces the draw
    // layer.
    const gpr w0 = word(CameraViewRecord::draw_layer), w1 = word(first_pass_word), w2 = word(second_pass_word);

    for (std::uint32_t k = 0; k < 2; ++k) {
        set_word(second_pass_word, 0);
        set_word(first_pass_word, 0);
        set_word(CameraViewRecord::draw_layer, word(layer(k)));
        call(func_80011394, {scene});
        call(func_800127AC, {});
        call(func_800129B4, {0});
    }
    // The third pass uses the view's original layer word, still with both pass words at zero.
    set_word(CameraViewRecord::draw_layer, w0);
    call(func_80011394, {scene});

    set_word(CameraViewRecord::draw_layer, word(layer(2)));
    // A zero word means there is nothing for this pass, and the whole block is skipped, its state
    // changes included.
    if (word(CameraViewRecord::draw_layer) != 0) {
        call(func_800127AC, {});
        // The overlay routine receives the addresses of both distances and can rewrite them, so
        // they are kept as raw words and put back after the draw.
        const gpr near = word(CameraViewRecord::near_distance), far = word(CameraViewRecord::far_distance);
        support::call_address(rdram, ctx, overlay_view_limits_entry,
                              {v + CameraViewRecord::near_distance, v + CameraViewRecord::far_distance});
        call(func_800129B4, {1});
        call(func_800129D4, {0});
        call(func_800129C4, {1});
        call(func_800129E4, {0});
        call(func_80011394, {scene});
        call(func_800129D4, {1});
        call(func_800129B4, {0});
        set_word(CameraViewRecord::near_distance, near);
        set_word(CameraViewRecord::far_distance, far);
    }

    call(func_800127AC, {});
    std::array<gpr, mtx43::size / 4> saved{};
    // The call below is given the matrix's address and may alter it for the last pass, so every
    // word is copied first and written back after the draw.
    for (std::uint32_t k = 0; k < saved.size(); ++k) saved[k] = word(CameraViewRecord::view_matrix + 4 * k);
    // The last pass is the only one drawn with the view's own pass words, so they return before it
    // and not at the end.
    set_word(first_pass_word, w1);
    set_word(second_pass_word, w2);
    set_word(CameraViewRecord::draw_layer, word(layer(3)));
    call(func_80017E0C, {v + CameraViewRecord::view_matrix});
    call(func_80011394, {scene});
    for (std::uint32_t k = 0; k < saved.size(); ++k) set_word(CameraViewRecord::view_matrix + 4 * k, saved[k]);
}
