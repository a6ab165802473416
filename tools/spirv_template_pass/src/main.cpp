// spirv_template_pass INPUT OUTPUT [--output NAME LOCATION INDEX]...
// Rewrites a glslang-built module into a template the SPIR-V specialiser
// takes, and checks that the specialiser reads the result. On failure it
// writes no output and names what it could not lower.
#include "template_pass.h"

#include "tarq/spirv_template.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool readFile(const char *path, std::vector<uint32_t> &words) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    words.resize(size_t(file.tellg()) / 4);
    file.seekg(0);
    return bool(file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4)));
}

int usage(const char *program) {
    fprintf(stderr, "usage: %s INPUT OUTPUT [--output NAME LOCATION INDEX]...\n", program);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        return usage(argv[0]);
    }
    const char *input = argv[1];
    const char *output = argv[2];
    spirv_template::PassOptions options;
    for (int a = 3; a < argc; a += 4) {
        if (std::strcmp(argv[a], "--output") != 0 || a + 3 >= argc) {
            return usage(argv[0]);
        }
        options.outputs.push_back({argv[a + 1], uint32_t(std::strtoul(argv[a + 2], nullptr, 10)),
                                   uint32_t(std::strtoul(argv[a + 3], nullptr, 10))});
    }
    std::remove(output);
    std::vector<uint32_t> module;
    if (!readFile(input, module)) {
        fprintf(stderr, "spirv_template_pass: cannot read %s\n", input);
        return 1;
    }
    std::string error;
    if (!spirv_template::runTemplatePass(module, options, error)) {
        fprintf(stderr, "spirv_template_pass: %s: %s\n", input, error.c_str());
        return 1;
    }
    Tarq::SpirvSpecializer check;
    if (!check.parse(module.data(), module.size() * 4)) {
        fprintf(stderr, "spirv_template_pass: %s: the specialiser does not read the result\n", input);
        return 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char *>(module.data()), std::streamsize(module.size() * 4));
    if (!file) {
        fprintf(stderr, "spirv_template_pass: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
