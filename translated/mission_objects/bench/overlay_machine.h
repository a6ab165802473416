#pragma once
// What the group's benchmarks run on: the game's code table installed with
// the missions overlay resident, before the machine's heap and tasks start.
#include "aesk_testing/translated/code_binder.h"
#include "records/addresses.h"

namespace mission_objects_bench {

struct Overlay {
    translated::testing::CodeBinder binder{{}};
    Overlay() {
        binder.install();
        binder.bind_overlay(translated::records::missions_overlay);
    }
};

}  // namespace mission_objects_bench
