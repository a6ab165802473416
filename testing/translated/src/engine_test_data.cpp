/*
 * Supplies float data, a model of the random number generator and a builder for level object
 * records. RandomDraws advances a seed by one multiplication per draw and takes 15 bits of it, so
 * a test can predict draws, count them or search for a seed that gives the ones it wants.
 * PlacedRecordBuilder clears its record when constructed; its setters then write straight into
 * emulated memory and return the builder for chaining, with no closing step.
 */
#include "aesk_testing/translated/engine_test_data.h"

#include <bit>

#include "halden/translated.h"
#include "records/game_tasks.h"
#include "records/level.h"

namespace translated::testing {

using records::LevelObjectRecord;
using records::LevelRecord;

std::vector<GameDatum> distinct_floats(std::initializer_list<std::uint32_t> addresses, const char* why) {
    std::vector<GameDatum> out;
    std::uint32_t n = 0;
    // Numbered by place in the list, from 0, so reordering the addresses changes the value each
    // one gets.
    for (std::uint32_t a : addresses) out.push_back(float_datum(a, distinct_float(n++), why));
    return out;
}

std::vector<GameDatum> unsigned_thresholds(std::initializer_list<std::uint32_t> addresses) {
    std::vector<GameDatum> out;
    for (std::uint32_t a : addresses) out.push_back(float_datum(a, 2147483648.0f, "2^31: the unsigned conversion's threshold"));
    return out;
}

// The product wraps modulo 2^32, and n = 0 gives the seed back unchanged.
std::uint32_t RandomDraws::seed_after(std::uint32_t seed, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) seed *= multiplier;
    return seed;
}

// Draws count from 1, since the seed is advanced before it is read. The result is bits 6 to 20 of
// the seed, 0 to 32767.
std::uint32_t RandomDraws::draw(std::uint32_t seed, std::uint32_t n) { return (seed_after(seed, n) >> 6) & 0x7FFFu; }

// Replays the generator from before until it meets after. Equal seeds give 0, the limit itself is
// still tried, and -1 means no match within it.
int RandomDraws::draws_between(std::uint32_t before, std::uint32_t after, std::uint32_t limit) {
    std::uint32_t seed = before;
    for (std::uint32_t n = 0; n <= limit; ++n) {
        if (seed == after) return static_cast<int>(n);
        seed *= multiplier;
    }
    return -1;
}

// Tries 2^24 seeds in turn from the given one and returns the first whose successive draws, each
// modulo m, equal the wanted list. The seed returned is the one before the first draw. An empty
// list is met at once by from, m must not be 0, and 0 is returned when no seed fits.
std::uint32_t RandomDraws::seed_for(std::initializer_list<std::uint32_t> wanted, std::uint32_t m, std::uint32_t from) {
    for (std::uint32_t seed = from; seed != from + (1u << 24); ++seed) {
        std::uint32_t s = seed;
        bool fits = true;
        for (std::uint32_t w : wanted) {
            s *= multiplier;
            // The mask keeps the value at 32767 or less, so the signed 16-bit cast cannot make it
            // negative and the remainder stays within 0 to m - 1.
            const std::int32_t value = static_cast<std::int16_t>((s >> 6) & 0x7FFFu);
            if (static_cast<std::uint32_t>(value % static_cast<std::int32_t>(m)) != w) {
                fits = false;
                break;
            }
        }
        if (fits) return seed;
    }
    return 0;
}

PlacedRecordBuilder::PlacedRecordBuilder(std::uint8_t* rdram, std::uint32_t address, std::uint32_t kind)
    : rdram_(rdram), address_(address), kind_(kind) {
    // Clearing comes first, so that it cannot wipe the kind and task written after it.
    for (std::uint32_t o = 0; o < LevelObjectRecord::kind_fields_end; o += 4) mips::sw(rdram_, mips::addr(address_ + o), 0);
    mips::sh(rdram_, mips::addr(address_ + LevelRecord::kind), kind);
    mips::sh(rdram_, mips::addr(address_ + LevelRecord::task), records::no_task);
}

PlacedRecordBuilder& PlacedRecordBuilder::position(float x, float y, float z) {
    word(LevelObjectRecord::x, std::bit_cast<std::uint32_t>(x));
    word(LevelObjectRecord::y, std::bit_cast<std::uint32_t>(y));
    return word(LevelObjectRecord::z, std::bit_cast<std::uint32_t>(z));
}

PlacedRecordBuilder& PlacedRecordBuilder::needs_expansion(bool on) {
    mips::sb(rdram_, mips::addr(address_ + LevelObjectRecord::needs_expansion), on ? 1 : 0);
    return *this;
}

PlacedRecordBuilder& PlacedRecordBuilder::word(std::uint32_t field, std::uint32_t value) {
    mips::sw(rdram_, mips::addr(address_ + field), mips::sx32(value));
    return *this;
}

PlacedRecordBuilder& PlacedRecordBuilder::half(std::uint32_t field, std::uint16_t value) {
    mips::sh(rdram_, mips::addr(address_ + field), value);
    return *this;
}

// The conditions and the threshold lie at other offsets in generators and triggers. The kind given
// to the constructor picks them, not the one in memory, so overwriting the kind field later does
// not move them. A negative threshold is stored as its two's complement: -1 becomes 0xFFFFFFFF.
PlacedRecordBuilder& PlacedRecordBuilder::condition(std::uint32_t byte_variable, std::uint32_t word_variable,
                                                    std::int32_t threshold) {
    using R = LevelObjectRecord;
    std::uint32_t b = R::byte_condition, w = R::word_condition, t = R::threshold;
    if (kind_ == R::kind_generator) b = R::generator_byte_condition, w = R::generator_word_condition, t = R::generator_threshold;
    if (kind_ == R::kind_trigger) b = R::trigger_byte_condition, w = R::trigger_word_condition, t = R::trigger_threshold;
    word(b, byte_variable);
    word(w, word_variable);
    return word(t, static_cast<std::uint32_t>(threshold));
}

}  // namespace translated::testing
