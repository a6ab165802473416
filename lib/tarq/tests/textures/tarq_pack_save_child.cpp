// Loads the folder pack named on the command line alone, changes the shift
// of its first entry and saves its database. The save test runs it under
// strace and kills it at each step of the save; getppid marks where the
// save begins.
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

#include "tarq/texture_cache.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        return 2;
    }
    auto cache = std::make_unique<Tarq::TextureCache>(nullptr, nullptr, 0, nullptr);
    if (!cache->loadReplacementDirectory({argv[1], ""})) {
        return 3;
    }
    cache->setReplacementShift(Tarq::ReplacementDatabase::stringToHash(argv[2]), Tarq::ReplacementShift::None);
    syscall(SYS_getppid);
    return cache->saveReplacementDatabase() ? 0 : 4;
}
