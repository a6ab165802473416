#pragma once
// The terrain files the project's asset writer made for the tests and
// benchmarks (maps, texture references, terrain texture pictures), with its
// manifest of every offset and value stored in them.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"

namespace terrain_test {

inline std::vector<std::uint8_t> terrain_file(const std::string& name) {
    std::ifstream in(std::string(AESK_TERRAIN_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("no terrain fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const nlohmann::json& terrain_manifest() {
    static const nlohmann::json m = [] {
        std::ifstream in(std::string(AESK_TERRAIN_FIXTURES) + "/terrain_manifest.json");
        return nlohmann::json::parse(in);
    }();
    return m;
}

}  // namespace terrain_test
