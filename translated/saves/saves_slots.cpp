// The three game slots of the save image and its ten-entry ranking table:
// opening a slot into the progress record, storing the open game back,
// identifiers, the packed mission ranks and the ranking's order.
#include <cstdio>

#include "saves/saves.h"
#include "saves/saves_local.h"
#include "sdk/sdk_routines.h"

using namespace translated::records;
using namespace translated::saves;
using mips::addr;
using mips::gpr;
namespace support = translated::support;

namespace {

constexpr std::uint32_t play_byte = GamePlayState::address + GamePlayState::outcome_panel_state;
constexpr std::uint32_t slot_mission_byte = GamePlayState::address + GamePlayState::missions_reached;
constexpr std::uint32_t rank_bytes = GamePlayState::address + GamePlayState::grades;
constexpr std::uint32_t slot_open_byte = GamePlayState::address + GamePlayState::menu_entry;
constexpr std::uint32_t open_slot_byte = GameProgress::address + GameProgress::profile_slot;
constexpr std::uint32_t used_bits_byte = SaveRecord::address + SaveRecord::slot_used_bits;
constexpr std::uint32_t last_slot_byte = SaveRecord::address + SaveRecord::last_slot;
// Given on opening a slot, on starting a new game and by func_80063504.
constexpr std::uint32_t tries_on_open = 3;
// Identifiers run from 1 to 253. Zero is left out because a cleared slot or ranking entry holds
// it.
constexpr std::uint32_t last_identifier = 253;
constexpr std::uint32_t no_identifier = 255;

// The limit itself is allowed. It is applied on opening a slot, on storing one and on handing one
// out, so a larger number in the file does not get past these routines.
std::uint32_t capped_mission(std::uint32_t mission) {
    return mission > SaveSlotRecord::mission_limit ? SaveSlotRecord::mission_limit : mission;
}

// Adds the unlocked bits on top of the slot's own, so it has to run after the slot's progress bits
// have been loaded or cleared. Those under slot_progress_bits then go into the slot with the next
// store.
void unlock_slot_bits(std::uint8_t* rdram) {
    if ((word_at(rdram, items_word) & code_profile_unlocks) != 0) set_word(rdram, progress_word, word_at(rdram, progress_word) | slot_unlock_bits);
}

bool entry_in_range(const char* routine, gpr entry) {
    // Unsigned as in slot_in_range, so negative numbers fail as well.
    if (mips::lo32(entry) < RankingEntry::count) return true;
    std::printf("[aesk] %s: ranking entry %d is not one of the %u entries; nothing changes\n", routine,
                static_cast<std::int32_t>(mips::lo32(entry)), RankingEntry::count);
    return false;
}

// The packed word holds three counts of five bits: rank 1 lowest, then rank 2, then rank 3. The
// shifts stop short of bit 0 to weigh them 1, 2 and 4. Counts of 3, 2 and 1 pack to 1091 and give
// 2 * (3 + 4 + 4) = 22. The doubling leaves bit 0 free for the tie break in func_80063EA4.
std::uint32_t packed_value(std::uint32_t packed) {
    return 2 * ((packed & 0x1F) + ((packed >> 4) & 0x3E) + ((packed >> 8) & 0x7C));
}

// Includes the extra point for the open game's entry, unlike packed_value.
std::uint32_t entry_value(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i) {
    return mips::lo32(support::call(rdram, ctx, func_80063EA4, {i}));
}

// Swaps whole entries byte by byte, so name, counts and identifier stay together.
void swap_entries(std::uint8_t* rdram, std::uint32_t i, std::uint32_t j) {
    for (std::uint32_t k = 0; k < RankingEntry::size; ++k) {
        const std::uint32_t a = byte_at(rdram, RankingEntry::at(i) + k);
        set_byte(rdram, RankingEntry::at(i) + k, byte_at(rdram, RankingEntry::at(j) + k));
        set_byte(rdram, RankingEntry::at(j) + k, a);
    }
}

}  // namespace

// Opens a slot: its fields go from the image into the live play state and progress record, and the
// slot itself stays unchanged. A number out of range returns before anything is written.
[[gnu::noinline]] void func_800625AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800625AC");
    // The ranks are unpacked into this routine's own frame, one byte each. The frame is 0x38 bytes
    // long, so from 0x18 there is room for at most 32.
    constexpr std::int32_t ranks_at = 0x18;
    const support::Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr n = ctx->r[mips::a0];
    if (!slot_in_range("func_800625AC", n)) return;
    const std::uint32_t slot = SaveSlotRecord::at(mips::lo32(n));
    set_byte(rdram, GamePlayState::address + GamePlayState::tries_left, tries_on_open);
    set_byte(rdram, play_byte, byte_at(rdram, slot + SaveSlotRecord::play_byte));
    copy_player_name(rdram, ctx, addr(slot + SaveSlotRecord::name));
    // Bits outside slot_progress_bits belong to no slot and keep their live values.
    set_word(rdram, progress_word,
             (word_at(rdram, progress_word) & ~slot_progress_bits) | (word_at(rdram, slot + SaveSlotRecord::progress_bits) & slot_progress_bits));
    // The mission byte indexes the mission table: one from the file is held
    // to the table's end.
    const std::uint32_t mission = capped_mission(byte_at(rdram, slot + SaveSlotRecord::mission));
    set_byte(rdram, slot_mission_byte, mission);
    set_byte(rdram, game_mission_index, mission);
    set_byte(rdram, open_slot_byte, mips::lo32(n));
    set_byte(rdram, open_identifier_byte, byte_at(rdram, slot + SaveSlotRecord::identifier));
    // Unpacks four ranks to a byte into the frame; the next call copies them to the play state,
    // with the destination as its first argument.
    support::call(rdram, ctx, func_800635D4, {addr(slot), frame.slot(ranks_at)});
    support::call(rdram, ctx, func_80013944, {addr(rank_bytes), frame.slot(ranks_at), mission_rank_count});
    set_byte(rdram, slot_open_byte, 1);
    unlock_slot_bits(rdram);
    // Opening the slot that was used last changes nothing in the image, so no save is requested.
    if (byte_at(rdram, last_slot_byte) != mips::lo32(n)) {
        set_byte(rdram, last_slot_byte, mips::lo32(n));
        support::call(rdram, ctx, func_80063C64, {});
    }
}

// Starts a new game in slot n under the name in a0. It sets up the play state first and then lets
// func_80063538 store it, which replaces the slot's earlier game and requests the save.
[[gnu::noinline]] void func_80063358(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063358");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr name = ctx->r[mips::a0];
    const gpr n = ctx->r[mips::a1];
    if (!slot_in_range("func_80063358", n)) return;
    set_byte(rdram, GamePlayState::address + GamePlayState::tries_left, tries_on_open);
    set_byte(rdram, play_byte, 0);
    // Only the first byte of the name is checked, because the copy stops reading at the closing
    // zero and a name may be that short.
    copy_player_name(rdram, ctx, support::checked("func_80063358", name, 1));
    set_word(rdram, progress_word, word_at(rdram, progress_word) & ~slot_progress_bits);
    set_byte(rdram, slot_mission_byte, 0);
    clear(rdram, rank_bytes, mission_rank_count);
    set_byte(rdram, game_mission_index, 0);
    set_byte(rdram, open_slot_byte, mips::lo32(n));
    set_byte(rdram, slot_open_byte, 1);
    unlock_slot_bits(rdram);
    // Chosen while the slot still holds its earlier game, whose identifier therefore counts as
    // used and is not given again. It must be in place before the store below, which copies it
    // into the slot.
    set_byte(rdram, open_identifier_byte, mips::lo32(support::call(rdram, ctx, func_800636A8, {})));
    support::call(rdram, ctx, func_80063538, {n});
}

// Gathers the open game into a staging record and has func_80063960 move it into slot n. Answers
// the staging address, or 0 when the slot is out of range.
[[gnu::noinline]] void func_80063538(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063538");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr n = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    if (!slot_in_range("func_80063538", n)) return;
    constexpr std::uint32_t staging = SaveSlotRecord::staging;
    for (std::uint32_t i = 0; i < SaveSlotRecord::name_room; ++i) {
        // The progress record's name is always ended within its four bytes.
        set_byte(rdram, staging + i, i + 1 < SaveSlotRecord::name_room ? byte_at(rdram, player_name + i) : 0);
    }
    set_byte(rdram, staging + SaveSlotRecord::play_byte, byte_at(rdram, play_byte));
    set_byte(rdram, staging + SaveSlotRecord::mission, byte_at(rdram, slot_mission_byte));
    // Only the slot's share of the progress word is stored; the rest is saved once for all slots
    // by func_80062C48.
    set_word(rdram, staging + SaveSlotRecord::progress_bits, word_at(rdram, progress_word) & slot_progress_bits);
    set_byte(rdram, staging + SaveSlotRecord::identifier, byte_at(rdram, open_identifier_byte));
    support::call(rdram, ctx, func_80063620, {addr(staging), addr(rank_bytes)});
    support::call(rdram, ctx, func_80063960, {addr(staging), n});
    ctx->r[mips::v0] = addr(staging);
}

// Puts a finished record into slot n, marks the slot as used and as the last one, and requests a
// save. The mission is capped in the caller's record before the copy, so that record changes too.
[[gnu::noinline]] void func_80063960(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063960");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr record = ctx->r[mips::a0];
    const gpr n = ctx->r[mips::a1];
    if (!slot_in_range("func_80063960", n)) return;
    support::checked("func_80063960", record, SaveSlotRecord::size);
    mips::sb(rdram, record + SaveSlotRecord::mission, capped_mission(mips::lbu(rdram, record + SaveSlotRecord::mission)));
    const gpr slot = addr(SaveSlotRecord::at(mips::lo32(n)));
    // A record that already is the slot needs no copy; func_80063928 hands out such addresses.
    if (mips::lo32(record) != mips::lo32(slot)) support::call(rdram, ctx, func_80013944, {slot, record, SaveSlotRecord::size});
    set_byte(rdram, last_slot_byte, mips::lo32(n));
    // One bit per slot: slot 2 is the value 4.
    set_byte(rdram, used_bits_byte, byte_at(rdram, used_bits_byte) | (1u << mips::lo32(n)));
    support::call(rdram, ctx, func_80063C64, {});
}

// Erases a slot and its used bit: with bits 0b111, erasing slot 1 leaves 0b101. Ranking entries of
// the erased game stay, and the last slot number is left as it was.
[[gnu::noinline]] void func_800639F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800639F8");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr n = ctx->r[mips::a0];
    if (!slot_in_range("func_800639F8", n)) return;
    clear(rdram, SaveSlotRecord::at(mips::lo32(n)), SaveSlotRecord::size);
    set_byte(rdram, used_bits_byte, byte_at(rdram, used_bits_byte) & ~(1u << mips::lo32(n)));
    support::call(rdram, ctx, func_80063C64, {});
}

// Hands out the slot's address inside the image, or 0 when the number is out of range. The mission
// is capped in the image itself, so the caller reads a usable number, but no save is requested for
// it.
[[gnu::noinline]] void func_80063928(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063928");
    const gpr n = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    if (!slot_in_range("func_80063928", n)) return;
    const std::uint32_t slot = SaveSlotRecord::at(mips::lo32(n));
    set_byte(rdram, slot + SaveSlotRecord::mission, capped_mission(byte_at(rdram, slot + SaveSlotRecord::mission)));
    ctx->r[mips::v0] = addr(slot);
}

[[gnu::noinline]] void func_80063338(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063338");
    ctx->r[mips::v0] = byte_at(rdram, used_bits_byte);
}

[[gnu::noinline]] void func_80063348(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063348");
    ctx->r[mips::v0] = byte_at(rdram, last_slot_byte);
}

// The address of the first entry; the others follow it in the image.
[[gnu::noinline]] void func_8006369C(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_8006369C");
    ctx->r[mips::v0] = addr(RankingEntry::at(0));
}

// Finds the lowest identifier not in use. Three slots and ten entries can hold at most 13
// different ones, so the search ends by 14 at the latest.
[[gnu::noinline]] void func_800636A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800636A8");
    const auto used = [&](std::uint32_t id) {
        for (std::uint32_t n = 0; n < SaveSlotRecord::count; ++n) {
            if (byte_at(rdram, SaveSlotRecord::at(n) + SaveSlotRecord::identifier) == id) return true;
        }
        // The ranking is searched too, because its entries outlive an erased slot: a reused
        // identifier would let a new game take over an old game's entry in func_800627D0.
        for (std::uint32_t i = 0; i < RankingEntry::count; ++i) {
            if (byte_at(rdram, RankingEntry::at(i) + RankingEntry::identifier) == id) return true;
        }
        return false;
    };
    ctx->r[mips::v0] = no_identifier;
    for (std::uint32_t id = 1; id <= last_identifier; ++id) {
        if (!used(id)) {
            ctx->r[mips::v0] = id;
            return;
        }
    }
}

// Packs the ranks four to a byte, the first in the lowest two bits: 1, 2, 3, 0 become 1 + 8 + 48 =
// 0x39. func_800635D4 is its inverse.
[[gnu::noinline]] void func_80063620(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063620");
    const gpr record = support::checked("func_80063620", ctx->r[mips::a0], SaveSlotRecord::size);
    const gpr ranks = support::checked("func_80063620", ctx->r[mips::a1], mission_rank_count);
    // The loop below only ORs bits in, so old ranks have to be cleared first.
    for (std::uint32_t i = 0; i < SaveSlotRecord::rank_bytes; ++i) mips::sb(rdram, record + SaveSlotRecord::ranks + i, 0);
    for (std::uint32_t k = 0; k < mission_rank_count; ++k) {
        const gpr at = record + SaveSlotRecord::ranks + (k >> 2);
        // The mask keeps a larger value from spilling into the neighbouring ranks.
        const std::uint32_t rank = static_cast<std::uint32_t>(mips::lbu(rdram, ranks + k)) & 3;
        mips::sb(rdram, at, static_cast<std::uint32_t>(mips::lbu(rdram, at)) | rank << (2 * (k & 3)));
    }
}

// Unpacks the ranks to one byte each: from 0x39, rank 2 is 0x39 >> 4 & 3 = 3. The answer in v0 is
// the number of ranks written.
[[gnu::noinline]] void func_800635D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800635D4");
    const gpr record = support::checked("func_800635D4", ctx->r[mips::a0], SaveSlotRecord::size);
    const gpr ranks = support::checked("func_800635D4", ctx->r[mips::a1], mission_rank_count);
    for (std::uint32_t k = 0; k < mission_rank_count; ++k) {
        const std::uint32_t packed = static_cast<std::uint32_t>(mips::lbu(rdram, record + SaveSlotRecord::ranks + (k >> 2)));
        mips::sb(rdram, ranks + k, packed >> (2 * (k & 3)) & 3);
    }
    ctx->r[mips::v0] = mission_rank_count;
}

[[gnu::noinline]] void func_80063504(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80063504");
    set_byte(rdram, GamePlayState::address + GamePlayState::tries_left, tries_on_open);
}

// Enters the open game into the ranking, or updates the entry it already has, and then puts the
// table in order. The change is made in the image only; no save is requested here.
[[gnu::noinline]] void func_800627D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800627D0");
    const support::Frame frame(rdram, ctx, 24, 20);
    const gpr extra = ctx->r[mips::a0];
    std::uint32_t counts[4] = {};
    for (std::uint32_t k = 0; k < mission_rank_count; ++k) {
        const std::uint32_t rank = byte_at(rdram, rank_bytes + k);
        if (rank >= 1 && rank <= 3) ++counts[rank];
    }
    // Each count has five bits, so none may exceed 31, or it would run into the next one.
    const std::uint32_t packed = counts[3] << 10 | counts[2] << 5 | counts[1];
    const std::uint32_t value = packed_value(packed);
    const std::uint32_t own = byte_at(rdram, open_identifier_byte);
    // The entry count itself means no place found yet.
    std::uint32_t place = RankingEntry::count;
    // A game is known by its identifier, not its name, so a game keeps a single entry however
    // often it is ranked.
    for (std::uint32_t i = 0; i < RankingEntry::count && place == RankingEntry::count; ++i) {
        if (byte_at(rdram, RankingEntry::at(i) + RankingEntry::identifier) == own) place = i;
    }
    if (place == RankingEntry::count) {
        for (std::uint32_t i = 0; i < RankingEntry::count && place == RankingEntry::count; ++i) {
            // The first entry that is not better gives the place, so a new game goes above those
            // it ties with. If all ten are better, it is left out.
            if (entry_value(rdram, ctx, i) <= value) place = i;
        }
        if (place != RankingEntry::count) {
            // Moves entries down from the bottom up, so that none is overwritten before it has
            // been copied. For place 3, entries 3 to 8 move to 4 to 9 and the old entry 9 is lost.
            for (std::uint32_t i = RankingEntry::count - 1; i > place; --i) {
                for (std::uint32_t k = 0; k < RankingEntry::size; ++k) {
                    set_byte(rdram, RankingEntry::at(i) + k, byte_at(rdram, RankingEntry::at(i - 1) + k));
                }
            }
        }
    }
    if (place != RankingEntry::count) support::call(rdram, ctx, func_80063E58, {place, packed, extra});
    // Sorts from highest to lowest. It is needed because an entry updated where it stands may now
    // belong elsewhere. Equal values are not swapped, and the open game's extra point puts it
    // ahead of a tie.
    for (std::uint32_t i = 0; i + 1 < RankingEntry::count; ++i) {
        for (std::uint32_t j = i + 1; j < RankingEntry::count; ++j) {
            if (entry_value(rdram, ctx, i) < entry_value(rdram, ctx, j)) swap_entries(rdram, i, j);
        }
    }
}

// Fills entry a0 from the open game, with the packed counts in a1 and the extra byte in a2. Three
// counts of five bits take 15 bits, so they fit the halfword. The name is three characters without
// a closing zero.
[[gnu::noinline]] void func_80063E58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063E58");
    const gpr i = ctx->r[mips::a0];
    if (!entry_in_range("func_80063E58", i)) return;
    const std::uint32_t entry = RankingEntry::at(mips::lo32(i));
    for (std::uint32_t c = 0; c < 3; ++c) set_byte(rdram, entry + RankingEntry::name + c, byte_at(rdram, player_name + c));
    set_byte(rdram, entry + RankingEntry::extra, mips::lo32(ctx->r[mips::a2]));
    mips::sh(rdram, addr(entry + RankingEntry::counts), mips::lo32(ctx->r[mips::a1]));
    set_byte(rdram, entry + RankingEntry::identifier, byte_at(rdram, open_identifier_byte));
}

// The entry's sort value, with one point more for the open game. Values from packed_value are
// even, so the point settles ties only: 22 becomes 23, still below 24. An entry out of range gives
// 0.
[[gnu::noinline]] void func_80063EA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80063EA4");
    const gpr i = ctx->r[mips::a0];
    ctx->r[mips::v0] = 0;
    if (!entry_in_range("func_80063EA4", i)) return;
    const std::uint32_t entry = RankingEntry::at(mips::lo32(i));
    const std::uint32_t own = byte_at(rdram, entry + RankingEntry::identifier) == byte_at(rdram, open_identifier_byte) ? 1 : 0;
    ctx->r[mips::v0] = packed_value(static_cast<std::uint32_t>(mips::lhu(rdram, addr(entry + RankingEntry::counts)))) + own;
}

// The same value for packed counts in a0 that need not be in the table, without the open game's
// extra point.
[[gnu::noinline]] void func_80063EF4(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("func_80063EF4");
    ctx->r[mips::v0] = packed_value(mips::lo32(ctx->r[mips::a0]));
}
