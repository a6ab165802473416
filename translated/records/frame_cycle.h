#pragma once
// The frame cycle's records: the graphics task that the frame submission
// fills, the frame statistics that game logic reads for its time step, the
// words the submission keeps between frames, and the game-image constants
// these routines read.
#include <cstdint>

namespace translated::records {

// Offsets of the console's RSP task record, as the runtime's OSTask lays it
// out; the frame's graphics task lives at gfx_task.
struct TaskRecord {
    static constexpr std::uint32_t type = 0x00;
    static constexpr std::uint32_t flags = 0x04;
    static constexpr std::uint32_t ucode_boot = 0x08;
    static constexpr std::uint32_t ucode_boot_size = 0x0C;
    static constexpr std::uint32_t ucode = 0x10;
    static constexpr std::uint32_t ucode_size = 0x14;
    static constexpr std::uint32_t ucode_data = 0x18;
    static constexpr std::uint32_t ucode_data_size = 0x1C;
    static constexpr std::uint32_t dram_stack = 0x20;
    static constexpr std::uint32_t dram_stack_size = 0x24;
    static constexpr std::uint32_t output_buffer = 0x28;
    static constexpr std::uint32_t output_buffer_end = 0x2C;  // its address + size - 16
    static constexpr std::uint32_t data_ptr = 0x30;           // the list reference of the top-level list
    static constexpr std::uint32_t data_size = 0x34;
    static constexpr std::uint32_t yield_data = 0x38;
    static constexpr std::uint32_t yield_data_size = 0x3C;
    static constexpr std::uint32_t size = 0x40;
    static constexpr std::uint32_t kind_graphics = 1;
};

// The caller's record that func_80009F70 fills; seconds are floats.
struct FrameStatistics {
    static constexpr std::uint32_t frame = 0x00;              // u32, 0 on the first call
    static constexpr std::uint32_t previous_frame = 0x04;     // u32, frame - 1, 0 on the first call
    static constexpr std::uint32_t shown_frame = 0x08;        // u32 of the framebuffer ring, 0 = none
    static constexpr std::uint32_t flip_seconds = 0x0C;       // the ring's flip ticks
    static constexpr std::uint32_t shown_gfx_seconds = 0x10;  // the ring's graphics time of the shown frame
    static constexpr std::uint32_t mean_flip_seconds = 0x14;
    static constexpr std::uint32_t mean_shown_gfx_seconds = 0x18;
    static constexpr std::uint32_t frame_period = 0x1C;
    static constexpr std::uint32_t submission_seconds = 0x20;  // or the estimate while the frame is held
    static constexpr std::uint32_t time_step = 0x24;           // seconds since the previous call
    static constexpr std::uint32_t size = 0x28;
};

// Words and bytes the frame cycle keeps.
struct FrameCycle {
    // RDP figures of the last frame besides RenderState::rdp_busy; always 0 here.
    static constexpr std::uint32_t rdp_pipe_figure = 0x8010F84C;
    static constexpr std::uint32_t rdp_memory_figure = 0x8010F844;
    // Meshes whose kept lists are re-pointed at submission (u32 each).
    static constexpr std::uint32_t shared_meshes = 0x800FFC80;
    static constexpr std::uint32_t shared_mesh_count = 0x800FFBC4;  // u16; the word clears it and the patch count
    // Index byte of the vertex-slot entry whose counter the next submission clears.
    static constexpr std::uint32_t slot_ring_index = 0x80105EB2;
    static constexpr std::uint32_t slot_ring_entries = 32;
    // Set by the frame reset when the next 3D view is to fill the borders.
    static constexpr std::uint32_t border_request = 0x8002E5E0;  // byte
};

// Game-image constants of the frame cycle, read where they lie.
struct FrameCycleData {
    static constexpr std::uint32_t ticks_per_second = 0x800300A4;  // u32, low word of the counter rate
    // The correction doubles of the u32-to-float conversions of
    // func_80009F70, in the order it converts.
    static constexpr std::uint32_t since_call_corrections = 0x80000520;  // ticks, then ticks per second
    static constexpr std::uint32_t flip_corrections = 0x80000530;
    static constexpr std::uint32_t shown_gfx_corrections = 0x80000540;
    static constexpr std::uint32_t submission_corrections = 0x80000570;
    static constexpr std::uint32_t call_increment = 0x80000550;        // float
    static constexpr std::uint32_t period_divisor = 0x80000554;        // float
    static constexpr std::uint32_t held_frames_scale = 0x80000568;     // float
    static constexpr std::uint32_t held_single_scale = 0x8000056C;     // float
    // Per RDP figure three doubles: the conversion's correction, the scale,
    // and the threshold of the unsigned truncation; one set for each of the
    // three figures with a framebuffer, one without.
    static constexpr std::uint32_t rdp_with_framebuffer = 0x80000580;
    static constexpr std::uint32_t rdp_without_framebuffer = 0x800005C8;
    static constexpr std::uint32_t rdp_set_size = 0x18;
};

}  // namespace translated::records
