/*
 * Builds the front end's data as runs of bytes, each with its address: two names, the display
 * table and the texture template of the fade picture. byte_values then flattens such runs into
 * one-byte data for planting. Since the runs are raw bytes, multi-byte fields are laid out by
 * hand, high byte first, as the emulated big-endian memory holds them.
 */
#include "aesk_testing/translated/frontend_values.h"

#include <string>

#include "records/frontend.h"
#include "records/pictures.h"
#include "records/textures.h"

namespace translated::testing {

using namespace translated::records;

std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> frontend_overlay_data() {
    // The closing zero is added by hand because length does not count it.
    const auto text = [](const char* t) {
        std::vector<std::uint8_t> out(t, t + std::char_traits<char>::length(t));
        out.push_back(0);
        return out;
    };
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out = {
        {frontend_archive_name, text(frontend_archive)}, {frontend_string_table_name, text(frontend_string_table)}};
    // States run from 0 to frontend_leave inclusive, hence the + 1. Fields not set in the loop
    // stay 0.
    std::vector<std::uint8_t> table(FrontendDisplayEntry::size * (frontend_leave + 1), 0);
    for (std::uint32_t s = 0; s <= frontend_leave; ++s) {
        std::uint8_t* e = table.data() + FrontendDisplayEntry::size * s;
        // Keeps the low 16 bits, high byte first: 320 becomes 0x01, 0x40.
        const auto half = [&](std::uint32_t field, std::uint32_t value) {
            e[field] = static_cast<std::uint8_t>(value >> 8);
            e[field + 1] = static_cast<std::uint8_t>(value);
        };
        half(FrontendDisplayEntry::width, 320);
        half(FrontendDisplayEntry::height, 240);
        // The one field worked out from s; the others are the same in each entry, so this is what
        // tells which entry was used.
        half(FrontendDisplayEntry::audio_arg4, frontend_display_marker(s));
        half(FrontendDisplayEntry::size_c_kib, 0x40);
        half(FrontendDisplayEntry::size_d_kib, 0x40);
        half(FrontendDisplayEntry::size_e_kib, 0x20);
        // A single byte, so it is set directly; half would also write the byte after it.
        e[FrontendDisplayEntry::frame_interval] = 1;
    }
    out.push_back({FrontendDisplayEntry::table, table});
    // The fade picture's texture template, which every cycle's set-up
    // builds its picture from: a 64 x 16 tile of 4-bit intensity, its
    // second name kept in the first picture name's room.
    const auto word = [](std::vector<std::uint8_t>& v, std::uint32_t at, std::uint32_t value, std::uint32_t bytes) {
        // Writes the low bytes of value, highest first: 64 in 2 bytes gives 0, 64. The vector is
        // not grown, so at + bytes must lie within it.
        for (std::uint32_t b = 0; b < bytes; ++b) v[at + b] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - b)));
    };
    std::vector<std::uint8_t> header(TextureDescriptor::size, 0), image(TextureSourceHeader::size, 0);
    const std::string name = "s?solid";
    // The copy leaves out the terminator; the zero-filled header supplies it.
    std::copy(name.begin(), name.end(), header.begin() + TextureDescriptor::name);
    // Stores an address, not the text. The last run below places "t?tile" at that same address, so
    // the two must change together.
    word(image, TextureSourceHeader::name_address, PictureImageData::first_name, 4);
    word(image, TextureSourceHeader::palette_source, TextureImageRecord::no_palette, 4);
    word(image, TextureSourceHeader::width, 64, 2);
    word(image, TextureSourceHeader::height, 16, 2);
    word(image, TextureSourceHeader::level_count, 1, 1);
    word(image, TextureSourceHeader::flags, TexelFormat::intensity_4, 2);
    out.push_back({PictureImageData::solid_header, header});
    out.push_back({PictureImageData::solid_image, image});
    out.push_back({PictureImageData::first_name, text("t?tile")});
    return out;
}

// One-byte data need no alignment and keep the order of the run: three bytes at A go to A, A + 1
// and A + 2. An empty run adds nothing.
std::vector<GameDatum> byte_values(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& runs,
                                   const char* why) {
    std::vector<GameDatum> data;
    for (const auto& [address, bytes] : runs) {
        for (std::size_t i = 0; i < bytes.size(); ++i) data.push_back({address + static_cast<std::uint32_t>(i), bytes[i], 1, why});
    }
    return data;
}

}  // namespace translated::testing
