// Damaged texture, bank, strip and frame files, as mods may bring them:
// offsets past the end of the file, chunks cut short, strips the file does
// not hold stop with one line naming the routine and the file, never a
// host fault; a chunk length that jumps past the end ends the count there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "texture_files/tests/texture_files_fixture.h"

using namespace texture_files_test;

namespace {

// Stores v most significant byte first, the order the console reads: 0x10000 becomes 00 01 00 00.
// The index is not checked, so at + 3 must lie inside b.
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
// Offsets come from the writer's manifest, so the damage lands on the intended chunk. Here start
// is where a chunk's length word sits and header is where its image header begins.
std::uint32_t chunk(const char* file, int i, const char* field) {
    return game_files()[file]["chunks"][i][field].get<std::uint32_t>();
}

struct Damage {
    const char* name;
    const char* source;  // the writer's file it damages
    std::function<void(Bytes&)> damage;
    // What the test calls on the damaged file at "tex/bad".
    enum Call { single, env, bank, strips, frames } call;
    // A regular expression searched for in the child's output, hence the escaped brackets; where a
    // message ends at 0x, the address that follows is left open.
    const char* message;
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class Damaged : public TextureFilesTest, public ::testing::WithParamInterface<Damage> {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        Bytes b = game_file(GetParam().source);
        GetParam().damage(b);
        return {{"tex/bad", b}};
    }
    void load() {
        const std::uint32_t bad = name(0, "tex/bad");
        switch (GetParam().call) {
        case Damage::single: call_v0(func_8004CCD8, {bad, 0, 0}); break;
        case Damage::env: call_v0(func_8004BBF8, {bad}); break;
        case Damage::bank: call_v0(func_8004C6F0, {bad, 0, 0, 0, 0}); break;
        case Damage::strips:
            set_args({bad, name(1, "s"), 16, array, 10, 0});
            call(func_8004C9D8);
            break;
        // The table and the texture from anim.tex have to load first, so that the exit comes from
        // func_8004BFC0. Each name has a slot of its own; reusing slot 0 would overwrite the path
        // that bad points to.
        case Damage::frames:
            call_v0(func_8004C218, {2});
            call_v0(func_8004CCD8, {file("anim.tex", 2), 0, 0});
            call_v0(func_8004BFC0, {name(3, "anim"), bad});
            break;
        }
    }
};

// The load runs in a child process that has to leave with exit code 1; a crash by signal fails the
// test even if the line was printed. EXPECT_EXIT matches stderr alone, so stdout is sent there
// first.
TEST_P(Damaged, StopsWithOneLineNamingTheRoutineAndTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                load();
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// Image offsets count from the header at byte 4. The name offset 0xFFFFFFF0 wraps when added to a
// base: 0x80533000 gives 0x80532FF0, below the file. In the nameless case load() passes no name
// either, so none is left to use. The bank cut to start + 46 keeps 30 bytes ahead of a 16-byte end
// record: enough to count a chunk, too few for its header. A claimed height of 200 gives 200 / 16
// = 12 strips, limited to 10 (0x0A), and those 160 rows outrun the picture's 90.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        Damage{"pixels_past_the_end", "single.tex", [](Bytes& b) { put_u32(b, 4, 0x10000); }, Damage::single,
               "\\[aesk\\] func_8004CCD8: file \"tex/bad\": an image offset past the end of the file: 0x00010000"},
        Damage{"name_past_the_end", "env.tex", [](Bytes& b) { put_u32(b, 4 + 0x24, 0xFFFFFFF0u); }, Damage::env,
               "\\[aesk\\] func_8004BBF8: file \"tex/bad\": an image offset past the end of the file: 0xFFFFFFF0"},
        Damage{"shorter_than_a_header", "single.tex", [](Bytes& b) { b.resize(20); }, Damage::single,
               "\\[aesk\\] func_8004CCD8: file \"tex/bad\": an image header past the end of the file, at 0x"},
        Damage{"single_image_without_a_name", "single.tex", [](Bytes& b) { put_u32(b, 4 + 0x24, 0); }, Damage::single,
               "\\[aesk\\] func_8004CCD8: file \"tex/bad\": an image without a name, header at 0x"},
        Damage{"chunk_cut_short", "bank3.tex",
               [](Bytes& b) { b.resize(chunk("bank3.tex", 2, "start") + 30 + 16); }, Damage::bank,
               "\\[aesk\\] func_8004C6F0: file \"tex/bad\": a chunk whose image header runs past the end of the file, at offset 0x00000094"},
        Damage{"chunk_offset_past_the_end", "bank3.tex",
               [](Bytes& b) { put_u32(b, chunk("bank3.tex", 1, "header"), 0x1000); }, Damage::bank,
               "\\[aesk\\] func_8004C6F0: file \"tex/bad\": an image offset past the end of the file: 0x00001000"},
        Damage{"strips_past_the_end", "strip.tex", [](Bytes& b) { b[4 + 0x2A] = 0, b[4 + 0x2B] = 200; }, Damage::strips,
               "\\[aesk\\] func_8004C9D8: file \"tex/bad\": strips past the end of the file, strips 0x0000000A"},
        Damage{"strip_name_at_the_end", "strip.tex",
               [](Bytes& b) {
                   // The image's name moved to the last byte: no room for "s-0".
                   put_u32(b, 4 + 0x24, static_cast<std::uint32_t>(b.size()) - 1 - 4);
                   // The name itself then ends inside the file, which leaves the built strip name
                   // as the part that does not fit: with its terminator it takes 4 bytes where 1
                   // remains.
                   b.back() = 0;
               },
               Damage::strips, "\\[aesk\\] func_8004C9D8: file \"tex/bad\": an image name too near the end of the file"},
        Damage{"frame_offset_past_the_end", "frames.tex",
               [](Bytes& b) { put_u32(b, chunk("frames.tex", 3, "header"), 0x20000); }, Damage::frames,
               "\\[aesk\\] func_8004BFC0: file \"tex/bad\": an image offset past the end of the file, making 0x"},
        Damage{"frame_chunk_cut_short", "frames.tex",
               [](Bytes& b) { b.resize(chunk("frames.tex", 1, "start") + 40); }, Damage::frames,
               "\\[aesk\\] func_8004BFC0: file \"tex/bad\": a chunk whose image header runs past the end of the file"}));

class LongJump : public TextureFilesTest {
protected:
    std::vector<system_test::FixtureFile> extra_files() override {
        Bytes b = game_file("bank3.tex");
        // The second chunk's length jumps far past the end, wrapping a 32-bit offset back into the file.
        put_u32(b, chunk("bank3.tex", 1, "start"), 0xFFFFFFF0u);
        Bytes frames = game_file("frames.tex");
        // Still positive as a signed word, unlike 0xFFFFFFF0, which read as signed is -16 and
        // would step backwards.
        put_u32(frames, chunk("frames.tex", 2, "start"), 0x7FFFFFF0u);
        return {{"tex/jump", b}, {"tex/jump_frames", frames}};
    }
};

// A chunk whose own header is intact still counts when its length is bad; the walk stops after it.
// Damage in chunk 1 of bank3.tex leaves images 0 and 1, damage in chunk 2 of frames.tex leaves
// frames 0 to 2.
TEST_F(LongJump, AChunkLengthPastTheEndEndsTheCountThere) {
    std::vector<std::uint32_t> got;
    std::uint32_t frames = 0;
    run([&] {
        start();
        const std::uint32_t out = call_v0(func_8004C6F0, {name(0, "tex/jump"), 0, 0, 0, 0});
        got = u16s(out, 3);
        call_v0(func_8004C218, {1});
        call_v0(func_8004CCD8, {file("anim.tex", 2), 0, 0});
        call_v0(func_8004BFC0, {name(3, "anim"), name(4, "tex/jump_frames")});
        frames = read_u16(read_u32(texture_animations) + TextureAnimation::frame_count);
    });
    EXPECT_NE(got[0], 0xFFFFu);
    EXPECT_NE(got[1], 0xFFFFu);
    EXPECT_EQ(got[2], 0xFFFFu) << "two chunks, then the end mark";
    EXPECT_EQ(frames, 3u);
}

}  // namespace
