/*
 * Drives the game's animation routines from C++: the wrappers go through run, which sets the
 * arguments, calls the function and hands back v0. The usual path is load_set, then
 * create_from_array or create_from_tree for a slot handle, enable, a seek, evaluate, and last a
 * read of the outcome through track_state or matrix. Helpers and game code meet in the bench's
 * memory, so positions are 32-bit game addresses and not host pointers. SetUp plants the game data
 * before it calls reset, and TearDown frees the slots before the base class tears down.
 */
#pragma once
// Part trees of ModelNode records, the game data the animation routines
// read, and the calls of the slot and sampling
// routines on the missions bench (heap checked after every test, scratch
// poisoned).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "aesk_testing/translated/anim_set_writer.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "animation/animation.h"
#include "records/addresses.h"
#include "records/animation.h"
#include "records/model_mesh.h"

namespace animation_test {

using namespace translated::records;
using translated::testing::AnimationKeys;
using translated::testing::plain_track;
using translated::testing::Quat;
using translated::testing::SetFile;
using translated::testing::SetKeys;
using translated::testing::standard_set;
using translated::testing::TrackKeys;
using translated::testing::Vec3;

class AnimationTest : public translated::testing::MissionTest {
public:
    static constexpr float frames_per_unit = translated::testing::AnimationData::frames_per_unit;
    static constexpr float first_duration = translated::testing::AnimationData::first_duration;
    // The areas start 0x20000 bytes apart, so a set file or part tree longer than 128 KiB would
    // run into the area after it.
    static constexpr std::uint32_t set_at = 0x80600000u;
    static constexpr std::uint32_t second_set_at = 0x80620000u;
    static constexpr std::uint32_t parts_at = 0x80640000u;  // ModelNode records
    static constexpr std::uint32_t matrices_at = 0x80660000u;

protected:
    void SetUp() override {
        MissionTest::SetUp();
        translated::testing::plant(rdram, translated::testing::animation_game_data());
        reset();
    }
    void TearDown() override {
        // What a test left in use goes back before the heap is checked.
        for (std::uint32_t h = 1; h <= AnimSlot::count; ++h)
            if (read_u8(AnimSlot::at(h) + AnimSlot::in_use) != 0) free_slot(h);
        MissionTest::TearDown();
    }

    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call_game(fn);
        return v0();
    }
    void reset() { run(func_8007A2B0, {}); }
    // Writes the set's file at `at` and relocates it.
    std::uint32_t load_set(const SetKeys& keys, std::uint32_t at = set_at, bool relocate = true) {
        // The default address is the same on each call: a second set loaded without an address of
        // its own overwrites the first. Free the slot made from the first set before that, or pass
        // second_set_at.
        write_bytes(at, SetFile(keys).bytes());
        if (relocate) run(func_8007A610, {at});
        return at;
    }
    std::uint32_t create_from_tree(std::uint32_t root, std::uint32_t set) { return run(func_8007A540, {root, set}); }
    std::uint32_t create_from_array(std::uint32_t array, std::uint32_t set, std::uint32_t parts) {
        return run(func_8007A310, {array, set, parts});
    }
    void free_slot(std::uint32_t h) { run(func_8007A73C, {h}); }
    std::uint32_t enable(std::uint32_t h, std::uint32_t k) { return run(func_8007A858, {h, k}); }
    void disable(std::uint32_t handle) { run(func_8007A8E0, {handle}); }
    // Floats travel as their bit pattern in an integer argument; a plain conversion would pass
    // 2.0f as the integer 2 and not as 0x40000000.
    void set_duration(std::uint32_t h, float d) { run(func_8007AC98, {h, std::bit_cast<std::uint32_t>(d)}); }
    void seek(std::uint32_t h, std::uint32_t k, float u) { run(rspbootTextEnd, {h, k, std::bit_cast<std::uint32_t>(u)}); }
    void seek_clamped(std::uint32_t handle, float t) { run(func_8007A958, {handle, std::bit_cast<std::uint32_t>(t)}); }
    void seek_slot(std::uint32_t h, float t) { run(func_8007AA48, {h, std::bit_cast<std::uint32_t>(t)}); }
    void evaluate(std::uint32_t h) { run(func_8007AEA8, {h}); }

    // A part array of `count` matrices for slots made from an array.
    std::uint32_t matrix_array(std::uint32_t count, std::uint32_t at = matrices_at) {
        // The pointers follow the matrices directly: with count 2 the matrices lie at +0 and +48
        // and their pointers at +96 and +100.
        const std::uint32_t array = at + 48 * count;
        for (std::uint32_t j = 0; j < count; ++j) write_u32(array + 4 * j, at + 48 * j);
        return array;
    }
    // Part i of a tree at parts_at, with its links (indexes, -1 = none).
    std::uint32_t part(int i) const { return parts_at + ModelNode::size * static_cast<std::uint32_t>(i); }
    void link(int i, int child, int next) {
        // A negative index is stored as address 0, which ends the chain; index 0 is a real part,
        // the one at parts_at.
        write_u32(part(i) + ModelNode::first_child, child < 0 ? 0 : part(child));
        write_u32(part(i) + ModelNode::next, next < 0 ? 0 : part(next));
    }

    std::uint32_t slot_field(std::uint32_t h, std::uint32_t field) const { return read_u32(AnimSlot::at(h) + field); }
    // k has to be below the number of animations in the set, as the sum is not checked against it.
    std::uint32_t state(std::uint32_t h, std::uint32_t k) const { return slot_field(h, AnimSlot::states) + AnimState::size * k; }
    std::uint8_t flags(std::uint32_t h, std::uint32_t k) const { return read_u8(state(h, k) + AnimState::flags); }
    struct Sampled {
        std::int32_t key;
        float fraction;
    };
    Sampled track_state(std::uint32_t h, std::uint32_t k, std::uint32_t j) const {
        // Two pointers are followed, slot to animation states and state to track states; the
        // record read there holds the key as a signed word and the fraction as a float 4 bytes on.
        const std::uint32_t at = read_u32(state(h, k) + AnimState::tracks) + TrackState::size * j;
        return {static_cast<std::int32_t>(read_u32(at)), read_float(at + 4)};
    }
    std::array<float, 12> matrix(std::uint32_t at) const {
        std::array<float, 12> m;
        for (int i = 0; i < 12; ++i) m[i] = read_float(at + 4 * i);
        return m;
    }
};

}  // namespace animation_test
