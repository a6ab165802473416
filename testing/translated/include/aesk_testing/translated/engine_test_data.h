#pragma once
// What engine tests plant and predict beside the game data table: game-image
// constants that each get a value of their own (so that a routine reading
// the wrong one shows), the game's random numbers as counted draws from the
// shared seed, and placed level records built field by field.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

// ---- distinct constants ---------------------------------------------------------------

// Floats of the image, the n-th of them 1 + (n + 1) / 1024: every one
// exact, every one different.
std::vector<GameDatum> distinct_floats(std::initializer_list<std::uint32_t> addresses, const char* why);
// The value distinct_floats gives the n-th address.
constexpr float distinct_float(std::uint32_t n) { return 1.0f + static_cast<float>(n + 1) / 1024.0f; }
// 2^31 at each unsigned conversion's threshold word.
std::vector<GameDatum> unsigned_thresholds(std::initializer_list<std::uint32_t> addresses);

// ---- random draws ------------------------------------------------------------------------

// The game's generator as the host sees it: each draw multiplies the shared
// seed word by 0xA8351D63 and answers bits 6 to 20 of the new seed.
struct RandomDraws {
    static constexpr std::uint32_t multiplier = 0xA8351D63u;
    // The seed word after n draws from seed.
    static std::uint32_t seed_after(std::uint32_t seed, std::uint32_t n);
    // The n-th draw (from 1) from seed.
    static std::uint32_t draw(std::uint32_t seed, std::uint32_t n);
    // How many draws a routine took: the n for which seed_after(before, n)
    // is after, or -1 when none up to limit is.
    static int draws_between(std::uint32_t before, std::uint32_t after, std::uint32_t limit = 4096);
    // A seed whose first draws are the given numbers' values modulo m (each
    // draw taken as (s16) draw mod m, as the game's callers take them),
    // searched from `from` on; 0 when none below `from` + 2^24 is.
    static std::uint32_t seed_for(std::initializer_list<std::uint32_t> wanted, std::uint32_t m, std::uint32_t from = 1);
};

// ---- placed level records ----------------------------------------------------------------

// Writes a LevelObjectRecord of a kind at an address: every byte up to the
// furthest field a kind's spawn reads cleared, no task yet, then the fields
// asked for.
class PlacedRecordBuilder {
public:
    PlacedRecordBuilder(std::uint8_t* rdram, std::uint32_t address, std::uint32_t kind);
    PlacedRecordBuilder& position(float x, float y, float z);
    PlacedRecordBuilder& needs_expansion(bool on);
    PlacedRecordBuilder& word(std::uint32_t field, std::uint32_t value);
    PlacedRecordBuilder& half(std::uint32_t field, std::uint16_t value);
    // The spawn condition of the record's kind (the generator's own fields
    // for kind 25, the trigger's for kind 24).
    PlacedRecordBuilder& condition(std::uint32_t byte_variable, std::uint32_t word_variable, std::int32_t threshold);
    std::uint32_t address() const { return address_; }

private:
    std::uint8_t* rdram_;
    std::uint32_t address_;
    std::uint32_t kind_;
};

}  // namespace translated::testing
