#include "vantor/rdram.h"

#include "hostos/memory.h"

namespace vantor {

std::uint8_t* reserve_rdram() {
    void* base = hostos::reserve_address_space(rdram_reservation_size);
    if (base == nullptr) {
        return nullptr;
    }
    if (!hostos::commit_read_write(base, rdram_usable_size)) {
        hostos::release_address_space(base, rdram_reservation_size);
        return nullptr;
    }
    return static_cast<std::uint8_t*>(base);
}

bool release_rdram(std::uint8_t* rdram) {
    return rdram != nullptr && hostos::release_address_space(rdram, rdram_reservation_size);
}

}  // namespace vantor
