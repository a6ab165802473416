/*
 * Checks draw call keys and the presets that match them against expectations worked out outside
 * the tested code. Keys are built, hashed and compared first, then presets are matched and carried
 * through JSON in both directions. The fixture tests then pass keys and a material map to a
 * matcher, which keeps its own material copies and one remembered answer per key hash, so the
 * order of calls within a test matters. The last tests select a draw call in the preset library
 * and watch its window over ImGui frames that run without a renderer.
 */
#include "aesk_testing/shell_output.h"
#include "tarq/preset_draw_call.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/tarq/preset_test_support.h"

using namespace Tarq;
using tarq_test::expectJsonError;
using tarq_test::expectRoundTrip;
using json = nlohmann::json;

namespace {

// Three distinct nonzero hashes. They must not be 0, because a 0 slot stands for a missing texture
// and would change what the matching tests exercise.
constexpr uint64_t A = 0x1111111111111111ull, B = 0x2222222222222222ull, C = 0x3333333333333333ull;

// Hashes fill the slots from the front and the rest keep the default of DrawCallKey. The index is
// not checked, so pass at most eight hashes, the number of slots in the key.
DrawCallKey keyWith(std::initializer_list<uint64_t> hashes, uint32_t combineL = 0, uint32_t combineH = 0,
                    uint32_t otherModeL = 0, uint32_t otherModeH = 0, uint32_t geometryMode = 0) {
    DrawCallKey key;
    size_t i = 0;
    for (uint64_t h : hashes) {
        key.tmemHashes[i++] = h;
    }
    key.combineL = combineL;
    key.combineH = combineH;
    key.otherModeL = otherModeL;
    key.otherModeH = otherModeH;
    key.geometryMode = geometryMode;
    return key;
}

// The key's little-endian image, assembled field by field as the hashed form
// lays it out, not copied from the struct.
std::vector<uint8_t> keyImage(const DrawCallKey &key) {
    // The layout is eight 8-byte hashes, five 4-byte words and a 4-byte tail: 64 + 20 + 4 = 88
    // bytes.
    std::vector<uint8_t> bytes;
    // Writes the low byte first by shifting, so the result does not depend on the byte order of
    // the host: put(0x11223344, 4) appends 44 33 22 11.
    auto put = [&](uint64_t value, int size) {
        for (int i = 0; i < size; i++) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    for (uint64_t h : key.tmemHashes) {
        put(h, 8);
    }
    for (uint32_t word : {key.combineL, key.combineH, key.otherModeL, key.otherModeH, key.geometryMode}) {
        put(word, 4);
    }
    // The zero tail is part of the hashed bytes. Without it the image would end at 84 bytes and
    // give a different hash.
    put(0, 4);
    return bytes;
}

// Gets the reference hash from the xxhsum command line tool, so the expected value does not come
// from the code under test. When the tool gives no usable line, a failure is recorded and 0 is
// returned, because the EXPECT macros let the function go on.
uint64_t xxhsumH3(const std::vector<uint8_t> &bytes) {
    aesk_testing::TempFolder folder("tarq_key");
    const std::filesystem::path file = folder / "key.bin";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before xxhsum opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string command = "xxhsum -H3 '" + file.string() + "'";
    const std::string line = aesk_testing::shell_output(command);
    EXPECT_FALSE(line.empty()) << "xxhsum (package xxhash) did not run";
    // The digest is the hexadecimal text after "= ", so the file name earlier in the line is not
    // parsed.
    const std::size_t equals = line.find("= ");
    EXPECT_NE(equals, std::string::npos) << line;
    return equals != std::string::npos ? std::stoull(line.substr(equals + 2), nullptr, 16) : 0;
}

// One modeMask serves both other mode words and the geometry mode, so a case cannot mask them
// differently. The defaults give exact masks and no material.
PresetDrawCall presetFor(const DrawCallKey &key, uint64_t attributes, const std::string &material = "",
                         uint32_t modeMask = 0xFFFFFFFFu) {
    PresetDrawCall preset;
    preset.key = key;
    preset.mask = {modeMask, modeMask, modeMask, attributes};
    preset.materialPresetName = material;
    return preset;
}

// The one is 64 bits wide so that n may go up to 63; shifting a plain int that far would be
// undefined.
constexpr uint64_t bit(uint32_t n) { return uint64_t{1} << n; }

}  // namespace

TEST(TarqDrawCallKey, HashIsXxh3OfTheLittleEndianImage) {
    // A default key covers the empty slots. The second key fills all eight slots and sets high and
    // low bits, so a truncated or swapped field changes the image.
    const DrawCallKey keys[] = {
        DrawCallKey{},
        keyWith({A, 0, C, 0xFFFFFFFFFFFFFFFFull, 5, 6, 7, 0x8000000000000001ull}, 0x11223344u, 0xFFFFFFFFu, 0x0A0B0C0Du,
                2, 0x00220405u),
    };
    for (const DrawCallKey &key : keys) {
        std::vector<uint8_t> image = keyImage(key);
        // The size is asserted first because the next comparison reads 88 bytes from the vector.
        ASSERT_EQ(image.size(), 88u);
        // The struct itself must have the same bytes as the image, its last four included, or
        // hashing it directly would not give the documented form.
        ASSERT_EQ(std::memcmp(image.data(), &key, 88), 0);
        EXPECT_EQ(drawCallKeyHash(key), xxhsumH3(image));
    }
}

TEST(TarqDrawCallKey, BuiltFromTheCallAndItsTextureRecords) {
    const DrawCallTextureRecord textures[] = {
        {B, false}, {A, false}, {77, true}, {C, false}, {0, false}, {B, false},
    };
    DrawCallRecord call;
    // Index 1 and count 3 select records 1 to 3: A, the 77 flagged true, and C. The flagged record
    // leaves 0 in its slot instead of moving C forward, which gives {A, 0, C}.
    call.textureIndex = 1;
    call.textureCount = 3;
    call.combineL = 1;
    call.combineH = 2;
    call.otherModeL = 3;
    call.otherModeH = 4;
    call.geometryMode = 5;
    DrawCallKey key = drawCallFilterFromCall(call, textures);
    EXPECT_EQ(key, keyWith({A, 0, C}, 1, 2, 3, 4, 5));

    // The tile copy leaves a gap that the texture search stops at.
    PresetDrawCall same = presetFor(key, bit(DrawAttributeTexture));
    EXPECT_FALSE(same.matches(key));

    // Records running past the workload's list stay 0.
    call.textureIndex = 4;
    // Index 4 and count 9 ask for records 4 to 12, but the list ends at 5. The records that exist
    // give 0 and B, and the count must not lead to a read past the end.
    call.textureCount = 9;
    EXPECT_EQ(drawCallFilterFromCall(call, textures), keyWith({0, B}, 1, 2, 3, 4, 5));
}

TEST(TarqDrawCallPreset, MatchingRules) {
    // The call that the presets below are tried on. Masks apply to both sides: with 0xFF, geometry
    // modes 0x300 and 0x100 both become 0 and match. With 0x0F, an other mode L of 0x01 still
    // differs from 0xF0, since 1 is compared with 0.
    const DrawCallKey call = keyWith({B, A}, 10, 20, 0xF0, 0x0F, 0x300);
    struct Case {
        const char *what;
        DrawCallKey key;
        uint64_t attributes;
        uint32_t modeMask;
        bool matches;
    } cases[] = {
        {"no attributes match everything", keyWith({C}, 1, 2, 3, 4, 5), 0, ~0u, true},
        {"bits without a test match everything", keyWith({C}, 1, 2, 3, 4, 5), bit(0) | bit(10) | bit(63), ~0u, true},
        {"combine: L equal is enough", keyWith({}, 10, 99), bit(DrawAttributeCombine), ~0u, true},
        {"combine: H equal is enough", keyWith({}, 99, 20), bit(DrawAttributeCombine), ~0u, true},
        {"combine: neither equal", keyWith({}, 99, 99), bit(DrawAttributeCombine), ~0u, false},
        {"texture: same set in another order", keyWith({A, B}), bit(DrawAttributeTexture), ~0u, true},
        {"texture: preset lacks one", keyWith({A}), bit(DrawAttributeTexture), ~0u, false},
        {"texture: preset has one more", keyWith({A, B, C}), bit(DrawAttributeTexture), ~0u, false},
        {"texture: zero slots of the preset are skipped", keyWith({0, A, B}), bit(DrawAttributeTexture), ~0u, false},
        {"other mode: equal", keyWith({}, 0, 0, 0xF0, 0x0F), bit(DrawAttributeOtherMode), ~0u, true},
        {"other mode: L differs", keyWith({}, 0, 0, 0xF1, 0x0F), bit(DrawAttributeOtherMode), ~0u, false},
        {"other mode: H differs", keyWith({}, 0, 0, 0xF0, 0x1F), bit(DrawAttributeOtherMode), ~0u, false},
        {"other mode: difference outside the mask", keyWith({}, 0, 0, 0x01, 0x00), bit(DrawAttributeOtherMode), 0x0Fu,
         false},
        {"other mode: only unmasked bits differ", keyWith({}, 0, 0, 0x00, 0x0F), bit(DrawAttributeOtherMode), 0x0Fu,
         true},
        {"geometry: equal", keyWith({}, 0, 0, 0, 0, 0x300), bit(DrawAttributeGeometryMode), ~0u, true},
        {"geometry: differs", keyWith({}, 0, 0, 0, 0, 0x100), bit(DrawAttributeGeometryMode), ~0u, false},
        {"geometry: differs outside the mask", keyWith({}, 0, 0, 0, 0, 0x100), bit(DrawAttributeGeometryMode), 0xFFu,
         true},
        {"all tests pass", keyWith({A, B}, 10, 0, 0xF0, 0x0F, 0x300), ~uint64_t{0}, ~0u, true},
    };
    // The preset is built from the case and asked about the fixed call, not the reverse. The label
    // in the failure text tells which row broke.
    for (const Case &c : cases) {
        EXPECT_EQ(presetFor(c.key, c.attributes, "", c.modeMask).matches(call), c.matches) << c.what;
    }
}

TEST(TarqDrawCallPreset, ReadForms) {
    // The rows fix which form wins. The number under "combine" overrides combineL and is split
    // into halves: 4294967298 is 2^32 + 2, so L is 2 and H is 1. An object under "filter" is used
    // in place of "key" and makes the three mode masks exact. A null textureHashes fills all slots
    // with ones even though tmemHashes is present, and hashes past the eighth are dropped.
    struct Case {
        const char *text;
        DrawCallKey key;
        DrawCallMask mask;
        const char *material;
    } cases[] = {
        {R"({"key": {"combine": 4294967298, "combineL": 7, "otherModeH": 3}, "mask": {"attribute": 4294967296},
             "materialPresetName": "m"})",
         keyWith({}, 2, 1, 0, 3), {0, 0, 0, bit(32)}, "m"},
        {R"({"key": {"combineL": 7, "combineH": 8.9, "geometryMode": true}, "mask": {"otherModeL": 5}})",
         keyWith({}, 7, 8, 0, 0, 1), {5, 0, 0, 0}, ""},
        {R"({"key": {"tmemHashes": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]}})", keyWith({1, 2, 3, 4, 5, 6, 7, 8}), {}, ""},
        {R"({"key": {"tmemHashes": [18446744073709551615, 2]}})", keyWith({~0ull, 2}), {}, ""},
        {R"({"key": {"textureHashes": null, "tmemHashes": [1]}})", keyWith({~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull,
                                                                             ~0ull, ~0ull}), {}, ""},
        {R"({"filter": {"combineL": 4, "enabledAttributes": -1}, "key": {"combineL": 9}})", keyWith({}, 4),
         {~0u, ~0u, ~0u, ~uint64_t{0}}, ""},
        {R"({"filter": {"enabledAttributes": 384}})", DrawCallKey{}, {~0u, ~0u, ~0u, 384}, ""},
        {R"({})", DrawCallKey{}, {}, ""},
    };
    for (const Case &c : cases) {
        // A fresh preset for each text, so that values absent from the JSON are compared with the
        // defaults and not with leftovers of the previous row.
        PresetDrawCall preset;
        ASSERT_TRUE(preset.read(json::parse(c.text))) << c.text;
        EXPECT_EQ(preset.key, c.key) << c.text;
        EXPECT_EQ(preset.mask.otherModeL, c.mask.otherModeL) << c.text;
        EXPECT_EQ(preset.mask.otherModeH, c.mask.otherModeH) << c.text;
        EXPECT_EQ(preset.mask.geometryMode, c.mask.geometryMode) << c.text;
        EXPECT_EQ(preset.mask.enabledAttributes, c.mask.enabledAttributes) << c.text;
        EXPECT_EQ(preset.materialPresetName, c.material) << c.text;
    }
}

TEST(TarqDrawCallPreset, ReadErrorsAreTheLibrarys) {
    // Error 302 comes from converting a value of the wrong type, 306 from asking a non-object for
    // a member. A boolean is refused for the 64-bit numbers (hashes, combine, attribute), whereas
    // the 32-bit geometryMode in ReadForms takes true as 1. The texts are compared with the
    // library's wording, so rewording or wrapping its exceptions breaks these rows.
    struct Case {
        const char *text;
        const char *what;
    } cases[] = {
        {R"({"key": {"tmemHashes": {}}})", "[json.exception.type_error.302] type must be array, but is object"},
        {R"({"key": {"tmemHashes": [true]}})", "[json.exception.type_error.302] type must be number, but is boolean"},
        {R"({"key": {"combine": true}})", "[json.exception.type_error.302] type must be number, but is boolean"},
        {R"({"key": {"combineL": "1"}})", "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"key": []})", "[json.exception.type_error.306] cannot use value() with array"},
        {R"({"filter": 5})", "[json.exception.type_error.306] cannot use value() with number"},
        {R"({"mask": {"attribute": false}})", "[json.exception.type_error.302] type must be number, but is boolean"},
        {R"({"materialPresetName": 5})", "[json.exception.type_error.302] type must be string, but is number"},
        {R"([])", "[json.exception.type_error.306] cannot use value() with array"},
    };
    for (const Case &c : cases) {
        PresetDrawCall preset;
        // Reading happens inside the lambda so that the helper can catch what it throws.
        expectJsonError([&] { preset.read(json::parse(c.text)); }, c.what);
    }
}

TEST(TarqDrawCallPreset, WritesTheKeyFormAndReadsItBack) {
    // Values at the top of their range show that nothing is written as negative or rounded. In the
    // expected text A is 1229782938247303441 and the mask 0xF0F0 is 61680, repeated for the three
    // modes.
    PresetDrawCall preset = presetFor(keyWith({A, 0, C}, 1, 0xFFFFFFFFu, 3, 4, 5), ~uint64_t{0}, "metal", 0xF0F0u);
    preset.enabled = false;
    json out;
    ASSERT_TRUE(preset.write(out));
    EXPECT_EQ(out, json::parse(R"({"enabled": false,
        "key": {"tmemHashes": [1229782938247303441, 0, 3689348814741910323, 0, 0, 0, 0, 0],
                "combineL": 1, "combineH": 4294967295, "otherModeL": 3, "otherModeH": 4, "geometryMode": 5},
        "mask": {"otherModeL": 61680, "otherModeH": 61680, "geometryMode": 61680,
                 "attribute": 18446744073709551615},
        "materialPresetName": "metal"})"));
    // JSON equality compares signed and unsigned numbers by value, so the comparison above cannot
    // tell how they are stored. The storage kind is therefore checked separately.
    EXPECT_TRUE(out["key"]["tmemHashes"][1].is_number_unsigned());
    EXPECT_TRUE(out["mask"]["attribute"].is_number_unsigned());
    expectRoundTrip(preset);
}

// Each test gets a new fixture object, so remembered answers and material copies do not carry over
// from one test to the next.
class TarqDrawCallMatcher : public ::testing::Test {
protected:
    DrawCallPresetMatcher matcher;
    // The source materials handed to findPreset. The matcher copies from here, and later edits to
    // this map do not reach copies it already holds.
    std::map<std::string, PresetMaterial> materials;

    // The light scale serves as a tag by which a copied material can be recognised, since the copy
    // is reached by index and not by name.
    void SetUp() override {
        materials["M1"].lightScale = 1.0f;
        materials["M2"].lightScale = 2.0f;
    }

    // Turns indices into the matcher's own material list back into names. A light scale other than
    // 1 is reported as M2, and at() throws on an index outside the list.
    std::vector<std::string> namesOf(std::span<const uint32_t> indices) {
        std::vector<std::string> names;
        for (uint32_t i : indices) {
            names.push_back(matcher.materials.at(i).lightScale == 1.0f ? "M1" : "M2");
        }
        return names;
    }
};

TEST_F(TarqDrawCallMatcher, WithoutPresetsNothingIsRemembered) {
    // A hundred different keys would leave a hundred entries if empty answers were stored while
    // there are no presets.
    for (uint32_t n = 0; n < 100; n++) {
        EXPECT_TRUE(matcher.findPreset(keyWith({n}), materials).empty());
    }
    EXPECT_TRUE(matcher.materialsByKeyHash.empty());
    EXPECT_TRUE(matcher.materials.empty());
}

TEST_F(TarqDrawCallMatcher, PresetsApplyInNameOrderWithOneCopyPerMaterial) {
    // By name the order is P0, P1, P2, P3, P4. P0 is disabled and P3 names a missing material, so
    // neither contributes. P4 needs combine L or H to be 5, so it joins for (5, 6) but not for (0,
    // 0), and then names M2 a second time while still sharing the one copy.
    matcher.drawCallPresets["P1"] = presetFor({}, 0, "M2");
    matcher.drawCallPresets["P2"] = presetFor({}, 0, "M1");
    matcher.drawCallPresets["P0 disabled"] = presetFor({}, 0, "M1");
    matcher.drawCallPresets["P0 disabled"].enabled = false;
    matcher.drawCallPresets["P3 no such material"] = presetFor({}, 0, "M9");
    matcher.drawCallPresets["P4 combine"] = presetFor(keyWith({}, 5, 5), bit(DrawAttributeCombine), "M2");
    materials["M1"].enabled = false;  // a material applies whatever its own flag

    EXPECT_EQ(namesOf(matcher.findPreset(keyWith({A}), materials)), (std::vector<std::string>{"M2", "M1"}));
    EXPECT_EQ(namesOf(matcher.findPreset(keyWith({A}, 5, 6), materials)), (std::vector<std::string>{"M2", "M1", "M2"}));
    EXPECT_EQ(matcher.materials.size(), 2u);

    matcher.drawCallPresets["P1"].materialPresetName = "M1";
    // The key must be a new one, because the answer for A is already remembered and would not show
    // the edited preset. P1 and P2 now both name M1, and the repeated index is kept, not merged.
    std::span<const uint32_t> both = matcher.findPreset(keyWith({B}), materials);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
    EXPECT_EQ(matcher.materials.size(), 2u);
}

TEST_F(TarqDrawCallMatcher, NamesCompareBytewise) {
    // 0xC3 sorts after 'z' as an unsigned byte, and a prefix sorts first.
    matcher.drawCallPresets["\xC3\xA9"] = presetFor({}, 0, "M1");
    matcher.drawCallPresets["z"] = presetFor({}, 0, "M2");
    matcher.drawCallPresets["zz"] = presetFor({}, 0, "M1");
    // M2 coming first shows that "z" precedes both the longer name and the one starting with 0xC3.
    EXPECT_EQ(namesOf(matcher.findPreset(keyWith({A}), materials)), (std::vector<std::string>{"M2", "M1", "M1"}));
}

TEST_F(TarqDrawCallMatcher, AnswerIsComputedOncePerKeyHash) {
    matcher.drawCallPresets["P1"] = presetFor({}, 0, "M3");
    const DrawCallKey key = keyWith({A, B}, 1, 2);
    // No material is called M3 yet, so the preset yields nothing. That empty answer is remembered
    // too, which the size of 1 further down confirms.
    std::span<const uint32_t> first = matcher.findPreset(key, materials);
    EXPECT_TRUE(first.empty());

    // The material appearing later, and the preset changing, leave the cached
    // answer alone: the presets were scanned once.
    materials["M3"].lightScale = 2.0f;
    matcher.drawCallPresets["P2"] = presetFor({}, 0, "M1");
    std::span<const uint32_t> second = matcher.findPreset(key, materials);
    EXPECT_EQ(second.data(), first.data());
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(matcher.materialsByKeyHash.size(), 1u);

    // Another key is scanned afresh; the copy does not follow the preset.
    EXPECT_EQ(matcher.findPreset(keyWith({C}), materials).size(), 2u);
    size_t m3 = matcher.materialIndexByName.at("M3");
    materials["M3"].lightScale = 5.0f;
    EXPECT_EQ(matcher.materials[m3].lightScale, 2.0f);
}

TEST_F(TarqDrawCallMatcher, CacheStaysBoundedAndKeepsAnswering) {
    matcher.drawCallPresets["P1"] = presetFor(keyWith({}, 7, 7), bit(DrawAttributeCombine), "M1");
    // Going 100 keys past the limit makes the matcher work with a full cache for a while.
    const size_t total = DrawCallPresetMatcher::maxResolvedKeyHashes + 100;
    for (uint64_t n = 1; n <= total; n++) {
        // Odd n gives combine 7 and matches P1, even n gives 8 and does not, so a wrong answer
        // after the limit shows up at once. The different hash n makes every key new.
        std::span<const uint32_t> found = matcher.findPreset(keyWith({n}, n % 2 ? 7 : 8, n % 2 ? 7 : 8), materials);
        ASSERT_EQ(found.size(), n % 2 ? 1u : 0u) << n;
        ASSERT_LE(matcher.materialsByKeyHash.size(), DrawCallPresetMatcher::maxResolvedKeyHashes);
    }
    // All odd keys share a single copy of M1, so keeping the cache within its limit must not add
    // copies.
    EXPECT_EQ(matcher.materials.size(), 1u);
}

TEST(TarqDrawCallLibrary, SelectingADrawCallTakesItsKeyWithExactMasks) {
    DrawCallPresetLibrary library;
    EXPECT_FALSE(library.drawCallSelected);
    EXPECT_TRUE(library.preset.enabled);
    EXPECT_TRUE(library.preset.materialPresetName.empty());
    EXPECT_EQ(std::string(library.nameBuffer), "");
    // Room for 256 characters and the terminating zero.
    EXPECT_EQ(sizeof(library.nameBuffer), 257u);

    // Small masks are set beforehand so that the checks below prove they are replaced, not merely
    // left at a default.
    library.preset.mask = {1, 2, 3, 4};
    const DrawCallKey key = keyWith({A, B}, 1, 2, 3, 4, 5);
    library.selectDrawCall(key);
    EXPECT_EQ(library.preset.key, key);
    EXPECT_EQ(library.preset.mask.otherModeL, 0xFFFFFFFFu);
    EXPECT_EQ(library.preset.mask.otherModeH, 0xFFFFFFFFu);
    EXPECT_EQ(library.preset.mask.geometryMode, 0xFFFFFFFFu);
    EXPECT_EQ(library.preset.mask.enabledAttributes, ~uint64_t{0});
    EXPECT_TRUE(library.drawCallSelected);
    // The textures A and B have no gap between them, so the exact preset matches the key it was
    // taken from.
    EXPECT_TRUE(library.preset.matches(key));
}

TEST(TarqDrawCallLibrary, SelectingExpandsAndFocusesTheLibraryWindow) {
    DrawCallPresetLibrary library;
    library.selectDrawCall({});  // without a UI context only the data changes

    ImGuiContext *context = ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    // ImGui needs a display size and a time step before NewFrame. The null ini name keeps window
    // states of earlier runs from being loaded or saved, which would spoil the collapsed state
    // expected here.
    io.DisplaySize = {800, 600};
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the font atlas. There is no renderer to do it, and NewFrame
    // requires it.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    struct State {
        bool collapsed, focused;
    };
    auto frame = [] {
        State library{};
        ImGui::NewFrame();
        // The Once condition collapses the window in the first frame and is ignored afterwards.
        // Otherwise it would undo the expansion that the selection asks for.
        ImGui::SetNextWindowCollapsed(true, ImGuiCond_Once);
        ImGui::Begin(DrawCallPresetLibrary::windowTitle);
        // Both queries refer to the current window, so they have to run between Begin and End.
        library = {ImGui::IsWindowCollapsed(), ImGui::IsWindowFocused()};
        ImGui::End();
        ImGui::Begin("Other window");  // appears after it, so it takes the focus
        ImGui::End();
        ImGui::Render();
        return library;
    };
    // The first frame creates the windows and lets the other one take the focus. The second frame
    // shows the settled state, which is the baseline.
    frame();
    State before = frame();
    EXPECT_TRUE(before.collapsed);
    EXPECT_FALSE(before.focused);

    // Called between two frames, so the effect has to be visible in the very next one.
    library.selectDrawCall({});
    State after = frame();
    EXPECT_FALSE(after.collapsed);
    EXPECT_TRUE(after.focused);
    ImGui::DestroyContext(context);
}
