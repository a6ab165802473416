// Damaged asset files, as mods may bring them: offsets past the end of
// their file, counts larger than the file, a part chain that loops, a
// truncated file and a polygon naming a texture the asset lacks stop the
// load with one line naming the routine and the asset, never a host fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"

using namespace assets_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v high byte first and changes the bytes in place, so at + 4 must lie within the vector.
// For example 7u << 16 becomes 00 07 00 00.
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
// The same high-byte-first order for two bytes: 1000 becomes 03 E8.
void put_u16(Bytes& b, std::uint32_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
const Json& abc_model() { return manifest()["abc"]["model"]; }
// An offset within the model file, not a memory address, so it can serve as both the place and the
// value of a patch. Writing it at itself makes the node's first word lead back to the same node.
std::uint32_t root_node() { return abc_model()["records"][0]["nodes"][0]; }

// One way to spoil the pair. The message is a regular expression searched for in stderr, so
// brackets are escaped and a case may accept alternatives.
struct Damage {
    const char* name;
    std::function<void(Bytes& texture, Bytes& model)> damage;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// A failing case then shows its name.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class Damaged : public AssetTest, public ::testing::WithParamInterface<Damage> {
protected:
    // Replaces the base class's list, so the archive holds just the spoilt pair. Each test reads
    // the files afresh, and no damage carries over to the next case.
    std::vector<system_test::FixtureFile> files() override {
        Bytes texture = fixture_file("abc.txf"), model = fixture_file("abc.mdf");
        GetParam().damage(texture, model);
        return {{"ships/bad.txf", texture}, {"ships/bad.mdf", model}};
    }
};

TEST_P(Damaged, StopsWithOneLineNamingTheRoutineAndTheAsset) {
    // The threadsafe style runs the test program again for the child process instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only when the child exits by itself with code 1 and its stderr matches. Death by a
    // signal fails the case even if the line was printed.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                load("ships/bad");
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        Damage{"image_table_past_the_end", [](Bytes& t, Bytes&) { put_u32(t, 4, static_cast<std::uint32_t>(t.size()) + 64); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": an offset past the end of its file 0x"},
        Damage{"too_many_descriptors", [](Bytes& t, Bytes&) { put_u16(t, 0, 1000); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": texture descriptors past the end of their file"},
        Damage{"too_many_images",
               [](Bytes& t, Bytes&) {
                   // The image count lies four bytes before the first image header, so the
                   // manifest's offset for that header leads to it.
                   const std::uint32_t table = manifest()["abc"]["texture"]["images"][0]["at"].get<std::uint32_t>() - 4;
                   put_u16(t, table, 60);
               },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": (more images than the file holds|image headers past the end)"},
        Damage{"descriptor_names_a_missing_image", [](Bytes& t, Bytes&) { put_u16(t, 8 + 2, 5); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": a texture descriptor names an image the file lacks: 0x00000005"},
        Damage{"too_many_models", [](Bytes&, Bytes& m) { put_u16(m, 0, 500); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": more model records than the file holds: 0x000001F4"},
        Damage{"root_past_the_end", [](Bytes&, Bytes& m) { put_u32(m, 8 + 0x10, static_cast<std::uint32_t>(m.size())); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": an offset past the end of its file 0x"},
        Damage{"part_chain_loops", [](Bytes&, Bytes& m) { put_u32(m, root_node(), root_node()); },
               "\\[aesk\\] func_800501AC: asset \"ships/bad\": "},
        Damage{"truncated", [](Bytes&, Bytes& m) { m.resize(m.size() / 3); },
               "\\[aesk\\] func_[0-9A-F]{8}: asset \"ships/bad\": "},
        Damage{"polygon_names_a_missing_texture",
               [](Bytes&, Bytes& m) { put_u32(m, abc_model()["textures"][0]["at"].get<std::uint32_t>(), 7u << 16); },
               "\\[aesk\\] func_80050054: asset \"ships/bad\": a polygon names a texture descriptor the asset lacks: 0x00000007"},
        Damage{"empty_file", [](Bytes&, Bytes& m) { m.resize(2); },
               "\\[aesk\\] func_8004DCEC: asset \"ships/bad\": a model file shorter than its header, bytes 0x00000002"}));

}  // namespace
