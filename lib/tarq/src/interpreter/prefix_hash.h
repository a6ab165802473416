#pragma once
// XXH3-64 (seed 0, default secret) of many prefixes of one byte range at
// about the cost of hashing the longest of them once. Past 240 bytes XXH3
// folds the input into eight accumulators stripe by stripe (64 bytes), so
// all prefixes share the accumulators of their whole stripes; a prefix's
// hash only adds its last 64 bytes and the final merge. The accumulators
// after every stripe are kept as the range is folded, so prefixes can be
// asked for in any order and none folds a stripe twice.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarq {

class PrefixHasher {
public:
    // Folds stripes with 256-bit vectors where the processor has them,
    // unless told not to; both forms give the same hashes.
    explicit PrefixHasher(bool wideVectors = true);
    static bool wideVectorsAvailable();

    // Forgets the last range; `bytes` must hold `length` bytes while the
    // hasher is used.
    void reset(const uint8_t *bytes, uint32_t length);
    // XXH3_64bits of the first `size` bytes (at most the range's length).
    uint64_t hash(uint32_t size);
    // hash(sizes[n]) into digests[n] for `count` ascending sizes, the
    // finishes of all of them in one loop so that they overlap.
    void hashAll(const uint32_t *sizes, size_t count, uint64_t *digests);

private:
    using Accumulators = std::array<uint64_t, 8>;

    // Whole stripes of the range folded and kept, up to `stripes`.
    void advanceTo(uint32_t stripes);

    bool wide_ = false;
    std::array<uint8_t, 192> secret_ = {};
    const uint8_t *bytes_ = nullptr;
    uint32_t length_ = 0;
    // Entry n: the accumulators after the range's first n stripes. Only
    // grows, so later ranges of the same sizes allocate nothing.
    std::vector<Accumulators> kept_;
    uint32_t stripes_ = 0;
};

} // namespace Tarq
