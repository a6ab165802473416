// The speed approach every kind's update ends its throttle with.
#include "mission_kinds/kind_motion.h"

#include "records/object_state_record.h"

namespace translated::mission_kinds {

void approach_speed(std::uint8_t* rdram, mips::gpr state, float target) {
    using S = records::ObjectStateRecord;
    support::checked("approach_speed", state, S::in_state(S::size));
    support::store_float(rdram, state + S::in_state(S::target_speed), target);
    const mips::gpr at = state + S::in_state(S::speed);
    const float speed = support::load_float(rdram, at);
    const float rise = support::load_float(rdram, state + S::in_state(S::speed_rise));
    const float fall = support::load_float(rdram, state + S::in_state(S::speed_fall));
    const float d = target - speed;
    float next = target;
    if (d > rise)
        next = speed + rise;
    else if (d < -fall)
        next = speed - fall;
    support::store_float(rdram, at, next);
}

}  // namespace translated::mission_kinds
