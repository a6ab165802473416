#pragma once
// Game functions hooked by mods are translated again from the game image with
// the hook calls built in, and each original native entry is redirected to its
// new code. The steps are public so that tests can look at what each builds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "N64Vantor/context.h"
#include "halden/context.h"
#include "vantor/mods/mod_context.h"

namespace vantor::mods {

class ModCodeHandle;

struct RegenerationSection {
    std::uint32_t rom = 0;
    std::uint32_t vram = 0;            // the section's address in the code-section table
    std::uint16_t position = 0;        // in that table
    std::uint64_t first_function = 0;  // into RegenerationInputs::functions
    std::uint64_t first_relocation = 0;
    bool relocatable = false;          // the game section carries any relocation
};

struct RegenerationFunction {
    std::uint32_t offset = 0;  // from the section's start
    std::uint32_t size = 0;    // bytes
};

struct RegenerationReloc {
    std::uint32_t offset = 0;
    std::uint32_t target_section = 0;
    std::uint32_t target_offset = 0;
    std::uint32_t type = 0;
};

// The position of a function in `functions` is its function index, which the
// other lists and the hook maps use.
struct RegenerationInputs {
    std::vector<RegenerationSection> sections;
    std::vector<RegenerationFunction> functions;
    std::vector<RegenerationReloc> relocations;
    std::vector<GeneratedFunction*> native_entries;
    std::unordered_map<std::uint64_t, std::uint64_t> entry_hooks;   // function index -> hook slot
    std::unordered_map<std::uint64_t, std::uint64_t> return_hooks;  // function index -> hook slot
};

// Walks the targets (sorted by section ROM address, then address) into
// `out`. At most one failure: a section or function that does not exist
// (InvalidHook), or one that cannot be translated again or redirected
// (CannotBeHooked: a console-OS routine, code the image does not hold, a
// native entry too short for the jump).
std::vector<ModLoadFailure> gather_hooked_game_functions(
    const std::vector<HookTarget>& targets, const std::unordered_map<std::uint32_t, std::uint16_t>& section_map,
    const std::unordered_map<GeneratedFunction*, std::pair<std::size_t, std::size_t>>& base_patched,
    std::span<const std::uint8_t> rom, RegenerationInputs& out);

// The Context the functions are translated from: "patch_function_N" by
// index, every call through the function lookup, relocations copied.
void build_regeneration_context(N64Vantor::Context& out, const RegenerationInputs& inputs,
                                std::span<const std::uint8_t> rom);

// Translates and links the functions, then redirects every native entry to
// its new code, recording what each held in `redirects`. Null, with nothing
// redirected, when any of it fails.
std::unique_ptr<ModCodeHandle> regenerate_functions(const RegenerationInputs& inputs, std::span<const std::uint8_t> rom,
                                                    std::vector<RegeneratedRedirect>& redirects);

}  // namespace vantor::mods
