#pragma once
// The texture slot each primitive of a model mesh names, in the order its
// primitive groups hold them, for tests that follow a texture swap.
#include <cstdint>
#include <vector>

#include "halden/translated.h"
#include "records/model_mesh.h"

namespace translated::testing {

inline std::vector<std::uint32_t> mesh_materials(std::uint8_t* rdram, std::uint32_t mesh) {
    using records::MeshPrimitive;
    using records::ModelMesh;
    using records::PrimitiveGroup;
    const auto word = [&](std::uint32_t at) { return mips::load_u32(rdram, mips::addr(at)); };
    std::vector<std::uint32_t> out;
    for (std::uint32_t g = word(mesh + ModelMesh::geometry); g != 0; g = word(g + PrimitiveGroup::next)) {
        std::uint32_t p = word(g + PrimitiveGroup::first);
        for (std::uint32_t i = 0; i < word(g + PrimitiveGroup::count); ++i) {
            out.push_back(mips::load_u16(rdram, mips::addr(p + MeshPrimitive::material)));
            p += 4 * MeshPrimitive::words(word(p + MeshPrimitive::layout));
        }
    }
    return out;
}

}  // namespace translated::testing
