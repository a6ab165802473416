#pragma once
// The points inside translated routines where a port may step in, as one
// table. Each entry starts as what the game does alone, so translated code
// runs and is tested without any port; a port fills the entries it needs at
// start-up, before any game thread runs, and never changes them afterwards.
#include <cstdint>

#include "halden/context.h"

namespace translated::support {

using GameHook = void(std::uint8_t* rdram, RegisterContext* ctx);

// Leaves RDRAM and every register as they are.
void no_game_hook(std::uint8_t* rdram, RegisterContext* ctx);

// Lets the other game threads run once: a polling loop that spun without it
// would keep the one running game thread for ever.
void yield_in_poll(std::uint8_t* rdram, RegisterContext* ctx);

// v0 = 0: without a port nothing asks the audio idle test to skip its scan
// of the voices.
void audio_scan_needed(std::uint8_t* rdram, RegisterContext* ctx);

// a0 four words: the RDP counters as the runtime models them, which is not
// at all, so all four read 0.
void zero_rdp_sample(std::uint8_t* rdram, RegisterContext* ctx);

// a0 the overlay index: re-registers the shared overlay area's functions with
// the function lookup when the index names another overlay than the one last
// registered, so that calls through an address reach the overlay about to be
// loaded. An index above 2 does nothing.
void keep_lookup_in_step_with_overlay(std::uint8_t* rdram, RegisterContext* ctx);

// After the lookup's tables were rebuilt with no overlay placed (a test's own
// table), the next load registers whichever overlay it names.
void forget_registered_overlay();

// The lookup's tables come from the game's own table, whose shared overlay
// area holds the missions overlay (0), as at the game's start.
void reset_registered_overlay();

struct GameHooks {
    // At the entry of load_overlay, a0 the overlay index.
    GameHook* overlay_load = keep_lookup_in_step_with_overlay;
    // In func_800075F4 once the job is found: a0 its queue, s0 the job record (0 when none matched).
    GameHook* job_poll = no_game_hook;
    // At the entry of func_80005DCC: a0 the batch, a1 its triple count, a2 the queue to notify.
    GameHook* dma_enqueue = no_game_hook;
    // The visibility test's horizontal limit in f2, before it scales the
    // point's reach; the game keeps the limit of its 4:3 picture.
    GameHook* cull_limit = no_game_hook;
    // In the terrain pass once the far corner's x and y are stored at
    // sp + 0x40 and sp + 0x44 and before its z is: the pass reads x back
    // from there. The game keeps the reach of its 4:3 picture.
    GameHook* terrain_range = no_game_hook;
    // The box test's projected x of a corner in f6, before it is held to the
    // screen limit, and the corner's view-space x in f2, before the edge
    // outcodes; the game tests its 4:3 picture.
    GameHook* box_projected_x = no_game_hook;
    GameHook* box_view_x = no_game_hook;
    // Where the retrace thread takes its status byte from v0.
    GameHook* retrace_status = no_game_hook;
    // Each pass of a polling loop that waits for another game thread's work
    // (the frame submission's wait for the system layer, the audio
    // shutdown's drain), with no arguments.
    GameHook* poll_pass = yield_in_poll;
    // At the entry of a terrain mesh's list build, a2 the ModelMesh; it
    // draws nothing.
    GameHook* terrain_build = no_game_hook;
    // Where the frame submission samples the RDP's four counters into the
    // words at a0.
    GameHook* rdp_sample = zero_rdp_sample;
    // At the audio idle test, after its yield: v0 non-zero reports the audio
    // idle at once, as a diagnostics switch of the port asks.
    GameHook* audio_idle_switch = audio_scan_needed;
    // In the picture job right after a reply's send: s3 the request, the
    // word at sp + 0x10 the reply; the game goes straight on.
    GameHook* picture_reply_sent = no_game_hook;
    // In the profile slots' update right after its reply poll: v0 the poll's
    // result, the byte at sp + 0x10 the reply's job id; the game goes
    // straight on.
    GameHook* frontend_slots = no_game_hook;
};

// The one table that translated routines call through.
GameHooks& game_hooks();

}  // namespace translated::support
