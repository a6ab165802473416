#pragma once
// The long-input path of XXH3-64 (seed 0, default secret) in pieces, for
// hashes that read their input from several places: accumulate 64-byte
// stripes against the secret, scramble after every block of 16 stripes,
// fold the last 64 bytes, merge the accumulators and avalanche. Inputs of
// up to 240 bytes take XXH3's short paths, which the library's one-shot
// call covers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tarq::Xxh3 {

constexpr uint64_t Prime32_1 = 0x9E3779B1u, Prime32_2 = 0x85EBCA77u, Prime32_3 = 0xC2B2AE3Du;
constexpr uint64_t Prime64_1 = 0x9E3779B185EBCA87ull, Prime64_2 = 0xC2B2AE3D27D4EB4Full,
                   Prime64_3 = 0x165667B19E3779F9ull, Prime64_4 = 0x85EBCA77C2B2AE63ull,
                   Prime64_5 = 0x27D4EB2F165667C5ull;
constexpr uint32_t StripeLength = 64, SecretSize = 192, StripesPerBlock = (SecretSize - StripeLength) / 8;
constexpr uint32_t MidSizeMax = 240;
constexpr uint32_t LastStripeSecret = SecretSize - StripeLength - 7, MergeSecret = 11;

using Accumulators = std::array<uint64_t, 8>;
// Folds `count` consecutive stripes from `input`, stripe n against the
// secret from byte 8 x n on.
using Accumulate = void (*)(uint64_t *acc, const uint8_t *input, const uint8_t *secret, uint32_t count);

inline uint64_t read64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline Accumulators initialAccumulators() {
    return {Prime32_3, Prime64_1, Prime64_2, Prime64_3, Prime64_4, Prime32_2, Prime64_5, Prime32_1};
}

// The library's default secret, which seed 0 stands for.
inline std::array<uint8_t, SecretSize> defaultSecret() {
    std::array<uint8_t, SecretSize> secret;
    XXH3_generateSecret_fromSeed(secret.data(), 0);
    return secret;
}

#if defined(__SSE2__)
inline void foldStripe(__m128i (&a)[4], const uint8_t *input, const uint8_t *secret) {
    for (int i = 0; i < 4; i++) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i *>(input) + i);
        const __m128i key = _mm_xor_si128(data, _mm_loadu_si128(reinterpret_cast<const __m128i *>(secret) + i));
        const __m128i product = _mm_mul_epu32(key, _mm_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
        a[i] = _mm_add_epi64(_mm_add_epi64(a[i], _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))), product);
    }
}
#else
inline void foldStripe(uint64_t *acc, const uint8_t *input, const uint8_t *secret) {
    for (int i = 0; i < 8; i++) {
        const uint64_t data = read64(input + 8 * i), key = data ^ read64(secret + 8 * i);
        acc[i ^ 1] += data;
        acc[i] += (key & 0xFFFFFFFFu) * (key >> 32);
    }
}
#endif

// `count` stripes folded from `acc`; with `after` set, the accumulators
// after stripe n are also kept in after[n].
inline void accumulateStripes(uint64_t *acc, const uint8_t *input, const uint8_t *secret, uint32_t count,
                              Accumulators *after) {
#if defined(__SSE2__)
    __m128i *lanes = reinterpret_cast<__m128i *>(acc);
    __m128i a[4] = {_mm_loadu_si128(lanes), _mm_loadu_si128(lanes + 1), _mm_loadu_si128(lanes + 2),
                    _mm_loadu_si128(lanes + 3)};
    for (uint32_t n = 0; n < count; n++, input += 64, secret += 8) {
        foldStripe(a, input, secret);
        if (after != nullptr) {
            __m128i *kept = reinterpret_cast<__m128i *>(after[n].data());
            for (int i = 0; i < 4; i++) {
                _mm_storeu_si128(kept + i, a[i]);
            }
        }
    }
    for (int i = 0; i < 4; i++) {
        _mm_storeu_si128(lanes + i, a[i]);
    }
#else
    for (uint32_t n = 0; n < count; n++, input += 64, secret += 8) {
        foldStripe(acc, input, secret);
        if (after != nullptr) {
            std::memcpy(after[n].data(), acc, sizeof(Accumulators));
        }
    }
#endif
}

inline void accumulateStripes(uint64_t *acc, const uint8_t *input, const uint8_t *secret, uint32_t count) {
    accumulateStripes(acc, input, secret, count, nullptr);
}

#if defined(__x86_64__)
// Four accumulators in 128-bit halves: they were most likely just written
// 128 bits at a time (set up, scrambled), and a 256-bit load of two such
// stores waits for both to reach the cache instead of taking them from the
// store queue.
__attribute__((target("avx2"))) inline __m256i loadAccumulatorsAVX2(const uint64_t *acc) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(acc + 2), reinterpret_cast<const __m128i *>(acc));
}

// The same stripes in two 256-bit lanes: the swap of each 64-bit pair stays
// inside its 128-bit half, as in the 128-bit form.
__attribute__((target("avx2"))) inline void foldStripeAVX2(__m256i (&a)[2], const uint8_t *input,
                                                           const uint8_t *secret) {
    for (int i = 0; i < 2; i++) {
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(input) + i);
        const __m256i key = _mm256_xor_si256(data, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(secret) + i));
        const __m256i product = _mm256_mul_epu32(key, _mm256_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
        a[i] = _mm256_add_epi64(_mm256_add_epi64(a[i], _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))), product);
    }
}

__attribute__((target("avx2"))) inline void accumulateStripesAVX2(uint64_t *acc, const uint8_t *input,
                                                                  const uint8_t *secret, uint32_t count,
                                                                  Accumulators *after) {
    __m256i *lanes = reinterpret_cast<__m256i *>(acc);
    __m256i a[2] = {loadAccumulatorsAVX2(acc), loadAccumulatorsAVX2(acc + 4)};
    for (uint32_t n = 0; n < count; n++, input += 64, secret += 8) {
        foldStripeAVX2(a, input, secret);
        if (after != nullptr) {
            __m256i *kept = reinterpret_cast<__m256i *>(after[n].data());
            _mm256_storeu_si256(kept, a[0]);
            _mm256_storeu_si256(kept + 1, a[1]);
        }
    }
    _mm256_storeu_si256(lanes, a[0]);
    _mm256_storeu_si256(lanes + 1, a[1]);
}

__attribute__((target("avx2"))) inline void accumulateStripesAVX2(uint64_t *acc, const uint8_t *input,
                                                                  const uint8_t *secret, uint32_t count) {
    accumulateStripesAVX2(acc, input, secret, count, nullptr);
}
#endif

// Stripes made of `Rows` rows of 64 / Rows bytes each, `stride` bytes
// apart (rows with gaps between them), read where they lie: the same
// accumulators as gathering each stripe's rows first and folding that.
using AccumulateRows = void (*)(uint64_t *acc, const uint8_t *first, size_t stride, const uint8_t *secret,
                                uint32_t count);

template <uint32_t Rows>
inline const uint8_t *rowPiece(const uint8_t *stripe, size_t stride, uint32_t at) {
    constexpr uint32_t rowBytes = StripeLength / Rows;
    return stripe + (at / rowBytes) * stride + at % rowBytes;
}

template <uint32_t Rows>
inline void accumulateRowStripes(uint64_t *acc, const uint8_t *first, size_t stride, const uint8_t *secret,
                                 uint32_t count) {
#if defined(__SSE2__)
    __m128i *lanes = reinterpret_cast<__m128i *>(acc);
    __m128i a[4] = {_mm_loadu_si128(lanes), _mm_loadu_si128(lanes + 1), _mm_loadu_si128(lanes + 2),
                    _mm_loadu_si128(lanes + 3)};
    for (uint32_t n = 0; n < count; n++, first += Rows * stride, secret += 8) {
        for (uint32_t i = 0; i < 4; i++) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rowPiece<Rows>(first, stride, 16 * i)));
            const __m128i key = _mm_xor_si128(data, _mm_loadu_si128(reinterpret_cast<const __m128i *>(secret) + i));
            const __m128i product = _mm_mul_epu32(key, _mm_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
            a[i] = _mm_add_epi64(_mm_add_epi64(a[i], _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))), product);
        }
    }
    for (int i = 0; i < 4; i++) {
        _mm_storeu_si128(lanes + i, a[i]);
    }
#else
    for (uint32_t n = 0; n < count; n++, first += Rows * stride, secret += 8) {
        for (uint32_t i = 0; i < 8; i++) {
            const uint64_t data = read64(rowPiece<Rows>(first, stride, 8 * i)), key = data ^ read64(secret + 8 * i);
            acc[i ^ 1] += data;
            acc[i] += (key & 0xFFFFFFFFu) * (key >> 32);
        }
    }
#endif
}

#if defined(__x86_64__)
template <uint32_t Rows>
__attribute__((target("avx2"))) inline void accumulateRowStripesAVX2(uint64_t *acc, const uint8_t *first, size_t stride,
                                                                     const uint8_t *secret, uint32_t count) {
    __m256i *lanes = reinterpret_cast<__m256i *>(acc);
    __m256i a[2] = {loadAccumulatorsAVX2(acc), loadAccumulatorsAVX2(acc + 4)};
    for (uint32_t n = 0; n < count; n++, first += Rows * stride, secret += 8) {
        for (uint32_t i = 0; i < 2; i++) {
            __m256i data;
            if constexpr (Rows > 2) {
                data = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(rowPiece<Rows>(first, stride, 32 * i + 16)),
                                           reinterpret_cast<const __m128i *>(rowPiece<Rows>(first, stride, 32 * i)));
            } else {
                data = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rowPiece<Rows>(first, stride, 32 * i)));
            }
            const __m256i key = _mm256_xor_si256(data, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(secret) + i));
            const __m256i product = _mm256_mul_epu32(key, _mm256_shuffle_epi32(key, _MM_SHUFFLE(0, 3, 0, 1)));
            a[i] = _mm256_add_epi64(_mm256_add_epi64(a[i], _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2))), product);
        }
    }
    _mm256_storeu_si256(lanes, a[0]);
    _mm256_storeu_si256(lanes + 1, a[1]);
}
#endif

inline bool wideVectorsAvailable() {
#if defined(__x86_64__)
    // Also asked from static initializers, before the runtime's own set-up.
    // The 256-bit forms' callers may also multiply with BMI2, which every
    // processor with AVX2 has.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

// The widest form the processor runs, unless told not to; both give the
// same accumulators.
inline Accumulate accumulator(bool wideVectors = true) {
#if defined(__x86_64__)
    if (wideVectors && wideVectorsAvailable()) {
        return accumulateStripesAVX2;
    }
#endif
    (void)wideVectors;
    return accumulateStripes;
}

// The row form of `accumulator` for `Rows` rows a stripe (2 or 4).
template <uint32_t Rows>
inline AccumulateRows rowAccumulator(bool wideVectors = true) {
#if defined(__x86_64__)
    if (wideVectors && wideVectorsAvailable()) {
        return accumulateRowStripesAVX2<Rows>;
    }
#endif
    (void)wideVectors;
    return accumulateRowStripes<Rows>;
}

inline void scramble(uint64_t *acc, const uint8_t *secret) {
    for (int i = 0; i < 8; i++) {
        uint64_t a = acc[i];
        a ^= a >> 47;
        a ^= read64(secret + 8 * i);
        acc[i] = a * Prime32_1;
    }
}

inline uint64_t fold128(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return uint64_t(product) ^ uint64_t(product >> 64);
}

inline uint64_t avalanche(uint64_t result) {
    result ^= result >> 37;
    result *= 0x165667919E3779F9ull;
    return result ^ (result >> 32);
}

// The merge and avalanche of the accumulators of an input of `length`
// bytes (above 240), its last stripe folded.
inline uint64_t merge(const Accumulators &acc, uint64_t length, const uint8_t *secret) {
    uint64_t result = length * Prime64_1;
    for (int i = 0; i < 4; i++) {
        result += fold128(acc[2 * i] ^ read64(secret + MergeSecret + 16 * i),
                          acc[2 * i + 1] ^ read64(secret + MergeSecret + 16 * i + 8));
    }
    return avalanche(result);
}

// The hash of an input of `length` bytes (above 240) whose whole stripes
// before its last byte are in `acc`, and whose last 64 bytes are `last`.
inline uint64_t finish(Accumulators acc, const uint8_t *last, uint64_t length, const uint8_t *secret,
                       Accumulate accumulate) {
    accumulate(acc.data(), last, secret + LastStripeSecret, 1);
    return merge(acc, length, secret);
}

} // namespace Tarq::Xxh3
