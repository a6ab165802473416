// The RSP model: matrix stacks and products checked against Eigen, the
// projection split, viewports, lights, fog and modes; vertex batches and the
// records they carry; triangles, culling, drawn areas, vertex edits, depth
// branches and vertex tests; and the bounds that bad lists run into.
#include <Eigen/Dense>

#include <cmath>
#include <cstring>

#include "tarq/fixed_matrix.h"
#include "tarq/gbi.h"
#include "tarq/matrix.h"
#include "tarq/rsp.h"
#include "aesk_testing/tarq/tarq_rsp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

using Matrix = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;
using Row = Eigen::RowVector4d;

// The two matrix addresses lie 0x40 apart, the size of one 16.16 matrix, so a modelview and a
// projection can sit in RDRAM together without overlapping.
constexpr std::uint32_t MatrixAddress = 0x20000, ProjectionAddress = 0x20040, VertexAddress = 0x21000,
                        LightAddress = 0x22000, ViewportAddress = 0x23000, ArrayAddress = 0x24000;
// F3D's numbering of the matrix parameters and the cull bits.
constexpr std::uint8_t Projection_ = 0x1, Load = 0x2, Push = 0x4;
// CullBoth is the union of the other two bits, so clearing it removes either cull mode.
constexpr std::uint32_t CullFront = 0x1000, CullBack = 0x2000, CullBoth = 0x3000;

// The console's 16.16 matrix: what RDRAM would hold for `m`, and the value
// it stands for.
Matrix quantized(const Matrix &m) {
    // Rounds to the nearest 1/65536: 1/3 becomes 21845/65536, about 0.333328. The integer part is
    // not clamped to 16 bits, so inputs have to fit the console's range for the result to match
    // RDRAM.
    Matrix q;
    for (int e = 0; e < 16; e++) {
        q(e / 4, e % 4) = double(std::lround(m(e / 4, e % 4) * 65536.0)) / 65536.0;
    }
    return q;
}

// The flat array is read row by row, so m[12] to m[14] land in the bottom row, where row vectors
// keep their translation.
Matrix toEigen(const float4x4 &m) {
    Matrix r;
    for (int e = 0; e < 16; e++) {
        r(e / 4, e % 4) = m.m[e];
    }
    return r;
}

Matrix perspective(double fovY, double aspect, double nearZ, double farZ) {
    // For row vectors looking down -z: the -1 in p(2, 3) makes clip w equal to -z, and the depth
    // terms take z = -nearZ to -1 and z = -farZ to 1 after the divide.
    const double f = 1.0 / std::tan(fovY / 2.0);
    Matrix p = Matrix::Zero();
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    p(2, 2) = (nearZ + farZ) / (nearZ - farZ);
    p(2, 3) = -1.0;
    p(3, 2) = 2.0 * nearZ * farZ / (nearZ - farZ);
    return p;
}

// A camera at `eye` looking at the origin, for row vectors.
Matrix lookAtOrigin(const Eigen::Vector3d &eye) {
    // The eye must not lie on the y axis: forward would then be parallel to UnitY, their cross
    // product would be zero and there would be no side vector to normalize.
    const Eigen::Vector3d forward = (-eye).normalized();
    const Eigen::Vector3d side = forward.cross(Eigen::Vector3d::UnitY()).normalized();
    const Eigen::Vector3d up = side.cross(forward);
    Matrix v = Matrix::Identity();
    for (int i = 0; i < 3; i++) {
        v(i, 0) = side(i);
        v(i, 1) = up(i);
        v(i, 2) = -forward(i);
    }
    // These dot products move the eye to the origin. The world origin ends up at (0, 0, -|eye|),
    // so for an eye at (300, 200, 800) it lies at z of about -877.5, in front of the camera.
    v(3, 0) = -side.dot(eye);
    v(3, 1) = -up.dot(eye);
    v(3, 2) = forward.dot(eye);
    return v;
}

Matrix translation(double x, double y, double z) {
    Matrix t = Matrix::Identity();
    t(3, 0) = x;
    t(3, 1) = y;
    t(3, 2) = z;
    return t;
}

void expectNear(const Matrix &actual, const Matrix &expected, double tolerance) {
    // The tolerance is absolute for elements up to 1 in size and relative above that: 1e-4 allows
    // 0.03 on an element of -300. A tolerance of 0 demands equal values.
    for (int e = 0; e < 16; e++) {
        EXPECT_NEAR(actual(e / 4, e % 4), expected(e / 4, e % 4),
                    tolerance * std::max(1.0, std::fabs(expected(e / 4, e % 4))))
            << "element " << e;
    }
}

// Gives every test the same start: no geometry mode bits, an identity modelview and a projection
// under which object x and y are screen pixels, so expected areas can be read straight off the
// vertex coordinates.
class RSPTest : public RSPFixture {
protected:
    RSPTest() {
        // The table gives the GBI names their F3D bit values. It is filled and installed ahead of
        // the matrix loads below, whose parameter bytes use the same numbering.
        f3d.constants = {{G_MTX_PROJECTION, Projection_}, {G_MTX_LOAD, Load},        {G_MTX_PUSH, Push},
                         {G_CULL_FRONT, CullFront},       {G_CULL_BACK, CullBack},  {G_CULL_BOTH, CullBoth},
                         {G_SHADING_SMOOTH, 0x200}};
        rsp.setGBI(f3d);
        // Clears every mode bit, so lighting, fog and culling are off until a test turns them on.
        rsp.clearGeometryMode(0xFFFFFFFF);
        // A 256x256 viewport with depth 0-1 and a projection that maps
        // object units to its pixels, with y downwards, exactly in 16.16; a
        // 320x240 scissor.
        rsp.viewports[0] = {{128, 128, 0.5f}, {128, 128, 0.5f}};
        // The viewport was assigned directly instead of through loadViewport, so the change flag
        // has to be raised by hand.
        rsp.viewportChanged = 1;
        // Scissor edges are in quarter pixels, as are the drawn areas the tests compare against.
        state.rdp->setScissor(0, 0, 0, 320 * 4, 240 * 4, {});
        loadMatrix(Matrix::Identity(), Load);
        Matrix pixels = Matrix::Identity();
        // 1/128 is 512/65536, so nothing is lost in 16.16. Object x = 100 becomes clip x = 100/128
        // - 1 = -0.21875, and the viewport gives -0.21875 * 128 + 128 = 100. For y both the matrix
        // and the viewport flip the sign, so y = 100 also lands on pixel 100.
        pixels(0, 0) = 1.0 / 128;
        pixels(1, 1) = -1.0 / 128;
        pixels(3, 0) = -1;
        pixels(3, 1) = 1;
        loadMatrix(pixels, Projection_ | Load, ProjectionAddress);
    }

    void loadMatrix(const Matrix &m, std::uint8_t parameters, std::uint32_t address = MatrixAddress) {
        // Passes the raw element array on, which works because Matrix is declared row-major;
        // Eigen's default column order would store the transpose.
        writeMatrix(address, m.data());
        rsp.matrix(address, parameters);
    }
    void loadVertices(const std::vector<Vertex> &vertices, std::uint32_t first = 0) {
        // Each batch overwrites the same RDRAM, while the workload's arrays grow. `first` picks
        // the RSP slots, not the place in those arrays, so a second batch of two vertices starts
        // at srcPos[6] even when it reuses slots 0 and 1.
        writeVertices(VertexAddress, vertices);
        rsp.setVertex(VertexAddress, std::uint32_t(vertices.size()), first);
    }
    // A front-facing triangle in slots 0-2 and its mirror image in 3-5.
    void loadFrontAndBack() {
        // On the y-down screen the first triangle runs counterclockwise: top left, bottom left,
        // top right. Swapping its last two corners gives the mirror image over the same pixels, so
        // tests can tell facing apart from coverage.
        loadVertices({{0, 0, 0}, {0, 100, 0}, {100, 0, 0}, {0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
    }

    // Looks the workload up on each call, because fullSync hands the current one over and later
    // draws go to a new one.
    DrawData &data() { return workload().drawData; }
    std::vector<std::uint32_t> faces() { return data().srcFaceIndices; }

    GBI f3d;
};

// ---- Matrices -------------------------------------------------------------

TEST_F(RSPTest, VerticesAreTransformedByModelViewThenProjectionAsRowVectors) {
    Matrix rotation = Matrix::Identity();
    // Eigen builds rotations for column vectors, so the transpose is needed before the matrix is
    // used with row vectors.
    rotation.block<3, 3>(0, 0) =
        Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix().transpose();
    // With row vectors the left factor acts first: the vertex is rotated and then moved.
    // Quantizing afterwards makes the expected product use the same values the RSP reads.
    const Matrix modelView = quantized(rotation * translation(10, -20, -300));
    const Matrix projection = quantized(perspective(0.9, 4.0 / 3.0, 10, 5000));
    // The projection is loaded before the modelview, so the expected order of the product comes
    // from the matrices' roles and not from the order of the commands.
    loadMatrix(projection, Projection_ | Load, ProjectionAddress);
    loadMatrix(modelView, Load);
    // The last vertex sits at the limits of signed 16-bit coordinates, where a sign or width error
    // in reading them would show.
    const std::vector<Vertex> vertices = {{0, 0, 0}, {100, -50, 25}, {-300, 200, 1000}, {32767, -32768, 7}};
    loadVertices(vertices);
    const Matrix combined = modelView * projection;
    ASSERT_EQ(data().posTransformed.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); i++) {
        const Row expected = Row(vertices[i].x, vertices[i].y, vertices[i].z, 1.0) * combined;
        const float4 &clip = data().posTransformed[i];
        const Row actual(clip.x, clip.y, clip.z, clip.w);
        // The bound grows with the length of the expected vector, which holds the vertex at 32767
        // to the same relative single-precision error as the ones near the origin.
        EXPECT_LT((actual - expected).norm(), 1e-4 * std::max(1.0, expected.norm())) << "vertex " << i;
    }
    // The world transform recorded for the batch is the modelview itself.
    expectNear(toEigen(data().worldTransforms[rsp.worldIndex]), modelView, 1e-6);
}

TEST_F(RSPTest, ACameraProjectionSplitsIntoViewAndPerspective) {
    const Matrix view = lookAtOrigin({300, 200, 800});
    const Matrix camera = quantized(view * perspective(0.8, 4.0 / 3.0, 50, 10000));
    loadMatrix(camera, Projection_ | Load, ProjectionAddress);
    // A load without the push bit overwrites entry 0 in place, so this reference also shows the
    // orthographic matrix loaded further down.
    const RSP::ProjectionEntry &e = rsp.projections[0];
    expectNear(toEigen(e.projection), camera, 1e-6);
    // Only the product of the two parts is compared with the camera, not the parts with the view
    // and perspective that built it. The looser tolerance leaves room for the arithmetic of the
    // split.
    expectNear(toEigen(e.viewPart) * toEigen(e.projectionPart), camera, 1e-4);
    EXPECT_FALSE(matrixIsIdentity(e.viewPart));

    // An orthographic matrix has no camera folded into it.
    Matrix ortho = Matrix::Identity();
    ortho(0, 0) = 2.0 / 320;
    ortho(1, 1) = 2.0 / 240;
    ortho(2, 2) = -0.001;
    ortho(3, 0) = -1;
    loadMatrix(ortho, Projection_ | Load, ProjectionAddress);
    expectNear(toEigen(e.viewPart), Matrix::Identity(), 0);
    // 2/320 is 409.6/65536 and is stored as 410/65536, so the comparison is with the rounded
    // matrix.
    expectNear(toEigen(e.projectionPart), quantized(ortho), 1e-6);
}

TEST_F(RSPTest, MultiplyingTheProjectionByATranslationChangesTheViewPart) {
    // A bare perspective has no camera in it, so whatever the view part holds after the
    // multiplication came from the translation.
    const Matrix camera = quantized(perspective(0.8, 4.0 / 3.0, 50, 10000));
    loadMatrix(camera, Projection_ | Load, ProjectionAddress);
    const Matrix move = translation(5, 6, 7);
    // Without the load bit the new matrix is multiplied in from the left, so it acts on vertices
    // before the perspective does; that is why it belongs to the view part.
    loadMatrix(move, Projection_);
    const RSP::ProjectionEntry &e = rsp.projections[0];
    expectNear(toEigen(e.projection), move * camera, 1e-5);
    expectNear(toEigen(e.viewPart), move, 1e-6);
    expectNear(toEigen(e.projectionPart), camera, 1e-6);
    // By the identity, the projection part takes it.
    loadMatrix(Matrix::Identity(), Projection_);
    // The view part must come through the identity unchanged, since the projection part is what
    // that multiplication goes into.
    expectNear(toEigen(e.viewPart), move, 1e-6);
}

TEST_F(RSPTest, MatrixWordsRebuildTheConsoleMatrixTheyCameFrom) {
    // Forced from one matrix, then overwritten word by word with another's
    // RDRAM image: the result is that matrix as the loader converts it.
    Matrix a, b;
    for (int e = 0; e < 16; e++) {
        a(e / 4, e % 4) = 3.25 - e * 1.5;
        // Runs from -700 to about 670 with fractions that need rounding. Negative values matter
        // because the two halves are stored apart: -608.628 is integer half -609 plus a fraction
        // of 0.372.
        b(e / 4, e % 4) = -700.0 + e * 91.372;
    }
    writeMatrix(MatrixAddress, a.data());
    writeMatrix(ProjectionAddress, b.data());
    // The bases select the combined matrix, the projection and the modelview in turn. The negative
    // ones wrap in 16 bits: -0x40 plus 4 is passed as 0xFFC4.
    for (std::int32_t base : {0, -0x40, -0x80}) {
        rsp.forceMatrix(MatrixAddress);
        // forceMatrix only seeds the combined matrix for this test; the other two targets are set
        // by hand to the same values, so each pass starts from matrix `a`.
        rsp.projections[0].projection = fixedMatrixToFloat(rdram.at(MatrixAddress));
        rsp.modelViewStack[0] = rsp.projections[0].projection;
        for (std::uint32_t k = 0; k < 0x40; k += 4) {
            // A word carries the integer halves or the fraction halves of two neighbouring
            // elements. Part way through the loop an element mixes one matrix's integer half with
            // the other's fraction, so each write must keep the half it does not name.
            rsp.setMatrixWord(std::uint16_t(base + std::int32_t(k)), rdram.word(ProjectionAddress + k));
        }
        const float4x4 &written =
            base == 0 ? rsp.combinedMatrix : (base == -0x40 ? rsp.projections[0].projection : rsp.modelViewStack[0]);
        // Compared with the loader's conversion rather than with `b`, whose values do not fit
        // 16.16 exactly; that makes a tolerance of 0 possible.
        expectNear(toEigen(written), toEigen(fixedMatrixToFloat(rdram.at(ProjectionAddress))), 0);
    }
    // Offsets outside the three matrices change nothing.
    const float4x4 before = rsp.combinedMatrix;
    // 0x40 is the first offset past the combined matrix, and -0x81 lies one byte below the start
    // of the modelview at -0x80.
    rsp.setMatrixWord(0x40, 0x12345678);
    rsp.setMatrixWord(std::uint16_t(-0x81), 0x12345678);
    EXPECT_EQ(std::memcmp(&before, &rsp.combinedMatrix, sizeof before), 0);
}

TEST_F(RSPTest, ViewportMapsClipSpaceToScreen) {
    rsp.viewports[0] = {{160, 120, 511.75f}, {160, 120, 511.75f}};
    rsp.viewportChanged = 1;
    Matrix m = Matrix::Identity();
    // Moves the vertex to clip z = 0.5 with w still 1, so screen z is 0.5 * 511.75 + 511.75 =
    // 767.625, while x and y stay at the viewport's centre.
    m(3, 2) = 0.5;
    loadMatrix(m, Projection_ | Load, ProjectionAddress);
    loadVertices({{0, 0, 0}});
    const float4 &p = data().posScreen.back();
    EXPECT_FLOAT_EQ(p.x, 160.0f);
    EXPECT_FLOAT_EQ(p.y, 120.0f);
    EXPECT_FLOAT_EQ(p.z, 767.625f);
}

TEST_F(RSPTest, ViewportRecordsAreScaledAndFollowTheOrigin) {
    // The scale comes first and the translation starts at byte 8. x and y are in quarter pixels,
    // so 640 means 160; depth is divided by 1024, so 512 means 0.5.
    rdram.half(ViewportAddress, 640);
    rdram.half(ViewportAddress + 2, 480);
    rdram.half(ViewportAddress + 4, 511);
    rdram.half(ViewportAddress + 8, 640);
    rdram.half(ViewportAddress + 10, 480);
    rdram.half(ViewportAddress + 12, 512);
    rsp.loadViewport(ViewportAddress);
    EXPECT_FLOAT_EQ(rsp.viewports[0].scale.x, 160.0f);
    EXPECT_FLOAT_EQ(rsp.viewports[0].scale.z, 511.0f / 1024.0f);
    EXPECT_FLOAT_EQ(rsp.viewports[0].translate.x, 160.0f);
    EXPECT_FLOAT_EQ(rsp.viewports[0].translate.z, 0.5f);
    EXPECT_EQ(rsp.viewportOrigins[0], 0x800);
}

// ---- Stacks, modes, lights, fog --------------------------------------------

TEST_F(RSPTest, StacksStopAtTheirBounds) {
    // The constructor's identity fills entry 0. The push at i = 30 fills entry 31, the last one;
    // at i = 31 and 32 there is no room to push, and the load replaces the top. The top therefore
    // ends at 32, and the entry below still holds 29.
    for (int i = 0; i < 33; i++) {
        loadMatrix(translation(i, 0, 0), Push | Load);
    }
    EXPECT_EQ(rsp.modelViewCount, 32);
    EXPECT_FLOAT_EQ(rsp.modelViewStack[31].m[12], 32.0f);
    EXPECT_FLOAT_EQ(rsp.modelViewStack[30].m[12], 29.0f);

    // A projection with the push bit neither grows nor copies the stack.
    rsp.projections[1].projection.m[0] = 42.0f;
    loadMatrix(translation(1, 2, 3), Projection_ | Load | Push);
    EXPECT_EQ(rsp.projectionCount, 1);
    EXPECT_FLOAT_EQ(rsp.projections[1].projection.m[0], 42.0f);

    // Asks for more pops than the stack can give. The bottom matrix must stay, and the change flag
    // is cleared first so that the pop is seen to raise it.
    rsp.modelViewCount = 2;
    rsp.modelViewChanged = 0;
    rsp.popMatrix(3);
    EXPECT_EQ(rsp.modelViewCount, 1);
    EXPECT_EQ(rsp.modelViewChanged, 1);
}

TEST_F(RSPTest, ResetAndModeWords) {
    rsp.reset();
    EXPECT_EQ(rsp.otherMode().h, 0x00080CFFu);
    EXPECT_EQ(rsp.geometryMode(), 0x00800000u);
    rsp.setOtherMode(0, 0xFFFFFFF0u);
    // Replaces the two bits at offset 0. Writing 3 and then 1 tells replacing from merging: if the
    // field were only ORed in, the second write would leave 0xFFFFFFF3.
    rsp.setOtherModeL(2, 0, 0x3);
    EXPECT_EQ(rsp.otherMode().l, 0xFFFFFFF3u);
    // The RDP keeps its own copy of the mode word, which has to follow partial writes as well.
    EXPECT_EQ(state.rdp->otherModeL, 0xFFFFFFF3u);
    rsp.setOtherModeL(2, 0, 0x1);
    EXPECT_EQ(rsp.otherMode().l, 0xFFFFFFF1u);
}

TEST_F(RSPTest, LookAtAndFog) {
    struct Case {
        std::int8_t x, y, z;
        float3 expected;
    };
    // Directions are normalized: (0, -3, 4) has length 5 and gives (0, -0.6, 0.8). The zero vector
    // must stay zero instead of becoming NaN through a division by its length.
    for (const Case &c : {Case{127, 0, 0, {1, 0, 0}}, Case{0, 0, 0, {0, 0, 0}}, Case{0, -3, 4, {0, -0.6f, 0.8f}}}) {
        writeLight(LightAddress, 0, c.x, c.y, c.z);
        rsp.setLookAt(1, LightAddress);
        EXPECT_FLOAT_EQ(rsp.lookAtY.x, c.expected.x);
        EXPECT_FLOAT_EQ(rsp.lookAtY.y, c.expected.y);
        EXPECT_FLOAT_EQ(rsp.lookAtY.z, c.expected.z);
    }
    // Both values are kept as plain signed numbers, with no scaling to a unit range.
    rsp.setFog(-1, 0x7FFF);
    EXPECT_EQ(rsp.fog.mul, -1.0f);
    EXPECT_EQ(rsp.fog.offset, 32767.0f);
}

TEST_F(RSPTest, SegmentsTranslateAndMask) {
    rsp.setSegment(6, 0x00123457);
    // 0x123457 + 0x10 is 0x123467, and the mask drops the low three bits to give 0x123460. The
    // next address shows that the top four bits do not affect which segment is chosen.
    EXPECT_EQ(rsp.fromSegmented(0x06000010), 0x123460u & 0xFFFFF8u);
    EXPECT_EQ(rsp.fromSegmented(0x16000010), 0x123460u & 0xFFFFF8u);
    EXPECT_EQ(rsp.fromSegmentedUnmasked(0x06000010), 0x123467u);
    EXPECT_EQ(rsp.fromSegmented(0x80400000), 0x400000u);
    state.setExtendedAddressing(true);
    // Under extended addressing the address is taken directly: the top bit goes and the low bits
    // stay, where the masked form would have given 0x400000.
    EXPECT_EQ(rsp.fromSegmented(0x80400004), 0x00400004u);
}

// ---- Vertices ----------------------------------------------------------------

TEST_F(RSPTest, BatchesPastTheLastSlotAreDroppedWhole) {
    std::vector<Vertex> sixteen(16);
    writeVertices(VertexAddress, sixteen);
    // Slots 240 to 255 are the last sixteen, so this batch just fits; starting at 241 it would
    // need slot 256.
    rsp.setVertex(VertexAddress, 16, 240);
    EXPECT_EQ(data().srcWorldIndices.size(), 16u);
    rsp.setVertex(VertexAddress, 16, 241);
    rsp.setVertex(VertexAddress, 1, 256);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a bound that simply added count and first would let
    // this batch through.
    rsp.setVertex(VertexAddress, 0xFFFFFFFFu, 2);
    EXPECT_EQ(data().srcWorldIndices.size(), 16u);
    EXPECT_EQ(data().srcPos.size(), 48u);
}

TEST_F(RSPTest, BatchesWithoutAMatrixCommandShareOneWorldTransform) {
    loadVertices({{1, 2, 3}});
    // Loading vertices may record a world transform, so the count is taken after the first batch.
    // A batch adds another one only if a matrix command came in between.
    const size_t transforms = data().worldTransforms.size();
    loadVertices({{4, 5, 6}}, 1);
    EXPECT_EQ(data().worldTransforms.size(), transforms);
    EXPECT_EQ(data().srcWorldIndices[0], data().srcWorldIndices[1]);
    loadMatrix(translation(1, 0, 0), Load);
    loadVertices({{4, 5, 6}}, 2);
    EXPECT_EQ(data().worldTransforms.size(), transforms + 1);
    EXPECT_NE(data().srcWorldIndices[2], data().srcWorldIndices[1]);
}

TEST_F(RSPTest, LitBatchesRecordTheirLightsAndTheAmbientLight) {
    writeLight(LightAddress, 0xFF000000, 0, 127, 0);
    writeLight(LightAddress + 16, 0x00FF0000, 127, 0, 0);
    writeLight(LightAddress + 32, 0x20202000, 0, 0, 0);
    rsp.setLight(0, LightAddress);
    rsp.setLight(1, LightAddress + 16);
    rsp.setLight(2, LightAddress + 32);
    // The count covers the directional lights; the ambient light sits in the slot after them. A
    // lit batch with a count of 2 therefore records three lights.
    rsp.setLightCount(2);
    loadVertices({{0, 0, 0}});
    // Lighting is still off here, so the batch records no lights although the slots are filled.
    EXPECT_EQ(data().srcLightCounts.back(), 0);
    EXPECT_EQ(data().lights.size(), 0u);

    rsp.setGeometryMode(RSP::GeometryLighting);
    loadVertices({{0, 0, 0}}, 1);
    ASSERT_EQ(data().lights.size(), 3u);
    EXPECT_EQ(data().srcLightCounts.back(), 3);
    EXPECT_FLOAT_EQ(data().lights[0].col.x, 1.0f);
    // The direction keeps its raw signed byte value, whereas colours are scaled to the range 0 to
    // 1.
    EXPECT_FLOAT_EQ(data().lights[0].posDir.y, 127.0f);
    EXPECT_FLOAT_EQ(data().lights[2].col.x, 0x20 / 255.0f);

    // The group that closes carries the lights into its projection.
    loadVertices({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, 4);
    rsp.drawIndexedTri(4, 5, 6);
    // Closing the group is what sorts the recorded lights into the projection's list, so it has to
    // come before the list is read.
    state.flushDrawGroup();
    const LightList &list = pair().projections[pair().projectionCount - 1].lightList;
    EXPECT_EQ(list.directional.size(), 2u);
    EXPECT_EQ(list.ambientCount, 1u);
}

TEST_F(RSPTest, LightCountsThatWrapStopAtTheSevenSlots) {
    // F3D's move-word passes (w1 >> 5) - 1, 255 for w1 below 32.
    for (std::uint32_t count : {255u, 8u, 0xFFFFFFFFu}) {
        // 8 is the first count past the limit, and the other two are what a count of -1 looks like
        // at 8 and 32 bits.
        rsp.setLightCount(count);
        EXPECT_EQ(rsp.numLights, 7u);
    }
    rsp.setGeometryMode(RSP::GeometryLighting);
    loadVertices({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
    // Seven directional lights plus the ambient one. The ambient light must still be found after
    // the count was limited.
    EXPECT_EQ(data().lights.size(), 8u);
    rsp.drawIndexedTri(0, 1, 2);
    state.flushDrawGroup();
    EXPECT_EQ(pair().projections[pair().projectionCount - 1].lightList.ambientCount, 1u);
}

TEST_F(RSPTest, FogAndLookAtRecords) {
    rsp.setGeometryMode(RSP::GeometryFog);
    rsp.setFog(256, 0);
    loadVertices({{0, 0, 0}});
    rsp.setFog(512, -100);
    loadVertices({{0, 0, 0}}, 1);
    ASSERT_EQ(data().fogs.size(), 2u);
    // Fog indices count from one: the second record, fogs[1], is stored as 2.
    EXPECT_EQ(data().srcFogIndices.back(), 2);
    EXPECT_EQ(data().fogs[1].mul, 512.0f);

    // Texture generation: the coordinates are the scales, and the look-at
    // code names the record and the linear flag.
    rsp.setTexture(0, 0, 1, 0x7C0, 0x3E0);
    rsp.setGeometryMode(RSP::GeometryLighting | RSP::GeometryTextureGen | RSP::GeometryTextureGenLinear);
    rsp.setLookAtVectors({0, 1, 0}, {1, 0, 0});
    loadVertices({{0, 0, 0, 32, 64}}, 2);
    // Two values per vertex, so the third vertex starts at index 4. Its own coordinates 32 and 64
    // must not show up here.
    EXPECT_EQ(data().srcTc[4], float(0x7C0));
    EXPECT_EQ(data().srcTc[5], float(0x3E0));
    // The record number sits above two flag bits, so record 0 with both flags set gives 3.
    EXPECT_EQ(data().srcLookAtIndices.back(), (0 << 2) | 3);
    // The lighting and linear bits stay set; without texture generation the look-at code must
    // still be 0.
    rsp.clearGeometryMode(RSP::GeometryTextureGen);
    loadVertices({{0, 0, 0, 32, -64}}, 3);
    // 2097152 is 32 * 65536: coordinates have five fraction bits and the scale is a 16-bit
    // fraction. 32 is one texel, and 1 * 1984/65536 is about 0.0303.
    EXPECT_FLOAT_EQ(data().srcTc[6], 32.0f * 0x7C0 / 2097152.0f);
    EXPECT_FLOAT_EQ(data().srcTc[7], -64.0f * 0x3E0 / 2097152.0f);
    EXPECT_EQ(data().srcLookAtIndices.back(), 0);
}

TEST_F(RSPTest, VerticesWithAPreviousPositionCarryTheirVelocity) {
    const std::uint32_t a = VertexAddress;
    rdram.half(a, 10);
    rdram.half(a + 2, -5);
    rdram.half(a + 4, 100);
    // The previous position follows the 16-byte vertex. Velocity is current minus previous: 10 - 4
    // = 6 and -5 - (-7) = 2.
    rdram.half(a + 16, 4);
    rdram.half(a + 18, -7);
    rdram.half(a + 20, 100);
    rsp.setVertexWithVelocity(a, 1, 0);
    ASSERT_EQ(data().srcVel.size(), 3u);
    EXPECT_EQ(data().srcVel[0], 6.0f);
    EXPECT_EQ(data().srcVel[1], 2.0f);
    EXPECT_EQ(data().srcVel[2], 0.0f);
    EXPECT_EQ(data().srcTcVel.size(), 2u);
    EXPECT_EQ(data().srcPos[0], 10.0f);
}

TEST_F(RSPTest, VertexOverridesStayInsideTheirArrays) {
    for (std::uint32_t i = 0; i < 6; i++) {
        const float value = 1000.0f + float(i);
        std::uint32_t word;
        // Copies the float's bit pattern, since the override array holds floats and not integers.
        std::memcpy(&word, &value, 4);
        rdram.word(ArrayAddress + 4 * i, word);
    }
    // Entries above 1 name no override.
    rsp.setVertexOverride(5, true, ArrayAddress, VertexAddress);
    rsp.setVertexOverride(15, true, ArrayAddress, VertexAddress);
    EXPECT_EQ(rsp.vertexOverrides[0].enabled + rsp.vertexOverrides[1].enabled, 0);

    // A list below the base address overrides nothing.
    rsp.setVertexOverride(0, true, ArrayAddress, VertexAddress + 0x100);
    loadVertices({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(data().srcPos[0], 1.0f);
    EXPECT_EQ(data().srcPos[3], 4.0f);

    // At the base, vertex k takes floats 3k to 3k + 2.
    rsp.setVertexOverride(0, true, ArrayAddress, VertexAddress);
    loadVertices({{1, 2, 3}, {4, 5, 6}});
    // The earlier batch filled srcPos[0] to [5]. Here vertex 0 takes the floats 1000 to 1002 and
    // vertex 1 takes 1003 to 1005, which ends at index 11.
    EXPECT_EQ(data().srcPos[6], 1000.0f);
    EXPECT_EQ(data().srcPos[11], 1005.0f);

    // An array that runs past RDRAM is not read past it.
    rsp.setVertexOverride(1, true, std::uint32_t(rdram.size() - 8), VertexAddress);
    loadVertices({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(data().srcVel.back(), 0.0f);
}

TEST_F(RSPTest, TransformGroupsAreRecordedWithTheirTransformsAndEditedByAddress) {
    // Flag bytes: interpolation, pos, rot, scale, skew, persp, vert, tc,
    // tile, look-at, order, aspect, edit.
    const std::uint8_t editable[13] = {1, 2, 2, 2, 2, 2, 0, 0, 2, 2, 1, 0, 1};
    // The last byte decides whether a later edit may change the group: 1 in `editable`, 0 here.
    const std::uint8_t fixed[13] = {0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0};
    const std::uint8_t edited[13] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1};
    rsp.setTransformGroup(7, false, 0, editable, false);
    loadMatrix(translation(1, 0, 0), Load, MatrixAddress);
    loadVertices({{0, 0, 0}});
    // The push flag is set this time, so group 8 goes on top of group 7 and the count becomes 2.
    rsp.setTransformGroup(8, true, 0, fixed, false);
    EXPECT_EQ(rsp.worldGroups.count, 2);
    // This reuses the memory of the fixture's projection, which is harmless because that matrix
    // has already been loaded.
    loadMatrix(translation(2, 0, 0), Load, MatrixAddress + 0x40);
    loadVertices({{0, 0, 0}}, 1);
    const DrawData &d = data();
    // A vertex leads to its world transform, and the transform leads to its group.
    const std::uint32_t first = d.transformGroupIndices[d.srcWorldIndices[0]];
    const std::uint32_t second = d.transformGroupIndices[d.srcWorldIndices[1]];
    EXPECT_EQ(d.transformGroups[first].groupId, 7u);
    EXPECT_EQ(d.transformGroups[second].groupId, 8u);

    // An edit names the transform by the address it was loaded from, and
    // changes only groups that allow it.
    rsp.setTransformGroup(MatrixAddress, false, 0, edited, true);
    rsp.setTransformGroup(MatrixAddress + 0x40, false, 0, edited, true);
    // Compares 13 bytes from `interpolation` onwards, so the flags must stay adjacent single bytes
    // in the order of the arrays above.
    EXPECT_EQ(std::memcmp(&d.transformGroups[first].interpolation, edited, 13), 0);
    EXPECT_EQ(std::memcmp(&d.transformGroups[second].interpolation, fixed, 13), 0);

    // Popping five from two stops at the bottom group, as the matrix stack does.
    rsp.popTransformGroups(5, 0);
    EXPECT_EQ(rsp.worldGroups.count, 1);
    EXPECT_EQ(rsp.worldGroups.changed, 1);
}

// ---- Triangles ---------------------------------------------------------------

TEST_F(RSPTest, CullModesDecideTheIndicesAndTheDrawnArea) {
    loadFrontAndBack();
    rsp.setGeometryMode(CullBoth);
    // With both faces culled the triangle is dropped before it reaches the indices or the count.
    rsp.drawIndexedTri(0, 1, 2);
    EXPECT_TRUE(faces().empty());
    EXPECT_EQ(state.call.triangleCount, 0u);

    rsp.clearGeometryMode(CullBoth);
    rsp.setGeometryMode(CullFront);
    rsp.drawIndexedTri(1, 2, 3);
    // Front culling emits the corners in reverse order, which turns the winding round. The
    // triangle is itself front-facing and still reaches the index array; facing does not decide
    // that.
    const std::vector<std::uint32_t> front = {rsp.vertexIndices[3], rsp.vertexIndices[2], rsp.vertexIndices[1]};
    EXPECT_EQ(faces(), front);

    // A back-facing triangle under back culling counts and is emitted, but
    // draws no area.
    rsp.clearGeometryMode(CullBoth);
    rsp.setGeometryMode(CullBack);
    // Forgets what the previous triangle covered, so the null check below speaks for the
    // back-facing one alone.
    pair().colorArea.reset();
    rsp.drawIndexedTri(3, 4, 5);
    // The mode change opened a group; the triangle is its first.
    EXPECT_EQ(state.call.triangleCount, 1u);
    EXPECT_EQ(faces().size(), 6u);
    EXPECT_TRUE(pair().colorArea.isNull());
    rsp.drawIndexedTri(0, 1, 2);
    // 100 pixels are 400 quarter pixels. The depth area stays empty because no mode word here asks
    // for depth.
    EXPECT_EQ(pair().colorArea, FixedRect(0, 0, 400, 400));
    EXPECT_TRUE(pair().depthArea.isNull());
}

TEST_F(RSPTest, TheViewportClipBoundsTheDrawnArea) {
    // Inside the scissor, but right of the 256-pixel viewport.
    loadVertices({{0, 0, 0}, {0, 100, 0}, {100, 0, 0}, {300, 0, 0}, {300, 100, 0}, {400, 0, 0}});
    // With this mode word set the depth area grows along with the colour area.
    rsp.setOtherMode(0, 0x20);
    // The triangle starts at x = 300, inside the 320-pixel scissor, so the viewport is what
    // excludes it.
    rsp.drawIndexedTri(3, 4, 5);
    EXPECT_TRUE(pair().colorArea.isNull());
    rsp.drawIndexedTri(0, 1, 2);
    EXPECT_EQ(pair().colorArea, FixedRect(0, 0, 400, 400));
    EXPECT_EQ(pair().depthArea, FixedRect(0, 0, 400, 400));
    // A zero clip ratio leaves the viewport no area.
    pair().colorArea.reset();
    rsp.setClipRatios(0);
    rsp.drawIndexedTri(0, 1, 2);
    EXPECT_TRUE(pair().colorArea.isNull());
}

TEST_F(RSPTest, ScreenPositionsAtWZeroGrowNoArea) {
    // A projection whose w column is zero puts every vertex at w = 0.
    Matrix m = Matrix::Identity();
    // Clip w becomes 0 for any position, so the divide yields no finite screen coordinates.
    m(3, 3) = 0;
    loadMatrix(m, Projection_ | Load, ProjectionAddress);
    loadVertices({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    // Runs with and without back culling, since the facing test works from positions that are just
    // as unusable.
    for (std::uint32_t cull : {0u, CullBack}) {
        rsp.clearGeometryMode(CullBoth);
        rsp.setGeometryMode(cull);
        rsp.drawIndexedTri(0, 1, 2);
        EXPECT_TRUE(pair().colorArea.isNull()) << "cull " << cull;
    }
    // Both triangles are still emitted with three indices each; only their area is left out.
    EXPECT_EQ(faces().size(), 6u);
}

TEST_F(RSPTest, EditedVerticesAreCopiedOnceATriangleUsedThem) {
    loadVertices({{0, 0, 0, 0, 0, 0x11223344}, {100, 0, 0}, {0, 100, 0}});
    rsp.drawIndexedTri(0, 1, 2);
    // Keeps the array index behind slot 0. An edit moves the slot to a copy, so the index already
    // emitted goes on showing the old colour.
    const std::uint32_t old = rsp.vertexIndices[0];
    rsp.modifyVertex(0, 0x10, 0xAABBCCDD);
    rsp.modifyVertex(0, 0x14, 0x00400020);
    const std::uint32_t edited = rsp.vertexIndices[0];
    EXPECT_NE(edited, old);
    // The first edit copied the vertex; the second changed the copy.
    EXPECT_EQ(data().srcWorldIndices.size(), 4u);
    EXPECT_EQ(data().srcCol[4 * old], 0x11);
    EXPECT_EQ(data().srcCol[4 * edited], 0xAA);
    // Texture coordinates have five fraction bits: 0x0040 is 64/32 = 2 and 0x0020 is 32/32 = 1.
    EXPECT_EQ(data().srcTc[2 * edited], 2.0f);
    EXPECT_EQ(data().srcTc[2 * edited + 1], 1.0f);
    rsp.drawIndexedTri(0, 1, 2);
    EXPECT_EQ(faces()[0], old);
    EXPECT_EQ(faces()[3], edited);

    // Screen positions are in quarter pixels: 0x28 is 40/4 = 10 and 0x50 is 80/4 = 20.
    rsp.modifyVertex(1, 0x18, 0x00280050);
    EXPECT_EQ(data().posScreen[rsp.vertexIndices[1]].x, 10.0f);
    EXPECT_EQ(data().posScreen[rsp.vertexIndices[1]].y, 20.0f);
    EXPECT_EQ(data().srcModifyPos.size(), 2u);
    // Another offset copies and changes nothing; a slot past the buffer is
    // ignored.
    const size_t vertices = data().srcWorldIndices.size();
    rsp.modifyVertex(2, 0x15, 0);
    rsp.modifyVertex(256, 0x10, 0);
    // The extra vertex is the copy of slot 2, which the triangles had used; slot 256 adds nothing.
    EXPECT_EQ(data().srcWorldIndices.size(), vertices + 1);
}

TEST_F(RSPTest, DepthBranches) {
    loadVertices({{0, 0, 0}});
    dlasm::Assembler dl = list();
    end(dl);
    // The branch leaves the cursor one 8-byte command before the list, so stepping on by one
    // command reaches its first.
    const std::uint8_t *target = rdram.at(ListAddress) - 8;
    struct Case {
        std::uint16_t slot;
        std::uint32_t depth;
        bool force;
        bool taken;
    };
    // The vertex lies at screen depth 0.5: 512 in the branch's units.
    for (const Case &c : {Case{0, 0, false, false}, Case{0, 0, true, true}, Case{0, 513u << 16, false, true},
                          Case{0, 511u << 16, false, false}, Case{300, 0xFFFFFFFF, true, false},
                          Case{2047, 0xFFFFFFFF, false, false}}) {
        // Starts as null, so a branch that is not taken is seen to leave the cursor alone.
        const std::uint8_t *cursor = nullptr;
        rsp.setForceBranch(c.force);
        rsp.branchZ(ListAddress, c.slot, c.depth, cursor);
        EXPECT_EQ(cursor, c.taken ? target : nullptr) << c.slot << " " << c.depth << " " << c.force;
    }
}

TEST_F(RSPTest, AVertexTestIsADrawCallOfItsOwn) {
    loadFrontAndBack();
    rsp.drawIndexedTri(0, 1, 2);
    rsp.testVertex(1);
    rsp.drawIndexedTri(0, 1, 2);
    // The two ordinary triangles share their state, yet the test between them must keep them in
    // separate calls.
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].vertexTestMode, 0);
    EXPECT_EQ(drawn[1].vertexTestMode, 1);
    // The call records the vertex's index in the workload's arrays, not its slot number.
    EXPECT_EQ(drawn[1].vertexTestIndex, rsp.vertexIndices[1]);
    EXPECT_EQ(drawn[1].triangleCount, 1u);
    EXPECT_EQ(drawn[2].vertexTestMode, 0);
}

TEST_F(RSPTest, SlotsOfAHandedOverWorkloadAreNotUsed) {
    loadFrontAndBack();
    rsp.drawIndexedTri(0, 1, 2);
    // After the sync the slots still hold indices into the arrays that were handed over, which
    // mean nothing in the empty new ones.
    state.fullSync();
    // The new workload has no vertices: nothing the slots held may reach
    // its index array or be read from its arrays.
    rsp.drawIndexedTri(0, 1, 2);
    rsp.modifyVertex(0, 0x10, 0);
    rsp.nudgeVertexX(1, 2.0f);
    rsp.setVertexColorTexcoord(2, 0, 0, 0);
    rsp.testVertex(0);
    rsp.testVertexEnd();
    const std::uint8_t *cursor = nullptr;
    // This depth would let any vertex in a live slot branch, so a null cursor shows that the slot
    // was refused.
    rsp.branchZ(ListAddress, 0, 0xFFFFFFFF, cursor);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_TRUE(faces().empty());
    EXPECT_TRUE(data().srcWorldIndices.empty());
    loadVertices({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
    rsp.drawIndexedTri(0, 1, 2);
    // Loading vertices makes the slots usable again, with indices that start from 0 in the new
    // workload.
    EXPECT_EQ(faces(), (std::vector<std::uint32_t>{0, 1, 2}));
}

} // namespace
} // namespace tarq_test
