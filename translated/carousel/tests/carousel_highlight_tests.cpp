// The highlight of the entry the camera rests on: every part of its model
// lit, or for kind 0 the two named parts of element 2; leaving the rest
// reverses it. The video-interface options follow the rest.
#include <gtest/gtest.h>

#include <cstdint>

#include "carousel/tests/carousel_frame_fixture.h"
#include "records/addresses.h"

namespace {

using namespace carousel_test;

// The blocks of element 2's model lie one after another from here and must not overlap. The meshes
// come last, 0x100 bytes for each part, with the shared mesh in the upper half: part 2's is at
// 0x8033A400 + 0x200 + 0x80 = 0x8033A680.
constexpr std::uint32_t element2_model_at = 0x8033A000u;  // instance, parts from +0x0C
constexpr std::uint32_t element2_record_at = 0x8033A200u;
constexpr std::uint32_t element2_index_at = 0x8033A300u;
constexpr std::uint32_t element2_names_at = 0x8033A340u;
constexpr std::uint32_t element2_meshes_at = 0x8033A400u;

class Highlight : public CarouselFrameTest {
protected:
    void SetUp() override {
        CarouselFrameTest::SetUp();
        // Element 2's model: three parts, two of them named as the overlay
        // names them, each part's mesh sharing the mesh whose flags the
        // highlight sets.
        write_cstring(K::highlight_part_names[0], "lampL");
        write_cstring(K::highlight_part_names[1], "lampR");
        const std::uint32_t in = element2_model_at;
        write_u32(in + ModelInstance::model, element2_record_at);
        write_u16(in + ModelInstance::flags, 0);
        write_u32(element2_record_at + ModelRecord::node_index, element2_index_at);
        write_u16(element2_index_at + NodeIndexBlock::part_count, 3);
        write_u32(element2_record_at + ModelRecord::part_names, element2_names_at);
        write_u32(element2_record_at + ModelRecord::root, 0);
        // The named parts stand in the opposite order to the overlay's names, behind one that is
        // not named. A lookup by position instead of by name would therefore light the wrong
        // parts.
        const char* names[] = {"body", "lampR", "lampL"};
        for (std::uint32_t p = 0; p < 3; ++p) {
            const std::uint32_t entry = element2_names_at + PartNameEntry::size * p;
            write_cstring(entry + PartNameEntry::name, names[p]);
            write_u8(entry + PartNameEntry::part, static_cast<std::uint8_t>(p));
            const std::uint32_t part = in + ModelInstance::part(p), own = element2_meshes_at + 0x100 * p;
            write_u32(part + ModelNode::meshes, own);
            // The part's own mesh only points at the shared one, so the tests read the flags
            // through shared(p).
            write_u32(own + ModelMesh::shared, shared(p));
            write_u32(shared(p) + ModelMesh::next, 0);
            write_u32(shared(p) + ModelMesh::flags, R::unlit_bit);
        }
        // A zero byte after the third entry ends the name table.
        write_u8(element2_names_at + PartNameEntry::size * 3, 0);
        write_u32(element(2) + CarouselElement::model, element2_model_at);
    }
    static std::uint32_t shared(std::uint32_t p) { return element2_meshes_at + 0x100 * p + 0x80; }
};

// Slot 5 carries code 6, as a slot's code is one more than its index in this scene. The two
// video-interface words are checked as a pair, since they swap between 1 and 0 when the rest is
// left.
TEST_F(Highlight, RestingOnACodeLightsItsPartsAndLeavingReversesIt) {
    at_rest(5);  // code 6
    frame();
    EXPECT_EQ(read_u8(S::highlighted_code), 6u);
    EXPECT_EQ(read_u32(mesh(6) + ModelMesh::flags), R::lit_bit);
    EXPECT_EQ(read_u32(vi_option_set), 1u);
    EXPECT_EQ(read_u32(vi_option_clear), 0u);
    // Resting on: nothing more to do.
    write_u32(mesh(6) + ModelMesh::flags, 0x5u);
    // The 0x5 is a marker: a second frame at rest that set the flags again would overwrite it.
    frame();
    EXPECT_EQ(read_u32(mesh(6) + ModelMesh::flags), 0x5u);
    // Moving: the reverse.
    write_u32(mesh(6) + ModelMesh::flags, R::lit_bit);
    write_float(S::eye_speed, -0.0f);
    // The eye's -0.0 still counts as standing still, so the target's 0.5 alone ends the rest. The
    // state byte is left as it was, which shows that the highlight depends on the speeds too.
    write_float(S::target_speed, 0.5f);
    frame();
    EXPECT_EQ(read_u8(S::highlighted_code), 0u);
    EXPECT_EQ(read_u32(mesh(6) + ModelMesh::flags), R::unlit_bit);
    EXPECT_EQ(read_u32(vi_option_set), 0u);
    EXPECT_EQ(read_u32(vi_option_clear), 1u);
}

// -0.0f has the bits 0x80000000, so a comparison of the raw words with 0 would miss this rest; the
// speeds have to be compared as floats.
TEST_F(Highlight, BothSpeedsZeroOfEitherSignIsRest) {
    at_rest(5);
    write_float(S::eye_speed, -0.0f);
    write_float(S::target_speed, -0.0f);
    frame();
    EXPECT_EQ(read_u8(S::highlighted_code), 6u);
}

// The kind is looked up by code, so writing 0 for code 6 moves the highlight from that code's own
// model to element 2. Parts 1 and 2 carry the names and part 0 is the control that must stay
// unlit.
TEST_F(Highlight, KindZeroLightsElementTwosNamedParts) {
    write_u8(T::kind(6), 0);
    at_rest(5);
    frame();
    EXPECT_EQ(read_u8(S::highlighted_code), 6u);
    EXPECT_EQ(read_u32(shared(1) + ModelMesh::flags), R::lit_bit);
    EXPECT_EQ(read_u32(shared(2) + ModelMesh::flags), R::lit_bit);
    EXPECT_EQ(read_u32(shared(0) + ModelMesh::flags), R::unlit_bit) << "the unnamed part";
    EXPECT_EQ(read_u32(mesh(6) + ModelMesh::flags), R::unlit_bit) << "code 6's own model";
    write_u8(S::state, carousel_state::travel);
    write_float(S::eye_speed, 1.0f);
    frame();
    EXPECT_EQ(read_u32(shared(1) + ModelMesh::flags), R::unlit_bit);
    EXPECT_EQ(read_u32(shared(2) + ModelMesh::flags), R::unlit_bit);
}

using HighlightDeathTest = Highlight;

// The alias gives the same fixture a suite name ending in DeathTest, which GoogleTest runs ahead
// of the other suites.
TEST_F(HighlightDeathTest, AMissingNamedPartStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_u8(T::kind(6), 0);
    // Only the second name is replaced, so the first is still found and the stop comes from the
    // second. The message identifies the missing name by its address, not by its text.
    write_cstring(K::highlight_part_names[1], "nolamp");
    at_rest(5);
    // In the threadsafe style the child runs the test again from its start, so the writes above
    // are repeated there before the frame.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frame();
        },
        ::testing::ExitedWithCode(1), "ovl1_func_8009C6AC: element 2 has no part named at 0x800965F8");
}

}  // namespace
