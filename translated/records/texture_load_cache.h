#pragma once
// Cached texture-load lists: one list of entries per texture image record,
// each entry owning the chain of display-list blocks of one cached list.
#include <cstdint>

namespace translated::records {

struct TextureLoadCacheEntry {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t age = 0x08;     // u16: frames since last use, 0 = used since the last reset
    static constexpr std::uint32_t record = 0x0A;  // u16: the texture image record whose list it is on
    static constexpr std::uint32_t mode_after = 0x0C;   // byte
    static constexpr std::uint32_t alpha_after = 0x0D;  // byte
    static constexpr std::uint32_t mode_made = 0x0E;    // byte
    static constexpr std::uint32_t tile = 0x10;         // u32
    static constexpr std::uint32_t block = 0x14;        // u32: first block of the cached list
    static constexpr std::uint32_t size = 24;
};

inline constexpr std::uint32_t load_cache_heads = 0x8011AB00;     // u32: address of one head word per record
inline constexpr std::uint32_t load_cache_pool = 0x8011AAF4;      // u32
inline constexpr std::uint32_t load_cache_free = 0x8011AAF8;      // u32: head of the free entries
inline constexpr std::uint32_t texture_image_count = 0x8011AAF0;  // u16
// An entry of this age or more is released at the next frame reset.
inline constexpr std::uint32_t load_cache_release_age = 1800;

}  // namespace translated::records
