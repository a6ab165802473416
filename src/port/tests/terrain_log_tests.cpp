// The terrain log switch: read once per process, so each case runs in a
// child of its own; with it every terrain build prints its line and draws
// exactly what it draws without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "aesk_testing/child_process.h"
#include "common/game_hooks.h"
#include "models/tests/models_fixture.h"
#include "port/game_hooks.h"

using namespace models_test;

namespace {

class TerrainLog : public ModelTest {
protected:
    std::uint32_t first_patch = 0;
    std::uint32_t meshes[2] = {0, 0};

    void SetUp() override {
        ModelTest::SetUp();
        unsetenv("AESK_TERRAIN_LOG");
        Patch general;
        general.shift = 1;
        general.grid_size = 3;
        first_patch = write_patches({Patch{}, general, Patch{}});
        for (std::uint32_t& m : meshes) m = write_mesh(ModelMesh::terrain_mesh, first_patch, 0);
    }

    // Both meshes built; the bytes of their lists as hex text.
    std::string build_both() {
        std::ostringstream bytes;
        for (std::uint32_t mesh : meshes) {
            const std::uint32_t F = matrix_at(50.0f);
            set_args({F, F, mesh, 0});
            call(func_8000D58C);
            for (const Command& c : list_at(read_u32(mesh + ModelMesh::material_list))) {
                for (std::uint32_t w : c.words) bytes << std::hex << w << ' ';
            }
            bytes << '\n';
        }
        return bytes.str();
    }

    std::string in_child(bool logging) {
        const aesk_testing::ChildResult r = aesk_testing::run_in_child([&] {
            if (logging) setenv("AESK_TERRAIN_LOG", "1", 1);
            translated::support::game_hooks().terrain_build = tollan64::log_terrain_object;
            const std::string lists = build_both();
            std::printf("lists\n%s", lists.c_str());
            std::fflush(stdout);
        });
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return r.output;
    }
};

TEST_F(TerrainLog, EachBuildPrintsItsLineAndDrawsTheSame) {
    const std::string logged = in_child(true);
    const std::string quiet = in_child(false);
    char line[2][160];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(line[i], sizeof line[i], "[terrain] obj 0x%08X flags 0x%08X 0x2C 0x00000000 patches 3 first 0x%08X frame 7\n",
                      meshes[i], ModelMesh::terrain_mesh, first_patch);
    }
    EXPECT_EQ(logged.substr(0, logged.find("lists\n")), std::string(line[0]) + line[1]);
    EXPECT_EQ(quiet.find("[terrain]"), std::string::npos) << quiet;
    // The lists are the same with and without the log, and as built here.
    const std::string expected = "lists\n" + build_both();
    EXPECT_EQ(logged.substr(logged.find("lists\n")), expected);
    EXPECT_EQ(quiet.substr(quiet.find("lists\n")), expected);
}

}  // namespace
