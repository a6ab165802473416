// Prefixes share the stripes XXH3-64 folds them with; the tests hold the
// hashes to the library's one-shot hash at every length class.
#include "prefix_hash.h"

#include <algorithm>

#include "tarq/xxh3_stripes.h"

namespace Tarq {

using namespace Xxh3;

namespace {

// A prefix's hash from the accumulators of its whole stripes. The merges
// read the accumulators out of the vector registers: stored and read back
// 64 bits at a time they would stall on every prefix.
inline uint64_t finishNarrow(const Accumulators &acc, const uint8_t *last, uint64_t length, const uint8_t *secret) {
#if defined(__SSE2__)
    __m128i a[4];
    for (int i = 0; i < 4; i++) {
        a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(acc.data()) + i);
    }
    foldStripe(a, last, secret + LastStripeSecret);
    uint64_t result = length * Prime64_1;
    for (int i = 0; i < 4; i++) {
        const __m128i keyed =
            _mm_xor_si128(a[i], _mm_loadu_si128(reinterpret_cast<const __m128i *>(secret + MergeSecret) + i));
        result += fold128(uint64_t(_mm_cvtsi128_si64(keyed)), uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(keyed, keyed))));
    }
    return avalanche(result);
#else
    Accumulators folded = acc;
    accumulateStripes(folded.data(), last, secret + LastStripeSecret, 1);
    return merge(folded, length, secret);
#endif
}

#if defined(__x86_64__)
// Several prefixes in one loop: their finishes do not depend on each
// other, so they overlap, and the secret stays in registers.
__attribute__((target("avx2,bmi2"))) void finishAllWide(const Accumulators *kept, const uint8_t *bytes,
                                                        const uint32_t *sizes, size_t count, uint64_t *digests,
                                                        const uint8_t *secret) {
    const __m256i *lastSecret = reinterpret_cast<const __m256i *>(secret + LastStripeSecret);
    const __m256i *mergeSecret = reinterpret_cast<const __m256i *>(secret + MergeSecret);
    const __m256i l0 = _mm256_loadu_si256(lastSecret), l1 = _mm256_loadu_si256(lastSecret + 1);
    const __m256i m0 = _mm256_loadu_si256(mergeSecret), m1 = _mm256_loadu_si256(mergeSecret + 1);
    for (size_t n = 0; n < count; n++) {
        const uint32_t size = sizes[n];
        const __m256i *acc = reinterpret_cast<const __m256i *>(kept[(size - 1) / StripeLength].data());
        const __m256i *last = reinterpret_cast<const __m256i *>(bytes + size - StripeLength);
        __m256i a[2];
        for (int i = 0; i < 2; i++) {
            const __m256i data = _mm256_loadu_si256(last + i);
            const __m256i key = _mm256_xor_si256(data, i == 0 ? l0 : l1);
            const __m256i product = _mm256_mul_epu32(key, _mm256_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
            a[i] = _mm256_add_epi64(
                _mm256_add_epi64(_mm256_loadu_si256(acc + i), _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))),
                product);
            a[i] = _mm256_xor_si256(a[i], i == 0 ? m0 : m1);
        }
        const __m128i q0 = _mm256_castsi256_si128(a[0]), q1 = _mm256_extracti128_si256(a[0], 1);
        const __m128i q2 = _mm256_castsi256_si128(a[1]), q3 = _mm256_extracti128_si256(a[1], 1);
        const uint64_t f0 = fold128(uint64_t(_mm_cvtsi128_si64(q0)), uint64_t(_mm_extract_epi64(q0, 1)));
        const uint64_t f1 = fold128(uint64_t(_mm_cvtsi128_si64(q1)), uint64_t(_mm_extract_epi64(q1, 1)));
        const uint64_t f2 = fold128(uint64_t(_mm_cvtsi128_si64(q2)), uint64_t(_mm_extract_epi64(q2, 1)));
        const uint64_t f3 = fold128(uint64_t(_mm_cvtsi128_si64(q3)), uint64_t(_mm_extract_epi64(q3, 1)));
        digests[n] = avalanche(size * Prime64_1 + ((f0 + f1) + (f2 + f3)));
    }
}
#endif

} // namespace

bool PrefixHasher::wideVectorsAvailable() { return Xxh3::wideVectorsAvailable(); }

PrefixHasher::PrefixHasher(bool wideVectors) : secret_(defaultSecret()) {
#if defined(__x86_64__)
    wide_ = wideVectors && wideVectorsAvailable();
#else
    (void)wideVectors;
#endif
    kept_.resize(1);
}

void PrefixHasher::reset(const uint8_t *bytes, uint32_t length) {
    bytes_ = bytes;
    length_ = length;
    kept_[0] = initialAccumulators();
    stripes_ = 0;
}

void PrefixHasher::advanceTo(uint32_t stripes) {
    if (stripes <= stripes_) {
        return;
    }
    if (kept_.size() <= stripes) {
        kept_.resize(std::max<size_t>(stripes + 1, kept_.size() * 2));
    }
    // In runs that end at each block's scramble.
    while (stripes_ < stripes) {
        const uint32_t inBlock = stripes_ % StripesPerBlock;
        const uint32_t count = std::min(stripes - stripes_, StripesPerBlock - inBlock);
        Accumulators acc = kept_[stripes_];
        const uint8_t *input = bytes_ + size_t(stripes_) * StripeLength;
        const uint8_t *secret = secret_.data() + 8 * inBlock;
#if defined(__x86_64__)
        if (wide_) {
            accumulateStripesAVX2(acc.data(), input, secret, count, &kept_[stripes_ + 1]);
        } else
#endif
        {
            accumulateStripes(acc.data(), input, secret, count, &kept_[stripes_ + 1]);
        }
        stripes_ += count;
        if (stripes_ % StripesPerBlock == 0) {
            scramble(kept_[stripes_].data(), secret_.data() + SecretSize - StripeLength);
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
    const uint32_t stripes = (size - 1) / StripeLength;
    advanceTo(stripes);
    const uint8_t *last = bytes_ + size - StripeLength;
#if defined(__x86_64__)
    if (wide_) {
        uint64_t digest;
        finishAllWide(kept_.data(), bytes_, &size, 1, &digest, secret_.data());
        return digest;
    }
#endif
    return finishNarrow(kept_[stripes], last, size, secret_.data());
}

void PrefixHasher::hashAll(const uint32_t *sizes, size_t count, uint64_t *digests) {
    if (count == 0) {
        return;
    }
    // Ascending: all of them past the short paths and inside the range when
    // the first and the last are.
    if (sizes[0] <= MidSizeMax || sizes[count - 1] > length_) {
        for (size_t n = 0; n < count; n++) {
            digests[n] = hash(sizes[n]);
        }
        return;
    }
    advanceTo((sizes[count - 1] - 1) / StripeLength);
#if defined(__x86_64__)
    if (wide_) {
        finishAllWide(kept_.data(), bytes_, sizes, count, digests, secret_.data());
        return;
    }
#endif
    for (size_t n = 0; n < count; n++) {
        const uint32_t size = sizes[n];
        digests[n] = finishNarrow(kept_[(size - 1) / StripeLength], bytes_ + size - StripeLength, size, secret_.data());
    }
}

} // namespace Tarq
