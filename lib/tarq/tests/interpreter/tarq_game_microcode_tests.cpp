// The game's own microcode on hand-built block-linked lists: how the walk
// follows blocks, calls and returns, the command decoding, the data-memory
// writes and the state commands; the fixed-point transform against an exact
// model in Python; triangles, quads, sprites and rectangles with their
// anchoring; and the snapshot files of captured tasks.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "families/game_microcode.h"
#include "tarq/graphics_snapshot.h"
#include "aesk_testing/tarq/tarq_rsp_fixture.h"

using namespace Tarq;
using namespace Tarq::GBICustom;

namespace tarq_test {
namespace {

// The text block at TextAddress holds 0x100 bytes of a made-up pattern. The microcode is found by
// hashing what lies at these two addresses, so registerOnce() has to build the same bytes.
constexpr std::uint32_t TextAddress = 0xF0000, DataAddress = 0xF8000;
// A matrix takes 64 bytes, so the modelview at 0x20040 starts exactly where the projection at
// 0x20000 ends. Vertices start at 0x21000, 8 bytes apart.
constexpr std::uint32_t ProjectionAddress = 0x20000, ModelViewAddress = 0x20040, VertexAddress = 0x21000,
                        ColorAddress = 0x22000;
// The data segment starts with this tag (its clip ratio 2 at 0x006); the
// rest is each test's own.
constexpr std::uint32_t Tag0 = 0x4145534B, Tag1 = 0x5A5A0002;

// Global because the handler below is a plain function in a table and cannot carry a pointer to
// the fixture. The constructor empties it; a test that runs several tasks has to empty it between
// them, or it sees the earlier values too.
std::vector<std::uint32_t> marks;
// Records the second word of the command, so a test reads off which commands ran and in what order
// by giving each one its own number.
void mark(State &, const std::uint8_t *&cursor) { marks.push_back(readWord(cursor, 1)); }
// A display-list command that reaches `mark` (set environment colour).
constexpr std::uint32_t Mark = 0xFB000000;
// End is 0xB8 with bit 23 clear. The same top byte with bit 23 set is a different command, as the
// decoding test checks.
constexpr std::uint32_t End = 0xB8000000, NextBlock = 0xB5000000, Call = 0x06000000, Branch = 0x07000000;

// Holds a position only. Records in RDRAM are 8 bytes apart, and the last two bytes of each are
// never written by the fixture.
struct ObjectVertex {
    std::int16_t x, y, z;
};

// The constructor lays out a text and a data segment in RDRAM, registers their hashes and loads
// the microcode from them. A test then changes the data segment, builds its blocks and calls
// task(), which loads the segment again before it walks the list; results are read from custom(),
// rsp and the workload afterwards.
class GameMicrocode : public RSPFixture {
public:
    GameMicrocode() {
        marks.clear();
        // The multiplication wraps in 32 bits. registerOnce() repeats this loop, and both must
        // change together: a single differing byte gives another hash, and the microcode is no
        // longer found.
        for (std::uint32_t a = 0; a < 0x100; a += 4) {
            rdram.word(TextAddress + a, 0x9E3779B9u * (a + 1));
        }
        rdram.word(DataAddress, Tag0);
        rdram.word(DataAddress + 4, Tag1);
        // Has to come before the first load, which looks the segments up in the database by their
        // hashes.
        registerOnce();
        // Move-memory index 0 writes the viewport, 2 the texture scales, 4
        // lands at 0x12C; move-word index 0 is relative to 0x100.
        data16(0x46, 0x120);
        // The index counts bytes from 0x46: index 2 reads its target address at 0x48 and index 4
        // at 0x4A. So a move-memory command 0x03040000 writes to 0x12C, inside the viewport's 16
        // bytes from 0x120.
        data16(0x48, 0x140);
        data16(0x4A, 0x12C);
        // A move-word adds its offset to this base. 0xBC001C00 carries offset 0x1C in bits 8 to 23
        // and therefore writes at 0x100 + 0x1C = 0x11C.
        data16(0xC6, 0x100);
        data16(0x13E, 0xFFFF);
        data16(0x062, 0x8000);
        data16(0x066, 0x8000);
        interpreter.loadUCodeGBI(TextAddress, DataAddress, true);
        // A constructor cannot end the test with a fatal assertion, so a failed lookup is passed
        // over here and the selection test reports it. The type is checked too, because custom()
        // casts the family state without any check.
        if (interpreter.currentGBI != nullptr && interpreter.currentGBI->type == 12) {
            // The table is indexed by the top byte less 0xC0: 0xFB - 0xC0 = 0x3B. The entry is set
            // once and stays in place through the reloads in task().
            custom().rdpTable[0x3B] = mark;
        }
    }

    // The database outlives each fixture object, and googletest makes a new fixture for every
    // test, so the flag keeps the same segments from being added again. The image is built with
    // the same word writer as the tests' RDRAM, which gives the hash the same byte order.
    static void registerOnce() {
        // Static because the database is given the address of this descriptor and uses it long
        // after this call has returned.
        static const GBIDescriptor game{"Game microcode (test)", 12, 0, 0};
        static bool registered = false;
        if (registered) {
            return;
        }
        registered = true;
        dlasm::Rdram image(0x200);
        for (std::uint32_t a = 0; a < 0x100; a += 4) {
            image.word(a, 0x9E3779B9u * (a + 1));
        }
        image.word(0x100, Tag0);
        image.word(0x104, Tag1);
        // The lengths are part of the match: 0x100 bytes of text, and only the first 8 bytes of
        // data, which are the two tag words.
        GBIDatabase::addTextSegment({0x100, XXH3_64bits(image.at(0), 0x100), {&game}});
        GBIDatabase::addDataSegment({8, XXH3_64bits(image.at(0x100), 8), {&game}});
    }

    // Valid only while the loaded microcode is the registered one of type 12; with no microcode
    // loaded it would dereference a null pointer.
    CustomUcodeState &custom() { return *static_cast<CustomUcodeState *>(interpreter.currentGBI->familyState.get()); }
    // Writes the data segment in RDRAM, not the live data memory. The value counts from the next
    // load on; to change live memory, go through custom() after the load.
    void data16(std::uint32_t dmem, std::uint16_t v) { rdram.half(DataAddress + dmem, v); }

    // One graphics task as the render context runs it.
    void task(std::uint32_t list = ListAddress) {
        // The reset comes first so that nothing of an earlier task is left in the RSP. The load
        // then refills the lower half of data memory from the segment, while the upper half keeps
        // its contents from task to task.
        rsp.reset();
        interpreter.loadUCodeGBI(TextAddress, DataAddress, true);
        walkList(list);
    }
    // A block: its link word, then commands from its first slot.
    dlasm::Assembler block(std::uint32_t address, std::uint32_t link) {
        // The link takes the first word of the block's 8-byte header, and the second word is left
        // as it was. The caller ends the commands itself with End, NextBlock or a jump.
        rdram.word(address, link);
        return dlasm::Assembler(rdram, address + 8);
    }
    // A block has 32 slots. Slot 0 is at block + 8 and the last, slot 31, at block + 0x100, so the
    // block ends at block + 0x108.
    static std::uint32_t slot(std::uint32_t block, std::uint32_t index) { return block + 8 + 8 * index; }

    // The viewport through move-memory index 0.
    static void viewport(dlasm::Assembler &dl, std::int16_t sx, std::int16_t sy, std::int16_t tx, std::int16_t ty) {
        // Six words, three slots in all: the command and 16 bytes of data, with scales and
        // translations in quarter pixels. The casts through 16 bits matter for negative values:
        // -480 has to become 0xFE20, because its sign extension would overwrite the x scale in the
        // upper half.
        dl.words({0x03000000, 0, std::uint32_t(std::uint16_t(sx)) << 16 | std::uint16_t(sy), 0x01FF0000,
                  std::uint32_t(std::uint16_t(tx)) << 16 | std::uint16_t(ty), 0x01FF0000});
    }
    // 16.16 matrix in the console's split layout.
    void writeFixed(std::uint32_t address, const std::array<std::int32_t, 16> &m) {
        // The 16 integer halves fill the first 32 bytes and the 16 fractions the next 32. For 1.5,
        // which is 0x18000, element e gets 1 at 2e and 0x8000 at 32 + 2e.
        for (int e = 0; e < 16; e++) {
            rdram.half(address + 2 * e, std::uint16_t(std::uint32_t(m[e]) >> 16));
            rdram.half(address + 32 + 2 * e, std::uint16_t(m[e]));
        }
    }
    // The arguments are raw 16.16 values: 0x10000 is 1 and 0x200 is 1/128.
    static std::array<std::int32_t, 16> diagonal(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w) {
        return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, w};
    }
    void writeObjectVertices(const std::vector<ObjectVertex> &v, std::uint32_t address = VertexAddress) {
        for (std::size_t i = 0; i < v.size(); i++) {
            rdram.half(address + 8 * std::uint32_t(i), std::uint16_t(v[i].x));
            rdram.half(address + 8 * std::uint32_t(i) + 2, std::uint16_t(v[i].y));
            rdram.half(address + 8 * std::uint32_t(i) + 4, std::uint16_t(v[i].z));
        }
    }
    static void loadVertices(dlasm::Assembler &dl, std::uint32_t count, std::uint32_t address = VertexAddress) {
        // The count goes in from bit 10, and the length in bytes less 8 goes in bits 3 to 9, so
        // the two never overlap. Four vertices give 0x1000 and 0x18, which makes the word
        // 0x04001018.
        dl.command(0x04000000 | count << 10 | ((8 * count - 8) & 0x3F8), address);
    }
    // A 320-wide (or `width`) screen: object units / 128 are NDC through
    // the projection, the viewport spans the colour image.
    void screen(dlasm::Assembler &dl, std::uint16_t width, std::int32_t w = 0x10000,
                std::array<std::int32_t, 16> projection = {}) {
        // Set directly on the RDP while the list is still being built, so it is in place before
        // the first command runs and has to outlast the reset in task().
        state.rdp->setColorImage(0, 2, width, 0x100000 - 0x40000);
        // An array of zeros stands for no projection given, so a projection of zeros cannot be
        // asked for here. The default scale 0x200 is 1/128, which puts object x = 128 on the right
        // edge of the screen.
        if (projection == std::array<std::int32_t, 16>{}) {
            projection = diagonal(0x200, 0x200, 0x200, w);
        }
        writeFixed(ProjectionAddress, projection);
        writeFixed(ModelViewAddress, diagonal(0x10000, 0x10000, 0x10000, 0x10000));
        // In quarter pixels: 2 x 320 = 640 is 160 pixels, half the width, used as both scale and
        // centre. The height is fixed at 240 pixels, since 480 is 120 pixels each way.
        viewport(dl, std::int16_t(2 * width), 480, std::int16_t(2 * width), 480);
        // The projection has to be loaded first. The modelview command is the one that multiplies
        // the two matrices, and in the other order it would use whatever projection was there
        // before.
        dl.command(0x01010000, ProjectionAddress);
        dl.command(0x01000000, ModelViewAddress);
    }
    // Colour table entries of 4 bytes from `colors`.
    void colorTable(dlasm::Assembler &dl, const std::vector<std::uint32_t> &colors) {
        for (std::size_t i = 0; i < colors.size(); i++) {
            rdram.word(ColorAddress + 4 * std::uint32_t(i), colors[i]);
        }
        // The length is given in bytes less 8 with its low three bits dropped, so pass an even
        // number of colours, two at least. Four colours give 16 - 8 = 8; a single one would wrap
        // below zero.
        dl.command(0x02000000 | ((4 * std::uint32_t(colors.size()) - 8) & 0xFF8), ColorAddress);
    }
    // Translates vertex records, as the commands number them, into the workload's own vertex
    // indices, as the face list holds them. Call it after task(), because the vertex load in the
    // list assigns these indices.
    std::vector<std::uint32_t> slots(std::initializer_list<std::uint32_t> s) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t v : s) {
            out.push_back(rsp.vertexIndices[v]);
        }
        return out;
    }
    // Three entries to a triangle. The list keeps growing from task to task, so tests that count
    // faces over several tasks clear it first.
    std::vector<std::uint32_t> &faces() { return workload().drawData.srcFaceIndices; }
    // Triangle commands hold five times the record number in each byte: vertices 0, 1 and 2 give
    // 0x00050A.
    static std::uint32_t tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return (5 * a) << 16 | (5 * b) << 8 | 5 * c;
    }
};

// The checks of the data memory compare values the constructor put in the segment with what the
// load brought in, so a load that finds the microcode but skips its reset fails as well.
TEST_F(GameMicrocode, SelectedFromItsSegmentsWithItsOwnInstructionSet) {
    ASSERT_NE(interpreter.currentGBI, nullptr);
    EXPECT_EQ(interpreter.currentGBI->type, 12u);
    EXPECT_EQ(interpreter.currentGBI->constants.at(G_CULL_BACK), 0x2000u);
    EXPECT_EQ(interpreter.currentGBI->constants.at(G_MTX_LOAD), 0x2u);
    // The reset ran on the task load: the data segment's first half and the
    // fixed mode values.
    EXPECT_EQ(custom().u32(0), Tag0);
    EXPECT_EQ(custom().u16(0x46), 0x120u);
    EXPECT_EQ(custom().u32(Dmem::OtherModeH), 0x2F000000u);
    EXPECT_EQ(custom().u16(Dmem::FogMax), 0x00FFu);
    EXPECT_EQ(state.rdp->customMicrocodeRects, 1);
}

TEST_F(GameMicrocode, WalkFollowsLinksCallsAndReturns) {
    // The build functions are lambdas without captures, since only those convert to a function
    // pointer. That is why the fixture is passed in as an argument.
    struct Case {
        const char *name;
        void (*build)(GameMicrocode &);
        std::vector<std::uint32_t> marks;
    };
    const Case cases[] = {
        {"an end on an empty stack ends the walk",
         [](GameMicrocode &t) { t.block(ListAddress, 0).command(Mark, 1).command(End, 0).command(Mark, 2); },
         {1}},
        {"a call resumes after the call",
         [](GameMicrocode &t) {
             // The end in the called block takes the return address off the stack, so the walk
             // goes on at mark 3. The second end finds the stack empty and stops.
             t.block(ListAddress, 0).command(Call, 0x3000).command(Mark, 3).command(End, 0);
             t.block(0x3000, 0).command(Mark, 1).command(Mark, 2).command(End, 0);
         },
         {1, 2, 3}},
        {"a call in the last slot resumes in the linked block",
         [](GameMicrocode &t) {
             dlasm::Assembler a = t.block(ListAddress, 0x2000);
             // The call sits in the last slot, so the address after it lies past the block. The
             // return must not read there but go on through the link to 0x2000.
             a.at(slot(ListAddress, 31)).command(Call, 0x3000);
             t.block(0x2000, 0).command(Mark, 4).command(End, 0);
             t.block(0x3000, 0).command(Mark, 1).command(End, 0);
         },
         {1, 4}},
        {"a call made in a linked block returns there",
         [](GameMicrocode &t) {
             // The called list moves on to another block before it ends. The return still has to
             // reach mark 3 in the block at 0x2000, and not a place worked out from the block the
             // end was found in.
             t.block(ListAddress, 0x2000).command(NextBlock, 0);
             t.block(0x2000, 0).command(Mark, 1).command(Call, 0x3000).command(Mark, 3).command(End, 0);
             t.block(0x3000, 0x4000).command(Mark, 2).command(NextBlock, 0);
             t.block(0x4000, 0).command(End, 0);
         },
         {1, 2, 3}},
        {"the last slot runs, then the linked block's first command",
         [](GameMicrocode &t) {
             dlasm::Assembler a = t.block(ListAddress, 0x2000);
             a.at(slot(ListAddress, 31)).command(Mark, 1);
             t.block(0x2000, 0).command(Mark, 2).command(End, 0);
         },
         {1, 2}},
        {"a next-block command jumps from any slot at once",
         [](GameMicrocode &t) {
             // Mark 99 is there to be skipped. It shows up in the result if the command waits for
             // the end of its block before it jumps.
             t.block(ListAddress, 0x2000).command(Mark, 1).command(NextBlock, 0).command(Mark, 99);
             t.block(0x2000, 0).command(Mark, 2).command(End, 0);
         },
         {1, 2}},
        {"a branch pushes nothing",
         [](GameMicrocode &t) {
             // The end in the branched-to block finds nothing to return to and stops the walk, so
             // mark 99 is never reached. Had the branch pushed an address as a call does, 99 would
             // follow 1.
             t.block(ListAddress, 0).command(Branch, 0x3000).command(Mark, 99);
             t.block(0x3000, 0).command(Mark, 1).command(End, 0);
         },
         {1}},
        {"a move-memory whose data ends at the block end links",
         [](GameMicrocode &t) {
             dlasm::Assembler a = t.block(ListAddress, 0x2000);
             // The command is 24 bytes long and fills slots 29, 30 and 31, so it ends exactly at
             // the block's end and the walk has to take the link.
             a.at(slot(ListAddress, 29)).words({0x03040000, 0, 0, 0, 0, 0});
             t.block(0x2000, 0).command(Mark, 5).command(End, 0);
         },
         {5}},
        {"a longer command that ends short of the block end does not link",
         [](GameMicrocode &t) {
             dlasm::Assembler a = t.block(ListAddress, 0x2000);
             // One slot earlier the same command ends in front of slot 31. The end there is read
             // as the next command and stops the walk, so mark 5 in the linked block is not
             // reached.
             a.at(slot(ListAddress, 28)).words({0x03040000, 0, 0, 0, 0, 0}).command(End, 0);
             t.block(0x2000, 0).command(Mark, 5).command(End, 0);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share their addresses, so commands of an earlier case would otherwise still
        // fill the slots a case leaves empty. The walk passes over zero words without a mark,
        // which is how it gets from slot 0 to slot 29 or 31.
        rdram.load(ListAddress, std::vector<std::uint8_t>(0x4000).data(), 0x4000);
        c.build(*this);
        marks.clear();
        task();
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(GameMicrocode, CommandWordsDecodeByTheirLowAndHighForms) {
    struct Case {
        std::uint32_t w0, w1, w2;
        std::uint32_t otherModeL;
        std::vector<std::uint32_t> marks;
    };
    const Case cases[] = {
        // Bit 23 set: the top byte 0xB8 selects set-other-mode-L, not end.
        {0xB8800000, 0x00000C00, Mark, 0x00000C00, {7, 8}},
        // Low form of the same command.
        {0x0E000000, 0x00000030, Mark, 0x00000030, {7, 8}},
        // 0xB2 with bit 23 clear runs nothing; its second word is a command.
        {0xB2000000, 0x12345678, Mark, 0, {7, 8}},
        // 0xB2 with bit 23 set is the 16-byte L-bits command.
        {0xB2800000, 0x00000300, 0xFFFFFFFF, 0x00000300, {8}},
        // Words 0x15-0x3F and 0x40-0xB1 run nothing.
        {0x15000000, 0, Mark, 0, {7, 8}},
        {0x80000000, 0, Mark, 0, {7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w0);
        // The third and fourth words show how long the tested command is. After a command of 8
        // bytes they run as a mark of 7; a command of 16 bytes takes them as its own data and only
        // 8 is recorded, as with 0xB2800000.
        block(ListAddress, 0).words({c.w0, c.w1, c.w2, 7}).command(Mark, 8).command(End, 0);
        marks.clear();
        task();
        EXPECT_EQ(custom().u32(Dmem::OtherModeL), c.otherModeL);
        // Where a mode is expected to stay zero only the copy in data memory is compared, and the
        // RSP's own value is left out.
        if (c.otherModeL != 0) {
            EXPECT_EQ(rsp.otherMode().l, c.otherModeL) << "the modes are sent as they change";
        }
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(GameMicrocode, DataMemoryWritesAndTheOriginMode) {
    struct Case {
        const char *name;
        std::vector<std::uint32_t> words;
        std::uint32_t dmem;
        std::vector<std::uint8_t> expected;
        std::uint16_t origin;
    };
    // The viewport lies at 0x120 to 0x12F. A word at 0x11C ends at 0x11F and misses it; one at
    // 0x11D ends at 0x120 and sets the origin mode back to 2048. In the third case 0x0EFE + 0x100
    // = 0xFFE, so only two bytes fit before the end of data memory.
    const Case cases[] = {
        {"a word just below the viewport keeps the origin", {0xBC001C00, 0xA1B2C3D4}, 0x11C, {0xA1, 0xB2, 0xC3, 0xD4},
         0},
        {"a word reaching into it resets it", {0xBC001D00, 0xA1B2C3D4}, 0x11D, {0xA1, 0xB2, 0xC3, 0xD4}, 2048},
        {"a word wraps at the end of data memory", {0x0B0EFE00, 0x01020304}, 0xFFE, {0x01, 0x02}, 0},
        {"a move-memory stops at the 16-byte boundary",
         {0x03040000, 0, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00},
         0x12C,
         {0x11, 0x22, 0x33, 0x44, 0x00, 0x00},
         2048},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the four bytes behind the viewport. The move-memory to 0x12C may write only up to
        // 0x12F, so its bytes 0x55 and 0x66 would show at 0x130 and 0x131 if it went on.
        data16(0x130, 0);
        data16(0x132, 0);
        dlasm::Assembler dl = block(ListAddress, 0);
        dl.words(c.words).command(End, 0);
        // These are the steps of task() written out, because the origin mode and the word at 0xFFC
        // have to be set between the load and the walk. The load would undo the mode, and it
        // leaves 0xFFC in the upper half alone, so the previous case's bytes have to be cleared
        // there by hand.
        rsp.reset();
        interpreter.loadUCodeGBI(TextAddress, DataAddress, true);
        custom().originMode = 0;
        custom().put32(0xFFC, 0);
        walkList();
        for (std::size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_EQ(custom().u8(std::uint32_t(c.dmem + i)), c.expected[i]) << i;
        }
        EXPECT_EQ(custom().originMode, c.origin);
    }
}

TEST_F(GameMicrocode, ViewportReachesTheRSPWithTheOriginMode) {
    state.rdp->setColorImage(0, 2, 320, 0x80000);
    struct Case {
        std::uint16_t mode;
        float translateX;
        std::uint16_t origin;
    };
    // tx = 640 quarter pixels; anchored modes add mode x width / 256.
    const Case cases[] = {{2048, 160.0f, 2048}, {0, 160.0f, 0}, {1024, (640 + 1280 - 1280) / 4.0f, 1024},
                          {512, (640 + 640) / 4.0f, 512}, {2049, 160.0f, 2049}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        dlasm::Assembler dl = block(ListAddress, 0);
        viewport(dl, 640, -480, 640, 480);
        dl.command(End, 0);
        task();
        // The mode is set after the walk, since a write to the viewport puts it back to 2048.
        // setOrigin() therefore has to send the viewport again by itself. For mode 512 the shift
        // is 512 x 320 / 256 = 640 quarter pixels, which moves the centre from 160 to 320.
        setOrigin(state, custom(), c.mode);
        const RSPViewport &v = rsp.viewports[0];
        EXPECT_EQ(v.scale.x, 160.0f);
        // The negative scale has to keep its sign, and the origin mode moves x only: the y
        // translation stays at 120 in every case.
        EXPECT_EQ(v.scale.y, -120.0f);
        EXPECT_EQ(v.translate.x, c.translateX);
        EXPECT_EQ(v.translate.y, 120.0f);
        EXPECT_EQ(rsp.viewportOrigins[0], c.origin);
        EXPECT_EQ(rsp.clipRatios[0], 2);
    }
}

TEST_F(GameMicrocode, ScissorsKeepTheirSizeAndReachTheFullWidth) {
    struct Case {
        std::uint16_t width;
        std::uint32_t first[4], second[4];
        std::int32_t lrx, lry;
    };
    // Coordinates are quarter pixels, so one pixel is 4: 1196 is one pixel less than 1200, and a
    // width of 320 ends at 1280. In the last case the image is one pixel wide and ends at 4. There
    // an lrx of 0 is also one pixel short, yet it has to stay 0.
    const Case cases[] = {
        // Repeated one pixel smaller: the earlier size stays.
        {640, {0, 0, 1200, 800}, {0, 0, 1196, 796}, 1200, 800},
        // Other origins: taken as given.
        {640, {0, 0, 1200, 800}, {4, 0, 1196, 796}, 1196, 796},
        // One pixel short of the full width is widened to it.
        {320, {0, 0, 800, 800}, {0, 0, 1276, 960}, 1280, 960},
        {1, {0, 0, 800, 800}, {0, 0, 0, 960}, 0, 960},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // The full width a scissor may be widened to comes from the colour image, so this has to
        // be set before the task runs.
        state.rdp->setColorImage(0, 2, c.width, 0x80000);
        block(ListAddress, 0)
            .setScissor(0, c.first[0], c.first[1], c.first[2], c.first[3])
            .setScissor(0, c.second[0], c.second[1], c.second[2], c.second[3])
            .command(End, 0);
        task();
        EXPECT_EQ(state.rdp->scissor().lrx, c.lrx);
        EXPECT_EQ(state.rdp->scissor().lry, c.lry);
    }
}

TEST_F(GameMicrocode, ProjectionHandsTheCombinedMatrixModelviewRecomputesIt) {
    // The diagonals are chosen so that each product can be told apart: x is 2 x 3 = 6, y is 1 x 1
    // and z is 1 x 0.5, which is 0x8000.
    writeFixed(ProjectionAddress, diagonal(0x20000, 0x10000, 0x10000, 0x10000));
    writeFixed(ModelViewAddress, diagonal(0x30000, 0x10000, 0x8000, 0x10000));
    block(ListAddress, 0).command(0x01000000, ModelViewAddress).command(0x01010000, ProjectionAddress).command(End, 0);
    task();
    // The modelview came first: the combined matrix still has the
    // projection the data segment had (zero), and the projection hands that.
    EXPECT_EQ(custom().matrixElement(Dmem::Combined, 0, 0), 0);
    // The projection command hands the matrix on even though its values are zero, so the flag
    // alone does not show that a usable matrix has arrived.
    EXPECT_EQ(rsp.combinedForced, 1);
    EXPECT_EQ(rsp.combinedMatrix.m[0], 0.0f);

    // The second projection command is needed. The modelview command works out the product in data
    // memory, but only a projection command passes it to the RSP.
    block(ListAddress, 0)
        .command(0x01010000, ProjectionAddress)
        .command(0x01000000, ModelViewAddress)
        .command(0x01010000, ProjectionAddress)
        .command(End, 0);
    task();
    EXPECT_EQ(custom().matrixElement(Dmem::Combined, 0, 0), 0x60000);
    EXPECT_EQ(custom().matrixElement(Dmem::Combined, 2, 2), 0x8000);
    EXPECT_EQ(rsp.combinedMatrix.m[0], 6.0f);
    EXPECT_EQ(rsp.combinedMatrix.m[5], -1.0f) << "the y column is negated";
    EXPECT_EQ(rsp.combinedForced, 1);
    EXPECT_EQ(rsp.modelViewChanged, 0);
}

TEST_F(GameMicrocode, UpperDataMemorySurvivesTheNextTask) {
    // Move-word to 0x100 + 0xE00 = 0xF00, and one into the lower half.
    block(ListAddress, 0).command(0xBC0E0000, 0xCAFEF00D).command(0xBC004000, 0x12345678).command(End, 0);
    task();
    EXPECT_EQ(custom().u32(0xF00), 0xCAFEF00Du);
    EXPECT_EQ(custom().u32(0x140), 0x12345678u);
    // This list writes nothing, so whatever is found at 0xF00 afterwards must come from the task
    // before.
    block(ListAddress, 0).command(End, 0);
    task();
    EXPECT_EQ(custom().u32(0xF00), 0xCAFEF00Du);
    EXPECT_EQ(custom().u32(0x140), 0u) << "the lower half is reloaded";
}

// Each list would run for ever or leave memory if the walk had no limits. The test passes only if
// task() returns and has reported the reason once, not once for every block or call.
TEST_F(GameMicrocode, EndlessChainsAndCallsEndTheWalkWithOneLine) {
    struct Case {
        const char *name;
        void (*build)(GameMicrocode &);
        const char *line;
    };
    const Case cases[] = {
        {"a block linked to itself",
         [](GameMicrocode &t) { t.block(ListAddress, ListAddress).command(NextBlock, 0); },
         "too many display-list blocks"},
        {"a list that calls itself",
         [](GameMicrocode &t) { t.block(ListAddress, 0).command(Call, ListAddress); },
         "calls nest too deep"},
        {"a link outside RDRAM",
         [](GameMicrocode &t) { t.block(ListAddress, 0xFFFFF8).command(NextBlock, 0); },
         "outside RDRAM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this);
        // Capturing has to start before the task and be ended by GetCapturedStderr() in every
        // round, since googletest allows only one capture at a time.
        testing::internal::CaptureStderr();
        task();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(GameMicrocodeArithmetic, ReciprocalOfBoundaryValues) {
    struct Case {
        std::uint32_t in, out;
    };
    // In 16.16 values the result is close to 2^31 divided by the input: 0x10000 would give 0x8000
    // and comes out one less, and 0x20000 gives 0x3FFF in the same way. Zero gives the largest
    // positive value, and -0.5, written 0xFFFF8000, gives -0x10000.
    const Case cases[] = {{0x10000, 0x7FFF}, {0, 0x7FFFFFFF}, {0xFFFF8000, 0xFFFF0000}, {0x20000, 0x3FFF}};
    for (const Case &c : cases) {
        EXPECT_EQ(std::uint32_t(reciprocal(std::int32_t(c.in))), c.out) << std::hex << c.in;
    }
}

// Runs 24 matrix pairs with 32 vertices each through the microcode, writes every input to a text
// file, lets the Python model work out the same 26 values for each vertex and compares them one by
// one. Nothing may differ, not even in the last bit.
TEST_F(GameMicrocode, TransformMatchesTheExactModel) {
    const std::string python = "/usr/bin/python3";
    AESK_HOST_GUARD_(std::filesystem::exists(python) ? std::string() : python + " is missing", "AESK_REQUIRE_TOOLS",
                     "python3 (package python3)");
    // The seed is fixed and the standard defines this generator's output, so the cases are the
    // same in every run and a reported case number can be looked at again.
    std::mt19937 random(1234);
    // Kind 0 covers -4 up to just below 4 in 16.16 and kind 1 covers -1/16 up to just below 1/16.
    // The last kind takes the extreme values, whose products overflow, so wrapping and clamping
    // are compared as well.
    auto element = [&](int kind) -> std::int32_t {
        switch (kind) {
        case 0: return std::int32_t(random() % 0x80000) - 0x40000;
        case 1: return std::int32_t(random() % 0x2000) - 0x1000;
        default: {
            static const std::int32_t edges[] = {INT32_MAX, INT32_MIN, 0x7FFF0000, -0x10000, 0x10000, 0, 1, -1};
            return edges[random() % 8];
        }
        }
    };
    auto coordinate = [&]() -> std::int16_t {
        static const std::int16_t edges[] = {32767, -32768, 0, 1, -1};
        // One coordinate in five is an extreme value and the rest lie within -2000 to 2000. The
        // subtraction is unsigned and wraps, and the cast to 16 bits makes it negative again: 5 -
        // 2000 becomes -1995.
        return (random() % 5 == 0) ? edges[random() % 5] : std::int16_t(random() % 4001 - 2000);
    };
    // One matrix pair with the settings that go with it: k is the clip ratio, pn the perspective
    // normalisation, s and t the viewport's scale and translation, and the two minima the lower
    // limits of the screen position.
    struct Case {
        std::array<std::int32_t, 16> p, mv;
        std::int16_t k, sx, sy, sz, tx, ty, tz, minXY, minZ;
        std::uint16_t pn;
        std::array<ObjectVertex, 32> v;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 24; n++) {
        Case c;
        // Cases 0 to 11 use ordinary matrices, 12 to 19 small ones and 20 to 23 extreme ones.
        // Every third case takes an extreme modelview whatever its projection is, so the two also
        // meet in mixed pairs.
        const int kind = n < 12 ? 0 : n < 20 ? 1 : 2;
        for (int e = 0; e < 16; e++) {
            c.p[e] = element(kind);
            c.mv[e] = element(n % 3 == 0 ? 2 : kind);
        }
        // The first four cases use the plain matrices of the drawing tests. The random elements
        // are drawn before they are replaced, so the sequence for the later cases does not depend
        // on this.
        if (n < 4) {
            c.p = diagonal(0x200, 0x200, 0x200, 0x10000);
            c.mv = diagonal(0x10000, 0x10000, 0x10000, 0x10000);
        }
        c.k = std::int16_t(1 + random() % 3);
        c.pn = std::uint16_t(n % 5 == 0 ? 0xFFFF : random());
        c.sx = std::int16_t(random() % 2000);
        c.sy = std::int16_t(-int(random() % 2000));
        c.sz = 0x1FF;
        c.tx = std::int16_t(random() % 2000);
        c.ty = std::int16_t(random() % 2000);
        c.tz = 0x1FF;
        // In the even cases the limit is the smallest 16-bit value and cannot cut anything off; in
        // the odd ones x and y stop at -2048 and z at 0.
        c.minXY = std::int16_t(n % 2 ? -2048 : -32768);
        c.minZ = std::int16_t(n % 2 ? 0 : -32768);
        for (ObjectVertex &v : c.v) {
            // A braced list is evaluated from left to right, so x, y and z take their random
            // numbers in a fixed order. Function arguments in parentheses would not promise that.
            v = {coordinate(), coordinate(), coordinate()};
        }
        cases.push_back(c);
    }
    aesk_testing::TempFolder folder("game_transform");
    const std::string in = (folder / "in.txt").string(), out = (folder / "out.txt").string();
    std::ofstream input(in);
    std::vector<std::array<std::int64_t, 26>> got;
    for (const Case &c : cases) {
        // These go into the segment in RDRAM and must be written before task(), whose load brings
        // them into data memory.
        data16(Dmem::ClipRatio, std::uint16_t(c.k));
        data16(Dmem::PerspNorm, c.pn);
        data16(Dmem::ScreenXYMin, std::uint16_t(c.minXY));
        data16(Dmem::ScreenZMin, std::uint16_t(c.minZ));
        writeFixed(ProjectionAddress, c.p);
        writeFixed(ModelViewAddress, c.mv);
        writeObjectVertices(std::vector<ObjectVertex>(c.v.begin(), c.v.end()));
        dlasm::Assembler dl = block(ListAddress, 0);
        dl.words({0x03000000, 0, std::uint32_t(std::uint16_t(c.sx)) << 16 | std::uint16_t(c.sy),
                  std::uint32_t(std::uint16_t(c.sz)) << 16, std::uint32_t(std::uint16_t(c.tx)) << 16 | std::uint16_t(c.ty),
                  std::uint32_t(std::uint16_t(c.tz)) << 16});
        dl.command(0x01010000, ProjectionAddress).command(0x01000000, ModelViewAddress);
        loadVertices(dl, 32);
        dl.command(End, 0);
        task();
        // The inputs are repeated in full for each vertex, one line each, so the model needs no
        // state between lines. The order of the fields is an agreement with the script and cannot
        // be changed on one side only.
        for (std::uint32_t i = 0; i < 32; i++) {
            for (int e = 0; e < 16; e++) {
                input << c.p[e] << ' ';
            }
            for (int e = 0; e < 16; e++) {
                input << c.mv[e] << ' ';
            }
            input << c.k << ' ' << c.pn << ' ' << c.sx << ' ' << c.sy << ' ' << c.sz << ' ' << c.tx << ' ' << c.ty
                  << ' ' << c.tz << ' ' << c.minXY << ' ' << c.minZ << ' ' << c.v[i].x << ' ' << c.v[i].y << ' '
                  << c.v[i].z << '\n';
            const CustomVertex &v = custom().vertices[i];
            // The first ten values are the vertex results, in the order of the names table below.
            // The other 16 start at zero and are filled with the combined matrix row by row, so e
            // = 6 goes to row 1, column 2.
            std::array<std::int64_t, 26> row = {v.clipX,   v.clipY,   v.clipZ,   v.clipW,       v.clip,
                                                v.invW,    v.screenX, v.screenY, v.screenZ,     v.screenZFrac};
            for (int e = 0; e < 16; e++) {
                row[10 + e] = custom().matrixElement(Dmem::Combined, e / 4, e % 4);
            }
            got.push_back(row);
        }
    }
    // Closing writes out what is still buffered. Without it the script could read a file with its
    // last lines missing.
    input.close();
    const std::string command = python + " " + TARQ_GAME_TRANSFORM_MODEL + " " + in + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream expected(out);
    static const char *names[10] = {"X", "Y", "Z", "W", "clip", "1/W", "screen x", "screen y", "screen z", "z frac"};
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < got.size(); i++) {
        for (int e = 0; e < 26; e++) {
            std::int64_t value = 0;
            // A model output that is too short or not a number ends the test here, so missing rows
            // cannot pass for matching ones.
            ASSERT_TRUE(expected >> value) << "row " << i;
            // Every mismatch is counted, but only the first ten are printed in detail. The final
            // check on the count fails the test for the rest.
            if (value != got[i][e] && mismatches++ < 10) {
                ADD_FAILURE() << "vertex " << i % 32 << " of case " << i / 32 << ": "
                              << (e < 10 ? names[e] : "combined matrix") << " " << got[i][e] << ", model " << value;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// Drawing: a 320-wide screen where object x maps to 160 + 1.25 x pixels and
// object y to 120 + 0.9375 y (the game's projection turns y over, not its
// viewport).
constexpr std::uint32_t Red = 0xFF0000FF, Green = 0x00FF00FF, Blue = 0x0000FFFF, White = 0xFFFFFFFF;
// Triangle and Quad are top bytes of 16-byte commands; a triangle with 2 in its low bits is the
// textured form and takes 32 bytes.
constexpr std::uint32_t Quad = 0x13000000, Triangle = 0x08000000, SetGeometry = 0xB7000000,
                        SetOtherModeL = 0xB9000000;
// The anchoring test sets both values together to enter the game's 2D state. The snapping test
// sets GameL alone.
constexpr std::uint32_t GameL = 0x00504240, Game2D = 0x00801005;

TEST_F(GameMicrocode, QuadDrawsTwoTrianglesFlatShadedByItsFirstVertex) {
    writeObjectVertices({{-50, 50, 0}, {50, 50, 0}, {50, -50, 0}, {-50, -50, 0}});
    dlasm::Assembler dl = block(ListAddress, 0);
    screen(dl, 320);
    colorTable(dl, {Red, Green, Blue, White});
    dl.command(SetGeometry, GeoShade);
    loadVertices(dl, 4);
    // The fourth vertex sits in the top byte: 5 x 3 = 15. The third word holds a byte offset into
    // the colour table for each vertex in the same layout, so 12 is entry 3 for vertex 3, then 0,
    // 4 and 8 for vertices 0, 1 and 2.
    dl.words({Quad, (5u * 3) << 24 | tri(0, 1, 2), 12u << 24 | 0x000408, 0});
    dl.command(End, 0);
    task();
    // The two triangles share the diagonal from 0 to 2 and both begin with vertex 0. This is why
    // every corner has to come out in vertex 0's red, although the other records hold green, blue
    // and white.
    ASSERT_EQ(faces(), slots({0, 1, 2, 0, 2, 3}));
    const std::vector<std::uint8_t> &colors = workload().drawData.srcCol;
    for (std::uint32_t f : faces()) {
        EXPECT_EQ(colors[4 * f], 0xFF);
        EXPECT_EQ(colors[4 * f + 1], 0x00);
        EXPECT_EQ(colors[4 * f + 2], 0x00);
    }
    // The records took their colour-table entries.
    EXPECT_EQ(custom().vertices[1].color, Green);
    EXPECT_EQ(custom().vertices[3].color, White);
}

TEST_F(GameMicrocode, TrianglesRejectOnYAndZPlanesAndDropEmptyOrBackFaces) {
    struct Case {
        const char *name;
        std::vector<ObjectVertex> vertices;
        std::uint32_t geometry;
        std::vector<std::uint32_t> triangles;
        std::size_t faces;
    };
    // Object units divided by 128 are multiples of W: -200 is -1.56 W, past the screen edge, and
    // -1000 is -7.8 W, far outside a clip ratio of 2. In the last case 160 / 5 = 32 is one past
    // the last vertex record, and 3 is not a multiple of 5.
    const Case cases[] = {
        {"all beyond X <= -W still draw", {{-200, 0, 0}, {-300, 40, 0}, {-250, -40, 0}}, 0, {tri(0, 1, 2)}, 3},
        {"all beyond Y >= W are rejected", {{0, 200, 0}, {40, 300, 0}, {-40, 250, 0}}, 0, {tri(0, 1, 2)}, 0},
        {"no area, no triangle, culling or not", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, 0, {tri(0, 1, 2)}, 0},
        {"culling keeps one winding", {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}, GeoCullBack,
         {tri(0, 1, 2), tri(0, 2, 1)}, 3},
        {"without culling both windings draw", {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}, 0,
         {tri(0, 1, 2), tri(0, 2, 1)}, 6},
        {"beyond the guard band the area comes from the clip values", {{-1000, 0, 0}, {40, 0, 0}, {0, 40, 0}},
         GeoCullBack, {tri(0, 1, 2), tri(0, 2, 1)}, 3},
        {"invalid indices draw nothing", {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}, 0,
         {(160u << 16) | (5 << 8) | 10, (3u << 16) | (5 << 8) | 10}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeObjectVertices(c.vertices);
        dlasm::Assembler dl = block(ListAddress, 0);
        screen(dl, 320);
        colorTable(dl, {Red, Green, Blue, White});
        dl.command(SetGeometry, c.geometry);
        loadVertices(dl, 3);
        for (std::uint32_t t : c.triangles) {
            dl.words({Triangle, t, 0, 0});
        }
        // The mark runs only if every triangle command, drawn or rejected, was stepped over by its
        // full length.
        dl.command(Mark, 1).command(End, 0);
        faces().clear();
        marks.clear();
        task();
        EXPECT_EQ(faces().size(), c.faces);
        EXPECT_EQ(marks, std::vector<std::uint32_t>{1}) << "every command still advances";
    }
}

TEST_F(GameMicrocode, TrianglesAreAnchoredByWhereTheyLie) {
    struct Case {
        const char *name;
        std::vector<ObjectVertex> vertices;
        bool game2D;
        std::uint16_t origin;
    };
    // At 320 pixels 30 % is 96 pixels, x = -51.2; 70 % is 224, x = 51.2.
    const Case cases[] = {
        {"right edge at 29 %", {{-100, 0, 0}, {-54, 0, 0}, {-54, 20, 0}}, true, OriginLeft},
        {"spanning 29 % to 71 %", {{-54, 0, 0}, {54, 0, 0}, {54, 20, 0}}, true, OriginCentre},
        {"left edge past 70 %", {{60, 0, 0}, {100, 0, 0}, {100, 20, 0}}, true, OriginRight},
        {"outside the game's 2D state", {{-100, 0, 0}, {-54, 0, 0}, {-54, 20, 0}}, false, OriginCentre},
        {"full height at the left edge", {{-128, 128, 0}, {-128, -128, 0}, {0, 0, 0}}, false, OriginFullViewport},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeObjectVertices(c.vertices);
        dlasm::Assembler dl = block(ListAddress, 0);
        screen(dl, 320);
        colorTable(dl, {Red, Green, Blue, White});
        // Without these two modes the triangle is the same as in the first case but has to end up
        // centred, so its place on the screen alone does not decide the anchoring.
        if (c.game2D) {
            dl.command(SetOtherModeL, GameL).command(SetGeometry, Game2D);
        }
        loadVertices(dl, 3);
        dl.words({Triangle, tri(0, 1, 2), 0, 0});
        dl.command(End, 0);
        task();
        // The mode is checked in both places: in the microcode's own state, and on the viewport
        // that was sent to the RSP for this draw.
        EXPECT_EQ(custom().originMode, c.origin);
        EXPECT_EQ(rsp.viewportOrigins[0], c.origin);
    }
}

TEST_F(GameMicrocode, TexturedTrianglesAt512AreSnappedToWholePixels) {
    struct Case {
        std::int32_t translate;  // of the projection's x, in 1/256 pixels
        std::vector<ObjectVertex> vertices;
        std::array<float, 3> nudges;
    };
    // Pixel x = object x + 256 + translate / 256.
    const Case cases[] = {
        {128, {{-65, 0, 0}, {-100, 0, 0}, {-65, 30, 0}}, {0.5f, 0.0f, 0.5f}},
        {102, {{-256, 0, 0}, {-200, 0, 0}, {-220, 30, 0}}, {-102 / 256.0f, 0.0f, 0.0f}},
        {0, {{200, 0, 0}, {255, 0, 0}, {220, 30, 0}}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.translate);
        writeObjectVertices(c.vertices);
        dlasm::Assembler dl = block(ListAddress, 0);
        // A scale of 0x100 is 1/256 and half the screen is 256 pixels, so one object unit is one
        // pixel. Element 12 is added to x; its raw value is 1/65536 of the half width, which makes
        // one step 1/256 of a pixel.
        std::array<std::int32_t, 16> projection = diagonal(0x100, 0x100, 0x100, 0x10000);
        projection[12] = c.translate;
        screen(dl, 512, 0x10000, projection);
        colorTable(dl, {White, White, White, White});
        dl.command(SetOtherModeL, GameL);
        loadVertices(dl, 3);
        dl.words({Triangle | 2, tri(0, 1, 2), 0, 0, 0, 0, 0, 0});
        dl.command(End, 0);
        task();
        for (std::uint32_t i = 0; i < 3; i++) {
            EXPECT_NEAR(custom().cache[i].nudgeX, c.nudges[i], 1e-4f) << i;
        }
    }
}

TEST_F(GameMicrocode, SmallRectanglesFollowTheAnchoredRectangleTheyLieIn) {
    state.rdp->setColorImage(0, 2, 320, 0x80000);
    // The lower right corner goes in the first word and the upper left in the second, 12 bits for
    // each coordinate, in quarter pixels. The last word is a texture step of 1 in both directions.
    auto rect = [](dlasm::Assembler &dl, std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry) {
        dl.words({0xE4000000 | lrx << 12 | lry, ulx << 12 | uly, 0, 0x04000400});
    };
    struct Task {
        bool large;
        std::vector<std::uint16_t> origins;
    };
    // A large rectangle in the right 30 % is right-anchored and recorded; a
    // 20-pixel one inside it (8-pixel margin) follows, in this task and the
    // next; two tasks on, nothing is recorded any more.
    const Task tasks[] = {{true, {1024, 1024}}, {false, {1024}}, {false, {2048}}};
    // The tasks run in this order on one fixture, because each result depends on the rectangles
    // recorded in the task before. Running one of them alone or in another place changes its
    // expected origins.
    for (const Task &t : tasks) {
        dlasm::Assembler dl = block(ListAddress, 0);
        dl.setScissor(0, 0, 0, 1280, 960);
        if (t.large) {
            rect(dl, 960, 40, 1240, 200);
        }
        // The small rectangle covers pixels 250 to 270 across and 15 to 35 down. The large one
        // covers 240 to 310 and 10 to 50, so it contains the small one.
        rect(dl, 1000, 60, 1080, 140);
        dl.command(End, 0);
        // Drops the draw calls of the previous task, so the count below covers this task only. The
        // record of anchored rectangles is kept elsewhere and has to survive this.
        workload().reset();
        task();
        const std::vector<DrawCall> drawn = calls();
        ASSERT_EQ(drawn.size(), t.origins.size());
        for (std::size_t i = 0; i < drawn.size(); i++) {
            EXPECT_EQ(drawn[i].rectOrigins[2], t.origins[i]) << i;
            EXPECT_EQ(drawn[i].rectOrigins[3], t.origins[i]) << i;
            EXPECT_EQ(drawn[i].customMicrocodeRects, 1);
        }
    }
}

TEST_F(GameMicrocode, SpritesOutsideTheGuardBandOrBehindDrawNothing) {
    struct Case {
        ObjectVertex at;
        std::int32_t w;
        std::size_t rects;
    };
    // The second sprite is at 1000 / 128 = 7.8 W, outside the guard band of a clip ratio of 2. The
    // third has a W of -1, which puts it behind the viewer.
    const Case cases[] = {{{0, 0, 0}, 0x10000, 1}, {{1000, 0, 0}, 0x10000, 0}, {{0, 0, 0}, -0x10000, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.x);
        writeObjectVertices({c.at});
        dlasm::Assembler dl = block(ListAddress, 0);
        screen(dl, 320, c.w);
        loadVertices(dl, 1);
        // A sprite command takes 24 bytes. The mark behind it shows that a sprite that is not
        // drawn is still stepped over in full.
        dl.words({0x0A000000, 0xFFFFFFFF, 0, 0x00100010, 0x02000200, 0});
        dl.command(Mark, 1).command(End, 0);
        workload().reset();
        marks.clear();
        task();
        EXPECT_EQ(calls().size(), c.rects);
        EXPECT_EQ(marks, std::vector<std::uint32_t>{1});
    }
}

// Terrain: the patch lies in the xz plane; the projection turns z into
// screen y as well, so the patch has an area on screen, and into depth.
constexpr std::uint32_t HeightAddress = 0x23000, TerrainColorAddress = 0x23100;

// Describes one terrain command and builds its ten words. The size counts points on a side, so 3
// means two cells; 25 heights are enough for the largest patch of 5 x 5 points. The neighbours,
// smoothing and blend fields other than blend[1] are used only when quad is false, and w1 and w2
// only when it is true.
struct TerrainPatch {
    std::uint32_t size = 3, shift = 0, level = 0, colorShift = 0;
    bool sortBit = false, quad = false;
    std::uint32_t neighbours = 0, smoothing = 0;
    std::uint32_t blend[4] = {};
    std::vector<std::int8_t> heights = std::vector<std::int8_t>(25, 0);
    std::uint32_t w1 = 0, w2 = 0;

    std::vector<std::uint32_t> words() const {
        // The shift takes the low five bits and the level the bits above them, unshifted, so the
        // level's own low five bits are dropped. A level of 0x100 or more would run into the sort
        // and quad bits.
        const std::uint32_t w0 = 0x05000000 | (size & 0xFF) << 16 | colorShift << 12 | (quad ? 0x200u : 0u) |
                                 (sortBit ? 0x100u : 0u) | ((level & ~0x1Fu) | shift);
        // A single quad carries its heights and four colours in the command itself, where a patch
        // has the addresses of its tables and its blending values.
        return {w0,
                quad ? w1 : neighbours,
                quad ? w2 : HeightAddress,
                quad ? 0xFF000000u : TerrainColorAddress,
                quad ? 0x00FF0000u : (40u << 16 | 100u),
                quad ? 0x0000FF00u : (smoothing << 16 | blend[2]),
                quad ? 0xFFFFFF00u : (blend[3] << 16 | blend[0]),
                blend[1] << 16 | 0x20,
                std::uint32_t(std::uint16_t(-100)) << 16,
                std::uint32_t(std::uint16_t(-100)) << 16 | 50};
    }
};

// run() draws one patch in a task of its own. The other methods then read back what it left:
// drawn() the triangles in the workload, key() the depth they are sorted by, and listCodes() the
// linked list in data memory. They hold the results of the last task only.
class Terrain : public GameMicrocode {
public:
    Terrain() { data16(Dmem::TerrainDepthScale, 0x4000); }

    void run(const TerrainPatch &patch, std::uint32_t geometry = 0) {
        for (std::size_t i = 0; i < patch.heights.size(); i++) {
            rdram.byte(HeightAddress + std::uint32_t(i), std::uint8_t(patch.heights[i]));
        }
        for (std::uint32_t i = 0; i < 100; i++) {
            // Each colour byte differs from its neighbours, so points do not all share one shade.
            rdram.byte(TerrainColorAddress + i, std::uint8_t(0x40 + i));
        }
        dlasm::Assembler dl = block(ListAddress, 0);
        std::array<std::int32_t, 16> projection = diagonal(0x200, 0x200, 0x200, 0x10000);
        // Row 2, column 1: z is added to y at half the scale that y itself has, 0x100 against
        // 0x200.
        projection[9] = 0x100;
        screen(dl, 320, 0x10000, projection);
        dl.command(SetGeometry, geometry);
        dl.words(patch.words());
        dl.command(Mark, 1).command(End, 0);
        faces().clear();
        marks.clear();
        task();
    }
    // The emitted triangles as vertex slots, in drawing order.
    std::vector<std::array<std::uint32_t, 3>> drawn() {
        std::vector<std::array<std::uint32_t, 3>> out;
        // Reads complete triangles only; one or two entries left at the end would be ignored. A
        // face index that is not among the first 32 vertex records gives slot 32.
        for (std::size_t f = 0; f + 2 < faces().size(); f += 3) {
            std::array<std::uint32_t, 3> t{};
            for (std::uint32_t k = 0; k < 3; k++) {
                t[k] = std::uint32_t(std::find(rsp.vertexIndices.begin(), rsp.vertexIndices.begin() + 32,
                                               faces()[f + k]) -
                                     rsp.vertexIndices.begin());
            }
            out.push_back(t);
        }
        return out;
    }
    std::int32_t key(const std::array<std::uint32_t, 3> &t) {
        const CustomUcodeState &s = custom();
        // The same key as the microcode's, so the factor 0x4000 has to match the depth scale set
        // in the constructor. It makes the key a quarter of the sum of the three depths. The
        // product fits in 32 bits: 3 x 32767 x 0x4000 is about 1.6 thousand million.
        return (std::int32_t(s.vertices[t[0]].screenZ) + s.vertices[t[1]].screenZ + s.vertices[t[2]].screenZ) *
                   0x4000 >> 16;
    }
    // The codes of the sorted list, from its tail back to its head.
    std::vector<std::uint8_t> listCodes() {
        std::vector<std::uint8_t> codes;
        // A node is an offset into the colour table, with the offset of the node before it in its
        // first byte and its code four bytes on. Offset 0 ends the list. The limit of 64 keeps a
        // damaged list that runs in a circle from hanging the test.
        for (std::uint32_t j = custom().u8(Dmem::TerrainListTail); j != 0 && codes.size() < 64;
             j = custom().u8(Dmem::ColorTable + j)) {
            codes.push_back(custom().u8(Dmem::ColorTable + j + 4));
        }
        return codes;
    }
};

// With the sort bit clear the list is kept ascending and drawn from its
// tail: the farthest triangle first. (The set bit only reverses the local
// insertion decisions, which is no full sort.)
TEST_F(Terrain, PatchesDrawInPaintersOrderOfTheirDepthKeys) {
    {
        TerrainPatch patch;
        for (std::size_t i = 0; i < patch.heights.size(); i++) {
            // Gives the nine points of a 3 x 3 patch nine different heights: 0, 7, 3, 10, 6, 2, 9,
            // 5 and 1.
            patch.heights[i] = std::int8_t(i * 7 % 11);
        }
        run(patch);
        const auto triangles = drawn();
        ASSERT_EQ(triangles.size(), 8u) << "two cells a side, two triangles a cell";
        for (std::size_t i = 1; i < triangles.size(); i++) {
            // Equal keys may come in either order. The check after the loop makes sure that the
            // keys are not all equal, in which case this one would prove nothing.
            EXPECT_GE(key(triangles[i - 1]), key(triangles[i])) << i;
        }
        EXPECT_NE(key(triangles.front()), key(triangles.back()));
        EXPECT_EQ(marks, std::vector<std::uint32_t>{1});
    }
}

TEST_F(Terrain, CoarserNeighboursGetEdgeTriangles) {
    struct Case {
        const char *name;
        std::uint32_t size, shift, neighbours;
        std::vector<std::uint8_t> edgeCodes;
    };
    // Neighbour bytes: first column, last column, first row, last row.
    const Case cases[] = {
        {"level 1, first-row neighbour 0", 5, 1, 0x01010001, {0x80}},
        {"level 0, first-row neighbour 1", 5, 0, 0x00000100, {0x80, 0x86}},
        {"level 0, last-column neighbour 1", 5, 0, 0x00010000, {0xA4, 0xAA}},
        {"equal neighbours", 5, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerrainPatch patch;
        patch.size = c.size;
        patch.shift = c.shift;
        patch.neighbours = c.neighbours;
        run(patch);
        std::vector<std::uint8_t> edges;
        for (std::uint8_t code : listCodes()) {
            // The top bit of a code marks an edge triangle; the ordinary cell triangles have it
            // clear and are left out.
            if (code & 0x80) {
                edges.push_back(code);
            }
        }
        // The list is ordered by depth, not by code, so the codes are sorted before they are
        // compared.
        std::sort(edges.begin(), edges.end());
        EXPECT_EQ(edges, c.edgeCodes);
    }
}

TEST_F(Terrain, SmoothingMovesInteriorPointsOnlyWithAWeightAndTwoCells) {
    struct Case {
        std::uint32_t size, smoothing;
        std::int16_t centre;
    };
    // The centre of a 3 x 3 patch is 100 x 16 high; its diagonal neighbours
    // are 0. A weight of one half takes it halfway.
    const Case cases[] = {{3, 0x8000, 800}, {3, 0, 1600}, {2, 0x8000, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.smoothing);
        TerrainPatch patch;
        patch.size = c.size;
        patch.smoothing = c.smoothing;
        patch.heights = std::vector<std::int8_t>(25, 0);
        patch.heights[4] = 100;  // row 1, column 1 of a 3-point source
        run(patch);
        const std::uint32_t n = c.size;
        // Heights are stored as 16-bit values row by row, so row 1, column 1 of a patch with 3
        // points a side is entry 4, at byte 8.
        EXPECT_EQ(custom().s16(Dmem::TerrainHeights + 2 * (n + 1)), c.centre);
        EXPECT_EQ(custom().vertices[n + 1].y, c.centre) << "the base height is 0";
    }
}

TEST_F(Terrain, CellCountsOutsideOneToFourDrawNothingButConsumeTheCommand) {
    // One point a side gives no cell, and 6 and 7 points give five and six cells. Size 0 would
    // count below zero if it were not caught.
    for (std::uint32_t size : {1u, 6u, 7u, 0u}) {
        SCOPED_TRACE(size);
        TerrainPatch patch;
        patch.size = size;
        run(patch);
        EXPECT_TRUE(faces().empty());
        EXPECT_EQ(marks, std::vector<std::uint32_t>{1});
    }
}

TEST_F(Terrain, SingleQuadsOrderTheirTwoTrianglesByDepth) {
    for (bool sortBit : {false, true}) {
        SCOPED_TRACE(sortBit);
        TerrainPatch patch;
        patch.quad = true;
        patch.sortBit = sortBit;
        // The four heights are packed two to a word, in vertex order. The last one, 0x40, has to
        // arrive as the y of vertex 3.
        patch.w1 = 0x00100020;
        patch.w2 = 0x00300040;
        run(patch);
        const auto triangles = drawn();
        ASSERT_EQ(triangles.size(), 2u);
        // Both triangles contain vertices 0 and 3, so their depth keys differ only by vertex 1
        // against vertex 2. The sort bit swaps the order that this comparison gives.
        const bool farFirst = custom().vertices[1].screenZ >= custom().vertices[2].screenZ;
        const std::array<std::uint32_t, 3> a{0, 3, 2}, b{0, 1, 3};
        EXPECT_EQ(triangles[0], farFirst != sortBit ? a : b);
        EXPECT_EQ(custom().vertices[3].y, 0x40);
        // Only red, green and blue are compared; the shift drops the lowest byte. The value is the
        // second of the four colour words, 0x00FF0000.
        EXPECT_EQ(custom().vertices[1].color >> 8, 0x00FF00u);
    }
}

TEST_F(Terrain, ListNodesOverwriteTheColourTable) {
    TerrainPatch patch;
    run(patch);
    // Keeps what the list leaves in the table's first entry. The second task has to end with the
    // same word there, although it loads a white table just before the patch.
    const std::uint32_t overwritten = custom().u32(Dmem::ColorTable);
    // A triangle after the patch that does not reload the table.
    writeObjectVertices({{-50, 50, 0}, {50, 50, 0}, {50, -50, 0}});
    dlasm::Assembler dl = block(ListAddress, 0);
    screen(dl, 320);
    colorTable(dl, {White, White});
    dl.words(patch.words());
    // The patch fills the vertex records itself, so the triangle's vertices have to be loaded
    // after it. The triangle's colour offsets are all 0, so each vertex takes the overwritten
    // first entry.
    loadVertices(dl, 3);
    dl.words({Triangle, tri(0, 1, 2), 0, 0});
    dl.command(End, 0);
    task();
    EXPECT_NE(custom().u32(Dmem::ColorTable), White);
    EXPECT_EQ(custom().vertices[0].color, custom().u32(Dmem::ColorTable));
    EXPECT_EQ(custom().vertices[0].color, overwritten);
}

// Snapshots: captured tasks write their triangles and rectangles as lines
// of tab-separated text.
class Snapshots : public GameMicrocode {
public:
    Snapshots() { setGraphicsSnapshotFolder(folder.path()); }
    ~Snapshots() override {
        setGraphicsSnapshotTask(0);
        setGraphicsSnapshotFolder({});
    }

    std::filesystem::path file(std::uint32_t task) const {
        return folder / "aesk-gfxsnap" / ("task_" + std::to_string(task) + ".hle.tsv");
    }
    // Splits at every tab and keeps empty fields, so a line whose clip mark is empty still has all
    // its eight fields. A file that does not exist gives no lines.
    std::vector<std::vector<std::string>> lines(std::uint32_t task) const {
        std::ifstream in(file(task));
        std::vector<std::vector<std::string>> out;
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
                fields.push_back(line.substr(start, tab - start));
            }
            fields.push_back(line.substr(start));
            out.push_back(fields);
        }
        return out;
    }
    void drawTriangles(std::uint32_t task, const std::vector<ObjectVertex> &vertices, std::uint32_t count) {
        writeObjectVertices(vertices);
        dlasm::Assembler dl = block(ListAddress, 0);
        screen(dl, 320);
        colorTable(dl, {Red, Green, Blue, White});
        dl.command(SetGeometry, GeoShade | GeoSmooth | GeoDepth);
        loadVertices(dl, std::uint32_t(vertices.size()));
        for (std::uint32_t i = 0; i < count; i++) {
            // Triangle i uses vertices 3i to 3i + 2, so the caller has to supply at least 3 x
            // count vertices. The offsets 0, 4 and 8 give the three corners red, green and blue.
            dl.words({Triangle, tri(3 * i, 3 * i + 1, 3 * i + 2), 0x000408, 0});
        }
        dl.command(End, 0);
        // The number has to be set before the task runs, since it decides which file the triangles
        // go to. The call below needs `this` because the parameter hides the method's name.
        setGraphicsSnapshotTask(task);
        this->task();
    }

    aesk_testing::TempFolder folder{"game_snapshots"};
};

TEST_F(Snapshots, EachCapturedTaskHasItsOwnCompleteFileCountingFromZero) {
    // The second group of three lies between x = -1000 and x = -1100, entirely past the left edge.
    // It is still drawn and gives the line with the clip mark.
    const std::vector<ObjectVertex> two = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {-1000, 0, 0}, {-1100, 40, 0},
                                           {-1050, -40, 0}};
    drawTriangles(7, two, 2);
    // Complete on disk once its task ended, before anything else runs.
    auto first = lines(7);
    ASSERT_EQ(first.size(), 2u);
    drawTriangles(8, two, 1);
    auto second = lines(8);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0][1], "0");
    EXPECT_EQ(first[1][1], "1");
    EXPECT_EQ(second[0][1], "0");
    // The file of task 7 must not have grown or been replaced while task 8 was written.
    EXPECT_EQ(lines(7).size(), 2u);

    // "tri", counter, opcode (shade, depth), tile, three vertices sorted by
    // screen y, and the clip mark.
    const std::vector<std::string> &line = first[0];
    ASSERT_EQ(line.size(), 8u);
    EXPECT_EQ(line[0], "tri");
    // The RDP's plain triangle is 0xC8; shading adds 4 and depth adds 1, which makes 0xCD.
    EXPECT_EQ(line[2], "CD");
    EXPECT_EQ(line[3], "0");
    double previousY = -1e9;
    std::vector<std::string> colors;
    for (int v = 4; v < 7; v++) {
        double x, y, z;
        unsigned r, g, b, a;
        int st, tt, zero;
        // Each vertex field has to hold exactly ten numbers: position, colour, and three integers
        // after them. A smaller count means that a number is missing or badly written.
        ASSERT_EQ(std::sscanf(line[v].c_str(), "%lf %lf %lf %u %u %u %u %d %d %d", &x, &y, &z, &r, &g, &b, &a, &st, &tt,
                              &zero),
                  10)
            << line[v];
        EXPECT_GE(y, previousY);
        previousY = y;
        colors.push_back(std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
    }
    // The vertices come in order of screen y, so the colours are sorted to make the comparison
    // independent of it.
    std::sort(colors.begin(), colors.end());
    EXPECT_EQ(colors, (std::vector<std::string>{"0,0,255", "0,255,0", "255,0,0"})) << "smooth: each its own colour";
    EXPECT_EQ(line[7], "");
    // All three beyond one x plane: drawn, and marked.
    EXPECT_EQ(first[1][7], "clipped");
}

TEST_F(Snapshots, SpritesAndRectanglesWriteRectLinesBeforeAnchoring) {
    writeObjectVertices({{0, 0, 0}});
    dlasm::Assembler dl = block(ListAddress, 0);
    screen(dl, 320);
    dl.setScissor(0, 0, 0, 1280, 960);
    loadVertices(dl, 1);
    dl.words({0x0A000000, 0xFFFFFFFF, 0, 0x00100010, 0x02000200, 0});
    // The lowest bit of the command word swaps the texture axes, which turns the opcode from E4
    // into E5.
    dl.words({0x0A000001, 0xFFFFFFFF, 0, 0x00100010, 0x02000200, 0});
    // Tile 2 sits above the upper left corner in the second word. This rectangle lies in the right
    // part of the screen, where it would be anchored; the line has to show the command's own
    // place, 960 / 4 = 240 to 1240 / 4 = 310.
    dl.words({0xE4000000 | 1240 << 12 | 200, 2 << 24 | 960 << 12 | 40, 0x00200040, 0x04000400});
    dl.command(End, 0);
    setGraphicsSnapshotTask(3);
    task();
    const auto rects = lines(3);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0][0], "rect");
    EXPECT_EQ(rects[0][2], "E4");
    EXPECT_EQ(rects[1][2], "E5");
    // Size 16 at 1.25 pixels a unit across and 0.9375 down: half sizes of
    // 10 and 7.5 pixels, a quarter pixel less through the perspective
    // normalisation of 0xFFFF, around the vertex at (160, 120); steps of
    // 64 x 512 / 39 and 64 x 512 / 29.
    EXPECT_EQ(rects[0][4], "150.25 112.75 169.75 127.25 -16 -16 840 1129");
    EXPECT_EQ(rects[2][1], "2");
    EXPECT_EQ(rects[2][3], "2");
    EXPECT_EQ(rects[2][4], "240 10 310 50 32 64 1024 1024");
}

TEST_F(Snapshots, NoFolderOrTaskZeroCapturesNothingAndTheTaskStillDraws) {
    const std::vector<ObjectVertex> one = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}};
    // The folder is named but never created. The capture has to give up without creating it, and
    // the triangle has to be drawn all the same.
    setGraphicsSnapshotFolder(folder / "missing");
    faces().clear();
    drawTriangles(5, one, 1);
    EXPECT_EQ(faces().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    setGraphicsSnapshotFolder(folder.path());
    drawTriangles(0, one, 1);
    EXPECT_FALSE(std::filesystem::exists(file(0)));
    // A link where the capture would go is not followed.
    std::filesystem::create_directories(folder / "aesk-gfxsnap");
    std::ofstream(folder / "elsewhere") << "keep";
    // Puts a link under the very name the capture of task 6 would use. If the capture wrote
    // through it, the text in the other file would be replaced.
    std::filesystem::create_symlink(folder / "elsewhere", file(6));
    faces().clear();
    drawTriangles(6, one, 1);
    EXPECT_EQ(faces().size(), 3u);
    std::ifstream kept(folder / "elsewhere");
    // Reads the whole file, so added text would be noticed as well as lost text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

}  // namespace
}  // namespace tarq_test
