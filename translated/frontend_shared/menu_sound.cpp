// The sound set-up the menu screens share: their sound set and sound data
// file, the two voice channels, and the echo the menus play under.
#include "frontend_shared/frontend_shared.h"
#include "common/routine_support.h"
#include "records/audio.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using translated::records::AudioEffectParams;
using translated::support::call;

namespace translated::frontend_shared {

void open_menu_sounds(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t sound_set, std::uint32_t job,
                      std::uint32_t data_file) {
    call(rdram, ctx, func_8005B368, {sound_set});
    call(rdram, ctx, func_8005AFCC, {job, data_file});
    call(rdram, ctx, func_8008D91C, {127, 50, 254});
    call(rdram, ctx, func_8008D91C, {120, 50, 253});
}

void start_menu_echo(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t record, std::uint32_t tap_ms,
                     std::uint32_t level) {
    using E = AudioEffectParams;
    const mips::gpr e = mips::addr(record);
    mips::sh(rdram, e + E::delay_ms, 160);
    mips::sh(rdram, e + E::tap_ms, tap_ms);
    mips::sb(rdram, e + E::tap_gains, 120);
    mips::sb(rdram, e + E::tap_count, 1);
    mips::sb(rdram, e + E::level, level);
    mips::sb(rdram, e + E::filter_on, 1);
    // 0.02, 0.06 and 0.1 of 65536, truncated, and 2048.
    mips::sh(rdram, e + E::filter, 1310);
    mips::sh(rdram, e + E::filter + 2, 3932);
    mips::sh(rdram, e + E::filter + 4, 6553);
    mips::sh(rdram, e + E::filter + 6, 2048);
    call(rdram, ctx, func_8008DF84, {e});
}

}  // namespace translated::frontend_shared
