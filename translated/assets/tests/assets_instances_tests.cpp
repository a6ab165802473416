// Model instances of the writer's models: pool blocks for single-part
// models, heap blocks sized by parts and mesh entries, part links and mesh
// entries, one-part and private-copy instances, tints, release with the
// display-list release sweep, and borrowed slots.
#include <gtest/gtest.h>

#include <vector>

#include "assets/tests/assets_fixture.h"

using namespace assets_test;

namespace {

// Tests run their game calls inside run, after start and load, and keep the results in locals that
// are checked afterwards. Game memory can still be read once run has returned.
class Instances : public AssetTest {
protected:
    // Read anew at each call, since setting up the registry and pool writes this word. It is zero
    // when the pool could not be made.
    std::uint32_t pool() const { return read_u32(InstancePool::block); }
    void release(std::uint32_t instance) { call_v0(func_8004F000, {instance}); }
    // What a heap block of `size` bytes adds to the heap's use.
    translated::testing::HeapUse cost_of(std::uint32_t size) {
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const std::uint32_t block = call_v0(func_800020C0, {size, 0});
        translated::testing::HeapUse with = translated::testing::heap_use(rdram);
        call_v0(func_8000227C, {block});
        return {with.blocks - before.blocks, with.bytes - before.bytes};
    }
};

TEST_F(Instances, SinglePartModelsTakePoolBlocksFromTheTopThenTheHeap) {
    std::vector<std::uint32_t> got;
    std::uint32_t heap_flags = 1, again = 0, released = 0, used = 0;
    translated::testing::HeapUse heap_cost, one_part;
    run([&] {
        start();
        load("ships/abc");
        // Takes 96 single-part instances, as many as the pool has blocks, so that the next one has
        // to come from the heap.
        for (int i = 0; i < 96; ++i) got.push_back(name_call(func_8004E714, "cab"));
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const std::uint32_t extra = name_call(func_8004E714, "cab");
        const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
        heap_cost = {after.blocks - before.blocks, after.bytes - before.bytes};
        one_part = cost_of(180);
        heap_flags = read_u16(extra + ModelInstance::flags);
        // Any block from the middle will do. The next instance must get this same block back,
        // which shows that a freed pool block is used before the heap is asked again.
        released = got[10];
        release(released);
        again = name_call(func_8004E714, "cab");
        used = read_u32(InstancePool::used_count);
    });
    ASSERT_EQ(got.size(), 96u);
    for (std::uint32_t i = 0; i < 96; ++i) {
        // Blocks are handed out from the highest address down: instance 0 lies at pool + 180 * 95
        // and instance 95 at the pool's start.
        EXPECT_EQ(got[i], pool() + 180 * (95 - i)) << "instance " << i;
    }
    EXPECT_EQ(read_u16(got[0] + ModelInstance::flags), ModelInstance::pooled);
    EXPECT_EQ(heap_flags, 0u);
    EXPECT_EQ(heap_cost, one_part) << "an empty pool gives heap blocks of 180 bytes";
    EXPECT_EQ(again, released);
    // 96 taken, one released and one taken again. The heap instance is not counted here.
    EXPECT_EQ(used, 96u);
    // The model counts pool and heap instances alike: 96 + 1 - 1 + 1 = 97.
    EXPECT_EQ(read_u16(record_of("cab") + ModelRecord::instance_count), 97u);
}

TEST_F(Instances, PartsAndMeshEntriesFollowTheNodeBlockAndLevelZero) {
    std::uint32_t B = 0, gap = 0;
    translated::testing::HeapUse cost, expected;
    run([&] {
        start();
        load("ships/abc");
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        B = name_call(func_8004E714, "abc");
        const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
        cost = {after.blocks - before.blocks, after.bytes - before.bytes};
        // Twelve bytes of head, three parts of 76 and five mesh entries of 92 make 12 + 228 + 460
        // = 700 bytes. The same sum for one part and one entry gives the 180 bytes of a pool
        // block.
        expected = cost_of(12 + 76 * 3 + 92 * 5);
        gap = name_call(func_8004E714, "gap");
    });
    // Stops here on a missing instance, as the addresses below are all reckoned from B.
    ASSERT_NE(B, 0u);
    EXPECT_EQ(cost, expected);
    const std::uint32_t R = record_of("abc");
    const std::uint32_t block = block_of("abc");
    const Json& rec = manifest()["abc"]["model"]["records"][0];
    const auto part = [&](std::uint32_t i) { return B + ModelInstance::part(i); };
    // The mesh entries begin right behind the last part, where a fourth part would start.
    const auto entry = [&](std::uint32_t j) { return B + ModelInstance::part(3) + ModelMesh::size * j; };
    EXPECT_EQ(read_u32(B + ModelInstance::model), R);
    EXPECT_EQ(read_u16(B + ModelInstance::flags), 0u);
    EXPECT_EQ(read_u16(R + ModelRecord::instance_count), 1u);
    struct Links {
        std::uint32_t next, previous, parent, child;
    };
    // The parts form a single line of descent, each the only child of the one before. The sibling
    // links are therefore zero, and the links point into the instance, not into the model.
    const Links links[] = {{0, 0, 0, part(1)}, {0, 0, part(0), part(2)}, {0, 0, part(1), 0}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The manifest gives offsets within the model file, so the address of the loaded block
        // turns them into addresses in memory.
        const std::uint32_t node = block + rec["nodes"][i].get<std::uint32_t>();
        EXPECT_EQ(read_u32(part(i) + ModelNode::next), links[i].next) << "part " << i;
        EXPECT_EQ(read_u32(part(i) + ModelNode::previous), links[i].previous) << "part " << i;
        EXPECT_EQ(read_u32(part(i) + ModelNode::parent), links[i].parent) << "part " << i;
        EXPECT_EQ(read_u32(part(i) + ModelNode::first_child), links[i].child) << "part " << i;
        EXPECT_EQ(read_u32(part(i) + ModelPartWords::first), read_u32(node + ModelPartWords::first));
        EXPECT_EQ(read_u32(part(i) + ModelPartWords::second), read_u32(node + ModelPartWords::second));
        EXPECT_EQ(read_bytes(part(i) + ModelNode::matrix, 48), read_bytes(node + ModelNode::matrix, 48));
    }
    const std::uint32_t level0 = read_u32(R + ModelRecord::level(0)) + LodBlock::groups;
    // Groups {hull, tail}, {body}, {tip}: entries 0-3 in order, 4 unused.
    const std::uint32_t meshes[] = {read_u32(level0), read_u32(level0 + 4), read_u32(level0 + 12), read_u32(level0 + 20)};
    EXPECT_EQ(read_u32(part(0) + ModelNode::meshes), entry(0));
    EXPECT_EQ(read_u32(part(1) + ModelNode::meshes), entry(2));
    EXPECT_EQ(read_u32(part(2) + ModelNode::meshes), entry(3));
    // Entries are linked only within their group, so 0 and 1 point at each other, while body and
    // tip stand alone.
    const std::uint32_t next[] = {entry(1), 0, 0, 0}, previous[] = {0, entry(0), 0, 0};
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(read_u32(entry(j) + ModelMesh::next), next[j]) << "entry " << j;
        EXPECT_EQ(read_u32(entry(j) + ModelMesh::previous), previous[j]) << "entry " << j;
        EXPECT_EQ(read_u32(entry(j) + ModelMesh::shared), meshes[j]) << "entry " << j;
    }
    // The fifth entry has no mesh but must be set up like the others.
    for (std::uint32_t j = 0; j < 5; ++j) EXPECT_EQ(read_u32(entry(j) + ModelMesh::flags), 4u) << "entry " << j;
    // gap's second group begins with its zero word.
    ASSERT_NE(gap, 0u);
    EXPECT_NE(read_u32(gap + ModelInstance::part(0) + ModelNode::meshes), 0u);
    // An empty group gives its part no mesh entry at all, rather than an entry without a mesh.
    EXPECT_EQ(read_u32(gap + ModelInstance::part(1) + ModelNode::meshes), 0u);
}

TEST_F(Instances, AModelWithoutANodeBlockOrANameGivesNone) {
    std::vector<std::uint32_t> got;
    run([&] {
        start();
        load("ships/small");
        // Both ways of making an instance must return 0 for an unknown name. "one" is a name the
        // file does hold, but its model has no node block.
        got = {name_call(func_8004E714, "one"), name_call(func_8004E714, "none"), name_call(func_8004EB9C, "none")};
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST_F(Instances, ReleasingTheLastInstanceSweepsTheCachedLists) {
    std::vector<std::uint32_t> after_first, after_last;
    std::vector<std::uint32_t> meshes;
    run([&] {
        start();
        load("ships/abc");
        const std::uint32_t R = record_of("abc");
        // Gathers the meshes of all three levels, because the sweep has to reach the lower levels
        // of detail and not just the tree. Each level starts with a 16-bit count of its groups.
        for (std::uint32_t l = 0; l < 3; ++l) {
            const std::uint32_t block = read_u32(R + ModelRecord::level(l));
            const std::uint32_t groups = read_u16(block);
            std::uint32_t at = block + LodBlock::groups;
            // The inner loop stops on the zero word that ends a group, and the outer step then
            // moves past it to the next group. An empty group adds nothing.
            for (std::uint32_t g = 0; g < groups; ++g, at += 4) {
                for (; read_u32(at) != 0; at += 4) meshes.push_back(read_u32(at));
            }
        }
        // Every mesh but the last holds cached lists.
        for (std::size_t k = 0; k + 1 < meshes.size(); ++k) {
            // The mask 0x18 covers the bits that tell the state of a mesh's lists. They are
            // cleared first so that no earlier state mixes with the new one; the other flags stay.
            write_u32(meshes[k] + ModelMesh::flags, (read_u32(meshes[k] + ModelMesh::flags) & ~0x18u) | ModelMesh::kept_lists);
        }
        // The last mesh is given neither state, to show that the sweep leaves such a mesh alone.
        write_u32(meshes.back() + ModelMesh::flags, read_u32(meshes.back() + ModelMesh::flags) & ~0x18u);
        const std::uint32_t a = name_call(func_8004E714, "abc"), b = name_call(func_8004E714, "abc");
        // One instance is still left after this release, so the lists must survive. The next
        // release brings the count to zero and starts the sweep.
        release(b);
        for (std::uint32_t m : meshes) after_first.push_back(read_u32(m + ModelMesh::flags) & 0x18);
        release(a);
        for (std::uint32_t m : meshes) after_last.push_back(read_u32(m + ModelMesh::flags) & 0x18);
    });
    // Guards the loop below: a walk that stopped early would otherwise check too few meshes and
    // still pass.
    ASSERT_EQ(meshes.size(), 8u);
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        const bool kept = k + 1 < meshes.size();
        EXPECT_EQ(after_first[k], kept ? ModelMesh::kept_lists : 0u) << "mesh " << k;
        // The sweep changes kept_lists to keep_lists: the lists are gone, but the mesh may have
        // them built again.
        EXPECT_EQ(after_last[k], kept ? ModelMesh::keep_lists : 0u) << "mesh " << k;
    }
}

// The sweeps on demand: by instance whatever its count, over every model
// that is not resident, and over an instance's tree only (no levels 1-3).
TEST_F(Instances, SweepsOnDemandHandBackTheirMeshesLists) {
    std::vector<std::uint32_t> by_instance, everything, tree_only;
    run([&] {
        start();
        load("ships/abc");
        load("ships/small");
        const std::uint32_t abc = record_of("abc"), one = record_of("one");
        // The three meshes tell the sweeps apart: one in the instance's tree, one reached only
        // through level 1, and one belonging to another model.
        const std::uint32_t abc_root_mesh = read_u32(read_u32(abc + ModelRecord::root) + ModelNode::meshes);
        const std::uint32_t abc_level1 = read_u32(read_u32(abc + ModelRecord::level(1)) + LodBlock::groups);
        const std::uint32_t one_mesh = read_u32(read_u32(one + ModelRecord::root) + ModelNode::meshes);
        const std::vector<std::uint32_t> meshes = {abc_root_mesh, abc_level1, one_mesh};
        const auto mark = [&] {
            // Run before each sweep, since the sweep before it has already changed some of these
            // flags.
            for (std::uint32_t m : meshes) write_u32(m + ModelMesh::flags, (read_u32(m + ModelMesh::flags) & ~0x18u) | ModelMesh::kept_lists);
        };
        const auto flags = [&](std::vector<std::uint32_t>& out) {
            for (std::uint32_t m : meshes) out.push_back(read_u32(m + ModelMesh::flags) & 0x18);
        };
        const std::uint32_t a = name_call(func_8004E714, "abc");
        // A second instance keeps the count at two, so the sweep by instance cannot depend on the
        // count having dropped to zero.
        name_call(func_8004E714, "abc");
        mark();
        call_v0(func_8004F1DC, {a});
        flags(by_instance);
        mark();
        // "one" is made resident for this sweep to pass it by.
        write_u16(one + ModelRecord::flags, read_u16(one + ModelRecord::flags) | ModelRecord::resident);
        // A zero instead of an instance asks for the sweep over every model that is not resident.
        call_v0(func_8004F1DC, {0});
        flags(everything);
        mark();
        call_v0(func_80050E78, {a});
        flags(tree_only);
    });
    const std::uint32_t kept = ModelMesh::kept_lists, rebuild = ModelMesh::keep_lists;
    // The sweep by instance takes in the model's other levels but does not touch "one".
    EXPECT_EQ(by_instance, (std::vector<std::uint32_t>{rebuild, rebuild, kept}));
    EXPECT_EQ(everything, (std::vector<std::uint32_t>{rebuild, rebuild, kept}));
    // Only the mesh in the tree is swept; the one at level 1 keeps its lists.
    EXPECT_EQ(tree_only, (std::vector<std::uint32_t>{rebuild, kept, kept}));
}

TEST_F(Instances, CallerMemoryIsNeverFreedAndPrivateCopiesAreNotCounted) {
    translated::testing::HeapUse before, after_one_part, after_copy, with_copy;
    // The counts start at 9 so that an expected zero must really have been read from the model.
    std::uint32_t count_one_part = 0, count_copy = 9, count_after = 9, flags = 0, copy = 0;
    run([&] {
        start();
        load("ships/abc");
        const std::uint32_t R = record_of("cab");
        before = translated::testing::heap_use(rdram);
        // This instance counts towards its model, but release does not free its block. The heap
        // therefore stays one block fuller, and that state is the baseline for the private copy
        // below.
        const std::uint32_t one = call_v0(func_80050AF8, {R, 0});
        count_one_part = read_u16(R + ModelRecord::instance_count);
        release(one);
        after_one_part = translated::testing::heap_use(rdram);
        copy = name_call(func_8004EB9C, "abc");
        with_copy = translated::testing::heap_use(rdram);
        flags = read_u16(copy + ModelInstance::flags);
        count_copy = read_u16(record_of("abc") + ModelRecord::instance_count);
        release(copy);
        count_after = read_u16(record_of("abc") + ModelRecord::instance_count);
        after_copy = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(count_one_part, 1u);
    EXPECT_EQ(after_one_part.blocks, before.blocks + 1) << "the block of func_80050AF8 stays";
    EXPECT_EQ(flags, ModelInstance::private_copy_flags);
    EXPECT_EQ(count_copy, 0u);
    EXPECT_EQ(count_after, 0u);
    EXPECT_EQ(with_copy.blocks, after_one_part.blocks + 1);
    // Blocks and bytes are both compared: releasing the copy gives back all it took.
    EXPECT_EQ(after_copy, after_one_part);
}

TEST_F(Instances, APrivateCopyIsRebasedAndTintedByIntegerSteps) {
    std::uint32_t copy = 0, mesh = 0;
    std::vector<std::uint8_t> source, tinted;
    std::uint32_t first_block = 0, copied_mesh = 0;
    const std::uint8_t tint[4] = {255, 128, 0, 200};
    run([&] {
        start();
        load("ships/abc");
        mesh = read_u32(read_u32(record_of("abc") + ModelRecord::root) + ModelNode::meshes);
        copy = name_call(func_8004EB9C, "abc");
        copied_mesh = copy + ModelInstance::one_part_mesh;
        first_block = read_u32(copied_mesh + ModelMesh::geometry);
        // The word just before a mesh holds its length in bytes, which bounds the part to compare.
        const std::uint32_t length = read_u32(mesh - 4);
        // Taken before the tint, so the comparison rests on the model's own bytes.
        source = read_bytes(mesh, length);
        write_bytes(0x80540000u, std::vector<std::uint8_t>(tint, tint + 4));
        call_v0(func_8004EDAC, {copy, 0x80540000u});
        tinted = read_bytes(copied_mesh, length);
    });
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(read_u32(copy + ModelInstance::part(0) + ModelNode::meshes), copied_mesh);
    // How far the mesh moved. The arithmetic is unsigned and wraps, so it holds even if the copy
    // lies below the model.
    const std::uint32_t d = copied_mesh - mesh;
    // Addresses stored inside the mesh must move by the same distance. Left as they were, they
    // would lead back into the shared model, and tinting the copy would change every instance.
    EXPECT_EQ(first_block, read_u32(mesh + ModelMesh::geometry) + d);
    EXPECT_EQ(read_u32(first_block + PrimitiveGroup::first), read_u32(read_u32(mesh + ModelMesh::geometry) + PrimitiveGroup::first) + d);
    EXPECT_EQ(read_u32(copied_mesh + ModelMesh::flags) & ModelMesh::keep_lists, 0u);
    // The colour bytes of the copy's first block, against the model's.
    std::uint32_t k[4];
    // Whole-number steps: 255 gives 256, 128 gives 128, 0 gives 0 and 200 gives 200. With the
    // shift by 8 below, 255 leaves a byte as it was and 128 halves it.
    for (int j = 0; j < 4; ++j) k[j] = tint[j] * 256u / 255u;
    // Kept as an offset from the mesh, so that it indexes both byte copies as well as the game's
    // memory.
    const std::uint32_t polygons = read_u32(first_block + PrimitiveGroup::first) - copied_mesh;
    const std::uint32_t count = read_u32(first_block + PrimitiveGroup::count);
    std::uint32_t at = polygons;
    std::uint32_t checked_bytes = 0;
    for (std::uint32_t p = 0; p < count; ++p) {
        const std::uint32_t flags = read_u32(copied_mesh + at), layout = read_u32(copied_mesh + at + 4);
        // Bits 12 to 17 of the layout word give the place of the colours, in words from the
        // polygon's start.
        const std::uint32_t o = at + 4 * ((layout >> 12) & 0x3F);
        // With 0x10 set there are several colours of four bytes, four of them if 0x08 is set as
        // well and three if not. Otherwise there is a single colour.
        const std::uint32_t bytes = (flags & 0x10) != 0 ? ((flags & 0x08) != 0 ? 16 : 12) : 4;
        for (std::uint32_t b = 0; b < bytes; ++b, ++checked_bytes) {
            EXPECT_EQ(tinted[o + b], (source[o + b] * k[b % 4]) >> 8) << "polygon " << p << " byte " << b;
        }
        // Polygons differ in length. Bits 24 to 29 give this one's length in words, which leads to
        // the next.
        at += 4 * ((layout >> 24) & 0x3F);
    }
    // The block holds one polygon of each kind, 32 colour bytes in all. This fails if the walk
    // went astray or found nothing.
    EXPECT_EQ(checked_bytes, 4u + 12u + 16u);
}

TEST_F(Instances, ASlotIsGivenBackUnlessTheInstanceKeepsIt) {
    std::vector<std::uint32_t> got;
    run([&] {
        start();
        load("ships/abc");
        const std::uint32_t a = name_call(func_8004E714, "cab"), b = name_call(func_8004E714, "cab");
        // Sets a known top for the stack of free slots, so the entries written at 101 and 102 can
        // be foretold.
        write_u16(InstanceSlots::free_top, 100);
        write_u8(a + ModelInstance::slot, 7);
        write_u16(a + ModelInstance::flags, read_u16(a + ModelInstance::flags) | ModelInstance::keeps_slot);
        write_u8(b + ModelInstance::slot, 9);
        // The first instance has keeps_slot set, so the call leaves its 7 alone. The second gives
        // back 9: the top goes from 100 to 101, the slot number is stored there and the instance's
        // byte becomes 0.
        call_v0(func_800511D4, {a});
        call_v0(func_800511D4, {b});
        got = {read_u8(a + ModelInstance::slot), read_u8(b + ModelInstance::slot), read_u16(InstanceSlots::free_top),
               read_u8(InstanceSlots::free_stack + 101)};
        // Release gives the slot back and leaves the byte.
        release(a);
        got.push_back(read_u16(InstanceSlots::free_top));
        got.push_back(read_u8(InstanceSlots::free_stack + 102));
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{7, 0, 101, 9, 102, 7}));
}

}  // namespace

namespace {

// With the heap spent, every routine that needs a block prints one line
// naming itself and the size and makes nothing.
TEST_F(Instances, AnExhaustedHeapMakesNothingAndSaysSo) {
    std::vector<std::uint32_t> got;
    // The messages go to stdout, so capturing must begin before the run.
    testing::internal::CaptureStdout();
    run([&] {
        start();
        load("ships/abc");
        // Goes from large blocks to small ones, each size until the heap refuses it. The smaller
        // sizes fill the gaps left by the larger, and nothing is freed.
        for (std::uint32_t size : {0x10000u, 0x1000u, 0x100u, 0x10u}) {
            while (call_v0(func_800020C0, {size, 0}) != 0) {
            }
        }
        // The counts are read after the failed calls in the same list, as braces evaluate their
        // elements from left to right. They must still be zero, since an instance that was not
        // made may not be counted.
        got = {name_call(func_8004E714, "abc"), name_call(func_8004EB9C, "abc"), call_v0(func_80050AF8, {record_of("cab"), 0}),
               read_u16(record_of("abc") + ModelRecord::instance_count), read_u16(record_of("cab") + ModelRecord::instance_count)};
        // Sets the registry and pool up again on the full heap. The pool needs 96 * 180 = 17280
        // bytes, so its address and its free count must both end as zero.
        call_v0(func_8004DBE0, {});
        got.push_back(read_u32(InstancePool::block));
        got.push_back(read_u8(InstancePool::free_count));
        // Without a pool a single-part model asks the heap.
        got.push_back(name_call(func_8004E714, "cab"));
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    for (const char* line : {"[aesk] func_8004E714: the game heap has no block of 700 bytes\n",
                             "[aesk] func_80050AF8: the game heap has no block of 180 bytes\n",
                             "[aesk] func_8004DBE0: the game heap has no block of 17280 bytes\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    }
    // The size of a private copy depends on the mesh in the file, so the line is checked only up
    // to the number.
    EXPECT_NE(out.find("[aesk] func_8004EB9C: the game heap has no block of "), std::string::npos) << out;
}

}  // namespace
