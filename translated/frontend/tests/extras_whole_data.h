#pragma once
// What the extras screen reads when it runs whole, wherever it runs: its
// files beside the whole screens' common ones, and its own names, pages'
// texts, music list, gallery and levels with the progress it starts
// from. Planted on the game thread after the file system's start, which
// clears the game's data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "frontend/tests/effect_scene_names.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace frontend_test {

inline constexpr std::uint32_t extras_strings_at = 0x805A0000u, extras_music_names = 0x805A8000u;

// The ring's frames, the panel's font and curtain, the full and the
// reduced backdrop.
inline std::vector<system_test::FixtureFile> extras_files() {
    std::vector<system_test::FixtureFile> files;
    files.push_back({"tx/ring", texture_files_test::game_file("frames.tex")});
    files.push_back({"xfont", texture_files_test::game_file("env.tex")});
    files.push_back({"pics/panel", picture_file(1)});
    for (const char* name : {"pics/bkx.jpg", "pics/bkr.jpg"}) files.push_back(backdrop_file(name, 32, name[7]));
    return files;
}

// What a run varies: the music list's length, the unlocked extras (the
// second flags word), the pair table's files out of the list's reach,
// the automatic piece's wait and the gallery's timings.
struct ExtrasRun {
    std::uint32_t music_entries = 5, unlocked = 0;
    bool no_pairs = false;
    float auto_time = 0.05f;
    float grown = 0.5f, show_time = 0.75f, visible = 0.25f;
};

// The screen's own data and the progress it starts from (no flags).
inline void plant_extras_screen_data(std::uint8_t* rdram, const ExtrasRun& run) {
    using namespace translated::records;
    using translated::testing::float_datum;
    using translated::testing::GameDatum;
    using translated::testing::plant_name;
    using X = ExtrasScreen;
    using D = MenuPageData;
    plant_name(rdram, X::font_name, "xfont");
    // The pictures.
    plant_name(rdram, X::backdrop_name, "bkx.jpg");
    plant_name(rdram, X::reduced_backdrop_name, "bkr.jpg");
    plant_name(rdram, X::curtain_name, "panel");
    // The pages' texts and marks.
    std::vector<std::string> texts(260);
    for (std::uint32_t n = 0; n < texts.size(); ++n) texts[n] = std::string(1, static_cast<char>('A' + n % 3));
    entry_screen_test::plant_string_table(rdram, extras_strings_at, texts);
    translated::testing::plant(rdram, {float_datum(D::item_scale, 1.0f, "plain"), float_datum(D::shadow_x, 4.0f, "distinct"),
                                       float_datum(D::choice_scale, 1.0f, "plain"), float_datum(D::value_scale, 1.0f, "plain")});
    plant_name(rdram, D::blank, "");
    plant_name(rdram, D::previous_mark, "A");
    plant_name(rdram, D::next_mark, "B");
    plant_name(rdram, D::pair_format, "%s%s");
    std::vector<GameDatum> d;
    // The music list: entries A.. on files 40.., then an empty name.
    for (std::uint32_t i = 0; i < MusicEntry::count; ++i) {
        const std::uint32_t name = extras_music_names + 8 * i;
        d.push_back({name, i < run.music_entries ? 'A' + i % 3 : 0u, 1, "the entry's name"});
        d.push_back({name + 1, 0, 1, "its end"});
        d.push_back({MusicEntry::at(i) + MusicEntry::name, name, 4, "the entry's name"});
        d.push_back({MusicEntry::at(i) + MusicEntry::file, 40 + i, 4, "the entry's file"});
    }
    for (std::uint32_t k = 0; k < MusicBankPair::count; ++k) {
        d.push_back({MusicBankPair::at(k) + MusicBankPair::file, (run.no_pairs ? 1000 : 40) + k, 2, "the pair's file"});
        d.push_back({MusicBankPair::at(k) + MusicBankPair::bank, 7 + k, 2, "the pair's bank"});
    }
    // The gallery over the award model, the effect scene over "abc".
    plant_name(rdram, extras_music_names + 0x400, "ships/award");
    plant_name(rdram, extras_music_names + 0x420, "award");
    for (std::uint32_t i = 0; i < GalleryModel::count; ++i) {
        const std::uint32_t e = GalleryModel::at(i);
        d.push_back({e + GalleryModel::file_name, extras_music_names + 0x400, 4, "the model's file"});
        d.push_back({e + GalleryModel::model_name, extras_music_names + 0x420, 4, "the model's name"});
        d.push_back(float_datum(e + GalleryModel::scale, 1.0f, "plain"));
        d.push_back(float_datum(e + GalleryModel::height, 0.0f, "level"));
    }
    using G = GalleryData;
    for (const GameDatum& g : {float_datum(G::grown, run.grown, "distinct"), float_datum(G::show_time, run.show_time, "distinct"),
                               float_datum(G::visible, run.visible, "distinct"), float_datum(G::turn_rate, 2.0f, "distinct"),
                               float_datum(G::scale, 1.0f, "plain"), float_datum(G::roll_rate, 1.0f, "plain")})
        d.push_back(g);
    // The screen's levels: the curtain opens in a frame or two, the panel
    // comes in as fast; the curtain closes over a few frames.
    const std::pair<std::uint32_t, float> levels[] = {
        {X::level_start, run.auto_time}, {X::backdrop_rate, 8.0f},   {X::backdrop_top, 1.0f},
        {X::backdrop_red, 255.0f},       {X::backdrop_green, 255.0f}, {X::backdrop_blue, 255.0f},
        {X::backdrop_done, 1.0f},        {X::open_rate, 1.0e6f},     {X::panel_top, 0.02f},
        {X::cursor_phase, 0.0f},         {X::close_rate, 4.0f},       {X::close_end, 0.0625f},
        {X::pulse_rate, 1.0f},           {X::pulse_swing, 8.0f},      {X::pulse_blue_swing, 4.0f},
        {X::curtain_still, 0.0f},        {X::curtain_scale, 4.0f},    {X::curtain_offset, -32.0f},
        {X::gallery_level, 1.0f},
    };
    for (const auto& [at, v] : levels) d.push_back(float_datum(at, v, "the screen's pace"));
    d.push_back({GameProgress::address + GameProgress::second_flags, run.unlocked, 4, "the unlocked extras"});
    d.push_back({GameProgress::address + GameProgress::flags, 0, 4, "no request yet"});
    translated::testing::plant(rdram, d);
    plant_name(rdram, G::flapped_model, "not in the table");
    gallery_test::plant_effect_scene_names(rdram, 0x805B0000u);
}

}  // namespace frontend_test
