// The standard microcode families: each set-up fills a fresh instruction
// set, and lists in each family's numbering drive the RSP: calls and
// branches, the multi-command forms, triangle and vertex decodings, the
// F3DEX2 inversions, and the same state reached through F3D's and F3DEX2's
// encodings of one command.
#include <vector>

#include "families/families.h"
#include "aesk_testing/tarq/tarq_rsp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

// use() builds a clean instruction set for one family, adds a marker command to it and makes it
// current for both the interpreter and the RSP. A test then writes a list in that family's
// encoding, and walk() closes and runs it. Results are read from the RSP state, from the
// workload's vertices and faces, or from `marks`, which logs the marker commands that ran, in
// order. Since use() replaces the whole instruction set, it comes before any list is ended and can
// be called again within a test.
constexpr std::uint32_t VertexAddress = 0x21000, MatrixAddress = 0x20000;
constexpr std::uint8_t MarkOpcode = 0x02;
// Global because the command table takes plain functions, which can't carry a fixture pointer. The
// constructor empties it for each test, but use() doesn't.
std::vector<std::uint32_t> marks;
// Logs the command's second word, so a list can number its markers.
void mark(State &, const std::uint8_t *&cursor) { marks.push_back(readWord(cursor, 1)); }

class Families : public RSPFixture {
protected:
    Families() { marks.clear(); }

    // A fresh record as the manager hands it to a set-up.
    void use(void (*setup)(GBI *), std::uint8_t markOpcode = MarkOpcode) {
        // Starts from an empty record so that no handler of the previously tested family remains.
        gbi = GBI{};
        gbi.setupRDP(true);
        setup(&gbi);
        // Installed after the set-up, so the marker replaces whatever the family has at that
        // opcode.
        gbi.commands[markOpcode] = mark;
        interpreter.currentGBI = &gbi;
        rsp.setGBI(gbi);
        // A push constant of 1 identifies the F3DEX2 numbering, and end() uses it to pick between
        // the two end-of-list opcodes.
        ex2Numbering = gbi.constants[G_MTX_PUSH] == 0x1;
        // Vertices land on screen as they are: an identity projection, a
        // viewport of scale 1.
        static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        writeMatrix(MatrixAddress, identity);
        rsp.viewports[0] = {{1, 1, 1}, {0, 0, 0}};
    }
    // Appends the end command before walking. Tests that place their own end commands call
    // walkList() directly.
    void walk(dlasm::Assembler &dl) {
        end(dl);
        walkList();
    }
    void end(dlasm::Assembler &dl) { dl.command(ex2Numbering ? 0xDF000000u : 0xB8000000u, 0); }
    // Faces are recorded as vertex indices into the workload, not as buffer slots, so expectations
    // are translated through the RSP's current slot table after the load.
    std::vector<std::uint32_t> slots(std::initializer_list<std::uint32_t> s) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t v : s) {
            out.push_back(rsp.vertexIndices[v]);
        }
        return out;
    }
    // Returns the live list, so a test can clear it between walks.
    std::vector<std::uint32_t> &faces() { return workload().drawData.srcFaceIndices; }

    GBI gbi;
    bool ex2Numbering = false;
};

TEST_F(Families, F3DCallsReturnAndBranchesDoNot) {
    use(F3D::setup);
    dlasm::Assembler a = list(0x1000), b = list(0x2000), c = list(0x3000);
    a.command(0x06000000, 0x2000);  // call
    a.command(MarkOpcode << 24, 3);
    a.command(0x06010000, 0x3000);  // branch
    a.command(MarkOpcode << 24, 99);
    b.command(MarkOpcode << 24, 1);
    b.command(0xB8000000, 0);
    c.command(MarkOpcode << 24, 4);
    // An end of list on an empty stack ends the walk.
    c.command(0xB8000000, 0);
    c.command(MarkOpcode << 24, 98);
    walkList();
    // The call runs the second list, whose end returns to marker 3. The branch then leaves for the
    // third list with nothing to return to, so 99 is skipped, and 98 lies beyond the final end.
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST_F(Families, F3DSegmentsReachCallsMatricesAndVertices) {
    use(F3D::setup);
    writeVertices(VertexAddress, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    dlasm::Assembler dl = list();
    dl.command(0xBC000006 | (5 * 4) << 8, 0x20000);      // segment 5 = 0x20000
    dl.command(0x01030000, 0x05000000);                  // load the projection
    dl.command(0x01020000, 0x05000000);                  // load the modelview
    // The count is stored less one in the upper nibble: 0x20 is 2 + 1 = 3 vertices from slot 0.
    // Segment 5 turns 0x05001000 into 0x21000, which is VertexAddress.
    dl.command(0x04200000, 0x05001000);                  // 3 vertices at slot 0
    dl.command(0xBF000000, (0 << 16) | (10 << 8) | 20);  // tri 0, 1, 2
    walk(dl);
    EXPECT_EQ(rsp.segments[5], 0x20000u);
    ASSERT_EQ(workload().drawData.posScreen.size(), 3u);
    EXPECT_EQ(workload().drawData.posScreen[2].x, 7.0f);
    // Y grows downwards on screen, so 8 comes out as -8.
    EXPECT_EQ(workload().drawData.posScreen[2].y, -8.0f);
    EXPECT_EQ(faces(), slots({0, 1, 2}));
}

TEST_F(Families, F3DMatrixFormOfMoveMemorySpansFourCommands) {
    use(F3D::setup);
    dlasm::Assembler dl = list();
    dl.command(0x039E0000, MatrixAddress);
    dl.command(MarkOpcode << 24, 1);
    dl.command(MarkOpcode << 24, 2);
    dl.command(MarkOpcode << 24, 3);
    dl.command(MarkOpcode << 24, 4);
    walk(dl);
    // The first command takes up its own place and the next three, so markers 1 to 3 are stepped
    // over and 4 is the first to run.
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(rsp.combinedForced, 1);
    EXPECT_EQ(rsp.combinedMatrix.m[15], 1.0f);
}

TEST_F(Families, F3DMoveWordsWithWrappingLightCounts) {
    use(F3D::setup);
    dlasm::Assembler dl = list();
    // (w1 >> 5) - 1 is 255 for w1 below 32.
    dl.command(0xBC000002, 0);
    walk(dl);
    EXPECT_EQ(rsp.numLights, 7u);
}

TEST_F(Families, FourTriangleCommandOfVariantA) {
    use(F3DVariantA::setup);
    writeVertices(VertexAddress, std::vector<Vertex>(16));
    dlasm::Assembler dl = list();
    dl.command(0x04F00000, VertexAddress);  // 16 vertices
    dl.command(0xB1000000, 0x00000100);
    walk(dl);
    // Bits 8 to 11 give the second triangle its first slot. The all-zero triangle before it is
    // still drawn, while the zero ones after it aren't.
    EXPECT_EQ(faces(), slots({0, 0, 0, 1, 0, 0}));
    // A zero word draws nothing; the move word also answers at 0xBD.
    faces().clear();
    dlasm::Assembler again = list();
    again.command(0xB1000000, 0);
    again.command(0xBD000002, 0x60);
    walk(again);
    EXPECT_TRUE(faces().empty());
    // (0x60 >> 5) - 1 = 2.
    EXPECT_EQ(rsp.numLights, 2u);
}

TEST_F(Families, TriangleDecodingsOfEachFamily) {
    struct Case {
        const char *name;
        void (*setup)(GBI *);
        std::uint32_t vertexW0;
        std::uint32_t w0, w1;
        std::vector<std::uint32_t> slots;
    };
    // The families scale slot numbers differently: F3D by 10, C by 5, F3DEX and F3DEX2 by 2.
    // Division rounds down, so F3D's byte 3 is slot 0. The four-corner forms split into two
    // triangles sharing the first corner: 0x0A141E28 holds 10, 20, 30, 40, so slots 1, 2, 3, 4
    // become 1, 2, 3 and 1, 3, 4.
    const std::vector<Case> cases = {
        {"F3D tri", F3D::setup, 0x04F00000, 0xBF000000, 0x00030A14, {0, 1, 2}},
        {"F3D line", F3D::setup, 0x04F00000, 0xB5000000, 0x0A141E28, {1, 2, 3, 1, 3, 4}},
        {"C tri", F3DVariantC::setup, 0x04001E00, 0xBF000000, 0x00050A0F, {1, 2, 3}},
        {"C tri2", F3DVariantC::setup, 0x04001E00, 0xB1050A0F, 0x00141914, {1, 2, 3, 4, 5, 4}},
        {"F3DEX tri2", F3DEX::setup, 0x04004000, 0xB1020406, 0x00080A0C, {1, 2, 3, 4, 5, 6}},
        {"F3DEX quad", F3DEX::setup, 0x04004000, 0xB5000000, 0x0204060A, {1, 2, 3, 1, 3, 5}},
        {"F3DEX2 tri1", F3DEX2::setup, 0x01010020, 0x05020406, 0, {1, 2, 3}},
        {"F3DEX2 quad", F3DEX2::setup, 0x01010020, 0x07020406, 0x00080A0C, {1, 2, 3, 4, 5, 6}},
    };
    writeVertices(VertexAddress, std::vector<Vertex>(16));
    for (const Case &c : cases) {
        use(c.setup);
        // The cases share one workload, so the faces of the previous case are dropped first.
        faces().clear();
        dlasm::Assembler dl = list();
        dl.command(c.vertexW0, VertexAddress);
        dl.command(c.w0, c.w1);
        walk(dl);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t s : c.slots) {
            expected.push_back(rsp.vertexIndices[s]);
        }
        EXPECT_EQ(faces(), expected) << c.name;
    }
}

TEST_F(Families, F3DEX2VertexLoadsEndAtTheNamedSlot) {
    use(F3DEX2::setup);
    writeVertices(VertexAddress, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    dlasm::Assembler dl = list();
    // The first slot is end minus count, 5 - 3 = 2, so the vertices land in slots 2 to 4. The next
    // load gives 3 - 4 = -1.
    dl.command(0x01003000 | (5 << 1), VertexAddress);  // count 3, end 5
    // A count past the end wraps the first slot and loads nothing.
    dl.command(0x01004000 | (3 << 1), VertexAddress);
    walk(dl);
    const DrawData &data = workload().drawData;
    ASSERT_EQ(data.srcWorldIndices.size(), 3u);
    EXPECT_EQ(rsp.vertexIndices[2], 0u);
    EXPECT_EQ(rsp.vertexIndices[4], 2u);
    // Positions are three floats each, so element 6 is the x of the third vertex.
    EXPECT_EQ(data.srcPos[6], 3.0f);
}

TEST_F(Families, F3DEX2MatrixPushBitIsInverted) {
    use(F3DEX2::setup);
    dlasm::Assembler dl = list();
    dl.command(0xDA380000 | 0x00, MatrixAddress);  // modelview, multiply, push
    dl.command(0xDA380000 | 0x01, MatrixAddress);  // no push
    dl.command(0xDA380000 | 0x02, MatrixAddress);  // load, push
    walk(dl);
    // The stack starts with one matrix, and two of the three commands push: 1 + 1 + 0 + 1 = 3.
    EXPECT_EQ(rsp.modelViewCount, 3);
    dlasm::Assembler pop = list();
    // The pop amount is in bytes at 64 a matrix, so this removes two and leaves one.
    pop.command(0xD8380002, 2 * 64);
    walk(pop);
    EXPECT_EQ(rsp.modelViewCount, 1);
}

TEST_F(Families, OtherModeBitsDecodeAlikeInBothNumberings) {
    struct Case {
        std::uint32_t shift, length, value;
    };
    // The 32-bit case matters because a mask built by shifting 1 by the full length would be out
    // of range.
    for (const Case &c : {Case{0, 2, 0x3}, Case{3, 1, 0x8}, Case{4, 2, 0x10}, Case{16, 16, 0xABCD0000},
                          Case{0, 32, 0x12345678}}) {
        use(F3D::setup);
        // Both families start from the same pattern, so bits outside the field are compared as
        // well.
        rsp.setOtherMode(0x00F0F0F0, 0xF0F0F0F0);
        dlasm::Assembler f3d = list();
        f3d.command(0xB9000000 | c.shift << 8 | (c.length & 0xFF), c.value);
        f3d.command(0xBA000000 | c.shift << 8 | (c.length & 0xFF), c.value);
        walk(f3d);
        const RSP::OtherMode expected = rsp.otherMode();

        use(F3DEX2::setup);
        rsp.setOtherMode(0x00F0F0F0, 0xF0F0F0F0);
        dlasm::Assembler ex2 = list();
        // F3DEX2 stores the distance from the top bit and the length less one: shift 4 and length
        // 2 become 32 - 4 - 2 = 26 and 1.
        const std::uint32_t fields = (32 - c.shift - c.length) << 8 | (c.length - 1);
        ex2.command(0xE2000000 | fields, c.value);
        ex2.command(0xE3000000 | fields, c.value);
        walk(ex2);
        EXPECT_EQ(rsp.otherMode().l, expected.l) << c.shift << " " << c.length;
        EXPECT_EQ(rsp.otherMode().h, expected.h) << c.shift << " " << c.length;
        EXPECT_EQ(state.rdp->otherModeL, expected.l);
    }
}

TEST_F(Families, MoveWordsOfBothNumberings) {
    struct Case {
        void (*setup)(GBI *);
        std::uint32_t segmentW0, lightCountW1, fogW0, clipW0;
    };
    // Three lights are (3 + 1) << 5 in F3D, which counts one extra, and 3 * 24 in F3DEX2, which
    // gives a size in bytes.
    for (const Case &c : {Case{F3D::setup, 0xBC000006 | (3 * 4) << 8, (3 + 1) << 5, 0xBC000008, 0xBC000404},
                          Case{F3DEX2::setup, 0xDB060000 | 3 * 4, 3 * 24, 0xDB080000, 0xDB040004}}) {
        use(c.setup);
        dlasm::Assembler dl = list();
        dl.command(c.segmentW0, 0x123000);
        dl.command(c.setup == F3D::setup ? 0xBC000002 : 0xDB020000, c.lightCountW1);
        dl.command(c.fogW0, 0xFF000100);
        dl.command(c.clipW0, 0xFFFE);
        walk(dl);
        EXPECT_EQ(rsp.segments[3], 0x123000u);
        EXPECT_EQ(rsp.numLights, 3u);
        // Both fog values are signed 16-bit halves of one word: 0xFF00 is -256 and 0x0100 is 256.
        // The clip ratio 0xFFFE reads as -2 in the same way.
        EXPECT_EQ(rsp.fog.mul, -256.0f);
        EXPECT_EQ(rsp.fog.offset, 256.0f);
        EXPECT_EQ(rsp.clipRatios[0], -2);
    }
}

TEST_F(Families, DepthBranchesTakeTheirTargetFromTheRDPHalfWord) {
    writeVertices(VertexAddress, {{0, 0, 0}});
    for (auto setup : {F3DEX::setup, F3DEX2::setup}) {
        use(setup);
        const bool ex2 = setup == F3DEX2::setup;
        dlasm::Assembler dl = list(), target = list(0x3000);
        target.command(MarkOpcode << 24, 2);
        end(target);
        dl.command(ex2 ? 0x01001002 : 0x04000400, VertexAddress);  // one vertex at slot 0
        // The branch command has no room for an address, so the target is left in the half word
        // first.
        dl.command(ex2 ? 0xE1000000 : 0xB4000000, 0x3000);        // rdpHalf1
        // Slot 2047 is outside the buffer: no branch even when forced.
        rsp.setForceBranch(true);
        dl.command((ex2 ? 0x04000000u : 0xB0000000u) | 2047 << 1, 0xFFFFFFFF);
        dl.command(MarkOpcode << 24, 1);
        dl.command((ex2 ? 0x04000000u : 0xB0000000u) | 0 << 1, 0);
        dl.command(MarkOpcode << 24, 99);
        // Cleared by hand because the second family runs in the same test.
        marks.clear();
        walk(dl);
        // Marker 1 shows that the out-of-range branch fell through, and 2 that the forced one
        // reached its target without coming back to 99.
        EXPECT_EQ(marks, (std::vector<std::uint32_t>{1, 2})) << (ex2 ? "F3DEX2" : "F3DEX");
        rsp.setForceBranch(false);
    }
}

TEST_F(Families, LoadUCodeSelectsAgainInTheMiddleOfAList) {
    use(F3DEX::setup);
    const std::uint64_t detections = interpreter.gbiManager.detectionCount;
    dlasm::Assembler dl = list();
    // The data address waits in the half word until the load command supplies the text address.
    dl.command(0xB4000000, 0x4000);  // data address
    dl.command(0xAF000000, 0x5000);  // text address
    dl.command(MarkOpcode << 24, 1);
    dl.command(0xB8000000, 0);
    walkList();
    EXPECT_EQ(interpreter.gbiManager.detectionCount, detections + 1);
    EXPECT_NE(interpreter.currentGBI, &gbi);
    // The mark opcode belongs to the test's record only.
    EXPECT_TRUE(marks.empty());
}

TEST_F(Families, LoadCallbacks) {
    use(F3D::setup);
    gbi.onTaskLoad(state);
    EXPECT_EQ(rsp.fog.mul, 256.0f);
    EXPECT_EQ(rsp.lookAtX.y, 1.0f);
    EXPECT_EQ(rsp.lookAtY.x, 1.0f);
    for (auto setup : {F3DEX2::setup, F3DZEX2::setup, L3DEX2::setup}) {
        use(setup);
        // Set to 1 first, so the 2 expected below must come from the load callback.
        rsp.setClipRatios(1);
        gbi.onUCodeLoad(state);
        EXPECT_EQ(rsp.clipRatios[0], 2);
        EXPECT_EQ(rsp.cullBothMask, 0x600u);
        EXPECT_EQ(rsp.pushMask, 0x1u);
    }
}

}  // namespace
}  // namespace tarq_test
