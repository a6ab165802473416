#pragma once
// The mission outcome screen's records: its globals in the overlay's data
// area, the award model with its reflection cache, and the tables, texts,
// colours and constants of the overlay's data block the screen, its results
// texts and its award model read. The statistics graded are the progress
// record's MissionStatistics; the thresholds the GradeThresholdRecord of
// records/frontend_shared.h; the light sets FrontendLightSet and the view
// FrontendScene::view (records/main_menu.h).
// address-check: overlay 1
#include <cstdint>

#include "records/main_menu.h"

namespace translated::records {

// The reflection mapping's vertex cache: the normal number last turned into
// each slot and the turned, normalised normal (three floats) it gave.
struct ReflectionCache {
    static constexpr std::uint32_t slots = 64;
    static constexpr std::uint32_t numbers = 0x800C1270;  // u16 per slot
    static constexpr std::uint32_t normals = 0x800C1300;  // 12 bytes per slot
    static constexpr std::uint32_t normal_size = 12;
    static constexpr std::uint16_t empty = 0xFFFF;
    static constexpr std::uint32_t slot_of(std::uint32_t number) { return number & (slots - 1); }
};

// What the mapping reads of a mesh's vertex and normal arrays: three s16
// coordinates in an 8-byte entry.
struct ReflectionVertex {
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t x = 0x0, y = 0x2, z = 0x4;  // s16
};

// The award model: its instance, the meshes of its three numbered parts and
// the constants of the overlay's data block it turns and maps with.
struct AwardModel {
    static constexpr std::uint32_t instance = 0x800C08EC;  // u32 model instance
    static constexpr std::uint32_t meshes = 0x800C1610;    // 3 x u32 mesh record
    static constexpr std::uint32_t parts = 3;
    static constexpr std::uint32_t mesh(std::uint32_t i) { return meshes + 4 * i; }
    static constexpr std::uint32_t material = frontend_shading_texture;  // u16, every entry's at load time
    static constexpr std::uint32_t asset = 0x80099B30;
    static constexpr std::uint32_t model = 0x80099B48;
    static constexpr std::uint32_t part_name_format = FrontendScene::part_name_format;
    static constexpr std::uint32_t instance_flags = 0x01060000;
    static constexpr std::uint32_t keep_lists = 0x8;  // bit of the mesh flags cleared at load time
    static constexpr std::uint32_t every_material = 0xFFFF;
    static constexpr std::uint32_t frame_flags = 32, frame_bits = 0x00100000;
    static constexpr std::uint32_t draw_depth = FrontendScene::draw_depth;
    // Floats of the data block, by address.
    static constexpr std::uint32_t k50 = 0x80099B50, k54 = 0x80099B54, k58 = 0x80099B58, k5C = 0x80099B5C;
    static constexpr std::uint32_t k60 = 0x80099B60, k64 = 0x80099B64, k68 = 0x80099B68, k6C = 0x80099B6C;
    static constexpr std::uint32_t k70 = 0x80099B70, k74 = 0x80099B74, k78 = 0x80099B78, k7C = 0x80099B7C;
    static constexpr std::uint32_t k80 = 0x80099B80, k84 = 0x80099B84, k88 = 0x80099B88, k8C = 0x80099B8C;
    static constexpr std::uint32_t k90 = 0x80099B90;
};

// The award model's reflection mapping constants (floats of the data block).
struct AwardReflection {
    static constexpr std::uint32_t position_scale = 0x80099ED8;    // the s16 positions to model units
    static constexpr std::uint32_t centre = 0x80099EDC;            // S and T are taken from it
    static constexpr std::uint32_t coordinate_scale = 0x80099EE0;  // times the call's scale
    static constexpr std::uint32_t threshold = 0x80099EE4;         // 2^31 of the unsigned conversion
};

}  // namespace translated::records
