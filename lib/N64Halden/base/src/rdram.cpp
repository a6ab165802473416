/*
 * Reserves the address range for RDRAM, commits rdram_usable_size bytes from its start for reading
 * and writing, and remembers the latest base. If the commit fails the range is given back and the
 * caller gets null.
 */
#include "halden/rdram.h"
#include "halden/rdram_reservation.h"

#include <atomic>

#include "hostos/memory.h"

namespace vantor {

namespace {

std::atomic<std::uint8_t*> latest_reservation{nullptr};

}  // namespace

std::uint8_t* reserve_rdram() {
    void* base = hostos::reserve_address_space(rdram_reservation_size);
    if (base == nullptr) {
        return nullptr;
    }
    if (!hostos::commit_read_write(base, rdram_usable_size)) {
        hostos::release_address_space(base, rdram_reservation_size);
        return nullptr;
    }
    latest_reservation.store(static_cast<std::uint8_t*>(base));
    return static_cast<std::uint8_t*>(base);
}

std::uint8_t* current_rdram_reservation() {
    return latest_reservation.load();
}

bool release_rdram(std::uint8_t* rdram) {
    std::uint8_t* expected = rdram;
    // Forgets the remembered base only if it is this one, so releasing an older reservation leaves
    // a newer one current.
    latest_reservation.compare_exchange_strong(expected, nullptr);
    return rdram != nullptr && hostos::release_address_space(rdram, rdram_reservation_size);
}

}  // namespace vantor
