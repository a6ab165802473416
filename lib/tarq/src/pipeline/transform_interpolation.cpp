/*
 * Decides which parts of a transform may blend between two frames, performs the blend, and
 * measures how far matching vertices moved. The update methods compare or decompose a frame's
 * matrices and leave flags, the last translation step and a two-slot history of decompositions in
 * the object. The const interpolate then reads that state for a given weight, so the updates for a
 * frame have to come first. Vertex velocities are separate from that state: they come from
 * comparing the vertex ranges of two workloads and are written into the current one.
 */
#include "tarq/transform_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xxhash.h>

#include "tarq/matrix.h"
#include "tarq/matrix_decomposition.h"

namespace Tarq {

namespace {

float dot3(const float4 &a, const float4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length3(const float4 &a) { return std::sqrt(dot3(a, a)); }
float dot4(const float4 &a, const float4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Matrices here follow the row-vector convention, so the translation sits in elements 12 to 14.
// The zero w keeps the result a direction rather than a point.
float4 translationOf(const float4x4 &m) { return {m.m[12], m.m[13], m.m[14], 0.0f}; }

// q followed by a half-turn about one axis, in the row-vector order of
// matrixCompose: the basis rows of the other two axes change sign, which is
// what negating those two scales undoes.
quaternion halfTurnX(const quaternion &q) { return {q.w, q.z, -q.y, -q.x}; }
quaternion halfTurnY(const quaternion &q) { return {-q.z, q.w, q.x, -q.y}; }
quaternion halfTurnZ(const quaternion &q) { return {q.y, -q.x, q.w, -q.z}; }

// Adjugate divided by determinant. The cofactors of the first row serve twice, for the determinant
// and as the first column of the result. The rows of m must be linearly independent, because the
// determinant is a divisor.
float3x3 inverse3(const float3x3 &m) {
    const float4 &a = m.rows[0], &b = m.rows[1], &c = m.rows[2];
    const float c00 = b.y * c.z - b.z * c.y;
    const float c01 = b.z * c.x - b.x * c.z;
    const float c02 = b.x * c.y - b.y * c.x;
    const float inv = 1.0f / (a.x * c00 + a.y * c01 + a.z * c02);
    float3x3 r;
    r.rows[0] = {c00 * inv, (a.z * c.y - a.y * c.z) * inv, (a.y * b.z - a.z * b.y) * inv, 0.0f};
    r.rows[1] = {c01 * inv, (a.x * c.z - a.z * c.x) * inv, (a.z * b.x - a.x * b.z) * inv, 0.0f};
    r.rows[2] = {c02 * inv, (a.y * c.x - a.x * c.y) * inv, (a.x * b.y - a.y * b.x) * inv, 0.0f};
    return r;
}

float3x3 multiply3(const float3x3 &a, const float3x3 &b) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        const float4 &row = a.rows[i];
        r.rows[i] = {row.x * b.rows[0].x + row.y * b.rows[1].x + row.z * b.rows[2].x,
                     row.x * b.rows[0].y + row.y * b.rows[1].y + row.z * b.rows[2].y,
                     row.x * b.rows[0].z + row.y * b.rows[1].z + row.z * b.rows[2].z, 0.0f};
    }
    return r;
}

// first and count are in floats, not vertices, so callers multiply by 3 or 2. The hash covers the
// raw bytes: 0.0 and -0.0 count as different, while NaNs with identical bits count as equal.
uint64_t hashFloats(const std::vector<float> &array, size_t first, size_t count) {
    return XXH3_64bits(array.data() + first, count * sizeof(float));
}

// The vertices [first, end) that world transform `t` of `drawData` moved:
// up to the next transform's first vertex, or to the vertex count.
void vertexRange(const DrawData &drawData, uint32_t t, size_t &first, size_t &end) {
    const size_t vertexCount = drawData.srcWorldIndices.size();
    const std::vector<uint32_t> &starts = drawData.worldTransformVertexStarts;
    // With starts {0, 4, 10} and 12 vertices, t = 1 gives [4, 10), t = 2 gives [10, 12) and t = 3
    // gives the empty range [12, 12).
    first = t < starts.size() ? starts[t] : vertexCount;
    end = t + 1 < starts.size() ? starts[t + 1] : vertexCount;
    // Starts come from the display list's order of loads; a range that runs
    // backwards or past the vertices holds none of them.
    end = std::min(end, vertexCount);
    // This must follow the clamp of end: it guarantees first <= end, so the unsigned end - first
    // in the caller cannot wrap around. Starts {6, 2} give [2, 2) for t = 0.
    first = std::min(first, end);
}

}  // namespace

bool matrixIsFinite(const float4x4 &m) {
    for (float e : m.m) {
        if (!std::isfinite(e)) {
            return false;
        }
    }
    return true;
}

// Returns false and leaves out untouched when no usable inverse exists. The result is built in
// locals, so matrix and out may be the same object.
bool matrixInverseTranspose(const float4x4 &matrix, float4x4 &out) {
    // Cofactors by 2x2 sub-determinants of the lower and upper row pairs.
    const float *m = matrix.m;
    const float s0 = m[0] * m[5] - m[4] * m[1];
    const float s1 = m[0] * m[6] - m[4] * m[2];
    const float s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2];
    const float s4 = m[1] * m[7] - m[5] * m[3];
    const float s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11];
    const float c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10];
    const float c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10];
    const float c0 = m[8] * m[13] - m[12] * m[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The finite test is needed as well as the threshold, since a NaN determinant would pass the
    // comparison. A uniform scale of 1e-11 has a determinant near 1e-33 and is rejected.
    if (!std::isfinite(det) || std::fabs(det) < 1e-30f) {
        return false;
    }
    const float k = 1.0f / det;
    float inv[16];
    inv[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * k;
    inv[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * k;
    inv[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * k;
    inv[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * k;
    inv[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * k;
    inv[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * k;
    inv[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * k;
    inv[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * k;
    inv[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * k;
    inv[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * k;
    inv[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * k;
    inv[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * k;
    inv[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * k;
    inv[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * k;
    inv[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * k;
    inv[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * k;
    float4x4 result;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            // Swapping the indices transposes while copying: inv[1] lands in result.m[4].
            result.m[c * 4 + r] = inv[r * 4 + c];
        }
    }
    // A determinant just above the threshold makes k as large as about 1e30, so single entries can
    // still overflow here.
    if (!matrixIsFinite(result)) {
        return false;
    }
    out = result;
    return true;
}

void TransformInterpolation::reset() {
    decompositions[0] = {};
    decompositions[1] = {};
    translationDelta = {};
    rotationAngle = 0.0f;
    currentDecomposition = 0;
    interpolatePosition = interpolateRotation = interpolateScale = interpolateSkew = interpolatePerspective = 0;
    useDecomposition = 1;
}

// pos 1 blends, pos 2 decides from the motion, and other values hold. The automatic case compares
// this step with the step stored by the preceding call, so it depends on being called once per
// frame, in order.
void TransformInterpolation::updatePosition(const float4x4 &previous, const float4x4 &current, uint8_t pos) {
    const float4 p = translationOf(previous), q = translationOf(current);
    const float4 c = {q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
    if (pos == 2) {
        const float4 &b = translationDelta;
        const float lc = length3(c), lb = length3(b);
        const float ic = 1.0f / std::max(lc, 1e-6f), ib = 1.0f / std::max(lb, 1e-6f);
        const float cosine = (c.x * ic) * (b.x * ib) + (c.y * ic) * (b.y * ib) + (c.z * ic) * (b.z * ib);
        // Dividing by the cosine penalises a change of direction. A step of 20 after one of 4 the
        // same way gives e = 20 and a ratio of 5, so it blends; a step of 60 gives 15 and holds. A
        // sideways or reversed step has its cosine raised to 1e-6, so a step of 3 becomes 3e6 and
        // holds. The same happens on the first move after standing still, where the stored step is
        // zero.
        const float e = lc / std::max(cosine, 1e-6f);
        // A NaN anywhere makes both tests false: such a translation holds.
        interpolatePosition = (e < 5.0f) || (e / std::max(lb, 1e-6f) < 10.0f);
        // b refers to this member, so it may be overwritten only after the test above has used it.
        translationDelta = c;
    } else {
        interpolatePosition = pos == 1;
        translationDelta = {};
    }
}

void TransformInterpolation::updateRotation(const float4x4 &previous, const float4x4 &current, uint8_t rot,
                                            uint8_t sca, uint8_t skew) {
    // Mode 2 for scale and skew takes effect only when rot is 2 as well; with another rot, the
    // early return leaves them off.
    interpolateScale = sca == 1;
    interpolateSkew = skew == 1;
    if (rot != 2) {
        interpolateRotation = rot == 1;
        rotationAngle = 0.0f;
        return;
    }
    const float3x3 a = matrixNormalizeRows3(matrixRepack3x4(previous));
    const float3x3 b = matrixNormalizeRows3(matrixRepack3x4(current));
    // With row vectors, a * q = b, so q is the turn that leads from the previous basis to the
    // current one. Normalising the rows first keeps scale out of the angle.
    const float3x3 q = multiply3(inverse3(a), b);
    // The trace of a rotation is 1 + 2 cos(angle): a trace of 3 gives 0, and a trace of 1 gives a
    // quarter turn, in radians.
    rotationAngle = std::acos((matrixTrace3(q) - 1.0f) * 0.5f);
    interpolateRotation = 1;
    interpolateScale |= sca == 2;
    interpolateSkew |= skew == 2;
}

void TransformInterpolation::updatePerspective(uint8_t persp) { interpolatePerspective = persp == 1; }

// Overwrites the older slot and then makes it the newest, so the other slot holds the preceding
// frame. Call it once per frame: a second call with the same matrix would leave both slots
// describing one frame. Mode 0 stores a blank entry, which keeps an outdated decomposition from
// being paired with a later one.
void TransformInterpolation::updateDecomposition(const float4x4 &current, uint8_t mode) {
    const uint8_t slot = 1 - (currentDecomposition & 1);
    decompositions[slot] = mode != 0 ? matrixDecompose(current) : DecomposedTransform{};
    currentDecomposition = slot;
    useDecomposition = mode;
}

float4x4 TransformInterpolation::interpolate(float weight, const float4x4 &previous, const float4x4 &current,
                                             bool spherical) const {
    const uint8_t newest = currentDecomposition & 1;
    const DecomposedTransform &b = decompositions[newest];
    // A copy, unlike b, because the sign matching below may rewrite its rotation and scale, and
    // the stored history has to stay unchanged.
    DecomposedTransform a = decompositions[1 - newest];
    float4x4 out;
    if (useDecomposition == 1 && a.valid && b.valid) {
        if (a.flipped != b.flipped) {
            // The same basis decomposes with its sign on different axes:
            // continue from the reading of the older one that lies closest to
            // the newer rotation, so the blend takes the short way.
            const quaternion q = a.rotation;
            const quaternion candidates[3] = {halfTurnX(q), halfTurnY(q), halfTurnZ(q)};
            const float4 s = a.scale;
            const float4 scales[3] = {{s.x, -s.y, -s.z, s.w}, {-s.x, s.y, -s.z, s.w}, {-s.x, -s.y, s.z, s.w}};
            // The absolute value is used because q and -q are the same rotation. Starting from the
            // unchanged reading means a candidate wins only if strictly closer. For q = (0, 0, 0,
            // 1) and a newer rotation of (1, 0, 0, 0), this starts at 0 and the X half-turn scores
            // 1, so y and z scale change sign.
            float best = std::fabs(dot4(q, b.rotation));
            for (int i = 0; i < 3; i++) {
                const float closeness = std::fabs(dot4(candidates[i], b.rotation));
                if (closeness > best) {
                    best = closeness;
                    a.rotation = candidates[i];
                    a.scale = scales[i];
                }
            }
        }
        DecomposedBlend blend;
        blend.translation = interpolatePosition != 0;
        blend.rotation = interpolateRotation != 0;
        blend.scale = interpolateScale != 0;
        blend.skew = interpolateSkew != 0;
        blend.perspective = interpolatePerspective != 0;
        blend.spherical = spherical;
        const DecomposedTransform d = interpolateDecomposed(a, b, weight, blend);
        out = matrixCompose(d.scale, d.rotation, d.translation, d.skew, d.perspective);
    } else {
        // The direct matrix blend takes no scale, skew or spherical setting, so those have no
        // influence on this path.
        out = interpolateTransform(previous, current, weight, interpolatePosition != 0, interpolateRotation != 0,
                                   interpolatePerspective != 0);
    }
    // A blend that produced NaN or infinity is replaced by the current frame's matrix.
    return matrixIsFinite(out) ? out : current;
}

// Velocities are current minus previous, stored at the current workload's own vertex indices.
// Vertices are paired by their place in the range, so ranges of different length cannot be matched
// and return the default flags.
VelocityFlags computeVertexVelocities(Workload &current, const Workload &previous, uint32_t ct, uint32_t pt,
                                      const TransformGroup &group) {
    VelocityFlags flags;
    DrawData &cur = current.drawData;
    const DrawData &prev = previous.drawData;
    size_t cFirst, cEnd, pFirst, pEnd;
    vertexRange(cur, ct, cFirst, cEnd);
    vertexRange(prev, pt, pFirst, pEnd);
    const size_t n = cEnd - cFirst;
    if (n != pEnd - pFirst) {
        return flags;
    }
    // Arrays shorter than their vertex count hold no usable range.
    const bool positionsPresent = cur.srcPos.size() >= cEnd * 3 && prev.srcPos.size() >= pEnd * 3;
    const bool texCoordsPresent = cur.srcTc.size() >= cEnd * 2 && prev.srcTc.size() >= pEnd * 2;

    // Stays true when positions are not compared, so the tc == 2 test below then lets texture
    // coordinates through.
    bool positionsEqual = true;
    if ((group.vert != 0 || group.tc == 2) && positionsPresent) {
        positionsEqual = hashFloats(cur.srcPos, cFirst * 3, n * 3) == hashFloats(prev.srcPos, pFirst * 3, n * 3);
        if (group.vert != 0 && !positionsEqual) {
            // Grows to the size of the whole position array, not just this range, and keeps
            // velocities already written for other transforms.
            if (cur.srcVel.size() < cur.srcPos.size()) {
                cur.srcVel.resize(cur.srcPos.size());
            }
            for (size_t i = 0; i < n * 3; i++) {
                const float d = cur.srcPos[cFirst * 3 + i] - prev.srcPos[pFirst * 3 + i];
                cur.srcVel[cFirst * 3 + i] = std::isfinite(d) ? d : 0.0f;
            }
            flags.positions = true;
        }
    }

    if (group.tc != 0) {
        flags.texCoords = true;
        // With tc == 2, coordinate differences are taken only if the positions did not change.
        if (texCoordsPresent && (group.tc != 2 || positionsEqual) &&
            hashFloats(cur.srcTc, cFirst * 2, n * 2) != hashFloats(prev.srcTc, pFirst * 2, n * 2)) {
            if (cur.srcTcVel.size() < cur.srcTc.size()) {
                cur.srcTcVel.resize(cur.srcTc.size());
            }
            // Coordinates are stored in pairs, so an even i uses the x wrap and an odd i the y
            // wrap.
            const float wraps[2] = {current.texCoordWrap.x, current.texCoordWrap.y};
            for (size_t i = 0; i < n * 2; i++) {
                float d = cur.srcTc[cFirst * 2 + i] - prev.srcTc[pFirst * 2 + i];
                const float wrap = wraps[i & 1];
                // Takes the short way around a repeating texture. With a wrap of 1, going from
                // 0.95 to 0.05 gives d = -0.9, which rounds to -1 wrap and becomes +0.1. A wrap of
                // 0 or less turns this off and also avoids the division.
                if (wrap > 0.0f && std::fabs(d) > 0.5f * wrap) {
                    d -= std::round(d / wrap) * wrap;
                }
                cur.srcTcVel[cFirst * 2 + i] = std::isfinite(d) ? d : 0.0f;
            }
        }
    }
    return flags;
}

}  // namespace Tarq
