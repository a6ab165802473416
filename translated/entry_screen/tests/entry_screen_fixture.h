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
#include "menu_support/menu_support.h"
#include "records/entry_screen.h"
#include "records/menu_support.h"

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

    // A draw list of its own, far from the screen's state: a header and
    // its entries, read back by value.
    static constexpr std::uint32_t list_at = 0x80600000u;
    static constexpr std::uint32_t list_capacity = 64;
    void plant_list() {
        write_u32(list_at + SortedElementList::entries, list_at + 0x100);
        write_u16(list_at + SortedElementList::count, 0);
        write_u16(list_at + SortedElementList::capacity, list_capacity);
        write_u32(EntryScreen::draw_list, list_at);
    }
    // The shown byte of the list's entry for value; -1 when it has none.
    int shown(std::uint32_t value) const {
        const std::uint32_t entries = read_u32(list_at + SortedElementList::entries);
        for (std::uint32_t k = 0; k < read_u16(list_at + SortedElementList::count); ++k) {
            const std::uint32_t at = entries + SortedElementEntry::size * k;
            if (read_u32(at + SortedElementEntry::value) == value) return read_u8(at + SortedElementEntry::on);
        }
        return -1;
    }
    void enter(std::uint32_t value, std::uint32_t priority) {
        set_args({list_at, value, priority});
        call(func_80058CC0);
    }

    // Fills a range with one byte, so that a byte left unwritten shows.
    void poison(std::uint32_t at, std::uint32_t size, std::uint8_t b = 0xA5) {
        for (std::uint32_t i = 0; i < size; ++i) write_u8(at + i, b);
    }
};

}  // namespace entry_screen_test
