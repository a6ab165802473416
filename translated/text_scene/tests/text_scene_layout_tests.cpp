// The layout of the scene's text: properties over generated texts of the
// planted widths (every glyph kept in order, wrapped lines justified to the
// line's end, each glyph moved by its gaps times the extra, other lines left
// as the pen put them), the control codes, the limits and the freeing.
#include <cmath>
#include <random>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "display_list/display_list.h"
#include "text_scene/tests/text_scene_fixture.h"

namespace text_scene_test {
namespace {

using Layout = TextSceneTest::Layout;
// For positions that went through the division by the gap count; most positions without it are
// compared with EXPECT_FLOAT_EQ.
constexpr float epsilon = 1e-3f;

// Words of one to eight letters with single spaces between them and none at either end, so no
// control code or newline turns up. The widest letter advances 1.5 * 8 = 12, so a word is at most
// 96 wide and stays below wrap_x.
std::string random_text(std::uint32_t seed, std::uint32_t words) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> length(1, 8), letter(0, 25);
    std::string s;
    for (std::uint32_t w = 0; w < words; ++w) {
        if (w > 0) s += ' ';
        // The length is drawn once, when the loop starts; each turn then draws one letter.
        for (int i = length(gen); i > 0; --i) s += static_cast<char>('a' + letter(gen));
    }
    return s;
}

// The pen's positions of a line's glyphs with single spaces between its
// words, before any justification or margin, and the gap count before each.
struct Natural {
    // Left corners, with the corner offset in them. Spaces have no entry, so an index here is also
    // the index in Line::glyphs.
    std::vector<float> x;
    std::vector<std::uint32_t> gaps;
};
// For "ab cd" x is 0.25, 3.25, 11.75 and 17.75 and gaps is 0, 0, 1, 1: 'a' advances 3, 'b' 4.5 and
// the space 4. Each space counts as a gap of its own, so a double space adds two.
Natural natural(const std::string& words) {
    Natural n;
    float pen = 0.0f;
    std::uint32_t gaps = 0;
    for (char c : words) {
        if (c == ' ') {
            pen += Layout::space_width;
            ++gaps;
            continue;
        }
        n.x.push_back(Layout::corner_offset * Layout::glyph_scale + pen);
        n.gaps.push_back(gaps);
        pen += TextSceneTest::advance(c);
    }
    return n;
}

// Rebuilds each line's words from the source text, works out where justification should put each
// glyph, and compares. Every seed frees its lines before the next one, and the heap use has to
// come back to what it was before the layout.
TEST_F(TextSceneTest, GeneratedTextsKeepEveryGlyphAndJustifyEveryWrappedLine) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const std::string text = random_text(seed, 60);
        set_text(2, text);
        const translated::testing::HeapUse before = heap();
        const float height = lay_out(2);
        const std::vector<Line> got = lines();
        ASSERT_GE(got.size(), 3u);
        EXPECT_FLOAT_EQ(height, Layout::line_advance * static_cast<float>(got.size()));

        // The words of each line, taken from the text by the line's glyph count.
        std::size_t at = 0;
        // `at` runs on through the text across all the lines. A line stops at its last glyph, so
        // the space it wrapped at is met at the start of the next line and dropped there, while
        // spaces between words are kept for the gap count.
        for (std::size_t l = 0; l < got.size(); ++l) {
            SCOPED_TRACE(l);
            const Line& line = got[l];
            ASSERT_EQ(line.vertex_count, 4 * line.glyphs.size());
            std::string words;
            for (std::size_t glyphs = 0; glyphs < line.glyphs.size(); ++at) {
                if (text[at] != ' ') ++glyphs;
                if (!(words.empty() && text[at] == ' ')) words += text[at];
            }
            std::string expected_letters;
            for (char c : words) {
                if (c != ' ') expected_letters += c;
            }
            ASSERT_EQ(letters(line), expected_letters);
            const Natural n = natural(words);
            // A wrapped line of one word has no gap to widen.
            const bool wrapped = l + 1 < got.size() && n.gaps.back() > 0;
            const float end = n.x.back() + Layout::end_width * static_cast<float>(key_0_width);
            // The room left up to line_width, shared among the gaps: an end at 98 with 4 gaps
            // gives (110 - 98) / 4 = 3. A line that runs past 110 gets a negative extra, which may
            // not go below least_extra, -0.75.
            const float extra = wrapped ? (Layout::line_width - end) / static_cast<float>(n.gaps.back()) : 0.0f;
            if (wrapped) {
                EXPECT_GE(extra, Layout::least_extra);
                // The margin of 5 is taken off after justifying, so the line ends at 105 and not
                // at 110.
                EXPECT_NEAR(end_of(line), Layout::line_width - Layout::margin, epsilon);
            }
            for (std::size_t g = 0; g < line.glyphs.size(); ++g) {
                EXPECT_NEAR(line.x(g), n.x[g] + static_cast<float>(n.gaps[g]) * extra - Layout::margin, epsilon) << g;
                EXPECT_FLOAT_EQ(line.glyphs[g].y0, Layout::corner_offset + Layout::line_advance * static_cast<float>(l));
            }
        }
        // The text ends in a letter, so reaching its size shows that no glyph was lost at a wrap.
        EXPECT_EQ(at, text.size());

        set_args({node_at});
        call(ovl1_func_800AAB24);
        EXPECT_EQ(heap(), before);
    }
}

// The text has one ordinary letter, one without a blended handle and a space, which makes no quad:
// three quads and twelve vertices in all.
TEST_F(TextSceneTest, QuadsAreTexturedAndColouredOnTheirOwnVertices) {
    set_text(0, "aq b");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 1u);
    const std::uint32_t line = got[0].record;
    EXPECT_EQ(read_u32(line + ModelMesh::flags), TextLineNode::flags_word);
    EXPECT_EQ(read_u32(line + TextLineNode::kept_vertices), read_u32(line + ModelMesh::vertices));
    std::uint32_t q = read_u32(line + ModelMesh::geometry), previous = 0;
    const std::uint32_t textures[] = {handle_a('a'), handle_s('q'), handle_a('b')};
    // `previous` takes the old q before q moves on, so each turn can check the back link; the
    // first quad's is 0.
    for (std::uint32_t g = 0; g < 3; ++g, previous = q, q = read_u32(q + PrimitiveGroup::next)) {
        SCOPED_TRACE(g);
        ASSERT_NE(q, 0u);
        // The quads lie one after another in a single block, in text order, as well as being
        // linked.
        EXPECT_EQ(q, read_u32(TextScene::glyph_quad_block) + TextGlyphQuad::size * g);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::previous), previous);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::first), q + TextGlyphQuad::primitive);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::count), 1u);
        EXPECT_EQ(read_u32(q + TextGlyphQuad::primitive + MeshPrimitive::flags), TextGlyphQuad::primitive_flags);
        EXPECT_EQ(read_u32(q + TextGlyphQuad::primitive + MeshPrimitive::layout), TextGlyphQuad::layout_word);
        // The handle is in the upper half of the word: 0x1061 for 'a' is stored as 0x10610000.
        // That is why lines() can read it back as a 16-bit value at the same offset.
        EXPECT_EQ(read_u32(q + TextGlyphQuad::primitive + MeshPrimitive::material), textures[g] << 16);
        // The vertices are stored row by row, but the indices go round the square, so the last two
        // are swapped: the second quad has 4, 5, 7, 6. The texture coordinates below follow the
        // same round.
        const std::uint32_t corners[] = {4 * g, 4 * g + 1, 4 * g + 3, 4 * g + 2};
        const std::uint32_t s[] = {0, 0xFC0, 0xFC0, 0}, t[] = {0, 0, 0xFC0, 0xFC0};
        for (std::uint32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(read_u16(q + TextGlyphQuad::indices + 2 * c), corners[c]);
            EXPECT_EQ(read_u16(q + TextGlyphQuad::coordinates + 4 * c), s[c]);
            EXPECT_EQ(read_u16(q + TextGlyphQuad::coordinates + 4 * c + 2), t[c]);
        }
        EXPECT_EQ(read_u32(q + TextGlyphQuad::colour), tint);
    }
    EXPECT_EQ(q, 0u);
    // The corners: a unit square of the glyph's scale at the pen; z 0.
    const std::uint32_t vertices = read_u32(line + ModelMesh::vertices);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(read_float(vertices + 12 * i + 8), 0.0f);
    EXPECT_FLOAT_EQ(got[0].glyphs[0].x1 - got[0].glyphs[0].x0, Layout::glyph_scale);
    EXPECT_FLOAT_EQ(got[0].glyphs[0].y1 - got[0].glyphs[0].y0, Layout::glyph_scale);
    // The block node: its matrix the identity, the word after the lines cleared.
    EXPECT_EQ(read_u32(node_at + ModelNode::mesh_word), 0u);
    // Four rows of three floats; the fourth row never meets r == c and so has to be all zero.
    for (std::uint32_t r = 0; r < 4; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(read_float(node_at + ModelNode::matrix + 12 * r + 4 * c), r == c ? 1.0f : 0.0f);
        }
    }
}

// The empty text is the case of 0 newlines: it still makes one line and a height of 10, while
// three newlines make four lines and 40. Lines without glyphs have no vertex buffer, so both
// vertex addresses are 0.
TEST_F(TextSceneTest, NewlinesAloneMakeOneEmptyLineMoreThanTheyCount) {
    for (std::uint32_t n : {0u, 1u, 3u}) {
        SCOPED_TRACE(n);
        set_text(1, std::string(n, '\n'));
        EXPECT_FLOAT_EQ(lay_out(1), Layout::line_advance * static_cast<float>(n + 1));
        const std::vector<Line> got = lines();
        ASSERT_EQ(got.size(), n + 1);
        for (const Line& line : got) {
            EXPECT_EQ(line.vertex_count, 0u);
            EXPECT_EQ(read_u32(line.record + ModelMesh::vertices), 0u);
            EXPECT_EQ(read_u32(line.record + TextLineNode::kept_vertices), 0u);
            EXPECT_EQ(read_u32(line.record + ModelMesh::flags), TextLineNode::flags_word);
        }
        set_args({node_at});
        call(ovl1_func_800AAB24);
    }
}

// The first line is ended by the newline, the second by the end of the text. "ab cd" ends at
// 20.75, far from 110, so widening it would move "cd" a long way.
TEST_F(TextSceneTest, ALineEndedByANewlineOrTheTextStaysAsThePenPutIt) {
    // Both lines are short of the line's end: neither is widened.
    set_text(0, "ab cd\nef gh");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t l = 0; l < 2; ++l) {
        const Natural n = natural(l == 0 ? "ab cd" : "ef gh");
        for (std::size_t g = 0; g < 4; ++g) EXPECT_FLOAT_EQ(got[l].x(g), n.x[g] - Layout::margin);
    }
}

// The code stands in the middle of the line, yet it moves the letters before it too.
TEST_F(TextSceneTest, ACentredLineHasEqualRoomOnBothSidesOfTheCentre) {
    set_text(0, "ab *cd");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(letters(got[0]), "abcd");
    // `left` is the pen's start, with the margin added back and the corner offset taken off;
    // `right` is the room from the line's measured end to Layout::centre. A line from 30 to 60
    // would pass, with 30 on each side of it within the 90.
    const float left = got[0].x(0) + Layout::margin - Layout::corner_offset;
    const float right = Layout::centre - (end_of(got[0]) + Layout::margin);
    EXPECT_NEAR(left, right, epsilon);
    EXPECT_GT(left, 0.0f);
}

// Each brace puts the pen at a fixed x and does not move it on from where it was. So 'c' lands at
// 0.3125 + 2.5 - 5 = -2.1875, to the left of 'b' at 3.
TEST_F(TextSceneTest, ScaleCodesSetThePenAndMakeNoQuad) {
    set_text(0, "{ab}cd");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(letters(got[0]), "abcd");
    const Line& line = got[0];
    const float m = Layout::margin, c = Layout::corner_offset;
    EXPECT_FLOAT_EQ(line.x(0), c * Layout::open_x_scale + Layout::open_x - m);
    EXPECT_FLOAT_EQ(line.glyphs[0].x1 - line.glyphs[0].x0, Layout::open_x_scale);
    EXPECT_FLOAT_EQ(line.glyphs[0].y0, c * Layout::open_y_scale);
    EXPECT_FLOAT_EQ(line.glyphs[0].y1 - line.glyphs[0].y0, Layout::open_y_scale);
    // The scale widens the advance as well as the glyph: 0.5 + 1.5 + 3 * 2 - 5 = 3.
    EXPECT_FLOAT_EQ(line.x(1), c * Layout::open_x_scale + Layout::open_x + advance('a') * Layout::open_x_scale - m);
    EXPECT_FLOAT_EQ(line.x(2), c * Layout::close_x_scale + Layout::close_x - m);
    EXPECT_FLOAT_EQ(line.glyphs[2].y1 - line.glyphs[2].y0, Layout::close_y_scale);
    EXPECT_FLOAT_EQ(line.x(3), c * Layout::close_x_scale + Layout::close_x + advance('c') * Layout::close_x_scale - m);
}

TEST_F(TextSceneTest, ASpaceReadExactlyAtTheWrapLimitDoesNotWrap) {
    // 32 'a' bring the pen to 96; the first space to 100 (the limit), the
    // second is read there. One 'a' more puts the second space past it.
    struct Case {
        std::string text;
        std::vector<std::size_t> glyphs;
    };
    const std::string a32(32, 'a');
    // Keeps the two cases honest: with other widths or constants the pen would no longer land
    // exactly on the limit.
    ASSERT_FLOAT_EQ(advance('a') * 32 + Layout::space_width, Layout::wrap_x);
    // In the second case the extra 'a' takes the pen to 103 before the next space is read, so that
    // space wraps and the last letter stands alone.
    for (const Case& c : {Case{a32 + "  a", {33}}, Case{a32 + " a a", {33, 1}}}) {
        SCOPED_TRACE(c.text);
        set_text(0, c.text);
        lay_out(0);
        std::vector<std::size_t> glyphs;
        for (const Line& line : lines()) glyphs.push_back(line.glyphs.size());
        EXPECT_EQ(glyphs, c.glyphs);
        set_args({node_at});
        call(ovl1_func_800AAB24);
    }
}

// The pen reaches 101 after the last "ab", so the next space wraps. The line ends at 99.75 with 5
// gaps, which makes the extra (110 - 99.75) / 5 = 2.05.
TEST_F(TextSceneTest, SeveralSpacesAddSeveralPointsAtOneGlyph) {
    // The first line wraps at "kkkk": its glyphs after the double space move
    // by two extras, those before by none.
    const std::string first = "ab  cd efgh ijk ab";
    set_text(0, first + " kkkkkkkk");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 2u);
    std::string expected;
    for (char c : first) {
        if (c != ' ') expected += c;
    }
    ASSERT_EQ(letters(got[0]), expected);
    const Natural n = natural(first);
    ASSERT_EQ(n.gaps[2], 2u);
    const float end = n.x.back() + Layout::end_width * static_cast<float>(key_0_width);
    const float extra = (Layout::line_width - end) / static_cast<float>(n.gaps.back());
    EXPECT_GT(extra, 0.0f);
    EXPECT_FLOAT_EQ(got[0].x(0), n.x[0] - Layout::margin);
    EXPECT_FLOAT_EQ(got[0].x(1), n.x[1] - Layout::margin);
    // 'c' has two gaps before it: 15.75 + 2 * 2.05 - 5 = 14.85.
    EXPECT_NEAR(got[0].x(2), n.x[2] + 2 * extra - Layout::margin, epsilon);
    EXPECT_NEAR(end_of(got[0]), Layout::line_width - Layout::margin, epsilon);
}

// The letter still gets a quad, so the glyph count is 3, but the pen stays where it was and 'b'
// has the same x as 'Z'.
TEST_F(TextSceneTest, AGlyphThePageDoesNotHoldHasNoTextureAndNoWidth) {
    set_text(0, "aZb");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].glyphs.size(), 3u);
    EXPECT_EQ(got[0].glyphs[1].texture, MenuFontRecord::no_handle);
    EXPECT_FLOAT_EQ(got[0].x(2), got[0].x(1));
}

// Past the game's texts: a word wider than the line, more glyphs than the
// line's buffer holds, more gaps than its points. Each line stays inside
// its buffers and the layout ends.
TEST_F(TextSceneTest, AWordWiderThanTheLineStandsAloneUnjustified) {
    // The 40 letters are 120 wide, more than the line, and have no space to break at. They are
    // neither split nor squeezed, since a line without gaps has nothing to share the difference
    // among.
    set_text(0, "bb " + std::string(40, 'a') + " cc");
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(letters(got[0]), "bb");
    EXPECT_EQ(letters(got[1]), std::string(40, 'a'));
    EXPECT_EQ(letters(got[2]), "cc");
    const Natural n = natural(std::string(40, 'a'));
    for (std::size_t g = 0; g < 40; ++g) EXPECT_FLOAT_EQ(got[1].x(g), n.x[g] - Layout::margin);
}

TEST_F(TextSceneTest, ALineEndsAtTheGlyphsItsBufferHolds) {
    // With no advance the pen stays at 0, so only the glyph count can end the first line. It
    // breaks inside the word, and 128 + 72 shows that all 200 letters are kept.
    write_float(K::advance_scale, 0.0f);  // no wrap by width
    set_text(0, std::string(200, 'a'));
    const translated::testing::HeapUse before = heap();
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].glyphs.size(), 128u);
    EXPECT_EQ(got[1].glyphs.size(), 72u);
    set_args({node_at});
    call(ovl1_func_800AAB24);
    EXPECT_EQ(heap(), before);
}

TEST_F(TextSceneTest, ALineEndsAtTheGapsItsPointsHold) {
    // At this space width all 21 letters would need only 21 * 3 + 20 * 0.5 = 73, below wrap_x, so
    // the break after 17 letters, with 16 gaps between them, comes from the gap count.
    write_float(K::space_width, 0.5f);
    std::string text = "a";
    for (int w = 0; w < 20; ++w) text += " a";
    set_text(0, text);
    lay_out(0);
    const std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].glyphs.size(), 17u);
    EXPECT_EQ(got[1].glyphs.size(), 4u);
    // Wrapped there: justified to the line's end.
    EXPECT_NEAR(end_of(got[0]), Layout::line_width - Layout::margin, epsilon);
}

// Compares every word of every line record before and after the call. The addresses are gathered
// beforehand, so the check does not depend on the list still being linked from the node.
TEST_F(TextSceneTest, HandingTheLinesOverLeavesThemAsTheyAre) {
    set_text(0, random_text(5, 30));
    lay_out(0);
    const std::vector<Line> got = lines();
    std::vector<std::uint32_t> words;
    for (const Line& line : got) {
        for (std::uint32_t b = 0; b < TextLineNode::size; b += 4) words.push_back(read_u32(line.record + b));
    }
    set_args({node_at});
    call(ovl1_func_800AAAE8);
    std::vector<std::uint32_t> after;
    for (const Line& line : got) {
        for (std::uint32_t b = 0; b < TextLineNode::size; b += 4) after.push_back(read_u32(line.record + b));
    }
    EXPECT_EQ(after, words);
}

// Runs the same three appends through both routines, which differ here in the owner's head field.
// The links of both lists are read at PrimitiveGroup's offsets, so the test needs ModelMesh to
// keep its links at the same places.
TEST_F(TextSceneTest, AppendingLinksAtTheTailOfEitherList) {
    constexpr std::uint32_t owner = 0x80370000u, records = 0x80370100u;
    for (std::uint32_t b = 0; b < 0x200; b += 4) write_u32(owner + b, 0);
    for (GeneratedFunction* fn : {ovl1_func_800AAD30, ovl1_func_800AACF4}) {
        const std::uint32_t head = fn == ovl1_func_800AAD30 ? ModelNode::meshes : ModelMesh::geometry;
        for (std::uint32_t i = 0; i < 3; ++i) {
            set_args({owner, records + 0x10 * i});
            call(fn);
        }
        EXPECT_EQ(read_u32(owner + head), records);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(read_u32(records + 0x10 * i + PrimitiveGroup::next), i < 2 ? records + 0x10 * (i + 1) : 0u);
            EXPECT_EQ(read_u32(records + 0x10 * i + PrimitiveGroup::previous), i > 0 ? records + 0x10 * (i - 1) : 0u);
        }
        // The second routine uses the same addresses, so the first one's links have to go first.
        for (std::uint32_t b = 0; b < 0x200; b += 4) write_u32(owner + b, 0);
    }
}

// The walks to the tail remember the lines they met; a list changed since
// is walked as RDRAM holds it, and one that leaves RDRAM still stops.
class TextSceneLinesTest : public TextSceneTest {
protected:
    // `lines` hides the fixture's lines() in these tests. append_lines adds records 0 to 40, so
    // record(lines) is the tail and record(lines + 1) is still free.
    static constexpr std::uint32_t owner = 0x80370000u, records = 0x80370100u, lines = 40;
    void append_lines() {
        for (std::uint32_t b = 0; b < ModelNode::size; b += 4) write_u32(owner + b, 0);
        for (std::uint32_t i = 0; i < lines; ++i) append(record(i));
        append(record(lines));
    }
    void append(std::uint32_t line) {
        set_args({owner, line});
        call(ovl1_func_800AAD30);
    }
    static std::uint32_t record(std::uint32_t i) { return records + 0x10 * i; }
};

// The cut is written straight into RDRAM, without the append routine. A walk that trusted the tail
// it remembered would link the new record behind record(40), which the head no longer reaches.
TEST_F(TextSceneLinesTest, AListCutShortSinceItsLastWalkTakesTheNextAtTheCut) {
    append_lines();
    write_u32(record(20) + ModelMesh::next, 0);
    append(record(lines + 1));
    EXPECT_EQ(read_u32(record(20) + ModelMesh::next), record(lines + 1));
    EXPECT_EQ(read_u32(record(lines + 1) + ModelMesh::previous), record(20));
    EXPECT_EQ(read_u32(record(lines) + ModelMesh::next), 0u);
}

TEST_F(TextSceneLinesTest, AListLeavingRdramSinceItsLastWalkStillStops) {
    // In this style the child process runs the test again from its start, so it builds the list
    // and breaks it for itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    append_lines();
    write_u32(record(20) + ModelMesh::next, 0x80800000u);
    // EXPECT_EXIT matches its pattern against stderr only, so stdout is sent there before the
    // append that stops.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            append(record(lines + 1));
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800AAD30: record outside RDRAM at 0x80800000");
}

// No text is set: the level has to be turned down before any text is needed. Level 4 is the first
// one past the range.
TEST_F(TextSceneTest, ALevelOutsideTheTablesStopsNamingTheLayout) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            lay_out(4);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800A96A4: scene level outside 0..3");
}

}  // namespace
}  // namespace text_scene_test
