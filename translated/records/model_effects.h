#pragma once
// The shine and flicker effects of a few named models: the effect record a
// model instance's effect keeps, the two direction caches the view-direction
// coordinates fill, and the game-image data the effects read (the effect
// models' names and speed ranges, the mesh names, the coordinate and
// amplitude constants, the distance table the effect task gives its
// instance).
#include <cstdint>

namespace translated::records {

// The effect of one model instance, from the game heap or the data block of
// the effect task.
struct ModelEffectRecord {
    static constexpr std::uint32_t target = 0x00;  // u16 task handle, written by the effect task only
    static constexpr std::uint32_t kind = 0x02;    // s16 0..8, no_kind for a model of none of the effects
    static constexpr std::uint32_t instance = 0x04;         // u32 ModelInstance
    static constexpr std::uint32_t shine_mesh = 0x08;       // u32 MeshNameEntry of the environment-mapped mesh, or 0
    static constexpr std::uint32_t reflective_a = 0x0C;     // u32 MeshNameEntry (kind 8 only), or 0
    static constexpr std::uint32_t reflective_b = 0x10;     // u32 MeshNameEntry (kind 8 only), or 0
    static constexpr std::uint32_t flicker_a = 0x14;        // u32 MeshNameEntry of mesh 'a', or 0
    static constexpr std::uint32_t flicker_b = 0x18;        // u32 MeshNameEntry of mesh 'b', or 0
    static constexpr std::uint32_t copy_a = 0x1C;           // u32 heap block: mesh 'a''s first 16 vertices
    static constexpr std::uint32_t copy_b = 0x20;           // u32 the same for mesh 'b'
    static constexpr std::uint32_t flicker_word_a = 0x24;   // u16, 0
    static constexpr std::uint32_t flicker_word_b = 0x26;   // u16, 0
    static constexpr std::uint32_t unused = 0x28;           // u32
    static constexpr std::uint32_t speed_low = 0x2C;        // float
    static constexpr std::uint32_t speed_high = 0x30;       // float
    static constexpr std::uint32_t size = 52;

    static constexpr std::uint32_t no_kind = 0xFFFF;
    static constexpr std::uint32_t reflective_kind = 8;
    // The kinds 7 and 8 share the eighth speed range.
    static constexpr std::uint32_t shared_range_kind = 7;
    static constexpr std::uint32_t kind_count = 9;
    // A flicker mesh's copy: its first vertices, 8 bytes each.
    static constexpr std::uint32_t copy_size = 0x80;
    static constexpr std::uint32_t vertex_size = 8;
    static constexpr std::uint32_t copy_vertices = copy_size / vertex_size;
    static constexpr std::uint32_t vertex_z = 4;  // s16 of a vertex
    // A flicker lowers the vertices up to the first that lies this far above
    // vertex 0 in z.
    static constexpr std::int32_t flicker_rise = 16;
};

// The object of the task an effect follows: what the effect reads of it.
struct EffectTargetObject {
    static constexpr std::uint32_t velocity = 0x24;  // 3 floats
};

// The last 16 vertex directions of the view-direction coordinates: slot =
// vertex index & 15, tag = the whole index.
struct EnvDirectionCache {
    static constexpr std::uint32_t slots = 0x80128780;  // 16 x 3 floats
    static constexpr std::uint32_t tags = 0x801286A0;   // 16 x u16
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t slot_size = 12;
    static constexpr std::uint32_t empty = 0xFFFF;
    static constexpr std::uint32_t slot(std::uint32_t i) { return slots + slot_size * i; }
    static constexpr std::uint32_t tag(std::uint32_t i) { return tags + 2 * i; }
};

// The same for normal indexes.
struct EnvNormalCache {
    static constexpr std::uint32_t slots = 0x801286C0;
    static constexpr std::uint32_t tags = 0x80128680;
    static constexpr std::uint32_t count = EnvDirectionCache::count;
    static constexpr std::uint32_t slot_size = EnvDirectionCache::slot_size;
    static constexpr std::uint32_t empty = EnvDirectionCache::empty;
    static constexpr std::uint32_t slot(std::uint32_t i) { return slots + slot_size * i; }
    static constexpr std::uint32_t tag(std::uint32_t i) { return tags + 2 * i; }
};

// Game-image data of the shine and flicker effects.
struct ModelShineData {
    // The view-direction coordinates: the vertex scale, the offset o that
    // both coordinates subtract from, the inner and outer multipliers of s
    // and of t, and the unsigned conversion's threshold.
    static constexpr std::uint32_t shine_vertex_scale = 0x80031D30;
    static constexpr std::uint32_t shine_offset = 0x80031D34;
    static constexpr std::uint32_t shine_threshold = 0x80031D38;
    static constexpr std::uint32_t shine_s_inner = 0x80031D3C;
    static constexpr std::uint32_t shine_s_outer = 0x80031D40;
    static constexpr std::uint32_t shine_t_inner = 0x80031D44;
    static constexpr std::uint32_t shine_t_outer = 0x80031D48;
    // The reflection coordinates.
    static constexpr std::uint32_t reflection_vertex_scale = 0x80031D4C;
    static constexpr std::uint32_t reflection_scale = 0x80031D50;
    static constexpr std::uint32_t reflection_threshold = 0x80031D54;
    // The nine effect models' names, in the order they are compared.
    static constexpr std::uint32_t model_names[ModelEffectRecord::kind_count] = {
        0x80031D58, 0x80031D60, 0x80031D68, 0x80031D70, 0x80031D78, 0x80031D84, 0x80031D8C, 0x80031D98, 0x80031DA0};
    // The kind each name gives: the eighth gives 8, the ninth 7.
    static constexpr std::uint32_t model_kinds[ModelEffectRecord::kind_count] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
    static constexpr std::uint32_t shine_mesh_name = 0x80031DA4;
    static constexpr std::uint32_t flicker_name_format = 0x80031DAC;  // takes the character 'a' or 'b'
    static constexpr std::uint32_t reflective_name_a = 0x80031DB4;
    static constexpr std::uint32_t reflective_name_b = 0x80031DBC;
    // Pairs of floats {low, high}, one per kind 0..7.
    static constexpr std::uint32_t speed_ranges = 0x80031DEC;
    static constexpr std::uint32_t speed_range_size = 8;
    static constexpr std::uint32_t speed_offset = 0x80031E30;  // double
    static constexpr std::uint32_t amplitude_scale = 0x80031E38;
    static constexpr std::uint32_t amplitude_offset = 0x80031E3C;
    static constexpr std::uint32_t amplitude_threshold = 0x80031E40;
    static constexpr std::uint32_t eye_pull = 0x80031E44;
    // The distance table the effect task gives its target's instance.
    static constexpr std::uint32_t effect_lod_distances = 0x80092CA0;
    // The task list the effect task joins: ObjectListHeads entry 26.
    static constexpr std::uint32_t effect_list = 26;
};

}  // namespace translated::records
