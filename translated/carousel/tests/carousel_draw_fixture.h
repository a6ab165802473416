#pragma once
// The drawing and motion tests' scene: the frame's planted scene with six
// elements in use, each with a one-part model instance whose box of side 2
// stands 10 ahead of a view looking down +z, and the box test's game data,
// so that the real visibility test decides.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "carousel/tests/carousel_frame_fixture.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/model_mesh.h"

namespace carousel_test {

inline constexpr std::uint32_t table_at = elements_at;  // the frame's elements, with their placements and paths
inline constexpr std::uint32_t instances_at = 0x80340000u;  // per element: instance, then its model data
inline constexpr std::uint32_t instance_stride = 0x100;
inline constexpr std::uint32_t in_use = 6;

template <class Base>
class CarouselDrawTestOn : public CarouselFrameTestOn<Base> {
    using Frame = CarouselFrameTestOn<Base>;

protected:
    using E = CarouselElement;
    using Frame::call_at;
    using Frame::put_vec;
    using Frame::rdram;
    using Frame::read_u32;
    using Frame::write_float;
    using Frame::write_u16;
    using Frame::write_u32;
    using Frame::write_u8;

    void SetUp() override {
        Frame::SetUp();
        using translated::testing::double_datum;
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(BoxTestData::projection_scale, 1.0f, "a 90-degree view"),
                                           double_datum(BoxTestData::screen_limit, 1.0, "the screen's edge"),
                                           float_datum(BoxTestData::corner_scale, 1.0f, "the edges' view")});
        for (std::uint32_t c = 0; c < 8; ++c)
            for (std::uint32_t axis = 0; axis < 3; ++axis)
                write_float(BoxTestData::corners + 12 * c + 4 * axis, (c >> axis) & 1 ? 1.0f : -1.0f);
        const std::uint8_t edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                           {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (std::uint32_t e = 0; e < 12; ++e) {
            write_u8(BoxTestData::edges + 2 * e, edges[e][0]);
            write_u8(BoxTestData::edges + 2 * e + 1, edges[e][1]);
        }
        // The view looks down +z from the origin.
        write_float(S::view + view_record::near_limit, 0.5f);
        identity(S::view + view_record::matrix, 0.0f);
        write_u32(S::elements, table_at);
        write_u16(S::element_count, in_use);
        for (std::uint32_t i = 0; i < in_use; ++i) {
            const std::uint32_t in = instance(i), data = in + 0x80;
            write_u32(element(i) + E::model, in);
            write_u32(element(i) + E::visibility_key, 0x100 + i);
            write_u32(in + ModelInstance::model, data);
            put_vec(data + ModelRecord::box_min, {-1.0f, -1.0f, -1.0f});
            put_vec(data + ModelRecord::box_max, {1.0f, 1.0f, 1.0f});
            place(i, 10.0f);
        }
    }

    // Ten elements in use and the eight slots' quads on elements 1..8, each
    // slot's height not yet seen (the set-up's NaN pattern).
    void plant_quads() {
        write_u16(S::element_count, 10);
        write_float(K::quad_height_base, 10.0f);
        write_float(K::quad_height_span, 20.0f);
        write_float(K::quad_alpha_span, 200.0f);
        write_float(K::quad_alpha_base, 50.0f);
        write_float(K::slot_quad_y, 1.0f);
        write_float(K::ground_scale_a, 1.5f);
        write_float(K::ground_scale_b, 0.5f);
        for (std::uint32_t s = 0; s < S::slot_count; ++s) {
            const std::uint32_t code = s + 1, g = element(code) + E::quad_group;
            write_u8(T::slot_quad_element(s), code);
            write_float(T::slot_quad_x(s), 2.0f);
            write_float(T::slot_quad_z(s), 3.0f);
            write_u32(g + PrimitiveGroup::first, element(code) + E::quad + PictureQuad::primitives);
            write_u32(g + PrimitiveGroup::count, PictureQuad::primitive_count);
            put_vec(element(code) + E::position, {0.0f, 10.0f + static_cast<float>(code), 20.0f});
            write_float(S::quad_height(s), std::numeric_limits<float>::quiet_NaN());
        }
    }

    void identity(std::uint32_t at, float z) {
        for (std::uint32_t r = 0; r < 3; ++r)
            for (std::uint32_t c = 0; c < 3; ++c) write_float(at + 12 * r + 4 * c, r == c ? 1.0f : 0.0f);
        put_vec(at + 36, {0.0f, 0.0f, z});
    }
    // Element i's model stands at depth z ahead of the view; with out_of_view
    // far to its side.
    void place(std::uint32_t i, float z, bool out_of_view = false) {
        identity(node(i) + ModelNode::matrix, z);
        if (out_of_view) write_float(node(i) + ModelNode::matrix + 36, 100.0f);
    }

    static std::uint32_t element(std::uint32_t i) { return table_at + E::size * i; }
    static std::uint32_t instance(std::uint32_t i) { return instances_at + instance_stride * i; }
    static std::uint32_t node(std::uint32_t i) { return instance(i) + ModelInstance::part(0); }

    void enter(std::uint32_t i) { call_at(0x8009A300, {0xABCD0000u | i}); }

    // The chain from the view's head, each link's previous checked.
    std::vector<std::uint32_t> chain() {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        for (std::uint32_t n = read_u32(S::view + view_record::root); n != 0 && out.size() < 64;
             n = read_u32(n + ModelNode::next)) {
            EXPECT_EQ(read_u32(n + ModelNode::previous), previous) << std::hex << n;
            out.push_back(n);
            previous = n;
        }
        return out;
    }
};

using CarouselDrawTest = CarouselDrawTestOn<vantor::testing::RdramTest>;

}  // namespace carousel_test
