#pragma once
// The inner steps of the game's GSM 06.10 speech decoder, called by the
// translated decoder in place of its own code, in the translated calling
// form: arguments in a0..a3, RDRAM written, no register changed.
#include <cstdint>

#include "halden/context.h"

// a0 block amplitude code, a1 grid position, a2 address of the 13 pulse
// codes (replaced by the decoded pulses), a3 address of the 40-sample erp.
[[gnu::noinline]] void gsm_rpe_decode(std::uint8_t* rdram, RegisterContext* ctx);
// a0 decoder state, a1 lag code, a2 gain code, a3 erp.
[[gnu::noinline]] void gsm_long_term_synthesis(std::uint8_t* rdram, RegisterContext* ctx);
// a0 decoder state, a1 160 input samples, a2 160 output samples.
[[gnu::noinline]] void gsm_short_term_synthesis(std::uint8_t* rdram, RegisterContext* ctx);
