/*
 * Runs the PIF block, controller, page table and cartridge routines on emulated memory and checks
 * the exact bytes, words and registers they leave. A test lays out its input, loads the argument
 * registers with set_args, runs a routine through call and reads memory back. Many areas are
 * filled with a marker such as 0xEE first, so a stray write shows as well as a missing one. Steps
 * within a test reuse the same scratch addresses, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/sdk_console.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

using namespace translated::sdk;
using Bytes = std::vector<std::uint8_t>;

class SdkConsoleTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t pack = 0x80300000u;
    // The table is 128 entries of two bytes, so it ends at 0x80300200, below outputs; the word
    // just past it is free to hold a guard value.
    static constexpr std::uint32_t inodes = 0x80300100u;
    static constexpr std::uint32_t outputs = 0x80300400u;

    // Fills a PIF block with a marker so that untouched bytes show.
    void mark_block(std::uint32_t block) { write_bytes(block, Bytes(64, 0xEE)); }

    void set_inodes(const std::vector<std::uint16_t>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) write_u16(inodes + 2 * static_cast<std::uint32_t>(i), entries[i]);
    }

    // Returns all 128 entries whatever set_inodes wrote, so the result compares directly with a
    // full table.
    std::vector<std::uint16_t> read_inodes() const {
        std::vector<std::uint16_t> out(128);
        for (std::uint32_t i = 0; i < 128; ++i) out[i] = read_u16(inodes + 2 * i);
        return out;
    }
};

TEST_F(SdkConsoleTest, EepromBlocks) {
    mark_block(eeprom_block);
    // Only the low byte of 0x1207 reaches the block, as 0x07. The eight 0xEE bytes after it show
    // that this routine writes nothing there.
    set_args({0x1207});
    call(func_8002462C);
    Bytes expected = {0, 0, 0, 0, 0x02, 0x08, 0x04, 0x07, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xFE};
    EXPECT_EQ(read_bytes(eeprom_block, 17), expected);
    EXPECT_EQ(read_u32(eeprom_block + PifBlock::status), 1u);

    // The block is not marked again: the eight data bytes must now replace the 0xEE bytes left
    // from the first call.
    write_bytes(outputs, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    set_args({0x3F, outputs});
    call(func_800249C4);
    expected = {0, 0, 0, 0, 0x0A, 0x01, 0x05, 0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 0xFE};
    EXPECT_EQ(read_bytes(eeprom_block, 17), expected);
}

TEST_F(SdkConsoleTest, StatusRequestBlocks) {
    const Bytes request = {0xFF, 0x01, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    mark_block(controller_block);
    write_u8(controller_port_count, 4);
    set_args({0x100});
    call(func_80024E98);
    Bytes expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), request.begin(), request.end());
    expected.push_back(0xFE);
    // Four requests and the 0xFE take 33 bytes, and this routine zeroes the other 27 of the 60
    // compared. The status word is checked on its own.
    expected.resize(60, 0);
    EXPECT_EQ(read_bytes(controller_block, 60), expected);
    EXPECT_EQ(read_u8(0x8011EC70), 0xFE);
    EXPECT_EQ(read_u32(controller_block + PifBlock::status), 1u);

    mark_block(request_block);
    write_u8(controller_port_count, 2);
    set_args({0x01});
    call(func_80029580);
    expected.assign(request.begin(), request.end());
    expected[3] = 0x01;
    expected.insert(expected.end(), expected.begin(), expected.end());
    expected.push_back(0xFE);
    // Two requests and the 0xFE take 17 bytes; the remaining 43 keep the marker, unlike in the
    // block above.
    expected.resize(60, 0xEE);
    EXPECT_EQ(read_bytes(request_block, 60), expected) << "the rest of the block is not cleared";
    EXPECT_EQ(read_u8(last_controller_command), 0x01);
    EXPECT_EQ(read_u32(request_block + PifBlock::status), 1u);
}

TEST_F(SdkConsoleTest, ControllerAnswers) {
    // Three ports; port 1 reports an error in its receive byte.
    write_u8(controller_port_count, 3);
    // Each port has an eight-byte record. The two bytes after the fourth are swapped on output, so
    // 0x34, 0x12 comes out as 0x12, 0x34.
    write_bytes(request_block, Bytes{0xFF, 1, 0x03, 0, 0x05, 0x00, 0x01, 0xFF,   //
                                     0xFF, 1, 0x83, 0, 0x05, 0x00, 0x02, 0xFF,   //
                                     0xFF, 1, 0x03, 0, 0x34, 0x12, 0x02, 0xFF});
    write_bytes(outputs, Bytes(12, 0xEE));
    set_args({outputs + 0x20, outputs});
    call(func_80029618);
    // Bits 0 and 2 are the ports without an error. Port 1 gets only its error byte, the top bits
    // of 0x83 moved down four places to 0x08, and its other three output bytes keep the marker.
    EXPECT_EQ(read_u8(outputs + 0x20), 0b101);
    EXPECT_EQ(read_bytes(outputs, 12), (Bytes{0x00, 0x05, 0x01, 0, 0xEE, 0xEE, 0xEE, 0x08, 0x12, 0x34, 0x02, 0}));

    // The short record of channel 2 begins after two skipped channel bytes.
    write_bytes(request_block, Bytes{0, 0, 1, 0x03, 0, 0x05, 0x00, 0x01});
    write_bytes(outputs, Bytes(4, 0xEE));
    set_args({2, outputs});
    call(func_80028A88);
    EXPECT_EQ(read_bytes(outputs, 4), (Bytes{0x00, 0x05, 0x01, 0}));
    write_bytes(request_block, Bytes{1, 0x43, 0, 0x05, 0x00, 0x01});
    write_bytes(outputs, Bytes(4, 0xEE));
    // The channel is -1 here, so no channel bytes are skipped and the record begins at offset 0.
    // Its 0x43 becomes the error 0x04.
    set_args({0xFFFFFFFFu, outputs});
    call(func_80028A88);
    EXPECT_EQ(read_bytes(outputs, 4), (Bytes{0xEE, 0xEE, 0xEE, 0x04})) << "an error writes only the error";
}

TEST_F(SdkConsoleTest, IdCheckSum) {
    write_bytes(outputs, Bytes(28, 0xFF));
    set_args({outputs, outputs + 0x40, outputs + 0x42});
    call(__osIdCheckSum);
    // Fourteen halfwords of 0xFFFF add up to -14 in 16 bits, which is 0xFFF2; their complements
    // are all 0.
    EXPECT_EQ(read_u16(outputs + 0x40), 0xFFF2);
    EXPECT_EQ(read_u16(outputs + 0x42), 0u);
    EXPECT_EQ(v0(), 0u);

    std::uint16_t sum = 0, complement = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        std::uint16_t h = static_cast<std::uint16_t>(0x1357 * (i + 1) + i * i);
        write_u16(outputs + 2 * i, h);
        // Sixteen halfwords are written but only the first 14 count, so a routine that read too
        // far would give another sum.
        if (i < 14) {
            sum = static_cast<std::uint16_t>(sum + h);
            complement = static_cast<std::uint16_t>(complement + static_cast<std::uint16_t>(~h));
        }
    }
    // set_args is not repeated, so this call needs the three addresses from above still in the
    // argument registers.
    call(__osIdCheckSum);
    EXPECT_EQ(read_u16(outputs + 0x40), sum);
    EXPECT_EQ(read_u16(outputs + 0x42), complement);
}

TEST_F(SdkConsoleTest, PageChainAllocation) {
    // Pages 5, 9 and 12 free; first usable page 5.
    std::vector<std::uint16_t> table(128, 0x0001);
    for (std::uint16_t free_page : {5, 9, 12}) table[free_page] = 3;
    // Restores the table and the output markers before each call, so the cases do not build on
    // each other. The three outputs are the first page, the number of pages chained and the last
    // page of a chain that came up short.
    auto allocate = [&](std::uint32_t wanted, std::uint32_t bank) {
        set_inodes(table);
        write_u32(pack + pack_first_usable_page, 5);
        write_words(outputs, {0xAAAA, 0xAAAA, 0xAAAA});
        set_args({pack, inodes, wanted, outputs, bank, outputs + 4, outputs + 8});
        call(func_80027810);
        EXPECT_EQ(v0(), 0u);
    };

    allocate(2, 0);
    EXPECT_EQ(read_u32(outputs), 5u);
    EXPECT_EQ(read_u32(outputs + 4), 2u);
    // A request met in full reports 0 as its last page.
    EXPECT_EQ(read_u32(outputs + 8), 0u);
    EXPECT_EQ(read_u16(inodes + 2 * 5), 9);
    EXPECT_EQ(read_u16(inodes + 2 * 9), 1) << "end of file";
    EXPECT_EQ(read_u16(inodes + 2 * 12), 3);

    allocate(5, 2);  // bank 2 begins at page 1; only three pages exist
    EXPECT_EQ(read_u32(outputs), 5u);
    EXPECT_EQ(read_u32(outputs + 4), 3u);
    EXPECT_EQ(read_u32(outputs + 8), 12u) << "the last page of a short chain";
    // An entry holds the bank in its high byte and the next page in its low byte: bank 2, page 9
    // gives 0x0209. Page 12 ends the short chain and keeps its value 3.
    EXPECT_EQ(read_u16(inodes + 2 * 5), 0x0209);
    EXPECT_EQ(read_u16(inodes + 2 * 9), 0x020C);
    EXPECT_EQ(read_u16(inodes + 2 * 12), 3);

    // 128 is the first index past the table and 200 is well beyond it. Both must report no page,
    // leaving the count, the last page and the table as they were.
    for (std::uint32_t first_usable : {128u, 200u}) {
        set_inodes(table);
        write_u32(pack + pack_first_usable_page, first_usable);
        write_words(outputs, {0xAAAA, 0xAAAA, 0xAAAA});
        write_u32(inodes + 256, 0xBBBBBBBB);
        set_args({pack, inodes, 1, outputs, 0, outputs + 4, outputs + 8});
        call(func_80027810);
        EXPECT_EQ(read_u32(outputs), 0xFFFFFFFFu) << first_usable;
        EXPECT_EQ(read_u32(outputs + 4), 0xAAAAu);
        EXPECT_EQ(read_u32(outputs + 8), 0xAAAAu);
        EXPECT_EQ(read_inodes(), table);
        EXPECT_EQ(read_u32(inodes + 256), 0xBBBBBBBBu) << "nothing past the table";
    }
}

TEST_F(SdkConsoleTest, PageChainRelease) {
    std::vector<std::uint16_t> table(128, 0x0001);
    table[5] = 0x0007;
    table[7] = 0x0009;
    table[9] = 0x0001;
    set_inodes(table);
    write_u32(pack + pack_first_usable_page, 5);
    // Only the low bytes count: 0x105 starts at page 5, and 0x100 matches the entries whose bank
    // byte is 0. The walk goes 5, 7, 9.
    set_args({pack, inodes, 0x105, 0x100, outputs});
    call(__osPfsReleasePages);
    EXPECT_EQ(v0(), 0u);
    for (int page : {5, 7, 9}) table[page] = 3;
    EXPECT_EQ(read_inodes(), table);
    EXPECT_EQ(read_u16(outputs), 1) << "the end-of-file entry that stopped the walk";

    // An entry of another bank ends the walk after freeing its page.
    table[20] = 0x0115;
    table[21] = 0x0016;
    set_inodes(table);
    set_args({pack, inodes, 20, 0, outputs});
    call(__osPfsReleasePages);
    EXPECT_EQ(read_u16(inodes + 2 * 20), 3);
    EXPECT_EQ(read_u16(inodes + 2 * 21), 0x0016);
    EXPECT_EQ(read_u16(outputs), 0x0115);
}

TEST_F(SdkConsoleTest, CartridgeDomainsAreSetUpWithoutTouchingTheUnmappedRegisters) {
    write_bytes(pi_handle_domain1, Bytes(16, 0xEE));
    write_bytes(pi_handle_domain2, Bytes(16, 0xEE));
    call(__osPiInitDomainParams_guess);
    // Offset 4 keeps its marker, the next four bytes become 0, and offset 9 tells the handles
    // apart with 0 or 1.
    EXPECT_EQ(read_bytes(pi_handle_domain1 + 4, 6), (Bytes{0xEE, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read_bytes(pi_handle_domain2 + 4, 6), (Bytes{0xEE, 0, 0, 0, 0, 1}));
}

TEST_F(SdkConsoleTest, CartridgeTransferSetUpMakesTheHandleCurrent) {
    write_u8(pi_handle_domain2 + PiHandle::domain, 1);
    write_u32(pi_handle_domain2 + PiHandle::base, 0x08000000);
    // Direction 2 is refused with -1, yet the handle still becomes current. Its domain byte of 1
    // selects the second slot, and the first stays 0.
    for (std::uint32_t direction : {0u, 1u, 2u}) {
        write_words(pi_current_handles, {0, 0});
        set_args({pi_handle_domain2, direction, 0x1000, 0x80200000u, 0x100});
        call(func_8002A420);
        EXPECT_EQ(v0(), direction < 2 ? 0u : 0xFFFFFFFFu) << direction;
        EXPECT_EQ(read_u32(pi_current_handles), 0u);
        EXPECT_EQ(read_u32(pi_current_handles + 4), pi_handle_domain2);
    }
}

TEST_F(SdkConsoleTest, Leftovers) {
    write_u32(0x80300804, 42);
    write_u32(running_thread_word, 0x80300800);
    write_u32(0x80300904, 7);
    // A given address is read at offset 4, giving 7. Address 0 falls back to the running thread,
    // whose word at offset 4 is 42.
    set_args({0x80300900});
    call(func_8002A900);
    EXPECT_EQ(v0(), 7u);
    set_args({0});
    call(func_8002A900);
    EXPECT_EQ(v0(), 42u);

    write_u32(hw_interrupt_routine_word, 0x80024560);
    call(__osGetHWIntrRoutine);
    // The whole register is compared, not just its low word, so the address must come back
    // sign-extended.
    EXPECT_EQ(ctx.r[mips::v0], mips::addr(0x80024560));

    RegisterContext before = ctx;
    call(__assert_stub);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);

    EXPECT_EQ(translated::game_entry_vram(), 0xFFFFFFFF80000400ull);
}

}  // namespace
