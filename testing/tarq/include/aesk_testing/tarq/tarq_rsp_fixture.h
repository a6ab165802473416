/*
 * Puts matrices, vertices and lights into the fixture's RDRAM at addresses the test picks, to be
 * written before a walked list loads them.
 */
#pragma once
// The RDP fixture with writers of the RSP's records in the console's layout:
// 16.16 matrices, 16-byte vertices and light records.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tarq/rsp.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

namespace tarq_test {

struct Vertex {
    std::int16_t x = 0, y = 0, z = 0;
    std::int16_t s = 0, t = 0;
    std::uint32_t rgba = 0xFFFFFFFF;
};

class RSPFixture : public RDPFixture {
protected:
    // `m` row by row.
    void writeMatrix(std::uint32_t address, const double *m) {
        for (int e = 0; e < 16; e++) {
            // The high halves fill the first 32 bytes, the low halves the next 32: -0.5 becomes
            // 0xFFFF8000, stored as 0xFFFF and 0x8000.
            const std::uint32_t v = std::uint32_t(std::int32_t(std::lround(m[e] * 65536.0)));
            rdram.half(address + 2 * e, std::uint16_t(v >> 16));
            rdram.half(address + 32 + 2 * e, std::uint16_t(v));
        }
    }
    void writeVertices(std::uint32_t address, const std::vector<Vertex> &vertices) {
        for (size_t i = 0; i < vertices.size(); i++) {
            const Vertex &v = vertices[i];
            const std::uint32_t a = address + 16 * std::uint32_t(i);
            rdram.half(a, std::uint16_t(v.x));
            rdram.half(a + 2, std::uint16_t(v.y));
            rdram.half(a + 4, std::uint16_t(v.z));
            // Bytes 6 and 7 are skipped and keep what RDRAM held.
            rdram.half(a + 8, std::uint16_t(v.s));
            rdram.half(a + 10, std::uint16_t(v.t));
            rdram.word(a + 12, v.rgba);
        }
    }
    void writeLight(std::uint32_t address, std::uint32_t rgb, std::int8_t dx, std::int8_t dy, std::int8_t dz) {
        rdram.word(address, rgb);
        // The colour word is stored twice, ahead of the signed direction bytes; byte 11 stays
        // untouched.
        rdram.word(address + 4, rgb);
        rdram.byte(address + 8, std::uint8_t(dx));
        rdram.byte(address + 9, std::uint8_t(dy));
        rdram.byte(address + 10, std::uint8_t(dz));
    }

    // Binds after the base constructor has set up the state, and keeps referring to that same
    // object.
    Tarq::RSP &rsp = *state.rsp;
};

}  // namespace tarq_test
