/*
 * Checks cartridge transfers and EEPROM calls against a generated ROM image and test RDRAM. The
 * fixture stores and loads the image, begins a game and lays out a message queue in RDRAM. A test
 * then issues a transfer, compares RDRAM with its own copy of the image, and delivers the waiting
 * completion messages to count them in the queue. Save tests must first call start_saves, which
 * picks the save type that decides whether EEPROM or SRAM access is allowed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "aesk_testing/temp_folder.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "halden/idle_after_quit.h"
#include "vantor/cart.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"
#include "vantor/saves.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/queues.h"

namespace {

namespace fs = std::filesystem;
using aesk_testing::TempFolder;

// The queue and its ring lie above every transfer target: the longest copy here, 0x60000 bytes to
// 0x80100001, ends at 0x80160001, so no copied data overwrites them.
constexpr std::uint32_t queue = 0x80300000u;
constexpr std::uint32_t ring = 0x80300100u;

class CartAccess : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        vantor::set_user_config_folder(dir);
        romfixture::ImageBuilder builder(romfixture::minimum_bootable_size, "aeskyra", 3);
        // This copy is the reference for every expected byte. ROM address 0x10000000 corresponds
        // to index 0, so 0x10001000 is image[0x1000].
        image = builder.bytes();
        vantor::GameRegistration game;
        game.game_id = "cart.test";
        ASSERT_TRUE(vantor::testing::store_fixture_game(builder, game));
        // Loading looks the game up by the id it was stored under on the line before, so the two
        // steps cannot be swapped.
        ASSERT_TRUE(vantor::load_stored_rom("cart.test"));
        vantor::begin_game("cart.test");
        // Nothing here takes messages out of the queue, so its count only grows during a test. A
        // capacity of 4 just holds the four completions the SRAM test expects.
        write_u32(queue + 0x10, 4);  // capacity
        write_u32(queue + 0x14, ring);
    }
    // This also runs for tests that never began a save writer. The exit is requested first because
    // return_to_idle_after_quit ends the quit state, and a quit left standing would bar begin_game
    // in the next SetUp.
    void TearDown() override {
        vantor::request_exit();
        vantor::end_save_writer();
        // As the runtime ends a game: its undelivered completions go with it
        // and the next test chooses a game again.
        veskor::discard_external_messages();
        vantor::return_to_idle_after_quit();
        RdramTest::TearDown();
    }

    void start_saves(std::uint32_t save_type) {
        vantor::set_running_save_type(save_type);
        vantor::begin_save_writer(rdram);
    }

    // Completion messages posted from this (non-game) thread wait for delivery.
    std::uint32_t delivered_messages() {
        // The count is the queue's running total, not the number delivered by this call: a test
        // that saw 1 and then makes two more completing transfers sees 3.
        veskor::deliver_external_messages(rdram);
        return read_u32(queue + 0x08);
    }

    // There is no bounds check: offset + size must not pass the end of the image.
    std::vector<std::uint8_t> image_bytes(std::size_t offset, std::size_t size) const {
        return std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + size);
    }

    TempFolder folder{"vantor_cart"};
    // Members are initialised in declaration order, so folder has to stay above dir.
    const fs::path dir = folder.path();
    std::vector<std::uint8_t> image;
};

TEST_F(CartAccess, RomReadLandsInImageOrderAndPostsOneMessage) {
    // Guard bytes sit directly around the target: six bytes at 0x80100002 fill up to 0x80100007.
    // The target starts in the middle of a word, so a copy that rounded to whole words would hit
    // one of them.
    write_u8(0x80100001u, 0xEE);
    write_u8(0x80100008u, 0xEE);
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100002u, 0x10001000u, 6, 0);
    EXPECT_EQ(read_bytes(0x80100002u, 6), image_bytes(0x1000, 6));
    EXPECT_EQ(read_u8(0x80100001u), 0xEE);
    EXPECT_EQ(read_u8(0x80100008u), 0xEE);
    EXPECT_EQ(delivered_messages(), 1u);
    EXPECT_EQ(read_u32(ring), 0u) << "the message is 0";
}

TEST_F(CartAccess, PiStartDmaAddressesTheRomThroughTheStack) {
    // The fourth register argument is the device address without the ROM base: 0x2000 here must
    // read image[0x2000]. The third is the direction, 0 for a read; the RDRAM address, size and
    // queue follow on the stack.
    set_args({0x80200000u, 0, 0, 0x00002000u});
    set_stack_arg(0, 0x80100000u);
    set_stack_arg(1, 16);
    set_stack_arg(2, queue);
    // v0 is preset to a nonzero value, so reading 0 afterwards proves that the call stored its
    // result.
    ctx.r[2] = 55;
    call(osPiStartDma_vantor);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_bytes(0x80100000u, 16), image_bytes(0x2000, 16));
    EXPECT_EQ(delivered_messages(), 1u);
}

TEST_F(CartAccess, RomReadsAreClippedToTheImageAndRefusedOutsideRdram) {
    const std::uint32_t end = 0x10000000u + static_cast<std::uint32_t>(image.size());
    // With the target filled with ones, the zeros expected past the image must really have been
    // written.
    write_u32(0x80100000u, 0xFFFFFFFFu);
    write_u32(0x80100004u, 0xFFFFFFFFu);
    // Four of the eight bytes lie inside the image, so the result is the last four image bytes
    // followed by four zeros.
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, end - 4, 8, 0);
    std::vector<std::uint8_t> expected = image_bytes(image.size() - 4, 4);
    expected.resize(8, 0);
    EXPECT_EQ(read_bytes(0x80100000u, 8), expected) << "bytes past the image read as zero";
    EXPECT_EQ(delivered_messages(), 1u);

    // A refused transfer copies nothing, says why, and still completes: its
    // caller waits for the message and would otherwise wait for ever.
    ::testing::internal::CaptureStderr();
    // 0x9FFFFFF0 + 0x20 is 0xA0000010, which is 16 bytes past the 512 MiB RDRAM window.
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x9FFFFFF0u, 0x10001000u, 0x20, 0);
    // The end of this range does not fit in 32 bits: 0xFFFFFF00 + 0xFFFFFFFF wraps to 0xFFFFFEFF,
    // below the start. Such a transfer has to be refused like any other bad range.
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0xFFFFFF00u, 0xFFFFFFFFu, 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[WARN] PI DMA read refused, phys address 0x10001000, RDRAM address 0x9FFFFFF0, size 0x20"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("[WARN] PI DMA read refused, phys address 0xFFFFFF00"), std::string::npos) << said;
    EXPECT_EQ(read_bytes(0x80100000u, 8), expected) << "a refused transfer copies nothing";
    EXPECT_EQ(delivered_messages(), 3u) << "each refused transfer completes";
}

// Whole words move as blocks and only the edges byte by byte: every length
// up to 67 at every pair of ROM and RDRAM offsets within a word lands exactly
// the image's bytes and leaves the bytes beside them.
TEST_F(CartAccess, RomCopiesAtEveryAlignmentLandExactlyTheImageBytes) {
    constexpr std::uint32_t target = 0x80100000u, rom = 0x1000;
    // The furthest byte written is at offset 3 + 67 = 70, so at least ten fill bytes remain behind
    // each copy to show an overrun.
    const std::vector<std::uint8_t> fill(80, 0xA5);
    for (std::uint32_t rom_offset = 0; rom_offset < 4; ++rom_offset) {
        for (std::uint32_t rdram_offset = 0; rdram_offset < 4; ++rdram_offset) {
            // Size 0 is part of the range: the copy must report success and leave the fill
            // untouched.
            for (std::uint32_t size = 0; size <= 67; ++size) {
                write_bytes(target, fill);
                ASSERT_TRUE(vantor::copy_rom_to_rdram(rdram, target + rdram_offset,
                                                      0x10000000u + rom + rom_offset, size));
                std::vector<std::uint8_t> expected = fill;
                std::copy_n(image.begin() + rom + rom_offset, size, expected.begin() + rdram_offset);
                ASSERT_EQ(read_bytes(target, 80), expected)
                    << "rom+" << rom_offset << " rdram+" << rdram_offset << " size " << size;
            }
        }
    }
    // Past the end of the image the transfer reads zeros, from whatever offset.
    const std::uint32_t end = 0x10000000u + static_cast<std::uint32_t>(image.size());
    // A value of 0 starts exactly at the end of the image, so the whole result is zeros. The
    // completions of these transfers are never delivered; TearDown discards them.
    for (std::uint32_t before_end = 0; before_end < 8; ++before_end) {
        for (std::uint32_t rdram_offset = 0; rdram_offset < 4; ++rdram_offset) {
            for (std::uint32_t size = 0; size <= 67; ++size) {
                write_bytes(target, fill);
                vantor::do_dma(rdram, static_cast<std::int32_t>(queue), target + rdram_offset, end - before_end, size, 0);
                std::vector<std::uint8_t> expected = fill;
                for (std::uint32_t k = 0; k < size; ++k) {
                    // With before_end 3 and size 5, bytes 0 to 2 are the last three of the image
                    // and bytes 3 and 4 are zero.
                    expected[rdram_offset + k] = k < before_end ? image[image.size() - before_end + k] : 0;
                }
                ASSERT_EQ(read_bytes(target, 80), expected)
                    << before_end << " before the end, rdram+" << rdram_offset << " size " << size;
            }
        }
    }
}

TEST_F(CartAccess, LongRomReadsAtUnalignedAddressesLandTheImageBytes) {
    struct Case {
        std::uint32_t rdram_address, rom_offset, size;
    };
    // In each case the ROM and RDRAM addresses have different offsets within a word, such as 2 and
    // 1 in the first. The image must hold at least 0x1002 + 0x60000 = 0x61002 bytes, because the
    // reads are compared with it at full length.
    for (const Case& c : {Case{0x80100001u, 0x1002, 0x60000}, Case{0x80100003u, 0x1000, 0x10001},
                          Case{0x80100002u, 0x1003, 0x1234F}, Case{0x80100000u, 0x1001, 0x10003}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.rdram_address << " " << c.rom_offset);
        write_u8(c.rdram_address - 1, 0x5A);
        write_u8(c.rdram_address + c.size, 0x5A);
        vantor::do_dma(rdram, static_cast<std::int32_t>(queue), c.rdram_address, 0x10000000u + c.rom_offset, c.size, 0);
        EXPECT_EQ(read_bytes(c.rdram_address, c.size), image_bytes(c.rom_offset, c.size));
        EXPECT_EQ(read_u8(c.rdram_address - 1), 0x5A);
        EXPECT_EQ(read_u8(c.rdram_address + c.size), 0x5A);
    }
}

// An address in neither the ROM nor the save window is handled differently from a refused
// transfer: it warns in both directions but posts no completion.
TEST_F(CartAccess, UnknownRegionsOnlyWarn) {
    ::testing::internal::CaptureStderr();
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x04000000u, 4, 0);
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x04000000u, 4, 1);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[WARN] PI DMA read from unknown region, phys address 0x04000000\n"), std::string::npos);
    EXPECT_NE(said.find("[WARN] PI DMA write to unknown region, phys address 0x04000000\n"), std::string::npos);
    EXPECT_EQ(delivered_messages(), 0u);
}

TEST_F(CartAccess, SramWindowReachesSaveMemory) {
    start_saves(5);
    write_words(0x80100000u, {0x11223344u, 0x55667788u});
    // The last argument is the direction: 1 copies from RDRAM to the cartridge, 0 the other way.
    // The eight bytes go to save offsets 0x10 to 0x17, so the read at 0x14 returns the second
    // word.
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x08000010u, 8, 1);
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100100u, 0x08000014u, 4, 0);
    EXPECT_EQ(read_u32(0x80100100u), 0x55667788u);
    EXPECT_EQ(delivered_messages(), 2u);
    ::testing::internal::CaptureStderr();
    // The save window is 0x20000 bytes long and this range runs four bytes past it. Unlike a ROM
    // read, it is refused as a whole instead of being clipped.
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x08000000u + 0x20000u - 4, 8, 1);
    vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100100u, 0x08000000u + 0x20000u - 4, 8, 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("PI DMA write refused"), std::string::npos) << said;
    EXPECT_NE(said.find("PI DMA read refused"), std::string::npos) << said;
    EXPECT_EQ(read_u32(0x80100100u), 0x55667788u) << "a refused read copies nothing";
    EXPECT_EQ(delivered_messages(), 4u) << "refused transfers complete too";
}

TEST_F(CartAccess, EepromBlocksAreEightBytesFromTheLowAddressByte) {
    start_saves(1);
    write_words(0x80100000u, {0xA1A2A3A4u, 0xB1B2B3B4u});
    // Only the low byte of the block number counts: 0x105 becomes block 5, at byte 5 * 8 = 0x28 of
    // the save memory. The next check loads the save memory from that offset directly, without the
    // EEPROM calls.
    set_args({queue, 0x105, 0x80100000u});
    call(osEepromWrite_vantor);
    EXPECT_EQ(v0(), 0u);
    ASSERT_TRUE(vantor::save_memory_load(rdram, 0x80100100u, 0x28, 8));
    EXPECT_EQ(read_u32(0x80100100u), 0xA1A2A3A4u);
    EXPECT_EQ(read_u32(0x80100104u), 0xB1B2B3B4u);

    set_args({queue, 5, 0x80100200u});
    call(osEepromRead_vantor);
    EXPECT_EQ(read_u32(0x80100204u), 0xB1B2B3B4u);
    // Sixteen bytes from block 4 cover blocks 4 and 5, so the first word of block 5 arrives eight
    // bytes into the target.
    set_args({queue, 4, 0x80100300u, 16});
    call(osEepromLongRead_vantor);
    EXPECT_EQ(read_u32(0x80100308u), 0xA1A2A3A4u);
    EXPECT_EQ(delivered_messages(), 0u) << "EEPROM requests post no message";
}

TEST_F(CartAccess, EepromLongAccessPastTheSaveMemoryIsRefused) {
    start_saves(1);  // 512 bytes: blocks 0 to 63
    write_u32(0x80100000u, 0xC0FFEE00u);
    ::testing::internal::CaptureStderr();
    // Block 63 starts at byte 504, so 16 bytes would end at 520, past the 512 available.
    set_args({queue, 63, 0x80100000u, 16});
    call(osEepromLongWrite_vantor);
    set_args({queue, 64, 0x80100000u});
    call(osEepromWrite_vantor);
    // One byte too many is enough for a refusal: 504 + 9 is 513. The target must then still hold
    // its initial zero.
    set_args({queue, 63, 0x80100100u, 9});
    call(osEepromLongRead_vantor);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("osEepromLongWrite_vantor refused"), std::string::npos) << said;
    EXPECT_NE(said.find("osEepromLongRead_vantor refused"), std::string::npos) << said;
    EXPECT_EQ(read_u32(0x80100100u), 0u);
    set_args({queue, 63, 0x80100000u, 8});
    call(osEepromLongWrite_vantor);
    ASSERT_TRUE(vantor::save_memory_load(rdram, 0x80100100u, 504, 4));
    EXPECT_EQ(read_u32(0x80100100u), 0xC0FFEE00u) << "the last block is still usable";
}

TEST_F(CartAccess, ProbeReportsTheEepromKind) {
    // Pairs of save type and expected probe result. Types 1, 2 and 5 have an EEPROM; type 5
    // reports kind 2 and, as the SRAM test shows, reaches SRAM as well. The others, including the
    // unknown 9, report 0.
    const std::pair<std::uint32_t, std::uint32_t> kinds[] = {{1, 1}, {2, 2}, {5, 2}, {3, 0}, {4, 0}, {0, 0}, {9, 0}};
    for (auto [type, kind] : kinds) {
        vantor::set_running_save_type(type);
        call(osEepromProbe_vantor);
        EXPECT_EQ(v0(), kind) << type;
    }
}

using CartAccessDeathTest = CartAccess;

TEST_F(CartAccessDeathTest, WrongSaveTypeEndsTheProgram) {
    vantor::set_running_save_type(3);
    // EXPECT_EXIT runs its statement in a child process, so these arguments are still in place for
    // the second call.
    set_args({queue, 0, 0x80100000u, 8});
    EXPECT_EXIT(call(osEepromRead_vantor), ::testing::ExitedWithCode(1),
                "Attempted to use EEPROM saving with other save type(.|\n)*osEepromRead_vantor");
    EXPECT_EXIT(call(osEepromLongWrite_vantor), ::testing::ExitedWithCode(1), "osEepromLongWrite_vantor");
    // Type 1 allows EEPROM but not SRAM. The ROM write below ends the program for its direction,
    // not for the save type.
    vantor::set_running_save_type(1);
    EXPECT_EXIT(vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x08000000u, 4, 0),
                ::testing::ExitedWithCode(1), "Attempted to use SRAM saving with other save type(.|\n)*do_dma");
    EXPECT_EXIT(vantor::do_dma(rdram, static_cast<std::int32_t>(queue), 0x80100000u, 0x10000000u, 4, 1),
                ::testing::ExitedWithCode(1), "ROM DMA write unimplemented");
}

}  // namespace
