/*
 * Fills the render mode and texture mode tables with one repeated setting, so a lookup gives the
 * same answer whichever entry its index picks. Each function returns a list and leaves the
 * planting to its caller.
 */
#include "aesk_testing/translated/drawing_values.h"

#include "records/render_state.h"
#include "records/texture_loads.h"

namespace translated::testing {

std::vector<GameDatum> render_mode_values() {
    using records::RenderModeTable;
    std::vector<GameDatum> data;
    for (std::uint32_t i = 0; i < RenderModeTable::entries; ++i) {
        const std::uint32_t e = RenderModeTable::entry_size * i;
        // Each entry has a first and a second mode of two words; add_words puts the second word 4
        // bytes after the address given.
        add_words(data, RenderModeTable::first + e, {opaque_mode[0], opaque_mode[1]}, "an opaque surface's render mode");
        add_words(data, RenderModeTable::second + e, {translucent_mode[0], translucent_mode[1]},
                  "a translucent surface's render mode");
    }
    return data;
}

std::vector<GameDatum> texture_mode_values() {
    using records::TextureModeTables;
    std::vector<GameDatum> data;
    for (std::uint32_t i = 0; i < TextureModeTables::command_count; ++i) {
        // A command is two words, 8 bytes: entry 3 begins 24 bytes into the table.
        add_words(data, TextureModeTables::commands + 8 * i, {texel_combine[0], texel_combine[1]},
                  "the texel's colour and alpha");
    }
    for (std::uint32_t i = 0; i < TextureModeTables::mode_byte_count; ++i) {
        // The fields are address, value, width in bytes and reason, so this is the value 1 in one
        // byte.
        data.push_back({TextureModeTables::mode_bytes + i, 1, 1, "one cycle"});
    }
    return data;
}

}  // namespace translated::testing
