#pragma once
// The boot group: the game's entry, boot, the idle and main threads and the
// game job.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

// The game's entry: sets the stack and runs boot.
[[gnu::noinline]] void vantor_entrypoint(std::uint8_t* rdram, RegisterContext* ctx);
// Clears the zero-initialised data and starts the idle thread.
[[gnu::noinline]] void boot(std::uint8_t* rdram, RegisterContext* ctx);
// a0 start (16-byte aligned), a1 length: zeroes the length rounded up to 16.
[[gnu::noinline]] void clear_mem(std::uint8_t* rdram, RegisterContext* ctx);
// Thread bodies; they never return.
[[gnu::noinline]] void idle_thread(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void main_thread(std::uint8_t* rdram, RegisterContext* ctx);
// The game job: a0 its job record; returns when the game's main routine does.
[[gnu::noinline]] void func_80001450(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the boot configuration record.
[[gnu::noinline]] void func_80001440(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 1; marks the start-up step done.
[[gnu::noinline]] void func_80003AB0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 0; handed to the file system as a routine address.
[[gnu::noinline]] void func_80001E60(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> boot_functions();

}  // namespace translated

namespace translated::boot {

// The boot configuration record of the game image.
inline constexpr std::uint32_t boot_config = 0x8002E4D0;
inline constexpr std::uint32_t boot_config_pointer = 0x801018A0;  // where main_thread keeps it
struct BootConfig {
    static constexpr std::uint32_t no_display_values = 0x00;  // u32: 0 = take them from here
    static constexpr std::uint32_t main_routine = 0x04;       // u32, 0 = no game job
    static constexpr std::uint32_t periodic_routine = 0x08;   // u32, 0 = none
    static constexpr std::uint32_t period_ms = 0x0C;          // u32
    static constexpr std::uint32_t width = 0x12;              // u16
    static constexpr std::uint32_t height = 0x14;             // u16
    static constexpr std::uint32_t bits_per_pixel = 0x16;     // u16, 24 = 32
    static constexpr std::uint32_t frame_interval = 0x18;     // byte
    static constexpr std::uint32_t third_framebuffer = 0x19;  // byte
    static constexpr std::uint32_t audio_settings = 0x1C;     // u32, audio a0
    static constexpr std::uint32_t audio_channels = 0x20;     // byte: non-zero starts audio; audio a1
    static constexpr std::uint32_t audio_arg2 = 0x21;         // byte
    static constexpr std::uint32_t audio_arg3 = 0x22;         // byte
    static constexpr std::uint32_t audio_arg4 = 0x24;         // u16, audio sp+16
    static constexpr std::uint32_t audio_arg5 = 0x28;         // u32, audio sp+20
    static constexpr std::uint32_t size_c = 0x30;             // u32
    static constexpr std::uint32_t size_e = 0x34;             // u32
    static constexpr std::uint32_t size_d = 0x38;             // u32
    static constexpr std::uint32_t graphics_half_a = 0x3C;    // u16
    static constexpr std::uint32_t graphics_half_b = 0x3E;    // u16
    static constexpr std::uint32_t top_margin = 0x40;         // u16
    static constexpr std::uint32_t bottom_margin = 0x42;      // u16
    static constexpr std::uint32_t flags = 0x44;              // u32
};
inline constexpr std::uint32_t flag_no_depth_buffer = 0x200;

// Start-up's own words.
inline constexpr std::uint32_t initial_stack = 0x803FFFF0;
inline constexpr std::uint32_t zero_data = 0x800FEDF0;
inline constexpr std::uint32_t zero_data_first_length = 0x2286B;
inline constexpr std::uint32_t zero_data_length = 0x46FA0;
inline constexpr std::uint32_t heap_start = 0x80145D90;
inline constexpr std::uint32_t reset_pending = 0x8010C0BC;   // byte
inline constexpr std::uint32_t main_queue = 0x800FF170;      // capacity 1
inline constexpr std::uint32_t main_queue_buffer = 0x800FFBC0;
inline constexpr std::uint32_t game_job_id = 0x800FFBF8;     // u32
inline constexpr std::uint32_t audio_running = 0x800FEE00;   // byte
inline constexpr std::uint32_t step_done = 0x8002E5C0;       // u32, set by func_80003AB0
inline constexpr std::uint32_t audio_settings_record = 0x8002E590;
inline constexpr std::uint32_t idle_thread_pause_argument = 0xFE;

// The game job's shape.
inline constexpr std::uint32_t game_job_capacity = 8;
inline constexpr std::uint32_t game_job_stack = 0x2000;
inline constexpr std::uint32_t game_job_priority = 10;
inline constexpr std::uint32_t game_job_entry = 0x80001450;

// Routines of the graphics and audio code, reached by address.
inline constexpr std::uint32_t graphics_setup_routine = 0x80012310;
inline constexpr std::uint32_t first_resource_routine = 0x8001E844;
inline constexpr std::uint32_t audio_settings_routine = 0x8008D8B0;
inline constexpr std::uint32_t audio_start_routine = 0x80087100;

// A thread that start-up makes: record, entry, stack top and priority; id
// and argument are 0.
struct ThreadPlan {
    std::uint32_t record;
    std::uint32_t entry;
    std::uint32_t stack_top;
    std::uint32_t priority;
};
inline constexpr ThreadPlan idle_plan{0x800FEE08, 0x80001F1C, 0x80101AC8, 10};
inline constexpr ThreadPlan main_plan{0x800FEFC0, 0x80001844, 0x80107FA0, 9};
inline constexpr ThreadPlan reset_watcher_plan{0x800FF990, 0x80001D90, 0x800FF990, 127};

// osCreateThread and osStartThread for one plan, from a routine whose frame
// has room for the two stack arguments at sp+16.
void create_and_start(std::uint8_t* rdram, RegisterContext* ctx, const ThreadPlan& plan);

}  // namespace translated::boot
