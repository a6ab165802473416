// Prefixes share the stripes XXH3-64 folds them with; the tests hold the
// hashes to the library's one-shot hash at every length class.
#include "prefix_hash.h"

#include <algorithm>

#include "tarq/xxh3_stripes.h"

namespace Tarq {

using namespace Xxh3;

bool PrefixHasher::wideVectorsAvailable() { return Xxh3::wideVectorsAvailable(); }

PrefixHasher::PrefixHasher(bool wideVectors) : accumulate_(accumulator(wideVectors)), secret_(defaultSecret()) {}

void PrefixHasher::reset(const uint8_t *bytes, uint32_t length) {
    bytes_ = bytes;
    length_ = length;
    acc_ = initialAccumulators();
    stripes_ = 0;
    checkpoints_.clear();
    checkpoints_.push_back(acc_);
}

void PrefixHasher::advanceTo(uint32_t stripes) {
    if (stripes < stripes_) {
        const uint32_t k = stripes / StripesPerCheckpoint;
        acc_ = checkpoints_[k];
        stripes_ = k * StripesPerCheckpoint;
    }
    // In runs that end at each checkpoint; blocks end on checkpoints too.
    static_assert(StripesPerBlock % StripesPerCheckpoint == 0);
    while (stripes_ < stripes) {
        const uint32_t next = std::min(stripes, (stripes_ / StripesPerCheckpoint + 1) * StripesPerCheckpoint);
        accumulate_(acc_.data(), bytes_ + size_t(stripes_) * StripeLength,
                          secret_.data() + 8 * (stripes_ % StripesPerBlock), next - stripes_);
        stripes_ = next;
        if (stripes_ % StripesPerBlock == 0) {
            scramble(acc_.data(), secret_.data() + SecretSize - StripeLength);
        }
        if (stripes_ % StripesPerCheckpoint == 0 && stripes_ / StripesPerCheckpoint == checkpoints_.size()) {
            checkpoints_.push_back(acc_);
        }
    }
}

uint64_t PrefixHasher::hash(uint32_t size) {
    if (size > length_) {
        size = length_;
    }
    if (size <= MidSizeMax) {
        return XXH3_64bits(bytes_, size);
    }
    // Every whole stripe before the last byte, then the last 64 bytes.
    advanceTo((size - 1) / StripeLength);
    return finish(acc_, bytes_ + size - StripeLength, size, secret_.data(), accumulate_);
}

} // namespace Tarq
