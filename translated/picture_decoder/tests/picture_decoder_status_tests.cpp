// Opening damaged and unsupported files: each gives its status code and no
// state, and gives back everything the opening took.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace picture_test {
namespace {

// The segments of a file up to its scan: marker code and the offset of its
// 0xFF.
struct Segment {
    std::uint8_t marker;
    std::size_t at;
    std::size_t length;  // the length field, 0 for SOI
};

// SOI is entered by hand, as it has no length, so index 1 is the first real segment. The walk ends
// with SOS, whose coded data cannot be stepped over by length.
std::vector<Segment> segments(const Bytes& f) {
    std::vector<Segment> out{{0xD8, 0, 0}};
    std::size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF) {
        const std::size_t length = (f[at + 2] << 8) | f[at + 3];
        out.push_back({f[at + 1], at, length});
        if (f[at + 1] == 0xDA) break;
        at += 2 + length;
    }
    return out;
}

std::size_t find(const Bytes& f, std::uint8_t marker, int nth = 0) {
    for (const Segment& s : segments(f)) {
        // nth goes down on a matching marker alone, because && skips the decrement for others: 0
        // finds the first match, 1 the second.
        if (s.marker == marker && nth-- == 0) return s.at;
    }
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// The file is taken by value, so the shared base file stays unchanged.
Bytes insert(Bytes f, std::size_t at, const Bytes& more) {
    f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return f;
}

const Image& base_image() {
    static const Image image = pattern(16, 16, 3, 7);
    return image;
}

// A single 16 x 16 MCU. Most mutations are small changes to a copy of this file, so its layout
// decides the offsets they use.
const Bytes& base() {
    static const Bytes file = cjpeg(base_image(), "-sample 2x2 -quality 80");
    return file;
}

const Bytes& grey_base() {
    static const Bytes file = cjpeg(pattern(16, 16, 1, 8), "-grayscale -quality 80");
    return file;
}

struct Mutation {
    const char* name;
    std::uint32_t status;
    // A function rather than the bytes, so listing the mutations or naming the tests does not run
    // cjpeg; the files are made when the archive is built.
    std::function<Bytes()> make;
    Params params{};
};

Bytes patched(std::function<void(Bytes&)> change) {
    Bytes f = base();
    change(f);
    return f;
}

// The index in this list is the test parameter, and the name serves both as file name and as test
// name. Names must therefore be unique and made of letters, digits and underscores.
const std::vector<Mutation>& mutations() {
    static const std::vector<Mutation> list = [] {
        std::vector<Mutation> m;
        // These helpers are captured by value below, because the functions in the list run long
        // after this initialiser has returned.
        auto app0 = [](Bytes& f) { return find(f, 0xE0); };
        auto sof = [](Bytes& f) { return find(f, 0xC0); };
        auto dht = [](Bytes& f) { return find(f, 0xC4); };
        auto sos = [](Bytes& f) { return find(f, 0xDA); };
        m.push_back({"app0_removed", 3, [=] {
                         Bytes f = base();
                         const std::size_t at = find(f, 0xE0);
                         // Relies on APP0 coming right after SOI, as cjpeg writes it: the marker's
                         // two bytes and the length go, 18 bytes for a length of 16.
                         f.erase(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at + 2 + segments(f)[1].length));
                         return f;
                     }});
        // Offsets in APP0 count from its 0xFF: the identifier starts at 4, the version's low byte
        // is at 10 and the thumbnail's width at 16.
        m.push_back({"identifier", 3, [=] { return patched([&](Bytes& f) { f[app0(f) + 4] = 'j'; }); }});
        m.push_back({"version_102", 4, [=] { return patched([&](Bytes& f) { f[app0(f) + 10] = 2; }); }});
        m.push_back({"progressive", 5, [] { return cjpeg(base_image(), "-progressive -quality 80"); }});
        // The marker alone changes; the segment's contents remain those of a baseline frame.
        m.push_back({"sof9", 5, [=] { return patched([&](Bytes& f) { f[sof(f) + 1] = 0xC9; }); }});
        m.push_back({"thumbnail", 7, [=] { return patched([&](Bytes& f) { f[app0(f) + 16] = 1; }); }});
        // The length's low byte goes from 16 to 17 here and to 15 in the next entry, while the
        // bytes that follow stay put.
        m.push_back({"app0_longer", 8, [=] { return patched([&](Bytes& f) { f[app0(f) + 3] += 1; }); }});
        m.push_back({"app0_shorter", 8, [=] { return patched([&](Bytes& f) { f[app0(f) + 3] -= 1; }); }});
        // The high half of this byte is the precision of the values, so 0x10 announces 16-bit ones
        // for table 0.
        m.push_back({"dqt_pq1", 9, [=] { return patched([&](Bytes& f) { f[find(f, 0xDB) + 4] = 0x10; }); }});
        // In SOF the precision is at 4, the component count at 9, and each component takes three
        // bytes from 10 on: id, sampling, quantisation table.
        m.push_back({"precision12", 10, [=] { return patched([&](Bytes& f) { f[sof(f) + 4] = 12; }); }});
        m.push_back({"restart", 11, [] { return cjpeg(base_image(), "-sample 2x2 -quality 80 -restart 1"); }});
        m.push_back({"app1", 11, [=] {
                         const Bytes f = base();
                         return insert(f, find(f, 0xDB), {0xFF, 0xE1, 0x00, 0x04, 0x00, 0x00});
                     }});
        m.push_back({"second_app0", 11, [=] {
                         const Bytes f = base();
                         const std::size_t at = find(f, 0xE0);
                         return insert(f, find(f, 0xDB), Bytes(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at + 18)));
                     }});
        m.push_back({"nf2", 12, [=] { return patched([&](Bytes& f) { f[sof(f) + 9] = 2; }); }});
        m.push_back({"frame_ids_012", 19, [=] {
                         return patched([&](Bytes& f) {
                             // The ids at 10, 13 and 16 become 0, 1 and 2; the scan header still
                             // names the old ones.
                             for (int c = 0; c < 3; ++c) f[sof(f) + 10 + 3 * c] = static_cast<std::uint8_t>(c);
                         });
                     }});
        m.push_back({"dht_class2", 13, [=] { return patched([&](Bytes& f) { f[dht(f) + 4] = 0x20; }); }});
        m.push_back({"counts_over_256", 16, [=] {
                         return patched([&](Bytes& f) {
                             // The counts for lengths 15 and 16, the last two of the sixteen,
                             // together claim 400 symbols where a byte can tell apart 256.
                             f[dht(f) + 5 + 14] = 200;
                             f[dht(f) + 5 + 15] = 200;
                         });
                     }});
        // A grey file defines tables 0 alone.
        m.push_back({"undefined_table_1", 15, [=] {
                         Bytes f = grey_base();
                         // The byte names a DC table and an AC table, here number 1 for both.
                         f[sos(f) + 6] = 0x11;
                         return f;
                     }});
        m.push_back({"sampling_4x4", 17, [=] { return patched([&](Bytes& f) { f[sof(f) + 11] = 0x44; }); }});
        m.push_back({"scan_ids", 14, [=] { return patched([&](Bytes& f) { f[sos(f) + 5] = 2; }); }});
        // The segment ends at sos + 2 + length and its last three bytes are scan start, scan end
        // and approximation. The end, normally 63, is thus two bytes before that, at sos + 12 for
        // length 12.
        m.push_back({"scan_end_62", 14, [=] { return patched([&](Bytes& f) { f[sos(f) + 2 + (f[sos(f) + 3]) - 2] = 62; }); }});
        // Damaged files: each read is bounded by the file.
        m.push_back({"length_overruns", 3, [=] {
                         return patched([&](Bytes& f) {
                             // The high byte makes the length at least 0x7F00 = 32512, far more
                             // than this small file holds.
                             f[find(f, 0xDB) + 2] = 0x7F;
                         });
                     }});
        m.push_back({"no_sos", 3, [=] { return Bytes(base().begin(), base().begin() + static_cast<std::ptrdiff_t>(find(base(), 0xDA))); }});
        m.push_back({"quant_selector_5", 9, [=] { return patched([&](Bytes& f) { f[sof(f) + 12] = 5; }); }});
        // One byte less than the table needs: the last of its 64 values would lie outside the
        // segment.
        m.push_back({"dqt_short", 9, [=] { return patched([&](Bytes& f) { f[find(f, 0xDB) + 3] -= 1; }); }});
        m.push_back({"dht_short", 13, [=] { return patched([&](Bytes& f) { f[dht(f) + 3] -= 1; }); }});
        m.push_back({"empty", 1, [] { return Bytes{}; }});
        Params big;
        // 64 x 33 = 2112 pixels, one row more than the 2048 allowed. From here on the file is
        // sound and the parameters cause the refusal.
        big.tile_width = 64;
        big.tile_height = 33;
        m.push_back({"tile_over_2048", 18, [] { return base(); }, big});
        Params dithered = big;
        dithered.flags = 0x50;
        dithered.format = JpegDecoderParams::format_rgb16;
        m.push_back({"dithered_tile_over_2048", 18, [] { return base(); }, dithered});
        Params option;
        option.heap_option = 2;
        m.push_back({"heap_option_2", 18, [] { return base(); }, option});
        Params format;
        format.format = 6;
        m.push_back({"format_6", 22, [] { return base(); }, format});
        return m;
    }();
    return list;
}

class Statuses : public PictureTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files{{"pics/base.jpg", base()}};
        // Each test's archive holds all the files, so a test differs from its neighbours in the
        // one it opens.
        for (const Mutation& m : mutations()) files.push_back({std::string("pics/") + m.name + ".jpg", m.make()});
        return files;
    }
};

TEST_P(Statuses, GiveTheirCodeNoStateAndTakeNothing) {
    const Mutation& m = mutations()[GetParam()];
    run_with_files([&] {
        // The base file opens: the mutation alone makes the failure.
        const Opened good = open("pics/base.jpg", Params{});
        ASSERT_EQ(good.status, 0u);
        release(good.state);
        // Taken after the good file was opened and released, so the comparison covers the failed
        // opening alone.
        const translated::testing::HeapUse before = heap();
        const Opened o = open(std::string("pics/") + m.name + ".jpg", m.params);
        EXPECT_EQ(o.status, m.status) << m.name;
        EXPECT_EQ(o.state, 0u);
        EXPECT_EQ(heap(), before) << m.name << ": the failed opening kept blocks";
    });
}

// The end of Range is exclusive: 0 to 30.
INSTANTIATE_TEST_SUITE_P(Mutations, Statuses, ::testing::Range<std::size_t>(0, 31),
                         [](const ::testing::TestParamInfo<std::size_t>& i) { return std::string(mutations()[i.param].name); });

// Ties the literal in Range to the list. With a longer list the added mutations would not run;
// with a shorter one an index would pass its end.
TEST(StatusTable, HoldsEveryMutation) { EXPECT_EQ(mutations().size(), 31u); }

// pictures() is not overridden, so the archive holds nothing but the fixture's placeholder.
class MissingFiles : public PictureTest {};

TEST_F(MissingFiles, GiveStatusOne) {
    run_with_files([&] {
        const translated::testing::HeapUse before = heap();
        const Opened o = open("pics/nothere.jpg", Params{});
        EXPECT_EQ(o.status, 1u);
        EXPECT_EQ(o.state, 0u);
        EXPECT_EQ(heap(), before);
    });
}

class FullHeap : public PictureTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return {{"pics/base.jpg", base()}}; }
};

TEST_F(FullHeap, RefusingTheStateGivesStatusSix) {
    run_with_files([&] {
        // Room for the state alone, then for nothing: either way 6, and the
        // heap as it was.
        const std::uint32_t room = call_v0(func_800020C0, {JpegDecoderState::size + 64, 0});
        std::vector<std::uint32_t> taken;
        for (;;) {
            const std::uint32_t largest = call_v0(func_80002A48, {});
            // Each round asks for 32 bytes less than the largest free block, until none of 64
            // bytes is left or a request is refused.
            if (largest < 64) break;
            const std::uint32_t block = call_v0(func_800020C0, {largest - 32, 0});
            if (block == 0) break;
            taken.push_back(block);
        }
        call_v0(func_8000227C, {room});
        translated::testing::HeapUse before = heap();
        // The state fits in the gap but what is needed after it does not, so the opening has to
        // give the state back.
        const Opened some = open("pics/base.jpg", Params{});
        EXPECT_EQ(some.status, 6u);
        EXPECT_EQ(some.state, 0u);
        EXPECT_EQ(heap(), before);
        // The gap is closed again, so now the state itself is refused. The heap has changed, hence
        // the new measurement before the second attempt.
        taken.push_back(call_v0(func_800020C0, {JpegDecoderState::size + 64, 0}));
        before = heap();
        const Opened o = open("pics/base.jpg", Params{});
        EXPECT_EQ(o.status, 6u);
        EXPECT_EQ(o.state, 0u);
        EXPECT_EQ(heap(), before);
        for (std::uint32_t b : taken) call_v0(func_8000227C, {b});
        // With room again the same file opens.
        const Opened again = open("pics/base.jpg", Params{});
        EXPECT_EQ(again.status, 0u);
        release(again.state);
    });
}

}  // namespace
}  // namespace picture_test
