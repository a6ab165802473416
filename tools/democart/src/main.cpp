// democart GAME_FILES MODEL_FILES LEVEL_FILES TERRAIN_FILES OUT [--hash-header FILE]
// Writes the demo cartridge to OUT from the game's own files in GAME_FILES,
// its models in MODEL_FILES, its level files in LEVEL_FILES and its terrain
// files in TERRAIN_FILES (the asset writer's output) and prints its
// XXH3-64; with --hash-header
// also a header that defines AESK_IMAGE_HASH as that hash, for the test
// build of the program that accepts the demo.
#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "demo_image.h"

namespace {

bool write_file(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && !(argc == 8 && std::string(argv[6]) == "--hash-header")) {
        std::fprintf(stderr, "usage: democart GAME_FILES MODEL_FILES LEVEL_FILES TERRAIN_FILES OUT [--hash-header FILE]\n");
        return 2;
    }
    std::string problem;
    const democart::DemoContents contents = democart::demo_contents({argv[1], argv[2], argv[3], argv[4]}, problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "democart: %s\n", problem.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> image = democart::build_demo_image(contents, problem);
    if (image.empty()) {
        std::fprintf(stderr, "democart: %s\n", problem.c_str());
        return 1;
    }
    if (!write_file(argv[5], image.data(), image.size())) {
        std::fprintf(stderr, "democart: cannot write %s\n", argv[5]);
        return 1;
    }
    const unsigned long long hash = XXH3_64bits(image.data(), image.size());
    std::printf("%016llx\n", hash);
    if (argc == 8) {
        char text[160];
        std::snprintf(text, sizeof(text), "// The demo cartridge's XXH3-64, written by democart.\n#define AESK_IMAGE_HASH 0x%016llxull\n",
                      hash);
        const std::string header = text;
        if (!write_file(argv[7], header.data(), header.size())) {
            std::fprintf(stderr, "democart: cannot write %s\n", argv[7]);
            return 1;
        }
    }
    return 0;
}
