// The spinner's creation from its placement: the block and task flags, the
// two models and the scale, the named parts and their attached children
// (real attached-node tasks), the lists by side, the body through the
// missions overlay; and during a cutscene, no overlay at all and, after a
// mission, seven parts already thrown off.
#include "aesk_testing/translated/sdk_format_image.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/heap_block.h"
#include "records/model_mesh.h"
#include "records/texture_files.h"
#include "spinner/tests/spinner_fixture.h"

namespace {

using namespace spinner_test;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

class SpinnerCreate : public SpinnerTest {
protected:
    static constexpr std::uint32_t model = model_record, node_index = 0x80602100u, tree_node = 0x80602200u,
                                   model_name = 0x80602300u;

    void SetUp() override {
        SpinnerTest::SetUp();
        // One model of one part, registered under "spn", for both instances;
        // its named points are the fixture's groups and the children's.
        write_cstring(model_name, "spn");
        write_cstring(K::second_model_name, "spn");
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        write_u16(ModelRegistry::bucket(('s' + 'p' + 'n') % ModelRegistry::bucket_count), 0);
        write_u16(ModelRegistry::entry(0) + ModelRegistry::next, ModelRegistry::none);
        write_u32(ModelRegistry::entry(0) + ModelRegistry::record, model);
        write_cstring(model + ModelRecord::name, "spn");
        write_u32(model + ModelRecord::node_index, node_index);
        write_float(model + ModelRecord::extent, 2.0f);
        write_float(model + ModelRecord::radius_scale, 3.0f);
        write_u16(node_index + NodeIndexBlock::part_count, 1);
        write_u16(node_index + NodeIndexBlock::mesh_count, 0);
        write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::links, 0);
        write_u32(node_index + NodeIndexBlock::entry(0) + NodeIndexBlock::node, tree_node);
        for (std::uint32_t e = 0; e < ModelTreeNode::size; e += 4) write_u32(tree_node + e, 0);
        write_u8(InstancePool::free_count, 0);
        set_groups({{"ch1", 1}, {"ch2", 1}, {"ch3", 1}, {"ch4", 1}, {"ch5", 1}, {"ch6", 1}, {"ch7", 1}, {"ch8", 1}, {"ref", 1}});
        write_cstring(K::part_name_template, "cb_part1");
        write_cstring(K::child_name_template, "ch1");
        write_cstring(K::piece_name_format, "cb_part%d");
        sdk_test::plant_format_image(rdram);
        write_u32(placement + P::model_name, model_name);
        const float where[3] = {10, 20, 30};
        for (int c = 0; c < 3; ++c) write_float(placement + P::x + 4 * c, where[c]);
        for (int c = 0; c < 3; ++c) write_float(placement + P::scale + 4 * c, 1.5f);
        fresh = create(100, 4);
        write_u32(record_of(fresh) + GameTaskRecord::data, 0);
        deliveries.clear();
    }
    std::uint32_t make() {
        call_v0(func_8006C620, {record_of(fresh), task_msg_create, placement});
        return read_u32(record_of(fresh) + GameTaskRecord::data);
    }
    // What earlier owners left in the heap's free blocks, so that a word the
    // creation does not write shows.
    static constexpr std::uint32_t left_over = 0xA5A5A5A5u;
    void poison_free_blocks() {
        for (std::uint32_t h = read_u32(heap_main_head), n = 0; h != 0 && n < 64; ++n) {
            const std::uint32_t size = read_u32(h + HeapBlock::size);
            if ((read_u16(h + HeapBlock::flags) & translated::heap::flag_free) != 0) {
                for (std::uint32_t a = 0; a < std::min(size, 0x1000u); a += 4) write_u32(h + HeapBlock::header_size + a, left_over);
            }
            if ((read_u16(h + HeapBlock::flags) & translated::heap::flag_end) != 0) break;
            h += HeapBlock::header_size + size;
        }
    }
    bool fresh_listed(std::uint32_t list) const {
        const auto along = tasks_along(read_u16(list));
        return std::find(along.begin(), along.end(), fresh) != along.end();
    }
    std::uint32_t fresh = 0;
};

// The block and models made, the body pool refuses (no open page, and
// when the pool asks the heap for a page it has none): the object ends
// there, its lights never set up and no body left for its end.
TEST_F(SpinnerCreate, AnEmptyBodyPoolEndsTheObjectBeforeItsLights) {
    constexpr std::uint32_t full_heap = 0x80620000u;
    write_u16(full_heap + HeapBlock::flags, translated::heap::flag_end);
    write_u32(full_heap + HeapBlock::size, 0);
    const std::uint32_t heads[] = {heap_main_head, heap_second_head, ObjectBlockPool::open_pages, ObjectBlockPool::full_pages};
    std::uint32_t kept[4];
    for (int i = 0; i < 4; ++i) kept[i] = read_u32(heads[i]);
    std::uint32_t block = 0;
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.entered = [&](std::string_view name) {
        if (name != "ovl0_func_800DE048") return;
        block = read_u32(record_of(fresh) + GameTaskRecord::data);
        write_u32(heap_main_head, full_heap);
        for (int i = 1; i < 4; ++i) write_u32(heads[i], 0);
    };
    calls.trace(true);
    call_v0(func_8006C620, {record_of(fresh), task_msg_create, placement});
    calls.trace(false);
    for (int i = 0; i < 4; ++i) write_u32(heads[i], kept[i]);
    ASSERT_EQ(calls.named({"ovl0_func_800DE048"}).size(), 1u);
    EXPECT_TRUE(ended(fresh));
    EXPECT_TRUE(calls.named({"func_80065E08"}).empty()) << "no lights for an object that has ended";
    ASSERT_NE(block, 0u);
    EXPECT_EQ(read_u32(block + B::mission_object), 0u);
}

TEST_F(SpinnerCreate, BlockModelsPartsChildrenListsAndBody) {
    const std::uint32_t block = make();
    ASSERT_NE(block, 0u);
    const std::uint32_t r = record_of(fresh);
    EXPECT_EQ(read_u32(r + GameTaskRecord::object), block);
    EXPECT_NE(read_u16(r + GameTaskRecord::flags) & K::block_flags, 0u);
    EXPECT_EQ(read_u32(block + B::placement), placement);
    const std::uint32_t main = read_u32(block + B::instance), second = read_u32(block + B::second_instance);
    ASSERT_NE(main, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(main, second);
    EXPECT_EQ(read_u32(r + GameTaskRecord::instance), main);
    // The scale: the placement's by the reference over the model's extent.
    EXPECT_FLOAT_EQ(read_float(block + B::scale), 1.5f * 4.0f / 2.0f);
    EXPECT_FLOAT_EQ(read_float(block + B::draw_radius), 3.0f * 3.0f);
    EXPECT_FLOAT_EQ(read_float(block + B::second_scale), 3.0f * 1.5f);
    EXPECT_FLOAT_EQ(read_float(block + B::second_scale + 4), 2.0f);
    EXPECT_FLOAT_EQ(read_float(main + ModelInstance::matrix + 36), 10.0f);
    // The eight children, real attached-node tasks, one per named point.
    for (std::uint32_t i = 0; i < B::part_count; ++i) {
        const std::uint32_t h = read_u16(block + B::child(i));
        EXPECT_NE(h, none) << i;
        for (std::uint32_t j = 0; j < i; ++j) EXPECT_NE(read_u16(block + B::child(j)), h);
    }
    // Side 1 and the optional list: the side-1 lists, not the others.
    EXPECT_TRUE(fresh_listed(K::target_list_side1));
    EXPECT_TRUE(fresh_listed(K::optional_list_side1));
    EXPECT_TRUE(fresh_listed(K::group_list));
    EXPECT_TRUE(fresh_listed(K::side_lists[1]));
    EXPECT_FALSE(fresh_listed(K::collapsed_list));
    // The body, set up through the callback.
    EXPECT_NE(read_u32(block + B::mission_object), 0u);
    for (std::uint32_t i = 0; i < B::part_count; ++i) EXPECT_EQ(read_u32(block + B::strength(i)), 3u) << i;
    EXPECT_EQ(read_u8(block + B::state), B::intact);
    EXPECT_EQ(read_u16(block + B::destroyed), 0u);
    EXPECT_EQ(read_u8(block + B::sound_playing), 1u);
    for (std::uint32_t o = B::pieces; o < B::impact_points; o += 2) EXPECT_EQ(read_u16(block + o), none);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(SpinnerCreate, AfterAMissionsCutsceneSevenPartsAreAlreadyThrownOff) {
    cutscene(true);
    write_u8(game_cutscene_after_mission, 1);
    poison_free_blocks();
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    const std::uint32_t block = make();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(read_u32(block + B::mission_object), left_over) << "no body record in a cutscene";
    EXPECT_EQ(read_u16(block + B::destroyed), 7u);
    EXPECT_EQ(read_u32(block + B::cutscene_set_up), 1u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(read_u32(block + B::strength(i)), 0xFFFFFFFFu) << i;
        EXPECT_EQ(read_u16(block + B::child(i)), none) << i;
    }
    EXPECT_NE(read_u16(block + B::child(7)), none) << "part 8 stands";
    ASSERT_EQ(pieces.size(), 7u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pieces[i].part, "cb_part" + std::to_string(i + 1));
        EXPECT_EQ(pieces[i].timer, 0.0f);
    }
    // The other messages leave the overlay alone too.
    write_float(step, 0.1f);
    call_v0(func_8006C620, {record_of(fresh), task_msg_step, step});
    call_v0(func_8006C620, {record_of(fresh), 7, 0});
    call_v0(func_8006C620, {record_of(fresh), task_msg_end, 0});
    calls.trace(false);
    for (const RecordedCall& c : calls.calls) EXPECT_FALSE(c.name.starts_with("ovl0_")) << c;
}

TEST_F(SpinnerCreate, ACutsceneOutsideTheMissionsEndLeavesEveryPart) {
    cutscene(true);
    write_u8(game_cutscene_after_mission, 0);
    const std::uint32_t block = make();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(read_u16(block + B::destroyed), 0u);
    EXPECT_EQ(read_u8(block + B::state), B::intact);
    EXPECT_TRUE(pieces.empty());
    for (std::uint32_t i = 0; i < B::part_count; ++i) EXPECT_NE(read_u16(block + B::child(i)), none) << i;
}

}  // namespace
