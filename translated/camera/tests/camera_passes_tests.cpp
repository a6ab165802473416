// The drawing passes of a view on the real 3D view set-up: the words, view
// matrix, view limits and render state each pass hands it, seen on entry to
// the set-up and to the table clears; what the routine puts back; and the
// render record by mission.
#include <gtest/gtest.h>

#include "camera/tests/camera_fixture.h"

#include <array>
#include <cstring>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/view_game_data.h"
#include "display_list/display_list.h"
#include "records/display_list.h"
#include "records/frame_lists.h"
#include "records/model_mesh.h"
#include "records/render_state.h"

namespace {

using namespace camera_test;

// What the view record and the render state hold when a routine starts.
struct Seen {
    std::string routine;
    // These three are raw words of the view record, so a layer or a list shows up as the address
    // the test planted and can be compared directly.
    std::uint32_t layer, first, second;
    float near, far;
    // Kept as bit patterns rather than floats, so the comparison with the identity is exact.
    std::array<std::uint32_t, 12> matrix;
    std::uint32_t clear_enable, depth_clear, colour_clear, clear_list;
};

// The hook receives just a routine name, so the memory and the log reach it through these two
// globals. Both are null outside a running test, and the hook then does nothing.
std::uint8_t* seen_rdram = nullptr;
std::vector<Seen>* seen_log = nullptr;

void see(const char* name) {
    if (seen_rdram == nullptr || seen_log == nullptr) return;
    // The first name is the view set-up, entered once per pass; the second is the table clear. All
    // other traced routines are ignored.
    if (std::strcmp(name, "func_80011394") != 0 && std::strcmp(name, "func_800127AC") != 0) return;
    std::uint8_t* rdram = seen_rdram;
    const auto word = [rdram](std::uint32_t a) { return mips::load_u32(rdram, mips::addr(a)); };
    const auto byte = [rdram](std::uint32_t a) { return static_cast<std::uint32_t>(mips::lbu(rdram, mips::addr(a))); };
    const std::uint32_t v = CameraViewRecord::address;
    // The initialisers follow the order in which Seen declares its members, so a new member must
    // be added in the same place in both. The empty braces zero the matrix, which the loop below
    // fills.
    Seen s{name,
           word(v + CameraViewRecord::draw_layer),
           word(v + CameraViewRecord::pass_words),
           word(v + CameraViewRecord::pass_words + 4),
           std::bit_cast<float>(word(v + CameraViewRecord::near_distance)),
           std::bit_cast<float>(word(v + CameraViewRecord::far_distance)),
           {},
           byte(RenderState::at(RenderState::clear_enable)),
           byte(RenderState::at(RenderState::depth_clear)),
           byte(RenderState::at(RenderState::colour_clear)),
           word(clear_rectangle_list)};
    for (std::uint32_t k = 0; k < 12; ++k) s.matrix[k] = word(v + CameraViewRecord::view_matrix + 4 * k);
    seen_log->push_back(s);
}

class Passes : public CameraTest {
protected:
    static constexpr std::uint32_t pool = 0x80680000u;
    static constexpr std::uint32_t matrices = 0x80700000u;
    static constexpr std::uint32_t nodes = 0x80630000u;  // an empty model tree per layer word
    static constexpr std::uint32_t rectangle = 0x80631000u;

    // The base set-up runs first because the lines after it write into its memory. The trace is
    // switched on last, so none of the planting can reach the log.
    void SetUp() override {
        CameraTest::SetUp();
        translated::testing::thread_block_pool(rdram, &ctx, pool, 256);
        translated::testing::plant_view_game_data(rdram);
        write_u32(RenderState::at(RenderState::width), 320);
        write_u32(RenderState::at(RenderState::height), 240);
        write_u32(RenderState::at(RenderState::full_frame_height), 240);
        write_float(RenderState::at(RenderState::aspect_scale), 1.0f);
        write_u16(RenderState::at(RenderState::bits_per_pixel), 16);
        write_u32(RenderState::at(RenderState::depth_image), 0x803DA800u);
        write_u32(matrix_write_ptr, matrices);
        write_u32(view_count, 0);
        write_u32(MeshDeferredList::count, 0);
        // Eight trees of 0x100 bytes end at 0x80630800, below the rectangle at 0x80631000.
        write_bytes(nodes, std::vector<std::uint8_t>(8 * 0x100, 0));
        for (std::uint32_t k = 0; k < 8; ++k) {
            // A step of 16 bytes is four floats, so the ones land on elements 0, 4 and 8: the
            // diagonal of the 3x3 part. The rest stays zero from the fill above.
            for (int i = 0; i < 3; ++i) write_float(node(k) + ModelNode::matrix + 16 * i, 1.0f);
        }
        // The layer words: the view's own, then those of passes 1, 2, 4 and 5.
        write_u32(view + CameraViewRecord::draw_layer, node(0));
        // Each word gets its own tree, so a logged layer address tells which pass was running. For
        // k = 2 the word at offset 8 receives node(3), the fourth pass's layer.
        for (std::uint32_t k = 0; k < 4; ++k) write_u32(view + CameraViewRecord::more_layers + 4 * k, node(k + 1));
        // A view matrix that is not the identity.
        set_matrix(view + CameraViewRecord::view_matrix, glm::dmat3(0, 1, 0, -1, 0, 0, 0, 0, 1), glm::dvec3(5, -6, 7));
        // A word of 1, then the address of the four halfwords that follow it: 0, 0, 100, 100. The
        // render record tests point at the same halfwords.
        write_u32(rectangle, 1);
        write_u32(rectangle + 4, rectangle + 8);
        write_u16(rectangle + 8, 0);
        write_u16(rectangle + 10, 0);
        write_u16(rectangle + 12, 100);
        write_u16(rectangle + 14, 100);
        write_u32(CameraGlobals::game_mission_number, 3);
        seen_rdram = rdram;
        seen_log = &seen;
        vantor::install_function_trace_hook(see);
        vantor::function_trace_mode = 1;
    }
    // Undone in reverse: the trace stops before the pointers are cleared, because seen_log points
    // into this fixture and must not outlive it.
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        seen_log = nullptr;
        seen_rdram = nullptr;
        CameraTest::TearDown();
    }
    static constexpr std::uint32_t node(std::uint32_t k) { return nodes + 0x100 * k; }

    // Keeps the set-ups in call order and drops the table clears, so with all five passes drawn
    // index k is pass k + 1.
    std::vector<Seen> set_ups() const {
        std::vector<Seen> out;
        for (const Seen& s : seen) {
            if (s.routine == "func_80011394") out.push_back(s);
        }
        return out;
    }
    void draw() {
        // Emptied first, so that a log describes a single run of the drawing routine.
        seen.clear();
        set_args({});
        call(func_8004A484);
    }

    std::vector<Seen> seen;
};

TEST_F(Passes, FivePassesEachWithItsLayerWord) {
    draw();
    const std::vector<Seen> s = set_ups();
    ASSERT_EQ(s.size(), 5u);
    // The third pass draws the view's own layer, node(0); the others take the additional words in
    // order. The routine does not put the view's own word back, hence the node(4) expected at the
    // end.
    const std::uint32_t layers[5] = {node(1), node(2), node(0), node(3), node(4)};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s[k].layer, layers[k]) << "pass " << k + 1;
    EXPECT_EQ(read_u32(view + CameraViewRecord::draw_layer), node(4)) << "the fifth pass's word stays";
}

TEST_F(Passes, WithoutTheFourthLayerWordFourPassesAndAZeroLayerBetween) {
    // Offset 8 is the third additional word, which belongs to pass 4. With it zero that pass has
    // no set-up, and the last entry logged is pass 5.
    write_u32(view + CameraViewRecord::more_layers + 8, 0);
    draw();
    const std::vector<Seen> s = set_ups();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].layer, node(1));
    EXPECT_EQ(s[1].layer, node(2));
    EXPECT_EQ(s[2].layer, node(0));
    EXPECT_EQ(s[3].layer, node(4));
    // The table clears: after passes 1 and 2, then before pass 5, when the
    // layer word is the fourth one's, 0.
    std::vector<std::uint32_t> clears;
    // A clear logs no pass number, so the layer word found on entry is what places it between the
    // passes.
    for (const Seen& x : seen) {
        if (x.routine == "func_800127AC") clears.push_back(x.layer);
    }
    EXPECT_EQ(clears, (std::vector<std::uint32_t>{node(1), node(2), 0u}));
}

TEST_F(Passes, OnlyTheFifthPassSeesTheSavedPassWords) {
    // Object lists of the view: zero-filled sprite objects draw nothing.
    write_bytes(0x80632000u, std::vector<std::uint8_t>(0x200, 0));
    // Both addresses lie inside the 0x200 zeroed bytes, at offsets 0 and 0x100. They must be
    // non-zero to differ from the 0 that the first four passes see.
    write_u32(view + CameraViewRecord::pass_words, 0x80632000u);
    write_u32(view + CameraViewRecord::pass_words + 4, 0x80632100u);
    draw();
    const std::vector<Seen> s = set_ups();
    ASSERT_EQ(s.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s[k].first, 0u) << "pass " << k + 1;
        EXPECT_EQ(s[k].second, 0u) << "pass " << k + 1;
    }
    EXPECT_EQ(s[4].first, 0x80632000u);
    EXPECT_EQ(s[4].second, 0x80632100u);
    EXPECT_EQ(read_u32(view + CameraViewRecord::pass_words), 0x80632000u);
    EXPECT_EQ(read_u32(view + CameraViewRecord::pass_words + 4), 0x80632100u);
}

TEST_F(Passes, TheFifthPassHasAnIdentityViewMatrixAndTheFourthTheOverlaysLimits) {
    // All 48 bytes are saved, so the later comparison covers the rotation and the translation bit
    // for bit.
    const std::vector<std::uint8_t> matrix = read_bytes(view + CameraViewRecord::view_matrix, 48);
    draw();
    const std::vector<Seen> s = set_ups();
    ASSERT_EQ(s.size(), 5u);
    const std::array<std::uint32_t, 12> identity = {bits(1.0f), 0, 0, 0, bits(1.0f), 0, 0, 0, bits(1.0f), 0, 0, 0};
    for (int k = 0; k < 4; ++k) EXPECT_NE(s[k].matrix, identity) << "pass " << k + 1;
    EXPECT_EQ(s[4].matrix, identity);
    EXPECT_EQ(read_bytes(view + CameraViewRecord::view_matrix, 48), matrix) << "put back";
    for (int k : {0, 1, 2, 4}) {
        EXPECT_EQ(s[k].near, D::near_distance) << "pass " << k + 1;
        EXPECT_EQ(s[k].far, D::far_distance) << "pass " << k + 1;
    }
    // The overlay's limits hold for pass 4 alone: pass 5 is back on the usual ones, and so is the
    // record after the routine returns.
    EXPECT_EQ(s[3].near, world.overlay_near);
    EXPECT_EQ(s[3].far, world.overlay_far);
    EXPECT_EQ(read_float(view + CameraViewRecord::near_distance), D::near_distance);
    EXPECT_EQ(read_float(view + CameraViewRecord::far_distance), D::far_distance);
    // Pass 4's render state: clears on, depth off, colour on, no list.
    EXPECT_EQ(s[3].clear_enable, 1u);
    EXPECT_EQ(s[3].depth_clear, 1u);
    EXPECT_EQ(s[3].colour_clear, 0u);
    EXPECT_EQ(s[3].clear_list, 0u);
    // Pass 5 no longer sees the clear settings of pass 4.
    EXPECT_EQ(s[4].clear_enable, 0u);
    EXPECT_EQ(s[4].colour_clear, 1u);
}

struct RecordCase {
    const char* name;
    std::uint32_t mission;
    bool record;
    std::uint32_t clear_enable;
    // When true, the list expected at pass 1 is the address of the view's own render record, and
    // list_at_pass1 is not consulted.
    bool list_is_record;  // else 0 or left
    std::uint32_t list_before;
    std::uint32_t list_at_pass1;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RenderRecord : public Passes, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RenderRecord, ChoosesTheFirstPassesClears) {
    const RecordCase& k = GetParam();
    write_u32(CameraGlobals::game_mission_number, k.mission);
    // Planted before the draw, so a case can tell a list that was left alone from one that was set
    // to 0.
    write_u32(clear_rectangle_list, k.list_before);
    if (k.record) {
        write_u32(view + CameraViewRecord::render_record, 1);
        write_u32(view + CameraViewRecord::render_record + 4, rectangle + 8);
    }
    draw();
    const std::vector<Seen> s = set_ups();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].clear_enable, k.clear_enable);
    EXPECT_EQ(s[0].clear_list, k.list_is_record ? view + CameraViewRecord::render_record : k.list_at_pass1);
    EXPECT_EQ(s[1].clear_enable, 0u) << "cleared after each of the first two passes";
}

// With a record, mission 3 turns the clear on and points the list at the record, while mission 10
// leaves both as they were. Without one, mission 7 turns the clear on and sets the list to 0, and
// mission 3 changes neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRecord,
    ::testing::Values(RecordCase{"mission10_with_record", 10, true, 0, false, 0x80631000u, 0x80631000u},
                      RecordCase{"record_present", 3, true, 1, true, 0, 0},
                      RecordCase{"mission7_without_record", 7, false, 1, false, 0x80631000u, 0},
                      RecordCase{"neither", 3, false, 0, false, 0x80631000u, 0x80631000u}),
    [](const auto& info) { return info.param.name; });

TEST_F(Passes, AnInactiveViewIsNotDrawn) {
    write_u8(view + CameraViewRecord::active, 0);
    // The whole record is compared, so a word changed and not put back would show even though no
    // pass ran.
    const std::vector<std::uint8_t> before = read_bytes(view, CameraViewRecord::size);
    draw();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(read_bytes(view, CameraViewRecord::size), before);
}

}  // namespace
