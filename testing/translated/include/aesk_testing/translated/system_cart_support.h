#pragma once
// A fixture cartridge image loaded as the running game's, for the system
// group's reads: the image is made by the fixture writer, never by the code
// under test.

#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/boot_values.h"
#include "aesk_testing/translated/inflate_game_tables.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "aesk_testing/translated/system_test_support.h"
#include "system/system_dma.h"
#include "system/system_files.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"

namespace system_test {

using namespace translated::records;

class CartTest : public SystemTest {
protected:
    static constexpr std::size_t image_size = 0x200000;

    // Places files into the image before it is loaded; the rest is filler.
    virtual void build(romfixture::ImageBuilder&) {}

    void SetUp() override {
        SystemTest::SetUp();
        vantor::set_user_config_folder(folder_.path());
        romfixture::ImageBuilder builder(image_size, "aeskyra", 11);
        build(builder);
        image = builder.bytes();
        vantor::GameRegistration game;
        // Each test's image is a game of its own to the registry.
        game.game_id = vantor::testing::fixture_game_id(builder, "system.cart");
        ASSERT_TRUE(vantor::testing::store_fixture_game(builder, game));
        ASSERT_TRUE(vantor::load_stored_rom(game.game_id));
    }

    std::vector<std::uint8_t> image_bytes(std::size_t offset, std::size_t size) const {
        return std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + size);
    }

    // The slot queues, the lock with its token and the chunk limit, as the
    // file system's start-up leaves them.
    void set_up_slots() {
        using namespace translated::system;
        for (std::uint32_t i = 0; i < dma_slot_count; ++i) {
            call_v0(osCreateMesgQueue_vantor,
                    {DmaSlots::queue + os_mesg_queue_size * i, DmaSlots::queue_buffer + 4 * i, 1});
        }
        call_v0(osCreateMesgQueue_vantor, {DmaSlots::lock, DmaSlots::lock_buffer, 1});
        call_v0(osSendMesg_vantor, {DmaSlots::lock, 1, 0});
        write_u32(DmaSlots::next_slot, 0);
        write_u32(DmaSlots::free_count, dma_slot_count);
        write_u8(DmaSlots::chunk_in_flight, 0);
        write_u32(DmaSlots::chunk_limit, 0x4000);
    }

    // On a game thread: the game-image texts and tables that the file system
    // and its decoder read, then the file system's start-up; its answer.
    std::uint32_t start_file_system() {
        translated::testing::plant(rdram, translated::testing::file_system_values());
        translated::testing::plant_inflate_game_tables(rdram);
        return call_v0(fs_init_guess, {0});
    }

    std::vector<std::uint8_t> image;

private:
    aesk_testing::TempFolder folder_{"system_cart"};
};

}  // namespace system_test
