#pragma once
// The main loop on a game thread over a fixture cartridge: the real boot
// reads the save data on the cartridge's device, the front end and (unless
// a world plays them whole) the cutscenes are stand-ins that play a
// scenario's script, and each overlay
// entry the loop calls is traced. Over any cartridge fixture with the save
// device (system_test::SavesOn), so that a scenario with the files of its
// own (a mission's, say) runs its overlay's entries for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "common/game_hooks.h"
#include "display_list/tests/display_list_support.h"
#include "heap/heap.h"
#include "main_loop/main_loop.h"
#include "records/boot_config.h"
#include "records/debug_overlay.h"
#include "records/framebuffer_ring.h"
#include "records/game_progress.h"
#include "records/level_objects.h"
#include "records/math_constants.h"
#include "records/menu_text.h"
#include "records/mission_core.h"
#include "records/save_data.h"
#include "system/system_jobs.h"
#include "system/system_saves.h"
#include "vantor/os_routines.h"
#include "vantor/saves.h"
#include "veskor/queues.h"

namespace main_loop_test {

using namespace translated::records;

inline constexpr std::uint32_t loop_entry = 0x80100F00u;  // never started: the loop runs on the test's thread
inline constexpr std::uint32_t progress_flags = GameProgress::address + GameProgress::flags;
inline constexpr std::uint32_t second_flags = GameProgress::address + GameProgress::second_flags;
inline constexpr std::uint32_t tries = GamePlayState::address + GamePlayState::tries_left;
inline constexpr std::uint32_t result = GamePlayState::address + GamePlayState::mission_result;
inline constexpr std::uint32_t reached = GamePlayState::address + GamePlayState::missions_reached;
inline constexpr std::uint32_t boot_screens = GamePlayState::address + GamePlayState::boot_screens;
inline constexpr std::uint32_t menu_entry = GamePlayState::address + GamePlayState::menu_entry;
inline constexpr std::uint32_t run_ended = GamePlayState::address + GamePlayState::run_ended;
inline constexpr std::uint32_t ending_pending = GamePlayState::address + GamePlayState::ending_pending;
inline constexpr std::uint32_t variant = GameProgress::address + GameProgress::scene_variant;
inline constexpr std::uint32_t menu_counter = GameProgress::address + GameProgress::menu_mission;
inline constexpr std::uint32_t progress_bits = ProgressRecord::address + ProgressRecord::unlock_flag_word;
inline constexpr std::uint32_t all_slot_bits = 0x7FFE00u;
inline constexpr std::uint32_t snapshot_bits = 0x1E00u;
// The progress bits a first boot leaves: the defaults, 411, whose saved bits
// the new save data holds.
inline constexpr std::uint32_t new_data_bits = 411u;
inline constexpr std::uint32_t progress_default_settings = 0x10u;
// The fixture cartridge's file system and its save-layout file, which the
// boot mounts and reads; the boot's own names and the save data above the
// memory the game is given.
inline constexpr const char* boot_archive = translated::testing::boot_archive_name;
inline constexpr const char* layout_name = translated::testing::save_layout_name;
inline constexpr std::uint32_t ranking_names_at = 0x80700000u;
inline constexpr std::uint32_t eeprom_staging = 0x80701000u;
// Where copy n of the save image lies in the save file on disk.
inline constexpr std::size_t saved_image_at(std::uint32_t copy) {
    return SaveSignature::size + (SaveRecord::size + SaveSlot::header_size) * copy + SaveSlot::data;
}

// The game image's data the loop reads, as the player's image holds it in
// kind: a 320x240 display mode at 24 bits (the memory plan's own case), and
// sequence variants that differ per step so that a wrong entry shows.
inline const translated::testing::GameDatum game_data[] = {
    {BootConfig::address + BootConfig::display_mode, 0x00070140u, 4, "display mode: width 320"},
    {BootConfig::address + BootConfig::display_mode + 4, 0x00F00018u, 4, "height 240, 24 bits"},
    {BootConfig::address + BootConfig::display_mode + 8, 0x0201u, 2, "graphics byte, third framebuffer"},
};

using Bytes = std::vector<std::uint8_t>;

// The game's save image as a scenario plants it on the device before the
// boot reads it: this game's mark, the given settings, the progress bits new
// data saves, full volumes, no item and no one-time flag, saved with or
// without the extra memory.
struct SavedGame {
    std::uint32_t settings = progress_default_settings;
    bool with_memory = false;

    Bytes image() const {
        Bytes b(SaveRecord::size, 0);
        const auto put = [&](std::uint32_t at, std::uint32_t v) {
            for (std::uint32_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        };
        put(SaveRecord::settings, settings);
        put(SaveRecord::progress_bits, new_data_bits & saved_progress_bits);
        for (std::uint32_t v = 0; v < GameProgress::volume_count; ++v) b[SaveRecord::volumes + v] = 127;
        b[SaveRecord::saved_with_memory] = with_memory ? 1 : 0;
        b[SaveRecord::validity_mark] = save_validity_mark;
        return b;
    }
};

// On a save scenarios' fixture (Base is a system_test::SavesOn<...>): the
// controller thread the game's start makes owns the controller bus
// (controller 0 plugged in), and the EEPROM reaches the runtime's save file.
template <class Base>
class MainLoopOn : public display_list_test::DisplayListTestOn<translated::testing::DisplayThreadOn<Base>> {
    using Super = display_list_test::DisplayListTestOn<translated::testing::DisplayThreadOn<Base>>;

public:
    // The scenario's script. The first front-end call is the boot screens'.
    std::vector<std::function<void(MainLoopOn&)>> front_end;  // what the front-end calls leave, in turn
    std::size_t front_end_limit = 0;                           // the call that ends the run (counted from 1)
    std::vector<std::uint32_t> results;                        // one per mission frame loop
    std::function<void(MainLoopOn&, std::uint32_t number, std::uint32_t part)> on_cutscene;
    std::function<void(MainLoopOn&)> during_mission;  // at each mission frame loop, before its result
    // What lies on the save device when the game starts: nothing, or a save.
    std::optional<SavedGame> saved_game;
    std::uint32_t memory = 0x400000;  // the console's, in bytes
    std::uint32_t saved_data_ready = 0;
    std::vector<std::uint32_t> variants_seen;
    std::vector<std::uint32_t> boot_screens_seen;  // the byte at each front-end call
    std::uint32_t loop_job_id = 0;

    using Super::read_bytes;
    using Super::read_float;
    using Super::read_u16;
    using Super::read_u32;
    using Super::read_u8;
    using Super::write_u32;
    using Super::write_u8;

    // The stand-ins the loop's calls are heard in: the fixture's own, or
    // those of a world whose SetUp binds its own table (set before SetUp).
    const translated::testing::StandIns& loop_stand_ins() const { return *calls_; }

    // The game the player has open when the boot screens end: progress bits
    // 9-22 gained since the mission's snapshot, on top of those the boot read.
    void open_game() {
        write_u32(progress_bits, read_u32(progress_bits) | all_slot_bits);
        write_u32(GamePlayState::address + GamePlayState::flags_before_mission, snapshot_bits);
    }

protected:
    using Super::call;
    using Super::call_v0;
    using Super::create_job;
    using Super::finish;
    using Super::job_record;
    using Super::plant_frame_cycle;
    using Super::plant_game_data;
    using Super::plant_view_data;
    using Super::rdram;
    using Super::run;
    using Super::set_args;
    using Super::set_up_slots;
    using Super::start_display;
    using Super::start_file_system;
    using Super::write_bytes;
    using Super::write_cstring;
    using Super::write_float;

    // The archive the boot mounts: the save-layout file.
    static system_test::FixtureArchive boot_files() {
        return {boot_archive, {{layout_name, system_test::game_save_config()}}};
    }
    // The cartridge's archives; a world with files of its own puts them
    // beside the boot's.
    virtual std::vector<system_test::FixtureArchive> archives() { return {boot_files()}; }
    void build(romfixture::ImageBuilder& image) override { system_test::ArchiveWriter(image).write(archives()); }

    void SetUp() override {
        active = this;
        if (calls_ == nullptr) calls_ = &own_stand_ins_.emplace();
        add_stand_ins();
        if (own_stand_ins_) {
            binder_ = std::make_unique<translated::testing::CodeBinder>(own_stand_ins_->entries());
            binder_->install();
        }
        Base::SetUp();
        saved_hook_ = translated::support::game_hooks().overlay_load;
        translated::support::game_hooks().overlay_load = [](std::uint8_t* rdram, RegisterContext* ctx) {
            active->calls_->note("load_overlay", rdram, ctx);
            translated::support::keep_lookup_in_step_with_overlay(rdram, ctx);
        };
        // The boot draws its blank frames through the frame cycle.
        plant_frame_cycle();
        plant_game_data();
        plant_view_data();
        write_float(identity43_one, 1.0f);
    }

    void TearDown() override {
        Base::TearDown();
        translated::support::game_hooks().overlay_load = saved_hook_;
        active = nullptr;
    }

    // On the game thread: what the boot reads before the loop starts. The
    // file system with the save-layout file, the game image's names and
    // ranking names, and the save data on the device.
    void prepare_boot() {
        set_up_slots();
        // The controller lock with its token, as the game's start leaves it:
        // each blank frame copies the controllers under it.
        call_v0(osCreateMesgQueue_vantor, {controller_lock, controller_lock_buffer, 1});
        call_v0(osSendMesg_vantor, {controller_lock, 0, 0});
        ASSERT_EQ(start_file_system(), 1u);
        translated::testing::plant(rdram, translated::testing::boot_file_values());
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < RankingEntry::count; ++i) names.push_back(std::string(1, static_cast<char>('A' + i)) + "Q");
        translated::testing::plant(rdram, translated::testing::ranking_name_values(ranking_names_at, 4, names));
        if (saved_game) {
            const Bytes eeprom = system_test::eeprom_with_copies(saved_game->image(), 2);
            write_bytes(eeprom_staging, eeprom);
            ASSERT_TRUE(vantor::save_memory_store(rdram, eeprom_staging, 0, static_cast<std::uint32_t>(eeprom.size())));
        }
    }

    // Runs the loop on a game thread until the front end is called once
    // more than the script has steps, with the display and the scheduler
    // answering.
    void run_loop() {
        run([&] {
            // The display-mode switch plans memory from the console's size
            // (the runtime writes it) and resets the heap the game made at
            // its start.
            write_u32(memory_size_word, memory);
            set_args({0, 0, heap_start, 0x80600000u});
            call(func_80002550);
            prepare_boot();
            translated::testing::plant(rdram, game_data);
            // Every mission's descriptor keeps the memory plan's sizes at
            // the image's own (none) and its third area whole.
            for (std::uint32_t m = 0; m < 20; ++m) {
                for (std::uint32_t o = 0; o < MissionDescriptor::size; o += 4) write_u32(MissionDescriptor::at(m) + o, 0);
                write_u32(MissionDescriptor::at(m) + MissionDescriptor::features, 1u << MissionDescriptor::full_third_area);
            }
            for (std::uint32_t i = 0; i < cutscene_sequence_length; ++i) {
                write_u8(cutscene_sequence_table + 4 * i + 3, 0xA0 + i);
            }
            // The loop's job, whose record it is handed: the file system's
            // reads at the boot answer to it.
            loop_job_id = create_job(8, 512, 10, loop_entry);
            // The boot screens' notice follows on a console of the second
            // television standard whose save data lacks one-time flag 5.
            write_u8(tv_index, saved_data_ready);
            plant_fonts();
            before_loop();
            start_display();
            set_args({job_record(loop_job_id)});
            call(game_main_loop);
        });
    }

    // The twelve font records the text reset at start-up works on, with
    // state a previous run could have left.
    static constexpr std::uint32_t fonts_at = 0x80760000u;
    static std::uint32_t font_at(std::uint32_t id) { return fonts_at + MenuFontRecord::size * id; }
    // On the game thread, the boot prepared: what a world starts beside it.
    virtual void before_loop() {}

    virtual void plant_fonts() {
        for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) {
            write_u32(MenuElementTable::at(id), font_at(id));
            for (std::uint32_t o = 0; o < MenuFontRecord::size; o += 4) write_u32(font_at(id) + o, 0x5A5A5A5Au);
        }
        write_u8(MenuLayout::flags, 0x1E);
    }

    // The log as short names: load_overlay(n) is Ln, entries with their
    // arguments, the mission's own steps folded into one M unless asked for.
    std::vector<std::string> trace(bool whole_mission = false) const {
        std::vector<std::string> out;
        for (const auto& c : calls_->log()) {
            const std::string& n = c.name;
            const auto arg = [&](int i) { return std::to_string(c.a[i]); };
            if (n == "load_overlay") out.push_back("L" + arg(0));
            else if (n == "FE") out.push_back("FE(" + arg(1) + "," + arg(2) + ")");
            else if (n == "CS") out.push_back("CS(" + arg(0) + "," + arg(1) + ")");
            else if (n == "FRAME") out.push_back(whole_mission ? "FRAME" : "M");
            else if (n == "SETUP" || n == "TEARDOWN") {
                if (whole_mission) out.push_back(n);
            } else out.push_back(n);
        }
        return out;
    }

private:
    void add_stand_ins() {
        using translated::section_overlay0;
        using translated::section_overlay1;
        using translated::section_overlay2;
        calls_->add_in_place_of_landed(
            {"FE", frontend_main_entry, section_overlay1, 0, {}, {}, {}, [](std::uint8_t*, translated::testing::StandInRegisters& r) {
                 MainLoopOn& t = *active;
                 const std::size_t i = t.front_end_calls_++;
                 t.boot_screens_seen.push_back(t.read_u8(boot_screens));
                 if (i + 1 >= t.front_end_limit) t.finish();
                 if (i < t.front_end.size() && t.front_end[i]) t.front_end[i](t);
                 // The main menu, left any way but by the notice's mode 11,
                 // clears the boot screens' byte, as the front end does.
                 if (mips::lo32(r.a(1)) == 2 && mips::lo32(r.a(2)) != 11) t.write_u8(boot_screens, 0);
             }},
            "each scenario scripts what the front end leaves in the progress record");
        if (!real_cutscene_entry_) {
            calls_->add_in_place_of_landed(
                {"CS", play_cutscene_entry, section_overlay2, 0, {}, {}, {}, [](std::uint8_t*, translated::testing::StandInRegisters& r) {
                     MainLoopOn& t = *active;
                     t.variants_seen.push_back(t.read_u8(variant));
                     if (t.on_cutscene) t.on_cutscene(t, mips::lo32(r.a(0)), mips::lo32(r.a(1)));
                 }},
                "each scenario scripts what a cutscene leaves in the progress record");
        }
        calls_->add({"END", ending_entry, section_overlay2, 0, {{0, 16}}, {}, {}, {}});
        if (!real_mission_entries_) {
            calls_->add_in_place_of_landed({"RUN", run_mission_entry, section_overlay0, 0, {}, {}, {}, {}},
                                              "the scenarios trace the entry's call; one test below runs it");
            calls_->add_in_place_of_landed({"RESTORE", mission_restore_entry, section_overlay0, 0, {}, {}, {}, {}},
                                              "the scenarios trace the entry's call; one test below runs it");
        }
        if (real_mission_frame_) return;
        calls_->add_in_place_of_landed({"SETUP", mission_setup_entry, section_overlay0, 0, {}, {}, {}, {}},
                                          "the scenarios trace the entry's call; the mission frame's tests run it");
        calls_->add_in_place_of_landed({"FRAME", mission_frame_loop_entry, section_overlay0, 0, {}, {}, {}, [](std::uint8_t*, translated::testing::StandInRegisters&) {
                            MainLoopOn& t = *active;
                            const std::size_t i = t.missions_++;
                            if (t.during_mission) t.during_mission(t);
                            if (i >= t.results.size()) {
                                ADD_FAILURE() << "a mission more than the script has results";
                                t.finish();
                            }
                            t.write_u8(result, t.results[i]);
                        }},
                                          "each scenario scripts the mission's result; the mission frame's tests run the loop");
        calls_->add_in_place_of_landed({"TEARDOWN", mission_teardown_entry, section_overlay0, 0, {}, {}, {}, {}},
                                          "the scenarios trace the entry's call; the mission frame's tests run it");
    }

protected:
    // The missions overlay's two entries run for real from its loaded code.
    bool real_mission_entries_ = false;
    // And its set-up, frame loop and tear-down (the mission's own world
    // planted by the fixture).
    bool real_mission_frame_ = false;
    // The cutscene overlay's entry runs for real (the cutscenes' files on
    // the fixture cartridge).
    bool real_cutscene_entry_ = false;

private:
    inline static MainLoopOn* active = nullptr;
    // One set of stand-ins lives at a time: the fixture's own is made at
    // SetUp unless a world's is named.
    std::optional<translated::testing::StandIns> own_stand_ins_;

protected:
    translated::testing::StandIns* calls_ = nullptr;

private:
    std::unique_ptr<translated::testing::CodeBinder> binder_;
    translated::support::GameHook* saved_hook_ = nullptr;
    std::size_t front_end_calls_ = 0, missions_ = 0;
};

}  // namespace main_loop_test
