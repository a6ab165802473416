#pragma once
// The common body of the graphics set-up called as the set-up entries call
// it, on whichever fixture a test needs (plain RDRAM or game threads with a
// cartridge): a 320x240 screen, texture memory of 32 KB, a display-list pool
// of the given size.
#include <cstdint>

#include "display_list/display_list.h"

namespace display_list_test {

template <class Base>
class CommonSetUpOn : public Base {
protected:
    static constexpr std::uint32_t pool = 0x80600000u;
    static constexpr std::uint32_t areas = 0x80610000u;
    static constexpr std::uint32_t texture_first = 0x80620000u;
    static constexpr std::uint32_t texture_bytes = 0x8000u;

    // func_80011DB8's answer.
    std::uint32_t set_up(std::uint32_t pool_size, std::uint32_t flags = 0, std::uint32_t slots = 8) {
        this->write_words(areas, {0x80630000u, 0x80640000u});
        this->set_args({320, 240, 8, 6});
        const std::uint32_t list[] = {16, 0x80650000u, 0x80660000u, pool,  pool_size, areas, texture_first,
                                      texture_bytes, 0x80670000u, 0x1000, flags, 2, slots, 12};
        for (std::uint32_t i = 0; i < 14; ++i) this->set_stack_arg(i, list[i]);
        this->call(func_80011DB8);
        return this->v0();
    }
};

}  // namespace display_list_test
