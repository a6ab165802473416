#pragma once
// The video group: video start-up, the VI mode records, the option step
// and blanking.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/render_state.h"
#include "records/vi_mode.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// Video start-up: a0 width, a1 height, a2 top margin, a3 bottom margin, then
// at sp+16 onward bits per pixel, the seven option flags, the 32-bit flag,
// the framebuffer list, the frame interval and the threads-running flag.
[[gnu::noinline]] void func_800148FC(std::uint8_t* rdram, RegisterContext* ctx);
// Applies and clears the VI option requests; run by the retrace thread.
[[gnu::noinline]] void func_800160C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 option bits to switch on at the next retrace; v0 = 1.
[[gnu::noinline]] void func_800166C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 option bits to switch off at the next retrace; v0 = 1.
[[gnu::noinline]] void func_800166D8(std::uint8_t* rdram, RegisterContext* ctx);
// Blanks the screen with a copy of the selected mode that shows no line.
[[gnu::noinline]] void func_80016918(std::uint8_t* rdram, RegisterContext* ctx);
// Forgets both option requests.
[[gnu::noinline]] void func_800169D8(std::uint8_t* rdram, RegisterContext* ctx);
// Blanks the screen and waits one retrace.
[[gnu::noinline]] void func_800169F0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> video_functions();

}  // namespace translated

namespace translated::video {

inline constexpr std::uint32_t slot_count = 4;  // mode slots R0 to R3
inline constexpr std::uint32_t mode_row_size = 4;
inline constexpr std::uint32_t tv_code_pal = 1;
inline constexpr std::int32_t pal_line_offset = 23;

// Bits of the option request words.
inline constexpr std::uint32_t option_variant = 0x01;
inline constexpr std::uint32_t option_gamma = 0x02;
inline constexpr std::uint32_t option_dither = 0x04;
inline constexpr std::uint32_t option_second_group = 0x08;
inline constexpr std::uint32_t option_divot = 0x10;

// Special-feature values.
inline constexpr std::uint32_t feature_gamma_on = 0x01;
inline constexpr std::uint32_t feature_gamma_off = 0x02;
inline constexpr std::uint32_t feature_divot_on = 0x10;
inline constexpr std::uint32_t feature_divot_off = 0x20;
inline constexpr std::uint32_t feature_dither_on = 0x40;
inline constexpr std::uint32_t feature_dither_off = 0x80;

// The mode slot that the variant, single-framebuffer and second-group
// flags choose.
std::uint32_t vi_mode_select(bool variant, bool single_framebuffer, bool second_group);

// The arguments of the video start-up, as its caller passes them.
struct StartArguments {
    std::int16_t width;
    std::int16_t height;
    std::uint16_t top;
    std::uint16_t bottom;
    std::int16_t bits_per_pixel;
    bool variant;
    bool dither_filter;
    bool divot;
    bool gamma;
    bool interlaced;
    bool single_framebuffer;
    bool second_group;
    bool wide_pixels;  // 32-bit pixels
    std::uint32_t framebuffers;
    std::uint8_t frame_interval;
    bool threads_running;
};

// The start-up's arguments from a0..a3 and the caller's frame at sp.
StartArguments read_start_arguments(std::uint8_t* rdram, RegisterContext* ctx);

// Builds the four records R0 to R3 fitted to the picture at out (80 bytes
// each) from the game image's mode table.
void build_vi_modes(std::uint8_t* rdram, RegisterContext* ctx, const StartArguments& args, std::int64_t out);

// osViSetSpecialFeatures with the given feature bits.
void set_special_features(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t features);

}  // namespace translated::video
