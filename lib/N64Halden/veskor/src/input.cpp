/*
 * Answers the game's controller calls from the host's input callbacks and writes the results into
 * the records the game passes. The start functions post the SI event at once, and the matching get
 * functions fetch the data when the game asks for it. input_controller_init has to run first,
 * since the get functions loop over the port count it sets.
 */
#include "veskor/input.h"

#include <algorithm>
#include <cmath>

#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "halden/translated.h"

namespace veskor {

namespace {

// Either 0 or 4, however many ports answer; at 0 the get functions write nothing.
std::int32_t port_count = 0;

// OSContStatus fields.
constexpr std::int32_t status_record_size = 4;
constexpr std::int32_t status_type = 0;
constexpr std::int32_t status_status = 2;
constexpr std::int32_t status_error = 3;
constexpr std::uint16_t type_standard_controller = 5;

// The accessory record's channel word.
constexpr std::int32_t accessory_channel = 8;

// Fills port i's status record; true when something answers there.
bool describe_port_into(std::uint8_t* rdram, std::int32_t status_array, int port) {
    // The sum is made in 32 bits, then sign-extended: a status_array of 0x80001000 puts port 2 at
    // 0xFFFFFFFF80001008.
    const std::int64_t record = mips::sx32(static_cast<std::uint32_t>(status_array + port * status_record_size));
    // Two answers in one value, kind in the low half and accessory in the high half:
    // 0x0000000100000001 is stored as type 5, status 1.
    std::uint64_t r = input_callbacks().describe_port(port);
    std::uint32_t kind = static_cast<std::uint32_t>(r);
    std::uint32_t accessory = static_cast<std::uint32_t>(r >> 32);
    if (kind == 0) {
        // Type and status keep their old contents for an empty port; only the error byte is valid.
        mips::sb(rdram, record + status_error, cont_no_response);
        return false;
    }
    mips::sh(rdram, record + status_type, kind == 1 ? type_standard_controller : 0);
    mips::sb(rdram, record + status_status, accessory != 0 ? 1 : 0);
    mips::sb(rdram, record + status_error, 0);
    return true;
}

std::int8_t stick_byte(float value) {
    // A device that reports beyond full deflection must not wrap into the
    // opposite direction; NaN reads as centred.
    if (!(value == value)) {
        // Has to precede the clamp, which lets NaN through to an integer conversion that is
        // undefined for it.
        value = 0.0f;
    }
    value = std::clamp(value, -1.0f, 1.0f);
    // Truncates toward zero: 1.0 gives 127, -1.0 gives -127 and 0.5 gives 63.
    return static_cast<std::int8_t>(static_cast<std::int32_t>(value * 127.0f));
}

}  // namespace

std::int32_t input_controller_init(std::uint8_t* rdram, std::int32_t, std::uint8_t* bit_pattern,
                                   std::int32_t status_array) {
    port_count = 4;
    *bit_pattern = 0;
    if (input_callbacks().describe_port == nullptr) {
        for (int i = 0; i < 4; ++i) {
            mips::sb(rdram, mips::sx32(static_cast<std::uint32_t>(status_array + i * status_record_size + status_error)),
                     cont_no_response);
        }
        return 0;
    }
    // Bit i stands for port i, so ports 0 and 2 answering leave 5.
    for (int i = 0; i < 4; ++i) {
        if (describe_port_into(rdram, status_array, i)) {
            *bit_pattern |= static_cast<std::uint8_t>(1u << i);
        }
    }
    return 0;
}

std::int32_t input_start_query(std::uint8_t* rdram, std::int32_t) {
    post_si_event(rdram);
    return 0;
}

void input_get_query(std::uint8_t* rdram, std::int32_t status_array) {
    for (int i = 0; i < port_count; ++i) {
        if (input_callbacks().describe_port == nullptr) {
            mips::sb(rdram, mips::sx32(static_cast<std::uint32_t>(status_array + i * status_record_size + status_error)),
                     cont_no_response);
        } else {
            describe_port_into(rdram, status_array, i);
        }
    }
}

std::int32_t input_start_read(std::uint8_t* rdram, std::int32_t) {
    // Refreshed before the event is posted: the post may switch to a game thread that reads the
    // pads at once.
    if (input_callbacks().refresh_input != nullptr) {
        input_callbacks().refresh_input();
    }
    post_si_event(rdram);
    return 0;
}

void input_get_read_data(OSContPad* pads) {
    for (int i = 0; i < port_count; ++i) {
        std::uint16_t buttons = 0;
        float x = 0.0f, y = 0.0f;
        if (input_callbacks().read_controller != nullptr && input_callbacks().read_controller(i, &buttons, &x, &y)) {
            pads[i].buttons = buttons;
            pads[i].stick_x = stick_byte(x);
            pads[i].stick_y = stick_byte(y);
            pads[i].error = 0;
        } else {
            // Buttons and stick are left as they were, so the game must check error first.
            pads[i].error = cont_no_response;
        }
    }
}

std::int32_t input_set_pak_channel(std::uint8_t* rdram, std::int32_t, std::int32_t accessory, std::int32_t channel) {
    mips::sw(rdram, mips::sx32(static_cast<std::uint32_t>(accessory + accessory_channel)), channel);
    return 0;
}

std::int32_t input_set_rumble(std::uint8_t* rdram, std::int32_t accessory, bool on) {
    if (input_callbacks().drive_rumble != nullptr) {
        // This is the channel input_set_pak_channel stored in the same record.
        std::int32_t channel =
            static_cast<std::int32_t>(mips::lw(rdram, mips::sx32(static_cast<std::uint32_t>(accessory + accessory_channel))));
        input_callbacks().drive_rumble(channel, on);
    }
    return 0;
}

std::int32_t input_port_count() {
    return port_count;
}

void reset_input_ports() {
    port_count = 0;
}

}  // namespace veskor
