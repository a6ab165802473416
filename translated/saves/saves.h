#pragma once
// The game's boot and its save data: the blank frames and the save device at
// start, the progress record and its 176-byte save image kept twice on the
// EEPROM, the save-writer thread, the one-time flags, the three game slots,
// the ranking table and a few progress and settings values.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/save_data.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- boot and the save image ----------------------------------------------------

// The boot: blank frames, the save device, the save data into the progress record.
[[gnu::noinline]] void func_80062380(std::uint8_t* rdram, RegisterContext* ctx);
// a0 event of the save device's set-up: v0 its answer (8 -> 2, 6 and 9 -> 1, else 0).
[[gnu::noinline]] void func_80063B84(std::uint8_t* rdram, RegisterContext* ctx);
// The progress record's defaults.
[[gnu::noinline]] void func_80062FC8(std::uint8_t* rdram, RegisterContext* ctx);
// Progress bits 411 and the extra memory found.
[[gnu::noinline]] void func_800637A0(std::uint8_t* rdram, RegisterContext* ctx);
// Volumes 127 and the settings word's defaults.
[[gnu::noinline]] void func_8006381C(std::uint8_t* rdram, RegisterContext* ctx);
// Save image -> progress record, with the high-resolution choice.
[[gnu::noinline]] void func_80062AA4(std::uint8_t* rdram, RegisterContext* ctx);
// Progress record -> save image, then saved.
[[gnu::noinline]] void func_80062C48(std::uint8_t* rdram, RegisterContext* ctx);
// Saves the image as it is (mark, memory byte and kept word refreshed).
[[gnu::noinline]] void func_80063C64(std::uint8_t* rdram, RegisterContext* ctx);
// New save data: defaults, an empty image, the default ranking, saved.
[[gnu::noinline]] void func_80063758(std::uint8_t* rdram, RegisterContext* ctx);
// The ten default ranking entries.
[[gnu::noinline]] void func_8006274C(std::uint8_t* rdram, RegisterContext* ctx);
// Reads the save data: v0 = 1 when a copy with the validity mark was read.
[[gnu::noinline]] void func_80063BD8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 1 when the image's validity mark is wrong.
[[gnu::noinline]] void func_80063E44(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flag: sets a one-time flag and, when it was clear, saves at once.
[[gnu::noinline]] void func_80062DEC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flag: v0 = the one-time flag, 0 or 1.
[[gnu::noinline]] void func_8006385C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the save writer -------------------------------------------------------------

// a0 priority: launches the save-writer thread.
[[gnu::noinline]] void func_80063A64(std::uint8_t* rdram, RegisterContext* ctx);
// Stops the save-writer thread once it has written what is queued.
[[gnu::noinline]] void func_80063AA8(std::uint8_t* rdram, RegisterContext* ctx);
// Posts a save request to the save writer.
[[gnu::noinline]] void func_80063D30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the writer's job record: its body, which never returns.
[[gnu::noinline]] void func_80063D88(std::uint8_t* rdram, RegisterContext* ctx);

// ---- slots, ranking and progress values ----------------------------------------

// a0 slot: opens it.
[[gnu::noinline]] void func_800625AC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name, a1 slot: begins a new game there.
[[gnu::noinline]] void func_80063358(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: stores the open game there and saves; v0 the staging record.
[[gnu::noinline]] void func_80063538(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record, a1 slot: stores the record there, marks the slot used, saves.
[[gnu::noinline]] void func_80063960(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: clears it and saves.
[[gnu::noinline]] void func_800639F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot: v0 its record, the mission byte capped.
[[gnu::noinline]] void func_80063928(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the slot-used bits.
[[gnu::noinline]] void func_80063338(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the slot used last.
[[gnu::noinline]] void func_80063348(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the ranking table.
[[gnu::noinline]] void func_8006369C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the smallest identifier no slot and no ranking entry uses, 255 when none.
[[gnu::noinline]] void func_800636A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record, a1 19 rank bytes: packs them.
[[gnu::noinline]] void func_80063620(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record, a1 19-byte destination: unpacks them; v0 = 19.
[[gnu::noinline]] void func_800635D4(std::uint8_t* rdram, RegisterContext* ctx);
// Three tries.
[[gnu::noinline]] void func_80063504(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte: enters the open game into the ranking table and sorts it.
[[gnu::noinline]] void func_800627D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry, a1 packed counts, a2 byte: writes the entry for the open game.
[[gnu::noinline]] void func_80063E58(std::uint8_t* rdram, RegisterContext* ctx);
// a0 entry: v0 = its value, 1 more for the open slot's own.
[[gnu::noinline]] void func_80063EA4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 packed counts: v0 = their value.
[[gnu::noinline]] void func_80063EF4(std::uint8_t* rdram, RegisterContext* ctx);
// Snapshot of progress bits 9-22.
[[gnu::noinline]] void func_80063884(std::uint8_t* rdram, RegisterContext* ctx);
// Progress bits 9-22 back to at most the snapshot's.
[[gnu::noinline]] void func_800638A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte: 4 sets progress bit 12, 9 sets bit 10.
[[gnu::noinline]] void func_800638E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte: v0 the text about newly gained progress bits, 0 when none.
[[gnu::noinline]] void func_800630C4(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's set-up values.
[[gnu::noinline]] void func_80063470(std::uint8_t* rdram, RegisterContext* ctx);
// a0 kind, a1 byte: v0 the kind's limit.
[[gnu::noinline]] void func_80063F1C(std::uint8_t* rdram, RegisterContext* ctx);
// Applies the three volume levels.
[[gnu::noinline]] void func_80062EF4(std::uint8_t* rdram, RegisterContext* ctx);
// Steps the menu counter pair.
[[gnu::noinline]] void func_80063B10(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 1 on the second television standard, else 0.
[[gnu::noinline]] void func_80063AE8(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> saves_functions();

}  // namespace translated
