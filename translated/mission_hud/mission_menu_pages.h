#pragma once
// What the mission menu's logic and drawing both read of a page: its
// entries (game data a mod can change, so every read is bounded), the word
// each option flag toggles and the byte each level slider moves.
#include <cstdint>

#include "common/routine_support.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_hud.h"

namespace translated::mission_hud {

using mips::gpr;

// The floats both halves read and write: of records, of the game image,
// and a float passed as its bits.
inline float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
inline void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
inline float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
inline gpr fb(float v) { return support::float_gpr(v); }

struct MenuEntry {
    gpr at = 0;
    std::uint32_t flags = 0;
    std::int32_t label = 0, parameter = 0;
    bool has(std::uint32_t bits) const { return (flags & bits) != 0; }
};

// The entries of one page, walked up to the end marker; an entry outside
// RDRAM (a page without its end marker runs into one) stops naming the
// routine.
class MenuPage {
public:
    MenuPage(std::uint8_t* rdram, const char* routine, std::uint32_t page)
        : rdram_(rdram), routine_(routine), first_(mips::addr(records::HudMenuPages::at(page))) {}

    // The entry at position i, or flags end_flags past the end.
    MenuEntry entry(gpr at) const {
        using E = records::HudMenuEntry;
        support::checked(routine_, at, E::size);
        MenuEntry e;
        e.at = at;
        e.flags = mips::lhu(rdram_, at + E::flags);
        e.label = static_cast<std::int16_t>(mips::lhu(rdram_, at + E::label));
        e.parameter = static_cast<std::int16_t>(mips::lhu(rdram_, at + E::parameter));
        return e;
    }
    template <class Visit>  // Visit(const MenuEntry&) -> bool: false stops the walk
    void walk(Visit visit) const {
        for (gpr at = first_;; at = mips::addu(at, records::HudMenuEntry::size)) {
            const MenuEntry e = entry(at);
            if (e.flags == records::HudMenuEntry::end_flags || !visit(e)) return;
        }
    }
    gpr first() const { return first_; }

private:
    std::uint8_t* rdram_;
    const char* routine_;
    gpr first_;
};

// The word an option entry's flag toggles (the first of toggle_option,
// toggle_mode, toggle_state that it has), for the player's unlock word at
// player.
inline std::uint32_t option_word(const char* routine, const MenuEntry& e, std::int32_t player) {
    using E = records::HudMenuEntry;
    if (e.has(E::toggle_option)) {
        const gpr at = mips::addu(mips::addr(records::CameraGlobals::option_words), 4 * player);
        return mips::lo32(support::checked(routine, at, 4));
    }
    if (e.has(E::toggle_mode)) return records::GameProgress::address + records::GameProgress::flags;
    return records::mission_flags;
}

// The bit an entry's parameter names: the shift's low five bits, as the
// console shifts.
inline std::uint32_t option_bit(std::int32_t parameter) {
    return mips::lo32(mips::sllv(1, static_cast<gpr>(parameter)));
}

// The audio level byte of slider or bar number n: 0, 1, any other the third.
inline std::uint32_t audio_level(std::int32_t n) {
    const std::uint32_t i = n == 0 ? 0 : n == 1 ? 1 : 2;
    return records::GameProgress::address + records::GameProgress::volumes + i;
}

}  // namespace translated::mission_hud
