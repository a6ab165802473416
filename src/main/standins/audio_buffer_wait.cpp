// The game port layer waits for the audio task behind a buffer; until it
// exists there is nothing to wait for. Weak, so the port's own definitions
// take over when they are linked.
#include "shell/port_services.h"

namespace tollan64 {

[[gnu::weak]] void wait_for_audio_buffer(const void*) {}

[[gnu::weak]] std::atomic<std::uint32_t> audio_buffer_late_waits{0};
[[gnu::weak]] std::atomic<std::uint32_t> audio_buffer_wait_timeouts{0};

}  // namespace tollan64
