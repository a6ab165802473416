// The shine and flicker effects on the asset writer's shine models, loaded
// as the game loads an asset: the kinds the nine names give, the meshes an
// effect finds with their copies, the lookup by name and the texture
// setter, and the frame's update: coordinates against GLM, the pulled eye
// of the reflective meshes, and the flicker with the generator's draws
// replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "assets/tests/assets_shine_fixture.h"
#include "records/game_progress.h"

using namespace assets_test;
using shine_test::effect_model_names;

namespace {

// Three floats, written by place and passed by address to each update.
constexpr std::uint32_t eye_at = 0x80310040u;
constexpr std::uint32_t names_at = 0x80310100u;

// The corners {vertex, normal} the writer gave the shine and mirror meshes'
// first blocks, polygon by polygon.
using Corners = std::vector<std::vector<std::pair<int, int>>>;
// Their order must match the coordinate lists in the written model, since the checks pair them by
// index. The shine check uses the vertex numbers alone; the mirror check uses the normals too.
const Corners shine_corners = {{{0, 0}, {1, 1}, {2, 2}}, {{1, 1}, {17, 3}, {3, 0}, {2, 2}}, {{1, 17}, {17, 3}, {4, 1}}};
const Corners mirror_corners = {{{5, 4}, {6, 5}, {7, 6}, {8, 7}}, {{8, 7}, {9, 8}, {5, 4}}};

// The fixture for effects on a loaded asset. A test does its game calls inside run and gathers
// what it saw, then checks it afterwards; the manifest written with the asset turns mesh ids into
// addresses, so expectations do not depend on the routines under test.
class Shine : public AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        return {{"ships/shine.txf", fixture_file("shine.txf")}, {"ships/shine.mdf", fixture_file("shine.mdf")}};
    }
    // The planting follows the base SetUp, so the game data is in place before a test starts the
    // loader.
    void SetUp() override {
        AssetTest::SetUp();
        shine_test::plant_shine_game_data(rdram);
    }
    // Called first inside run: block, mesh and entry look up addresses that exist once the asset
    // is loaded.
    void start_shine() {
        start();
        load("ships/shine");
    }
    const Json& model() const { return manifest()["shine"]["model"]; }
    std::uint32_t block() { return block_of("shine"); }
    // The manifest stores offsets from the start of the loaded block. An unknown id records a
    // failure and gives 0, so the test goes on and does not throw.
    std::uint32_t mesh(const std::string& id) {
        for (const Json& m : model()["meshes"])
            if (m["id"] == id) return block() + m["at"].get<std::uint32_t>();
        ADD_FAILURE() << "no mesh " << id;
        return 0;
    }
    // The coordinate lists of a mesh's polygons, in the order written.
    std::vector<std::uint32_t> coordinates(const std::string& id, int only_block = -1) {
        std::vector<std::uint32_t> out;
        for (const Json& p : model()["polygons"])
            if (p["mesh"] == id && !p["coordinates"].is_null() && (only_block < 0 || p["block"] == only_block))
                out.push_back(block() + p["coordinates"].get<std::uint32_t>());
        return out;
    }
    // The addresses of the mesh's texture indexes. The halfword after each index is at +2, which
    // the tests use to catch writes that are too wide.
    std::vector<std::uint32_t> textures(const std::string& id) {
        std::vector<std::uint32_t> out;
        for (const Json& t : model()["textures"])
            if (t["mesh"] == id) out.push_back(block() + t["at"].get<std::uint32_t>());
        return out;
    }
    // The address of entry i in the model's mesh-name list, the form in which an effect record
    // stores the meshes it found.
    std::uint32_t entry(const std::string& model_name, std::uint32_t i) {
        return read_u32(record_of(model_name) + ModelRecord::mesh_names) + MeshNameEntry::size * i;
    }
    std::uint32_t instance(const std::string& name) { return name_call(func_8004E714, name); }
    // Answers the address of a new heap record, or 0 when the heap cannot give one.
    std::uint32_t effect(std::uint32_t B) { return call_v0(func_8004BD04, {B}); }
    // The speed travels as the bits of a float in an ordinary argument word.
    void update(std::uint32_t R, float speed) { call_v0(func_8004B780, {R, eye_at, std::bit_cast<std::uint32_t>(speed)}); }
    std::int32_t z_of(std::uint32_t vertices, std::uint32_t j) {
        // Vertices are 8 bytes with z at +4; the cast restores the sign, so 0xFFF0 reads as -16.
        return static_cast<std::int16_t>(read_u16(vertices + 8 * j + 4));
    }
    glm::dvec3 vertex(std::uint32_t mesh_address, int i) {
        const std::uint32_t v = read_u32(mesh_address + ModelMesh::vertices) + 8 * i;
        return {double(std::int16_t(read_u16(v))), double(std::int16_t(read_u16(v + 2))), double(std::int16_t(read_u16(v + 4)))};
    }
    glm::dvec3 normal(std::uint32_t mesh_address, int i) {
        const std::uint32_t n = read_u32(mesh_address + ModelMesh::normals) + 8 * i;
        return {double(std::int16_t(read_u16(n))), double(std::int16_t(read_u16(n + 2))), double(std::int16_t(read_u16(n + 4)))};
    }
    // Writes both inputs of the coordinate formulas: the matrix as raw bits at +0x28 of the
    // instance, and the eye rounded to floats.
    void place(std::uint32_t B, std::uint32_t matrix, glm::dvec3 eye) {
        for (int i = 0; i < 12; ++i) write_u32(B + 0x28 + 4 * i, shine_matrices[matrix][i]);
        for (int c = 0; c < 3; ++c) write_float(eye_at + 4 * c, float(eye[c]));
    }
    static double k(int i) { return shine_test::from_bits(shine_constants[0][i]); }
    double s16(std::uint32_t a) { return static_cast<std::int16_t>(read_u16(a)); }
};

// ---- kinds and records -----------------------------------------------------------------------

TEST_F(Shine, TheNineNamesGiveTheirKindsAndSpeedRanges) {
    // Filled inside run and compared after it, each at the index of its name.
    std::vector<std::uint32_t> records, instances;
    run([&] {
        start_shine();
        for (const char* name : effect_model_names) {
            instances.push_back(instance(name));
            records.push_back(effect(instances.back()));
        }
    });
    for (std::uint32_t k = 0; k < ModelEffectRecord::kind_count; ++k) {
        SCOPED_TRACE(effect_model_names[k]);
        const std::uint32_t R = records[k];
        ASSERT_NE(R, 0u);
        // The kind comes from the table and not from the name's position; the two differ for the
        // last two names, as the checks at the end show.
        const std::uint32_t kind = ModelShineData::model_kinds[k];
        EXPECT_EQ(read_u16(R + ModelEffectRecord::kind), kind);
        EXPECT_EQ(read_u32(R + ModelEffectRecord::instance), instances[k]);
        EXPECT_EQ(read_u16(R + ModelEffectRecord::target), 0u) << "only the effect task writes the target";
        // Kinds 7 and 8 share the last speed range: min(8, 7) and min(7, 7) both give 7.
        const std::uint32_t range = std::min<std::uint32_t>(kind, 7);
        EXPECT_EQ(read_float(R + ModelEffectRecord::speed_low), shine_test::range_low(range));
        EXPECT_EQ(read_float(R + ModelEffectRecord::speed_high), shine_test::range_high(range));
    }
    EXPECT_EQ(ModelShineData::model_kinds[7], 8u);
    EXPECT_EQ(ModelShineData::model_kinds[8], 7u);
}

TEST_F(Shine, AModelNamedLikeNoneGivesKindMinusOneAndWritesNothingElse) {
    std::uint32_t R = 0, made = 0, plain_mesh_flags = 0, mesh_flags_after = 0;
    std::vector<std::uint8_t> before, after;
    run([&] {
        start_shine();
        const std::uint32_t B = instance("plain");
        R = call_v0(func_800020C0, {ModelEffectRecord::size, 0});
        // A pattern in each byte makes any write to the record visible, even one that stores zero.
        for (std::uint32_t o = 0; o < ModelEffectRecord::size; ++o) write_u8(R + o, 0xA5);
        before = read_bytes(R, ModelEffectRecord::size);
        plain_mesh_flags = read_u32(mesh("p_env") + ModelMesh::flags);
        // Fills the patterned record directly, without the allocation and clearing that effect
        // would add.
        call_v0(func_8004B408, {B, R, 0xFFFF});
        after = read_bytes(R, ModelEffectRecord::size);
        mesh_flags_after = read_u32(mesh("p_env") + ModelMesh::flags);
        // The patterned block back to the heap: the next record is made in it.
        call_v0(func_8000227C, {R});
        made = effect(B);
    });
    // The kind is the halfword at +2, and -1 is stored as 0xFFFF; the other bytes must still hold
    // 0xA5.
    before[2] = before[3] = 0xFF;
    EXPECT_EQ(after, before);
    EXPECT_EQ(mesh_flags_after, plain_mesh_flags) << "its shine mesh is left alone";
    // The zero check below has force only in this block: memory that was never patterned might
    // have been zero anyway.
    ASSERT_EQ(made, R) << "the record is made in the block just freed";
    std::vector<std::uint8_t> zero(ModelEffectRecord::size, 0);
    zero[2] = zero[3] = 0xFF;
    EXPECT_EQ(read_bytes(made, ModelEffectRecord::size), zero) << "a made record starts zeroed";
}

TEST_F(Shine, TheRecordFindsEveryMeshClearsItsKeptListsAndCopiesTheFlickerMeshes) {
    std::uint32_t R = 0, orb = 0;
    std::vector<std::uint32_t> mirror_textures;
    run([&] {
        start_shine();
        // Marks the halfword after each texture index before the effect is made, so that a setter
        // writing a full word would be caught.
        for (std::uint32_t t : textures("r_env")) write_u16(t + 2, 0x1234);
        // The reflective mesh's indexes are kept to show that the environment texture goes to the
        // shine mesh and not to this one.
        for (std::uint32_t t : textures("r_mirl")) mirror_textures.push_back(read_u16(t));
        R = effect(instance("racer"));
        orb = effect(instance("orb"));
    });
    ASSERT_NE(R, 0u);
    EXPECT_EQ(read_u32(R + ModelEffectRecord::shine_mesh), entry("racer", 0));
    EXPECT_EQ(read_u32(R + ModelEffectRecord::flicker_a), entry("racer", 1));
    EXPECT_EQ(read_u32(R + ModelEffectRecord::flicker_b), entry("racer", 2));
    EXPECT_EQ(read_u32(R + ModelEffectRecord::reflective_a), entry("racer", 3));
    EXPECT_EQ(read_u32(R + ModelEffectRecord::reflective_b), entry("racer", 4));
    for (const char* id : {"r_env", "r_fla", "r_flb", "r_mirl", "r_mirr"}) {
        SCOPED_TRACE(id);
        const std::uint32_t flags = read_u32(mesh(id) + ModelMesh::flags);
        EXPECT_EQ(flags & ModelMesh::keep_lists, 0u);
        EXPECT_EQ(flags & ModelMesh::unlit, ModelMesh::unlit) << "only the kept-lists bit is cleared";
    }
    for (std::uint32_t t : textures("r_env")) {
        EXPECT_EQ(read_u16(t), shine_test::environment_texture) << "every polygon of every block";
        EXPECT_EQ(read_u16(t + 2), 0x1234u);
    }
    for (std::size_t i = 0; i < mirror_textures.size(); ++i) EXPECT_EQ(read_u16(textures("r_mirl")[i]), mirror_textures[i]);
    // Flicker mesh 'a' and its copy use index 0, 'b' index 1; the two copy pointers are adjacent
    // words and the two flicker words adjacent halfwords.
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t copy = read_u32(R + ModelEffectRecord::copy_a + 4 * i);
        ASSERT_NE(copy, 0u);
        const std::uint32_t vertices = read_u32(mesh(i == 0 ? "r_fla" : "r_flb") + ModelMesh::vertices);
        // 128 bytes are 16 vertices of 8 bytes, the most the flicker step can lower.
        EXPECT_EQ(read_bytes(copy, 128), read_bytes(vertices, 128));
        EXPECT_EQ(read_u16(R + ModelEffectRecord::flicker_word_a + 2 * i), 0u);
    }

    // Kind 7 shares kind 8's speeds but looks for no reflective mesh; a
    // missing flicker mesh still has its copy.
    ASSERT_NE(orb, 0u);
    EXPECT_EQ(read_u16(orb + ModelEffectRecord::kind), 7u);
    EXPECT_EQ(read_u32(orb + ModelEffectRecord::reflective_a), 0u);
    EXPECT_EQ(read_u32(orb + ModelEffectRecord::reflective_b), 0u);
    // The untouched bit shows that this mesh was passed over, since an effect clears the bit on
    // each mesh it takes.
    EXPECT_EQ(read_u32(mesh("o_mir") + ModelMesh::flags) & ModelMesh::keep_lists, ModelMesh::keep_lists);
    EXPECT_EQ(read_u32(orb + ModelEffectRecord::flicker_b), 0u);
    EXPECT_NE(read_u32(orb + ModelEffectRecord::copy_b), 0u);
}

// ---- lookup and setter --------------------------------------------------------------------------

TEST_F(Shine, TheLookupMatchesNamesEndingWithinSevenCharacters) {
    // compared is the count the lookup leaves in register a0: the characters matched including the
    // closing zero, and 0 when nothing is found.
    struct Case {
        const char* name;
        int entry;  // -1: not found
        std::uint32_t compared;
    };
    // "abcdef" matches with its closing zero as the seventh character, so the count is 7.
    // "abcdefg" has its zero in eighth place and is not found, "abcde" shows that a mere prefix
    // does not match, and the empty name matches on its zero alone with a count of 1.
    const Case cases[] = {
        {"shine7x", -1, 0}, {"abcdefg", -1, 0}, {"abcdefgh", -1, 0}, {"", 2, 1},
        {"abcdef", 3, 7},   {"abcde", -1, 0},   {"shine", -1, 0},
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    std::pair<std::uint32_t, std::uint32_t> without_list;
    run([&] {
        start_shine();
        const std::uint32_t B = instance("names");
        const auto lookup = [&](const char* name) {
            write_cstring(names_at, name);
            // The call is made by hand and not through call_v0, because the test needs a0 as well
            // as v0 afterwards.
            set_args({B, names_at});
            call(func_80050D5C);
            return std::make_pair(v0(), static_cast<std::uint32_t>(ctx.r[mips::a0]));
        };
        for (const Case& c : cases) got.push_back(lookup(c.name));
        const std::uint32_t list = record_of("names") + ModelRecord::mesh_names;
        const std::uint32_t kept = read_u32(list);
        // The list pointer is cleared for one lookup and put back at once, so the loaded model is
        // whole again when run ends.
        write_u32(list, 0);
        without_list = lookup("abcdef");
        write_u32(list, kept);
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(got[i].first, cases[i].entry < 0 ? 0u : entry("names", cases[i].entry));
        EXPECT_EQ(got[i].second, cases[i].compared);
    }
    EXPECT_EQ(without_list.first, 0u) << "a model without a mesh-name list";
    EXPECT_EQ(without_list.second, 0u);
}

TEST_F(Shine, TheSetterReplacesOneIndexOrEveryOneAndKeepsTheNextHalfword) {
    std::vector<std::uint32_t> first, one, every, kept;
    run([&] {
        start_shine();
        const std::vector<std::uint32_t> t = textures("n_six");
        // Indexes as the loader leaves them are slots; these are the test's.
        const std::uint32_t indexes[] = {0, 1, 2, 1, 2, 0};
        for (std::size_t i = 0; i < t.size(); ++i) write_u16(t[i], indexes[i]), write_u16(t[i] + 2, 0x1234);
        for (std::uint32_t a : t) first.push_back(read_u16(a));
        // Replaces each index 1 by 7 and leaves 0 and 2 alone.
        call_v0(func_80050E04, {mesh("n_six"), 1, 7});
        for (std::uint32_t a : t) one.push_back(read_u16(a));
        // As the old index, 0xFFFF stands for all of them, so 0, 7 and 2 alike become 9.
        call_v0(func_80050E04, {mesh("n_six"), 0xFFFF, 9});
        for (std::uint32_t a : t) every.push_back(read_u16(a)), kept.push_back(read_u16(a + 2));
    });
    // Checks the starting state first: a wrong polygon count or order would make the later
    // comparisons misleading.
    ASSERT_EQ(first, (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 0})) << "two blocks of three polygons";
    EXPECT_EQ(one, (std::vector<std::uint32_t>{0, 7, 2, 7, 2, 0}));
    EXPECT_EQ(every, std::vector<std::uint32_t>(6, 9));
    EXPECT_EQ(kept, std::vector<std::uint32_t>(6, 0x1234));
}

// ---- the frame's update ------------------------------------------------------------------------

TEST_F(Shine, TheUpdateCoordinatesFollowTheInstanceAndTheEye) {
    const glm::dvec3 eye{150.0, -50.0, 900.0};
    struct Seen {
        std::vector<std::uint32_t> shine, second, mirl, mirr;
    };
    Seen far, pulled;
    std::uint32_t B = 0;
    // Reads the same number of corners for each list, so polygon p starts at 8 * p when corners is
    // 4. For a triangle the fourth pair is just whatever follows, and the checks do not look at
    // it.
    const auto pairs = [&](const std::vector<std::uint32_t>& lists, std::size_t corners) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t a : lists)
            for (std::uint32_t i = 0; i < 2 * corners; ++i) out.push_back(read_u16(a + 2 * i));
        return out;
    };
    run([&] {
        start_shine();
        B = instance("racer");
        const std::uint32_t R = effect(B);
        place(B, 1, eye);
        // The same record, matrix and eye are used twice; the front-end flag is the one input that
        // changes.
        for (int front = 0; front < 2; ++front) {
            write_u8(game_frontend_active, front);
            update(R, 0.0f);
            Seen& s = front ? pulled : far;
            s.shine = pairs(coordinates("r_env", 0), 4);
            s.second = pairs(coordinates("r_env", 1), 3);
            s.mirl = pairs(coordinates("r_mirl", 0), 4);
            s.mirr = pairs(coordinates("r_mirr", 0), 4);
        }
    });
    const shine_test::Matrix43 m = shine_test::matrix_of(shine_matrices[1]);
    const std::uint32_t env = mesh("r_env");
    // Both passes are held to the same unpulled eye: the flag does not affect the shine mesh.
    for (const Seen* s : {&far, &pulled}) {
        for (std::size_t p = 0; p < shine_corners.size(); ++p) {
            for (std::size_t i = 0; i < shine_corners[p].size(); ++i) {
                const glm::dvec3 D = shine_test::eye_direction(m, vertex(env, shine_corners[p][i].first), k(0), eye);
                EXPECT_NEAR(s->shine[8 * p + 2 * i], k(4) * (k(3) * (k(1) - D.x)), 1.0) << p << " " << i;
                EXPECT_NEAR(s->shine[8 * p + 2 * i + 1], k(6) * (k(5) * (k(1) - D.z)), 1.0) << p << " " << i;
            }
        }
        // One triangle gives six halfwords; 0xDEAD is the filler they held before the update.
        EXPECT_EQ(s->second, std::vector<std::uint32_t>(6, 0xDEAD)) << "the blocks after the first are left";
    }
    const glm::dvec3 P = m.translation;
    for (int front = 0; front < 2; ++front) {
        const Seen& s = front ? pulled : far;
        // The pulled eye lies on the line from the instance's position P to the real eye, at the
        // fraction eye_pull of the distance.
        const glm::dvec3 e = front ? P + double(shine_test::eye_pull) * (eye - P) : eye;
        for (const auto& [id, got] : {std::pair<const char*, const std::vector<std::uint32_t>*>{"r_mirl", &s.mirl},
                                      {"r_mirr", &s.mirr}}) {
            const std::uint32_t me = mesh(id);
            for (std::size_t p = 0; p < mirror_corners.size(); ++p) {
                for (std::size_t i = 0; i < mirror_corners[p].size(); ++i) {
                    SCOPED_TRACE(std::string(id) + (front ? " pulled eye" : " eye"));
                    // Unlike the shine formula, the reflection needs the corner's normal, so each
                    // corner takes both numbers of its pair.
                    const glm::dvec3 r = shine_test::reflection(m, vertex(me, mirror_corners[p][i].first), k(7), e,
                                                                normal(me, mirror_corners[p][i].second));
                    // These coordinates can be negative and are compared as signed 16-bit values,
                    // scaled by k(8) with no offset.
                    EXPECT_NEAR(std::int16_t((*got)[8 * p + 2 * i]), k(8) * r.x, 1.0) << p << " " << i;
                    EXPECT_NEAR(std::int16_t((*got)[8 * p + 2 * i + 1]), k(8) * r.z, 1.0) << p << " " << i;
                }
            }
        }
    }
    // Guards the loop above: if the flag changed nothing, a single formula could pass for both
    // eyes.
    EXPECT_NE(far.mirl, pulled.mirl) << "the pulled eye is another eye";
}

// Speeds below the range give t = 0 and so n = 3 (the amplitude offset);
// a speed three spans above the low end gives t = 3 and n = 3 x 40 + 3.
TEST_F(Shine, EvenFramesFlickerMeshBAndOddFramesMeshA) {
    struct Frame {
        std::uint32_t counter;
        float speed;
        std::uint32_t n;
    };
    const float low = shine_test::range_low(7), high = shine_test::range_high(7);
    // The counter's lowest bit selects the mesh: 4 and 10 are even, 5 and 9 odd. An n of 0 marks
    // the frame whose amplitude is too large to be written out; the check replaces it.
    const Frame frames[] = {{4, 0.0f, 3}, {5, low - 1.0f, 3}, {9, low + 3 * (high - low), 123}, {10, 1e9f, 0}};
    struct Seen {
        std::uint32_t seed;
        std::vector<std::int32_t> a, b;
        std::uint32_t seed_after;
    };
    std::vector<Seen> seen;
    std::vector<std::int32_t> a0, b0;
    run([&] {
        start_shine();
        const std::uint32_t R = effect(instance("racer"));
        place(instance("racer"), 0, {0, 0, 0});
        const std::uint32_t va = read_u32(mesh("r_fla") + ModelMesh::vertices);
        const std::uint32_t vb = read_u32(mesh("r_flb") + ModelMesh::vertices);
        // The loaded heights are taken before the first update; they equal the effect's copies,
        // from which each frame starts again.
        for (std::uint32_t j = 0; j < 20; ++j) a0.push_back(z_of(va, j)), b0.push_back(z_of(vb, j));
        for (const Frame& f : frames) {
            Seen s;
            // Each frame has its own seed, so draws left over from another frame would not fit.
            s.seed = 0x2468ACEu + f.counter;
            write_u32(random_seed, s.seed);
            write_u32(game_frame_counter, f.counter);
            update(R, f.speed);
            for (std::uint32_t j = 0; j < 20; ++j) s.a.push_back(z_of(va, j)), s.b.push_back(z_of(vb, j));
            s.seed_after = read_u32(random_seed);
            seen.push_back(s);
        }
    });
    ASSERT_EQ(seen.size(), std::size(frames));
    // The expected heights carry over from frame to frame, because the mesh that is not chosen
    // keeps what its last flicker gave it.
    std::vector<std::int32_t> a = a0, b = b0;
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE("frame " + std::to_string(frames[f].counter));
        const bool odd = frames[f].counter & 1;
        // Mesh 'a' rises 16 at vertex 5, mesh 'b' at vertex 1.
        const std::size_t lowered = odd ? 5 : 1;
        std::vector<std::int32_t>& mesh_z = odd ? a : b;
        const std::vector<std::int32_t>& copy = odd ? a0 : b0;
        // A speed far above the range makes n larger than every draw.
        const std::uint32_t n = frames[f].n == 0 ? 0x7FFFFFFFu : frames[f].n;
        const std::vector<std::uint32_t> draws = shine_test::replay_draws(rdram, seen[f].seed, lowered);
        // The height comes from the copy, so lowering does not add up. If frame 5 took 2 off
        // vertex 0 and frame 9 draws a remainder of 50, the result is copy - 50, not copy - 52.
        for (std::size_t j = 0; j < lowered; ++j) mesh_z[j] = copy[j] - static_cast<std::int32_t>(draws[j] % n);
        EXPECT_EQ(seen[f].a, a);
        EXPECT_EQ(seen[f].b, b);
        // The generator is run from the frame's seed once per lowered vertex; ending on the same
        // seed proves the number of draws, which the heights alone would not.
        write_u32(random_seed, seen[f].seed);
        for (std::size_t j = 0; j < lowered; ++j) {
            set_args({});
            call(func_80003B60);
        }
        EXPECT_EQ(seen[f].seed_after, read_u32(random_seed)) << "one draw per lowered vertex";
    }
}

// The copy holds 16 vertices: a flicker mesh none of whose first 16
// vertices lies 16 above vertex 0 has those 16 lowered and no more.
TEST_F(Shine, TheFlickerStopsAtTheCopysLastVertex) {
    std::vector<std::int32_t> z;
    std::uint32_t seed = 0x13579BDu, after = 0;
    run([&] {
        start_shine();
        const std::uint32_t R = effect(instance("orb"));
        write_u32(random_seed, seed);
        // An odd counter, since the flat flicker mesh of "orb" is mesh 'a'.
        write_u32(game_frame_counter, 1);
        // A speed of 0 lies below the range, so n is 3 and each lowered vertex loses 0, 1 or 2.
        update(R, 0.0f);
        after = read_u32(random_seed);
        const std::uint32_t v = read_u32(mesh("o_fla") + ModelMesh::vertices);
        for (std::uint32_t j = 0; j < 20; ++j) z.push_back(z_of(v, j));
    });
    const std::vector<std::uint32_t> draws = shine_test::replay_draws(rdram, seed, 16);
    // All heights start at 7, so no vertex ever rises 16 and the copy's length alone ends the
    // loop; results lie between 5 and 7.
    for (std::uint32_t j = 0; j < 16; ++j) EXPECT_EQ(z[j], 7 - static_cast<std::int32_t>(draws[j] % 3)) << j;
    for (std::uint32_t j = 16; j < 20; ++j) EXPECT_EQ(z[j], 7) << "vertex " << j << " lies past the copy";
    write_u32(random_seed, seed);
    for (int j = 0; j < 16; ++j) {
        set_args({});
        call(func_80003B60);
    }
    EXPECT_EQ(after, read_u32(random_seed)) << "16 draws";
}

// An amplitude of 0 flickers nothing that frame, and a record of a model
// of none of the effects is not updated at all.
TEST_F(Shine, NoAmplitudeAndNoKindLeaveEverythingAsItWas) {
    std::vector<std::uint8_t> a_before, a_after, env_before, env_after;
    std::uint32_t seed = 0x55AA55u, after_zero = 0, after_plain = 0;
    run([&] {
        start_shine();
        // With t held at 0 for a speed below the range, n = 0 x 40 + 0 = 0. The step must be
        // skipped then, because each draw is taken modulo n.
        write_float(ModelShineData::amplitude_offset, 0.0f);
        const std::uint32_t R = effect(instance("racer"));
        const std::uint32_t va = read_u32(mesh("r_fla") + ModelMesh::vertices);
        a_before = read_bytes(va, 160);
        write_u32(random_seed, seed);
        write_u32(game_frame_counter, 3);
        update(R, 0.0f);
        a_after = read_bytes(va, 160);
        after_zero = read_u32(random_seed);

        const std::uint32_t P = effect(instance("plain"));
        const std::uint32_t lists = coordinates("p_env")[0];
        // Read after the record is made, so the comparison covers the update alone. The 12 bytes
        // are the three pairs of one triangle.
        env_before = read_bytes(lists, 12);
        update(P, 150.0f);
        env_after = read_bytes(lists, 12);
        after_plain = read_u32(random_seed);
    });
    EXPECT_EQ(a_after, a_before);
    EXPECT_EQ(after_zero, seed) << "no draw without an amplitude";
    EXPECT_EQ(env_after, env_before);
    // The seed is still the one set before both updates, so neither took a random number.
    EXPECT_EQ(after_plain, seed);
}

// A heap that can give the 52-byte record but no 128-byte copy: the
// flicker meshes are left out and nothing flickers; without even the
// record the routine answers 0.
TEST_F(Shine, CopiesTheHeapCannotGiveLeaveTheFlickerMeshesOut) {
    // none starts at 1, so the 0 checked at the end must have come from the routine.
    std::uint32_t R = 0, none = 1, seed = 0x777u, after = 0;
    std::vector<std::uint8_t> a_before, a_after, b_before, b_after;
    run([&] {
        start_shine();
        const std::uint32_t B = instance("racer");
        // Every block of the heap taken, the copies' size first.
        std::vector<std::uint32_t> copies, small;
        // Large blocks are taken first until the heap answers 0, then 16-byte ones fill the gaps.
        // This leaves no room even for the 52-byte record.
        for (std::uint32_t b; (b = call_v0(func_800020C0, {0x80, 0})) != 0;) copies.push_back(b);
        for (std::uint32_t b; (b = call_v0(func_800020C0, {0x10, 0})) != 0;) small.push_back(b);
        none = effect(B);
        // One 128-byte block back: room for the record, not for a copy after it.
        call_v0(func_8000227C, {copies.back()});
        copies.pop_back();
        R = effect(B);
        const std::uint32_t va = read_u32(mesh("r_fla") + ModelMesh::vertices);
        const std::uint32_t vb = read_u32(mesh("r_flb") + ModelMesh::vertices);
        a_before = read_bytes(va, 128), b_before = read_bytes(vb, 128);
        write_u32(random_seed, seed);
        // One even and one odd frame, so both flicker meshes would be tried. The speed of 150 is
        // passed in each.
        for (std::uint32_t counter : {0u, 1u}) {
            write_u32(game_frame_counter, counter);
            // The record is tested here and asserted only after run, so the blocks taken above are
            // still given back if it is missing.
            if (R != 0) update(R, 150.0f);
        }
        after = read_u32(random_seed);
        a_after = read_bytes(va, 128), b_after = read_bytes(vb, 128);
        if (R != 0) call_v0(func_8004BE04, {R});
        for (std::uint32_t b : copies) call_v0(func_8000227C, {b});
        for (std::uint32_t b : small) call_v0(func_8000227C, {b});
    });
    EXPECT_EQ(none, 0u) << "no 52-byte block: no record";
    ASSERT_NE(R, 0u);
    // A mesh without its copy has nothing to flicker from, so the entry pointers are cleared
    // together with the copy pointers.
    for (std::uint32_t f : {ModelEffectRecord::flicker_a, ModelEffectRecord::flicker_b, ModelEffectRecord::copy_a,
                            ModelEffectRecord::copy_b}) {
        EXPECT_EQ(read_u32(R + f), 0u) << "field +" << f;
    }
    EXPECT_EQ(read_u32(R + ModelEffectRecord::shine_mesh), entry("racer", 0)) << "the other meshes are still found";
    EXPECT_EQ(a_after, a_before);
    EXPECT_EQ(b_after, b_before);
    EXPECT_EQ(after, seed);
}

}  // namespace
