#pragma once
// The shared routines' tests on the front end's harness: overlay 1 bound as
// load_overlay leaves it, every routine called at its address through the
// lookup, the matrix routines' constants and the game's sine and cosine
// planted, and the grade table as the loader leaves it (a heap block's
// header before the file's bytes), written by the test's grade file writer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "frontend_shared/frontend_shared.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/heap_block.h"
#include "records/math_constants.h"

namespace frontend_shared_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

// One grade's thresholds as the grade file holds them.
struct GradeEntry {
    float limit = 0.0f;
    std::uint16_t minimum_destroyed = 0;
    std::uint8_t minimum_percentage = 0, minimum_script_value = 0, minimum_items = 0;
};

// The bytes the routines never read, set apart so that a read of one shows.
inline constexpr std::uint8_t unread_byte = 0xEE;

// The grade file: 12-byte big-endian entries, three per index (grades 1, 2, 3).
inline Bytes grade_file(const std::vector<GradeEntry>& entries) {
    Bytes out;
    for (const GradeEntry& e : entries) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(e.limit);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
        out.push_back(static_cast<std::uint8_t>(e.minimum_destroyed >> 8));
        out.push_back(static_cast<std::uint8_t>(e.minimum_destroyed));
        out.insert(out.end(), {unread_byte, e.minimum_percentage, unread_byte, e.minimum_script_value, unread_byte,
                               e.minimum_items});
    }
    return out;
}

// The thresholds of one grade as the comparison takes them.
struct Thresholds {
    std::uint32_t limit = 0;
    std::uint16_t minimum_destroyed = 0;
    std::uint8_t minimum_percentage = 0, minimum_script_value = 0, minimum_items = 0;
    bool operator==(const Thresholds&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Thresholds& t) {
    return o << "{" << t.limit << ", " << t.minimum_destroyed << ", " << int{t.minimum_percentage} << ", "
             << int{t.minimum_script_value} << ", " << int{t.minimum_items} << "}";
}

// What a play-through achieved, as the progress record's statistics hold it.
struct Stats {
    std::uint32_t elapsed = 0, shots = 0, hits = 0;
    std::uint16_t destroyed = 0;
    std::uint8_t script_value = 0, items = 0;
};

// Plants the statistics in the progress record, where the screens find them.
inline void plant_stats(std::uint8_t* rdram, const Stats& s) {
    using M = MissionStatistics;
    const auto at = [](std::uint32_t field) { return mips::addr(mission_statistics_record + field); };
    mips::store_u32(rdram, at(M::elapsed_whole), s.elapsed);
    mips::store_u32(rdram, at(M::shot_count), s.shots);
    mips::store_u32(rdram, at(M::hit_count), s.hits);
    mips::sh(rdram, at(M::side1_destroyed_count), s.destroyed);
    mips::sb(rdram, at(M::script_value), s.script_value);
    mips::sb(rdram, at(M::items_collected), s.items);
}

// The image's multipliers, apart from each other and from 1.
inline constexpr float grade_multiplier = 30.0f, threshold_multiplier = 60.0f;

class SharedRoutinesTest : public translated::testing::FrontendHarness {
protected:
    static constexpr std::uint32_t table_at = 0x80300010u;

    void SetUp() override {
        translated::testing::FrontendHarness::SetUp();
        bind();
        using translated::testing::float_datum;
        translated::testing::plant_trig_game_data(rdram);
        // The turns are held to the host's sinf and cosf: a series fitted
        // over the reduced range (within 5e-9 of the sine) in place of the
        // Taylor terms, whose error near a quarter turn is 4e-6.
        for (const auto& k : {cosine_constants, sine_constants}) {
            using translated::testing::double_datum;
            translated::testing::plant(rdram, {double_datum(k.p1, -0.1666665709545912, "a fitted sine series' x^3"),
                                               double_datum(k.p2, 0.008333017271367682, "its x^5"),
                                               double_datum(k.p3, -0.0001980661399290773, "its x^7"),
                                               double_datum(k.p4, 2.60005248187162e-06, "its x^9")});
        }
        translated::testing::plant(
            rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                    float_datum(apply_rotation_constants[2].degrees_to_radians, static_cast<float>(M_PI / 180),
                                "turns about Z in degrees"),
                    float_datum(apply_rotation_constants[2].diagonal_one, 1.0f, "the Z axis's own one"),
                    float_datum(apply_quaternion_constants.numerator, 2.0f, "2 over the squared norm"),
                    float_datum(apply_quaternion_constants.diagonal_one, 1.0f, "the rotation's diagonal one"),
                    float_datum(GradeData::grade_multiplier, grade_multiplier, "the limit's scale when grading"),
                    float_datum(GradeData::threshold_multiplier, threshold_multiplier,
                                "the limit's scale when showing thresholds")});
    }

    // The routine at `vram` as overlay 1 holds it, called through the lookup.
    std::uint32_t call_at(std::uint32_t vram, std::initializer_list<std::uint32_t> args,
                          std::initializer_list<std::uint32_t> stack = {}) {
        GeneratedFunction* fn = vantor::get_function(vram);
        EXPECT_NE(fn, nullptr);
        set_args(args);
        std::size_t i = 0;
        for (std::uint32_t w : stack) set_stack_arg(i++, w);
        call(fn);
        return v0();
    }

    // The table as the loader leaves it: the block's header gives its body's
    // size, rounded up to the heap's 16 bytes.
    void plant_table(const Bytes& file) {
        write_u32(table_at - HeapBlock::header_size + HeapBlock::size,
                  static_cast<std::uint32_t>((file.size() + 15) & ~std::size_t{15}));
        write_bytes(table_at, file);
        write_u32(grade_table_block, table_at);
    }

    void plant_stats(const Stats& s) { frontend_shared_test::plant_stats(rdram, s); }

    // The threshold record as the routines fill it.
    Thresholds thresholds() const {
        using T = GradeThresholdRecord;
        return {read_u32(T::address + T::limit), read_u16(T::address + T::minimum_destroyed),
                read_u8(T::address + T::minimum_percentage), read_u8(T::address + T::minimum_script_value),
                read_u8(T::address + T::minimum_items)};
    }
    std::uint32_t threshold_limit() const { return read_u32(GradeThresholdRecord::address + GradeThresholdRecord::limit); }
};

}  // namespace frontend_shared_test
