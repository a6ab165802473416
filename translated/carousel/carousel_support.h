#pragma once
// What the carousel's routines share: its bytes by address, the codes,
// slots and element indexes read from its tables checked before they index
// anything, the splines checked before they are evaluated, the head of the
// view's 3D chain, and the controller word of newly pressed buttons.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::carousel {

std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address);
mips::gpr word_at(std::uint8_t* rdram, std::uint32_t address);
// A 16-bit element index of the scene's globals.
std::uint32_t index_at(std::uint8_t* rdram, std::uint32_t address);
// Copies a point of three floats.
void copy_point(std::uint8_t* rdram, mips::gpr to, mips::gpr from);

// A slot 0..7, or a stop naming the routine.
std::uint32_t checked_slot(const char* routine, std::uint32_t slot);
// A code 1..8, or a stop naming the routine.
std::uint32_t checked_code(const char* routine, std::uint32_t code);
// The code at a slot, both checked.
std::uint32_t slot_code(std::uint8_t* rdram, const char* routine, std::uint32_t slot);

// Element index of the table, below the records in use, or a stop naming
// the routine; the element's address, checked against RDRAM.
mips::gpr element_at(std::uint8_t* rdram, const char* routine, std::uint32_t index);
// The number of records in use.
std::uint32_t elements_in_use(std::uint8_t* rdram);

// Puts a ModelNode (a model's root or a picture quad) at the head of the
// scene view's 3D chain.
void enter_node(std::uint8_t* rdram, const char* routine, mips::gpr node);

// A spline's words as the evaluation reads them: its points and its key
// parameters (from the one before the first) inside RDRAM, so that a path
// of bad data stops here rather than reading host memory.
mips::gpr checked_spline(std::uint8_t* rdram, const char* routine, mips::gpr spline);

// The set-up's readings of an element's name (its first character a
// prefix): the last character, 0 for an empty name; the model's name, the
// rest up to the first '*' or '#', at most 31 characters copied into
// caption_buffer, whose address is returned.
char name_ending(std::uint8_t* rdram, mips::gpr name);
mips::gpr model_name(std::uint8_t* rdram, mips::gpr name);
// The first code whose kind is `kind` made the current code, and the first
// slot holding the current code made the current and the selected slot
// (both kept when none holds it).
void preselect(std::uint8_t* rdram, std::uint32_t kind);
// The 48 elements of the list added to the table in index order, their
// names and flags, element 47 named by the variant's string, and the
// indexes the scene keeps by name.
void add_elements(std::uint8_t* rdram, mips::gpr table, std::uint32_t variant);
// The scene's textures, pictures and model files (the raised or the plain
// one, element 8's with id 8 shown, the variant's when its string names
// one, else the last element left out), the registry emptied first, and
// the running texture; `buffer` holds the variant's file name.
void load_models(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t variant, mips::gpr buffer);
// Codes 1..8: the emitter of those flagged for one, the picture quad with
// the code's picture, and the slot's quad height that no height equals.
void build_entry_quads(std::uint8_t* rdram, RegisterContext* ctx);
// Element i of the table: its group mark (leader: the index of the latest
// name ending in '1', updated), model, placement and path, parts bits,
// matrix and picture quad; a missing model stops naming it.
void build_element(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i, std::uint32_t variant, mips::gpr buffer,
                   std::uint32_t& leader);
// Element i at e placed on its layout entry (element 47 on the variant's
// place), with its animation path when the layout has one; names
// formatted into `buffer`. A missing placement entry stops naming it.
void place_element(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t i, mips::gpr e, std::uint32_t variant,
                   mips::gpr buffer);
// The six camera paths and the intro and close-up points read from the
// scene's layout, their names formatted into `buffer`; a missing one stops
// naming it and the set-up.
void read_paths_and_points(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr buffer);
// The scene's sound set, speech banks, song, ramps and ambient voice, then
// each code's positional sound by its kind (none for a kind without one).
void start_sounds(std::uint8_t* rdram, RegisterContext* ctx);

// The newly pressed buttons of the scene's controller.
std::uint32_t pressed(std::uint8_t* rdram, RegisterContext* ctx);

}  // namespace translated::carousel
