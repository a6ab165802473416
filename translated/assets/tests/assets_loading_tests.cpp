// Asset loading against the writer's manifest: every offset it stored is an
// address in the loaded block, polygons hold registered texture indexes,
// meshes their lengths and load flags; the variant files of the high
// resolution setting; the registry's names, buckets and free list.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "aesk_testing/translated/block_pool.h"
#include "models/tests/models_writer.h"
#include "records/display_list.h"
#include "records/model_mesh.h"

using namespace assets_test;

namespace {

struct LoadCase {
    const char* name;
    bool compressed;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public AssetTest, public ::testing::WithParamInterface<LoadCase> {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        for (auto& file : f) file.compressed = GetParam().compressed;
        return f;
    }
};

TEST_P(RoundTrip, EveryStoredOffsetBecomesAnAddressInItsBlock) {
    const Json& model = manifest()["abc"]["model"];
    std::uint32_t block = 0;
    std::vector<std::uint32_t> slot_of_descriptor;
    run([&] {
        start();
        load("ships/abc");
        block = block_of("abc");
        // Registration fills the free slots in the descriptors' order.
        for (std::uint32_t i = 0; i < 3; ++i) slot_of_descriptor.push_back(i);
    });
    ASSERT_NE(block, 0u);
    for (const Json& r : model["relocated"]) {
        const std::uint32_t at = r["at"], target = r["target"];
        EXPECT_EQ(read_u32(block + at), block + target) << "word at +" << at;
    }
    for (const Json& t : model["textures"]) {
        const std::uint32_t at = t["at"], d = t["descriptor"];
        EXPECT_EQ(read_u32(block + at), slot_of_descriptor[d] << 16) << "polygon texture word at +" << at;
    }
    for (const Json& m : model["meshes"]) {
        const std::uint32_t at = m["at"], end = m["end"];
        EXPECT_EQ(read_u32(block + at - 4), end - at) << "length before the mesh at +" << at;
        EXPECT_EQ(read_u32(block + at + ModelMesh::flags) & loaded_mesh_flags, loaded_mesh_flags) << "mesh at +" << at;
    }
    for (const Json& s : model["standalone"]) {
        EXPECT_EQ(read_u32(block + s.get<std::uint32_t>() + ModelMesh::next), 0u);
    }
    // The first record of the file keeps its block; the others none.
    EXPECT_EQ(read_u32(ModelRegistry::entry(entry_of("abc")) + ModelRegistry::file_block), block);
    EXPECT_EQ(read_u32(ModelRegistry::entry(entry_of("cab")) + ModelRegistry::file_block), 0u);
    const std::uint32_t abc = record_of("abc");
    EXPECT_EQ(read_u16(abc + ModelRecord::flags), 0u) << "a tree of three parts is not single-part";
    EXPECT_EQ(read_u16(record_of("cab") + ModelRecord::flags), ModelRecord::single_part);
    EXPECT_EQ(read_u16(abc + ModelRecord::instance_count), 0u);
    // A model with level 1 sets the level flag on every mesh of its tree.
    const std::uint32_t root_mesh = read_u32(read_u32(abc + ModelRecord::root) + ModelNode::meshes);
    EXPECT_NE(read_u32(root_mesh + ModelMesh::flags) & lod_mesh_flag, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip, ::testing::Values(LoadCase{"raw", false}, LoadCase{"compressed", true}));

class ResidentRoundTrip : public RoundTrip {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = RoundTrip::files();
        f.push_back({"ships/named.txf", fixture_file("named.txf"), GetParam().compressed});
        f.push_back({"ships/named.mdf", fixture_file("named.mdf"), GetParam().compressed});
        return f;
    }

    static constexpr std::uint32_t material_heads = 0x80680000u;
    static constexpr std::uint32_t material_stamps = 0x80681000u;
    static constexpr std::uint32_t matrix_area = 0x80690000u;
    static constexpr std::uint32_t block_pool = 0x80700000u;
    static constexpr std::uint32_t keys = 2 * (slot_count + 1) + 2;

    // What a mesh build reads besides the mesh: the display-list pool, the
    // model drawing's game data and the material buckets, as the graphics
    // set-up leaves them.
    void set_up_mesh_builds() {
        translated::testing::thread_block_pool(rdram, &ctx, block_pool, 400);
        models_test::plant_model_game_data(rdram);
        write_u32(RenderState::at(RenderState::material_keys), keys);
        write_u32(RenderState::at(RenderState::material_sweep), 2);
        write_u32(MeshBuckets::material_heads, material_heads);
        write_u32(MeshBuckets::material_stamps, material_stamps);
        write_bytes(material_stamps, std::vector<std::uint8_t>(keys, 0));
        write_bytes(MeshBuckets::depth_stamps, std::vector<std::uint8_t>(MeshBuckets::depth_count, 0));
        write_u8(MeshBuckets::pass_stamp, 1);
        write_u32(RenderState::at(RenderState::view_stamp), 7);
        write_u32(matrix_write_ptr, matrix_area);
        write_u32(MeshDeferredList::count, 0);
        write_u16(BatchState::vertex_load_counter, 1);
    }
};

// A resident load keeps only the file's resident part, in a block of its
// own: words relocated by it point into it, polygon data of meshes the
// mesh-name list does not name stays relocated by the block the file was
// read into, which is freed. The mesh bits mark every mesh as one the
// builder leaves alone, so that no display list is made here.
TEST_P(ResidentRoundTrip, TheResidentPartIsRelocatedInItsOwnBlock) {
    const Json& model = manifest()["abc"]["model"];
    std::uint32_t block = 0, count = 0, flags = 0, kept = 0;
    translated::testing::HeapUse before, after;
    run([&] {
        start();
        before = translated::testing::heap_use(rdram);
        load("ships/abc", 0x1, 0, ModelMesh::sprite_mesh);
        after = translated::testing::heap_use(rdram);
        block = block_of("abc");
        count = read_u16(record_of("abc") + ModelRecord::instance_count);
        flags = read_u16(record_of("abc") + ModelRecord::flags);
        kept = read_u32(ModelRegistry::entry(entry_of("abc")) + ModelRegistry::file_block);
    });
    const std::uint32_t resident = model["resident_size"];
    EXPECT_EQ(after.blocks, before.blocks + 1) << "only the resident copy stays";
    EXPECT_EQ(kept, block);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(flags, ModelRecord::resident);
    const auto in_mesh_record = [&](std::uint32_t at) {
        for (const Json& m : model["meshes"]) {
            const std::uint32_t mesh = m["at"];
            if (at >= mesh && at < mesh + ModelMesh::size) return true;
        }
        return false;
    };
    std::uint32_t old = 0;
    std::size_t checked_words = 0;
    for (const Json& r : model["relocated"]) {
        const std::uint32_t at = r["at"], target = r["target"];
        if (at >= resident) continue;
        ++checked_words;
        if (r["base"] == "new") {
            EXPECT_EQ(read_u32(block + at), block + target) << "word at +" << at;
        } else if (in_mesh_record(at)) {
            if (old == 0) old = read_u32(block + at) - target;
            EXPECT_EQ(read_u32(block + at), old + target) << "word at +" << at << " by the first block";
        } else {
            // Polygon data of an unnamed mesh is relocated where the first
            // block holds it; the copy keeps the file's offset.
            EXPECT_EQ(read_u32(block + at), target) << "word at +" << at;
        }
    }
    EXPECT_GT(checked_words, 40u);
    EXPECT_NE(old, block);
    std::set<std::string> named;
    for (const Json& m : model["meshes"]) {
        if (m["named"].get<bool>()) named.insert(m["id"].get<std::string>());
    }
    std::size_t textures = 0;
    for (const Json& t : model["textures"]) {
        if (named.count(t["mesh"].get<std::string>()) == 0) continue;
        ++textures;
        EXPECT_EQ(read_u32(block + t["at"].get<std::uint32_t>()), t["descriptor"].get<std::uint32_t>() << 16);
    }
    EXPECT_GT(textures, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, ResidentRoundTrip, ::testing::Values(LoadCase{"raw", false}, LoadCase{"compressed", true}));

class Loading : public AssetTest {};

TEST_F(Loading, DescriptorsAreRegisteredWithTheirImages) {
    const Json& texture = manifest()["abc"]["texture"];
    std::vector<std::uint32_t> flags;
    run([&] {
        start();
        load("ships/abc");
    });
    // Slots 0..2 filled in order; descriptor 1 has no image.
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NE(read_u16(slot_table + 4 * i + TextureSlot::flags), 0u) << "slot " << i;
    }
    EXPECT_EQ(read_u16(slot_table + 4 * 3 + TextureSlot::flags), 0u);
    EXPECT_EQ(texture["descriptors"].size(), 3u);
}

// Option 0x2 halves the 24-bit colour images once, 0x4 with it twice, before
// they are registered; one whose flag keeps its size and one too small stay.
class ImageStep : public AssetTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        f.push_back({"ships/rgb.txf", fixture_file("rgb.txf")});
        f.push_back({"ships/rgb.mdf", fixture_file("rgb.mdf")});
        return f;
    }
};

TEST_P(ImageStep, HalvesTheColourImagesOnceOrTwiceWithOption4) {
    const std::uint32_t options = GetParam();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sides;
    run([&] {
        start();
        load("ships/rgb", options);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t slot = read_u32(texture_slots) + TextureSlot::size * i;
            ASSERT_NE(read_u16(slot + TextureSlot::flags), 0u) << "slot " << i;
            const std::uint32_t image =
                read_u32(texture_image_records) + TextureImageRecord::size * read_u16(slot + TextureSlot::record);
            sides.emplace_back(read_u16(image + TextureImageRecord::width), read_u16(image + TextureImageRecord::height));
        }
    });
    const std::uint32_t shift = options == 0x2 ? 1 : options == 0x6 ? 2 : 0;
    using Sides = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(sides, (Sides{{12u >> shift, 8u >> shift}, {8, 8}, {2, 2}}));
}

INSTANTIATE_TEST_SUITE_P(Options, ImageStep, ::testing::Values(0x2u, 0x6u, 0x4u));

TEST_F(Loading, AnEmptyTextureFileEndsTheLoadAndIsFreed) {
    translated::testing::HeapUse before, after;
    bool registered = true;
    run([&] {
        start();
        before = translated::testing::heap_use(rdram);
        load("ships/empty");
        after = translated::testing::heap_use(rdram);
        registered = name_call(func_8004E608, "one") != 0;
    });
    EXPECT_FALSE(registered) << "the model file is not read";
    EXPECT_EQ(after, before);
}

// A file the image lacks is named as missing, and nothing is taken from the
// heap for it: the heap's own line stays for a heap that cannot serve.
class MissingFiles : public AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        f.push_back({"ships/half.txf", fixture_file("small.txf")});  // no model file
        return f;
    }
};

TEST_F(MissingFiles, AMissingFileIsNamedAndTakesNoBlock) {
    translated::testing::HeapUse before, after_none, after_half;
    bool registered = true;
    testing::internal::CaptureStdout();
    run([&] {
        start();
        before = translated::testing::heap_use(rdram);
        load("ships/none");
        after_none = translated::testing::heap_use(rdram);
        load("ships/half");
        after_half = translated::testing::heap_use(rdram);
        registered = name_call(func_8004E608, "one") != 0;
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(after_none, before);
    EXPECT_FALSE(registered);
    EXPECT_NE(out.find("[aesk] func_8004DCEC: no file \"ships/none.txf\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[aesk] func_8004DCEC: no file \"ships/half.mdf\"\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("heap"), std::string::npos) << out;
    (void)after_half;
}

// The high resolution setting reads the variant files when the texture
// variant is a file of the archive.
struct VariantCase {
    const char* name;
    std::uint16_t hires;
    std::vector<system_test::FixtureFile> extra;
    const char* found;  // the model that the load registers
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class Variants : public AssetTest, public ::testing::WithParamInterface<VariantCase> {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        f.insert(f.end(), GetParam().extra.begin(), GetParam().extra.end());
        return f;
    }
};

TEST_P(Variants, TheVariantCharacterFollowsTheLastSlash) {
    std::uint32_t abc = 0, one = 0;
    run([&] {
        start();
        write_u16(hires_copy_b, GetParam().hires);
        load("ships/abc");
        abc = name_call(func_8004E608, "abc");
        one = name_call(func_8004E608, "one");
    });
    EXPECT_EQ(abc, std::string(GetParam().found) == "abc" ? 1u : 0u);
    EXPECT_EQ(one, std::string(GetParam().found) == "one" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Variants,
    ::testing::Values(
        VariantCase{"off", 0, {{"ships/1bc.txf", fixture_file("small.txf")}, {"ships/1bc.mdf", fixture_file("small.mdf")}}, "abc"},
        VariantCase{"variant_present", 1,
                    {{"ships/1bc.txf", fixture_file("small.txf")}, {"ships/1bc.mdf", fixture_file("small.mdf")}}, "one"},
        VariantCase{"variant_absent", 1, {}, "abc"},
        VariantCase{"variant_a_directory", 1, {{"ships/1bc.txf/inside", fixture_file("small.txf")}}, "abc"}));

// The registry: names of up to 15 characters, 16 bytes without a NUL, two
// models in one bucket, the single-part flag, the free list.
class Registry : public AssetTest {
protected:
    // A record at `at` named by the given 17 bytes, entered as the loader
    // enters it.
    void enter(std::uint32_t record, const std::vector<std::uint8_t>& name) {
        write_bytes(record, name);
        const std::uint32_t head = read_u16(ModelRegistry::free_head);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 16 && name[i] != 0; ++i) sum += name[i];
        write_u16(ModelRegistry::free_head, read_u16(ModelRegistry::entry(head)));
        write_u16(ModelRegistry::entry(head), read_u16(ModelRegistry::bucket(sum % 25)));
        write_u16(ModelRegistry::bucket(sum % 25), static_cast<std::uint16_t>(head));
        write_u32(ModelRegistry::entry(head) + ModelRegistry::record, record);
        write_u16(record + ModelRecord::flags, ModelRecord::single_part);
    }
};

std::vector<std::uint8_t> bytes_of(const std::string& s, std::size_t size = 17) {
    std::vector<std::uint8_t> out(s.begin(), s.end());
    out.resize(size, 0);
    return out;
}

TEST_F(Registry, NamesMatchUpToTheirNulAndAtMostSeventeenBytes) {
    std::vector<std::uint32_t> got;
    run([&] {
        start();
        enter(0x80540000u, bytes_of("fifteen_letters"));
        std::vector<std::uint8_t> sixteen = bytes_of("sixteen_letters_");
        // The first byte of the record's root word; 'K' (75) and 'd' (100)
        // add nothing to the bucket, which sums 16 bytes when registering.
        sixteen[16] = 'K';
        enter(0x80540100u, sixteen);
        got = {name_call(func_8004E608, "fifteen_letters"), name_call(func_8004E608, "fifteen_letter"),
               name_call(func_8004E608, "sixteen_letters_"), name_call(func_8004E608, "sixteen_letters_K"),
               name_call(func_8004E608, "sixteen_letters_d"), name_call(func_8004F3B0, "fifteen_letters")};
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 0, 0, 1, 0, 0x80540000u}));
}

TEST_F(Registry, TheLaterOfTwoModelsInOneBucketIsFoundFirst) {
    std::uint32_t found = 0;
    run([&] {
        start();
        // Both names compare equal as far as the looked-up name goes.
        enter(0x80540000u, bytes_of("ab"));
        enter(0x80540100u, bytes_of("ab"));
        found = name_call(func_8004F3B0, "ab");
    });
    EXPECT_EQ(found, 0x80540100u);
}

TEST_F(Registry, TheSameBucketHoldsTheFilesTwoModelsOfOneSum) {
    std::uint32_t abc = 0, cab = 0, bucket_head = 0;
    run([&] {
        start();
        load("ships/abc");
        abc = entry_of("abc");
        cab = entry_of("cab");
        bucket_head = read_u16(ModelRegistry::bucket((97 + 98 + 99) % 25));
    });
    EXPECT_EQ(abc, 0u);
    EXPECT_EQ(cab, 1u);
    EXPECT_EQ(bucket_head, 1u) << "cab was registered later";
    EXPECT_EQ(read_u16(ModelRegistry::entry(1)), 0u);
}

TEST_F(Registry, ANodeBlockOfOnePartAndOneMeshKeepsTheSinglePartFlag) {
    std::vector<std::uint32_t> got;
    run([&] {
        start();
        load("ships/abc");
        load("ships/small");
        got = {name_call(func_8004F3B0, "abc") != 0, name_call(func_8004F3B0, "cab") != 0, name_call(func_8004F3B0, "gap") != 0,
               name_call(func_8004F3B0, "one") != 0};
    });
    // abc and gap have blocks of several parts; cab 0x00010001; one none.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 1, 0, 1}));
}

TEST_F(Registry, EmptyingFreesTheFileBlocksAndTheFreeListGoesOn) {
    translated::testing::HeapUse loaded, emptied, before;
    std::uint32_t next_entry = 0;
    run([&] {
        start();
        before = translated::testing::heap_use(rdram);
        load("ships/abc");
        loaded = translated::testing::heap_use(rdram);
        call_v0(func_80050A38, {});
        emptied = translated::testing::heap_use(rdram);
        load("ships/small");
        next_entry = entry_of("one");
    });
    EXPECT_EQ(loaded.blocks, before.blocks + 1) << "the model file's block stays";
    // The file's block goes, and with the registry the instance pool its
    // set-up took.
    EXPECT_EQ(emptied.blocks, before.blocks - 1);
    EXPECT_EQ(emptied.bytes, before.bytes - InstancePool::size);
    EXPECT_EQ(next_entry, 3u) << "entries 0-2 went to abc's models";
}

TEST_F(Registry, AFullRegistryLeavesTheModelOutWithOneLine) {
    std::uint32_t one = 1, abc = 0;
    testing::internal::CaptureStdout();
    run([&] {
        start();
        load("ships/abc");
        // Only two entries are left.
        write_u16(ModelRegistry::entry(4), ModelRegistry::none);
        load("ships/small");
        load("ships/abc");
        one = name_call(func_8004E608, "one");
        abc = name_call(func_8004E608, "abc");
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(abc, 1u);
    for (const char* model : {"cab", "gap"}) {
        const std::string line = std::string("[aesk] func_8004DCEC: the model registry is full: model \"") + model +
                                 "\" of asset \"ships/abc\" is not registered\n";
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    EXPECT_EQ(read_u16(ModelRegistry::free_head), ModelRegistry::none);
}

}  // namespace

// A resident load builds the lists of every mesh of each part tree that the
// mesh-name list does not name, at every depth of the tree, and of every
// mesh of levels 1-3, named or not; a named mesh of a tree is left to be
// built when it is drawn.
// Emptying the registry hands a resident model's lists, which no release
// of its instances ever hands back, to the deferred release, and the next
// frame's submission puts every block back on the free list; the instance
// pool goes with the registry, so no instance is taken from it until the
// registry is set up again.
TEST_P(ResidentRoundTrip, EmptyingTheRegistryHandsBackTheResidentListsAndThePool) {
    constexpr std::uint32_t pool_blocks = 400;
    std::uint32_t free_loaded = 0, queued = 0, free_after = 0, pool = 0, pool_free = 0, pool_after_set_up = 0;
    run([&] {
        start();
        set_up_mesh_builds();
        load("ships/abc", 0x1);
        free_loaded = translated::testing::free_block_count(rdram, pool_blocks);
        write_u16(DeferredRelease::count, 0);
        call_v0(func_80050A38, {});
        queued = read_u16(DeferredRelease::count);
        pool = read_u32(InstancePool::block);
        pool_free = read_u8(InstancePool::free_count);
        call_v0(func_800086E8, {});
        free_after = translated::testing::free_block_count(rdram, pool_blocks);
        call_v0(func_8004DBE0, {});
        pool_after_set_up = read_u8(InstancePool::free_count);
    });
    EXPECT_LT(free_loaded, pool_blocks) << "the resident load built lists";
    EXPECT_EQ(queued, 8u) << "one record for each mesh whose lists the load built";
    EXPECT_EQ(free_after, pool_blocks);
    EXPECT_EQ(pool, 0u);
    EXPECT_EQ(pool_free, 0u);
    EXPECT_EQ(pool_after_set_up, InstancePool::block_count) << "the next set-up takes a new pool";
}

TEST_P(ResidentRoundTrip, TheResidentBuildSkipsOnlyTheNamedMeshesOfTheTree) {
    struct Expected {
        const char* asset;
        const char* path;
        std::size_t left, built;
    };
    // "abc": the root's first mesh and the child's are named; the root's
    // second, the grandchild's, the levels' four and the other models' two
    // are built. "named": a named mesh on the tree and one of level 1.
    const Expected files[] = {{"abc", "ships/abc", 2, 8}, {"named", "ships/named", 1, 2}};
    struct Seen {
        std::uint32_t list, head, flags;
    };
    std::vector<std::vector<Seen>> seen(std::size(files));
    run([&] {
        start();
        set_up_mesh_builds();
        for (std::size_t f = 0; f < std::size(files); ++f) {
            load(files[f].path, 0x1);
            const std::uint32_t block = block_of(files[f].asset);
            ASSERT_NE(block, 0u);
            for (const Json& m : manifest()[files[f].asset]["model"]["meshes"]) {
                const std::uint32_t mesh = block + m["at"].get<std::uint32_t>();
                seen[f].push_back({read_u32(mesh + ModelMesh::material_list), read_u32(mesh + ModelMesh::command_head),
                                   read_u32(mesh + ModelMesh::flags)});
            }
        }
    });
    for (std::size_t f = 0; f < std::size(files); ++f) {
        const Json& meshes = manifest()[files[f].asset]["model"]["meshes"];
        ASSERT_EQ(seen[f].size(), meshes.size()) << files[f].asset;
        std::size_t built = 0, left = 0;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            const Json& m = meshes[i];
            SCOPED_TRACE(m["id"].get<std::string>());
            const Seen& s = seen[f][i];
            EXPECT_NE(s.flags & ModelMesh::keep_lists, 0u);
            if (m["named"].get<bool>() && m["level"].get<int>() == 0) {
                ++left;
                EXPECT_EQ(s.list, 0u) << "a named mesh of the tree is not built";
                EXPECT_EQ(s.head, 0u);
                EXPECT_EQ(s.flags & ModelMesh::kept_lists, 0u);
            } else {
                ++built;
                EXPECT_NE(s.list, 0u) << "an unnamed mesh or one of levels 1-3 is built";
                EXPECT_NE(s.head, 0u) << "its lists are kept";
                EXPECT_NE(s.flags & ModelMesh::kept_lists, 0u);
            }
        }
        EXPECT_EQ(left, files[f].left) << files[f].asset;
        EXPECT_EQ(built, files[f].built) << files[f].asset;
    }
}
