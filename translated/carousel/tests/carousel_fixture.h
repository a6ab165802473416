#pragma once
// The carousel's tests on the front end's harness: overlay 1 bound as
// load_overlay leaves it, the game heap made over a piece of RDRAM, the
// ease and blend constants planted, and the scene's state, tables and
// constants planted directly by each test.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/game_data.h"
#include "carousel/carousel.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "records/carousel.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/menu_support.h"

namespace carousel_test {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
using Vec = std::array<float, 3>;

inline constexpr std::uint32_t heap_start = 0x80400000u, heap_end = 0x80480000u;

// Base: the RDRAM fixture, or the sound fixture's game threads for the
// tests that run the audio routines on started audio.
template <class Base>
class CarouselTestOn : public translated::testing::FrontendHarnessOn<Base> {
    using Harness = translated::testing::FrontendHarnessOn<Base>;

protected:
    using Base::call;
    using Base::rdram;
    using Base::read_float;
    using Base::read_u16;
    using Base::read_u32;
    using Base::read_u8;
    using Base::set_args;
    using Base::v0;
    using Base::write_cstring;
    using Base::write_double;
    using Base::write_float;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;
    using Harness::bind;
    using Harness::stand_ins;

    void SetUp() override {
        // The caption cross-fade of the menu texts is not written yet.
        stand_ins.add({.name = "cross_fade", .vram = caption_cross_fade_routine, .v0 = {1}});
        if constexpr (std::is_same_v<Base, vantor::testing::RdramTest>) {
            Harness::SetUp();
            bind();
        } else {
            // Game threads: the table is made before their set-up binds
            // routines by address, and the stand-ins answer again after it.
            this->install_binder(1);
            Harness::SetUp();
            this->bind_main_again();
            write_u32(current_overlay, 1);
        }
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(PathData::ease_clamp, 1.0f, "the ease's end"),
                                           float_datum(PathData::ease_knee, 0.5f, "the ease's middle"),
                                           float_datum(PathData::ease_end, 1.0f, "the ease's end value"),
                                           float_datum(PathData::blend_unit, 1.0f, "one")});
    }

    // The routine at `vram` as overlay 1 holds it, called through the lookup.
    std::uint32_t call_at(std::uint32_t vram, std::initializer_list<std::uint32_t> args = {}) {
        GeneratedFunction* fn = vantor::get_function(vram);
        EXPECT_NE(fn, nullptr) << std::hex << vram;
        set_args(args);
        call(fn);
        return v0();
    }

    // The scene's controller with `word` newly pressed, as the frame reads it.
    void press(std::uint32_t word) { write_u32(PadButtonWords::pressed, word); }

    void put_vec(std::uint32_t at, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) write_float(at + 4 * i, v[i]);
    }
    Vec vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

using CarouselTest = CarouselTestOn<vantor::testing::RdramTest>;

}  // namespace carousel_test
