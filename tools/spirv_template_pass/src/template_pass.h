// The build-time pass that makes glslang's HLSL output fit what the SPIR-V
// specialiser accepts: expressions on specialisation constants, which glslang
// emits as module-level OpSpecConstantOp, become ordinary instructions at the
// top of the entry function; chosen outputs get a Location and Index pair;
// write-only storage images are marked NonReadable; debug instructions the
// specialiser has no use for go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spirv_template {

struct OutputLocation {
    std::string name; // the output variable's OpName
    uint32_t location = 0;
    uint32_t index = 0;
};

struct PassOptions {
    std::vector<OutputLocation> outputs;
};

// Rewrites `module` in place; on failure returns false with `error` saying
// what could not be lowered, naming it.
bool runTemplatePass(std::vector<uint32_t> &module, const PassOptions &options, std::string &error);

} // namespace spirv_template
