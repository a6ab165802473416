/*
 * Lists the values in the game image that the boot reads: its configuration record, the archive
 * and save file names, the graphics task and the default ranking names. Each function returns its
 * own list and writes nothing, so a test plants just the groups its part of the boot needs.
 * Addresses that depend on the test, such as the main routine and the microcode, come in as
 * arguments.
 */
#include "aesk_testing/translated/boot_values.h"

#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/save_data.h"

namespace translated::testing {

std::vector<GameDatum> boot_config_values(std::uint32_t main_routine) {
    using records::BootConfig;
    constexpr std::uint32_t a = BootConfig::address;
    // Zero fields and padding are listed as well, so that planting the record replaces whatever
    // those bytes held before.
    return {
        {a + BootConfig::no_display_values, 0, 4, "0: the display values are this record's"},
        {a + BootConfig::main_routine, main_routine, 4, "the game's main routine"},
        {a + BootConfig::periodic_routine, 0, 4, "no periodic routine"},
        {a + BootConfig::period_ms, 0, 4, "no period"},
        {a + BootConfig::display_mode, 0, 2, "the display mode's first half is not read"},
        {a + BootConfig::width, 320, 2, "the console's usual low-resolution width"},
        {a + BootConfig::height, 240, 2, "and height"},
        {a + BootConfig::bits_per_pixel, 16, 2, "16-bit colour: the framebuffers fit below the top megabyte"},
        {a + BootConfig::frame_interval, 2, 1, "each frame stays two retraces"},
        {a + BootConfig::third_framebuffer, 1, 1, "three framebuffers"},
        {a + BootConfig::frame_interval + 2, 0, 2, "padding before the audio block"},
        {a + BootConfig::audio_settings, 0, 4, "no audio settings: the boot starts no audio"},
        {a + BootConfig::audio_channels, 0, 1, "0: the boot starts no audio"},
        {a + BootConfig::audio_arg2, 0, 1, "no audio"},
        {a + BootConfig::audio_arg3, 0, 1, "no audio"},
        {a + BootConfig::audio_arg3 + 1, 0, 1, "padding"},
        {a + BootConfig::audio_arg4, 0, 2, "no audio"},
        {a + BootConfig::audio_arg4 + 2, 0, 2, "padding"},
        {a + BootConfig::audio_arg5, 0, 4, "no audio"},
        {a + BootConfig::pair_units, 4, 4, "two buffers of 256 bytes"},
        {a + BootConfig::size_c, 0x10000, 4, "the display-list pool: room for the lists of the boot's frames"},
        {a + BootConfig::size_e, 0x2000, 4, "the graphics output buffer"},
        {a + BootConfig::size_d, 0x10000, 4, "texture memory for the boot's frames"},
        {a + BootConfig::graphics_half_a, 16, 2, "texture slots of the graphics set-up"},
        {a + BootConfig::graphics_half_b, 16, 2, "image records of the graphics set-up"},
        {a + BootConfig::top_margin, 0, 2, "no margin"},
        {a + BootConfig::bottom_margin, 0, 2, "no margin"},
        {a + BootConfig::flags, 0x04 | 0x08 | 0x20, 4, "video options: variant, dither filter and gamma on, divot off"},
    };
}

std::vector<GameDatum> file_system_values() {
    std::vector<GameDatum> data;
    add_text(data, records::path_separator_text, "/", "the separator of the archive's paths");
    add_text(data, records::game_version_text, "f1.0.4", "the decoder's version text: its first byte is checked");
    return data;
}

std::vector<GameDatum> graphics_task_values(std::uint32_t microcode_text, std::uint32_t microcode_data) {
    using records::TaskRecord;
    std::vector<GameDatum> data;
    data.push_back({records::gfx_task + TaskRecord::type, TaskRecord::kind_graphics, 4, "a graphics task"});
    data.push_back({records::gfx_ucode_text, microcode_text, 4, "the graphics microcode's text"});
    data.push_back({records::gfx_ucode_data, microcode_data, 4, "and its data"});
    // A display-list command is two words of four bytes, so offsets 8 and 16 are the second and
    // third commands. Only their first words are listed, with the opcode in the top byte. The end
    // has to follow the sync, or the list would run on into the memory behind it.
    data.push_back({records::frame_setup_list + 8, 0xE7000000u, 4, "the frame's set-up list: a sync"});
    data.push_back({records::frame_setup_list + 16, 0xB8000000u, 4, "then its end"});
    return data;
}

std::vector<GameDatum> boot_file_values() {
    std::vector<GameDatum> data;
    add_text(data, records::boot_file_system_name, boot_archive_name, "the archive the boot mounts");
    add_text(data, records::save_layout_file_name, save_layout_name, "the save-layout file in it");
    data.push_back({records::save_writer_handle, 0xFFFFFFFFu, 4, "no save writer: saves are written at once"});
    return data;
}

// Fills a table of pointers and the texts they point to. With a spacing of 16, name 2 has its text
// at names_at + 32 and its pointer at byte 8 of the table. The spacing must exceed the longest
// name with its terminator, or one text runs into the next, and there must be no more names than
// the table has entries. An empty list of names gives an empty result.
std::vector<GameDatum> ranking_name_values(std::uint32_t names_at, std::uint32_t spacing,
                                           const std::vector<std::string>& names) {
    std::vector<GameDatum> data;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint32_t at = names_at + spacing * static_cast<std::uint32_t>(i);
        data.push_back({records::default_ranking_names + 4 * static_cast<std::uint32_t>(i), at, 4, "a default ranking name"});
        add_text(data, at, names[i], "its text");
    }
    return data;
}

}  // namespace translated::testing
