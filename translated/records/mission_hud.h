#pragma once
// What the mission HUD and the view model share: the quad through which a
// named model part is drawn flat, and the view model's light lists, their
// styles and colours, the per-craft tables and the words it publishes for
// the cameras and the drawing.
// address-check: overlay 0
#include <cstdint>

#include "records/model_mesh.h"

namespace translated::records {

// A quad a named model part is drawn through: from +0x20 one MeshPrimitive
// whose layout word places the corner indices, the texture coordinates and
// the colour after its header.
struct HudQuad {
    static constexpr std::uint32_t primitive = 0x20;  // MeshPrimitive
    static constexpr std::uint32_t flags = primitive + MeshPrimitive::flags;
    static constexpr std::uint32_t layout = primitive + MeshPrimitive::layout;
    static constexpr std::uint32_t material = primitive + MeshPrimitive::material;  // u16 picture handle
    static constexpr std::uint32_t corners = 0x2C;      // 4 u16 point indices
    static constexpr std::uint32_t coordinates = 0x34;  // 4 x (u16 s, u16 t)
    static constexpr std::uint32_t colour = 0x44;       // R, G, B, A
    static constexpr std::uint32_t size = 0x48;

    static constexpr std::uint32_t layout_word = 0x0A0C9005;
    static constexpr std::uint32_t unbound_flags = MeshPrimitive::textured | MeshPrimitive::quad;
    static constexpr std::uint32_t bound_flags = MeshPrimitive::no_culling | MeshPrimitive::hidden;
    static constexpr std::uint32_t bound_translucent = bound_flags | MeshPrimitive::translucent;
    static constexpr std::uint32_t texture_extent = 0x1000;
    static constexpr std::uint32_t keep_picture = 0xFFFF;  // the handle that only hides
    static constexpr std::uint32_t point_size = 8;         // s16 x, s16 y, ...
};

// An entry of a craft's light list; the list ends at a name of 0.
struct LightListEntry {
    static constexpr std::uint32_t name = 0x0;   // u32 part name
    static constexpr std::uint32_t style = 0x4;  // byte
    static constexpr std::uint32_t size = 0x8;
    // The character of the name that picks the colour.
    static constexpr std::uint32_t colour_letter = 5;
};

// A light style: the durations of phases 0 (off), 1 (in), 2 (on), 3 (out).
struct LightStyle {
    static constexpr std::uint32_t table = 0x800FBDF4;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t duration(std::uint32_t style, std::uint32_t phase) {
        return table + size * style + 4 * phase;
    }
};

// The view model's tables by craft type and the words it publishes.
struct ViewModelData {
    static constexpr std::uint32_t scales = 0x800FBD10;       // float per craft type
    static constexpr std::uint32_t offsets = 0x800FBC80;      // 3 floats per craft type
    static constexpr std::uint32_t light_lists = 0x800FC010;  // u32 LightListEntry array, 0 = none
    static constexpr std::uint32_t pass_values_a = 0x800FBDA0;  // float per craft type, published at pass_a
    static constexpr std::uint32_t pass_values_b = 0x800FBDC4;  // float per craft type, published at pass_b
    static constexpr std::uint32_t white = 0x800FC004, green = 0x800FC008, red = 0x800FC00C;  // RGBA
    static constexpr std::uint32_t pass_a = 0x800FBDE8;         // float
    static constexpr std::uint32_t pass_b = 0x800FBDEC;         // float
    static constexpr std::uint32_t countdown = 0x800FBDF0;      // float: the block's countdown
    static constexpr std::uint32_t current_block = 0x800FDC80;  // u32 ViewModelBlock, never cleared

    static constexpr std::uint32_t scale(std::uint32_t t) { return scales + 4 * t; }
    static constexpr std::uint32_t offset(std::uint32_t t) { return offsets + 12 * t; }
    static constexpr std::uint32_t light_list(std::uint32_t t) { return light_lists + 4 * t; }
    static constexpr std::uint32_t pass_value_a(std::uint32_t t) { return pass_values_a + 4 * t; }
    static constexpr std::uint32_t pass_value_b(std::uint32_t t) { return pass_values_b + 4 * t; }
    // The craft type whose model moves its translation along its right axis.
    static constexpr std::uint32_t offset_craft = 5;
    // The lights' picture: this halfword of the effects' texture indexes
    // (ParticleGlobals::effect_texture_indexes).
    static constexpr std::uint32_t light_picture = 0x24;
    // Bit of ProgressRecord::unlock_flag_word: the view model is drawn.
    static constexpr std::uint32_t shown_option = 0x10;
    // Entries of a pad's button map (CameraGlobals::camera_button_bindings)
    // whose buttons keep the stick from moving the sway.
    static constexpr std::uint32_t held_map_a = 3, held_map_b = 16;
    // The message 1 flags over the model's meshes (set, clear).
    static constexpr std::uint32_t mesh_bits = 0x10008;
};

// The overlay's constants of the sway, the kick and the lights' alpha.
struct ViewModelConstants {
    static constexpr std::uint32_t fade_one = 0x80097970;     // float: phase 1 is (this - f) x fade_in
    static constexpr std::uint32_t fade_in = 0x80097974;
    static constexpr std::uint32_t fade_out = 0x80097978;     // float: phase 3 is f x this
    // float 2^31: the unsigned conversion of the alpha, in the pool beside them.
    static constexpr std::uint32_t alpha_threshold = 0x8009797C;
    static constexpr std::uint32_t stick_gate = 0x80097980;   // double: |stick x| above moves the sway
    static constexpr std::uint32_t sway_x_limit = 0x80097988;  // double
    static constexpr std::uint32_t sway_x_gain = 0x80097990;
    static constexpr std::uint32_t sway_x_low = 0x80097994, sway_x_high = 0x80097998;
    static constexpr std::uint32_t sway_y_gain = 0x8009799C;
    static constexpr std::uint32_t sway_y_limit = 0x800979A0;  // double
    static constexpr std::uint32_t sway_y_low = 0x800979A8, sway_y_high = 0x800979AC;
    static constexpr std::uint32_t sway_z_gain = 0x800979B0;
    static constexpr std::uint32_t decay_x_down = 0x800979B4, decay_x_up = 0x800979B8;
    static constexpr std::uint32_t decay_y_down = 0x800979BC, decay_y_up = 0x800979C0;
    static constexpr std::uint32_t kick_x_ahead = 0x800979C4, kick_x_behind = 0x800979C8;
    static constexpr std::uint32_t kick_y_same = 0x800979CC, kick_y_across = 0x800979D0;
};

}  // namespace translated::records
