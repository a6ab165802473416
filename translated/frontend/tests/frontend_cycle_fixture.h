#pragma once
// The front end's main loop as a whole routine on a game thread over a
// fixture cartridge, for the cycle tests: each screen cycle runs the real
// services around the real screen, the main menu among them over its own
// files and data when a test's loop reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/code_digest.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/frontend_values.h"
#include "aesk_testing/translated/picture_decoder_tables.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/sound_data_files.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/frontend.h"
#include "carousel/tests/carousel_cartridge.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "entry_screen/tests/entry_screen_setup_fixture.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "main_menu/tests/main_menu_whole_data.h"
#include "halden/games.h"
#include "halden/translated.h"
#include "memory_plan/memory_plan.h"
#include "records/game_job.h"
#include "saves/tests/saves_fixture.h"
#include "records/save_data.h"
#include "records/speech_queue.h"
#include "records/boot_config.h"
#include "records/carousel.h"
#include "records/controller.h"
#include "records/entry_screen.h"
#include "records/menu_text.h"
#include "records/framebuffer_ring.h"
#include "records/menu_support.h"
#include "records/pictures.h"
#include "records/text_scene.h"
#include "records/textures.h"
#include "records/code_check.h"
#include "records/code_segments.h"
#include "records/text.h"
#include "system/system_overlays.h"
#include "text/text.h"
#include "text_scene/tests/text_scene_whole_data.h"
#include "vantor/os_routines.h"
#include "vantor/saves.h"
#include "veskor/threads.h"

namespace frontend_cycle_test {

using namespace frontend_test;
using translated::testing::HeapBlockInUse;
using translated::testing::HeapUse;
using translated::testing::heap_blocks_in_use;
using translated::testing::SoundDataFiles;
using translated::testing::heap_use;

// The image's names, as short as their slots in the overlay's data.
constexpr const char* archive = translated::testing::frontend_archive;
constexpr const char* string_table = translated::testing::frontend_string_table;
inline auto overlay_data() { return translated::testing::frontend_overlay_data(); }

inline std::vector<std::uint8_t> game_file(const std::string& name) {
    std::ifstream in(std::string(AESK_GAME_FILES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archive handle word before any archive is open.
constexpr std::uint32_t no_file = 0xFFFFFFFFu;

constexpr std::uint32_t marker(std::uint32_t state) { return translated::testing::frontend_display_marker(state); }

// What each cycle's services saw when they were called.
struct Cycle {
    std::uint32_t state = 0;       // from the display record at the sound set-up
    bool archive_open = false;     // at the sound set-up
    bool writer_at_sound = true;   // a save writer running at the sound set-up
    bool strings_loaded = false;   // after the save writer's start
    std::uint32_t job = 0;         // the save writer's priority
    bool strings_at_release = false;
    bool writer_at_release = false;
    bool fade_picture = false;     // the fade's picture made, at the release
    std::vector<std::string> screen;  // the stand-in calls between
    bool buttons_cleared = true;      // every controller's words, at the sound set-up
    bool descriptions_loaded = false; // the three files' bytes in their blocks, at the release
    std::uint32_t blocks_released = 0;  // heap blocks the release gave back
    // The heap's blocks in use when the first watched routine starts, and
    // at the sound shut-down after the screen.
    std::vector<HeapBlockInUse> in_use_at_screen, in_use_after_screen;
};

// What a long sitting must find again after each run of the front end: the
// heap's free total and blocks in use, and the display-list blocks on the
// free list.
struct AfterRun {
    translated::testing::HeapTotals heap;
    std::uint32_t free_display_list_blocks = 0;
};

class FrontendCycle : public translated::testing::FrontendHarnessOn<
                          translated::testing::DisplayThreadOn<translated::testing::FontArchiveOn<system_test::CartTest>>> {
public:
    using CartTest::write_bytes;
    using CartTest::write_double;
    using CartTest::write_float;

protected:
    const SoundDataFiles sound;
    // The volume levels the sound start-up reads into the settings word:
    // none is 0, so the word's volume-off bits come out clear.
    static constexpr std::uint8_t volumes[GameProgress::volume_count] = {100, 90, 80};

    // The pad script of a screen that runs for real, from the frame its
    // routine is entered.
    std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>> screen_pads;
    // A button pressed once in the carousel, on its first frame at rest.
    std::uint32_t carousel_press = 0;
    std::vector<std::uint8_t> caller_record;

    void set_group(std::uint32_t mission, std::uint8_t group) {
        write_u8(cutscene_sequence_table + cutscene_sequence_entry * mission + cutscene_sequence_variant, group);
    }

    // Where the overlay's data comes from: planted in RDRAM as if overlay 1
    // were resident, or placed in the image for load_overlay to bring.
    virtual bool overlay_from_image() const { return false; }
    // The files of the screens that run for real, beside the front end's own.
    virtual std::vector<system_test::FixtureFile> screen_files() { return {}; }
    // On the game thread before the front end starts: the screens' own data.
    virtual void plant_screens() {}
    // Whether the loop reaches the main menu: its files join the archive,
    // and its data is planted before the other screens' own.
    virtual bool runs_menu() const { return false; }
    // The menu's pace, set before the run.
    main_menu_test::MenuData menu;
    // The code flag that the menu's code page takes for its code line as
    // the page shows it before a letter is entered, if any: entering it
    // sets the flag and leaves the menu.
    std::uint32_t menu_code_flag = 0;

    void build(romfixture::ImageBuilder& image) override {
        std::vector<system_test::FixtureFile> files = {{string_table, game_file("menu.str")}};
        for (const auto& f : sound.files()) files.push_back(f);
        // A file that two screens share is in the archive once.
        std::vector<system_test::FixtureFile> screens = screen_files();
        if (runs_menu())
            for (auto& f : main_menu_test::menu_files()) screens.push_back(std::move(f));
        for (auto& f : screens)
            if (std::none_of(files.begin(), files.end(), [&](const system_test::FixtureFile& g) { return g.path == f.path; }))
                files.push_back(std::move(f));
        system_test::ArchiveWriter(image).write({{archive, files}});
        if (!overlay_from_image()) return;
        const OverlayImage& front_end = overlay_images[1];
        for (const auto& [address, bytes] : overlay_data()) image.place(front_end.rom + (address - overlay_area), bytes);
    }

    void SetUp() override {
        const std::uint32_t resident = overlay_from_image() ? 0 : 1;
        install_binder(resident);
        FrontendHarnessOn::SetUp();
        write_u32(current_overlay, resident);
        if (!overlay_from_image()) {
            for (const auto& [address, bytes] : overlay_data()) write_bytes(address, bytes);
        }
        for (std::uint32_t m = 0; m < 19; ++m) set_group(m, static_cast<std::uint8_t>(m % 8));
        SoundDataFiles::plant_names(rdram);
        for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) write_u8(GameProgress::address + GameProgress::volumes + i, volumes[i]);
        // Each cycle's sound start-up and shut-down are seen as they begin.
        active = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }

    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active = nullptr;
        FrontendHarnessOn::TearDown();
    }

    // Runs body on a game thread with the file system and the display as
    // the game's start-up leaves them, below the caller's display record.
    void on_game_thread(const std::function<void()>& body, std::chrono::seconds limit = std::chrono::seconds(10)) {
        run([&] {
            // The game's heap where the display set-up resets it, made
            // before anything is allocated; the set-up plans memory from
            // the console's size.
            set_args({0, 0, heap_start, 0x80600000u});
            call(func_80002550);
            write_u32(memory_size_word, 0x400000u);
            set_up_slots();
            ASSERT_EQ(start_file_system(), 1u);
            write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
            write_u32(save_writer_handle, 0xFFFFFFFFu);  // the game image's: no save writer
            start_display(true, turns_from);  // the picture jobs have their turns
            // The caller's display record: a 24-bit mode the front end's
            // 16-bit screens replace, and bytes the fill never writes.
            for (std::uint32_t i = 0; i < 0x10; ++i) write_u8(BootConfig::address + i, static_cast<std::uint8_t>(0xC0 + i));
            write_u32(BootConfig::address + BootConfig::display_mode, 0x00070140u);
            write_u32(BootConfig::address + BootConfig::display_mode + 4, 0x00F00018u);
            write_u16(BootConfig::address + BootConfig::display_mode + 8, 0x0201u);
            // The two matrix areas, which the front end leaves as they are.
            write_u32(BootConfig::address + BootConfig::pair_units, 0x100);
            caller_record = read_bytes(BootConfig::address, frontend_display_size);
            write_u32(game_mission_file, no_file);
            // Buttons the screen before left behind, for the entry to clear.
            for (std::uint32_t pad = 0; pad < 4; ++pad) {
                write_u32(PadButtonWords::held + PadButtonWords::size * pad, 0x8000);
                write_u32(PadButtonWords::pressed + PadButtonWords::size * pad, 0x8000);
            }
            if (runs_menu() && !overlay_from_image()) plant_menu();
            plant_screens();
            body();
        }, 10, limit);
    }

    // The main menu's data and the engine's it reads; its code check over
    // the digest routine's words, the code line's digest the expected one
    // of the code whose flag is asked for.
    void plant_menu() {
        namespace digest = translated::testing::code_digest;
        main_menu_test::plant_menu_engine_data(rdram);
        main_menu_test::plant_menu_data(rdram, menu);
        // No sound sets beside the front end's own: the menu's data slots
        // stay empty.
        translated::testing::plant(rdram, {{DataSlotKeys::table, 0xFFFFFFFFu, 4, "the key table's end"}});
        // The settings the menu saves keep no code.
        write_u8(kept_code_list, CodeCheck::list_end);
        if (menu_code_flag == 0) return;
        digest::plant_routine(rdram, digest::digest_routine(digest::start_value));
        const std::string line = read_cstring(MenuPageData::code_template);
        write_u32(CodeCheck::expected_digests + 4 * static_cast<std::uint32_t>(std::countr_zero(menu_code_flag)),
                  digest::reference_digest(digest::start_value, digest::Bytes(line.begin(), line.end())));
    }

    // The main menu left through its code page, as a player enters the
    // code of `flag`: page 2, the code page, and at once down to the code
    // item and A, the code line as the page shows it; the title page's idle
    // time too long to end the menu meanwhile.
    void leave_menu_by_code(std::uint32_t flag) {
        namespace pads = main_menu_test;
        menu.idle_time = 10.0f;
        menu_code_flag = flag;
        pads::PadScript script = pads::to_page_two_third_item();
        script.at(pads::code_page_in, {pads::pad_down, 0, pads::button_a});
        screen_pads.push_back({"ovl1_func_800AB350", script.done()});
        frame_cap = 1500;
    }

    // Pictures through the decoder, as the overlay holds its tables,
    // names and formats.
    void plant_pictures() {
        using namespace translated::testing;
        picture_test::plant_decoder_tables(*this);
        sdk_test::plant_format_image(rdram);
        plant(rdram, {float_datum(PictureImageData::opened_scale, 1.0f, "a picture at its size"),
                      float_datum(PictureImageData::built_scale, 1.0f, "a picture at its size")});
        plant_name(rdram, PictureImageData::name_format, "pics/%s");
        plant_name(rdram, PictureImageData::tile_format, "%d");
        plant_name(rdram, PictureImageData::mask_suffix, ".mask");
        write_bytes(PictureImageData::second_name, std::vector<std::uint8_t>{'t', '?', 0, 0, 0, 0, 0});
    }

    // The fade out of a screen, a quarter of the way at least each frame
    // at the frame step's shortest step.
    void plant_fade_pace() { translated::testing::plant(rdram, translated::testing::fade_values()); }

    // Runs the front end from `state` in `mode`.
    void run_front_end(std::uint32_t state, std::uint32_t mode) {
        on_game_thread([&] {
            set_args({GameProgress::address, state, mode});
            call(ovl1_frontend_main_guess);
        });
    }

    // Runs the front end `runs` times from `state` in `mode` on one game
    // thread, as a player comes back to it again and again without a
    // mission between: `each_run` sets up a run's progress and pads first,
    // and each run has the frame cap the test set for one.
    std::vector<AfterRun> run_front_end_again(std::uint32_t runs, std::uint32_t state, std::uint32_t mode,
                                              const std::function<void()>& each_run) {
        std::vector<AfterRun> after;
        const std::uint32_t cap = frame_cap;
        on_game_thread([&] {
            for (std::uint32_t r = 0; r < runs; ++r) {
                frame_cap = frames() + cap;
                each_run();
                set_args({GameProgress::address, state, mode});
                call(ovl1_frontend_main_guess);
                after.push_back({translated::testing::heap_totals(rdram),
                                 translated::testing::free_block_count(rdram, display_list_blocks_most)});
            }
        }, repeated_runs_limit);
        return after;
    }
    // Fifty runs take a second, and ten times that under a sanitizer:
    // the limit only tells a hang from them.
    static constexpr std::chrono::seconds repeated_runs_limit{60};
    // More blocks than any display set-up's pool holds.
    static constexpr std::uint32_t display_list_blocks_most = 0x10000;

    // The states whose screens ran, in order.
    std::vector<std::uint32_t> path() const {
        std::vector<std::uint32_t> out;
        for (const Cycle& c : cycles) out.push_back(c.state);
        return out;
    }

    // The lowest priority of the jobs that have their turn before each
    // retrace; a screen whose jobs run below the display's lowers it.
    std::uint32_t turns_from = display_priority;

    std::vector<Cycle> cycles;
    // Real routines seen in the screen cycles as they start, by name, with
    // the save writer's handle and the a1 they were given then.
    struct Entered {
        std::string name;
        std::uint32_t writer, a1, a2, a3;
    };
    std::vector<std::string> watched;
    std::vector<Entered> entered;

private:
    static inline FrontendCycle* active = nullptr;
    static void on_routine(const char* name) {
        if (FrontendCycle* t = active) t->seen(std::string_view(name));
    }

    void seen(std::string_view name) {
        // The n-th entry of a screen takes its n-th script (the last repeats).
        std::vector<const std::vector<std::uint32_t>*> scripts_of;
        for (const auto& [screen, script] : screen_pads)
            if (screen == name) scripts_of.push_back(&script);
        if (!scripts_of.empty()) {
            std::size_t& n = pad_uses_[name];
            const std::vector<std::uint32_t>& pads = *scripts_of[std::min(n, scripts_of.size() - 1)];
            ++n;
            std::vector<std::uint32_t> script(frames(), 0);
            script.insert(script.end(), pads.begin(), pads.end());
            script_pads(std::move(script));
        }
        if (carousel_press != 0 && name == "ovl1_func_8009BDF0" && read_u8(CarouselScene::state) == carousel_state::rest) {
            write_u16(controller_state_block + PadCopy::buttons, carousel_press);
            carousel_press = 0;
        }
        if (!cycles.empty() && std::find(watched.begin(), watched.end(), name) != watched.end()) {
            if (cycles.back().screen.empty()) cycles.back().in_use_at_screen = heap_blocks_in_use(rdram);
            cycles.back().screen.emplace_back(name);
            entered.push_back({std::string(name), read_u32(save_writer_handle), static_cast<std::uint32_t>(ctx.r[mips::a1]),
                               static_cast<std::uint32_t>(ctx.r[mips::a2]), static_cast<std::uint32_t>(ctx.r[mips::a3])});
        }
        if (name == "func_8005AE00") {
            sound_starting();
        } else if (name == "func_8005B300") {
            sound_stopping();
        } else if (name == "ovl1_func_800A5174" && !cycles.empty()) {
            // The fade picture is the set-up's last step. The save writer
            // is a thread of the landed save code: it is seen in its
            // handle and its job.
            const std::uint32_t writer = read_u32(save_writer_handle);
            if (writer != 0xFFFFFFFFu) cycles.back().job = read_u8(job_record(writer) + GameJob::priority);
            cycles.back().strings_loaded = read_u32(string_block) != 0;
        } else if (name == "func_8004D0D4" && !cycles.empty() && stopping_) {
            // The string table's release follows the sound shut-down.
            stopping_ = false;
            cycles.back().blocks_released = before_release_.blocks - heap_use(rdram).blocks;
        }
    }

    void sound_starting() {
        Cycle c;
        for (std::uint32_t pad = 0; pad < 4; ++pad) {
            c.buttons_cleared = c.buttons_cleared && read_u32(PadButtonWords::held + PadButtonWords::size * pad) == 0 &&
                                read_u32(PadButtonWords::pressed + PadButtonWords::size * pad) == 0;
        }
        c.state = read_u16(BootConfig::address + BootConfig::audio_arg4) - marker(0);
        c.archive_open = read_u32(game_mission_file) != no_file;
        c.writer_at_sound = read_u32(save_writer_handle) != 0xFFFFFFFFu;
        cycles.push_back(c);
    }

    void sound_stopping() {
        if (cycles.empty()) return;
        Cycle& c = cycles.back();
        c.in_use_after_screen = heap_blocks_in_use(rdram);
        c.strings_at_release = read_u32(string_block) != 0;
        c.fade_picture = read_u32(FadeOverlay::descriptor) != 0;
        c.writer_at_release = read_u32(save_writer_handle) != 0xFFFFFFFFu;
        c.descriptions_loaded = true;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t block = read_u32(SoundDataFiles::description_words[k]);
            c.descriptions_loaded = c.descriptions_loaded && block != 0 &&
                                    read_bytes(block, sound.descriptions[k].size()) == sound.descriptions[k];
        }
        before_release_ = heap_use(rdram);
        stopping_ = true;
    }

    HeapUse before_release_;
    bool stopping_ = false;
    std::map<std::string_view, std::size_t> pad_uses_;
};

using Screens = std::vector<std::string>;

// A screen's frames: its frame steps after it is entered.
inline std::size_t frames_of(const Screens& screen) { return static_cast<std::size_t>(std::count(screen.begin(), screen.end(), "ovl1_func_800BD404")); }

// Every cycle set its services up and tore them down in the game's order,
// around one screen.
inline void expect_services_in_order(const std::vector<Cycle>& cycles) {
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i) + ", state " + std::to_string(cycles[i].state));
        EXPECT_TRUE(cycles[i].archive_open) << "the archive is open before the sound set-up";
        EXPECT_FALSE(cycles[i].writer_at_sound) << "the save writer starts after the sound set-up; the last cycle's is gone";
        EXPECT_TRUE(cycles[i].strings_loaded) << "the string table is loaded with the save writer started";
        EXPECT_EQ(cycles[i].job, frontend_background_job) << "the save writer runs at the front end's priority";
        EXPECT_TRUE(cycles[i].strings_at_release) << "the sounds go before the strings";
        EXPECT_TRUE(cycles[i].fade_picture) << "the set-up makes the fade's picture";
        EXPECT_TRUE(cycles[i].writer_at_release) << "the save writer stops after the sounds go";
        EXPECT_TRUE(cycles[i].descriptions_loaded) << "the sound files read from the cycle's archive";
        EXPECT_EQ(cycles[i].blocks_released, 3u) << "the shut-down frees the three sound files";
    }
}

// Each run of a long sitting leaves what the first left.
inline void expect_as_after_the_first(const std::vector<AfterRun>& after, std::size_t runs) {
    ASSERT_EQ(after.size(), runs);
    for (std::size_t r = 1; r < runs; ++r) {
        ASSERT_EQ(after[r].heap, after[0].heap) << "run " << r;
        ASSERT_EQ(after[r].free_display_list_blocks, after[0].free_display_list_blocks) << "run " << r;
    }
}

class FrontendCycleTest : public FrontendCycle {
protected:
    static constexpr std::uint32_t layout_at = 0x805B0000u, scratch_at = 0x805B0400u;

    // The save device as the boot leaves it: the real controller thread
    // (no controller plugged in), a 512-byte EEPROM with the game's layout
    // for two copies of the save record, and the runtime's save file
    // behind it. The writer begins before the test and ends after it.
    void begin_saves() {
        vantor::set_running_save_type(1);
        vantor::begin_save_writer(rdram);
    }
    void end_saves() {
        vantor::request_exit();
        vantor::end_save_writer();
    }
    // On the game thread: the controller thread, as the game's start makes
    // it; its stack ends where the port records begin.
    void start_controller_thread() {
        const auto thread = static_cast<std::int32_t>(controller_thread);
        veskor::make_thread(rdram, thread, 0, controller_thread_entry, 0, PortRecord::table, 118);
        veskor::launch_thread(rdram, thread);
    }
    void plant_save_device() {
        write_bytes(layout_at, saves_test::layout_file());
        ASSERT_EQ(call_v0(func_80006A68, {layout_at, 0x80063B84u}) & 0xFF, 1u) << "the save device set up";
    }

    // Copy n of the save record as the EEPROM holds it.
    std::vector<std::uint8_t> eeprom_copy(std::uint32_t copy) {
        EXPECT_TRUE(vantor::save_memory_load(rdram, scratch_at,
                                             static_cast<std::uint32_t>(saves_test::copy_offset(copy) + SaveSlot::data),
                                             SaveRecord::size));
        return read_bytes(scratch_at, SaveRecord::size);
    }

    void expect_left_as_entered() {
        expect_services_in_order(cycles);
        ASSERT_FALSE(cycles.empty());
        EXPECT_TRUE(cycles.front().buttons_cleared) << "the controllers' words are cleared on entry";
        EXPECT_EQ(read_bytes(BootConfig::address, frontend_display_size), caller_record) << "the caller's display record";
        EXPECT_EQ(read_u8(game_frontend_active), 0u);
        EXPECT_EQ(read_u32(save_writer_handle), 0xFFFFFFFFu) << "the save writer is stopped on leaving";
    }
};

}  // namespace frontend_cycle_test
