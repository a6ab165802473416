#pragma once
// The outside reference for the renderer's XXH3-64 hashes: xxhsum -H3 (package
// xxhash) over the same bytes written to a file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "aesk_testing/temp_folder.h"
#include "hostos/spawn.h"

namespace tarq_test {

inline std::uint64_t xxhsum(const std::uint8_t *bytes, std::size_t length, const aesk_testing::TempFolder &folder) {
    const auto path = folder / "bytes.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes), std::streamsize(length));
    }
    const hostos::ProgramResult result = hostos::run_program({"xxhsum", "-H3", path.string()});
    EXPECT_EQ(result.exit_status, 0);
    // "XXH3 (path) = <16 hex digits>"
    const std::string &line = result.standard_output;
    const std::size_t equals = line.rfind("= ");
    if (equals == std::string::npos) {
        ADD_FAILURE() << "unexpected xxhsum output: " << line;
        return 0;
    }
    return std::stoull(line.substr(equals + 2, 16), nullptr, 16);
}

}  // namespace tarq_test
