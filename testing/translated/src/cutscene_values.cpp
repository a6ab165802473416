/*
 * Produces the data that the cutscene tests plant in emulated memory: the player's settings, the
 * time line's constants, file and model names, pictures and the opening's layout. Nearly all of it
 * comes back as GameDatum lists, which give address, value, width in bytes and reason, and nothing
 * here writes to emulated memory. Some texts have no fixed place, so the caller passes an address
 * for them and the lists add the pointers to it. The exceptions to the list form are the lookups
 * that return a name and the generator that returns a picture file's bytes.
 */
#include "aesk_testing/translated/cutscene_values.h"
#include "records/textures.h"

namespace translated::testing {

// The caller chooses the archive and string file names; everything else is fixed, and is the same
// for every mode and cutscene.
std::vector<GameDatum> cutscene_player_values(const char* archive, const char* string_file) {
    using namespace translated::records;
    using G = CutsceneAddresses;
    using F = CutsceneFade;
    std::vector<GameDatum> d;
    add_text(d, G::archive_name, archive, "the archive the set-up opens");
    add_text(d, G::string_table_name, string_file, "the set-up's string file");
    // Fills the memory record of all 3 * 20 pairs of mode and id, 240 halfwords in all, so a test
    // may start any of them. The sizes are in KiB: 0x40, 0x40 and 0x20 make 64 + 64 + 32 = 160 KiB
    // for each cutscene.
    for (std::uint32_t mode = 0; mode < 3; ++mode) {
        for (std::uint32_t id = 0; id < 20; ++id) {
            const std::uint32_t m = CutsceneMemory::at(mode, id);
            d.push_back({m + CutsceneMemory::graphics_half, 512, 2, "the graphics half"});
            d.push_back({m + CutsceneMemory::size_d, 0x40, 2, "the memory sizes, in KiB"});
            d.push_back({m + CutsceneMemory::size_c, 0x40, 2, "the memory sizes, in KiB"});
            d.push_back({m + CutsceneMemory::size_e, 0x20, 2, "the memory sizes, in KiB"});
        }
    }
    // The table holds halfwords, so id 5 is at scene_table + 10.
    for (std::uint32_t id = 0; id < 20; ++id) d.push_back({G::scene_table + 2 * id, 64, 2, "every cutscene's scene"});
    // The braced list lives until the loop ends, which keeps the reference valid while each datum
    // is copied. Some values depend on each other: a brightness of 1 times the alpha scale of 255
    // gives 255, which lies above the opaque alpha of 254.5, so an unfaded or fully faded plate
    // clears that bound by half a unit.
    for (const GameDatum& f : {float_datum(G::initial_speed, cutscene_speed, "the speed scale at the start"),
                               float_datum(G::unfaded_brightness, 1.0f, "the unfaded brightness"),
                               float_datum(G::progress_bound, 1.0e6f, "the progress's bound"),
                               float_datum(G::fade_rate, 1.0f, "the fade rate"),
                               float_datum(G::ending_fade_rate, 0.5f, "the ending's fade rate"),
                               float_datum(G::view_values, 0.8f, "the field of view"),
                               float_datum(G::view_values + 4, 10.0f, "the near limit"),
                               float_datum(G::view_values + 8, 5000.0f, "the far limit"),
                               float_datum(G::near_fraction, 0.1f, "the near fraction"),
                               float_datum(G::level_setting, 0.2f, "the level setting"),
                               float_datum(G::distance_upper, 4000.0f, "the upper distance"),
                               float_datum(G::distance_lower, 100.0f, "the lower distance"),
                               float_datum(G::range_setting, 3000.0f, "the range setting"),
                               float_datum(G::opening_range, 3500.0f, "the opening's range"),
                               float_datum(F::fraction, 0.25f, "the step's rounding fraction"),
                               float_datum(F::shortest_step, cutscene_time_unit, "the shortest step"),
                               // 255 alpha units a time unit: opaque in the first fading frame.
                               float_datum(F::speed_scale, 255.0f * 60, "the fade's speed per rate"),
                               float_datum(F::x_scale, 0.0625f, "the plate's x scale"),
                               float_datum(F::y_scale, 0.0625f, "the plate's y scale"),
                               float_datum(F::offset, 0.5f, "the plate's offset"),
                               float_datum(F::depth, 1.0f, "the plate's depth"),
                               float_datum(F::opaque, 254.5f, "the opaque alpha"),
                               float_datum(F::brightness, 1.0f, "the unfaded brightness"),
                               float_datum(F::alpha_scale, 255.0f, "the alpha per brightness")}) {
        d.push_back(f);
    }
    return d;
}

// Takes its numbers from the cutscene_ constants, so a test that computes its expected values from
// the same constants stays in step with what is planted.
std::vector<GameDatum> cutscene_time_line_values() {
    using namespace translated::records;
    using T = CutsceneTrackData;
    using C = CutsceneCamera;
    // An unsigned word converted as if signed comes out 2^32 too low when its top bit is set:
    // 0xFFFFFFFF gives -1, and adding 4294967296 restores 4294967295. The constant is a double
    // because a float has too few bits for such sums.
    constexpr double two_32 = 4294967296.0;
    std::vector<GameDatum> d = {
        double_datum(T::unsigned_correction, two_32, "2^32"),
        double_datum(CutsceneEventData::unsigned_correction, two_32, "2^32"),
        float_datum(T::bound, cutscene_track_bound, "the last sample's progress"),
        float_datum(T::least_spacing, cutscene_least_spacing, "the least sample spacing"),
        float_datum(C::view_divisor, cutscene_view_divisor, "the view and position tracks' divisor"),
        float_datum(C::turn_divisor, cutscene_turn_divisor, "the angle and axis tracks' divisor"),
        float_datum(C::position_scale, cutscene_position_scale, "the camera position's scale"),
        float_datum(C::fourth_view, cutscene_fourth_near, "the fourth pass's near limit"),
        float_datum(C::fourth_view + 4, cutscene_fourth_far, "the fourth pass's far limit"),
    };
    // The coefficients lie 4 bytes apart in the order of the array, which must hold at least
    // coefficient_count of them.
    for (std::uint32_t i = 0; i < T::coefficient_count; ++i)
        d.push_back(float_datum(T::coefficients + 4 * i, cutscene_uniform_coefficients[i], "a spline coefficient"));
    return d;
}

// Gives each variant a distinct name that fills its room up to the terminator, except for two
// fixed names. Letters follow their position in the string: with a size of 12, variant 0 starts as
// "var0_" with five characters, takes 'f' first and ends as "var0_fghijk", 11 characters and a
// terminator. The loop only lengthens, so a size must hold at least the prefix and its terminator,
// and the variant must be an index of cutscene_variant_names.
std::string cutscene_variant_name(std::uint32_t variant) {
    // These two ignore the table's size, and so may be shorter than their room;
    // cutscene_overlay_values pads them.
    if (variant == 3) return cutscene_opening_name;
    if (variant == 7) return cutscene_digits_kept_name;
    std::string s = "var" + std::to_string(variant) + "_";
    while (s.size() + 1 < records::cutscene_variant_names[variant].size) s += static_cast<char>('a' + s.size() % 26);
    return s;
}

// The parts address must have 24 free bytes, for three mode texts 8 bytes apart, each at most
// seven characters and a terminator. The pointer table gets their addresses: mode 2's text is at
// parts + 16 and its pointer at mode_name_parts + 8.
std::vector<GameDatum> cutscene_overlay_values(std::uint32_t parts) {
    using namespace translated::records;
    std::vector<GameDatum> d;
    add_text(d, CutsceneAddresses::file_name_format, cutscene_file_name_format, "a cutscene file's name");
    for (std::uint32_t m = 0; m < 3; ++m) {
        add_text(d, parts + 8 * m, cutscene_mode_parts[m], "a mode's part of the name");
        d.push_back({CutsceneAddresses::mode_name_parts + 4 * m, parts + 8 * m, 4, "the mode's part"});
    }
    for (std::uint32_t v = 0; v < std::size(cutscene_variant_names); ++v) {
        const CutsceneVariantName& n = cutscene_variant_names[v];
        const std::string name = cutscene_variant_name(v);
        add_text(d, n.source, name, "a variant's replacement name");
        // Starts after the terminator and zeroes the rest of the room, so no older text is left
        // behind a short name. A generated name already fills its room, and then the loop adds
        // nothing.
        for (std::uint32_t k = static_cast<std::uint32_t>(name.size()) + 1; k < n.size; ++k)
            d.push_back({n.source + k, 0, 1, "the name's room"});
    }
    d.push_back(float_datum(CutsceneAddresses::animation_speed, cutscene_animation_speed, "the actors' animation speed at load"));
    // Sequence and bank are halfwords of the same entry, both derived from the cutscene's index.
    for (std::uint32_t i = 0; i < CutsceneSequenceEntry::count; ++i) {
        d.push_back({CutsceneSequenceEntry::at(i) + CutsceneSequenceEntry::sequence, cutscene_default_sequence(i), 2,
                     "the cutscene's sequence"});
        d.push_back({CutsceneSequenceEntry::at(i) + CutsceneSequenceEntry::bank, cutscene_default_bank(i), 2,
                     "the sequence's bank"});
    }
    return d;
}

// The plate_name address is the caller's free memory for the text of the plate image's name; the
// image header in the data block then points to it.
std::vector<GameDatum> cutscene_picture_values(std::uint32_t plate_name) {
    using namespace translated::records;
    using P = CutscenePictureData;
    std::vector<GameDatum> d;
    add_text(d, P::file_name_format, std::string(cutscene_picture_folder) + "%s", "a picture's file name");
    const std::uint32_t templates[2] = {P::first_name, P::second_name};
    // Bytes in each name's room. The text and its terminator have bytes 0 to 2, so the padding
    // covers bytes 3 to 5 of the first and 3 to 6 of the second.
    const std::uint32_t rooms[2] = {6, 7};
    for (std::uint32_t n = 0; n < 2; ++n) {
        add_text(d, templates[n], cutscene_tile_names[n], "a tile's name, its letter and number put in");
        for (std::uint32_t k = 3; k < rooms[n]; ++k) d.push_back({templates[n] + k, 0, 1, "the name's room"});
    }
    add_text(d, P::tile_format, "%d", "a tile's number");
    d.push_back(float_datum(P::tiled_scale, cutscene_picture_scale, "a picture drawn at its size"));
    d.push_back(float_datum(P::plain_scale, cutscene_picture_scale, "the plate drawn at its size"));
    // Both plate records are zeroed byte by byte before single fields of them are listed again
    // below. Those later entries share addresses with the zeros, so keep this order: zeros planted
    // last would wipe out the name, the pointer, the palette mark and the flags.
    for (std::uint32_t k = 0; k < TextureDescriptor::size; ++k) d.push_back({P::plain_header + k, 0, 1, "the plate's work record"});
    for (std::uint32_t k = 0; k < TextureSourceHeader::size; ++k) d.push_back({P::plain_image + k, 0, 1, "the plate's image"});
    add_text(d, P::plain_header + TextureDescriptor::name, cutscene_plate_names[0], "the plate's name, its letter put in");
    add_text(d, plate_name, cutscene_plate_names[1], "the plate's image's name, its letter put in");
    // A 4-byte pointer to the text listed just above; the two must use the same address.
    d.push_back({P::plain_image + TextureSourceHeader::name_address, plate_name, 4, "the plate's image's name"});
    d.push_back({P::plain_image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette, 4, "no palette"});
    d.push_back({P::plain_image + TextureSourceHeader::flags, TexelFormat::rgba_16, 2, "a white 16-bit plate"});
    add_text(d, CutsceneAddresses::ending_picture_name, cutscene_ending_picture_name, "the ending's picture");
    for (std::uint32_t i = 0; i < 3; ++i)
        add_text(d, CutsceneAddresses::opening_picture_names[i], cutscene_opening_picture_names[i], "an opening picture");
    return d;
}

// Makes a picture file of a 12-byte header and 16-bit texels in rows from the top. Width and
// height stand high byte first at bytes 4 to 7, so 320 by 240 gives 01 40 00 F0 and a file of 12 +
// 2 * 320 * 240 = 153612 bytes. The same arguments always give the same bytes, and a width or
// height of 0 gives the header alone.
std::vector<std::uint8_t> cutscene_picture_file(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
    std::vector<std::uint8_t> file = {0, 2, 0, 0, static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                                      static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height), 0, 0, 0, 0};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Bands of colour with the alpha bit set, a different slant each seed.
            const std::uint32_t band = ((x + y * (seed + 1)) / 16 + seed) % 3;
            // The level rises from 8 at the left edge to at most 8 + 22 = 30 at the right, so it
            // fits the five bits of a colour channel and cannot spill into the next.
            const std::uint32_t level = 8 + (x * 23 / (width == 0 ? 1 : width));
            // Band 0, 1 or 2 shifts the level by 11, 6 or 1, into red, green or blue, and the low
            // bit is the alpha. At x = 0 and y = 0 with seed 0 the band is 0 and the level 8,
            // which gives 0x4001.
            const std::uint32_t texel = (level << (11 - 5 * band)) | 1;
            // High byte first, the order in which the N64 keeps a halfword.
            file.push_back(static_cast<std::uint8_t>(texel >> 8));
            file.push_back(static_cast<std::uint8_t>(texel));
        }
    }
    return file;
}

// Passes every number through as the caller set it, with no check or default, so spans and
// divisors have to make sense before they get here.
std::vector<GameDatum> cutscene_opening_values(const CutsceneOpeningValues& v) {
    using O = translated::records::CutsceneOpeningData;
    return {float_datum(O::scale_divisor, v.k, "the display width a picture is drawn for"),
            float_datum(O::a_x_scale, v.a_x_scale, "picture A's width"),
            float_datum(O::a_y_scale, v.a_y_scale, "picture A's height"),
            float_datum(O::a_x, v.a_x, "picture A's x"),
            float_datum(O::a_y, v.a_y, "picture A's y"),
            float_datum(O::a_y_offset, v.a_y_offset, "picture A's margin"),
            float_datum(O::b_x_scale, v.b_x_scale, "picture B's width"),
            float_datum(O::b_y_scale, v.b_y_scale, "picture B's height"),
            float_datum(O::b_x, v.b_x, "picture B's x"),
            float_datum(O::b_y, v.b_y, "picture B's y and C's place"),
            float_datum(O::c_x_scale, v.c_x_scale, "picture C's width"),
            float_datum(O::c_y_scale, v.c_y_scale, "picture C's height"),
            float_datum(O::grey_start, v.grey_start, "the grey level's first frame"),
            float_datum(O::grey_span, v.grey_span, "the grey level's frames"),
            float_datum(O::grey_base, v.grey_base, "the grey level's start"),
            float_datum(O::grey_scale, v.grey_scale, "the grey level at full"),
            float_datum(O::camera_value, v.camera_value, "the camera values of the window"),
            float_datum(O::speed_slow, v.speed_slow, "the slow speed"),
            float_datum(O::speed_first, v.speed_first, "the first frames' speed"),
            float_datum(O::ramp_start, v.ramp_start, "the speed ramp's first frame"),
            float_datum(O::ramp_span, v.ramp_span, "the speed ramp's frames"),
            float_datum(O::ramp_base, v.ramp_base, "the speed ramp's start"),
            float_datum(O::speed_middle, v.speed_middle, "the speed of the middle")};
}

namespace {

// One model name at a fixed address; room counts the bytes from there to the next name, including
// the terminator.
struct NameText {
    std::uint32_t address, room;
    const char* text;
};
// Rooms up to the next name of the data block.
constexpr NameText name_texts[] = {
    {0x8009647C, 12, "tower"},    {0x80096488, 16, "tower_cs"}, {0x80096498, 12, "towerb"},   {0x800964A4, 12, "crane"},
    {0x800964B0, 12, "crane_cs"}, {0x800964BC, 12, "tank"},     {0x800964C8, 12, "tank_cs"},  {0x800964D4, 12, "jeep"},
    {0x800964E0, 12, "jeep_cs"},  {0x800964EC, 12, "seven_a"},  {0x800964F8, 12, "seven_b"},  {0x80096504, 12, "seven_c"},
    {0x80096510, 12, "seven_dd"}, {0x80096BB4, 8, "k42"},       {0x80096BBC, 16, "k43"},      {0x80096BCC, 8, "k46"},
};

}  // namespace

// Matches only the exact start of a name: 0x8009647C gives "tower", while 0x8009647D gives null,
// as does any address outside the table. The text is a string literal, so the pointer stays valid
// and must not be freed.
const char* cutscene_name_text(std::uint32_t address) {
    for (const NameText& n : name_texts)
        if (n.address == address) return n.text;
    return nullptr;
}

// Lists the same table that cutscene_name_text searches, so an address planted from here can be
// turned back into its text there.
std::vector<GameDatum> cutscene_name_values() {
    using translated::records::CutsceneNameData;
    std::vector<GameDatum> d;
    for (const NameText& n : name_texts) {
        add_text(d, n.address, n.text, "a model name of the cutscenes");
        // Zeroes what the name leaves of its room: "k42" at 0x80096BB4 with room 8 takes four
        // bytes, and the loop covers 0x80096BB8 to 0x80096BBB, stopping right before "k43".
        for (std::uint32_t k = static_cast<std::uint32_t>(std::string_view(n.text).size()) + 1; k < n.room; ++k)
            d.push_back({n.address + k, 0, 1, "the name's room"});
    }
    // Three floats, 4 bytes apart, make up the direction vector.
    for (std::uint32_t i = 0; i < 3; ++i)
        d.push_back(float_datum(CutsceneNameData::effect_direction + 4 * i, cutscene_name_effect_direction[i],
                                "upwards, the burst at a substituted object"));
    return d;
}

}  // namespace translated::testing
