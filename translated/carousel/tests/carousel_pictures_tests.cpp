// The carousel's pictures read from a fixture cartridge on the game thread:
// fourteen chunks whose lengths leave every remainder by four, each made a
// texture of its own texels through the real texture routines with the
// source flag the carousel adds, the handles in the ground sprites' table,
// the file's block given back; the descriptor's fields defined whatever
// the stack held; a file too short for its chunks stopped with its name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "carousel/carousel.h"
#include "carousel/tests/carousel_picture_file.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/carousel.h"
#include "records/ground_sprites.h"
#include "records/textures.h"

namespace {

using namespace translated::records;
using carousel_test::Bytes;
using carousel_test::PictureChunk;
namespace R = carousel_rule;

constexpr const char* file_name = "menu/carousel.pic";

Bytes texels_of(std::uint32_t n) {
    Bytes t(16 * 8 / 2);
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = static_cast<std::uint8_t>(29 * n + 5 * k + 1);
    return t;
}

std::vector<PictureChunk> chunks() {
    std::vector<PictureChunk> out;
    for (std::uint32_t n = 0; n < R::picture_count; ++n)
        out.push_back({texels_of(n), 16, 8, 0x0004, "pic" + std::to_string(n), n % 4});
    return out;
}

class Pictures : public pictures_test::OpeningTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        return {{file_name, carousel_test::picture_file(chunks())},
                {"menu/short.pic", carousel_test::picture_file(chunks(), R::picture_count - 1, 0x100)},
                {"menu/cut.pic", [] {
                     Bytes b = carousel_test::picture_file(chunks());
                     b.resize(b.size() - 60);
                     return b;
                 }()}};
    }
    void load(const std::string& name) {
        translated::testing::plant_name(rdram, CarouselData::picture_file, name);
        call_at_vram(0x8009FA68);
    }
    void call_at_vram(std::uint32_t vram) {
        GeneratedFunction* fn = vantor::get_function(vram);
        ASSERT_NE(fn, nullptr);
        call(fn);
    }
    std::uint32_t handle(std::uint32_t n) const { return read_u16(GroundSpriteData::texture_table + 2 * n); }
};

TEST_F(Pictures, EachChunkIsMadeATextureOfItsOwnTexelsAndTheFileFreed) {
    run_with_files([&] {
        set_up_textures();
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        load(file_name);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "the file's block went back";
        for (std::uint32_t n = 0; n < R::picture_count; ++n) {
            SCOPED_TRACE(n);
            ASSERT_NE(handle(n), TextureSlot::none);
            for (std::uint32_t m = 0; m < n; ++m) EXPECT_NE(handle(n), handle(m));
            EXPECT_EQ(texture_name(handle(n)), "pic" + std::to_string(n)) << "the name relocated against the chunk";
            EXPECT_EQ(texels(handle(n)), texture_of(texels_of(n), 16, 8, 0x0004 | R::picture_source_flag));
        }
    });
}

// The game hands each texture descriptor over with only its flags written:
// the rest, which the slot keeps, would be whatever the stack held.
TEST_F(Pictures, TheDescriptorsOtherFieldsAreZeroWhateverTheStackHeld) {
    run_with_files([&] {
        const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
        for (std::uint32_t b = sp - 0x400; b < sp; ++b) write_u8(b, 0xA5);
        set_up_textures();
        load(file_name);
        for (std::uint32_t n = 0; n < R::picture_count; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(read_bytes(copies_table + TextureDescriptor::copied_size * handle(n), TextureDescriptor::copied_size),
                      Bytes(TextureDescriptor::copied_size, 0));
            EXPECT_EQ(read_bytes(names_table + TextureDescriptor::name_size * handle(n), TextureDescriptor::name_size),
                      Bytes(TextureDescriptor::name_size, 0));
        }
    });
}

using PicturesDeath = Pictures;

// The walk trusted the lengths: a last chunk that claims more than the file
// holds, or a file cut short, read past the file's block.
TEST_F(PicturesDeath, AFileTooShortForItsChunksStopsNamingTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* name : {"menu/short.pic", "menu/cut.pic"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run_with_files([&] {
                    set_up_textures();
                    load(name);
                });
            },
            ::testing::ExitedWithCode(1), std::string("ovl1_func_8009FA68: the picture file \"") + name + "\" is too short");
    }
}

}  // namespace
