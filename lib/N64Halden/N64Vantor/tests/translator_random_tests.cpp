// Mod code is outside input: any words, relocations and table contents must
// either translate or fail with a line, and never fault the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "N64Vantor/live_generator.h"
#include "N64Vantor/live_translator.h"
#include "N64Vantor/translator.h"
#include "halden/context.h"

namespace N64Vantor {
namespace {

// Encodings the decoder knows, with every field random: they reach the
// tables and the control paths that random words mostly miss.
std::uint32_t plausible_word(std::mt19937& rng, std::uint32_t vram, std::uint32_t function_vram, std::size_t words) {
    std::uniform_int_distribution<std::uint32_t> any;
    const std::uint32_t fields = any(rng) & 0x03FFFFFF;
    switch (rng() % 16) {
        case 0: return any(rng);                                        // anything
        case 1: return (fields & ~0x3Fu) | (rng() % 64);                // SPECIAL with a random function
        case 12: case 13: return (8 + rng() % 7) << 26 | fields;        // immediate arithmetic
        case 14: case 15: {
            static const std::uint32_t functs[] = {0x21, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x2D, 0x2F};
            return (fields & 0x03FFF800) | functs[rng() % 10];          // register arithmetic
        }
        case 2: return 0x04000000 | (fields & 0x03FF0000) | (rng() % 16);  // REGIMM, short branch
        case 3: return (4 + rng() % 4) << 26 | (fields & 0x03FF0000) | ((rng() % 16 - 8) & 0xFFFF);
        case 4: return (20 + rng() % 4) << 26 | (fields & 0x03FF0000) | (rng() % 8);  // likely forms
        case 5: return (rng() % 2 ? 2u : 3u) << 26 |
                       ((function_vram + 4 * (rng() % (words + 4)) - (rng() % 2 ? 0x40 : 0)) >> 2 & 0x03FFFFFF);
        case 6: return 0x44000000 | fields;                             // COP1
        case 7: return 0x40000000 | fields;                             // COP0
        case 8: return 0x03E00008;                                      // jr ra
        case 9: return 0x00000000;
        case 10: return (32 + rng() % 32) << 26 | fields;               // loads and stores
        default: {
            // A piece of gcc's switch: lui, addu, lw, jr.
            static const std::uint32_t pattern[] = {0x3C010000, 0x002E0821, 0x8C2E0000, 0x01C00008};
            return pattern[(vram >> 2) % 4] | (rng() % 2 ? (function_vram & 0xFFFF) : 0);
        }
    }
}

TEST(TranslatorRandomInput, TranslatesOrFailsWithALineAndNeverFaults) {
    live_translator_init();
    std::mt19937 rng(20261215);
    std::uint32_t section_addresses[4] = {0x80100000, 0x80200000, 0x80300000, 0};
    LiveGeneratorInputs inputs;
    inputs.cop0_status_write = &vantor::cop0_status_write;
    inputs.cop0_status_read = &vantor::cop0_status_read;
    inputs.switch_error = &vantor::switch_error;
    inputs.do_break = &vantor::do_break;
    inputs.reference_section_addresses = section_addresses;
    inputs.reference_section_count = 3;
    inputs.section_addresses = section_addresses;
    int translated = 0, failed = 0, generated = 0;
    for (int round = 0; round < 1500; ++round) {
        Context mod;
        const std::size_t sections = 1 + rng() % 3;
        for (std::size_t s = 0; s < sections; ++s) {
            Section section;
            section.ram_addr = 0x80100000 + 0x100000 * static_cast<std::uint32_t>(s);
            section.rom_addr = 0x1000 * static_cast<std::uint32_t>(s);
            section.size = 0x1000;
            section.relocatable = rng() % 4 != 0;
            mod.sections.push_back(section);
        }
        mod.rom.resize(0x1000 * sections);
        mod.lookup_all_jal_targets = rng() % 8 == 0;
        const std::size_t functions = 1 + rng() % 6;
        for (std::size_t i = 0; i < functions; ++i) {
            Function f;
            f.section_index = static_cast<std::uint16_t>(rng() % sections);
            const std::uint32_t offset = 4 * (rng() % 0x300);
            f.vram = mod.sections[f.section_index].ram_addr + offset;
            f.rom = mod.sections[f.section_index].rom_addr + offset;
            f.name = "random_" + std::to_string(i);
            const std::size_t words = rng() % 24;
            for (std::size_t w = 0; w < words; ++w) {
                const std::uint32_t word = plausible_word(rng, f.vram + 4 * static_cast<std::uint32_t>(w), f.vram, words);
                f.words.push_back(__builtin_bswap32(word));
            }
            // What follows in the image: the function itself, then table-like
            // words that point into it, or not.
            for (std::size_t b = 0; b < 4 * words + 64 && f.rom + b < mod.rom.size(); ++b) {
                const std::size_t w = b / 4;
                std::uint32_t value = w < words ? __builtin_bswap32(f.words[w])
                                                : (rng() % 3 ? f.vram + 4 * static_cast<std::uint32_t>(rng() % (words + 2))
                                                             : static_cast<std::uint32_t>(rng()));
                mod.rom[f.rom + b] = static_cast<std::uint8_t>(value >> (24 - 8 * (b % 4)));
            }
            mod.functions_by_vram[f.vram].push_back(mod.functions.size());
            mod.functions.push_back(std::move(f));
        }
        for (Section& section : mod.sections) {
            const std::size_t relocs = rng() % 24;
            std::uint32_t address = section.ram_addr + 4 * (rng() % 0x100);
            for (std::size_t r = 0; r < relocs; ++r) {
                Reloc reloc;
                // Mostly ascending, sometimes not.
                address += rng() % 5 == 0 ? -4 * static_cast<std::int32_t>(rng() % 8) : 4 * (rng() % 6);
                reloc.address = address;
                const std::uint8_t types[] = {2, 4, 5, 6, static_cast<std::uint8_t>(rng())};
                reloc.type = types[rng() % 5];
                const std::uint16_t targets[] = {0, 1, 2, 3, SectionEvent, SectionImport, SectionAbsolute, 0xFFFF,
                                                 static_cast<std::uint16_t>(rng())};
                reloc.target_section = targets[rng() % 9];
                reloc.reference_symbol = rng() % 3 == 0;
                reloc.symbol_index = rng() % 3 ? rng() % 4 : static_cast<std::uint32_t>(rng());
                reloc.target_section_offset = rng() % 2 ? 4 * (rng() % 0x400) : static_cast<std::uint32_t>(rng());
                section.relocs.push_back(reloc);
            }
        }

        LiveGenerator generator(mod.functions.size(), inputs);
        std::vector<std::vector<std::uint32_t>> static_lists(sections);
        bool all = true;
        for (std::size_t i = 0; i < mod.functions.size() && all; ++i) {
            std::ostringstream text;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            all = translate_function(generator, mod, i, text, static_lists, true);
            testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            if (!all) {
                EXPECT_NE(err.find("\n"), std::string::npos) << "a failure without its line";
                ++failed;
            } else {
                ++translated;
            }
        }
        const LiveGeneratorOutput out = generator.finish();
        if (out.ok) {
            ++generated;
            EXPECT_TRUE(all);
            EXPECT_EQ(out.entry_points.size(), mod.functions.size());
        }
    }
    // The mix reaches both outcomes, so the paths behind them ran.
    EXPECT_GT(translated, 100);
    EXPECT_GT(failed, 100);
    EXPECT_GT(generated, 0);
}

}  // namespace
}  // namespace N64Vantor
