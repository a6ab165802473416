#pragma once
// What the tests of the game's graphics share: a block pool threaded as the
// graphics set-up threads it, cached texture-load lists planted in RDRAM, and
// the list checker, which walks a display list as the microcode reads it and
// accounts for every block of the pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/fixture_memory.h"
#include "aesk_testing/translated/frame_cycle_values.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/view_game_data.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "display_list/display_list.h"
#include "records/addresses.h"
#include "records/display_list_commands.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/scheduler_message.h"

namespace display_list_test {

using namespace translated::records;
namespace cmd = translated::records::commands;

// The frame cycle's game-image figures as the tests plant them.
using translated::testing::frame_period;
using translated::testing::held_frames;
using translated::testing::held_single;
using translated::testing::period_divisor;
using translated::testing::ticks_per_second;
inline constexpr const std::uint32_t (&framebuffers)[2] = translated::testing::fixture_memory::framebuffers;
inline constexpr std::uint32_t matrix_areas[2] = {0x80500000u, 0x80502000u};

// The game image's constants: the unsigned conversions' corrections,
// the scales and the frame period.
inline std::vector<translated::testing::GameDatum> frame_game_data() { return translated::testing::frame_cycle_values(); }

// One command as the checker found it: where it lies and all its words.
struct Command {
    std::uint32_t address;
    std::vector<std::uint32_t> words;
    std::uint32_t opcode() const { return words[0] >> 24; }
    cmd::Words first_two() const { return {words[0], words.size() > 1 ? words[1] : 0}; }
};

// On the runtime's game threads, for the routines that wait on queues; the
// others are called from the test thread. Over any game-thread fixture, so
// that a fixture with a cartridge can run the frame cycle too.
template <class Base>
class DisplayListTestOn : public Base {
protected:
    using Base::call;
    using Base::rdram;
    using Base::read_u16;
    using Base::read_u32;
    using Base::write_bytes;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;
    using Base::write_words;

    // The pool's place: well away from the fixed records the tests plant, the
    // game threads' records, queues and stacks, and a cartridge fixture's heap.
    static constexpr std::uint32_t pool_first = translated::testing::fixture_memory::block_pool_first;

    // n blocks from pool_first, linked in address order, all on the free
    // list; every chain of both parities empty; the slot words at parity 0.
    void thread_pool(std::uint32_t n) {
        ASSERT_LE(DisplayListBlock::size * n, translated::testing::fixture_memory::block_pool_end - pool_first)
            << n << " blocks do not fit the pool's place";
        pool_count = n;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t b = block(i);
            write_u32(b + DisplayListBlock::next, i + 1 < n ? b + DisplayListBlock::size : 0);
            write_u32(b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
        }
        write_u32(free_blocks, n > 0 ? pool_first : 0);
        for (std::uint32_t heads : chain_heads()) {
            write_u32(heads, 0);
            write_u32(heads + 4, 0);
        }
        set_parity(0);
    }

    static constexpr std::uint32_t block(std::uint32_t i) { return pool_first + DisplayListBlock::size * i; }

    void set_parity(std::uint32_t parity) {
        write_u8(RenderState::at(RenderState::frame_parity), static_cast<std::uint8_t>(parity));
        call(func_80008020);
    }

    // The head words of the five chains, parity 0's (parity 1's follow each).
    static std::vector<std::uint32_t> chain_heads() {
        return {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_c_heads, dl_side_d_heads};
    }

    // Blocks along next from `first`, checking that each back link names the
    // block before (the first's previous is 0). Stops after the pool size.
    std::vector<std::uint32_t> chain_of(std::uint32_t first) const {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        for (std::uint32_t b = first; b != 0 && out.size() <= pool_count; b = read_u32(b + DisplayListBlock::next)) {
            EXPECT_EQ(read_u32(b + DisplayListBlock::previous), previous) << "back link of block " << std::hex << b;
            out.push_back(b);
            previous = b;
        }
        return out;
    }

    std::vector<std::uint32_t> free_list() const { return chain_of(read_u32(free_blocks)); }

    cmd::Words read_words_at(std::uint32_t address) const { return {read_u32(address), read_u32(address + 4)}; }

    // The texture-load cache: `lists` head words at heads_array, entries
    // taken from entry_area; each entry is {age, block chain}.
    struct Entry {
        std::uint16_t age;
        std::uint32_t block;
    };
    static constexpr std::uint32_t heads_array = 0x80180000u;
    static constexpr std::uint32_t entry_area = 0x80181000u;

    std::uint32_t plant_load_cache(const std::vector<std::vector<Entry>>& lists) {
        write_u16(texture_image_count, static_cast<std::uint16_t>(lists.size()));
        write_u32(load_cache_heads, heads_array);
        std::uint32_t next_entry = entry_area;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            std::uint32_t previous = 0;
            write_u32(heads_array + 4 * static_cast<std::uint32_t>(i), 0);
            for (const Entry& e : lists[i]) {
                const std::uint32_t entry = next_entry;
                next_entry += TextureLoadCacheEntry::size;
                write_u32(entry + TextureLoadCacheEntry::next, 0);
                write_u32(entry + TextureLoadCacheEntry::previous, previous);
                write_u16(entry + TextureLoadCacheEntry::age, e.age);
                write_u16(entry + TextureLoadCacheEntry::record, static_cast<std::uint16_t>(i));
                write_u32(entry + TextureLoadCacheEntry::block, e.block);
                if (previous == 0) {
                    write_u32(heads_array + 4 * static_cast<std::uint32_t>(i), entry);
                } else {
                    write_u32(previous + TextureLoadCacheEntry::next, entry);
                }
                previous = entry;
            }
        }
        return next_entry;
    }

    static constexpr std::uint32_t entry_address(std::uint32_t n) { return entry_area + TextureLoadCacheEntry::size * n; }

    // Entries of list i from its head, checking their back links.
    std::vector<std::uint32_t> cache_list(std::uint32_t i) const {
        return entries_from(read_u32(read_u32(load_cache_heads) + 4 * i));
    }
    std::vector<std::uint32_t> entries_from(std::uint32_t first) const {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        for (std::uint32_t e = first; e != 0 && out.size() < 4096; e = read_u32(e + TextureLoadCacheEntry::next)) {
            EXPECT_EQ(read_u32(e + TextureLoadCacheEntry::previous), previous) << "back link of entry " << std::hex << e;
            out.push_back(e);
            previous = e;
        }
        return out;
    }

    // The frame cycle's records as the graphics set-up leaves them, with
    // no frame submitted yet, and the image's figures.
    void plant_frame_cycle() {
        write_bytes(RenderState::address, std::vector<std::uint8_t>(0x100, 0));
        write_bytes(FramebufferRing::address, std::vector<std::uint8_t>(0x40, 0));
        thread_pool(64);
        write_u32(RenderState::at(RenderState::width), 320);
        write_u32(RenderState::at(RenderState::height), 240);
        write_u16(RenderState::at(RenderState::bits_per_pixel), 16);
        write_u32(RenderState::at(RenderState::matrix_areas), matrix_areas[0]);
        write_u32(RenderState::at(RenderState::matrix_areas) + 4, matrix_areas[1]);
        write_u32(RenderState::at(RenderState::statistics_mark), 0xFFFFFFFFu);
        write_u32(RenderState::at(RenderState::previous_retrace), 0xFFFFFFFFu);
        for (std::uint32_t i = 0; i < 2; ++i) {
            write_u32(FramebufferRing::at(FramebufferRing::framebuffers + 4 * i), framebuffers[i]);
            write_u8(FramebufferRing::at(FramebufferRing::states + i), slot_free);
        }
        write_u8(FramebufferRing::at(FramebufferRing::slot_count), 2);
        write_u8(FramebufferRing::at(FramebufferRing::frame_interval), 1);
        write_u32(FramebufferRing::at(FramebufferRing::flip_ticks), 0xFFFFFFFFu);
        write_words(ring_lock_queue, {0, 0, 1, 0, 1, ring_lock_buffer});
        empty_queue(retrace_notify_queue, retrace_notify_buffer, 1);
        empty_queue(scheduler_queue, scheduler_buffer, 8);
        empty_queue(gfx_done_queue, gfx_done_buffer, 1);
        empty_queue(dp_done_queue, dp_done_buffer, 1);
        write_u32(gfx_ucode_text, 0x80080000u);
        write_u32(gfx_ucode_data, 0x80088000u);
        plant_frame_data();
    }

    void empty_queue(std::uint32_t queue, std::uint32_t buffer, std::uint32_t capacity) {
        write_words(queue, {0, 0, 0, 0, capacity, buffer});
    }
    // A queue that already holds one message, as the scheduler or the DP
    // thread leave it.
    void owed(std::uint32_t queue, std::uint32_t buffer) { write_words(queue, {0, 0, 1, 0, 1, buffer}); }

    void plant_frame_data() {
        translated::testing::plant(rdram, frame_game_data());
        write_u8(tv_index, 0);  // the console's TV type, as the OS leaves it
    }

    // ---- game-image data ---------------------------------------------------------------

    // Plausible image data at its addresses: the two render-mode tables
    // (entry i carries i in bits 24-29 of its second word; every entry has
    // bits 6 and 13 set, which the masks clear), the blend-word tables and
    // the render-state floats.
    static std::vector<translated::testing::GameDatum> render_state_game_data() {
        using translated::testing::add_words;
        using translated::testing::float_datum;
        std::vector<translated::testing::GameDatum> data;
        for (std::uint32_t i = 0; i < RenderModeTable::entries; ++i) {
            const std::uint32_t e = RenderModeTable::entry_size * i;
            add_words(data, RenderModeTable::first + e, {0x00442078u, i << 24 | 0x00100000u},
                      "first render-mode table: entry i in bits 24-29, bits 6 and 13 for the masks to clear");
            add_words(data, RenderModeTable::second + e, {0x00552048u, i << 24 | 0x00002000u},
                      "second render-mode table: entry i in bits 24-29, bits 6 and 13 for the masks to clear");
        }
        for (std::uint32_t i = 0; i < 4; ++i) {
            add_words(data, RenderStateData::blend_words_a + 4 * i, {0x40u << i}, "blend words a: one bit each");
            add_words(data, RenderStateData::blend_words_b + 4 * i, {0x1000u + i}, "blend words b: counted");
        }
        data.push_back(float_datum(RenderStateData::aspect_scale, 1.3333334f, "4:3"));
        data.push_back(float_datum(RenderStateData::fog_near, 996.0f, "the fog's near end"));
        data.push_back(float_datum(RenderStateData::fog_far, 1000.0f, "the fog's far end"));
        data.push_back(float_datum(RenderStateData::fog_distance_scale, 500.0f, "the fog's distance scale"));
        return data;
    }
    void plant_game_data() { translated::testing::plant(rdram, render_state_game_data()); }

    // The game image's constants of the 3D view; the scissor's scale at the
    // screen's edge differs from the others, so that a row shows which one
    // applied.
    void plant_view_data() { translated::testing::plant_view_game_data(rdram, 2.0f); }

    // ---- the list checker ---------------------------------------------------------

    bool in_pool(std::uint32_t address) const {
        return address >= pool_first && address < pool_first + DisplayListBlock::size * pool_count;
    }
    std::uint32_t block_of(std::uint32_t address) const {
        return pool_first + (address - pool_first) / DisplayListBlock::size * DisplayListBlock::size;
    }

    // The commands of the list named by `reference`, in the order the
    // microcode runs them: links are followed (and not returned), jumps are
    // returned and followed, calls are returned and their lists checked in
    // turn. Fails the test on a link anywhere but the last slot of a pool
    // block (or before it where the next command would not have fitted), a
    // command that reaches into the link slot, a call or jump outside RDRAM,
    // or a list that never ends.
    std::vector<Command> walk_list(std::uint32_t reference, int depth = 0) const {
        std::vector<Command> out;
        if (depth > 8) {
            ADD_FAILURE() << "calls nested deeper than 8 at reference " << std::hex << reference;
            return out;
        }
        if (!mips::in_rdram(mips::addr(reference + 8), 8)) {
            ADD_FAILURE() << "list reference outside RDRAM: " << std::hex << reference;
            return out;
        }
        std::uint32_t at = reference + 8;
        std::uint32_t forced_link_room = 0;  // bytes the command after a short link must need
        for (std::size_t steps = 0; steps < (1u << 20); ++steps) {
            const std::uint32_t w0 = read_u32(at);
            const std::uint32_t size = cmd::command_size(w0);
            const bool pooled = in_pool(at);
            const std::uint32_t block_end = pooled ? block_of(at) + DisplayListBlock::end : 0;
            if (forced_link_room != 0) {
                if (size <= forced_link_room) {
                    ADD_FAILURE() << "a link before the last slot where the next command (" << size
                                  << " bytes) would have fitted, before " << std::hex << at;
                }
                forced_link_room = 0;
            }
            if (cmd::opcode(w0) == cmd::op_link) {
                if (!pooled) {
                    ADD_FAILURE() << "a link outside the block pool at " << std::hex << at;
                    return out;
                }
                if (at != block_end) forced_link_room = block_end - at;
                const std::uint32_t next = read_u32(block_of(at) + DisplayListBlock::next);
                if (!in_pool(next) || block_of(next) != next) {
                    ADD_FAILURE() << "a link at " << std::hex << at << " into " << next << ", not a block of the pool";
                    return out;
                }
                at = next + DisplayListBlock::data;
                continue;
            }
            if (pooled && at + size > block_end) {
                ADD_FAILURE() << "a command of " << size << " bytes at " << std::hex << at
                              << " reaches into the link slot at " << block_end;
                return out;
            }
            Command c{at, {}};
            for (std::uint32_t i = 0; i < size / 4; ++i) c.words.push_back(read_u32(at + 4 * i));
            out.push_back(c);
            const std::uint32_t op = cmd::opcode(w0);
            if (op == cmd::op_end) return out;
            if (op == cmd::op_call || op == cmd::op_jump) {
                const std::uint32_t target = c.words[1];
                if (!mips::in_rdram(mips::addr(target + 8), 8)) {
                    ADD_FAILURE() << (op == cmd::op_call ? "a call" : "a jump") << " outside RDRAM at " << std::hex << at
                                  << ": " << target;
                    return out;
                }
                if (op == cmd::op_jump) {
                    at = target + 8;
                    continue;
                }
                walk_list(target, depth + 1);
            }
            at += size;
        }
        ADD_FAILURE() << "list at " << std::hex << reference << " does not end";
        return out;
    }

    // Every block of the pool in exactly one place: the free list, a chain of
    // either parity, a cached texture-load list, a deferred record or one of
    // the `extra` chains the test names (a mesh's kept lists).
    void expect_every_block_accounted(const std::vector<std::uint32_t>& extra = {}) const {
        std::map<std::uint32_t, std::vector<std::string>> places;
        auto note = [&](std::uint32_t first, const std::string& where) {
            for (std::uint32_t b : chain_of(first)) places[b].push_back(where);
        };
        note(read_u32(free_blocks), "the free list");
        for (std::uint32_t heads : chain_heads()) {
            for (std::uint32_t p = 0; p < 2; ++p) note(read_u32(heads + 4 * p), "chain " + hex(heads + 4 * p));
        }
        const std::uint32_t lists = read_u16(texture_image_count);
        for (std::uint32_t i = 0; i < lists && read_u32(load_cache_heads) != 0; ++i) {
            for (std::uint32_t e : cache_list(i)) note(read_u32(e + TextureLoadCacheEntry::block), "cached list " + hex(e));
        }
        const std::uint32_t deferred = read_u16(DeferredRelease::count);
        for (std::uint32_t k = 0; k < deferred && k < DeferredRelease::capacity; ++k) {
            for (std::uint32_t w = 0; w < DeferredRelease::words; ++w) {
                note(read_u32(DeferredRelease::at(k) + 4 * w), "deferred record " + std::to_string(k));
            }
        }
        for (std::uint32_t first : extra) note(first, "a kept chain " + hex(first));
        for (std::uint32_t i = 0; i < pool_count; ++i) {
            auto it = places.find(block(i));
            if (it == places.end()) {
                ADD_FAILURE() << "block " << hex(block(i)) << " is nowhere";
            } else if (it->second.size() != 1) {
                std::string where;
                for (const std::string& w : it->second) where += " " + w + ";";
                ADD_FAILURE() << "block " << hex(block(i)) << " is in several places:" << where;
            }
        }
        for (const auto& [b, where] : places) {
            if (!in_pool(b) || block_of(b) != b) ADD_FAILURE() << hex(b) << " in " << where[0] << " is not a block of the pool";
        }
    }

    static std::string hex(std::uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08X", v);
        return text;
    }

    std::uint32_t pool_count = 0;
};

using DisplayListTest = DisplayListTestOn<veskor::testing::GameThreadTest>;

}  // namespace display_list_test
