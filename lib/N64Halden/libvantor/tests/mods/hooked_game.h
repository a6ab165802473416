#pragma once
// The hooked test game: its MIPS code as gcc built it (mods/code/hooked_game.c
// at fixed places from kHookedGameLoad, as overlays a and b), and overlay a's
// native functions written as translated game code is.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "halden/context.h"

inline constexpr std::uint32_t kHookedGameLoad = 0x80080000;
// Where the boot copy (ROM 0x1000 onward at 0x80000400) puts the load address.
inline constexpr std::uint32_t kHookedGameBootRom = 0x1000 + (kHookedGameLoad - 0x80000400);

// Overlay a (FACTOR 3): game_leaf, game_tail, game_branchy, game_through and
// game_caller, 0x40 bytes apart.
void func_80080000(std::uint8_t* rdram, RegisterContext* ctx);
void func_80080040(std::uint8_t* rdram, RegisterContext* ctx);
void func_80080080(std::uint8_t* rdram, RegisterContext* ctx);
void func_800800C0(std::uint8_t* rdram, RegisterContext* ctx);
void func_80080100(std::uint8_t* rdram, RegisterContext* ctx);

namespace hooked_game {

inline constexpr const char* function_names[] = {"game_leaf", "game_tail", "game_branchy", "game_through",
                                                 "game_caller"};
inline GeneratedFunction* const natives_a[] = {func_80080000, func_80080040, func_80080080, func_800800C0,
                                               func_80080100};

// One gcc build: its .text bytes and its functions by name.
struct Overlay {
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> functions;  // name -> offset, size
};

// Overlay "a" or "b" from the build folder.
inline Overlay read_overlay(const std::string& name) {
    Overlay overlay;
    std::ifstream bin(std::string(HOOKED_GAME) + "/" + name + ".bin", std::ios::binary);
    overlay.bytes.assign(std::istreambuf_iterator<char>(bin), {});
    // readelf -sW: "Num: Value Size Type Bind Vis Ndx Name"
    std::ifstream syms(std::string(HOOKED_GAME) + "/" + name + ".syms");
    for (std::string line; std::getline(syms, line);) {
        std::istringstream fields(line);
        std::string num, value, size, type, bind, vis, ndx, symbol;
        fields >> num >> value >> size >> type >> bind >> vis >> ndx >> symbol;
        if (type == "FUNC")
            overlay.functions[symbol] = {static_cast<std::uint32_t>(std::stoul(value, nullptr, 16)) - kHookedGameLoad,
                                         static_cast<std::uint32_t>(std::stoul(size))};
    }
    return overlay;
}

}  // namespace hooked_game
