#pragma once
// The texture loads of a list replayed by the renderer's own TMEM loads, and
// each tile read back through the CPU model of the raster programs' texel
// fetch: for tests outside the renderer that check the loads a game writes
// against the pictures the texels came from. Includes no private header.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarq_test {

class TmemReplay {
public:
    // A console memory of `size` bytes, zeroed.
    explicit TmemReplay(std::uint32_t size = 8u << 20);
    ~TmemReplay();
    TmemReplay(const TmemReplay &) = delete;
    TmemReplay &operator=(const TmemReplay &) = delete;

    // Bytes in the console's order at `address` (its segment bits dropped).
    void place(std::uint32_t address, const std::vector<std::uint8_t> &bytes);

    // Walks the RDP commands (the two words of each, as a display list holds
    // them; other commands are the caller's to leave out), then replays every
    // load it recorded into TMEM. Returns the number of loads.
    std::size_t run(const std::vector<std::array<std::uint32_t, 2>> &commands);

    // A tile descriptor as the walk left it.
    struct Tile {
        std::uint32_t fmt, siz, line, tmem, palette, cms, cmt, masks, maskt, shifts, shiftt;
        std::uint32_t uls, ult, lrs, lrt;  // 10.2
    };
    Tile tile(std::uint32_t index) const;

    // Texel (x, y) of tile `index` as RGBA bytes through the model's fetch;
    // `tlut` is the palette mode of other mode H (bits 14 and 15 in place).
    std::array<std::uint8_t, 4> texel(std::uint32_t index, std::uint32_t x, std::uint32_t y, std::uint32_t tlut) const;

    const std::vector<std::uint8_t> &tmem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarq_test
