#pragma once
// A demo recording as its file holds it: frames of a frame time, the
// buttons and the two stick bytes, big-endian, 900 of them by default, each
// frame's values distinct so that a frame fed in the wrong place shows.
#include <bit>
#include <cstdint>
#include <vector>

#include "records/mission_core.h"

namespace translated::testing {

struct DemoFrameValues {
    float frame_time;
    std::uint16_t buttons;
    std::int8_t stick_x, stick_y;
};

// Frame i of the patterned recording: a frame time near 1/30 s, buttons and
// sticks that change every frame (buttons never 0, so a fed frame shows).
inline DemoFrameValues demo_frame_values(std::uint32_t i) {
    return {0.03125f + static_cast<float>(i) / 65536.0f, static_cast<std::uint16_t>((i * 0x9E37u) | 1u),
            static_cast<std::int8_t>(static_cast<int>(i % 201) - 100), static_cast<std::int8_t>(static_cast<int>(i * 7 % 255) - 127)};
}

inline std::vector<std::uint8_t> demo_recording(const std::vector<DemoFrameValues>& frames) {
    std::vector<std::uint8_t> out;
    out.reserve(frames.size() * records::DemoFrame::size);
    for (const DemoFrameValues& f : frames) {
        const std::uint32_t t = std::bit_cast<std::uint32_t>(f.frame_time);
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(t >> s));
        out.push_back(static_cast<std::uint8_t>(f.buttons >> 8));
        out.push_back(static_cast<std::uint8_t>(f.buttons));
        out.push_back(static_cast<std::uint8_t>(f.stick_x));
        out.push_back(static_cast<std::uint8_t>(f.stick_y));
    }
    return out;
}

// The patterned recording of `count` frames.
inline std::vector<std::uint8_t> demo_recording(std::uint32_t count = records::DemoPlayback::frame_count) {
    std::vector<DemoFrameValues> frames;
    for (std::uint32_t i = 0; i < count; ++i) frames.push_back(demo_frame_values(i));
    return demo_recording(frames);
}

}  // namespace translated::testing
