#pragma once
// What the level's preloading reads and fills: a flag per object kind
// present, the picture sets' references the kinds' handlers time their
// animations by, and the names and formats of the game image it chooses
// among.
#include <cstdint>

namespace translated::records {

// anim_clock_ids: per body variant two u16 picture-set references (the
// clocks the kinds' handlers read), 0xFFFF none; only variant 0 uses its
// second.
struct AnimClockIds {
    static constexpr std::uint32_t address = 0x8012A588;
    static constexpr std::uint32_t size = 16;
    static constexpr std::uint32_t variant(std::uint32_t v) { return address + 4 * v; }
    static constexpr std::uint32_t second = 2;  // of variant 0's entry
    static constexpr std::uint32_t none = 0xFFFF;
};

// One prefixed load: a prefix and the name it is formatted with.
struct KindAssetName {
    std::uint32_t prefix;
    std::uint32_t name;
};

struct KindAssets {
    static constexpr std::uint32_t loaded_flags = 0x8012A530;  // a byte per kind 0..82
    static constexpr std::uint32_t kind_count = 83;
    static constexpr std::uint32_t first_loading_kind = 12, last_loading_kind = 80;
    // The prefixes and the format joining a prefix and a name.
    static constexpr std::uint32_t prefix_a = 0x80032584, prefix_b = 0x80032600, prefix_c = 0x80032638;
    static constexpr std::uint32_t prefixed_format = 0x800328BC;
    // Option bits of the loads.
    static constexpr std::uint32_t resident = 1, extra_mesh_bits = 0x10000;
    // The names of the kinds that load one.
    static constexpr std::uint32_t kind12 = 0x80032590, kind13_flagged = 0x800325C4, kind13 = 0x800325D0,
                                   kind14 = 0x800325DC, kind15_expanded = 0x8003274C, kind15 = 0x80032754,
                                   kind18 = 0x8003259C, kind19 = 0x800325A8, kind20 = 0x8003260C,
                                   kind30_flagged = 0x800325E8, kind30 = 0x800325F4, kind31_flagged = 0x80032784,
                                   kind31 = 0x8003278C, kind36 = 0x80032624, kind37 = 0x8003262C,
                                   kind40_level4 = 0x80032828, kind40_level17 = 0x80032834, kind40 = 0x80032840,
                                   kind41_expanded = 0x800325B4, kind41 = 0x800325BC, kind42 = 0x80032618,
                                   kind43 = 0x80032644, kind44 = 0x8003273C, kind45 = 0x80032650, kind46 = 0x8003266C,
                                   kind47 = 0x8003284C, kind50_lit = 0x80032678, kind50 = 0x80032684,
                                   kind51 = 0x80032854, kind52 = 0x80032860, kind54 = 0x80032868,
                                   kind55_direct = 0x8003268C, kind55 = 0x800326A0, kind59 = 0x800326AC,
                                   kind60 = 0x800326C0, kind61 = 0x800326C8, kind62 = 0x80032658, kind64 = 0x80032660,
                                   kind65 = 0x800326D4, kind66 = 0x800326E0, kind67 = 0x800326EC,
                                   kind68_flagged = 0x800326F8, kind68 = 0x80032710, kind71_expanded = 0x800327D4,
                                   kind71 = 0x800327E0, kind72 = 0x80032744, kind74 = 0x80032724, kind76 = 0x8003272C,
                                   kind77 = 0x80032734, kind80 = 0x800326B4;
    // The named data sets some kinds read first.
    static constexpr std::uint32_t kind15_sets[2] = {0x8003275C, 0x80032770};
    static constexpr std::uint32_t kind31_sets[3] = {0x80032794, 0x800327A8, 0x800327C0};
    static constexpr std::uint32_t kind71_sets[3] = {0x800327E8, 0x800327FC, 0x80032814};
    // Level 6's colour multipliers for kinds 15 and 31.
    static constexpr std::uint32_t level6_colours = 0x80092E40;
    static constexpr std::uint32_t level6 = 6;
    static constexpr std::uint32_t kind19_texture = 13;
    // Kind 39: a model and a ground texture per record, by its word +0x8C.
    static constexpr std::uint32_t kind39_names[8] = {0x80032874, 0x8003287C, 0x80032884, 0x8003288C,
                                                      0x80032894, 0x8003289C, 0x800328A4, 0x800328A8};
    static constexpr std::uint32_t kind39_textures[8] = {2, 3, 0, 1, 4, 5, 7, 6};
    static constexpr std::uint32_t kind39_choice = 0x8C;  // u32 of the record
    static constexpr std::uint32_t kind39_format = 0x800328AC;
    static constexpr std::uint32_t kind50_lit_word = 0x70;  // u32 of the record: not 0, the lit name
    // The level extra and the levels that load it.
    static constexpr std::uint32_t extra = 0x800328C4;
    static constexpr std::uint32_t extra_levels = 0x6A60;  // bit L, levels 5..14
    static constexpr std::uint32_t extra_first = 5, extra_last = 14;
    static constexpr std::uint32_t templates_level = 15;
    static constexpr std::uint32_t lit_kind = 50;
    // The level of kind 40's names.
    static constexpr std::uint32_t level4 = 4, level17 = 17;
};

// The picture sets of four kinds, loaded after the kinds' assets: a format
// filled with a prefix, the set's name, the reference's place and the
// rates with and without the extra memory.
struct KindPictureSet {
    std::uint32_t kind;
    std::uint32_t format_expanded, format;
    std::uint32_t prefix;
    std::uint32_t name;
    std::uint32_t reference;
};

struct KindPictureSets {
    static constexpr KindPictureSet sets[4] = {
        {59, 0x800328D8, 0x80032908, KindAssets::prefix_a, 0x800328E8, AnimClockIds::variant(0)},
        {60, 0x8003291C, 0x80032934, KindAssets::prefix_c, 0x8003292C, AnimClockIds::variant(1)},
        {61, 0x80032948, 0x80032960, KindAssets::prefix_b, 0x80032958, AnimClockIds::variant(2)},
        {80, 0x80032974, 0x8003298C, KindAssets::prefix_a, 0x80032984, AnimClockIds::variant(3)},
    };
    // Kind 59's second set, with the extra memory only.
    static constexpr std::uint32_t second_format = 0x800328F0, second_name = 0x80032900;
    static constexpr std::uint32_t second_reference = AnimClockIds::variant(0) + AnimClockIds::second;
    static constexpr std::uint32_t kind59_rate = 0x80032B00;  // float, with the extra memory
    static constexpr float rate_expanded = 12.0f, rate = 2.4f;
};
static_assert(KindPictureSets::sets[3].reference == 0x8012A594);

}  // namespace translated::records
