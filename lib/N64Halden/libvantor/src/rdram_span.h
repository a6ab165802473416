#pragma once
// Byte copies between host buffers and RDRAM for the runtime's device
// emulation (cartridge, save memory). RDRAM holds big-endian memory as host
// words, so emulated byte a lives at host offset a XOR 3.
//
// Cartridge DMA moves hundreds of kilobytes at a time, so the words that lie
// whole inside a transfer move as blocks: a word-aligned group of four stream
// bytes is one byte-swapped RDRAM word. Only the edges go byte by byte.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "halden/translated.h"

namespace vantor::detail {

// Physical offset of an emulated KSEG0 address; the whole request must fit
// the usable window, else false.
inline bool rdram_offset(std::uint32_t address, std::uint64_t size, std::uint64_t& offset) {
    offset = static_cast<std::uint32_t>(address - 0x80000000u);
    return mips::in_rdram(mips::addr(address), size);
}

// `words` words from `from` to `to`, each with its four bytes reversed: the
// same step turns stream order into RDRAM words and back.
[[gnu::target("avx2")]] inline void swap_words_avx2(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words) {
    const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                             3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    std::uint64_t k = 0;
    for (; words - k >= 16; k += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * k));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * k + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * k), _mm256_shuffle_epi8(a, reverse));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * k + 32), _mm256_shuffle_epi8(b, reverse));
    }
    for (; k < words; ++k) {
        std::uint32_t w;
        std::memcpy(&w, from + 4 * k, 4);
        w = __builtin_bswap32(w);
        std::memcpy(to + 4 * k, &w, 4);
    }
}

inline void swap_words(std::uint8_t* to, const std::uint8_t* from, std::uint64_t words) {
    if (__builtin_cpu_supports("avx2")) {
        swap_words_avx2(to, from, words);
        return;
    }
    for (std::uint64_t k = 0; k < words; ++k) {
        std::uint32_t w;
        std::memcpy(&w, from + 4 * k, 4);
        w = __builtin_bswap32(w);
        std::memcpy(to + 4 * k, &w, 4);
    }
}

// Bytes before the first whole word of a transfer starting at `offset`.
inline std::uint64_t head_bytes(std::uint64_t offset, std::uint64_t size) {
    std::uint64_t head = (4 - (offset & 3)) & 3;
    return head < size ? head : size;
}

inline void copy_into_rdram(std::uint8_t* rdram, std::uint64_t offset, const std::uint8_t* source,
                            std::uint64_t size) {
    std::uint64_t head = head_bytes(offset, size);
    std::uint64_t words = (size - head) / 4;
    for (std::uint64_t k = 0; k < head; ++k) {
        rdram[(offset + k) ^ 3] = source[k];
    }
    swap_words(rdram + offset + head, source + head, words);
    for (std::uint64_t k = head + 4 * words; k < size; ++k) {
        rdram[(offset + k) ^ 3] = source[k];
    }
}

inline void zero_rdram(std::uint8_t* rdram, std::uint64_t offset, std::uint64_t size) {
    std::uint64_t head = head_bytes(offset, size);
    std::uint64_t words = (size - head) / 4;
    for (std::uint64_t k = 0; k < head; ++k) {
        rdram[(offset + k) ^ 3] = 0;
    }
    std::memset(rdram + offset + head, 0, 4 * words);
    for (std::uint64_t k = head + 4 * words; k < size; ++k) {
        rdram[(offset + k) ^ 3] = 0;
    }
}

inline void copy_from_rdram(const std::uint8_t* rdram, std::uint64_t offset, std::uint8_t* target,
                            std::uint64_t size) {
    std::uint64_t head = head_bytes(offset, size);
    std::uint64_t words = (size - head) / 4;
    for (std::uint64_t k = 0; k < head; ++k) {
        target[k] = rdram[(offset + k) ^ 3];
    }
    swap_words(target + head, rdram + offset + head, words);
    for (std::uint64_t k = head + 4 * words; k < size; ++k) {
        target[k] = rdram[(offset + k) ^ 3];
    }
}

}  // namespace vantor::detail
