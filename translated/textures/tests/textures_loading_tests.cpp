// Loading source headers: the texel layouts of every format and variant
// against ImageMagick pictures, the format-0 fast path, sizes and rounding,
// second images, and the record found by name or taken free.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "textures/tests/textures_fixture.h"
#include "textures/tests/textures_images.h"

using namespace textures_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One format and variant: the picture it is made from, the source texels the
// asset file would hold, and each texel as texture memory must hold it.
struct Variant {
    // Also the start of the header's name: the test appends the width to it, so the four sizes
    // loaded into one memory take four records. A repeated name would get the earlier record back
    // and write nothing.
    const char* name;
    // The low four bits are the format; 0x8000 selects the variant with alpha from the source and
    // 0x4000 the one keyed on a colour.
    std::uint16_t flags;
    const char* raw;  // ImageMagick's raw dump of the picture
    int depth;
    // A width of 20 with unit 16 gives a pitch of 32.
    std::uint32_t unit;        // the pitch's rounding, in texels
    // A count in halves lets a nibble texel be 1: a pitch of 32 is then 32 * 1 / 2 = 16 bytes a
    // row, while format 3 with 8 halves takes 4 bytes a texel.
    std::uint32_t half_bytes;  // written bytes per texel, in halves
    // Source bytes of the whole picture from its dump; the key is the
    // header's key bytes.
    std::function<Bytes(const Bytes& dump, std::uint32_t w, std::uint32_t h)> source;
    // The written bytes of row y's texels (nibbles packed high first).
    std::function<Bytes(const Bytes& dump, std::uint32_t w, std::uint32_t y, const Bytes& key)> texels;
    // The bytes of one padding texel, given the row's written bytes; empty
    // when the padding is not the writer's own.
    std::function<Bytes(const Bytes& row_texels)> padding;
    // The key bytes for a picture (its first pixel's colour, so it occurs).
    std::function<Bytes(const Bytes& dump)> key = [](const Bytes&) { return Bytes{0, 0, 0, 0}; };
};

Bytes zero_padding(std::uint32_t bytes) { return Bytes(bytes, 0); }

// Rows of the dump as they stand (the source of the byte-copying formats).
Bytes as_dumped(const Bytes& dump, std::uint32_t, std::uint32_t) { return dump; }

// Dump rows lie back to back, so row y starts at y * row_bytes. The caller keeps y below the
// picture's height, since nothing here checks the end of the dump.
Bytes row_of(const Bytes& dump, std::uint32_t row_bytes, std::uint32_t y) {
    return Bytes(dump.begin() + y * row_bytes, dump.begin() + (y + 1) * row_bytes);
}

// Bit 0 stays clear for the caller to add alpha, which also lets two colours be compared without
// it. (0x80, 0x40, 0x20) becomes 16 << 11 | 8 << 6 | 4 << 1 = 0x8208.
std::uint32_t bits5551(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (static_cast<std::uint32_t>(r >> 3) << 11) | (static_cast<std::uint32_t>(g >> 3) << 6) |
           (static_cast<std::uint32_t>(b >> 3) << 1);
}

// The 1-5-5-5 source word of a pixel; `top` is its top bit.
Bytes source_1555(const Bytes& dump, std::uint32_t w, std::uint32_t h, std::uint32_t stride,
                  const std::function<bool(std::uint32_t, const std::uint8_t*)>& top) {
    Bytes out;
    // The index runs over the whole picture, not a row, so a pattern that `top` makes from it
    // carries on from one row into the next.
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const std::uint8_t* p = &dump[stride * i];
        // The top bit comes first here and the colours sit one bit lower than in a written texel:
        // (0x80, 0x40, 0x20) with the top bit clear is 0x4104, against 0x8208 in 5-5-5-1.
        const std::uint32_t x = (top(i, p) ? 0x8000u : 0u) | (static_cast<std::uint32_t>(p[0] >> 3) << 10) |
                                (static_cast<std::uint32_t>(p[1] >> 3) << 5) | (p[2] >> 3);
        // High byte first, the console's byte order.
        out.push_back(static_cast<std::uint8_t>(x >> 8));
        out.push_back(static_cast<std::uint8_t>(x));
    }
    return out;
}

// Builds the expected row straight from the picture rather than from the source words, so a
// mistake in the source layout cannot cancel out. `stride` is 3 for an rgb dump and 4 for an rgba
// one; `opaque` decides bit 0.
Bytes texels_5551(const Bytes& dump, std::uint32_t w, std::uint32_t y, std::uint32_t stride,
                  const std::function<bool(const std::uint8_t*)>& opaque) {
    Bytes out;
    for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* p = &dump[stride * (y * w + x)];
        const std::uint32_t t = bits5551(p[0], p[1], p[2]) | (opaque(p) ? 1u : 0u);
        out.push_back(static_cast<std::uint8_t>(t >> 8));
        out.push_back(static_cast<std::uint8_t>(t));
    }
    return out;
}

// Format 2 pads a row by repeating its last texel. A row shorter than one texel has none to repeat
// and gives zeros, which also keeps the iterators inside the row.
Bytes last_texel(const Bytes& row, std::uint32_t size) {
    if (row.size() < size) return Bytes(size, 0);
    return Bytes(row.end() - size, row.end());
}

std::vector<Variant> variants() {
    // A row of odd width still takes whole bytes: 33 texels are 17 bytes, and the spare low nibble
    // of the last one is compared along with the rest.
    const auto nibbles = [](const Bytes& dump, std::uint32_t w, std::uint32_t y, const Bytes&) {
        return row_of(dump, (w + 1) / 2, y);
    };
    // The count is captured by value because the returned function outlives this call; a reference
    // to the parameter would dangle.
    const auto bytes_of_row = [](std::uint32_t per_texel) {
        return [per_texel](const Bytes& dump, std::uint32_t w, std::uint32_t y, const Bytes&) {
            return row_of(dump, per_texel * w, y);
        };
    };
    const auto zeros = [](std::uint32_t n) { return [n](const Bytes&) { return zero_padding(n); }; };
    // The fourth byte is no part of the colour. It must not affect the key test, yet the record
    // has to hold it, as the test compares all four key bytes.
    const auto first_rgb = [](const Bytes& dump) { return Bytes{dump[0], dump[1], dump[2], 0x5A}; };
    // Format 0 has no padding function because its fast path fills the padding from the source
    // that follows; a test of its own covers that. Entries that end at the padding function use
    // the default key of four zeros.
    return {
        {"0", 0, "gray", 4, 16, 1, as_dumped, nibbles, nullptr},
        {"1", 1, "gray", 8, 8, 2, as_dumped, bytes_of_row(1), zeros(1)},
        {"2 alpha", 2 | 0x8000, "rgba", 8, 4, 4,
         [](const Bytes& d, std::uint32_t w, std::uint32_t h) {
             // The source bit and the expected alpha below use the same threshold: 127 is
             // transparent and 128 opaque.
             return source_1555(d, w, h, 4, [](std::uint32_t, const std::uint8_t* p) { return p[3] >= 128; });
         },
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes&) {
             return texels_5551(d, w, y, 4, [](const std::uint8_t* p) { return p[3] >= 128; });
         },
         [](const Bytes& row) { return last_texel(row, 2); }},
        {"2 key", 2 | 0x4000, "rgb", 8, 4, 4,
         // Every other texel carries the top bit, which the key test drops.
         [](const Bytes& d, std::uint32_t w, std::uint32_t h) {
             return source_1555(d, w, h, 3, [](std::uint32_t i, const std::uint8_t*) { return (i & 1) != 0; });
         },
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes& key) {
             return texels_5551(d, w, y, 3, [&](const std::uint8_t* p) {
                 // The comparison is made on 5 bits a channel, so colours that differ only in
                 // their low three bits are the same key: 0x80 and 0x87 both reduce to 16.
                 return bits5551(p[0], p[1], p[2]) != bits5551(key[0], key[1], key[2]);
             });
         },
         [](const Bytes& row) { return last_texel(row, 2); }, first_rgb},
        {"2 neither", 2, "rgb", 8, 4, 4,
         [](const Bytes& d, std::uint32_t w, std::uint32_t h) {
             // The top bit is set on every third texel, while the expected alpha is 1 throughout:
             // without the alpha or key flag the source bit has no effect.
             return source_1555(d, w, h, 3, [](std::uint32_t i, const std::uint8_t*) { return i % 3 == 0; });
         },
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes&) {
             return texels_5551(d, w, y, 3, [](const std::uint8_t*) { return true; });
         },
         [](const Bytes& row) { return last_texel(row, 2); }},
        {"3 plain", 3, "rgb", 8, 4, 8, as_dumped,
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes&) {
             Bytes out;
             for (std::uint32_t x = 0; x < w; ++x) {
                 const std::uint8_t* p = &d[3 * (y * w + x)];
                 // Three source bytes become four, with full alpha. The padding of this variant is
                 // opaque black, not the zeros of the other format 3 variants.
                 out.insert(out.end(), {p[0], p[1], p[2], 0xFF});
             }
             return out;
         },
         [](const Bytes&) { return Bytes{0, 0, 0, 0xFF}; }},
        {"3 rgba", 3 | 0x8000, "rgba", 8, 4, 8, as_dumped, bytes_of_row(4), zeros(4)},
        {"3 keyed", 3 | 0x4000, "rgb", 8, 4, 8, as_dumped,
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes& key) {
             Bytes out;
             for (std::uint32_t x = 0; x < w; ++x) {
                 const std::uint8_t* p = &d[3 * (y * w + x)];
                 // All 8 bits of each channel count here, unlike the keyed format 2. A match
                 // clears the alpha alone and the colour is still written.
                 const bool keyed = p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
                 out.insert(out.end(), {p[0], p[1], p[2], static_cast<std::uint8_t>(keyed ? 0 : 0xFF)});
             }
             return out;
         },
         zeros(4), first_rgb},
        {"4 plain", 4, "gray", 4, 16, 1, as_dumped, nibbles, zeros(1)},
        {"4 keyed", 4 | 0x4000, "gray", 4, 8, 2, as_dumped,
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes& key) {
             Bytes out;
             const Bytes row = row_of(d, (w + 1) / 2, y);
             for (std::uint32_t x = 0; x < w; ++x) {
                 // An even texel is the high nibble of its byte and an odd one the low. Moving it
                 // to the top of the byte lines it up with the key's high nibble.
                 const std::uint8_t i = static_cast<std::uint8_t>(((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF) << 4);
                 // Intensity goes in the high nibble and alpha in the low. With key byte 0x77, a
                 // source nibble of 7 gives 0x70, and a nibble of 6 gives 0x6F.
                 out.push_back(static_cast<std::uint8_t>(i | (i == (key[0] & 0xF0) ? 0 : 0xF)));
             }
             return out;
         },
         zeros(1),
         // The key's low nibble does not count.
         [](const Bytes& d) { return Bytes{static_cast<std::uint8_t>((d[0] & 0xF0) | 0x07), 0, 0, 0}; }},
        {"4 alpha", 4 | 0x8000, "gray", 8, 8, 2, as_dumped, bytes_of_row(1), zeros(1)},
        {"5 plain", 5, "gray", 8, 8, 2, as_dumped, bytes_of_row(1), zeros(1)},
        {"5 keyed", 5 | 0x4000, "gray", 8, 4, 4, as_dumped,
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes& key) {
             Bytes out;
             for (std::uint32_t x = 0; x < w; ++x) {
                 const std::uint8_t i = d[y * w + x];
                 // One source byte becomes two, intensity then alpha. The whole byte is compared,
                 // but with the first key byte alone; the other three are set to 0x11, 0x22 and
                 // 0x33 to show that they do not count.
                 out.insert(out.end(), {i, static_cast<std::uint8_t>(i == key[0] ? 0 : 0xFF)});
             }
             return out;
         },
         zeros(2), [](const Bytes& d) { return Bytes{d[0], 0x11, 0x22, 0x33}; }},
        {"5 alpha", 5 | 0x8000, "rgba", 8, 4, 4,
         // Intensity from red, alpha from the picture's alpha.
         [](const Bytes& d, std::uint32_t w, std::uint32_t h) {
             Bytes out;
             for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), {d[4 * i], d[4 * i + 3]});
             return out;
         },
         [](const Bytes& d, std::uint32_t w, std::uint32_t y, const Bytes&) {
             Bytes out;
             for (std::uint32_t x = 0; x < w; ++x) out.insert(out.end(), {d[4 * (y * w + x)], d[4 * (y * w + x) + 3]});
             return out;
         },
         zeros(2)},
    };
}

// An exact multiple stays as it is and 0 stays 0; 20 with unit 16 gives (20 + 15) / 16 * 16 = 32.
// The unit must not be 0.
std::uint32_t round_up(std::uint32_t value, std::uint32_t unit) { return (value + unit - 1) / unit * unit; }

using TexelLayouts = TexturesTest;

// Each load is checked from the record inwards: its fields, then every row of three levels with
// its padding, and last the size and the cursor. The sizes share one memory, so each image starts
// where the one before it ended.
TEST_F(TexelLayouts, EveryFormatAndVariantHoldsTheImageMagickPicture) {
    struct Size {
        std::uint32_t width, height;
    };
    // 1x1 shrinks to nothing after its first level, 20 and 33 leave padding in every pitch unit
    // but 4 for 20, and 64 is a multiple of every unit.
    const Size sizes[] = {{1, 1}, {20, 9}, {33, 17}, {64, 64}};
    std::uint32_t seed = 1;
    for (const Variant& v : variants()) {
        set_up_memory(8, 8);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string("format ") + v.name + ", " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            Header h;
            h.name = std::string(v.name) + std::to_string(size.width);
            h.width = static_cast<std::uint16_t>(size.width);
            h.height = static_cast<std::uint16_t>(size.height);
            h.level_count = 3;
            h.flags = v.flags;
            std::vector<Bytes> dumps;
            for (std::uint32_t l = 0; l < 3; ++l) {
                // The seed moves on for each level, so texels taken from another level or size do
                // not match by chance of a shared picture. A level shrunk to nothing has an empty
                // dump, and its source is then left empty rather than built.
                dumps.push_back(plasma(size.width >> l, size.height >> l, seed++, v.raw, v.depth));
                h.levels.push_back(place_bytes(dumps.back().empty() ? Bytes{}
                                                                    : v.source(dumps.back(), size.width >> l, size.height >> l)));
            }
            // One key serves all levels. It comes from the first pixel of level 0, so at least one
            // texel there is keyed.
            const Bytes key = v.key(dumps[0]);
            std::copy(key.begin(), key.end(), h.key.begin());
            // Read before the load, which moves the cursor past the new image.
            const std::uint32_t at = image_cursor();
            const std::uint32_t index = load(h);
            ASSERT_NE(index, 0xFFFFu);
            EXPECT_EQ(data_of(index), at);
            EXPECT_EQ(record_u16(index, TextureImageRecord::width), size.width);
            EXPECT_EQ(record_u16(index, TextureImageRecord::height), size.height);
            EXPECT_EQ(read_u8(record(index) + TextureImageRecord::level_count), 3u);
            // The record holds the format plus one and drops bit 4, keeping bits 5 to 15: source
            // flags 0x4002 are stored as 0x4003.
            EXPECT_EQ(record_u16(index, TextureImageRecord::flags), ((v.flags & 0xF) + 1) | (v.flags & 0xFFE0));
            EXPECT_EQ(read_bytes(record(index) + TextureImageRecord::colour_key, 4), key);

            const Bytes tm = memory();
            std::uint32_t place_at = at;
            std::uint32_t pitch = round_up(size.width, v.unit);
            for (std::uint32_t l = 0; l < 3; ++l) {
                const std::uint32_t w = size.width >> l, height = size.height >> l;
                const std::uint32_t row_bytes = pitch * v.half_bytes / 2;
                // Format 3 passes 8 here and the other formats 4. The rows compared below are the
                // ones level_rows returns, not a plain slice of memory.
                const std::uint32_t exchange = (v.flags & 0xF) == 3 ? 8 : 4;
                const auto rows = level_rows(tm, memory_first, {place_at, row_bytes, height, exchange});
                for (std::uint32_t y = 0; y < height; ++y) {
                    const Bytes expected = v.texels(dumps[l], w, y, key);
                    // Stops the test before the comparisons below could build a range past the end
                    // of the row.
                    ASSERT_LE(expected.size(), rows[y].size());
                    EXPECT_EQ(Bytes(rows[y].begin(), rows[y].begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
                        << "level " << l << " row " << y;
                    // Texels of a byte or more have their padding checked one by one. Nibble
                    // texels cannot be addressed that way, so the bytes left in the row are
                    // compared with zeros: 33 texels at pitch 48 use 17 of 24 bytes and leave 7.
                    if (v.padding && v.half_bytes >= 2) {
                        const std::uint32_t texel = v.half_bytes / 2;
                        const Bytes pad = v.padding(expected);
                        for (std::uint32_t x = w; x < pitch; ++x) {
                            EXPECT_EQ(Bytes(rows[y].begin() + x * texel, rows[y].begin() + (x + 1) * texel), pad)
                                << "padding texel " << x << " of level " << l << " row " << y;
                        }
                    } else if (v.padding) {
                        EXPECT_EQ(Bytes(rows[y].begin() + static_cast<std::ptrdiff_t>(expected.size()), rows[y].end()),
                                  Bytes(row_bytes - expected.size(), 0));
                    }
                }
                // Levels follow each other with no rounding between them; the total alone is
                // rounded to 16.
                place_at += row_bytes * height;
                // The next pitch comes from this pitch, not from the halved width. With 33 texels
                // and unit 16 the pitches are 48, 32 and 16, though level 1 is 16 texels wide and
                // would fit a pitch of 16.
                pitch = round_up(pitch / 2, v.unit);
            }
            EXPECT_EQ(size_of(index), round_up(place_at - at, 16));
            EXPECT_EQ(image_cursor(), at + size_of(index));
        }
    }
}

// Case by case: what a load writes and where its end goes.
TEST_F(TexelLayouts, SizesPitchesAndRounding) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint16_t width, height;
        std::uint8_t levels;
        // How far the writer's returned end lies past its destination, before any rounding or
        // extra for flag 0x10.
        std::uint32_t written;    // bytes from the writer
        // The written bytes plus the flag's extra, rounded up to 16. The first case writes 216 +
        // 64 + 16 = 296 bytes and its record says 304.
        std::uint32_t byte_size;  // of the record
    };
    const Case cases[] = {
        // Pitches 24, 16, 8; widths 20, 10, 5; heights 9, 4, 2.
        {"20x9 format 1, 3 levels", 1, 20, 9, 3, 24 * 9 + 16 * 4 + 8 * 2, 304},
        // Pitches 32, 16, 16, 16 (the third from the second pitch's half).
        {"32 texels format 0, 4 levels", 0, 32, 16, 4, 16 * 16 + 8 * 8 + 8 * 4 + 8 * 2, 368},
        // Pitches 20 and 12: from the pitch 10 rounded, not the width 8.
        {"17 texels format 2, 2 levels", 2, 17, 4, 2, 40 * 4 + 24 * 2, 208},
        {"flag 0x10 adds 32 to format 0", 0x10, 16, 2, 1, 16, 16 + 32},
        {"flag 0x10 adds 512 to format 1", 0x11, 16, 2, 1, 32, 32 + 512},
        {"flag 0x10 adds nothing to format 2", 0x12, 16, 2, 1, 64, 64},
        {"a width of 0 writes no texels", 2, 0, 5, 1, 0, 0},
        {"a height of 0 writes nothing", 3, 9, 0, 1, 0, 0},
        // Eight levels are the most a header holds.
        {"12 levels write 8", 1, 256, 256, 12, 0x10000 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_memory();
        Header h;
        // 0x10000 bytes hold the largest level used, 256x256 texels of one byte.
        for (std::uint32_t l = 0; l < 8; ++l) h.levels.push_back(place(0x10000));
        h.name = c.name;
        h.width = c.width;
        h.height = c.height;
        h.level_count = c.levels;
        h.flags = c.flags;
        const std::uint32_t header = write_header(h);
        // The writer is called directly first, for its returned end. It takes the destination,
        // flags and size in registers, and on the stack the level count, the list of level
        // addresses and the key's address. The header itself serves as the list, since it begins
        // with those addresses.
        set_args({memory_first, c.flags, c.width, c.height});
        set_stack_arg(0, c.levels);
        set_stack_arg(1, header);
        set_stack_arg(2, header + TextureSourceHeader::colour_key);
        call(func_8001933C);
        // This case is judged by the sum below and moves on before its table values would be
        // compared.
        if (c.levels > 8) {
            // 256 texels, levels 0..7: 8 x 256 x 256 rounded halves, the
            // ninth level and later not written.
            std::uint32_t bytes = 0;
            // The heights halve down to 2 while the pitch stops at 8, so the last three levels add
            // 8 * 8, 4 * 8 and 2 * 8 bytes; the sum is 87408.
            for (std::uint32_t l = 0; l < 8; ++l) bytes += (256u >> l) * round_up(256u >> l, 8);
            EXPECT_EQ(v0() - memory_first, bytes);
            continue;
        }
        EXPECT_EQ(v0() - memory_first, c.written);
        // The direct call took no record and left the cursor alone, so the loader still answers
        // record 0 and writes from memory_first again.
        const std::uint32_t index = load(header);
        ASSERT_EQ(index, 0u);
        EXPECT_EQ(size_of(index), c.byte_size);
        EXPECT_EQ(image_cursor(), memory_first + c.byte_size);
    }
}

TEST_F(TexelLayouts, MoreThanEightLevelsStoreEight) {
    set_up_memory();
    Header h;
    for (std::uint32_t l = 0; l < 8; ++l) h.levels.push_back(place(0x400));
    h.width = 32;
    h.height = 32;
    h.level_count = 12;
    h.flags = 1;
    const std::uint32_t index = load(h);
    ASSERT_EQ(index, 0u);
    EXPECT_EQ(read_u8(record(index) + TextureImageRecord::level_count), 8u);
    std::uint32_t bytes = 0;
    // Levels 6 and 7 have a height of 0 and add no bytes, yet they count towards the stored 8. The
    // others make 1024 + 256 + 64 + 32 + 16 + 8 = 1400, rounded to 1408.
    for (std::uint32_t l = 0; l < 8; ++l) bytes += (32u >> l) * round_up(round_up(32u >> l, 8), 8);
    EXPECT_EQ(size_of(index), round_up(bytes, 16));
}

// The fast path copies whole units: the padding of a row is the source bytes
// that follow it. Through the byte loop (an unaligned destination) the
// padding is zeros, and the texels are the same.
TEST_F(TexelLayouts, FormatZeroFastPathPadsWithTheFollowingSourceBytes) {
    // Pitch 32: rows of 16 bytes, and each source row 11 bytes after the one before.
    const std::uint32_t width = 21, height = 5, row_bytes = 16, step = 11;
    // Four rows of 32 bytes are 128; the last row read starts at 4 * 11 and needs 16 bytes, so 60
    // are enough for the fast path.
    const Bytes source = plasma(64, 4, 99, "gray");  // more bytes than the rows need
    const std::uint32_t at = place_bytes(source);
    for (std::uint32_t misalign : {0u, 4u}) {
        SCOPED_TRACE(misalign == 0 ? "aligned" : "unaligned");
        const std::uint32_t destination = memory_first + misalign;
        // A list of one address, as the call asks for one level.
        const std::uint32_t levels = place(4);
        write_u32(levels, at);
        set_args({destination, 0, width, height});
        set_stack_arg(0, 1);
        set_stack_arg(1, levels);
        set_stack_arg(2, 0);
        call(func_8001933C);
        EXPECT_EQ(v0(), destination + row_bytes * height);
        const auto rows = level_rows(memory(), memory_first, {destination, row_bytes, height, 4});
        for (std::uint32_t r = 0; r < height; ++r) {
            Bytes texels(source.begin() + r * step, source.begin() + r * step + step);
            // Texel 20, the last of 21, is the high nibble of its byte. The low nibble is already
            // padding, which the byte loop clears and the fast path copies.
            if (misalign != 0) texels.back() &= 0xF0;
            EXPECT_EQ(Bytes(rows[r].begin(), rows[r].begin() + step), texels) << "row " << r;
            const Bytes padding(rows[r].begin() + step, rows[r].end());
            // For row 0 these are source bytes 11 to 15, which are also the first bytes of row 1.
            const Bytes following(source.begin() + r * step + step, source.begin() + r * step + row_bytes);
            EXPECT_EQ(padding, misalign == 0 ? following : Bytes(row_bytes - step, 0)) << "row " << r;
        }
    }
}

TEST_F(TexelLayouts, FormatTwoKeyDropsTheTopBit) {
    set_up_memory();
    // Key (0x80, 0x40, 0x20): 5551 bits 0x8208; the source's 1555 word 0x4104.
    const Bytes texels = {0xC1, 0x04,  // the key's colour with the top bit: alpha 0
                          0x41, 0x04,  // the key's colour: alpha 0
                          0x41, 0x05,  // one blue step away: alpha 1
                          0xC1, 0x05};
    Header h;
    h.levels = {place_bytes(texels)};
    h.width = 4;
    h.height = 1;
    h.flags = 2 | 0x4000;
    h.key = {0x80, 0x40, 0x20, 0};
    const std::uint32_t index = load(h);
    // 0x4105 has blue 5, which gives 0x820A and with alpha 0x820B. The four texels fill the pitch
    // exactly, so no padding follows them.
    EXPECT_EQ(read_bytes(data_of(index), 8), (Bytes{0x82, 0x08, 0x82, 0x08, 0x82, 0x0B, 0x82, 0x0B}));
}

TEST_F(TexelLayouts, SecondImagesFollowTheMainImage) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint32_t second_format;
    };
    // With both flags set, 0x800 wins and the second image is read as format 4.
    const Case cases[] = {{"0x800", 0x800 | 1, 4}, {"0x400", 0x400 | 1, 5}, {"0x800 with 0x400", 0xC00 | 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_memory();
        const Bytes main_texels = plasma(24, 6, 5, "gray");
        const Bytes second_source = plasma(12, 3, 6, "gray", c.second_format == 4 ? 4 : 8);
        Header h;
        h.levels = {place_bytes(main_texels), place_bytes(second_source)};
        h.width = 24;
        h.height = 6;
        // Bit 5 is set to show that it is ignored. A shift of 1 makes the second image 12x3 beside
        // a main image of 24x6.
        h.shift = 0x21;  // low 5 bits: 1
        h.flags = c.flags;
        const std::uint32_t index = load(h);
        // The second image starts right after the main one's 24 * 6 bytes, with no rounding to 16
        // between them.
        const std::uint32_t second_at = data_of(index) + 24 * 6;
        // Format 4 plain: pitch 16, 8 bytes a row; format 5 plain: pitch 16, 16 bytes a row.
        const std::uint32_t row_bytes = c.second_format == 4 ? 8 : 16;
        const std::uint32_t texel_bytes = c.second_format == 4 ? 6 : 12;
        const auto rows = level_rows(memory(), memory_first, {second_at, row_bytes, 3, 4});
        for (std::uint32_t r = 0; r < 3; ++r) {
            EXPECT_EQ(Bytes(rows[r].begin(), rows[r].begin() + texel_bytes),
                      Bytes(second_source.begin() + r * texel_bytes, second_source.begin() + (r + 1) * texel_bytes))
                << "row " << r;
        }
        // The sum is rounded once: 144 + 24 = 168 gives 176 for format 4, and 144 + 48 = 192 stays
        // for format 5.
        EXPECT_EQ(size_of(index), round_up(24 * 6 + 3 * row_bytes, 16));
    }
}

TEST_F(TexelLayouts, ANameInUseReturnsItsRecordAndWritesNothing) {
    set_up_memory();
    const std::uint32_t first = load_plain("wall", 2, 1);
    const Bytes before = memory();
    const Bytes records = read_bytes(record(0), 8 * TextureImageRecord::size);
    const std::uint32_t cursor = image_cursor();
    // Another size and format under the same name, so that any write to the record or to texture
    // memory would show.
    Header other;
    other.levels = {place(1024)};
    other.name = "wall";
    other.width = 40;
    other.height = 7;
    other.flags = 3;
    EXPECT_EQ(load(other), first);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(read_bytes(record(0), 8 * TextureImageRecord::size), records);
    EXPECT_EQ(image_cursor(), cursor);
}

TEST_F(TexelLayouts, NoFreeRecordAnswers0xFFFF) {
    set_up_memory(2);
    load_plain("a", 1, 0);
    load_plain("b", 1, 0);
    const Bytes before = memory();
    EXPECT_EQ(load_plain("c", 1, 0), 0xFFFFu);
    EXPECT_EQ(memory(), before);
    // The cursor stands after the two loads that succeeded, 16 bytes each; the refused one did not
    // move it.
    EXPECT_EQ(image_cursor(), memory_first + 32);
}

TEST_F(TexelLayouts, AFormatAboveFiveFillsTheRecordAndWritesNothing) {
    set_up_memory();
    const Bytes before = memory();
    Header h;
    h.levels = {place(64)};
    h.name = "odd";
    h.width = 8;
    h.height = 8;
    h.flags = 6;
    h.key = {1, 2, 3, 4};
    const std::uint32_t index = load(h);
    // The record is taken even though no texels are written, and its flags still hold the format
    // plus one, here 7.
    ASSERT_EQ(index, 0u);
    EXPECT_EQ(record_u16(index, TextureImageRecord::flags), 7u);
    EXPECT_EQ(record_u16(index, TextureImageRecord::width), 8u);
    EXPECT_EQ(read_bytes(record(index) + TextureImageRecord::colour_key, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(size_of(index), 0u) << "only the rounding, and the cursor is aligned";
    EXPECT_EQ(record_u16(index, TextureImageRecord::palette_id), 0xFFFFu);
    EXPECT_EQ(memory(), before);
}

TEST_F(TexelLayouts, AReloadInPlaceWritesAtTheRecordAndLeavesTheCursor) {
    set_up_memory();
    load_plain("below", 1, 0);
    const std::uint32_t index = load_plain("target", 2, 0x10);
    // An image placed after the target shows whether the reload writes past its own space.
    load_plain("above", 1, 0x20);
    const std::uint32_t cursor = image_cursor();
    const Bytes above = texels_of(2);
    Header h;
    Bytes fresh(32);
    for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<std::uint8_t>(0xF0 - i);
    h.levels = {place_bytes(fresh)};
    h.name = "target";
    h.width = 16;
    h.height = 2;
    h.flags = 1;
    // Passing the index makes this a reload. Without it the loader would find the name in use and
    // return the record with the old texels untouched.
    EXPECT_EQ(load(write_header(h), index), index);
    EXPECT_EQ(image_cursor(), cursor);
    const auto rows = level_rows(memory(), memory_first, {data_of(index), 16, 2, 4});
    EXPECT_EQ(rows[0], Bytes(fresh.begin(), fresh.begin() + 16));
    EXPECT_EQ(rows[1], Bytes(fresh.begin() + 16, fresh.end()));
    EXPECT_EQ(texels_of(2), above);
}

}  // namespace

namespace {

// A record that got no palette (every palette slot was taken) keeps none
// when reloaded in place: a palette made then would be named by nothing.
TEST_F(TexelLayouts, AReloadInPlaceMakesNoPaletteForARecordWithout) {
    set_up_memory(8, 1);
    // Sixteen colours of three bytes each, the palette of a format 0 image.
    const Bytes colours(48, 0x66);
    Header first;
    first.levels = {place(64)};
    first.name = "has one";
    first.width = 16;
    first.height = 2;
    first.flags = 0;
    first.palette_source = place_bytes(colours);
    ASSERT_EQ(record_u16(load(first), TextureImageRecord::palette_id), 0u);
    // The copy keeps the palette source, so this record asks for a palette too and goes without
    // because the one slot is taken.
    Header second = first;
    second.name = "has none";
    const std::uint32_t header = write_header(second);
    const std::uint32_t index = load(header);
    ASSERT_EQ(record_u16(index, TextureImageRecord::palette_id), 0xFFFFu);

    // The slot must be free before the reload; otherwise the lack of a slot alone would explain a
    // missing palette and the check would prove nothing.
    set_args({0, 0});
    call(func_80018EF8);  // the only palette slot is free again
    // Taken after the slot is freed, so that the comparison covers the reload alone.
    const std::uint32_t cursor = palettes_cursor();
    EXPECT_EQ(load(header, index), index);
    EXPECT_EQ(record_u16(index, TextureImageRecord::palette_id), 0xFFFFu);
    EXPECT_EQ(palette_address(0), 0u);
    EXPECT_EQ(palettes_cursor(), cursor);
}

}  // namespace
