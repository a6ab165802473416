// The extended commands behind the control form of the no-operation
// command: enabling, disabling, the completion marker, calls and branches,
// and what each command built so far changes and how many bytes it takes.
#include <functional>
#include <string>

#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

// Action 1 of the control form gets this value as its operand, and extended() puts it in the top
// byte of each command it writes, so both sides have to use the same constant.
constexpr std::uint32_t Opcode = 0x64;
constexpr std::uint32_t MarkOpcode = 0x01;
// The handler below is a plain function with no fixture to write to, so what it sees goes into
// this namespace-scope list. The list outlives a test, which is why the fixture's constructor
// empties it.
std::vector<std::uint32_t> marks;
void mark(State &, const std::uint8_t *&cursor) { marks.push_back(readWord(cursor, 1)); }

class Extended : public RDPFixture {
protected:
    Extended() {
        marks.clear();
        interpreter.currentGBI->commands[MarkOpcode] = mark;
    }
    // The action takes the top four bits of word 1 and the operand the 28 below. Nothing is
    // masked, so an operand of 0x10000000 or more would alter the action. Action 4 with 0x3000
    // gives 0x40003000.
    static void control(dlasm::Assembler &dl, std::uint32_t action, std::uint32_t a) {
        dl.command(0x0054516Bu, (action << 28) | a);
    }
    // Id 9 with {30} becomes the words 0x64000009 and 0x0000001E. Callers pass an odd number of
    // further words, so that together with word 0 the command fills whole 8-byte slots.
    static void extended(dlasm::Assembler &dl, std::uint32_t id, std::initializer_list<std::uint32_t> rest) {
        std::vector<std::uint32_t> words = {(Opcode << 24) | id};
        words.insert(words.end(), rest.begin(), rest.end());
        dl.words(words);
    }
    static void markCommand(dlasm::Assembler &dl, std::uint32_t value) { dl.command(MarkOpcode << 24, value); }
    // Walks the list and returns how many 8-byte steps the walk took.
    std::uint64_t walkSteps() {
        const std::uint64_t before = interpreter.commandCount;
        walkList();
        return interpreter.commandCount - before;
    }
};

// The extended rectangle against the family's own texture rectangle with
// the same parameters: equal texture coordinates when bit 7 of word 1 (bit
// 4 of the left origin) asks for the same flip, and three slots taken (a
// shorter step would run the 0xB8 in word 4 and end the list early).
TEST_F(Extended, TheTextureRectangleTakesThreeSlotsAndFlipsWithLeftOriginBitFour) {
    struct Case {
        std::uint32_t origin;
        bool flip;
    };
    // Shifted left by 3, origin 0x10 becomes 0x80 (bit 7 set), 0x08 becomes 0x40 (bit 7 clear) and
    // 0x410 becomes 0x2080. The last case shows that the single bit decides, not the whole origin
    // being equal to 0x10.
    for (const Case c : {Case{0x10, true}, Case{0x08, false}, Case{0x410, true}}) {
        SCOPED_TRACE(c.origin);
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setOtherMode(OneCycle, 0);
        control(dl, 1, Opcode);
        dlasm::TexRect r;
        r.tile = 1;
        r.ulx = 40, r.uly = 20, r.lrx = 200, r.lry = 100;
        r.s = 0xB800, r.t = 0x40, r.dsdx = 0x400, r.dtdy = 0x200;
        r.flip = c.flip;
        dl.textureRectangle(r);
        // Word 1 holds the tile in its low three bits, the left origin from bit 3 and the right
        // origin from bit 15. With the five words here the command is six words long, 24 bytes.
        extended(dl, 2,
                 {1 | (c.origin << 3) | (c.origin << 15), (r.ulx << 16) | r.uly, (r.lrx << 16) | r.lry,
                  (std::uint32_t(r.s) << 16) | r.t, (std::uint32_t(r.dsdx) << 16) | r.dtdy});
        dl.setEnvColor(0x11223344);
        end(dl);
        const std::size_t before = workload().drawData.triTc.size();
        walkList();
        // The environment colour is set after the rectangle, so its arrival shows that the walk
        // resumed at the right slot.
        EXPECT_EQ(state.rdp->envColorStack[0].x, float(0x11) / 255.0f);
        const std::vector<DrawCall> drawn = calls();
        ASSERT_GE(drawn.size(), 2u);
        const DrawCall &call = drawn.back();
        EXPECT_EQ(call.rectOrigins[2], c.origin);
        EXPECT_EQ(call.rectOrigins[3], c.origin);
        EXPECT_EQ(call.textureTile, 1u);
        // Both edges move by the same origin: the width is the reference's.
        EXPECT_EQ(call.rect.lrx - call.rect.ulx, drawn[drawn.size() - 2].rect.lrx - drawn[drawn.size() - 2].rect.ulx);
        const std::vector<float> &tc = workload().drawData.triTc;
        // A rectangle adds twelve floats. The last 24 are therefore the reference's twelve
        // followed by the extended command's, which the next line compares exactly.
        ASSERT_EQ(tc.size(), before + 24);
        EXPECT_EQ(std::vector<float>(tc.end() - 12, tc.end()), std::vector<float>(tc.end() - 24, tc.end() - 12));
        state.disableExtendedGBI();
    }
}

TEST_F(Extended, OnceDisabledTheOpcodeIsTheFamilysAgain) {
    // With a marker behind the same opcode, a command that reaches the family's table leaves its
    // word 1 in the list instead of changing extended state.
    interpreter.currentGBI->commands[Opcode] = mark;
    dlasm::Assembler dl = list();
    control(dl, 1, Opcode);
    extended(dl, 9, {30});
    control(dl, 2, 0);
    extended(dl, 9, {50});
    end(dl);
    walkList();
    // The first command was taken as extended and set 30. The second, after action 2, went to the
    // marker with 50, and the rate set earlier outlasts the disabling.
    EXPECT_EQ(state.extendedRefreshRate, 30u);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{50}));
    EXPECT_EQ(interpreter.extendedOpcode, 0u);
}

TEST_F(Extended, CallsReturnAfterTheControlFormAndBranchesDoNot) {
    struct Case {
        std::uint32_t action, target;
        std::vector<std::uint32_t> marks;
    };
    // Marker 1 runs before the control command, 2 in the sublist and 3 after the control command.
    // A call (action 3) runs all three; a branch (action 4) ends with the sublist's end command,
    // so 3 is not reached.
    const Case cases[] = {
        {3, 0x3000, {1, 2, 3}},
        {4, 0x3000, {1, 2}},
        {3, 0xFFFFF0, {1}},  // past RDRAM: the walk ends there
        {7, 0x3000, {1, 3}},  // not an action
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        marks.clear();
        dlasm::Assembler main = list(), sub = list(0x3000);
        markCommand(main, 1);
        control(main, c.action, c.target);
        markCommand(main, 3);
        end(main);
        markCommand(sub, 2);
        end(sub);
        testing::internal::CaptureStderr();
        walkList();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(marks, c.marks);
        // A message is expected just for the target outside RDRAM. The unknown action 7 has a
        // valid target and is passed over silently.
        EXPECT_EQ(err.empty(), c.target < rdram.size());
        // Holds for the failed call as well: it must not leave a return address behind for a later
        // walk.
        EXPECT_TRUE(state.returnAddressStack.empty());
    }
}

TEST_F(Extended, TheCompletionMarkerIsOneWordOfOne) {
    for (std::uint32_t a = 0x4FF8; a < 0x5018; a++) {
        rdram.byte(a, 0xAB);
    }
    dlasm::Assembler dl = list();
    // Segmented addresses are 8-byte aligned: 0x500E is the word at 0x5008.
    control(dl, 0, 0x500E);
    control(dl, 0, 0xFFFFFE);  // past RDRAM: nothing
    end(dl);
    walkList();
    for (std::uint32_t a = 0x4FF8; a < 0x5018; a++) {
        SCOPED_TRACE(a);
        std::uint8_t expected = 0xAB;
        if (a >= 0x5008 && a < 0x500C) {
            // The word 1 in RDRAM's host order.
            const std::uint32_t one = 1;
            expected = reinterpret_cast<const std::uint8_t *>(&one)[a - 0x5008];
        }
        // The bytes are read raw, without the console's byte order, which is why the expected ones
        // come from a host integer. On a little-endian host 0x5008 holds 1 and the next three
        // bytes 0; the guard bytes on both sides keep 0xAB.
        EXPECT_EQ(rdram.data()[a], expected);
    }
}

// Each command once, with what it changes and the 8-byte steps the walk
// takes for control form + command + end.
TEST_F(Extended, CommandsForwardTheirFieldsAndTakeTheirLength) {
    struct Case {
        const char *label;
        std::uint32_t id;
        std::vector<std::uint32_t> words;
        std::function<void(State &)> check;
    };
    // For commands whose effect is not looked at here; their cases still check the length through
    // the step count.
    const auto none = [](State &) {};
    // Several operands carry bits beyond their field to show that these are dropped: 0x1001E keeps
    // its low half, 30; render to RAM turns 3 into 1; rect mode turns 7 into 3. Flags 1-2 keep two
    // bits of 7 and shift them up by one, giving 6.
    const Case cases[] = {
        {"refresh rate", 9, {0x1001E}, [](State &s) { EXPECT_EQ(s.extendedRefreshRate, 30u); }},
        {"render to RAM", 18, {3}, [](State &s) { EXPECT_EQ(s.renderToRAMOverride, 1u); }},
        {"dither noise", 43, {0x10200}, [](State &s) { EXPECT_EQ(s.ditherNoiseStrength, 0.5f); }},
        {"addressing", 44, {1}, [](State &s) { EXPECT_EQ(s.extendedAddressing, 1u); }},
        {"wrap", 50, {0x01000080},
         [](State &s) {
             // The upper half of 0x01000080 is the x wrap, 0x100 = 256, and the lower half the y
             // wrap, 0x80 = 128.
             EXPECT_EQ(s.texCoordWrap.x, 256.0f);
             EXPECT_EQ(s.texCoordWrap.y, 128.0f);
         }},
        {"rect mode", 51, {7}, [](State &s) { EXPECT_EQ(s.rdp->rectMode, 3u); }},
        {"flag 0", 14, {3}, [](State &s) { EXPECT_EQ(s.rdp->extendedFlags, 1u); }},
        {"flags 1-2", 15, {7}, [](State &s) { EXPECT_EQ(s.rdp->extendedFlags, 6u); }},
        {"flag 3", 16, {1}, [](State &s) { EXPECT_EQ(s.rdp->extendedFlags, 8u); }},
        {"rect alignment", 6, {0xFF020010, 0xFFFC0008, 0x000CFFF0},
         [](State &s) {
             // From 0xFF020010 the left origin is the low twelve bits, 0x010, and the right origin
             // the next twelve, 0x020; the top byte is ignored. The offsets are signed halves, so
             // 0xFFFC is -4 and 0xFFF0 is -16.
             const ExtendedAlignment &a = s.rdp->rectAlignment;
             EXPECT_EQ(a.leftOrigin, 0x10u);
             EXPECT_EQ(a.rightOrigin, 0x20u);
             EXPECT_EQ(a.ulxOffset, -4);
             EXPECT_EQ(a.ulyOffset, 8);
             EXPECT_EQ(a.lrxOffset, 12);
             EXPECT_EQ(a.lryOffset, -16);
             // This command carries no bounds, so they stand at the integer limits and restrict
             // nothing.
             EXPECT_EQ(a.minX, INT32_MIN);
             EXPECT_EQ(a.maxY, INT32_MAX);
         }},
        {"scissor alignment", 8, {0x00004800, 0x00010002, 0x00030004, 0xFFFF0002, 0x01400F00},
         [](State &s) {
             const ExtendedAlignment &a = s.rdp->scissorAlignment;
             EXPECT_EQ(a.leftOrigin, 0x800u);
             EXPECT_EQ(a.rightOrigin, 0x4u);
             EXPECT_EQ(a.ulyOffset, 2);
             EXPECT_EQ(a.lrxOffset, 3);
             // Unlike the offsets, the bounds are unsigned halves: 0xFFFF stays 65535 and does not
             // become -1.
             EXPECT_EQ(a.minX, 0xFFFF);
             EXPECT_EQ(a.minY, 2);
             EXPECT_EQ(a.maxX, 0x140);
             EXPECT_EQ(a.maxY, 0xF00);
         }},
        {"scissor", 5, {0x2 | (0x10 << 2) | (0x20 << 14), (8 << 16) | 4, (1280 << 16) | 960},
         [](State &s) {
             // Word 1 packs the mode in bits 0-1, the left origin from bit 2 and the right origin
             // from bit 14.
             EXPECT_EQ(s.rdp->scissorModes[0], 2u);
             EXPECT_EQ(s.rdp->scissorLeftOrigins[0], 0x10u);
             EXPECT_EQ(s.rdp->scissorRightOrigins[0], 0x20u);
         }},
        {"viewport", 4, {0, 0, 0x2000}, none},
        {"vertices", 20, {0x0100, 0, 0x2000}, none},
        {"float matrix", 48, {0, 0, 0x2000}, none},
        {"vertex override entry 1", 49, {0x3, 0x2040, 0x2000},
         [](State &s) {
             // Bit 0 of the first operand is the enable and the entry number starts at bit 1, so
             // 0x3 enables entry 1 and the 0x1F of the next case names entry 15.
             EXPECT_EQ(s.rsp->vertexOverrides[1].enabled, 1u);
             EXPECT_EQ(s.rsp->vertexOverrides[1].arrayAddress, 0x2040u);
             EXPECT_EQ(s.rsp->vertexOverrides[1].baseAddress, 0x2000u);
         }},
        // Entries past the two the RSP has are ignored, not written past them.
        {"vertex override entry 15", 49, {0x1F, 0x2000, 0x2000},
         [](State &s) {
             EXPECT_EQ(s.rsp->vertexOverrides[0].enabled, 0u);
             EXPECT_EQ(s.rsp->vertexOverrides[1].enabled, 0u);
         }},
        {"near clipping off", 47, {0}, [](State &s) { EXPECT_EQ(s.rsp->noNearClipping, 1u); }},
        {"near clipping on", 47, {1}, [](State &s) { EXPECT_EQ(s.rsp->noNearClipping, 0u); }},
        {"force branch", 17, {1}, [](State &s) { EXPECT_EQ(s.rsp->forceBranch, 1u); }},
        {"push viewport", 21, {0}, [](State &s) { EXPECT_EQ(s.rsp->viewportCount, 2); }},
        // Group 0x42 pushed on the world stack: interpolation 0 (bit 2), POS 1
        // (bits 3-4), TC 3 (bits 22-23), EDIT 1 (bit 19), the rest 0.
        {"transform group", 12, {0x42, 1 | (1u << 3) | (3u << 22) | (1u << 19), 0},
         [](State &s) {
             RSP::GroupStack &world = s.rsp->worldGroups;
             EXPECT_EQ(world.count, 2);
             const TransformGroup &g = world.current();
             EXPECT_EQ(g.groupId, 0x42u);
             EXPECT_EQ(g.interpolation, 0u);
             EXPECT_EQ(g.pos, 1u);
             EXPECT_EQ(g.rot, 0u);
             EXPECT_EQ(g.tc, 3u);
             EXPECT_EQ(g.tile, 0u);
             EXPECT_EQ(g.edit, 1u);
             EXPECT_EQ(s.rsp->projectionGroups.count, 1);
         }},
        {"past the table", 52, {0}, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dlasm::Assembler dl = list();
        control(dl, 1, Opcode);
        std::vector<std::uint32_t> words = {(Opcode << 24) | c.id};
        words.insert(words.end(), c.words.begin(), c.words.end());
        dl.words(words);
        end(dl);
        // The table shares one state. Without both resets, flags set by one case would show up in
        // the next, and the counts of 2 after a push assume a stack that starts at one entry.
        state.rdp->resetExtendedState();
        state.rsp->reset();
        // A command counts once however many slots it has. If a handler advanced too little, the
        // leftover words would be walked as commands of their own and the count would not be 3.
        EXPECT_EQ(walkSteps(), 3u);
        c.check(state);
        state.disableExtendedGBI();
    }
}

TEST_F(Extended, ACommandCutByTheEndOfRDRAMEndsTheWalk) {
    // The control form fills the first 8 of the last 16 bytes and the cut rectangle the other 8.
    // No end command follows, so the length check has to stop the walk.
    const std::uint32_t last = std::uint32_t(rdram.size()) - 16;
    dlasm::Assembler dl = list(last);
    control(dl, 1, Opcode);
    dl.command((Opcode << 24) | 2, 0);  // 24 bytes, 8 of them present
    testing::internal::CaptureStderr();
    walkList(last);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("an extended command leaves RDRAM"), std::string::npos);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Extended, PushedStateComesBackWithItsPop) {
    dlasm::Assembler dl = list();
    control(dl, 1, Opcode);
    dl.setEnvColor(0xFF000000).setFillColor(0x1234);
    extended(dl, 31, {0});
    extended(dl, 37, {0});
    dl.setEnvColor(0x00FF0000).setFillColor(0x5678);
    extended(dl, 32, {0});
    extended(dl, 38, {0});
    end(dl);
    walkList();
    // Index 1 means the push was undone. Had the push been ignored, the second colour would have
    // replaced the first in entry 0, giving x = 0 and y = 1.
    EXPECT_EQ(state.rdp->envIndex, 1);
    EXPECT_EQ(state.rdp->envColorStack[0].x, 1.0f);
    EXPECT_EQ(state.rdp->envColorStack[0].y, 0.0f);
    EXPECT_EQ(state.rdp->fillColor(), 0x1234u);
}

}  // namespace
}  // namespace tarq_test
