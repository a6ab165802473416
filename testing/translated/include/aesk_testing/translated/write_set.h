#pragma once
// Which bytes of the console's RDRAM a call changed: a copy taken before
// the call, compared after it against the ranges the test declares, so that
// a wrong offset, a wrong byte lane or a stray write anywhere (the packed
// globals among them) shows as the addresses it touched. A canary filled
// in first makes a write of the value already there visible too.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace translated::testing {

struct AddressRange {
    std::uint32_t first;  // emulated address
    std::uint32_t size;   // bytes
};

// Fills the range with the canary byte.
void fill_canary(std::uint8_t* rdram, AddressRange range, std::uint8_t canary = 0xA5);

class RdramSnapshot {
public:
    explicit RdramSnapshot(const std::uint8_t* rdram);
    // The emulated addresses whose bytes differ from the copy and lie in
    // none of the allowed ranges, lowest first (at most `limit` of them).
    std::vector<std::uint32_t> changed_outside(const std::uint8_t* rdram, std::initializer_list<AddressRange> allowed,
                                               std::size_t limit = 16) const;

private:
    std::vector<std::uint8_t> copy_;
};

}  // namespace translated::testing
