#include "hostos/sound.h"

#include <dlfcn.h>

namespace hostos {

namespace {

// ALSA's error handler type; its header is not needed for one call.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_sound_library_messages() {
    // Kept loaded: SDL opens the same library later and so finds the handler
    // in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;
    }
    if (auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set_handler(ignore_alsa_message);
    }
}

}  // namespace hostos
