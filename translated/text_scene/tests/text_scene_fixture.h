#pragma once
// The scrolling-text scene's tests on the front end's harness: overlay 1
// bound as load_overlay leaves it, the game heap made over a piece of
// RDRAM, text page 3 planted as a font of lower-case letters with widths
// of their own (key 0 too), the string table holding each test's texts and
// the layout's constants planted apart from each other.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "records/math_constants.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "records/text.h"
#include "records/text_scene.h"
#include "text_scene/text_scene.h"

namespace text_scene_test {

using namespace translated::records;
using K = TextSceneData;

inline constexpr std::uint32_t heap_start = 0x80400000u, heap_end = 0x80480000u;

class TextSceneTest : public translated::testing::FrontendHarnessOn<vantor::testing::RdramTest> {
    using Harness = translated::testing::FrontendHarnessOn<vantor::testing::RdramTest>;

public:
    // The layout's constants: apart from each other so that one read at the
    // wrong address shows.
    struct Layout {
        static constexpr float glyph_scale = 1.0f, wrap_x = 100.0f, end_width = 0.5f, centre = 90.0f,
                               centre_share = 0.5f, line_width = 110.0f, least_extra = -0.75f, margin = 5.0f,
                               line_advance = 10.0f, space_width = 4.0f, open_x_scale = 2.0f, open_y_scale = 3.0f,
                               open_x = 1.5f, close_x_scale = 1.25f, close_y_scale = 0.75f, close_x = 2.5f,
                               corner_offset = 0.25f, advance_scale = 1.5f;
    };
    static constexpr std::uint32_t font_at = 0x80350000u;  // record, glyph arrays, then the texts
    static constexpr std::uint32_t texts_at = font_at + 0x2000;
    static constexpr std::uint32_t key_0_width = 6;
    static constexpr std::uint32_t tint = 0x11223344;
    // Letter c's width on the page, and its texture handle: 'q' has no
    // blended handle, so its solid one is taken.
    static std::uint32_t width(char c) { return 2 + (c - 'a') % 7; }
    static std::uint32_t handle_a(char c) { return c == 'q' ? MenuFontRecord::no_handle : 0x1000u + static_cast<std::uint32_t>(c); }
    static std::uint32_t handle_s(char c) { return 0x2000u + static_cast<std::uint32_t>(c); }
    // The pen's advance over a glyph of scale 1.
    static float advance(char c) { return Layout::advance_scale * static_cast<float>(width(c)); }

protected:
    void SetUp() override {
        Harness::SetUp();
        bind();
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
        plant_font();
        plant_layout_data();
        write_u32(SceneLevelTables::tint_colour, tint);
        write_float(identity43_one, 1.0f);
        write_float(translation43_one, 1.0f);
        write_float(inverse_numerator, 1.0f);
    }

    // Text id 10 + level holds the text.
    void set_text(std::uint32_t level, const std::string& text) {
        texts_.resize(4);
        texts_[level] = text;
        const std::uint32_t block = texts_at;
        write_u16(string_count, 20);
        write_u32(string_block, block);
        std::uint32_t at = block + 0x100;
        for (std::uint32_t id = 0; id < 20; ++id) {
            const std::string& t = id >= 10 && id < 14 ? texts_[id - 10] : empty_;
            write_u16(block + StringBlock::offset(id), at - block);
            write_cstring(at, t);
            at += static_cast<std::uint32_t>(t.size()) + 1;
        }
        write_u8(SceneLevelTables::text_id(level), 10 + level);
    }

    // The node on a piece of RDRAM standing for the scene's stack.
    static constexpr std::uint32_t node_at = 0x80360000u;

    struct Glyph {
        std::uint32_t texture;
        float x0, x1, y0, y1;  // the corners
    };
    struct Line {
        std::uint32_t record;
        std::uint32_t vertex_count;
        std::vector<Glyph> glyphs;
        float x(std::size_t g) const { return glyphs[g].x0; }
    };

    float lay_out(std::uint32_t level) {
        for (std::uint32_t b = 0; b < ModelNode::size; b += 4) write_u32(node_at + b, 0x7FBADBADu);
        set_args({level, node_at});
        call(ovl1_func_800A96A4);
        return f0();
    }
    float f0() { return mips::fpr_s(&ctx, 0); }

    std::vector<Line> lines() const {
        std::vector<Line> out;
        for (std::uint32_t l = read_u32(node_at + ModelNode::meshes); l != 0; l = read_u32(l + ModelMesh::next)) {
            Line line{l, read_u32(l + ModelMesh::vertex_count), {}};
            const std::uint32_t vertices = read_u32(l + ModelMesh::vertices);
            for (std::uint32_t q = read_u32(l + ModelMesh::geometry); q != 0; q = read_u32(q + PrimitiveGroup::next)) {
                const std::uint32_t v = read_u16(q + TextGlyphQuad::indices);
                const auto vx = [&](std::uint32_t i) { return read_float(vertices + TextLineNode::vertex_size * i); };
                const auto vy = [&](std::uint32_t i) { return read_float(vertices + TextLineNode::vertex_size * i + 4); };
                line.glyphs.push_back({read_u16(q + TextGlyphQuad::primitive + MeshPrimitive::material), vx(v),
                                       vx(v + 1), vy(v), vy(v + 2)});
            }
            out.push_back(line);
        }
        return out;
    }
    // The letters of a line, read back from the textures.
    static std::string letters(const Line& line) {
        std::string s;
        for (const Glyph& g : line.glyphs) s += static_cast<char>(g.texture & 0xFF);
        return s;
    }
    // The x where a laid-out line ends, as the layout measures it.
    static float end_of(const Line& line, float x_scale = 1.0f) {
        return line.glyphs.back().x0 + Layout::end_width * static_cast<float>(key_0_width) * x_scale;
    }

    translated::testing::HeapUse heap() { return translated::testing::heap_use(rdram); }

    // The calls of the named routines made while `body` runs.
    std::vector<translated::testing::RecordedCall> calls_of(std::initializer_list<std::string_view> names,
                                                            const std::function<void()>& body) {
        recorder.calls.clear();
        recorder.trace(true);
        body();
        recorder.trace(false);
        return recorder.named(names);
    }
    translated::testing::CallRecorder recorder{rdram, ctx};

    using Harness::stand_ins;

private:
    void plant_font() {
        using F = MenuFontRecord;
        const std::uint32_t r = font_at, codes = r + 0x400, advances = r + 0x500, a = r + 0x600, s = r + 0x700;
        write_u32(MenuElementTable::at(TextScene::text_page), r);
        write_u16(r + F::glyph_count, 27);
        write_u32(r + F::codes, codes);
        write_u32(r + F::advances, advances);
        write_u32(r + F::handles_a, a);
        write_u32(r + F::handles_s, s);
        for (std::uint32_t g = 0; g < 26; ++g) {
            const char c = static_cast<char>('a' + g);
            write_u8(codes + g, static_cast<std::uint8_t>(c));
            write_u8(advances + g, static_cast<std::uint8_t>(width(c)));
            write_u16(a + 2 * g, static_cast<std::uint16_t>(handle_a(c)));
            write_u16(s + 2 * g, static_cast<std::uint16_t>(handle_s(c)));
        }
        write_u8(codes + 26, 0);
        write_u8(advances + 26, key_0_width);
        write_u16(a + 2 * 26, 0x0F00);
        write_u16(s + 2 * 26, 0x0F01);
    }
    void plant_layout_data() {
        write_float(K::glyph_scale, Layout::glyph_scale);
        write_float(K::wrap_x, Layout::wrap_x);
        write_float(K::end_width, Layout::end_width);
        write_float(K::centre, Layout::centre);
        write_float(K::centre_share, Layout::centre_share);
        write_float(K::line_width, Layout::line_width);
        write_float(K::least_extra, Layout::least_extra);
        write_float(K::margin, Layout::margin);
        write_float(K::line_advance, Layout::line_advance);
        write_float(K::space_width, Layout::space_width);
        write_float(K::open_x_scale, Layout::open_x_scale);
        write_float(K::open_y_scale, Layout::open_y_scale);
        write_float(K::open_x, Layout::open_x);
        write_float(K::close_x_scale, Layout::close_x_scale);
        write_float(K::close_y_scale, Layout::close_y_scale);
        write_float(K::close_x, Layout::close_x);
        write_float(K::corner_offset, Layout::corner_offset);
        write_float(K::advance_scale, Layout::advance_scale);
    }

    std::vector<std::string> texts_;
    const std::string empty_;
};

}  // namespace text_scene_test
