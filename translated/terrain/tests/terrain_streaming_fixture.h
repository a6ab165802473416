#pragma once
// The texture streaming on real game threads, as the pool and cache tests
// share it: the file system with a fixture cartridge holding the writer's
// picture file, texture memory, the game image's names and parameters of
// the slots, posting requests as the tile cache posts them and waiting
// for the streaming job's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "assets/tests/assets_fixture.h"
#include "common/game_hooks.h"
#include "display_list/display_list.h"
#include "records/addresses.h"
#include "records/file_system.h"
#include "records/game_job.h"
#include "records/terrain.h"
#include "records/textures.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "terrain/terrain.h"
#include "terrain/tests/terrain_files.h"
#include "vantor/os_routines.h"
#include "textures/textures.h"

namespace terrain_streaming_test {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

// Eleven characters at most: the game image's name has twelve bytes.
inline constexpr const char* file_name = "lv/tile.tt";

// The writer's 8 pictures: picture i's texels run from byte i, its palette
// from 0x80 + i, so that every byte tells its picture and its place.
inline Bytes picture_file() { return terrain_test::terrain_file("pictures.tt"); }
inline const nlohmann::json& pictures() { return terrain_test::terrain_manifest()["pictures"]; }

inline Bytes bytes_of(const Bytes& file, std::uint32_t at, std::uint32_t size) {
    return Bytes(file.begin() + at, file.begin() + at + size);
}

class StreamingTest : public assets_test::AssetTest {
protected:
    static constexpr std::uint32_t textures = 64;
    static constexpr std::uint32_t big_slot_table = 0x80660000u;
    static constexpr std::uint32_t big_copies = 0x80661000u;
    static constexpr std::uint32_t big_names = 0x80662000u;
    static constexpr std::uint32_t scratch = 0x80670000u;

    std::vector<system_test::FixtureFile> files() override { return {{file_name, picture_file()}}; }

    void SetUp() override {
        AssetTest::SetUp();
        sdk_test::plant_format_image(rdram);
        translated::testing::plant_name(rdram, TerrainData::slot_name_format, "tt%d");
        translated::testing::plant_name(rdram, TerrainData::streamed_file_name, file_name);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(TerrainData::placeholder_parameters, 2.0f, "the placeholder's first parameter"),
                                           float_datum(TerrainData::placeholder_parameters + 4, 0.5f,
                                                       "the placeholder's second parameter")});
    }

    // On the test's game thread: the file system with its loader job, the
    // archive as the mission's file, and texture memory with room for 64
    // textures and palettes.
    void start_world() {
        set_up_slots();
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "assets");
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        write_u32(RenderState::at(RenderState::texture_memory), memory_first);
        write_u32(RenderState::at(RenderState::texture_memory_end), memory_end);
        call_v0(func_80018A80, {textures, textures});
        write_u32(load_cache_pool, load_cache_area);
        call_v0(func_8001C4CC, {});
        write_u16(texture_slot_count, textures);
        write_u32(texture_slots, big_slot_table);
        for (std::uint32_t i = 0; i < textures; ++i) write_u32(big_slot_table + 4 * i, 0);
        write_u32(slot_descriptor_copies, big_copies);
        write_u32(slot_names, big_names);
    }

    // The reserve that leaves `slots` slots beyond the five heads: the room
    // of one slot more than that, and a little.
    std::uint32_t reserve_for(std::uint32_t slots) {
        return call_v0(func_8001D7E0, {}) - TerrainStreaming::slot_memory * (slots + 1) - 7;
    }

    std::uint32_t slot(std::uint32_t k) const { return TerrainStreaming::slot(read_u32(TerrainStreaming::slots), k); }

    // Posts request r for picture p into slot k, as the tile cache does.
    void post(std::uint32_t r, std::uint32_t k, std::uint32_t p) {
        const std::uint32_t R = TerrainStreaming::request(r);
        write_u8(TerrainStreaming::busy + r, 1);
        write_u8(slot(k) + TerrainTextureSlot::ready, 0);
        write_u32(R + TerrainTextureRequest::slot, slot(k));
        write_u32(R + TerrainTextureRequest::picture, p);
        call_v0(func_800076A8, {read_u32(main_job_id), read_u32(TerrainStreaming::job), R, 0});
    }

    // Lets the other game threads run until no request is busy, noting the
    // order in which they were answered.
    std::vector<std::uint32_t> wait_answered(std::uint32_t count) {
        std::vector<std::uint32_t> order;
        for (int pass = 0; pass < 100000 && order.size() < count; ++pass) {
            translated::support::yield_in_poll(rdram, &ctx);
            for (std::uint32_t r = 0; r < count; ++r) {
                if (read_u8(TerrainStreaming::busy + r) == 0 && std::find(order.begin(), order.end(), r) == order.end()) {
                    order.push_back(r);
                }
            }
        }
        EXPECT_EQ(order.size(), count) << "requests still busy";
        return order;
    }

    std::uint32_t texels_of(std::uint32_t k) { return call_v0(func_8001D728, {read_u16(slot(k) + TerrainTextureSlot::texture)}); }
    std::uint32_t palette_of(std::uint32_t k) { return call_v0(func_8001D76C, {read_u16(slot(k) + TerrainTextureSlot::palette)}); }

    bool job_exists(std::uint32_t id) const {
        for (std::uint32_t job = read_u32(job_list_head); job != 0; job = read_u32(job + GameJob::next)) {
            if (read_u32(job) == id) return true;
        }
        return false;
    }
    std::uint32_t open_handles() const {
        std::uint32_t n = 0;
        for (std::uint32_t h = 0; h < FsHandle::count; ++h) n += read_u8(FsHandle::base + FsHandle::record_size * h + FsHandle::in_use) != 0;
        return n;
    }
};

}  // namespace terrain_streaming_test
