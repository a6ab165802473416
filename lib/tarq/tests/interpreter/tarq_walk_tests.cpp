// The display-list and raw RDP walks: dispatch, calls and returns, commands
// cut at buffer ends, microcode re-detection, the walk bounds against bad
// lists, and no allocation once a repeated frame has warmed its records.
#include <algorithm>
#include <string>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

// A test command at an opcode no family uses here: it records word 1, so a
// walk's order can be read back.
constexpr std::uint32_t MarkOpcode = 0x01;
// The handlers take just the state and the cursor, so what they record goes to file-level storage.
// The Walk constructor empties it before each test.
std::vector<std::uint32_t> marks;
// Reads word 1 and leaves the cursor where it is; moving on to the next command is the walk's job.
void mark(State &, const std::uint8_t *&cursor) { marks.push_back(readWord(cursor, 1)); }

int dispatches = 0;
void countDispatch(State &, const std::uint8_t *&) { dispatches++; }

class Walk : public RDPFixture {
protected:
    // The base fixture is constructed first, so currentGBI already points at a table when the test
    // command is put into it. Both handlers are set for each test, and the shared counters start
    // from zero.
    Walk() {
        marks.clear();
        marks.reserve(64);
        dispatches = 0;
        interpreter.currentGBI->commands[MarkOpcode] = mark;
        interpreter.extendedDispatcher = countDispatch;
    }
    static void markCommand(dlasm::Assembler &dl, std::uint32_t value) { dl.command(MarkOpcode << 24, value); }
    // Opcode 0x06 with a zero second byte is a call: the walk returns to the command after it.
    // With 0x01 in that byte, as in branch below, no return address is kept.
    static void call(dlasm::Assembler &dl, std::uint32_t target) { dl.command(0x06000000u, target); }
    static void branch(dlasm::Assembler &dl, std::uint32_t target) { dl.command(0x06010000u, target); }
};

// Lists a, b and c nest by calls and d is reached by a branch. Marks 1, 2, 3 go down, 4 and 5 come
// back up, and 6 is in d. The end of d finds no return address and finishes the walk, so 99 is
// never read.
TEST_F(Walk, NestedCallsReturnInOrderAndABranchDoesNotReturn) {
    dlasm::Assembler a = list(0x1000), b = list(0x2000), c = list(0x3000), d = list(0x4000);
    markCommand(a, 1);
    call(a, 0x2000);
    markCommand(a, 5);
    branch(a, 0x4000);
    markCommand(a, 99);
    end(a);
    markCommand(b, 2);
    call(b, 0x3000);
    markCommand(b, 4);
    end(b);
    markCommand(c, 3);
    end(c);
    markCommand(d, 6);
    end(d);
    walkList(0x1000);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(state.returnAddressStack.empty());
    // One walk counts once however many lists it enters, and the address kept is that of the
    // outermost list, not of d.
    EXPECT_EQ(state.displayListCounter, 1u);
    EXPECT_EQ(state.displayListAddress, 0x1000u);
}

TEST_F(Walk, TheExtendedOpcodeIsCheckedFirstAndNeverMatchesWhenOff) {
    struct Case {
        const char *label;
        bool rawForm;
        // The value that extendedOpcode takes; 0 switches the check off, so a command with opcode
        // 0 must not match it.
        std::uint8_t extended;
        std::uint32_t opcode;
        int dispatched;
        // Whether the normal handler ran, seen by its effect on the colour image. A command goes
        // to the extended dispatcher or to its own handler, not to both.
        bool handled;
    };
    const Case cases[] = {
        {"off, opcode 0 included", false, 0, 0x00, 0, false},
        {"off, a handled command", false, 0, 0xFF, 0, true},
        {"on, list", false, 0xFF, 0xFF, 1, false},
        {"on, another opcode", false, 0xFE, 0xFF, 0, true},
        {"raw opcodes are six bits", true, 0x7F, 0x3F, 0, true},
        {"raw match", true, 0x3F, 0x3F, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dispatches = 0;
        // Clears the width that an earlier row may have set to 320; without this a later row could
        // appear handled when it was not.
        state.rdp->colorImage = {};
        interpreter.extendedOpcode = c.extended;
        if (c.rawForm) {
            // The same word serves each row. Its low 12 bits are 0x13F, or 319, and the colour
            // image command stores width minus one, so a handled row reads back 320. In raw form
            // the top two bits are not part of the opcode: 0x3F is matched against the whole
            // extended value, so 0x7F does not match.
            raw().command((c.opcode << 24) | 0x10013F, 0x100000);
            walkRaw(RawAddress, RawAddress + 8);
        } else {
            dlasm::Assembler dl = list();
            dl.command((c.opcode << 24) | 0x10013F, 0x100000);
            end(dl);
            walkList();
        }
        EXPECT_EQ(dispatches, c.dispatched);
        EXPECT_EQ(state.rdp->colorImage.width, c.handled ? 320 : 0);
    }
}

// A raw command may start in one buffer and end in a later one. The walk must hold the bytes it
// has, draw nothing yet, and go on after the command's true end in the buffer that completes it.
TEST_F(Walk, ARawCommandCutOverThreeBuffersRunsOnceWhenComplete) {
    state.rdp->setScissor(0, 0, 0, 1280, 960, {});
    dlasm::RawTriangle t;
    t.shade = t.texture = t.depth = true;
    t.yh = 16;
    t.ym = 48;
    t.yl = 80;
    t.xh = t.xm = 10 << 16;
    t.xl = 30 << 16;
    t.rgba[0] = 255 << 16;
    const std::vector<std::uint32_t> words = t.encode();
    // The edges take 32 bytes, shade 64, texture 64 and depth 16, which makes 176 bytes or 44
    // words. The cuts below depend on this size.
    ASSERT_EQ(words.size() * 4, 176u);
    // 40 bytes, 40 bytes, then 96 bytes that finish it and a command.
    dlasm::Rdram &m = rdram;
    const std::uint32_t starts[3] = {0x8000, 0x9000, 0xA000};
    for (std::uint32_t i = 0; i < 44; i++) {
        const std::uint32_t offset = i * 4;
        // Bytes 0 to 39 go to the first buffer, 40 to 79 to the second and 80 to 175 to the third.
        // For example, offset 76 lands at 0x9024 and offset 80 at 0xA000. The buffers are apart,
        // so reading straight on from the first would not find the rest.
        const std::uint32_t address = offset < 40 ? starts[0] + offset
                                      : offset < 80 ? starts[1] + offset - 40
                                                    : starts[2] + offset - 80;
        m.word(address, words[i]);
    }
    raw(starts[2] + 96).setEnvColor(0xFF000000u);

    walkRaw(starts[0], starts[0] + 40);
    walkRaw(starts[1], starts[1] + 40);
    // Two buffers of 40 bytes are held, and 176 - 80 = 96 bytes are still to come.
    EXPECT_EQ(state.rdp->pendingCommandHeld, 80u);
    EXPECT_EQ(state.rdp->pendingCommandMissing, 96u);
    EXPECT_TRUE(workload().drawData.triPos.empty());
    // 96 bytes finish the triangle and the last 8 are the colour command, hence 104.
    walkRaw(starts[2], starts[2] + 104);
    EXPECT_EQ(state.rdp->pendingCommandMissing, 0u);
    // Three vertices with four values each.
    EXPECT_EQ(workload().drawData.triPos.size(), 12u) << "one triangle";
    EXPECT_FLOAT_EQ(workload().drawData.triCol[0], 1.0f) << "its shade block came through whole";
    EXPECT_FLOAT_EQ(state.rdp->envColorStack[0].x, 1.0f) << "the walk went on at byte 96";
}

// A real command lies at the address, so a walk that read even one command would set the width to
// 320. Equal start and end, and a null end, both count as empty.
TEST_F(Walk, EmptyRawBuffersWalkNothing) {
    raw().setColorImage(0, 2, 320, 0x100000);
    walkRaw(RawAddress, RawAddress);
    interpreter.processRDPLists(RawAddress, rdram.at(RawAddress), nullptr);
    EXPECT_EQ(state.rdp->colorImage.width, 0);
    EXPECT_EQ(state.displayListCounter, 2u) << "the bookkeeping still counts them";
}

// Addresses are compared after masking. 0x107 and 0x80000100 both reduce to 0x100, and 0x1000205
// reduces to 0x200, so the first four rows detect nothing new. 0x108 is a different text address
// and detects once; the last row repeats it and adds nothing.
TEST_F(Walk, MicrocodeIsDetectedAgainOnlyWhenAnAddressChanges) {
    struct Case {
        std::uint32_t text, data;
        bool taskStart;
        // Total detections since the start of the test, not those of this row.
        std::uint64_t detections;
    };
    // Static, so that lambdas without captures can count in them.
    static int taskLoads = 0, ucodeLoads = 0;
    GBI &gbi = *interpreter.currentGBI;
    gbi.onTaskLoad = [](State &) { taskLoads++; };
    gbi.onUCodeLoad = [](State &) { ucodeLoads++; };
    const std::uint64_t before = interpreter.gbiManager.detectionCount;
    const Case cases[] = {
        {0x100, 0x200, true, 0},       {0x107, 0x200, true, 0},  {0x100, 0x1000205, true, 0},
        {0x80000100, 0x200, false, 0}, {0x108, 0x200, true, 1},  {0x108, 0x200, false, 1},
    };
    int tasks = 0, loads = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        interpreter.loadUCodeGBI(c.text, c.data, c.taskStart);
        (c.taskStart ? tasks : loads)++;
        EXPECT_EQ(interpreter.gbiManager.detectionCount - before, c.detections);
        EXPECT_EQ(taskLoads, tasks);
        EXPECT_EQ(ucodeLoads, loads);
    }
}

struct BadList {
    const char *label;
    // Appends the bad part after a good beginning. It is given the RDRAM size so that a case can
    // place commands right at the end of memory.
    void (*write)(dlasm::Assembler &dl, std::uint32_t rdramSize);
    // True when the walk must report the list with one line on stderr; false when the list is odd
    // but reaches its end command.
    bool diagnostic;
};

TEST_F(Walk, BadListsEndTheWalkAndKeepWhatWasRecorded) {
    const BadList cases[] = {
        {"a list that branches to itself", [](dlasm::Assembler &dl, std::uint32_t) { branch(dl, dl.address()); },
         true},
        {"a list that calls itself", [](dlasm::Assembler &dl, std::uint32_t) { call(dl, dl.address()); }, true},
        {"a call outside RDRAM", [](dlasm::Assembler &dl, std::uint32_t size) { call(dl, size); }, true},
        {"a branch to the last bytes of RDRAM",
         [](dlasm::Assembler &dl, std::uint32_t size) {
             // The list runs off the end without an end command.
             dlasm::Assembler(dl).at(size - 8).command(0, 0);
             branch(dl, size - 8);
         },
         true},
        {"a texture rectangle cut by the end of RDRAM",
         [](dlasm::Assembler &dl, std::uint32_t size) {
             // Only the first 8 bytes of the rectangle fit before the end of RDRAM, and the
             // command needs more words than that.
             dlasm::Assembler(dl).at(size - 8).command(0xE4000000u | (400 << 12) | 400, 0);
             branch(dl, size - 8);
         },
         true},
        {"unknown opcodes, then the end", [](dlasm::Assembler &dl, std::uint32_t) {
             for (std::uint32_t op : {0x02u, 0x7Fu, 0xF1u, 0xB0u}) {
                 dl.command(op << 24 | 0xABCDEF, 0xFFFFFFFFu);
             }
             dl.command(0xB8000000u, 0);
         },
         false},
        {"huge and inverted rectangles", [](dlasm::Assembler &dl, std::uint32_t) {
             // 0xFFF is the largest 12-bit coordinate. The second rectangle has its lower right
             // corner above and left of its upper left one.
             dl.setOtherMode(FillMode, 0).fillRectangle(0, 0, 0xFFF, 0xFFF).fillRectangle(0xFFF, 0xFFF, 0, 0);
             dl.command(0xB8000000u, 0);
         },
         false},
    };
    for (const BadList &c : cases) {
        SCOPED_TRACE(c.label);
        // Hands over what the previous row recorded, so each row starts on fresh records.
        state.fullSync();
        dlasm::Assembler dl = list();
        // This rectangle is valid and comes before the bad part, so it must still be there after
        // the walk gives up.
        dl.setColorImage(0, 2, 320, 0x100000).setOtherMode(OneCycle, 0).fillRectangle(0, 0, 40, 40);
        c.write(dl, std::uint32_t(rdram.size()));
        testing::internal::CaptureStderr();
        walkList();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::size_t lines = std::count(err.begin(), err.end(), '\n');
        // A list that loops still gives a single line, not one for each pass.
        EXPECT_EQ(lines, c.diagnostic ? 1u : 0u) << err;
        EXPECT_GE(calls().size(), 1u) << "the rectangle drawn first stays";
        // The list that calls itself pushes a return address each time; the depth limit keeps the
        // stack bounded.
        EXPECT_LE(state.returnAddressStack.size(), State::MaxReturnDepth);
    }
}

TEST_F(Walk, RandomWordsWalkWithoutAHostFault) {
    // A fixed seed and wrapping unsigned arithmetic give the same words on every run, so a failure
    // can be repeated.
    std::uint32_t seed = 0x12345678u;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    state.setExtendedAddressing(true);
    for (int round = 0; round < 64; round++) {
        for (std::uint32_t a = 0; a < 0x2000; a += 4) {
            rdram.word(0x10000 + a, next());
        }
        // The same 0x2000 bytes are walked twice, first as a display list and then as raw
        // commands.
        interpreter.processDisplayLists(0x10000, rdram.at(0x10000));
        walkRaw(0x10000, 0x12000);
        // A raw buffer reaching past the committed RDRAM stops at its end.
        interpreter.processRDPLists(0, rdram.at(std::uint32_t(rdram.size()) - 0x100),
                                    rdram.at(std::uint32_t(rdram.size())) + 0x1000);
        // Syncs after every eighth round, so records also pile up over several random walks before
        // they are handed over.
        if (round % 8 == 7) {
            state.fullSync();
        }
    }
    // There is no result to compare: getting here without a crash is the check.
    SUCCEED();
}

// One frame as a game sends it: images, modes, rectangles, raw triangles,
// and the full sync that hands it over.
void writeFrame(dlasm::Rdram &rdram) {
    dlasm::Assembler dl(rdram, RDPFixture::ListAddress);
    dl.setColorImage(0, 2, 320, 0x100000).setDepthImage(0x200000).setScissor(0, 0, 0, 1280, 960);
    dl.setOtherMode(FillMode, 0).setFillColor(0).fillRectangle(0, 0, 1276, 956);
    dl.setOtherMode(OneCycle, 0x30);
    for (std::uint32_t i = 0; i < 20; i++) {
        dlasm::TexRect rect;
        rect.ulx = i * 16;
        rect.uly = i * 8;
        rect.lrx = rect.ulx + 64;
        rect.lry = rect.uly + 64;
        dl.setEnvColor(i).textureRectangle(rect);
    }
    // The list ends without a full sync. The one at the end of the raw buffer closes the frame, so
    // both buffers go into the same workload.
    dl.command(0xB8000000u, 0);
    dlasm::Assembler r(rdram, RDPFixture::RawAddress, dlasm::Assembler::Form::Raw);
    dlasm::RawTriangle t;
    t.shade = t.texture = true;
    t.yh = 16;
    t.ym = 48;
    t.yl = 80;
    t.xh = t.xm = 10 << 16;
    t.xl = 30 << 16;
    t.stw[2] = 1 << 16;
    const std::vector<std::uint32_t> words = t.encode();
    for (int i = 0; i < 30; i++) {
        r.setPrimColor(0, 0, std::uint32_t(i)).words(words);
    }
    r.fullSync();
}

TEST_F(Walk, ARepeatedFrameAllocatesNothingOnceItsRecordsAreWarm) {
    writeFrame(rdram);
    // Each of the 30 rounds is an 8-byte colour command and a triangle of 20 * 8 = 160 bytes,
    // without depth. With the final 8-byte sync that is 30 * 168 + 8 = 5048 bytes.
    const std::uint32_t rawEnd = RawAddress + std::uint32_t(30 * (8 + 20 * 8) + 8);
    std::vector<std::uint64_t> perFrame;
    perFrame.reserve(16);
    for (int frame = 0; frame < 12; frame++) {
        const std::uint64_t before = aesk::testing::allocations_on_this_thread();
        walkList();
        walkRaw(RawAddress, rawEnd);
        perFrame.push_back(aesk::testing::allocations_on_this_thread() - before);
    }
    // Each of the ring's four slots grows once.
    for (std::size_t frame = 4; frame < perFrame.size(); frame++) {
        EXPECT_EQ(perFrame[frame], 0u) << "frame " << frame + 1;
    }
    const Workload &done = queue.workloads[state.lastWorkloadIndex];
    ASSERT_EQ(done.framebufferPairCount, 1u);
    // One fill, 20 texture rectangles and 30 triangles make 51 calls, which shows that the frames
    // without allocations still did their work.
    EXPECT_EQ(done.drawCallCount, 1u + 20u + 30u);
    EXPECT_EQ(miIntrReg, State::MI_INTR_DP);
}

TEST(WalkOwnWorkload, WithoutARingTheSecondFrameAllocatesNothing) {
    dlasm::Rdram rdram(1 << 20);
    std::uint32_t mi = 0;
    State state(rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr);
    Interpreter interpreter;
    interpreter.setup(&state);
    // Only the interpreter is filled in, so this state runs without the workload queue that the
    // fixture's tests use.
    State::Core core;
    core.interpreter = &interpreter;
    state.setup(core);
    state.rdp->setGBIForRDP();
    registerBlankMicrocode();
    interpreter.loadUCodeGBI(0x100, 0x200, true);
    dlasm::Assembler dl(rdram, RDPFixture::ListAddress);
    dl.setColorImage(0, 2, 320, 0x100000).setOtherMode(OneCycle, 0);
    for (std::uint32_t i = 0; i < 50; i++) {
        dl.setEnvColor(i).fillRectangle(i * 8, 0, i * 8 + 40, 40);
    }
    dl.fullSync().command(0xB8000000u, 0);
    std::uint64_t second = 0;
    for (int frame = 0; frame < 3; frame++) {
        const std::uint64_t before = aesk::testing::allocations_on_this_thread();
        interpreter.processDisplayLists(RDPFixture::ListAddress, rdram.at(RDPFixture::ListAddress));
        // Frame 0 may grow the records. The sum covers frames 1 and 2, and both must add nothing.
        if (frame > 0) {
            second += aesk::testing::allocations_on_this_thread() - before;
        }
    }
    EXPECT_EQ(second, 0u);
}

}  // namespace
}  // namespace tarq_test
