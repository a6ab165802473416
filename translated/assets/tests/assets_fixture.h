#pragma once
// What the asset tests share: the asset files the project's asset writer
// made, with its manifest of every offset stored in them, placed in a
// fixture cartridge's archive (raw or compressed by zlib) and read through
// the file system with its loader job running; the texture slots and
// texture memory registration fills; the registry and pool set up; the
// game-image data the loader and walkers read, planted.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/asset_values.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/stand_ins.h"
#include "assets/assets.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/math_constants.h"
#include "records/texture_load_cache.h"
#include "records/textures.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "textures/textures.h"

namespace assets_test {

using namespace translated::records;
using translated::testing::GameDatum;
using Json = nlohmann::json;

inline std::vector<std::uint8_t> fixture_file(const std::string& name) {
    std::ifstream in(std::string(AESK_ASSET_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const Json& manifest() {
    static const Json m = [] {
        std::ifstream in(std::string(AESK_ASSET_FIXTURES) + "/manifest.json");
        return Json::parse(in);
    }();
    return m;
}

// What the loader and walkers read of the game image.
inline void plant_asset_game_data(std::uint8_t* rdram) { translated::testing::plant(rdram, translated::testing::asset_values()); }

struct FileSet {
    std::string asset = "abc";  // the writer's pair
    std::string path = "ships/abc";
    bool compressed = false;
};

class AssetTest : public system_test::CartTest {
protected:
    static constexpr std::uint32_t text = 0x80530000u;
    static constexpr std::uint32_t memory_first = 0x80600000u;
    static constexpr std::uint32_t memory_end = 0x80640000u;
    static constexpr std::uint32_t slot_table = 0x80650000u;
    static constexpr std::uint32_t copies_table = 0x80651000u;
    static constexpr std::uint32_t names_table = 0x80652000u;
    static constexpr std::uint32_t load_cache_area = 0x80654000u;
    static constexpr std::uint32_t slot_count = 16;

    // The archive "assets": the writer's files under the test's names.
    virtual std::vector<system_test::FixtureFile> files() {
        return {{"ships/abc.txf", fixture_file("abc.txf")},
                {"ships/abc.mdf", fixture_file("abc.mdf")},
                {"ships/small.txf", fixture_file("small.txf")},
                {"ships/small.mdf", fixture_file("small.mdf")},
                {"ships/empty.txf", fixture_file("empty.txf")},
                {"ships/empty.mdf", fixture_file("small.mdf")}};
    }

    void build(romfixture::ImageBuilder& image) override {
        system_test::ArchiveWriter(image).write({{"assets", files()}});
    }

    void SetUp() override {
        CartTest::SetUp();
        plant_asset_game_data(rdram);
    }

    // On the test's game thread: the file system with its loader job, the
    // archive mounted as the mission's file, texture memory and slots, and
    // the registry and pool set up.
    void start() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        const std::uint32_t requester = create_job(8, 512, 10, 0x80100F00u);
        write_u32(main_job_id, requester);
        write_cstring(text, "assets");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        write_u32(RenderState::at(RenderState::texture_memory), memory_first);
        write_u32(RenderState::at(RenderState::texture_memory_end), memory_end);
        call_v0(func_80018A80, {16, 8});
        write_u32(load_cache_pool, load_cache_area);
        call_v0(func_8001C4CC, {});
        write_u16(texture_slot_count, slot_count);
        write_u32(texture_slots, slot_table);
        for (std::uint32_t i = 0; i < slot_count; ++i) write_u32(slot_table + 4 * i, 0);
        write_u32(slot_descriptor_copies, copies_table);
        write_u32(slot_names, names_table);
        call_v0(func_8004DBE0, {});
    }

    void load(const std::string& asset, std::uint32_t options = 0, std::uint32_t colours = 0, std::uint32_t bits = 0) {
        write_cstring(text, asset);
        call_v0(func_8004DCEC, {text, colours, options, bits});
    }

    std::uint32_t name_call(GeneratedFunction* fn, const std::string& name) {
        write_cstring(text + 0x100, name);
        return call_v0(fn, {text + 0x100});
    }

    // The registry entry of a model, or none.
    std::uint32_t entry_of(const std::string& name) {
        write_cstring(text + 0x100, name);
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        for (std::uint32_t e = read_u16(ModelRegistry::bucket(sum % 25)); e != ModelRegistry::none;
             e = read_u16(ModelRegistry::entry(e))) {
            const std::uint32_t record = read_u32(ModelRegistry::entry(e) + ModelRegistry::record);
            if (read_bytes(record, name.size() + 1) == std::vector<std::uint8_t>(name.c_str(), name.c_str() + name.size() + 1)) {
                return e;
            }
        }
        return ModelRegistry::none;
    }
    std::uint32_t record_of(const std::string& name) {
        const std::uint32_t e = entry_of(name);
        return e == ModelRegistry::none ? 0 : read_u32(ModelRegistry::entry(e) + ModelRegistry::record);
    }
    // The block the model file's records lie in: the record of the file's
    // first model less its offset.
    std::uint32_t block_of(const std::string& asset) {
        const Json& first = manifest()[asset]["model"]["records"][0];
        return record_of(first["name"].get<std::string>()) - first["at"].get<std::uint32_t>();
    }
};

}  // namespace assets_test
