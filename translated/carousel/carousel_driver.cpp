// The carousel scene's frame as the front end's loop runs it: the time
// step and controllers, the caption levels, the running speech sequence,
// the status caption, the scene's step, the two drawing passes, the cancel
// and the closing fade whose end gives the scene's result; and the
// tear-down that silences the scene before the next one takes the display.
#include <cstdint>

#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frontend/frontend.h"
#include "frontend_shared/frontend_shared.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/carousel.h"
#include "records/frontend.h"
#include "records/math_records.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "texture_files/texture_files.h"

using mips::gpr;
using mips::lo32;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using E = CarouselElement;
using T = CarouselTables;
using K = CarouselData;
using translated::carousel::word_at;
using translated::carousel::index_at;
namespace R = carousel_rule;

constexpr const char* routine = "ovl1_func_8009BDF0";

float scene_float(std::uint8_t* rdram, std::uint32_t address) { return load_float(rdram, mips::addr(address)); }
std::uint32_t level_byte(float level) { return mips::trunc_u_s(level, 2147483648.0f) & 0xFF; }

// The elements whose flags, under `mask`, are exactly `wanted`.
void enter_flagged(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t mask, std::uint32_t wanted) {
    for (std::uint32_t i = 0; i < translated::carousel::elements_in_use(rdram); ++i) {
        const gpr e = translated::carousel::element_at(rdram, routine, i);
        if ((lo32(mips::lw(rdram, e + E::flags)) & mask) == wanted) call(rdram, ctx, ovl1_func_8009A300, {i});
    }
}

void speech_step(std::uint8_t* rdram, RegisterContext* ctx, float step) {
    const gpr sequence = word_at(rdram, S::speech);
    if (sequence == 0 || call(rdram, ctx, ovl1_func_800AAD70, {sequence, float_gpr(step)}) != 1) return;
    mips::sw(rdram, mips::addr(S::speech), 0);
    const std::uint32_t selected = translated::carousel::byte_at(rdram, S::selected_slot);
    if (translated::carousel::slot_code(rdram, routine, selected) == translated::carousel::byte_at(rdram, S::speech_code)) return;
    // The next entry's speech waits longer after a sequence a key cut short.
    const bool cut = translated::carousel::byte_at(rdram, S::speech_cut) != 0;
    store_float(rdram, mips::addr(S::speech_timer), image_float(rdram, cut ? K::speech_pause_after_cut : K::speech_pause));
    mips::sb(rdram, mips::addr(S::speech_cut), 0);
}

}  // namespace

void ovl1_func_8009BDF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009BDF0");
    const std::uint32_t variant = lo32(ctx->r[mips::a0]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 0x28, 0x24);
    // A set-up the heap could not give its element table has no scene: it
    // ends on this first frame with its cancelled result.
    if (word_at(rdram, S::elements) == 0) {
        ctx->r[mips::v0] = word_at(rdram, S::result);
        return;
    }
    const gpr view = mips::addr(S::view);
    call(rdram, ctx, ovl1_func_800BD404, {});
    const float step = mips::fpr_s(ctx, 0);
    store_float(rdram, mips::addr(S::frame_step), step);
    call(rdram, ctx, func_80003724, {});
    call(rdram, ctx, func_8006E830, {});
    store_float(rdram, mips::addr(S::clock), scene_float(rdram, S::clock) + image_float(rdram, K::clock_rate) * step);
    call(rdram, ctx, func_8001277C, {});
    call(rdram, ctx, func_800097C4, {});

    const gpr fade_bits = word_at(rdram, S::fade_value);
    const float fade = scene_float(rdram, S::fade_value);
    call(rdram, ctx, func_80078874, {word_at(rdram, S::caption_fade), fade_bits, float_gpr(step)});
    call(rdram, ctx, func_800779E4, {R::caption_page, R::caption_element, level_byte(image_float(rdram, K::caption_level) * fade)});
    call(rdram, ctx, func_800779E4,
         {R::status_page, R::caption_element,
          level_byte(image_float(rdram, K::status_level) * fade * scene_float(rdram, S::hold_timer))});

    speech_step(rdram, ctx, step);
    mips::set_fpr_s(ctx, 12, step);
    call(rdram, ctx, func_8004BE50, {});
    const std::uint32_t selected = translated::carousel::checked_slot(routine, translated::carousel::byte_at(rdram, S::selected_slot));
    call(rdram, ctx, ovl1_func_8009FC60, {variant, translated::carousel::byte_at(rdram, T::slot_id(selected)), float_gpr(step)});
    call(rdram, ctx, ovl1_func_8009C6AC, {variant});

    // First pass: the quads, the two scrolling elements and the third fixed
    // one whatever their flags, then the first-pass elements.
    mips::sw(rdram, view + view_record::root, 0);
    mips::sw(rdram, view + view_record::selector1_objects, 0);
    call(rdram, ctx, ovl1_func_8009C21C, {});
    call(rdram, ctx, ovl1_func_8009A300, {index_at(rdram, S::scrolling_a)});
    call(rdram, ctx, ovl1_func_8009A300, {index_at(rdram, S::scrolling_b)});
    if (translated::carousel::elements_in_use(rdram) == S::all_elements)
        call(rdram, ctx, ovl1_func_8009A300, {index_at(rdram, S::fixed_third)});
    enter_flagged(rdram, ctx, E::never_drawn | E::first_pass, E::first_pass);
    call(rdram, ctx, func_80011394, {view});
    call(rdram, ctx, func_800127AC, {});

    // Second pass: the moving elements over this frame's 2D sprites, then
    // the second-pass elements.
    mips::sw(rdram, view + view_record::root, 0);
    mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {word_at(rdram, S::draw_list)}));
    call(rdram, ctx, ovl1_func_8009EBF8, {});
    enter_flagged(rdram, ctx, E::never_drawn | E::second_pass | E::first_pass, E::second_pass);
    call(rdram, ctx, func_80011394, {view});
    call(rdram, ctx, func_80009E3C, {});
    call(rdram, ctx, func_8000A3A8, {});

    if ((translated::carousel::pressed(rdram, ctx) & R::cancel_button) != 0 && call(rdram, ctx, ovl1_func_800A53B8, {}) == 0) {
        for (std::uint32_t selector : R::cancel_selectors) call(rdram, ctx, func_8008D91C, {0, R::cancel_ramp, selector});
        mips::sw(rdram, mips::addr(S::result), widget_cancelled);
        const gpr sequence = word_at(rdram, S::speech);
        if (sequence != 0) call(rdram, ctx, ovl1_func_800AAF9C, {sequence});
        call(rdram, ctx, ovl1_func_800A519C, {word_at(rdram, S::draw_list), view, R::fade_speed_bits});
    }
    const gpr done = call(rdram, ctx, ovl1_func_800A52BC, {word_at(rdram, S::draw_list), view, float_gpr(step)});
    ctx->r[mips::v0] = done != 0 ? word_at(rdram, S::result) : mips::sx32(widget_running);
}

void ovl1_func_8009F7D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F7D4");
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8008DA98, {});
    while (call(rdram, ctx, func_8008DAE0, {}) == 0) {
    }
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A53C8, {word_at(rdram, S::draw_list)});
    call(rdram, ctx, func_8005C334, {});
}
