#pragma once
// The console's controller reads, answered from the host's input devices
// through the input callbacks. The SI message goes out at once.
#include <cstdint>

namespace veskor {

// One pad record as the game reads it (filled in host memory).
struct OSContPad {
    std::uint16_t buttons;
    std::int8_t stick_x;
    std::int8_t stick_y;
    std::uint8_t error;  // 0 present, 8 no response
    std::uint8_t unused;
};

inline constexpr std::uint8_t cont_no_response = 8;

// status_array: emulated address of four OSContStatus records.
std::int32_t input_controller_init(std::uint8_t* rdram, std::int32_t queue, std::uint8_t* bit_pattern,
                                   std::int32_t status_array);
std::int32_t input_start_query(std::uint8_t* rdram, std::int32_t queue);
void input_get_query(std::uint8_t* rdram, std::int32_t status_array);
std::int32_t input_start_read(std::uint8_t* rdram, std::int32_t queue);
void input_get_read_data(OSContPad* pads);
std::int32_t input_set_pak_channel(std::uint8_t* rdram, std::int32_t queue, std::int32_t accessory,
                                   std::int32_t channel);
std::int32_t input_set_rumble(std::uint8_t* rdram, std::int32_t accessory, bool on);

// Ports the query and read handle: 0 until init, then 4.
std::int32_t input_port_count();

// Back to 0 ports, as before the first game: the next game in this process
// reads nothing before its own init.
void reset_input_ports();

}  // namespace veskor
