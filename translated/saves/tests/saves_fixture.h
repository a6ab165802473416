#pragma once
// Save-data scenarios on a fixture cartridge: its file system holds the
// save-layout file for two copies of the 176-byte image, the EEPROM reaches
// the runtime's save file, the game-image names and tables the save code
// reads are planted, among them the code check's list of kept codes that
// tells the save which items it keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "records/controller.h"
#include "records/save_data.h"
#include "saves/saves.h"

namespace saves_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t names_at = 0x80530800u;
inline constexpr std::uint32_t name_buffer = 0x80530900u;
inline constexpr std::uint32_t copy_size = SaveRecord::size + SaveSlot::header_size;  // one EEPROM copy
inline constexpr std::size_t copy_offset(std::size_t copy) { return SaveSignature::size + copy_size * copy; }
inline constexpr std::uint32_t settings_word = GameProgress::address + GameProgress::flags;
inline constexpr std::uint32_t progress_word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
inline constexpr std::uint32_t items_word = GameProgress::address + GameProgress::second_flags;
inline constexpr std::uint32_t save_state_byte = GameProgress::address + GameProgress::save_state;
inline constexpr std::uint32_t saved(std::uint32_t offset) { return SaveRecord::address + offset; }

// The layout file: the game's save configuration for two copies of the image.
inline Bytes layout_file() { return system_test::save_config(512, SaveRecord::size, 2); }

class SaveDataTest : public system_test::SavesTest {
public:
    // For the cases' own set-up steps.
    using SavesTest::call_v0;
    using SavesTest::write_bytes;
    using SavesTest::write_cstring;
    using SavesTest::write_u16;
    using SavesTest::write_u32;
    using SavesTest::write_u8;

protected:
    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write(
            {{translated::testing::boot_archive_name, {{translated::testing::save_layout_name, layout_file()}}}});
    }

    // On the game thread: the file system, the main job, the game-image
    // data the save code reads, no save writer, 8 MiB and controller 0.
    void start_game(std::uint32_t memory = 0x800000, const Bytes& kept = {0, 1, 2, 3, 5, 8, 13, 21, 255}) {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        translated::testing::plant(rdram, translated::testing::boot_file_values());
        write_bytes(kept_code_list, kept);
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < RankingEntry::count; ++i) {
            names.push_back(std::string(1, static_cast<char>('A' + i)) + "X" + std::to_string(i));
        }
        translated::testing::plant(rdram, translated::testing::ranking_name_values(names_at, 8, names));
        write_u32(memory_size_word, memory);
        write_u8(controller_state_block + PadCopy::valid, 1);
    }

    // The save device ready for two copies, as the boot leaves it.
    void device() { ASSERT_EQ(call_v0(func_80006A68, {config(), 0x80063B84u}) & 0xFF, 1u); }
    std::uint32_t config() {
        write_bytes(0x80530A00u, layout_file());
        return 0x80530A00u;
    }

public:
    // The image in RDRAM written to copy n as the save code writes it.
    void write_copy(std::uint32_t copy) {
        set_args({1, 0, copy, 0x80530B00u});
        set_stack_arg(0, SaveRecord::address);
        set_stack_arg(1, SaveRecord::size);
        call(func_80006EC8);
        ASSERT_EQ(v0() & 0xFF, 0u);
    }
    // One byte of the EEPROM changed behind the save code's back.
    void damage_eeprom(std::size_t offset) {
        vantor::save_memory_load(rdram, 0x80532000u, static_cast<std::uint32_t>(offset), 1);
        write_u8(0x80532000u, read_u8(0x80532000u) ^ 0x5A);
        vantor::save_memory_store(rdram, 0x80532000u, static_cast<std::uint32_t>(offset), 1);
    }

protected:
    Bytes record() const { return read_bytes(SaveRecord::address, SaveRecord::size); }
    // The image as it lies in copy n of the save file on disk.
    Bytes on_disk(const Bytes& file, std::size_t copy) const {
        const std::size_t at = copy_offset(copy) + SaveSlot::data;
        return Bytes(file.begin() + at, file.begin() + at + SaveRecord::size);
    }
};

}  // namespace saves_test
