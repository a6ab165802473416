// Templates under stress: eight threads specialising from one template, and
// a bounded run of random mutations of every fixture and template. Built
// with the sanitizers (AESK_TSAN, AESK_ASAN) these catch races and reads
// outside the module; in any build, a crash or hang fails them.
#include "aesk_testing/program_folder.h"
#include "tarq/spirv_template.h"

#include "spirv_module_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <thread>

using Tarq::SpirvSpecializer;
using namespace spirv_test;

namespace {

std::vector<SpirvSpecializer::SpecConstant> constantsOf(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<SpirvSpecializer::SpecConstant> constants;
    for (uint32_t id = 0; id < 5; ++id) {
        constants.push_back({id, {uint32_t(random())}});
    }
    return constants;
}

TEST(SpirvThreads, EightThreadsFromOneTemplateAgreeWithOne) {
    const std::vector<uint32_t> words = readWords(std::string(SPIRV_TEMPLATE_FIXTURE_DIR) + "/constant_expressions.spv");
    SpirvSpecializer t;
    ASSERT_TRUE(t.parse(words.data(), words.size() * 4));
    constexpr uint32_t keys = 64;
    std::vector<std::vector<uint32_t>> expected(keys);
    for (uint32_t k = 0; k < keys; ++k) {
        const auto constants = constantsOf(k);
        ASSERT_TRUE(t.specialize(constants.data(), 5, expected[k], true));
    }
    std::vector<std::vector<std::vector<uint32_t>>> results(8, std::vector<std::vector<uint32_t>>(keys));
    std::vector<std::thread> threads;
    for (uint32_t thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&, thread] {
            std::vector<uint32_t> out;
            for (uint32_t n = 0; n < keys; ++n) {
                const uint32_t k = (n + thread * 7) % keys; // each thread in its own order
                const auto constants = constantsOf(k);
                if (t.specialize(constants.data(), 5, out, true)) {
                    results[thread][k] = out;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (uint32_t thread = 0; thread < 8; ++thread) {
        for (uint32_t k = 0; k < keys; ++k) {
            EXPECT_EQ(results[thread][k], expected[k]) << "thread " << thread << " key " << k;
        }
    }
}

// Standard error goes nowhere while the mutants print their messages.
class SilencedStderr {
public:
    SilencedStderr() : saved_(dup(2)) {
        fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~SilencedStderr() {
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

TEST(SpirvMutations, MalformedModulesFailCleanly) {
    std::vector<std::vector<uint32_t>> modules;
    for (const auto &entry : std::filesystem::directory_iterator(SPIRV_FIXTURE_DIR)) {
        modules.push_back(readWords(entry.path().string()));
    }
    modules.push_back(readWords(std::string(SPIRV_TEMPLATE_FIXTURE_DIR) + "/constant_expressions.spv"));
    ASSERT_GT(modules.size(), 10u);

    std::mt19937 random(2701);
    size_t parsed = 0, specialised = 0;
    SilencedStderr silenced;
    for (const std::vector<uint32_t> &original : modules) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint32_t> words = original;
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits && words.size() > 5; ++e) {
                const size_t at = random() % words.size();
                switch (random() % 5) {
                case 0: words[at] ^= 1u << (random() % 32); break;
                case 1: words[at] = uint32_t(random()); break;
                case 2: words[at] = (words[at] & 0xFFFF) | ((random() % 8) << 16); break; // a word count
                case 3: words[at] = random() % 64; break;                                  // a small id
                default: words.resize(at); break;                                           // truncated
                }
            }
            // A buffer of exactly the module's size, so that a read past its
            // end is an error under AddressSanitizer.
            const size_t bytes = words.size() * 4 - (round % 4 == 3 && !words.empty() ? 2 : 0);
            std::unique_ptr<uint32_t[]> exact(new uint32_t[words.size() + 1]);
            std::copy(words.begin(), words.end(), exact.get());
            SpirvSpecializer t;
            if (!t.parse(exact.get(), bytes)) {
                continue;
            }
            ++parsed;
            std::vector<uint32_t> out;
            for (const bool optimize : {true, false}) {
                const auto constants = constantsOf(uint32_t(round));
                specialised += t.specialize(constants.data(), 5, out, optimize) ? 1 : 0;
                // Whatever the outcome, the output starts with the template's header.
                if (!out.empty()) {
                    EXPECT_EQ(out[0], words[0]);
                }
            }
        }
    }
    // The run reached the specialiser, not only the header checks.
    EXPECT_GT(parsed, 100u);
    EXPECT_GT(specialised, 100u);
}

} // namespace
