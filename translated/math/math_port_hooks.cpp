/*
 * Scales the float in f2 by a ratio read from shared atomic state, with one environment switch
 * that can turn this off.
 */
#include "math/math_port_hooks.h"

#include "hostos/environment.h"
#include "vantor/translated.h"

namespace tollan64 {

void widen_cull_limit(std::uint8_t*, RegisterContext* ctx) {
    static const bool switched_off = hostos::env_switch("AESK_NO_CULL_WIDEN");
    float ratio = widen_ratio.load(std::memory_order_relaxed);
    if (ratio > 1.0f && !switched_off) {
        mips::set_fpr_s(ctx, 2, mips::fpr_s(ctx, 2) * ratio);
    }
}

}  // namespace tollan64
