// The progress record and its save image: defaults, the copies both ways,
// the writes of both EEPROM copies and their read back, and the one-time
// flags kept in the image.
#include <cstdio>

#include "halden/reported_once.h"

#include "code_check/code_check.h"
#include "heap/heap.h"
#include "saves/saves.h"
#include "saves/saves_local.h"
#include "system/system_jobs.h"
#include "system/system_saves.h"

using namespace translated::records;
using namespace translated::saves;
using mips::addr;
using mips::gpr;
namespace support = translated::support;

namespace {

constexpr std::uint32_t default_progress_bits = 411;
// This bit lies inside the cleared mask below, so func_8006381C first drops it and then sets it
// again.
constexpr std::uint32_t default_settings = 0x10;
// Bits 2, 3, 4 and 7. Bit 0 is outside the mask, so what func_800637A0 puts there survives
// func_8006381C.
constexpr std::uint32_t settings_cleared_by_default = 0x9C;
constexpr std::uint32_t default_volume = 127;
// The comparison is strict: a memory size of exactly 0x400000 bytes counts as no extra memory.
constexpr std::uint32_t extra_memory_above = 0x400000;
constexpr std::uint32_t eeprom = translated::system::medium_eeprom;
constexpr std::uint32_t copy_count = 2;

// Turns a field offset of the save image into its address in the console's memory.
constexpr std::uint32_t at(std::uint32_t offset) { return SaveRecord::address + offset; }

// An item the game still knows: one the code check's list of kept codes holds.
bool item_kept(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t item) {
    // Only the low byte of the returned register is the answer; the bits above it are masked off
    // before the test.
    return (support::call(rdram, ctx, func_80077014, {item}) & 0xFF) != 0;
}

// Builds the result from zero, so bits at or above save_item_count are dropped along with the
// refused items. With bits 0b101 and item 2 refused, the result is 0b001. Used both on load and on
// save.
std::uint32_t kept_items(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t bits) {
    std::uint32_t kept = 0;
    for (std::uint32_t n = 0; n < save_item_count; ++n) {
        // The bit is tested first, so the code check is asked only about items that are set.
        if ((bits >> n & 1) != 0 && item_kept(rdram, ctx, n)) kept |= 1u << n;
    }
    return kept;
}

// Reads one copy straight into the save image, with no buffer between, so whatever the image held
// is given up to the read. The size stands in the second list because four arguments already fill
// the MIPS argument registers.
bool read_copy(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t copy) {
    const gpr result = support::call(rdram, ctx, func_80007064, {eeprom, 0, copy, addr(SaveRecord::address)}, {SaveRecord::size});
    return (result & 0xFF) == 0;
}

// Flag n of the image: its byte and its bit.
std::uint32_t flag_byte(const char* routine, gpr n) {
    // Only the low byte counts: 0x105 is flag 5. The callers take the bit from the low three bits
    // of the same register, which agrees with this.
    const std::uint32_t flag = mips::lo32(n) & 0xFF;
    if (flag >= SaveRecord::one_time_flag_count) {
        // Past the five bytes lies the language byte: the flag would change it.
        std::printf("[aesk] %s: one-time flag %u is past the %u flags; nothing changes\n", routine, flag,
                    SaveRecord::one_time_flag_count);
        // Zero stands for no such flag; both callers test for it before they touch memory.
        return 0;
    }
    // Eight flags to a byte, lowest bit first: flag 13 is bit 5 of byte 1.
    return at(SaveRecord::one_time_flags) + (flag >> 3);
}

}  // namespace

namespace translated::saves {

// Changes the image in memory only, so it has to run before the write that should carry the marks.
// The mark is what func_80063BD8 looks for after a read, and the memory byte is what func_80062AA4
// compares with the console on the next load.
void refresh_marks(std::uint8_t* rdram) {
    set_byte(rdram, at(SaveRecord::validity_mark), save_validity_mark);
    set_byte(rdram, at(SaveRecord::saved_with_memory), byte_at(rdram, expanded_memory_flag));
    set_word(rdram, at(SaveRecord::kept_word), word_at(rdram, GameProgress::address + GameProgress::started));
}

// Both copies are tried even when the first write fails. The state byte is only ever set here;
// func_80062FC8 is what puts it back to 0, and until then func_80063BD8 refuses to read.
void write_both_copies(std::uint8_t* rdram, RegisterContext* ctx) {
    // A device never set up has no slot buffer to write through: the write
    // would land at the bottom of memory. It counts as a failed write.
    if (word_at(rdram, SaveGlobals::slot_buffer) == 0) {
        static vantor::ReportedOnce unready;
        if (unready.first("device")) std::printf("[aesk] the save device is not set up; the save data is not written\n");
        set_byte(rdram, save_state_byte, 1);
        return;
    }
    // In the o32 calling convention the four register arguments have 16 bytes reserved and the two
    // stack arguments take 8 more, so the work area starts just past them at 0x18.
    constexpr std::int32_t work = 0x18;
    const support::Frame frame(rdram, ctx, 0x38, 0x34);
    for (std::uint32_t copy = 0; copy < copy_count; ++copy) {
        const gpr result = support::call(rdram, ctx, func_80006EC8, {eeprom, 0, copy, frame.slot(work)},
                                         {addr(SaveRecord::address), SaveRecord::size});
        // The write answers 0 when it is done: any other answer is the failure.
        if ((result & 0xFF) != 0) set_byte(rdram, save_state_byte, 1);
    }
}

bool slot_in_range(const char* routine, gpr slot) {
    // The comparison is unsigned, so a negative number fails too: -1 becomes 0xFFFFFFFF. The
    // message prints it as signed again.
    if (mips::lo32(slot) < SaveSlotRecord::count) return true;
    std::printf("[aesk] %s: slot %d is not one of the %u slots; nothing changes\n", routine,
                static_cast<std::int32_t>(mips::lo32(slot)), SaveSlotRecord::count);
    return false;
}

void copy_player_name(std::uint8_t* rdram, RegisterContext*, gpr name) {
    // The name comes from the save file: one without its zero would run on
    // into the progress bits five bytes further.
    bool ended = false;
    // Once a zero is met the source is no longer read and the remaining places are filled with
    // zeros, so nothing of a longer earlier name stays behind: A, B, zero, Z is stored as A, B,
    // zero, zero.
    for (std::uint32_t i = 0; i + 1 < GameProgress::player_name_room; ++i) {
        const std::uint32_t c = ended ? 0 : static_cast<std::uint32_t>(mips::lbu(rdram, name + i));
        if (c == 0) ended = true;
        set_byte(rdram, player_name + i, c);
    }
    set_byte(rdram, player_name + GameProgress::player_name_room - 1, 0);
}

}  // namespace translated::saves

// Turns the code in a0 into an answer in v0: 6 and 9 give 1, 8 gives 2, and other values give 0.
// Code 8 also leaves a request in save_fresh_request.
[[gnu::noinline]] void func_80063B84(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063B84");
    switch (mips::lo32(ctx->r[mips::a0])) {
    case 8:
        set_byte(rdram, save_fresh_request, 1);
        ctx->r[mips::v0] = 2;
        break;
    case 6:
    case 9: ctx->r[mips::v0] = 1; break;
    default: ctx->r[mips::v0] = 0; break;
    }
}

// Replaces the whole progress word, not just some bits of it, and derives both the memory flag and
// the high resolution setting from the measured memory size. The other settings bits are kept.
[[gnu::noinline]] void func_800637A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800637A0");
    const support::Frame frame(rdram, ctx, 24, 20);
    set_word(rdram, progress_word, default_progress_bits);
    const std::uint32_t size = mips::lo32(support::call(rdram, ctx, func_80002B44, {}));
    const std::uint32_t extra = size > extra_memory_above ? 1 : 0;
    set_byte(rdram, expanded_memory_flag, extra);
    // The 0 or 1 is ORed in as it is, so this relies on progress_hires being bit 0.
    set_word(rdram, settings_word, (word_at(rdram, settings_word) & ~progress_hires) | extra);
}

// Sets the volumes to their default and changes the settings word only within the mask, so it can
// run after func_800637A0 without undoing it.
[[gnu::noinline]] void func_8006381C(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8006381C");
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) set_byte(rdram, volume_bytes + i, default_volume);
    set_word(rdram, settings_word, (word_at(rdram, settings_word) & ~settings_cleared_by_default) | default_settings);
}

// Resets the live records and leaves the save image alone. The clears come first because the two
// calls at the end change words inside the cleared records. The settings word ends as 0x11 with
// extra memory and as 0x10 without.
[[gnu::noinline]] void func_80062FC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062FC8");
    const support::Frame frame(rdram, ctx, 24, 20);
    clear(rdram, GameProgress::address, 48);
    clear(rdram, ProgressRecord::address, 40);
    clear(rdram, mission_statistics_record, MissionStatistics::size);
    set_word(rdram, settings_word, default_settings);
    // A state byte left at 1 by a failed write would keep func_80063BD8 from reading at all.
    set_byte(rdram, save_state_byte, 0);
    support::call(rdram, ctx, func_800637A0, {});
    support::call(rdram, ctx, func_8006381C, {});
}

// Carries the image into the live record, the counterpart of func_80062C48. It writes the image
// back only when the console's memory differs from what the save was made with.
[[gnu::noinline]] void func_80062AA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062AA4");
    const support::Frame frame(rdram, ctx, 24, 20);
    set_word(rdram, settings_word, word_at(rdram, at(SaveRecord::settings)));
    // Only the bits under saved_progress_bits come from the image; the rest keep their live
    // values. With a mask of 0x0F, a live 0xA5 and a saved 0x3C would give 0xAC.
    set_word(rdram, progress_word,
             (word_at(rdram, progress_word) & ~saved_progress_bits) | (word_at(rdram, at(SaveRecord::progress_bits)) & saved_progress_bits));
    set_word(rdram, items_word, 0);
    set_word(rdram, GameProgress::address + GameProgress::second_flags_after, 0);
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        set_byte(rdram, volume_bytes + i, byte_at(rdram, at(SaveRecord::volumes + i)));
    }
    set_byte(rdram, GameProgress::address + GameProgress::pad_layout, byte_at(rdram, at(SaveRecord::pad_choice)));
    set_byte(rdram, text_language, byte_at(rdram, at(SaveRecord::language)));
    set_word(rdram, items_word, kept_items(rdram, ctx, word_at(rdram, at(SaveRecord::items))));
    const std::uint32_t saved_with = byte_at(rdram, at(SaveRecord::saved_with_memory));
    // When the save was made with the same memory, nothing is written. A save marked 0 that meets
    // extra memory gets high resolution switched on and is stored again, which also renews its
    // memory byte, so the next load on this console finds them equal.
    if (byte_at(rdram, expanded_memory_flag) != 0) {
        if (saved_with == 0) {
            set_word(rdram, settings_word, word_at(rdram, settings_word) | progress_hires);
            support::call(rdram, ctx, func_80062C48, {});
        }
    } else {
        // Without the extra memory the high resolution bit is dropped whatever the save says; the
        // image is stored again only if its memory byte is exactly 1.
        set_word(rdram, settings_word, word_at(rdram, settings_word) & ~progress_hires);
        if (saved_with == 1) support::call(rdram, ctx, func_80062C48, {});
    }
}

// Copies the live record into the image and then asks for a save. The slots, the ranking and the
// one-time flags are not touched here; they are edited in the image directly and go out with the
// same write.
[[gnu::noinline]] void func_80062C48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062C48");
    const support::Frame frame(rdram, ctx, 24, 20);
    set_word(rdram, at(SaveRecord::items), 0);
    set_word(rdram, at(SaveRecord::cleared), 0);
    set_word(rdram, at(SaveRecord::settings), word_at(rdram, settings_word));
    set_word(rdram, at(SaveRecord::progress_bits), word_at(rdram, progress_word) & saved_progress_bits);
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        set_byte(rdram, at(SaveRecord::volumes + i), byte_at(rdram, volume_bytes + i));
    }
    set_byte(rdram, at(SaveRecord::pad_choice), byte_at(rdram, GameProgress::address + GameProgress::pad_layout));
    set_byte(rdram, at(SaveRecord::language), byte_at(rdram, text_language));
    set_word(rdram, at(SaveRecord::items), kept_items(rdram, ctx, word_at(rdram, items_word)));
    support::call(rdram, ctx, func_80063C64, {});
}

// The way most changes to the image reach the EEPROM. The marks are refreshed before the choice,
// so they are in the image on either path. With no writer the calling thread does both writes
// itself; otherwise func_80063D30 takes over.
[[gnu::noinline]] void func_80063C64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063C64");
    const support::Frame frame(rdram, ctx, 24, 20);
    refresh_marks(rdram);
    if (word_at(rdram, save_writer_handle) == no_writer) {
        write_both_copies(rdram, ctx);
    } else {
        support::call(rdram, ctx, func_80063D30, {});
    }
}

// Fills the ranking so that it is already in order: entry 0 gets 9 and entry 9 gets 0, both as
// counts and as the extra byte. Identifiers are not written; after the clear in func_80063758 they
// are 0, which func_800636A8 never hands out.
[[gnu::noinline]] void func_8006274C(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8006274C");
    for (std::uint32_t i = 0; i < RankingEntry::count; ++i) {
        // The table holds pointers of four bytes each, and the names behind them are read as
        // exactly three characters, with no closing zero expected.
        const gpr name = support::checked("func_8006274C", mips::lw(rdram, addr(default_ranking_names + 4 * i)), 3);
        const std::uint32_t entry = RankingEntry::at(i);
        for (std::uint32_t c = 0; c < 3; ++c) set_byte(rdram, entry + RankingEntry::name + c, mips::lbu(rdram, name + c));
        set_byte(rdram, entry + RankingEntry::extra, 9 - i);
        mips::sh(rdram, addr(entry + RankingEntry::counts), 9 - i);
    }
}

// Makes new save data. The image must be cleared before the ranking is filled in, or the clear
// would wipe it. Two saves are requested: the first with the ranking and the marks alone, the
// second after func_80062C48 has added the live settings.
[[gnu::noinline]] void func_80063758(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063758");
    const support::Frame frame(rdram, ctx, 24, 20);
    support::call(rdram, ctx, func_80062FC8, {});
    clear(rdram, SaveRecord::address, SaveRecord::size);
    support::call(rdram, ctx, func_8006274C, {});
    support::call(rdram, ctx, func_80063C64, {});
    support::call(rdram, ctx, func_80062C48, {});
}

// Answers 1 in v0 when the image now holds a good copy, else 0. After an answer of 0 from the
// reads, the image has served as the target of both and should not be taken for a save.
[[gnu::noinline]] void func_80063BD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063BD8");
    const support::Frame frame(rdram, ctx, 24, 20);
    if (byte_at(rdram, save_state_byte) != 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // A copy that reads back with good checksums but without the mark is
    // no save of this game: the other copy may still be one, and the boot
    // would otherwise write new data over it.
    const auto good = [&](std::uint32_t copy) {
        // The order matters: the mark belongs to this copy only after the read has filled the
        // image.
        return read_copy(rdram, ctx, copy) && byte_at(rdram, at(SaveRecord::validity_mark)) == save_validity_mark;
    };
    // Copy 1 is read only when copy 0 is not good, so a good copy 0 is not overwritten in the
    // image.
    const bool read = good(0) || good(1);
    ctx->r[mips::v0] = read ? 1 : 0;
}

// Answers 1 when the mark is missing, the opposite sense of func_80063BD8, and looks only at the
// image in memory.
[[gnu::noinline]] void func_80063E44(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063E44");
    ctx->r[mips::v0] = byte_at(rdram, at(SaveRecord::validity_mark)) != save_validity_mark ? 1 : 0;
}

// Reads a one-time flag as 0 or 1. A flag out of range reads as 0, the same as one not set.
[[gnu::noinline]] void func_8006385C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8006385C");
    const std::uint32_t at_byte = flag_byte("func_8006385C", ctx->r[mips::a0]);
    const std::uint32_t bit = mips::lo32(ctx->r[mips::a0]) & 7;
    ctx->r[mips::v0] = at_byte == 0 ? 0 : (byte_at(rdram, at_byte) >> bit & 1);
}

// Sets a one-time flag and writes it out in the calling thread, rather than through func_80063C64,
// which might hand the write on.
[[gnu::noinline]] void func_80062DEC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80062DEC");
    const support::Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t at_byte = flag_byte("func_80062DEC", ctx->r[mips::a0]);
    const std::uint32_t bit = 1u << (mips::lo32(ctx->r[mips::a0]) & 7);
    // A flag already set costs no EEPROM write and does not stop the writer.
    if (at_byte == 0 || (byte_at(rdram, at_byte) & bit) != 0) return;
    set_byte(rdram, at_byte, byte_at(rdram, at_byte) | bit);
    // The flag must be on the EEPROM before the caller goes on: the writer
    // finishes what is queued and stops, and this save is written at once.
    support::call(rdram, ctx, func_80063AA8, {});
    refresh_marks(rdram);
    write_both_copies(rdram, ctx);
}
