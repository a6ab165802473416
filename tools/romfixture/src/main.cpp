// romfixture OUT [--size BYTES] [--name TEXT] [--seed N]
// Writes a synthetic game image for tests (defaults: the smallest bootable
// size, the name "aeskyra", seed 1).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "romfixture/romfixture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: romfixture OUT [--size BYTES] [--name TEXT] [--seed N]\n");
        return 2;
    }
    std::string out = argv[1];
    std::size_t size = romfixture::minimum_bootable_size;
    std::string name = "aeskyra";
    std::uint32_t seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        std::string value = argv[i + 1];
        if (flag == "--size") {
            size = std::strtoull(value.c_str(), nullptr, 0);
        } else if (flag == "--name") {
            name = value;
        } else if (flag == "--seed") {
            seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else {
            std::fprintf(stderr, "romfixture: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (!romfixture::ImageBuilder(size, name, seed).write(out)) {
        std::fprintf(stderr, "romfixture: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
