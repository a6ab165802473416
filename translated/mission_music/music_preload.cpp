// Before a mission's first frame: the tracks its own key and its music
// zones name are marked, their banks registered in ascending load order
// (equal orders in table order, once per track), then each track's sequence
// file loaded.
#include "mission_music/mission_music.h"

#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "sdk/sdk_routines.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::mission_music;
namespace support = translated::support;

namespace {

// Passed to the range checks, the allocation checks and names_entry, also from mark_zone_tracks,
// so that whatever they report bears the name of the routine that does the preload.
constexpr const char* routine = "ovl0_func_800E0514";

// A node of the list that orders the banks.
struct BankNode {
    // Four halfwords. Links are node numbers rather than addresses, so a node's address is the
    // block plus 8 times its number.
    static constexpr std::uint32_t size = 8;
    static constexpr std::uint32_t index = 0x0;       // u16 its own
    static constexpr std::uint32_t sort_key = 0x2;    // u16 load_order, 0xFFFF in the head
    static constexpr std::uint32_t sound_bank = 0x4;  // u16
    static constexpr std::uint32_t next = 0x6;        // s16, -1 ends
    // load_order is read as a byte, so no track's key can equal the head's 0xFFFF.
    static constexpr std::uint32_t head_key = 0xFFFF;
};

std::uint32_t u16_at(std::uint8_t* rdram, gpr a) { return mips::lo32(mips::lhu(rdram, a)); }

// The zones that carry tracks mark the entries their four numbers name.
void mark_zone_tracks(std::uint8_t* rdram, gpr flags) {
    // flags holds one byte for each table entry. Marking is a plain store of 1, so a track named
    // by several zones, or twice by one zone, still counts once.
    const gpr level = mips::lw(rdram, addr(ObjectGrid::address + ObjectGrid::level));
    const gpr list_count = support::checked(routine, level, LevelFile::header_size) + LevelFile::section_count(LevelFile::zones);
    for (std::uint32_t i = 0; i < mips::lo32(mips::lw(rdram, list_count)); ++i) {
        const gpr list = mips::lw(rdram, level + LevelFile::section_table(LevelFile::zones));
        const gpr zone = mips::lw(rdram, support::checked(routine, list + 4 * i, 4));
        // The offset just past the last track number serves as the length, so the check covers
        // each field read from the zone below.
        support::checked(routine, zone, MusicZoneRecord::track(MusicZoneRecord::track_count));
        if ((mips::lo32(mips::lw(rdram, zone + MusicZoneRecord::flags)) & MusicZoneRecord::carries_tracks) == 0) continue;
        for (std::uint32_t s = 0; s < MusicZoneRecord::track_count; ++s) {
            const std::uint32_t n = mips::lo32(mips::lw(rdram, zone + MusicZoneRecord::track(s)));
            // Numbers up to from_record name no table entry and are passed over before names_entry
            // walks the table.
            if (n <= TrackTable::from_record) continue;
            if (!names_entry(rdram, routine, n)) continue;
            // Track numbers start at first_entry_number while the flags start at 0:
            // first_entry_number + 3 marks byte 3. names_entry has already shown that the index
            // lies below the table's count, which is the length of flags.
            mips::sb(rdram, flags + (n - TrackTable::first_entry_number), 1);
        }
    }
}

}  // namespace

// Returns 1 whatever the preload managed to do, including when it got no memory.
void ovl0_func_800E1654(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1654");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, ovl0_func_800E0514, {});
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800E0514(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E0514");
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    // The count without the end mark. It is the length of flags and the bound of each loop over
    // the table below.
    const std::uint32_t n = table_count(rdram, routine);
    const gpr flags = support::call(rdram, ctx, func_800020C0, {n, 0});
    if (!support::allocated(routine, flags, n)) return;
    support::checked(routine, flags, n);
    // Marks are only ever set to 1 and later tested for nonzero, so leftover bytes in the block
    // would load tracks that nobody named.
    support::call(rdram, ctx, memset_guess, {flags, 0, n});
    mark_zone_tracks(rdram, flags);
    const std::int32_t own = own_track_index(rdram, routine);
    // own is -1 when the mission's key matches no entry; without the test the store would land one
    // byte before the block.
    if (own >= 0) mips::sb(rdram, flags + own, 1);
    std::uint32_t marked = 0;
    for (std::uint32_t i = 0; i < n; ++i) marked += mips::lbu(rdram, flags + i) != 0 ? 1 : 0;
    if (marked != 0) {
        // One node more than the marked tracks, for the head: 3 tracks need 4 nodes, 32 bytes.
        const std::uint32_t bytes = (marked + 1) * BankNode::size;
        const gpr nodes = support::call(rdram, ctx, func_800020C0, {bytes, 0});
        if (support::allocated(routine, nodes, bytes)) {
            support::checked(routine, nodes, bytes);
            for (std::uint32_t k = 0; k <= marked; ++k) mips::sh(rdram, nodes + BankNode::size * k + BankNode::index, k);
            mips::sh(rdram, nodes + BankNode::sort_key, BankNode::head_key);
            // The list starts with the head alone, which ends it.
            mips::sh(rdram, nodes + BankNode::next, -1);
            // Node 0 is the head, so tracks take the nodes from 1 up, and used is the number of
            // the next free one.
            std::uint32_t used = 1;
            for (std::uint32_t i = 0; i < n; ++i) {
                if (mips::lbu(rdram, flags + i) == 0) continue;
                const gpr node = nodes + BankNode::size * used;
                const std::uint32_t key = mips::lo32(mips::lbu(rdram, addr(TrackTable::at(i) + TrackTable::load_order)));
                mips::sh(rdram, node + BankNode::sort_key, key);
                mips::sh(rdram, node + BankNode::sound_bank, mips::lhu(rdram, addr(TrackTable::at(i) + TrackTable::sound_bank)));
                // After the last node whose key is not greater; the head's
                // key counts as the lowest.
                gpr after = nodes;
                // Walks the whole list each time. Because a node with an equal key also moves
                // after, a later table entry goes behind earlier ones of the same order. Keys 5,
                // 2, 5 in nodes 1, 2, 3 link as 1, then 2-1, then 2-1-3.
                for (gpr at = nodes;;) {
                    const std::int32_t next = static_cast<std::int16_t>(u16_at(rdram, at + BankNode::next));
                    if (at != nodes && u16_at(rdram, at + BankNode::sort_key) <= key) after = at;
                    if (next < 0) break;
                    at = nodes + BankNode::size * static_cast<std::uint32_t>(next);
                }
                // The new node must take over the old link before its predecessor is pointed at
                // it. The other way round it would link to itself and the walks would not end.
                mips::sh(rdram, node + BankNode::next, mips::lhu(rdram, after + BankNode::next));
                mips::sh(rdram, after + BankNode::next, used);
                ++used;
            }
            // Starts from the head's link, since the head itself carries no bank.
            for (std::int32_t k = static_cast<std::int16_t>(u16_at(rdram, nodes + BankNode::next)); k >= 0;) {
                const gpr node = nodes + BankNode::size * static_cast<std::uint32_t>(k);
                support::call(rdram, ctx, func_8005B368, {mips::lh(rdram, node + BankNode::sound_bank)});
                k = static_cast<std::int16_t>(u16_at(rdram, node + BankNode::next));
            }
            // Runs only after the loop above has handed over each bank. The list order no longer
            // matters here, so the flags are walked in table order.
            for (std::uint32_t i = 0; i < n; ++i) {
                if (mips::lbu(rdram, flags + i) == 0) continue;
                support::call(rdram, ctx, func_8005AFCC,
                              {mips::lw(rdram, addr(main_job_id)), mips::lhu(rdram, addr(TrackTable::at(i) + TrackTable::sequence))});
            }
            support::call(rdram, ctx, func_8000227C, {nodes});
        }
    }
    // Reached also when nothing was marked or the nodes could not be allocated, so flags is handed
    // back on each path that obtained it.
    support::call(rdram, ctx, func_8000227C, {flags});
}
