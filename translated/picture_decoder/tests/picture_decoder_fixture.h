#pragma once
// The picture decoder on a game thread: a fixture cartridge with the test's
// picture files in one archive, the file system started with it as the
// current volume, the front-end overlay resident with its decoder tables
// planted (the standard zig-zag order, AAN scales and multipliers, JFIF
// colour coefficients), and the calls a test makes of the decoder.
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "heap/heap.h"
#include "picture_decoder/picture_decoder.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/picture_decoder_tables.h"
#include "records/game_progress.h"
#include "records/picture_decoder.h"
#include "system/system_files.h"

namespace picture_test {

using namespace translated::records;

struct Params {
    std::uint16_t tile_width = 16, tile_height = 16;
    std::uint16_t flags = 0x150;
    std::uint32_t format = JpegDecoderParams::format_grey8;
    std::uint32_t heap_option = 0;
    std::uint16_t reference_width = 0, reference_height = 0;
};

struct Opened {
    std::uint32_t state = 0;
    std::uint32_t status = 0xFF;
};

class PictureTest : public translated::testing::FrontendHarnessOn<system_test::CartTest> {
public:
    using CartTest::write_bytes;
    using CartTest::write_double;
    using CartTest::write_float;

protected:
    static constexpr std::uint32_t scratch = 0x80530000u;  // names, parameters, status byte
    static constexpr std::uint32_t name_at = scratch;
    static constexpr std::uint32_t params_at = scratch + 0x100;
    static constexpr std::uint32_t status_at = scratch + 0x140;
    static constexpr std::uint32_t pixels_at = 0x80540000u;  // tile output

    // The files of the test's archive, by path.
    virtual std::vector<system_test::FixtureFile> pictures() { return {}; }

    void build(romfixture::ImageBuilder& image) override {
        std::vector<system_test::FixtureFile> files = pictures();
        files.push_back({"none/placeholder.bin", {1, 2, 3, 4}});
        system_test::ArchiveWriter(image).write({{"pictures", files}});
    }

    void SetUp() override {
        install_binder(1);
        FrontendHarnessOn::SetUp();
        write_u32(current_overlay, 1);
        plant_decoder_tables(*this);
    }

    // Runs body on the game thread with the file system started and the
    // archive mounted as the current volume.
    void run_with_files(const std::function<void()>& body) {
        run([&] {
            set_up_slots();
            ASSERT_EQ(start_file_system(), 1u);
            job_ = create_job(8, 512, 10, 0x80100F00u);
            write_u32(main_job_id, job_);
            write_cstring(name_at, "pictures");
            write_u32(game_mission_file, call_v0(func_80004F24, {name_at}));
            body();
        });
    }

    Opened open(const std::string& file, const Params& p) {
        write_cstring(name_at, file);
        write_u16(params_at + JpegDecoderParams::tile_width, p.tile_width);
        write_u16(params_at + JpegDecoderParams::tile_height, p.tile_height);
        write_u16(params_at + JpegDecoderParams::flags, p.flags);
        write_u32(params_at + JpegDecoderParams::format, p.format);
        write_u32(params_at + JpegDecoderParams::heap_option, p.heap_option);
        write_u16(params_at + JpegDecoderParams::reference_width, p.reference_width);
        write_u16(params_at + JpegDecoderParams::reference_height, p.reference_height);
        write_u8(status_at, 0xEE);
        Opened o;
        o.state = call_v0(ovl1_func_800A5920, {name_at, params_at, status_at, job_});
        o.status = read_u8(status_at);
        return o;
    }

    void release(std::uint32_t state) { call_v0(ovl1_func_800A5D98, {state}); }

    // One tile into the pixel area; its bytes.
    Bytes tile(std::uint32_t state) {
        const std::uint32_t tw = read_u16(state + JpegDecoderParams::tile_width);
        const std::uint32_t th = read_u16(state + JpegDecoderParams::tile_height);
        const std::uint32_t format = read_u32(state + JpegDecoderParams::format);
        const std::uint32_t bytes = format == 2 ? 2 * tw * th : format == 3 ? 3 * tw * th : format == 4 ? (tw * th + 1) / 2 : tw * th;
        EXPECT_EQ(call_v0(ovl1_func_800A7C0C, {state, pixels_at}), 1u);
        return read_bytes(pixels_at, bytes);
    }

    std::uint32_t component(std::uint32_t state, std::uint32_t c) const { return state + JpegDecoderState::component_at(c); }
    // Band row `row` of component c.
    Bytes band_row(std::uint32_t state, std::uint32_t c, std::uint32_t row) const {
        const std::uint32_t comp = component(state, c);
        const std::uint32_t width = read_u32(comp + JpegComponent::width);
        return read_bytes(read_u32(comp + JpegComponent::band) + row * width, width);
    }

    translated::testing::HeapUse heap() { return translated::testing::heap_use(rdram); }

    std::uint32_t job_ = 0;
};

}  // namespace picture_test
