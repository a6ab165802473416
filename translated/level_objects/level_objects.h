#pragma once
// The level objects by kind: the spawners that make a placed record's task
// with its kind's handler, flags and priority; the placement sorting and
// spawn conditions on the mission variables, and the outcome blocks that
// change them; whole-file loading; the current mission's descriptor, the
// player record accessors and the display settings a mission starts with.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- spawning by kind -----------------------------------------------------------------

// a0 LevelObjectRecord: v0 its new task's handle, 0xFFFF when none.
[[gnu::noinline]] void func_80059DD4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ObjectSpawnRequest: v0 the new task's handle, 0xFFFF for a kind a
// generator cannot make or when none was made.
[[gnu::noinline]] void func_8005A0D4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- placement and mission variables ------------------------------------------------

// a0 record: v0 0 not placed, 1 the object grid, 2 kept outside it.
[[gnu::noinline]] void func_8005A1B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record: v0 1 when it may be spawned now, else 0.
[[gnu::noinline]] void func_8005A248(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte variable, a1 its value, a2 word variable, a3 amount, sp+16 a
// second word variable, sp+20 its amount.
[[gnu::noinline]] void func_8005A334(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record of kind 24 or 25, a1 1 for the first outcome block, else the second.
[[gnu::noinline]] void func_8005A3A0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1.
[[gnu::noinline]] void func_8005A32C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- whole files --------------------------------------------------------------------------

// a0 file name: v0 a new heap block holding the file, 0 when empty or unknown.
[[gnu::noinline]] void func_800592AC(std::uint8_t* rdram, RegisterContext* ctx);
// The same with a1 the heap's option flags.
[[gnu::noinline]] void func_80059200(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the player's records -------------------------------------------------------------

// a0 player 0: v0 its position.
[[gnu::noinline]] void func_80061320(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80061348(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player 0: v0 its mode number.
[[gnu::noinline]] void func_80061370(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player 0: v0 its array of mission handles.
[[gnu::noinline]] void func_8006139C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player 0: v0 its task's handle.
[[gnu::noinline]] void func_800613C4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the mission's descriptor and display settings ------------------------------------

// v0 the screen width, height.
[[gnu::noinline]] void func_8005FE50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005FE60(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the descriptor's render word, 0 in high resolution for missions 6, 7
// and 13 (6 and 13 for the second).
[[gnu::noinline]] void func_8005FE70(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005FED8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the descriptor's sector flags, rim flags.
[[gnu::noinline]] void func_8005FF38(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005FF64(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the descriptor's base height, parallax.
[[gnu::noinline]] void func_8005FF90(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8005FFBC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination: the descriptor's three level colour bytes.
[[gnu::noinline]] void func_8005FFE8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination of any alignment: the descriptor's four colour bytes.
[[gnu::noinline]] void func_8006004C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the descriptor's rise, sign-extended.
[[gnu::noinline]] void func_80060084(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the mission's budget of one kind, of the link nodes kept for objects.
[[gnu::noinline]] void func_800600B0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80060114(std::uint8_t* rdram, RegisterContext* ctx);
// a0 feature 0..7: v0 the descriptor's feature bit, as the extra memory
// and a cutscene override it; 0 above 7.
[[gnu::noinline]] void func_8005FC00(std::uint8_t* rdram, RegisterContext* ctx);
// Fills the display and memory settings of BootConfig for the mission.
[[gnu::noinline]] void func_8005FA80(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {
std::span<const FunctionEntry> level_objects_functions();
}  // namespace translated

namespace translated::level_objects {

// The handlers the spawners give their tasks, reached through the lookup:
// the main segment's, and the missions overlay's (resident while a mission
// runs).
struct KindHandlers {
    static constexpr std::uint32_t plain = 0x8003EB30;        // kinds without one of their own
    static constexpr std::uint32_t destructible = 0x800615E0;  // kind 20
    static constexpr std::uint32_t spinner = 0x8006C620;       // kind 74
    static constexpr std::uint32_t lit = 0x8006FA48;           // kind 50
    static constexpr std::uint32_t large = 0x80073A80;         // kind 55
    // The missions overlay's.
    static constexpr std::uint32_t craft = 0x800CCB04;         // kinds 12, 18, 19, 41, 67
    static constexpr std::uint32_t ground_unit = 0x800BA850;   // kinds 13, 30, 40, 65, 66
    static constexpr std::uint32_t kind14 = 0x800BC4D8;
    static constexpr std::uint32_t kind15 = 0x800BF064;
    static constexpr std::uint32_t kind16 = 0x800DE6E8;
    static constexpr std::uint32_t generator = 0x800DE8D0;     // kind 25
    static constexpr std::uint32_t kind31 = 0x800C17E0;
    static constexpr std::uint32_t kind33 = 0x800C6BA8;
    static constexpr std::uint32_t turret = 0x800C5220;        // kinds 36, 44, 72, 77
    static constexpr std::uint32_t kind37 = 0x800C8348;
    static constexpr std::uint32_t kind39 = 0x800CAD9C;
    static constexpr std::uint32_t kind42 = 0x800CE100;
    static constexpr std::uint32_t kind43 = 0x800D022C;        // kinds 43, 45, 46
    static constexpr std::uint32_t kind47 = 0x800D423C;        // kinds 47, 48, 49, 52, 53
    static constexpr std::uint32_t scenery = 0x800D5AC0;       // kinds 51, 54, 68, 75, 79
    static constexpr std::uint32_t kind59 = 0x800D92D0;        // kinds 59, 60, 61, 80
    static constexpr std::uint32_t kind62 = 0x800D7BC4;        // kinds 62, 64
    static constexpr std::uint32_t kind70 = 0x800DA984;
    static constexpr std::uint32_t kind71 = 0x800DC080;
    static constexpr std::uint32_t kind76 = 0x800DD450;
};

// A kind's task as func_80059DD4 makes it.
struct KindSpawn {
    std::uint32_t handler;
    std::uint32_t flags;
    std::uint32_t priority;
};
// Kinds without an entry of their own get the plain one.
inline constexpr KindSpawn plain_spawn{KindHandlers::plain, 1, 40};
// The entry of kind k (kind 20's flags are made from its record apart).
KindSpawn kind_spawn(std::uint32_t k);
// The handler a generator gives kind k, 0 when it makes none.
std::uint32_t generator_handler(std::uint32_t k);

}  // namespace translated::level_objects
