#pragma once
// The host's sound libraries.

namespace hostos {

// ALSA's library writes its own lines to standard error whenever a device
// fails to open (several lines per attempt on a machine without sound); the
// audio output reports the failure once in its own words instead. Silences
// them for the rest of the process. Nothing happens where ALSA is not
// installed.
void quiet_sound_library_messages();

}  // namespace hostos
