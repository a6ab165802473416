#pragma once
// Routines made callable by address for tests, the way the runtime loads
// them: the main segment at its link address, an overlay's code section at
// the shared overlay area. An overlay that is not bound stays unloaded, so a
// call into it is the lookup's fatal miss naming the address, as in the game.
#include <cstdint>
#include <memory>
#include <vector>

#include "records/code_segments.h"
#include "sections/code_sections.h"

namespace translated::testing {

// The game's own table, as the program registers it.
SectionTable& game_section_table();

// Binds every routine of one section of the table at load + its offset.
void bind_section(const SectionTable& table, Section section, std::uint32_t load);

// One rule for every fixture: a routine a test binds at an address of the
// main segment stays there for the rest of that test, however late its
// fixture's set-up binds the game's main segment, and is forgotten when the
// test ends. A test's own routine at the address of a routine that has
// landed comes with its reason (bind_in_place_of_landed, StandIns).
void bind_test_routine(std::uint32_t vram, GeneratedFunction* function);

// Every routine of the game's main segment at its link address, the way the
// game's calls by address find them once the runtime has loaded it, except
// where the running test bound a routine of its own.
void bind_main_segment();

// The game's own routines back wherever the running test bound its own, for
// a test that isolates a routine for only part of its run.
void restore_main_segment();

// A test's code-section table: the game's routines and the test's own
// (stand-ins at the addresses of routines not written yet, overlay routines
// among them), registered with the runtime as a game start registers it.
class CodeBinder {
public:
    explicit CodeBinder(std::vector<FunctionEntry> extra = {});
    // An installed table leaves the runtime's tables with it: they must not
    // point into records that are gone.
    ~CodeBinder();
    CodeBinder(const CodeBinder&) = delete;
    CodeBinder& operator=(const CodeBinder&) = delete;

    // Registers the table, with the main segment placed and no overlay
    // resident; load_overlay then swaps overlays in through its hook. The
    // runtime's tables start over: of what was bound by address before, only
    // the test's own routines (bind_test_routine) come back.
    void install();

    // Makes an overlay resident as load_overlay's hook does.
    void bind_overlay(std::uint32_t index);

    const SectionTable& table() const { return *table_; }

private:
    std::vector<FunctionEntry> extra_;
    std::unique_ptr<SectionTable> table_;
    bool installed_ = false;
};

}  // namespace translated::testing
