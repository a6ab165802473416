// The texture-load commands replayed by the renderer: pictures drawn by
// ImageMagick go through the game's loader into texture memory, the load
// commands of their records are walked and their loads replayed into TMEM by
// the renderer's own code, and every texel of every tile, read through the
// CPU model of the raster programs' fetch, is the picture's. This catches
// wrong lines, TMEM positions, LoadBlock counts, tiles and palettes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/display_list.h"
#include "records/texture_loads.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"
#include "aesk_testing/tarq/tarq_tmem_replay.h"
#include "textures/tests/textures_fixture.h"
#include "textures/tests/textures_images.h"

using namespace textures_test;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Texel = std::array<std::uint8_t, 4>;

// One picture of a level as ImageMagick dumped it.
struct Picture {
    Bytes dump;
    std::uint32_t width, height;
};

// A source format and how its picture reads back as a texel.
struct Format {
    const char* name;
    std::uint16_t flags;  // source flags
    const char* raw;
    int depth;
    // The asset file's bytes of a level.
    std::function<Bytes(const Picture&)> source;
    // The colour of texel (x, y) as the console sees it; `palette` is the
    // picture of the palette's colours.
    std::function<Texel(const Picture&, std::uint32_t x, std::uint32_t y, const Bytes& palette)> texel;
    std::uint32_t palette_entries = 0;
};

std::uint8_t nibble(const Picture& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t b = p.dump[y * ((p.width + 1) / 2) + x / 2];
    return (x % 2 == 0) ? b >> 4 : b & 15;
}

std::uint16_t word5551(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool opaque) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (opaque ? 1 : 0));
}

Texel of_pixel(const tarq_test::Pixel& p) { return {p[0], p[1], p[2], p[3]}; }

Texel palette_colour(const Bytes& palette, std::uint32_t index) {
    const std::uint8_t* c = &palette[3 * index];
    return of_pixel(tarq_test::colorOfWord(word5551(c[0], c[1], c[2], true)));
}

Bytes as_dumped(const Picture& p) { return p.dump; }

std::vector<Format> formats() {
    return {
        {"16-colour indices", TexelFormat::index_4, "gray", 4, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes& pal) {
             return palette_colour(pal, nibble(p, x, y));
         },
         16},
        {"256-colour indices", TexelFormat::index_8, "gray", 8, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes& pal) {
             return palette_colour(pal, p.dump[y * p.width + x]);
         },
         256},
        {"16-bit colour", TexelFormat::rgba_16 | TextureLoadFlags::alpha, "rgba", 8,
         [](const Picture& p) {
             Bytes out;
             for (std::size_t i = 0; i < p.dump.size(); i += 4) {
                 const std::uint8_t* c = &p.dump[i];
                 const std::uint32_t w = (c[3] >= 128 ? 0x8000u : 0u) | (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3;
                 out.push_back(static_cast<std::uint8_t>(w >> 8));
                 out.push_back(static_cast<std::uint8_t>(w));
             }
             return out;
         },
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t* c = &p.dump[4 * (y * p.width + x)];
             return of_pixel(tarq_test::colorOfWord(word5551(c[0], c[1], c[2], c[3] >= 128)));
         }},
        {"32-bit colour", TexelFormat::rgba_32 | TextureLoadFlags::alpha, "rgba", 8, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t* c = &p.dump[4 * (y * p.width + x)];
             return Texel{c[0], c[1], c[2], c[3]};
         }},
        {"4-bit intensity", TexelFormat::intensity_4, "gray", 4, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t i = static_cast<std::uint8_t>(nibble(p, x, y) * 17);
             return Texel{i, i, i, i};
         }},
        {"4-bit intensity and alpha", TexelFormat::intensity_4 | TextureLoadFlags::alpha, "gray", 8, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t b = p.dump[y * p.width + x];
             const std::uint8_t i = static_cast<std::uint8_t>((b >> 4) * 17);
             return Texel{i, i, i, static_cast<std::uint8_t>((b & 15) * 17)};
         }},
        {"8-bit intensity", TexelFormat::intensity_8, "gray", 8, as_dumped,
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t i = p.dump[y * p.width + x];
             return Texel{i, i, i, i};
         }},
        {"8-bit intensity and alpha", TexelFormat::intensity_8 | TextureLoadFlags::alpha, "rgba", 8,
         [](const Picture& p) {
             Bytes out;
             for (std::size_t i = 0; i < p.dump.size(); i += 4) out.insert(out.end(), {p.dump[i], p.dump[i + 3]});
             return out;
         },
         [](const Picture& p, std::uint32_t x, std::uint32_t y, const Bytes&) {
             const std::uint8_t* c = &p.dump[4 * (y * p.width + x)];
             return Texel{c[0], c[0], c[0], c[3]};
         }},
    };
}

class LoadReplay : public TexturesTest {
protected:
    static constexpr std::uint32_t list_first = 0x80700000u;
    static constexpr std::uint32_t list_end = 0x80710000u;

    void SetUp() override {
        TexturesTest::SetUp();
        // One list without block ends: the commands lie one after another.
        write_u32(dl_block_end, list_end);
    }

    // The record's load commands as func_8001C104 writes them.
    std::vector<std::array<std::uint32_t, 2>> load_commands(std::uint32_t index) {
        const std::uint32_t mode_out = place(4);
        set_args({list_first, index, 0, mode_out});
        call(func_8001C104);
        std::vector<std::array<std::uint32_t, 2>> out;
        for (std::uint32_t at = list_first; at < v0(); at += 8) out.push_back({read_u32(at), read_u32(at + 4)});
        return out;
    }

    // The RDP's own commands of a list and the palette mode it set.
    static std::vector<std::array<std::uint32_t, 2>> rdp_commands(const std::vector<std::array<std::uint32_t, 2>>& all,
                                                                  std::uint32_t& tlut) {
        std::vector<std::array<std::uint32_t, 2>> out;
        tlut = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::uint32_t op = all[i][0] >> 24;
            if (all[i][0] == 0xBA000E02u) tlut = all[i][1];
            if (op == 0x03) break;  // the extent, the list's last command
            if (op >= 0xE6) out.push_back(all[i]);
        }
        return out;
    }

    // The header loaded, with a palette of `entries` colours ImageMagick
    // drew for it (none for 0), and its record's load commands walked by the
    // renderer over texture memory as the loader left it.
    struct Replayed {
        std::unique_ptr<tarq_test::TmemReplay> replay;
        std::size_t loads = 0;
        std::uint32_t tlut = 0;  // the palette mode the list set
        Bytes palette;
    };
    Replayed load_and_replay(Header h, std::uint32_t entries, std::uint32_t seed) {
        Replayed out;
        if (entries != 0) {
            out.palette = plasma(entries, 1, seed, "rgb");
            h.palette_source = place_bytes(out.palette);
        }
        const std::uint32_t index = load(h);
        if (index == 0xFFFFu) {
            ADD_FAILURE() << "the loader took no record";
            return out;
        }
        const auto commands = rdp_commands(load_commands(index), out.tlut);
        out.replay = std::make_unique<tarq_test::TmemReplay>();
        out.replay->place(memory_first, memory());
        out.loads = out.replay->run(commands);
        return out;
    }

    // Each texel of `picture` on tile `tile` against the format's reading.
    void expect_tile(const tarq_test::TmemReplay& replay, std::uint32_t tile, std::uint32_t tlut, const Format& f,
                     const Picture& picture, const Bytes& palette) {
        std::uint32_t differing = 0;
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                const Texel want = f.texel(picture, x, y, palette);
                const Texel got = replay.texel(tile, x, y, tlut);
                if (got != want && differing++ < 4) {
                    ADD_FAILURE() << "tile " << tile << " texel (" << x << ", " << y << "): got " << int(got[0]) << " "
                                  << int(got[1]) << " " << int(got[2]) << " " << int(got[3]) << ", want "
                                  << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << " "
                                  << int(want[3]);
                }
            }
        }
        EXPECT_EQ(differing, 0u) << "texels of tile " << tile << " unlike the picture";
    }
};

TEST_F(LoadReplay, EveryFormatReadsBackAsItsPictureOnEveryLevel) {
    struct Size {
        std::uint32_t width, height, levels;
    };
    // 20 and 9 are no multiples of any unit: the pitch and the tile size differ.
    const Size sizes[] = {{32, 16, 3}, {20, 9, 1}, {8, 8, 3}};
    std::uint32_t seed = 11;
    for (const Format& f : formats()) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                         ", " + std::to_string(size.levels) + " levels");
            set_up_memory(8, 8);
            Header h;
            h.name = f.name;
            h.width = static_cast<std::uint16_t>(size.width);
            h.height = static_cast<std::uint16_t>(size.height);
            h.level_count = static_cast<std::uint8_t>(size.levels);
            h.flags = f.flags;
            std::vector<Picture> pictures;
            for (std::uint32_t l = 0; l < size.levels; ++l) {
                const std::uint32_t w = size.width >> l, ht = size.height >> l;
                pictures.push_back({plasma(w, ht, seed++, f.raw, f.depth), w, ht});
                h.levels.push_back(place_bytes(f.source(pictures.back())));
            }
            const Replayed r = load_and_replay(h, f.palette_entries, seed++);
            ASSERT_NE(r.replay, nullptr);
            EXPECT_EQ(r.loads, size.levels + (r.palette.empty() ? 0 : 1));
            EXPECT_EQ(r.tlut, r.palette.empty() ? 0u : 0x8000u);
            for (std::uint32_t l = 0; l < size.levels; ++l) {
                SCOPED_TRACE("level " + std::to_string(l));
                expect_tile(*r.replay, l, r.tlut, f, pictures[l], r.palette);
            }
        }
    }
}

TEST_F(LoadReplay, ASecondImageReadsBackOnTileOneAfterTheMainImage) {
    struct Case {
        const char* main;  // the main image's format, by name
        std::uint16_t second_flag;
        const char* second;
    };
    const Case cases[] = {
        {"16-colour indices", TextureLoadFlags::second_intensity_4, "4-bit intensity"},
        {"256-colour indices", TextureLoadFlags::second_intensity_8, "8-bit intensity"},
        // The main image's alpha bits do not make the second one intensity-alpha.
        {"32-bit colour", TextureLoadFlags::second_intensity_4, "4-bit intensity"},
        {"8-bit intensity and alpha", TextureLoadFlags::second_intensity_8, "8-bit intensity"},
    };
    const std::vector<Format> all = formats();
    const auto named = [&](const std::string& name) {
        for (const Format& f : all) {
            if (name == f.name) return f;
        }
        ADD_FAILURE() << "no format " << name;
        return all.front();
    };
    std::uint32_t seed = 101;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.main) + " with " + c.second);
        set_up_memory(8, 8);
        const Format main = named(c.main), second = named(c.second);
        const Picture main_picture{plasma(16, 16, seed++, main.raw, main.depth), 16, 16};
        const Picture second_picture{plasma(8, 8, seed++, second.raw, second.depth), 8, 8};
        Header h;
        h.name = c.main;
        h.width = 16;
        h.height = 16;
        h.shift = 1;
        h.flags = static_cast<std::uint16_t>(main.flags | c.second_flag);
        h.levels = {place_bytes(main.source(main_picture)), place_bytes(second.source(second_picture))};
        const Replayed r = load_and_replay(h, main.palette_entries, seed++);
        ASSERT_NE(r.replay, nullptr);
        EXPECT_EQ(r.loads, r.palette.empty() ? 2u : 3u);
        const tarq_test::TmemReplay::Tile first = r.replay->tile(0), next = r.replay->tile(1);
        EXPECT_EQ(next.tmem, first.tmem + first.line * 16) << "the second image follows the main one in TMEM";
        expect_tile(*r.replay, 0, r.tlut, main, main_picture, r.palette);
        // The palette mode covers both tiles; the second image's intensity
        // is read without it, as the renderer reads a non-palette format.
        expect_tile(*r.replay, 1, 0, second, second_picture, {});
    }
}

}  // namespace
