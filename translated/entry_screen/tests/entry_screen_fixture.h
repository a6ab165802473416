#pragma once
// The entry screen's tests on the front end's harness: overlay 1 bound as
// load_overlay leaves it, every routine called at its address through the
// lookup. The screen's image constants are planted with values apart from
// each other, so that a constant read at the wrong address shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/game_data.h"
#include "entry_screen/entry_screen.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/addresses.h"
#include "records/entry_screen.h"

namespace entry_screen_test {

using namespace translated::records;

class EntryScreenTest : public translated::testing::FrontendHarness {
protected:
    void SetUp() override {
        translated::testing::FrontendHarness::SetUp();
        bind();
    }

    // The routine at `vram` as overlay 1 holds it, called through the lookup.
    std::uint32_t call_at(std::uint32_t vram, std::initializer_list<std::uint32_t> args) {
        GeneratedFunction* fn = vantor::get_function(vram);
        EXPECT_NE(fn, nullptr);
        set_args(args);
        call(fn);
        return v0();
    }

    float read_float_at(std::uint32_t at) const { return read_float(at); }
};

}  // namespace entry_screen_test
