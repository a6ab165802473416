#pragma once
// The container behind the UI's ids: values in fixed pages of 4096 that
// never move, named by 32-bit keys (bits 0-11 slot, 12-19 page, 20-29 the
// slot's version, 30-31 a tag the map ignores). Erasing moves a slot's
// version on, so an old key stops matching even after the slot is reused.
// The map takes no lock: its owner serialises access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace vantorui {

// Ends the program: the map was asked for more slots than keys can name.
[[noreturn]] void slot_map_capacity_exceeded();

namespace slot_key {
inline constexpr std::uint32_t page_slots = 4096;
inline constexpr std::uint32_t max_pages = 256;
inline constexpr std::uint32_t index_mask = 0x000FFFFFu;
inline constexpr std::uint32_t version_shift = 20;
inline constexpr std::uint32_t version_mask = 0x3FFu;
inline constexpr std::uint32_t tag_mask = 0xC0000000u;
// A slot erased at the last version a key can carry is retired rather than
// wrapped: a wrapped key would carry version 0, and version 1023 keeps -1
// from ever naming a live slot.
inline constexpr std::uint16_t last_live_version = 1022;
inline constexpr std::uint16_t retired_version = 1024;

constexpr std::uint32_t index(std::uint32_t key) { return key & index_mask; }
constexpr std::uint32_t version(std::uint32_t key) { return (key >> version_shift) & version_mask; }
constexpr std::uint32_t make(std::uint32_t index, std::uint32_t version) {
    return (index & index_mask) | ((version & version_mask) << version_shift);
}
}  // namespace slot_key

template <typename T>
class SlotMap {
    static_assert(alignof(T) <= 16, "pages are aligned to 16 bytes");

public:
    // Freed keys wait until more than this many have gathered, so a key
    // just erased is not handed out again at once.
    static constexpr std::size_t reuse_threshold = 64;

    SlotMap() { pages_.reserve(8); }
    ~SlotMap() { clear(); }
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;

    template <typename... Args>
    std::uint32_t insert(Args&&... args) {
        std::uint32_t key;
        SlotRecord* record;
        T* value;
        if (free_.size() > reuse_threshold) {
            key = free_.front();
            const std::uint32_t index = slot_key::index(key);
            Page& page = pages_[index / slot_key::page_slots];
            record = &page.records[index % slot_key::page_slots];
            value = &page.values[index % slot_key::page_slots];
            ::new (static_cast<void*>(value)) T(std::forward<Args>(args)...);
            free_.pop_front();
        } else {
            if (pages_.empty() || pages_.back().handed_out == slot_key::page_slots) {
                if (pages_.size() == slot_key::max_pages) slot_map_capacity_exceeded();
                add_page();
            }
            Page& page = pages_.back();
            const std::uint32_t slot = page.handed_out;
            const std::uint32_t index = static_cast<std::uint32_t>(pages_.size() - 1) * slot_key::page_slots + slot;
            record = &page.records[slot];
            value = &page.values[slot];
            ::new (static_cast<void*>(value)) T(std::forward<Args>(args)...);
            ++page.handed_out;
            record->version = 1;
            if (index > highest_) highest_ = index;
            key = slot_key::make(index, 1);
        }
        record->free = 0;
        ++size_;
        return key;
    }

    T* find(std::uint32_t key) {
        const Located at = locate(key);
        return at.record != nullptr ? at.value : nullptr;
    }
    const T* find(std::uint32_t key) const { return const_cast<SlotMap*>(this)->find(key); }

    bool erase(std::uint32_t key) {
        const Located at = locate(key);
        if (at.record == nullptr) return false;
        const std::uint16_t next = static_cast<std::uint16_t>(at.record->version + 1);
        at.record->free = 1;
        at.value->~T();
        --size_;
        if (next > slot_key::last_live_version) {
            at.record->version = slot_key::retired_version;
        } else {
            at.record->version = next;
            free_.push_back(slot_key::make(slot_key::index(key), next));
        }
        return true;
    }

    // Every live value in index order, with its key (tag 0).
    template <typename F>
    void for_each(F&& visit) {
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            Page& page = pages_[p];
            for (std::uint32_t s = 0; s < page.handed_out; ++s) {
                if (page.records[s].free != 0) continue;
                visit(slot_key::make(static_cast<std::uint32_t>(p) * slot_key::page_slots + s, page.records[s].version),
                      page.values[s]);
            }
        }
    }

    void clear() {
        for (Page& page : pages_) {
            for (std::uint32_t s = 0; s < page.handed_out; ++s) {
                if (page.records[s].free == 0) page.values[s].~T();
            }
            std::free(page.memory);
        }
        pages_.clear();
        free_.clear();
        size_ = 0;
        highest_ = 0;
    }

    std::uint32_t size() const { return size_; }
    std::size_t page_count() const { return pages_.size(); }
    std::size_t waiting_free_keys() const { return free_.size(); }

private:
    struct SlotRecord {
        std::uint16_t version;
        std::uint8_t free;
    };
    struct Page {
        void* memory;
        T* values;
        SlotRecord* records;
        std::uint32_t handed_out;
    };
    struct Located {
        SlotRecord* record;
        T* value;
    };

    static constexpr std::size_t round16(std::size_t n) { return (n + 15) / 16 * 16; }

    void add_page() {
        const std::size_t values_bytes = round16(sizeof(T) * slot_key::page_slots);
        const std::size_t bytes = round16(values_bytes + sizeof(SlotRecord) * slot_key::page_slots);
        void* memory = std::aligned_alloc(16, bytes);
        if (memory == nullptr) throw std::bad_alloc();
        auto* records = reinterpret_cast<SlotRecord*>(static_cast<unsigned char*>(memory) + values_bytes);
        for (std::uint32_t s = 0; s < slot_key::page_slots; ++s) ::new (&records[s]) SlotRecord{0, 0};
        pages_.push_back({memory, static_cast<T*>(memory), records, 0});
    }

    // The version match alone would let a key carrying a freed slot's next
    // version reach the destroyed value, so a free slot never matches.
    Located locate(std::uint32_t key) {
        const std::uint32_t index = slot_key::index(key);
        const std::uint32_t version = slot_key::version(key);
        if (version == 0 || index > highest_) return {nullptr, nullptr};
        const std::uint32_t page_number = index / slot_key::page_slots;
        if (page_number >= pages_.size()) return {nullptr, nullptr};
        Page& page = pages_[page_number];
        const std::uint32_t slot = index % slot_key::page_slots;
        if (slot >= page.handed_out) return {nullptr, nullptr};
        SlotRecord& record = page.records[slot];
        if (record.version != version || record.free != 0) return {nullptr, nullptr};
        return {&record, &page.values[slot]};
    }

    std::vector<Page> pages_;
    std::uint32_t size_ = 0;
    std::uint32_t highest_ = 0;
    std::deque<std::uint32_t> free_;
};

}  // namespace vantorui
