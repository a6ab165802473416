#pragma once
// The video group: video start-up, the VI mode records, the option step
// and blanking.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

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

// The fields of an OSViMode record that the start-up fits to the picture.
struct ViMode {
    static constexpr std::uint32_t size = 80;
    static constexpr std::uint32_t control = 0x04;
    static constexpr std::uint32_t width = 0x08;
    static constexpr std::uint32_t x_scale = 0x20;
    static constexpr std::uint32_t origin = 0x28;     // first field
    static constexpr std::uint32_t y_scale = 0x2C;    // first field
    static constexpr std::uint32_t v_start = 0x30;    // first field: first line << 16 | end line
    static constexpr std::uint32_t origin2 = 0x3C;    // second field
    static constexpr std::uint32_t y_scale2 = 0x40;   // second field
    static constexpr std::uint32_t v_start2 = 0x44;   // second field
};
inline constexpr std::uint32_t control_wide_bit = 0x100;

// Mode slots R0 to R3 and the blanking copy.
inline constexpr std::uint32_t vi_mode_slots = 0x8011A950;
inline constexpr std::uint32_t slot_count = 4;
inline constexpr std::uint32_t blank_mode = 0x8011A890;

// The console's mode table in the game image, and the rows of four index
// bytes (one per TV standard) that pick records from it.
inline constexpr std::uint32_t vi_mode_table = 0x800302E0;
inline constexpr std::uint32_t mode_rows = 0x8002E79C;  // ten rows of 4 bytes
inline constexpr std::uint32_t mode_row_size = 4;

// Floats of the game image: the y-scale and line multipliers of the PAL
// code, and the one multiplier of every other code.
inline constexpr std::uint32_t pal_y_scale_multiplier = 0x800007C0;
inline constexpr std::uint32_t pal_line_multiplier = 0x800007C4;
inline constexpr std::uint32_t other_multiplier = 0x800007C8;
inline constexpr std::uint32_t tv_code_pal = 1;
inline constexpr std::int32_t pal_line_offset = 23;

// Option request words and their bits.
inline constexpr std::uint32_t vi_option_set = 0x8011AA90;
inline constexpr std::uint32_t vi_option_clear = 0x8011AA94;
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

// Option bytes of game_render_state (0x8010C430).
inline constexpr std::uint32_t mode_variant_on = 0x8010C45A;        // +0x2A
inline constexpr std::uint32_t interlaced_on = 0x8010C45B;          // +0x2B
inline constexpr std::uint32_t single_framebuffer_on = 0x8010C45C;  // +0x2C
inline constexpr std::uint32_t second_group_on = 0x8010C45D;        // +0x2D
inline constexpr std::uint32_t dither_filter_on = 0x8010C45E;       // +0x2E
inline constexpr std::uint32_t divot_on = 0x8010C45F;               // +0x2F
inline constexpr std::uint32_t gamma_on = 0x8010C460;               // +0x30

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

// Where a division by a zero divisor reaches the break.
inline constexpr std::uint32_t progressive_divide_break = 0x80014D10;
inline constexpr std::uint32_t interlaced_divide_break = 0x80014F3C;

}  // namespace translated::video
