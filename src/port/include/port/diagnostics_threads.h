#pragma once
// The developer diagnostics that run beside the game on threads of their
// own, each deciding from its environment variables at its start whether it
// has work: the write guard (AESK_GUARD_*), timed framebuffer and RAM dumps
// (AESK_FBDUMP_*, AESK_RAMDUMP_DELAY), the call ring ended by a watched word
// (AESK_TRACE_RING, AESK_WATCH_WORD) and call counts on request (the marker
// "aesk-trace-now"). Their files go to the developer folder. The dumps hold
// game memory in the clear, which is one reason that folder is private.

namespace tollan64 {

// Each runs to its end on the calling thread; glue_static_init starts them
// detached. All but the trace writer return once their one job is done or
// when they have none.
void guard_thread();
void fbdump_thread();
void ramdump_thread();
void trace_ring_thread();
void trace_writer_thread();

// What the port sets up before the program's main function: the crash
// handler, then the five threads above.
void glue_static_init();

}  // namespace tollan64
