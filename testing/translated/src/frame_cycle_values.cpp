/*
 * Lists the constants of the frame timing code: the counter's rate, the corrections for unsigned
 * conversions, the RDP scales and the factors of the frame period. Nothing is planted here.
 */
#include "aesk_testing/translated/frame_cycle_values.h"

#include "records/addresses.h"
#include "records/frame_cycle.h"

namespace translated::testing {

std::vector<GameDatum> frame_cycle_values() {
    using namespace translated::records;
    std::vector<GameDatum> data;
    data.push_back({FrameCycleData::ticks_per_second, ticks_per_second, 4, "the counter's rate"});
    // A u32 with its top bit set converts as a negative signed number, and adding 2^32 repairs it:
    // 0x80000000 reads as -2147483648 and becomes 2147483648. Each group holds two such doubles, 8
    // bytes apart.
    for (std::uint32_t corrections : {FrameCycleData::since_call_corrections, FrameCycleData::flip_corrections,
                                      FrameCycleData::shown_gfx_corrections, FrameCycleData::submission_corrections}) {
        for (std::uint32_t k = 0; k < 2; ++k) {
            data.push_back(double_datum(corrections + 8 * k, 4294967296.0, "2^32: the u32 conversion's correction"));
        }
    }
    // Six sets, rdp_set_size bytes apart, each with three doubles at 0, 8 and 16.
    for (std::uint32_t set = 0; set < 6; ++set) {
        const std::uint32_t at = FrameCycleData::rdp_with_framebuffer + FrameCycleData::rdp_set_size * set;
        data.push_back(double_datum(at, 4294967296.0, "2^32: the u32 conversion's correction"));
        data.push_back(double_datum(at + 8, 1000.0, "the RDP figure's scale"));
        // A double of 2^31 or more does not fit a signed truncation, so 2^31 is taken off first
        // and the top bit put back after: 3000000000 is truncated as 852516352.
        data.push_back(double_datum(at + 16, 2147483648.0, "2^31: the unsigned truncation's threshold"));
    }
    data.push_back(float_datum(FrameCycleData::call_increment, 1.0f, "one call a frame"));
    data.push_back(float_datum(FrameCycleData::period_divisor, period_divisor, "the period's divisor"));
    data.push_back(float_datum(FrameCycleData::held_frames_scale, held_frames, "frames held"));
    data.push_back(float_datum(FrameCycleData::held_single_scale, held_single, "a single frame held"));
    data.push_back(float_datum(frame_time_other, frame_period, "a 60 Hz frame"));
    return data;
}

}  // namespace translated::testing
