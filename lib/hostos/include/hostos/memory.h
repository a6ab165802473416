#pragma once
// Virtual memory of the host: address space reserved without access, then
// committed in pieces as readable and writable.
#include <cstddef>

namespace hostos {

// Reserves `size` bytes of address space with no access. Returns null on failure.
void* reserve_address_space(std::size_t size);

// Makes [address, address + size) readable and writable. Returns false on failure.
bool commit_read_write(void* address, std::size_t size);

// Makes [address, address + size) readable only, so a write faults; a later
// commit_read_write makes it writable again. Signal-safe.
bool protect_read_only(void* address, std::size_t size);

// Removes all access from [address, address + size); the range stays reserved.
bool decommit(void* address, std::size_t size);

// Returns a whole reservation to the host. Returns false on failure.
bool release_address_space(void* address, std::size_t size);

// Size of one host page.
std::size_t page_size();

}  // namespace hostos
