#pragma once
// What the group's benchmarks share: the code-section table installed with
// the missions overlay bound, as the game runs the motion.
#include "aesk_testing/translated/code_binder.h"
#include "records/addresses.h"

namespace mission_motion_bench {

struct Overlay {
    translated::testing::CodeBinder binder{{}};
    Overlay() {
        binder.install();
        binder.bind_overlay(translated::records::missions_overlay);
    }
};

}  // namespace mission_motion_bench
