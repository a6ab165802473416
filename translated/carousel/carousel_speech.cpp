// The speech prompt: a while after the camera comes to an entry its clips
// are spoken once; a key press lets them be spoken again and cuts short a
// sequence that speaks for another entry.
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "menu_support/menu_support.h"
#include "records/carousel.h"

using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using K = CarouselData;

// Any of the C buttons.
constexpr std::uint32_t c_buttons = 0x000F;

}  // namespace

// Handles speech for the code at the selected slot. The spoken flag is kept per code, while the
// timer, the sequence handle and the code it speaks for are single words or bytes of the scene, so
// one sequence at a time is tracked.
void ovl1_func_8009F2EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F2EC");
    const char* routine = "ovl1_func_8009F2EC";
    const Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t code = translated::carousel::slot_code(rdram, routine, translated::carousel::byte_at(rdram, S::selected_slot));
    const gpr timer = mips::addr(S::speech_timer);

    // The flag is cleared even while this code's own sequence runs, but the timer is rewound only
    // when no sequence is held, so a press during the sequence does not by itself bring a repeat.
    if ((translated::carousel::pressed(rdram, ctx) & c_buttons) != 0) {
        mips::sb(rdram, mips::addr(S::spoken_flag(code)), 0);
        const gpr speech = mips::lw(rdram, mips::addr(S::speech));
        if (speech != 0) {
            if (translated::carousel::byte_at(rdram, S::speech_code) != code) {
                call(rdram, ctx, ovl1_func_800AAF9C, {speech});
                // The handle is not cleared here; until it reads zero, the test further down
                // starts nothing new.
                mips::sb(rdram, mips::addr(S::speech_cut), 1);
            }
        } else {
            store_float(rdram, timer, image_float(rdram, K::speech_wait));
        }
    }

    // From the close-up state on, a press is still handled above, but the timer stands still and
    // nothing starts.
    if (translated::carousel::byte_at(rdram, S::state) >= carousel_state::close_up) return;
    store_float(rdram, timer, load_float(rdram, timer) + image_float(rdram, S::frame_step));
    const float t = load_float(rdram, timer);
    if (t > image_float(rdram, K::speech_window_open) && t < image_float(rdram, K::speech_window_close) &&
        mips::lw(rdram, mips::addr(S::speech)) == 0 && translated::carousel::byte_at(rdram, S::spoken_flag(code)) == 0) {
        const gpr list = mips::lw(rdram, mips::addr(CarouselTables::speech_list(code)));
        const gpr sequence = call(rdram, ctx, ovl1_func_800AAED0,
                                  {list, mips::sx32(K::speech_pause_bits), K::speech_volume});
        mips::sw(rdram, mips::addr(S::speech), sequence);
        mips::sb(rdram, mips::addr(S::spoken_flag(code)), 1);
        // Parked on the closing bound and only added to from there, the timer fails the strict
        // upper test on later passes, even with the flag cleared, until it is set back.
        store_float(rdram, timer, image_float(rdram, K::speech_window_close));
        mips::sb(rdram, mips::addr(S::speech_code), code);
    }
}
