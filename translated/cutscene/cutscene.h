#pragma once
// The cutscene overlay: its player with its set-up, fade-out and frame
// timing; its time line, key-frame tracks, camera and frame drawing;
// finding, loading, checking, patching and ordering a cutscene file,
// preloading its music; its actors' models, frames, looping sounds and
// part motions; and the overlay's small clean-up and look-up routines.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 cutscene id, a1 mode, a2 controller: plays the cutscene to its end.
[[gnu::noinline]] void ovl2_play_cutscene_guess(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene id, a1 mode: the scene and what single cutscenes add.
[[gnu::noinline]] void ovl2_func_80097CB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player state, a1 cutscene id, a2 mode: display, memory, archive, arena,
// tasks, sound, strings and the state's view fields.
[[gnu::noinline]] void ovl2_func_8009AA8C(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the frame's time step.
[[gnu::noinline]] void ovl2_func_800A0348(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 player state, a2 fade rate: the fade to black begun.
[[gnu::noinline]] void ovl2_func_800A03F0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 while a fade runs.
[[gnu::noinline]] void ovl2_func_800A0528(std::uint8_t* rdram, RegisterContext* ctx);
// a2 time step: v0 1 when the fade is done.
[[gnu::noinline]] void ovl2_func_800A0538(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw list, a1 player state: the fade's plate removed.
[[gnu::noinline]] void ovl2_func_800A05F4(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the picture's brightness under the fade.
[[gnu::noinline]] void ovl2_func_800A0650(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene id, a1 mode: v0 the loaded data, the actor state array built.
[[gnu::noinline]] void ovl2_func_800975F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene data: loads each music start's bank and sequence once.
[[gnu::noinline]] void ovl2_func_8009A56C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene data, a1 variant: the model-name switch, the lowest grade's
// ending and the names by variant.
[[gnu::noinline]] void ovl2_func_8009DE6C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene, a1 mode: v0 1 when the pair may be played.
[[gnu::noinline]] void ovl2_func_8009F908(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene data: the events sorted by frame.
[[gnu::noinline]] void ovl2_func_8009FA08(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene data: nothing to release.
[[gnu::noinline]] void ovl2_func_8009FB10(std::uint8_t* rdram, RegisterContext* ctx);
// The string table, the archive and the caller's screen display record.
[[gnu::noinline]] void ovl2_func_8009FB18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sequence id: v0 its bank, 0xFFFF when none.
[[gnu::noinline]] void ovl2_func_800A001C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 list index: ends every child of the list's task.
[[gnu::noinline]] void ovl2_func_800A006C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 cutscene, a1 mode: the extra model of (4, 1) and (7, 0).
[[gnu::noinline]] void ovl2_func_800A00CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 quaternion: the extra model placed before the camera.
[[gnu::noinline]] void ovl2_func_800A0144(std::uint8_t* rdram, RegisterContext* ctx);
// The sound data, the engine's resources and the scene data released.
[[gnu::noinline]] void ovl2_func_800A0240(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1 addresses, a2 count: v0 1 when any byte differs.
[[gnu::noinline]] void ovl2_func_800A026C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model instance, a1 group name, a2 index: v0 1 when the group has it.
[[gnu::noinline]] void ovl2_func_800A02B0(std::uint8_t* rdram, RegisterContext* ctx);

// a0 first key, a1 out float, a2 progress bits, a3 sampling divisor bits,
// sp+16 smoothing flag: the track's value.
[[gnu::noinline]] void ovl2_func_800978D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 camera matrix: the view link, root and ground records.
[[gnu::noinline]] void ovl2_func_80097F90(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 id: the draw messages, the root record at the list's head.
[[gnu::noinline]] void ovl2_func_800980B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 id: the frame's drawing passes, or an empty view.
[[gnu::noinline]] void ovl2_func_80098188(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state, a1 data, a2 camera slot, a3 camera matrix, sp+16 progress
// bits: v0 the camera position, the camera and view matrices built.
[[gnu::noinline]] void ovl2_func_800983B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 frame number, a2 camera slot, a3 progress bits, sp+16 quiet:
// v0 the camera slot, the events due carried out.
[[gnu::noinline]] void ovl2_func_80099980(std::uint8_t* rdram, RegisterContext* ctx);
// The node motions due at frame 0 that take no time, posed at set-up.
[[gnu::noinline]] void ovl2_func_8009B4BC(std::uint8_t* rdram, RegisterContext* ctx);

// The node motion table cleared, then the set-up pass's motions posed.
[[gnu::noinline]] void ovl2_func_8009FB5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 actor (16 bits), a1 target angle, a2 beginning, a3 end (float bits):
// a motion in the first free entry, none when all 16 run.
[[gnu::noinline]] void ovl2_func_8009FBB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 actor (byte), a2 matrix, a3 progress bits: v0 the matrix,
// the actor's transform at the progress.
[[gnu::noinline]] void ovl2_func_80098688(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data: every actor's world matrix and position up its hierarchy.
[[gnu::noinline]] void ovl2_func_8009A87C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 cutscene id (byte), a2 pass (byte): pass 0 loads each model
// file the actors need once, pass 1 makes their instances and what their
// kinds add.
[[gnu::noinline]] void ovl2_func_80098C1C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player state, a1 data, a2 progress, a3 time step (float bits): the
// actors placed, linked, culled, animated and their attachments run.
[[gnu::noinline]] void ovl2_func_800993F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 camera matrix: the actors' looping sounds started by kind
// and the listener laid on the camera.
[[gnu::noinline]] void ovl2_func_8009AD4C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 camera matrix, a2 time step (float bits): the listener and
// the looping sounds moved with their velocities.
[[gnu::noinline]] void ovl2_func_8009B184(std::uint8_t* rdram, RegisterContext* ctx);
// f12 progress: every running motion eased along and its pair posed.
[[gnu::noinline]] void ovl2_func_8009B620(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1 the two part nodes, a2, a3 their description records, sp+16 the
// angle (float bits): the first part turned by it about z, the second back.
[[gnu::noinline]] void ovl2_func_8009FC28(std::uint8_t* rdram, RegisterContext* ctx);

// a0 the event record: the scripted effect group of its sub-kind (0 to 9).
[[gnu::noinline]] void ovl2_func_8009BC50(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a 48-byte emitter: copied into the table's first free slot, if any.
[[gnu::noinline]] void ovl2_func_8009FFD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player state, a1 time step (float bits): every emitter aged and run.
[[gnu::noinline]] void ovl2_func_8009CCEC(std::uint8_t* rdram, RegisterContext* ctx);
// Every emitter freed.
[[gnu::noinline]] void ovl2_func_8009FFA8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 actor (byte), a1 effect kind (byte), a2 position or 0, a3 direction or
// 0: one effect launched, free-standing or the actor's.
[[gnu::noinline]] void ovl2_func_8009D73C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 actor (byte): its effect ended and its handle cleared.
[[gnu::noinline]] void ovl2_func_8009FF10(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data, a1 time step (not used): the actors' effects moved with them,
// the ended ones forgotten.
[[gnu::noinline]] void ovl2_func_8009FDF4(std::uint8_t* rdram, RegisterContext* ctx);
// The three colour tables of effect kind 6 allocated and filled.
[[gnu::noinline]] void ovl2_func_8009D554(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> cutscene_functions();

namespace cutscene {

// The player's progress after a step, at most the bound; and the frame
// number it reaches, converted unsigned as the game's compiler does.
float advanced_progress(float progress, float step, float speed, float length, float bound);
std::uint32_t frame_number(float rate, float progress, float length);

// The particle terms of the scripted effects' second group, from its three
// centred random values: mixed float and double sums, as the game's
// compiler takes them.
struct ScriptedParticleConstants {
    float rate_divisor;
    double rate;
    float size_scale;
    double size_base, size_factor, size;
    float life_divisor;
    double life_base, life;
};
struct ParticleTerms {
    float rate, size, life;
};
ParticleTerms scripted_particle_terms(const ScriptedParticleConstants& k, float u_rate, float u_size, float u_life);
// The fixed point's, all in float.
struct FixedParticleConstants {
    float rate, rate_scale, size, size_scale, life, life_divisor;
};
ParticleTerms fixed_particle_terms(const FixedParticleConstants& k, float u_rate, float u_size, float u_life);

}  // namespace cutscene

}  // namespace translated

// ---- the cutscenes' pictures ----------------------------------------------------------

// a0 picture name, a1 tile width, a2 tile height, a3 flag byte (bit 0x2000
// of the tiles' format word): v0 the picture (PictureDescriptor) cut into
// textures from its file.
[[gnu::noinline]] void ovl2_func_8009EF54(std::uint8_t* rdram, RegisterContext* ctx);
// a0 width, a1 height (signed 16-bit): v0 a plain picture, one white
// texture over all its tiles, its sprite black until its alpha rises.
[[gnu::noinline]] void ovl2_func_8009F4F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 picture: v0 its sprite record.
[[gnu::noinline]] void ovl2_func_800A0644(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the opening's driver -------------------------------------------------------------

// a0 frame number: the opening's pictures, grey level, camera values and
// video option words for the frame; f0 its playback speed.
[[gnu::noinline]] void ovl2_func_8009E204(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the model names for the main segment ---------------------------------------------

// a0 object kind (its low byte): v0 the kind's model name, 0 for none.
[[gnu::noinline]] void ovl2_func_8009F96C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model name, a1 buffer or 0, a2 position (3 floats) or 0, a3 variant
// byte: v0 1 when the name is substituted (the replacement in the buffer).
[[gnu::noinline]] void ovl2_func_8009B818(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the player's camera result word.
[[gnu::noinline]] void ovl2_func_8009F9F8(std::uint8_t* rdram, RegisterContext* ctx);
